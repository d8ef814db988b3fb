/*
 * Keeps the cells row by row in one vector and maintains the marked totals lines around a
 * computation: stripTotals has to run before cleanDataCells, so that old totals are not read as
 * data.
 */
#include "analyses/counts/count_grid.h"

#include <algorithm>

#include "app/core/sheet_numtest.h"
#include "app/core/report.h"

void CountGrid::resize(int cols, int rows) {
  cols = std::max(cols, 0);
  rows = std::max(rows, 0);
  std::vector<std::string> next(static_cast<size_t>(cols) * rows);
  // at() indexes with the old cols_, so the size fields change only after the cells have been
  // moved.
  for (int r = 0; r < std::min(rows, rows_); ++r)
    for (int c = 0; c < std::min(cols, cols_); ++c)
      next[static_cast<size_t>(r) * cols + c] = std::move(at(c, r));
  cells_ = std::move(next);
  if (cols != cols_) totalsCol_ = false;
  if (rows != rows_) totalsRow_ = false;
  cols_ = cols;
  rows_ = rows;
}

namespace counts {

void stripTotals(CountGrid& g) {
  if (g.totalsColumn()) g.resize(g.cols() - 1, g.rows());
  // Dropping the column left the row count alone, so the row's mark is still set here.
  if (g.totalsRow()) g.resize(g.cols(), g.rows() - 1);
}

void addTotalsColumn(CountGrid& g) {
  g.resize(g.cols() + 1, std::max(g.rows(), 1));
  g.at(g.cols() - 1, 0) = kTotalCaption;
  // The mark goes on last because resize clears it when the column count changes.
  g.setTotalsColumn(true);
}

void addTotalsRow(CountGrid& g) {
  g.resize(std::max(g.cols(), 1), g.rows() + 1);
  g.at(0, g.rows() - 1) = kTotalCaption;
  g.setTotalsRow(true);
}

std::vector<std::vector<long double>> cleanDataCells(CountGrid& g, int lastCol, int lastRow) {
  std::vector<std::vector<long double>> v(std::max(lastRow, 0),
                                          std::vector<long double>(std::max(lastCol, 0), 0.0L));
  for (int r = 1; r <= lastRow; ++r)
    for (int c = 1; c <= lastCol; ++c) {
      long double x = 0;
      if (readNumber(g.at(c, r), x)) v[r - 1][c - 1] = x;
      else g.at(c, r) = "0";
    }
  return v;
}

std::string cellNumber(long double x) { return numtext(x); }

}  // namespace counts
