/*
 * Holds a sheet as columns of text, the numbers read from each column, and the ordered list of
 * columns that can be ticked. A write grows the sheet if needed, changes the text, calls forget
 * for the column and widens one dirty rectangle, which takeDirty hands over and resets. Numbers
 * are worked out on first request, for several columns at once on threads, or in slices ahead of
 * need, and the first two take over a slice left unfinished. The const readers fill this cache
 * too. With the sheet rules on, gaps above a column's last data cell are filled with "*" and the
 * column is ticked in the chooser.
 */
#include "app/core/sheet_store.h"

#include <algorithm>
#include <cassert>
#include <thread>

#include "app/core/parallel.h"
#include "app/core/sheet_numtest.h"

// ---------------------------------------------------------------- chooser

void ColumnChooser::reset() {
  items_ = {{1, true}, {2, true}, {3, false}, {4, false}};
  reindex();
  changed();
}

// Rebuilds the lookup from column number to position in items_, with -1 for a column not listed.
// Items for columns 1, 2 and 5 give {-1, 0, 1, -1, -1, 2} and maxCol_ = 5. It must run after an
// insertion in the middle, because the later positions shift.
void ColumnChooser::reindex() {
  where_.clear();
  maxCol_ = 0;
  for (size_t i = 0; i < items_.size(); ++i) {
    const int col = items_[i].col;
    if (static_cast<int>(where_.size()) <= col) where_.resize(static_cast<size_t>(col) + 1, -1);
    where_[static_cast<size_t>(col)] = static_cast<int>(i);
    maxCol_ = std::max(maxCol_, col);
  }
}

int ColumnChooser::indexOf(int col) const {
  return col >= 0 && col < static_cast<int>(where_.size()) ? where_[static_cast<size_t>(col)] : -1;
}

bool ColumnChooser::isTicked(int col) const {
  const int i = indexOf(col);
  return i >= 0 && items_[i].ticked;
}

// A column not listed yet is added. changed() is called only when something did change, so ticking
// a ticked column is silent.
void ColumnChooser::tick(int col) {
  if (col < 1) return;
  const int i = indexOf(col);
  if (i >= 0) {
    if (!items_[i].ticked) {
      items_[i].ticked = true;
      changed();
    }
    return;
  }
  if (col > maxCol_) {
    // Appending keeps every other item where it is.
    if (static_cast<int>(where_.size()) <= col) where_.resize(static_cast<size_t>(col) + 1, -1);
    // The columns skipped over are listed too, unticked: with maxCol_ = 4, ticking 7 appends 5 and
    // 6 unticked and 7 ticked.
    for (int c = maxCol_ + 1; c <= col; ++c) {
      where_[static_cast<size_t>(c)] = static_cast<int>(items_.size());
      items_.push_back({c, c == col});
    }
    maxCol_ = col;
  } else {
    // A larger column is always found here: col is not listed and lies below maxCol_, which is.
    auto pos = std::find_if(items_.begin(), items_.end(),
                            [col](const Item& it) { return it.col > col; });
    items_.insert(pos, {col, true});
    reindex();
  }
  changed();
}

void ColumnChooser::untick(int col) {
  const int i = indexOf(col);
  if (i >= 0 && items_[i].ticked) {
    items_[i].ticked = false;
    changed();
  }
}

// The index is a position in the list, not a column number.
void ColumnChooser::setTickedAt(int index, bool ticked) {
  if (index < 0 || index >= static_cast<int>(items_.size())) return;
  if (items_[index].ticked == ticked) return;
  items_[index].ticked = ticked;
  changed();
}

// The lookup is kept up while the list is built, because indexOf uses it to drop repeats; the
// first item for a column wins, and columns below 1 are dropped.
void ColumnChooser::setItems(const std::vector<Item>& items) {
  items_.clear();
  where_.clear();
  for (const auto& it : items)
    if (it.col >= 1 && indexOf(it.col) < 0) {
      items_.push_back(it);
      if (static_cast<int>(where_.size()) <= it.col) where_.resize(static_cast<size_t>(it.col) + 1, -1);
      where_[static_cast<size_t>(it.col)] = static_cast<int>(items_.size()) - 1;
    }
  // Still needed after the loop, which does not set maxCol_.
  reindex();
  changed();
}

