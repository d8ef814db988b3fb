#pragma once
// The cells of a string grid (the data sheet and the program's other
// tables), held column by column, and the column chooser of the data sheet.
//
// Addressing is (column, row), both from 0, as on screen: row 0 and column 0
// are the fixed header cells.  On the data sheet row 1 holds the variable
// names and data start at row 2.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/text_column.h"

// The list of ticked data columns.  Items are captioned "C" + column number
// and are always found by that number, never by their position, so a column
// is listed at most once.
class ColumnChooser {
 public:
  struct Item {
    int col = 0;
    bool ticked = false;
    bool operator==(const Item&) const = default;
  };

  ColumnChooser() { reset(); }
  // Every operation takes time proportional to the list at most once, so a
  // sheet of 16,384 columns is handled without delay.

  const std::vector<Item>& items() const { return items_; }
  // C1 (ticked), C2 (ticked), C3, C4.
  void reset();
  // Ticks column `col` (from 1).  A missing item is added: when `col` lies
  // beyond the last listed column, the columns in between are appended
  // unticked; otherwise the item is inserted in column order.
  void tick(int col);
  // Unticks column `col` when it is listed.
  void untick(int col);
  // Ticks or unticks the item at `index` of the list.
  void setTickedAt(int index, bool ticked);
  // Replaces the list (the chooser window's "确定"); duplicates are dropped.
  void setItems(const std::vector<Item>& items);
  // Column numbers of the ticked items in list order, each once.
  std::vector<int> tickedColumns() const;
  int indexOf(int col) const;
  bool isTicked(int col) const;

  // Called after every change of the list or of a tick.
  std::function<void()> onChanged;

 private:
  void changed() {
    if (onChanged) onChanged();
  }
  void reindex();
  std::vector<Item> items_;
  std::vector<int> where_;   // column -> list position, -1 when not listed
  int maxCol_ = 0;
};

// Rectangle of cells, inclusive bounds.
struct CellRect {
  int left = 0, top = 0, right = -1, bottom = -1;
  bool empty() const { return right < left || bottom < top; }
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

class SheetStore {
 public:
  // `sheetRules` switches on the data sheet's own rules: a value written into
  // a data cell (column >= 1, row >= 2) ticks its column in the chooser and
  // fills the empty cells above it with "*".
  SheetStore(int cols, int rows, bool sheetRules);

  int colCount() const { return colCount_; }
  int rowCount() const { return rowCount_; }
  bool sheetRules() const { return sheetRules_; }

  // Text of a cell; the empty text outside the grid.  The view stays valid
  // until the sheet next changes.
  std::string_view cell(int c, int r) const;
  // The cells of column c (row r at(r)); an empty column outside the grid.
  // A column holds no empty rows at its end.
  const TextColumn& column(int c) const;
  // Writes a cell, growing the grid when the cell lies outside it.  The text
  // may be a view of a cell of this sheet.
  void setCell(int c, int r, std::string_view text);
  // Writes without the sheet rules (used by bulk operations that tidy the
  // columns afterwards with `tidyColumn`).
  void setCellRaw(int c, int r, std::string_view text);
  // Applies the sheet rules to a whole column: "*" into every empty cell
  // above the lowest non-empty data cell, and ticks it when it holds data.
  void tidyColumn(int c);

  // Plain size changes (may cut cells off).
  void setColCount(int n);
  void setRowCount(int n);
  // The data sheet's configured size: `rowNum` data rows (row count
  // rowNum + 2), but never fewer rows than the data need.
  void setDataRowCount(int rowNum);
  // Replaces every cell of column c (c >= 1) by `cells` (row r = cells[r]),
  // without the sheet rules; the grid grows to hold them.
  void replaceColumn(int c, std::vector<std::string>&& cells);
  // The same from a compact column, taken over without copying its texts
  // (what the file readers and the paste build).  With `numbers`, the caller
  // hands over what numbers(c) would work out for these cells (after the
  // sheet rules), so that nothing is parsed twice; they are kept as the
  // column's numbers.  Rows of `numbers` beyond the column's last non-empty
  // cell are dropped.
  struct ColumnNumbers;
  void replaceColumn(int c, TextColumn&& cells);
  void replaceColumn(int c, TextColumn&& cells, ColumnNumbers&& numbers);
  // Prepares column c to hold rows up to `rows` - 1 without reallocating.
  void reserveColumn(int c, int rows);
  // Grows to at least the given size.
  void ensureSize(int cols, int rows);

