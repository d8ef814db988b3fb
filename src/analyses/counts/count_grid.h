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
  void resize(int cols, int rows);

 private:
  int cols_ = 0, rows_ = 0;
  std::vector<std::string> cells_;
};

namespace counts {

// The caption that marks a totals row or column.
inline const char* const kTotalCaption = "合计";

// Cell texts that read as numbers, as numbers; every other data cell becomes
// "0" in the grid and 0 in the result (result[r][c], data cells only:
// r = 0 is grid row 1).
std::vector<std::vector<long double>> cleanDataCells(CountGrid& g, int lastCol, int lastRow);

// Writes the numbers of a computation back into the grid.
std::string cellNumber(long double x);

// The grid as the report shows it: a table of every cell, the captions the
// user typed (or the page wrote) naming the rows and the columns.
std::string gridTable(const CountGrid& g);

}  // namespace counts