std::vector<int> ColumnChooser::tickedColumns() const {
  // Items are unique by column, so every ticked item is listed once.
  std::vector<int> out;
  for (const auto& it : items_)
    if (it.ticked) out.push_back(it.col);
  return out;
}

// ---------------------------------------------------------------- store

namespace {
constexpr std::string_view kStar = "*";

// Rows [from, to) of what numbers() works out for a column, into n sized
// for the column already.
void fillNumbers(const TextColumn& v, size_t from, size_t to, SheetStore::ColumnNumbers& n) {
  // Writes nothing for an empty cell, so the rows must hold kCellEmpty and 0.0 beforehand. A
  // refused text leaves its value at 0.0, as isNumberText stores a number only on success.
  for (size_t r = from; r < to; ++r) {
    if (v.emptyAt(r)) continue;
    n.kind[r] = isNumberText(v.at(r), &n.value[r]) ? SheetStore::kCellNumber : SheetStore::kCellText;
  }
}

// What numbers() works out for a column, into n (its memory reused); rows
// from `from` on when n holds the rows before it already.
void computeNumbers(const TextColumn& v, size_t rows, SheetStore::ColumnNumbers& n, size_t from = 0) {
  // A start above 0 means the arrays are full size with earlier rows done; assigning here would
  // wipe that work.
  if (from == 0) {
    n.kind.assign(rows, SheetStore::kCellEmpty);
    n.value.assign(rows, 0.0);
  }
  fillNumbers(v, from, rows, n);
}

SheetStore::ColumnNumbers computeNumbers(const TextColumn& v, size_t rows) {
  SheetStore::ColumnNumbers n;
  computeNumbers(v, rows, n);
  return n;
}
}  // namespace

SheetStore::SheetStore(int cols, int rows, bool sheetRules)
    : colCount_(std::max(cols, 0)), rowCount_(std::max(rows, 0)), sheetRules_(sheetRules) {
  // The three vectors always have colCount_ entries, and an entry of numCache_ counts only while
  // its numBuilt_ flag is set.
  cols_.resize(static_cast<size_t>(colCount_));
  numCache_.resize(static_cast<size_t>(colCount_));
  numBuilt_.resize(static_cast<size_t>(colCount_), 0);
}

std::string_view SheetStore::cell(int c, int r) const {
  if (c < 0 || c >= colCount_ || r < 0 || r >= rowCount_) return {};
  return cols_[static_cast<size_t>(c)].at(static_cast<size_t>(r));
}

const TextColumn& SheetStore::column(int c) const {
  static const TextColumn kNoColumn;
  if (c < 0 || c >= colCount_) return kNoColumn;
  return cols_[static_cast<size_t>(c)];
}

// Keeps a single bounding rectangle: cells (2, 5) and (4, 3) give columns 2 to 4 and rows 3 to 5,
// unchanged cells included. Callers use this to mark a whole block by its two corners.
void SheetStore::touch(int c, int r) {
  if (dirty_.empty()) {
    dirty_ = {c, r, c, r};
    return;
  }
  dirty_.left = std::min(dirty_.left, c);
  dirty_.right = std::max(dirty_.right, c);
  dirty_.top = std::min(dirty_.top, r);
  dirty_.bottom = std::max(dirty_.bottom, r);
}

// Works the column out on first request and returns a reference into the cache, which resizing or
// moving columns can invalidate. For a column not built yet it writes numCache_ and ahead_ without
// a lock, so such requests must come from one thread at a time.
const SheetStore::ColumnNumbers& SheetStore::numbers(int c) const {
  static const ColumnNumbers kNone;
  if (c < 0 || c >= colCount_) return kNone;
  const auto i = static_cast<size_t>(c);
  if (!numBuilt_[i]) {
    ColumnNumbers n;
    size_t from = 0;
    takeAhead(i, n, from);
    computeNumbers(cols_[i], numberRows(i), n, from);
    numCache_[i] = std::move(n);
    numBuilt_[i] = 1;
  }
  return numCache_[i];
}

size_t SheetStore::numberRows(size_t c) const {
  return std::min(cols_[c].size(), static_cast<size_t>(std::max(rowCount_, 0)));
}

