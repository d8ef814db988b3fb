#pragma once
// Critical values of the number of runs for two samples of sizes s <= m <= 20
// (one-sided and two-sided 0.05), as held by the hidden grid ycjzGrid1.
#include <string>

namespace runs {

constexpr int kGridCols = 21;
constexpr int kGridRows = 41;

// Cell texts of the grid: row 0 holds the larger size m (columns 1..20);
// rows 1..20 the one-sided table for the smaller size s = row, rows 21..40 the
// two-sided table for s = row - 20.  A cell is empty, "a" or "a-b".
extern const char* const kCriticalGrid[kGridRows][kGridCols];

// The cell for sizes (s, m), s <= m, 1 <= s, m <= 20; "" outside the table.
std::string criticalCell(int s, int m, bool twoSided);

// Verdict of R against one cell: "-" for an empty cell; for "a-b" the result
// is not significant ("P>0.05") when a < R < b, else "p<=0.05"; for a single
// "a" it is "P>0.05" when a < R, else "p<=0.05".
std::string cellVerdict(const std::string& cell, long long R);

}  // namespace runs
