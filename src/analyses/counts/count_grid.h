#pragma once
// The table grids of the R x C and R x R pages as plain texts: cell
// (column, row), both from 0; row 0 holds the column captions, column 0 the
// row captions, the other cells the data.
#include <string>
#include <vector>

class CountGrid {
 public:
  CountGrid() = default;
  CountGrid(int cols, int rows) { resize(cols, rows); }

  int cols() const { return cols_; }
  int rows() const { return rows_; }
  std::string& at(int c, int r) { return cells_[static_cast<size_t>(r) * cols_ + c]; }
  const std::string& at(int c, int r) const { return cells_[static_cast<size_t>(r) * cols_ + c]; }
  // New size; cells inside both sizes keep their texts, new cells are empty.
  // A new column count takes the totals mark off the last column, a new row
  // count off the last row: the marked line is gone or no longer the last.
  void resize(int cols, int rows);

  // Whether the last column (row) holds the totals a computation added.  The
  // grid keeps track of its totals lines itself: whatever their captions say,
  // a marked line is dropped before the next computation and an unmarked one
  // is data, even when the user captioned it "合计".
  bool totalsColumn() const { return totalsCol_; }
  bool totalsRow() const { return totalsRow_; }
  void setTotalsColumn(bool on) { totalsCol_ = on && cols_ > 0; }
  void setTotalsRow(bool on) { totalsRow_ = on && rows_ > 0; }

 private:
  int cols_ = 0, rows_ = 0;
  bool totalsCol_ = false, totalsRow_ = false;
  std::vector<std::string> cells_;
};

namespace counts {

// The caption of a totals row or column.
inline const char* const kTotalCaption = "合计";

// Drops the totals column and then the totals row of an earlier computation.
void stripTotals(CountGrid& g);
// Grows the grid by a totals column (row) captioned "合计" and marks it.
void addTotalsColumn(CountGrid& g);
void addTotalsRow(CountGrid& g);

// Cell texts that read as numbers, as numbers; every other data cell becomes
// "0" in the grid and 0 in the result (result[r][c], data cells only:
// r = 0 is grid row 1).
std::vector<std::vector<long double>> cleanDataCells(CountGrid& g, int lastCol, int lastRow);

// Writes the numbers of a computation back into the grid.
std::string cellNumber(long double x);

}  // namespace counts