// Hands over the partly built numbers of column c, with `from` set to the first row still to do.
// They are dropped if the row count has changed since. On false, n and from are untouched and the
// caller starts at row 0.
bool SheetStore::takeAhead(size_t c, ColumnNumbers& n, size_t& from) const {
  if (ahead_.col != static_cast<int>(c)) return false;
  const bool fits = ahead_.rows == numberRows(c);
  if (fits) {
    n = std::move(ahead_.n);
    from = ahead_.next;
  }
  ahead_ = Ahead();
  return fits;
}

// Spends at most `cells` rows of work per call and keeps its place in ahead_ between calls. If
// only a column of 25,000 rows is waiting, calls of 10,000 stop at rows 10,000 and 20,000, and the
// third finishes it. Returns true while work is left; a call with 0 just asks.
bool SheetStore::prepareNumbersAhead(size_t cells, size_t maxKept) {
  const auto pick = [this, maxKept] {
    size_t kept = 0;
    for (size_t c = 0; c < numBuilt_.size(); ++c)
      if (numBuilt_[c]) kept += numCache_[c].kind.size();
    // Takes the first unbuilt column that is long enough and still fits under maxKept with all
    // that is cached. One that is too big is passed over, so a later, shorter one may be chosen.
    for (size_t c = 0; c < numBuilt_.size(); ++c)
      if (!numBuilt_[c] && numberRows(c) >= kAheadRows && kept + numberRows(c) <= maxKept)
        return static_cast<int>(c);
    return -1;
  };
  while (cells > 0) {
    // Work in progress is given up when the column was built by another route or its length
    // changed.
    if (ahead_.col < 0 || numBuilt_[static_cast<size_t>(ahead_.col)] ||
        ahead_.rows != numberRows(static_cast<size_t>(ahead_.col))) {
      ahead_ = Ahead();
      const int c = pick();
      if (c < 0) return false;
      ahead_.col = c;
      ahead_.rows = numberRows(static_cast<size_t>(c));
      ahead_.n.kind.assign(ahead_.rows, kCellEmpty);
      ahead_.n.value.assign(ahead_.rows, 0.0);
    }
    const auto i = static_cast<size_t>(ahead_.col);
    // Taking the minimum before adding keeps the sum within the column even for a huge budget.
    const size_t to = ahead_.next + std::min(cells, ahead_.rows - ahead_.next);
    fillNumbers(cols_[i], ahead_.next, to, ahead_.n);
    cells -= to - ahead_.next;
    ahead_.next = to;
    if (ahead_.next == ahead_.rows) {
      numCache_[i] = std::move(ahead_.n);
      numBuilt_[i] = 1;
      ahead_ = Ahead();
    }
  }
  return ahead_.col >= 0 || pick() >= 0;
}

// Builds the listed columns that are not cached yet, each once; columns outside the sheet are
// ignored.
void SheetStore::prepareNumbers(const std::vector<int>& cols) const {
  std::vector<size_t> todo;
  size_t cells = 0;
  for (int c : cols)
    if (c >= 0 && c < colCount_ && !numBuilt_[static_cast<size_t>(c)] &&
        std::find(todo.begin(), todo.end(), static_cast<size_t>(c)) == todo.end()) {
      todo.push_back(static_cast<size_t>(c));
      cells += cols_[static_cast<size_t>(c)].size();
    }
  if (todo.empty()) return;
  static const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
  // One column, or fewer than 100,000 cells in all, is handled on this thread through numbers().
  const size_t workers = std::min<size_t>({todo.size(), hw, 8, cells / 50000});
  if (workers <= 1) {
    for (size_t c : todo) numbers(static_cast<int>(c));
    return;
  }
  // Each worker reads its own columns (the sheet does not change meanwhile)
  // and fills its own results; they are kept once all are done.
  // Their memory comes from this thread, as it would without the workers.
  std::vector<ColumnNumbers> out(todo.size());
  std::vector<size_t> from(todo.size(), 0);
  for (size_t k = 0; k < todo.size(); ++k) {
    // Done before the workers start because takeAhead changes ahead_, which they would otherwise
    // share. The rows already worked out stay in out[k], and its worker goes on at from[k].
    if (takeAhead(todo[k], out[k], from[k])) continue;
    const size_t n = numberRows(todo[k]);
    out[k].kind.reserve(n);
    out[k].value.reserve(n);
  }
  auto work = [&](size_t first) {
    for (size_t k = first; k < todo.size(); k += workers)
      computeNumbers(cols_[todo[k]], numberRows(todo[k]), out[k], from[k]);
  };
  runTogether(workers, work);
  for (size_t k = 0; k < todo.size(); ++k) {
    numCache_[todo[k]] = std::move(out[k]);
    numBuilt_[todo[k]] = 1;
  }
}

