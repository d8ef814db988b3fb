#pragma once
// Critical-value tables of the post-hoc comparisons (the main window's hidden
// lookup grids) and the lookup that judges one comparison against them.
//
// A grid is held as rows of cell texts, grid[r][c] = column c of row r (both
// from 0): row 0 holds the heading ("SNK-q df/a" or "Dunnett" and the column
// counts), rows 1..L the degrees-of-freedom label in column 0 and the
// critical values in columns 1..9, and the row after L the note
// "上一行为无穷大" in column 1.  The row labelled "200" holds the values for
// infinite degrees of freedom.
#include <string>
#include <vector>

namespace crit {

using Grid = std::vector<std::vector<std::string>>;

// Upper 5% points of the studentized range for a = 2..10 means (column
// c = a - 1); 18 rows, last data row 16.
const Grid& snkGrid1();
inline constexpr int kSnkLastRow = 16;

// Two-sided 5% critical values of Dunnett's many-to-one t for 1..9
// comparisons with equal group sizes (column c = number of comparisons);
// 24 rows, last data row 22.
const Grid& dunGrid1();
inline constexpr int kDunLastRow = 22;

// Row of `grid` (1..L) used for `df` error degrees of freedom: the row whose
// label is nearest to df, ties going to the smaller label; df at or beyond
// the last label uses row L.  Returns 0 when df < 5.
int criticalRow(const Grid& grid, int lastRow, int df);

}  // namespace crit

// Verdict of one comparison: "-" when df < 5 or column c is outside 1..9;
// otherwise "P>0.05" when the critical value of the chosen row and column c is
// at least |x|, else "P<0.05".  x is the statistic as printed (rounded).
std::string CriticalTableLookup(const crit::Grid& grid, int lastRow, int df, int c,
                                long double x);
