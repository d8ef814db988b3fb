#include "analyses/measurement/critical_tables.h"

#include <cmath>
#include <cstdlib>

#include "numeric/decimal_text.h"

namespace crit {

namespace {

// Builds a grid from its heading row and data rows (label then nine values).
Grid makeGrid(std::vector<std::string> head, std::vector<std::vector<std::string>> rows) {
  Grid g;
  g.push_back(std::move(head));
  for (auto& r : rows) g.push_back(std::move(r));
  std::vector<std::string> last(10);
  last[1] = "上一行为无穷大";
  g.push_back(std::move(last));
  return g;
}

}  // namespace

// Upper 5% points of the studentized range, computed with R 4.x:
//   qtukey(0.95, nmeans = a, df = d) for a = 2..10 and d = 5..10, 12, 14, 16,
//   18, 20, 30, 40, 60, 120 and Inf (the row labelled 200), rounded to two
//   decimals and written without trailing zeros.
const Grid& snkGrid1() {
  static const Grid g = makeGrid(
      {"SNK-q df/a", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
      {
          {"5", "3.64", "4.6", "5.22", "5.67", "6.03", "6.33", "6.58", "6.8", "6.99"},
          {"6", "3.46", "4.34", "4.9", "5.3", "5.63", "5.9", "6.12", "6.32", "6.49"},
          {"7", "3.34", "4.16", "4.68", "5.06", "5.36", "5.61", "5.82", "6", "6.16"},
          {"8", "3.26", "4.04", "4.53", "4.89", "5.17", "5.4", "5.6", "5.77", "5.92"},
          {"9", "3.2", "3.95", "4.41", "4.76", "5.02", "5.24", "5.43", "5.59", "5.74"},
          {"10", "3.15", "3.88", "4.33", "4.65", "4.91", "5.12", "5.3", "5.46", "5.6"},
          {"12", "3.08", "3.77", "4.2", "4.51", "4.75", "4.95", "5.12", "5.27", "5.39"},
          {"14", "3.03", "3.7", "4.11", "4.41", "4.64", "4.83", "4.99", "5.13", "5.25"},
          {"16", "3", "3.65", "4.05", "4.33", "4.56", "4.74", "4.9", "5.03", "5.15"},
          {"18", "2.97", "3.61", "4", "4.28", "4.49", "4.67", "4.82", "4.96", "5.07"},
          {"20", "2.95", "3.58", "3.96", "4.23", "4.45", "4.62", "4.77", "4.9", "5.01"},
          {"30", "2.89", "3.49", "3.85", "4.1", "4.3", "4.46", "4.6", "4.72", "4.82"},
          {"40", "2.86", "3.44", "3.79", "4.04", "4.23", "4.39", "4.52", "4.63", "4.73"},
          {"60", "2.83", "3.4", "3.74", "3.98", "4.16", "4.31", "4.44", "4.55", "4.65"},
          {"120", "2.8", "3.36", "3.68", "3.92", "4.1", "4.24", "4.36", "4.47", "4.56"},
          {"200", "2.77", "3.31", "3.63", "3.86", "4.03", "4.17", "4.29", "4.39", "4.47"},
      });
  return g;
}

// Two-sided 5% critical values of Dunnett's many-to-one t for m = 1..9
// treatments against one control, all groups of equal size (correlation 0.5
// between the comparisons).  Computed with R 4.x as the c solving
// P(max |T_i| <= c) = 0.95 for the m-variate t with d degrees of freedom:
// the equicorrelated normal probability written as a one-dimensional integral
// and integrated over the chi distribution of the standard error (integrate,
// uniroot), cross-checked against mvtnorm::qmvt(0.95, tail = "both.tails",
// df = d, corr = 0.5 off the diagonal) to within the latter's Monte Carlo error
// (0.003); d = 5..20, 24, 30, 40,
// 60, 120 and Inf (the row labelled 200).  Two decimals, no trailing zeros.
const Grid& dunGrid1() {
  static const Grid g = makeGrid(
      {"Dunnett", "1", "2", "3", "4", "5", "6", "7", "8", "9"},
      {
          {"5", "2.57", "3.03", "3.29", "3.48", "3.62", "3.73", "3.82", "3.9", "3.97"},
          {"6", "2.45", "2.86", "3.1", "3.26", "3.39", "3.49", "3.57", "3.64", "3.71"},
          {"7", "2.36", "2.75", "2.97", "3.12", "3.24", "3.33", "3.41", "3.47", "3.53"},
          {"8", "2.31", "2.67", "2.88", "3.02", "3.13", "3.22", "3.29", "3.35", "3.41"},
          {"9", "2.26", "2.61", "2.81", "2.95", "3.05", "3.14", "3.2", "3.26", "3.32"},
          {"10", "2.23", "2.57", "2.76", "2.89", "2.99", "3.07", "3.14", "3.19", "3.24"},
          {"11", "2.2", "2.53", "2.72", "2.84", "2.94", "3.02", "3.08", "3.14", "3.19"},
          {"12", "2.18", "2.5", "2.68", "2.81", "2.9", "2.98", "3.04", "3.09", "3.14"},
          {"13", "2.16", "2.48", "2.65", "2.78", "2.87", "2.94", "3", "3.06", "3.1"},
          {"14", "2.14", "2.46", "2.63", "2.75", "2.84", "2.91", "2.97", "3.02", "3.07"},
          {"15", "2.13", "2.44", "2.61", "2.73", "2.82", "2.89", "2.95", "3", "3.04"},
          {"16", "2.12", "2.42", "2.59", "2.71", "2.8", "2.87", "2.92", "2.97", "3.02"},
          {"17", "2.11", "2.41", "2.58", "2.69", "2.78", "2.85", "2.9", "2.95", "3"},
          {"18", "2.1", "2.4", "2.56", "2.68", "2.76", "2.83", "2.89", "2.94", "2.98"},
          {"19", "2.09", "2.39", "2.55", "2.66", "2.75", "2.81", "2.87", "2.92", "2.96"},
          {"20", "2.09", "2.38", "2.54", "2.65", "2.73", "2.8", "2.86", "2.9", "2.95"},
          {"24", "2.06", "2.35", "2.51", "2.61", "2.7", "2.76", "2.81", "2.86", "2.9"},
          {"30", "2.04", "2.32", "2.47", "2.58", "2.66", "2.72", "2.77", "2.82", "2.86"},
          {"40", "2.02", "2.29", "2.44", "2.54", "2.62", "2.68", "2.73", "2.77", "2.81"},
          {"60", "2", "2.27", "2.41", "2.51", "2.58", "2.64", "2.69", "2.73", "2.77"},
          {"120", "1.98", "2.24", "2.38", "2.47", "2.55", "2.6", "2.65", "2.69", "2.73"},
          {"200", "1.96", "2.21", "2.35", "2.44", "2.51", "2.57", "2.61", "2.65", "2.69"},
      });
  return g;
}

namespace {
// A row label of a table ("120"): its whole number.
int wholeOf(const std::string& s) {
  long long v = 0;
  dtext::toInt(s, v);
  return static_cast<int>(v);
}
}  // namespace

int criticalRow(const Grid& grid, int lastRow, int df) {
  if (df < 5) return 0;
  if (lastRow >= static_cast<int>(grid.size())) lastRow = static_cast<int>(grid.size()) - 1;
  for (int r = 1; r <= lastRow; ++r) {
    const int label = wholeOf(grid[r][0]);
    if (label > df) {
      if (r == 1) return 1;
      const int p = wholeOf(grid[r - 1][0]);
      return df <= (p + label) / 2 ? r - 1 : r;
    }
  }
  return lastRow;
}

}  // namespace crit

std::string CriticalTableLookup(const crit::Grid& grid, int lastRow, int df, int c,
                                long double x) {
  if (df < 5 || c < 1 || c > 9) return "-";
  const int r = crit::criticalRow(grid, lastRow, df);
  if (r < 1 || c >= static_cast<int>(grid[r].size())) return "-";
  long double v = 0;
  dtext::toLongDouble(grid[r][c], v);
  return v >= std::fabs(x) ? "P>0.05" : "P<0.05";
}