CellRect SheetStore::takeDirty() {
  CellRect d = dirty_;
  dirty_ = CellRect{};
  return d;
}

// Writes a cell without the "*" filling or the ticking.
void SheetStore::setCellRaw(int c, int r, std::string_view text) {
  if (c < 0 || r < 0) return;
  // Growing the column list moves the columns' blocks, and with them the
  // bytes of a text that is a view of a cell.
  std::string keep;
  if (c >= colCount_ && !text.empty()) {
    keep.assign(text);
    text = keep;
  }
  // The sheet grows even when the text is empty and there is nothing to erase.
  ensureSize(c + 1, r + 1);
  auto& v = cols_[static_cast<size_t>(c)];
  if (text.empty()) {
    if (r < static_cast<int>(v.size())) {
      v.set(static_cast<size_t>(r), {});
      // A column's size must stay its last non-empty row plus 1, since lastRowOf and the lastUsed
      // methods read it that way.
      v.trimTrailingEmpty();
      forget(c);
      touch(c, r);
    }
    return;
  }
  v.set(static_cast<size_t>(r), text);
  forget(c);
  touch(c, r);
}

// The rules cover columns from 1 and rows from 2; other cells go straight to setCellRaw.
void SheetStore::setCell(int c, int r, std::string_view text) {
  if (c < 0 || r < 0) return;
  if (!sheetRules_ || c < 1 || r < 2) {
    setCellRaw(c, r, text);
    return;
  }
  std::string keep;
  if (c >= colCount_ && !text.empty()) {
    keep.assign(text);
    text = keep;
  }
  ensureSize(c + 1, r + 1);
  auto& v = cols_[static_cast<size_t>(c)];
  const int last = static_cast<int>(v.size()) - 1;   // last non-empty row, any row
  // With no data yet this is 1, so a first value in row 4 puts "*" in rows 2 and 3. With data down
  // to row 3, a value in row 6 fills rows 4 and 5.
  const int lastData = last >= 2 ? last : 1;
  forget(c);
  if (!text.empty()) {
    // The text first: it may be a view of another cell of this column.
    v.set(static_cast<size_t>(r), text);
    if (r > lastData) {
      for (int rr = lastData + 1; rr < r; ++rr) v.set(static_cast<size_t>(rr), kStar);
      // Marking the first filled row is enough: together with row r below, the rectangle spans all
      // rows between.
      if (lastData + 1 < r) touch(c, lastData + 1);
    }
    touch(c, r);
    if (chooser) chooser->tick(c);
    return;
  }
  // Erasing inside the data leaves a "*", so the rows below keep their place; erasing the last
  // cell shortens the column. Below the data there is nothing to erase.
  if (r < lastData) {
    v.set(static_cast<size_t>(r), kStar);   // a gap above the column's lowest value
    touch(c, r);
  } else if (r == lastData) {
    setCellRaw(c, r, {});
  }
}

// Brings a column back under the rules after a change that bypassed setCell. Header rows 0 and 1
// stay as they are, and a column with data is ticked even if no gap was filled.
void SheetStore::tidyColumn(int c) {
  if (!sheetRules_ || c < 1 || c >= colCount_) return;
  auto& v = cols_[static_cast<size_t>(c)];
  const int last = static_cast<int>(v.size()) - 1;
  if (last < 2) return;
  bool changed = false;
  for (int r = 2; r < last; ++r)
    if (v.emptyAt(static_cast<size_t>(r))) {
      v.set(static_cast<size_t>(r), kStar);
      touch(c, r);
      changed = true;
    }
  if (changed) forget(c);
  if (chooser) chooser->tick(c);
}