  // The last row (>= 1) holding a non-empty cell in a column >= 1, or 0.
  int lastUsedRow() const;
  // The last column (>= 1) holding a non-empty cell in a row >= 1, or 0.
  int lastUsedCol() const;
  // The last non-empty row of column c (any row), or -1.
  int lastRowOf(int c) const;

  // Every cell of columns >= 1, all rows, becomes empty.
  void clearCells();
  // Every cell of columns >= firstCol and rows >= firstRow becomes empty.
  void clearFrom(int firstCol, int firstRow);
  // Every cell of column c from row firstRow on becomes empty.
  void clearColumn(int c, int firstRow);

  // Moves a column / a row to another position (the others shift).
  void moveColumn(int from, int to);
  void moveRow(int from, int to);

  // The chooser ticked by the sheet rules (may be null).
  ColumnChooser* chooser = nullptr;

  // Bounding box of the cells changed since the last call (for repainting).
  CellRect takeDirty();

  // What the cells of a column hold, for the readers of the analyses: for
  // every row up to the column's last non-empty cell, whether the cell is
  // empty, a number (isNumberText) or other text, and the number.  Worked out
  // once and kept until the column next changes (a change of one cell or
  // column forgets only that column's numbers), so that the analyses run on
  // the same data read no cell text twice.
  enum CellKind : unsigned char { kCellEmpty = 0, kCellNumber = 1, kCellText = 2 };
  struct ColumnNumbers {
    std::vector<unsigned char> kind;   // CellKind per row
    std::vector<double> value;         // the number where kind is kCellNumber
  };
  const ColumnNumbers& numbers(int c) const;
  // Works out the numbers of the listed columns not yet kept, several
  // columns at once on a large sheet, so that a read of many long columns
  // after a change waits for the longest column rather than for all.
  void prepareNumbers(const std::vector<int>& cols) const;
  // Columns of at least this many rows are worked out ahead; shorter ones
  // take no time worth saving.
  static constexpr size_t kAheadRows = 10000;
  // Nor is more worked out ahead once the numbers kept cover this many cells
  // (some 45 MB): on a very large sheet the columns read are left to the read.
  static constexpr size_t kAheadCellsKept = 5000000;
  // Works out up to `cells` cells of the numbers of a long column not yet
  // kept, carrying on where the last call stopped: the window does this a
  // slice at a time between its events after a large change, so that the
  // next analysis finds the numbers kept.  A read of that column meanwhile
  // carries on from there too.  True while such a column is left.
  bool prepareNumbersAhead(size_t cells, size_t maxKept = kAheadCellsKept);
  // Whether the numbers of column c are kept (worked out since its last change).
  bool numbersKept(int c) const {
    return c >= 0 && static_cast<size_t>(c) < numBuilt_.size() && numBuilt_[static_cast<size_t>(c)];
  }

 private:
  void touch(int c, int r);
  // The rows numbers(c) covers.
  size_t numberRows(size_t c) const;
  // Forgets the kept numbers of column c (any change of its cells).
  void forget(int c) {
    if (c == ahead_.col) ahead_ = Ahead();
    if (c >= 0 && static_cast<size_t>(c) < numBuilt_.size() && numBuilt_[static_cast<size_t>(c)]) {
      numBuilt_[static_cast<size_t>(c)] = 0;
      numCache_[static_cast<size_t>(c)] = ColumnNumbers();
    }
  }
  // numCache_ and numBuilt_ have one entry per column.
  mutable std::vector<ColumnNumbers> numCache_;
  mutable std::vector<char> numBuilt_;
  // The numbers of column `col` worked out ahead up to row `next` of `rows`.
  struct Ahead {
    int col = -1;
    size_t rows = 0, next = 0;
    ColumnNumbers n;
  };
  // Takes what was worked out ahead for column c into n (true), when it
  // still covers the column's rows; `from` is the first row left.
  bool takeAhead(size_t c, ColumnNumbers& n, size_t& from) const;
  mutable Ahead ahead_;
  std::vector<TextColumn> cols_;
  int colCount_;
  int rowCount_;
  bool sheetRules_;
  CellRect dirty_;
};