void SheetStore::setColCount(int n) {
  n = std::max(n, 0);
  if (n == colCount_) return;
  // Work ahead on a column about to go must be dropped first, or its index would point past the
  // shortened vectors.
  if (ahead_.col >= n) ahead_ = Ahead();
  cols_.resize(static_cast<size_t>(n));
  numCache_.resize(static_cast<size_t>(n));
  numBuilt_.resize(static_cast<size_t>(n), 0);
  colCount_ = n;
}

// Growing changes only the count, because columns store nothing below their last text. Shrinking
// cuts the texts, and the trim then removes empty cells left at the new end.
void SheetStore::setRowCount(int n) {
  n = std::max(n, 0);
  if (n < rowCount_) {
    for (int c = 0; c < colCount_; ++c) {
      auto& v = cols_[static_cast<size_t>(c)];
      if (static_cast<int>(v.size()) > n) {
        v.resize(static_cast<size_t>(n));
        v.trimTrailingEmpty();
        forget(c);
      }
    }
  }
  rowCount_ = n;
}

// Adds the two header rows and never cuts used rows of columns from 1 on: 10 gives 12 rows, but
// text in row 20 keeps 21.
void SheetStore::setDataRowCount(int rowNum) {
  setRowCount(std::max(std::max(rowNum, 0) + 2, lastUsedRow() + 1));
}

void SheetStore::replaceColumn(int c, std::vector<std::string>&& cells) {
  while (!cells.empty() && cells.back().empty()) cells.pop_back();
  TextColumn col;
  size_t bytes = 0;
  // Summing the bytes first lets the column reserve its cells and text in one go.
  for (const auto& t : cells) bytes += t.size();
  col.reserve(cells.size(), bytes);
  for (const auto& t : cells) col.push_back(t);
  // Swapping with an empty vector gives the memory back before the next step; clear() would keep
  // the capacity.
  std::vector<std::string>().swap(cells);
  replaceColumn(c, std::move(col));
}

// Takes the text as it comes: gaps are not filled and the chooser is not told, which is left to
// tidyColumn.
void SheetStore::replaceColumn(int c, TextColumn&& cells) {
  if (c < 1) return;
  cells.trimTrailingEmpty();
  ensureSize(c + 1, static_cast<int>(cells.size()));
  auto& v = cols_[static_cast<size_t>(c)];
  // The longer of the old and new lengths is marked, so cells that vanish are covered too: 100
  // rows replaced by 40 mark rows 0 to 99.
  const int rows = static_cast<int>(std::max(v.size(), cells.size()));
  v = std::move(cells);
  cells = TextColumn();
  forget(c);
  if (rows > 0) {
    touch(c, 0);
    touch(c, rows - 1);
  }
}

void SheetStore::replaceColumn(int c, TextColumn&& cells, ColumnNumbers&& numbers) {
  // The text goes in first, because this call also runs forget for the column; numbers stored
  // earlier would not survive it.
  replaceColumn(c, std::move(cells));
  if (c < 1) return;
  const auto i = static_cast<size_t>(c);
  const size_t rows = cols_[i].size();
  // Numbers that do not cover the column are not taken: worked out on demand.
  if (numbers.kind.size() < rows || numbers.value.size() < rows) return;
  numbers.kind.resize(rows);
  numbers.value.resize(rows);
#ifndef NDEBUG
  {
    const ColumnNumbers fresh = computeNumbers(cols_[i], rows);
    bool same = fresh.kind == numbers.kind;
    // Values are compared for number cells only, as the value beside a text or empty cell carries
    // no meaning.
    for (size_t r = 0; same && r < rows; ++r)
      if (fresh.kind[r] == kCellNumber && fresh.value[r] != numbers.value[r]) same = false;
    assert(same && "the numbers handed over differ from the column's own");
  }
#endif
  numCache_[i] = std::move(numbers);
  numBuilt_[i] = 1;
}

// Sets aside room for cells but none for text bytes, and does nothing for a column the sheet does
// not have yet.
void SheetStore::reserveColumn(int c, int rows) {
  if (c >= 0 && c < colCount_ && rows > 0) cols_[static_cast<size_t>(c)].reserve(static_cast<size_t>(rows), 0);
}

void SheetStore::ensureSize(int cols, int rows) {
  if (cols > colCount_) setColCount(cols);
  if (rows > rowCount_) setRowCount(rows);
}

// Ignores column 0, and gives 0 both for an empty sheet and for one with text in row 0 only.
int SheetStore::lastUsedRow() const {
  int best = 0;
  for (int c = 1; c < colCount_; ++c) best = std::max(best, static_cast<int>(cols_[c].size()) - 1);
  return best >= 1 ? best : 0;
}

int SheetStore::lastUsedCol() const {
  for (int c = colCount_ - 1; c >= 1; --c)
    if (cols_[c].size() > 1) return c;   // some row >= 1 is non-empty
  return 0;
}

// Gives -1 for an empty column as well as for one outside the sheet, so loops from row 2 up to it
// simply do not run.
int SheetStore::lastRowOf(int c) const {
  if (c < 0 || c >= colCount_) return -1;
  return static_cast<int>(cols_[c].size()) - 1;
}

// Empties columns from 1 on, header rows included; column 0 and the sheet's size stay.
void SheetStore::clearCells() { clearFrom(1, 0); }

void SheetStore::clearFrom(int firstCol, int firstRow) {
  for (int c = std::max(firstCol, 0); c < colCount_; ++c) clearColumn(c, firstRow);
}

void SheetStore::clearColumn(int c, int firstRow) {
  if (c < 0 || c >= colCount_) return;
  auto& v = cols_[static_cast<size_t>(c)];
  firstRow = std::max(firstRow, 0);
  if (static_cast<int>(v.size()) > firstRow) {
    // Both corners are marked before the cut, while the old size is still known.
    touch(c, firstRow);
    touch(c, static_cast<int>(v.size()) - 1);
    v.resize(static_cast<size_t>(firstRow));
    v.trimTrailingEmpty();
    forget(c);
  }
}

namespace {
// Moves element `from` of v to position `to`, the others shift.
template <class V>
void moveItem(V& v, int from, int to) {
  auto b = v.begin();
  // {A, B, C, D} from 0 to 2 becomes {B, C, A, D}; from 3 to 1 it becomes {A, D, B, C}.
  if (from < to) std::rotate(b + from, b + from + 1, b + to + 1);
  else std::rotate(b + to, b + from, b + from + 1);
}
}  // namespace

void SheetStore::moveColumn(int from, int to) {
  if (from < 0 || to < 0 || from >= colCount_ || to >= colCount_ || from == to) return;
  // A column's kept numbers travel with it (those worked out ahead start
  // again).
  ahead_ = Ahead();
  // All three vectors must be moved alike, or a column would be paired with another's numbers or
  // flag.
  moveItem(cols_, from, to);
  moveItem(numCache_, from, to);
  moveItem(numBuilt_, from, to);
  // Every column between the two positions shifts by one, so the whole block is marked over all
  // rows.
  touch(std::min(from, to), 0);
  touch(std::max(from, to), std::max(rowCount_ - 1, 0));
  if (sheetRules_)
    for (int c = std::min(from, to); c <= std::max(from, to); ++c) tidyColumn(c);
}

void SheetStore::moveRow(int from, int to) {
  if (from < 0 || to < 0 || from >= rowCount_ || to >= rowCount_ || from == to) return;
  for (int c = 0; c < colCount_; ++c) {
    auto& v = cols_[static_cast<size_t>(c)];
    if (static_cast<int>(v.size()) <= std::min(from, to)) continue;   // both empty
    v.moveRow(static_cast<size_t>(from), static_cast<size_t>(to));
    // Moving a column's last text upwards can leave empty cells at its end.
    v.trimTrailingEmpty();
    forget(c);
  }
  touch(1, std::min(from, to));
  touch(std::max(colCount_ - 1, 1), std::max(from, to));
  // A move can open gaps: with rows 2 and 3 filled, moving row 2 to 5 leaves rows 3 and 4 empty,
  // and they get "*" here.
  if (sheetRules_)
    for (int c = 1; c < colCount_; ++c) tidyColumn(c);
}
