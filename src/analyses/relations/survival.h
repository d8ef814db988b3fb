#pragma once
// Survival analysis of the data sheet: the product-limit (Kaplan-Meier)
// estimate, the actuarial life table and the comparison of groups by the
// log-rank and Breslow tests.  Each gives its report and, when asked, the
// curves to draw as plain points.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/core/report.h"
#include "numeric/colarr.h"

namespace survival {

// One line of the survival chart.
struct Curve {
  std::string title;        // legend text ("" for an untitled line)
  uint32_t colour = 0;      // 0xRRGGBB
  std::vector<std::pair<double, double>> points;   // (x, survival rate)
};

// What the survival chart shows: its lines, and for the life table the
// interval labels placed under x = 1, 2, ... (empty: the axis shows values).
struct Chart {
  std::string title = "生存曲线";
  std::string xTitle;
  std::string yTitle = "生存率";
  std::vector<Curve> curves;
  std::vector<std::string> axisLabels;
  bool legend = false;      // legend at the top right, inside the plot
};

struct Result {
  bool ok = false;
  std::string html;
  // Refusals: one message box each.  Empty with ok == false: stop silently.
  std::vector<std::string> messages;
  Chart chart;              // filled when a curve was asked for
};

// Hands over the beginning of a long report while the rest is being written:
// called once, from the thread that writes the report, with its first
// kLeadBytes bytes at least (a report shorter than that never calls it).
// The text stays valid only during the call.
using Lead = std::function<void(std::string_view beginning)>;
inline constexpr size_t kLeadBytes = 65536;

// Kaplan-Meier estimate of the first two columns (raw: time and outcome 1
// death / 0 censored, one row per subject) or the first three (summarised:
// time, deaths, censored, one row per time).
Result kaplanMeier(const Tcolarr& arr, bool summarised, bool curve, ReportEnv& env,
                   const Lead& lead = {});

// The data row (1 = sheet row 2) of the pos-th (1-based) value of a sheet
// column, for naming a bad cell; without it the position is named.
using RowOfValue = std::function<int(int col, int pos)>;

// Life table of the first three text columns: interval label, deaths and
// censored within the interval, in sheet order.
Result lifeTable(const Tcolarrs& arr, bool curve, ReportEnv& env, const RowOfValue& rowOf = {},
                 const Lead& lead = {});

// Before the columns read as numbers are used: the message for the first
// cell of the columns in use (the first `used` columns of arr, all when
// `used` is 0) holding a text that is neither a number nor the sheet's "*"
// placeholder, naming its column, data row and role (the roles cycle over
// the columns), or "" when there is none.  Only columns holding more
// non-empty cells than numbers are looked at.  cell(col, row) is the text of
// a sheet cell (row 2 the first data row); rows 2 .. lastRow are looked at.
std::string nonNumericCell(const Tcolarr& arr, size_t used, const std::vector<std::string>& roles,
                           const std::function<std::string(int col, int row)>& cell, int lastRow);

// Comparison of G >= 2 groups of three columns each (time, deaths, censored)
// by the log-rank and Breslow tests; curves of the first two groups.
Result compareGroups(const Tcolarr& arr, bool curve, ReportEnv& env, const Lead& lead = {});

// ---- The computing steps, exposed for their own tests ----------------------

// One row of the estimate: at risk (the effective number for the life
// table), death and survival probability, survival rate, its Greenwood
// standard error and the 95% interval on the log(-log) scale.
struct EstimateRow {
  long double n = 0, nEff = 0;
  bool defined = true;      // false: nobody at risk, q and p undefined
  long double q = 0, p = 1, S = 1, SE = 0, lower = 1, upper = 1;
};
// `effective`: the life table's n' = n - c/2 in place of n.
std::vector<EstimateRow> estimate(const std::vector<double>& d, const std::vector<double>& c,
                                  bool effective);

// The log-rank (weight 1) or Breslow (weight N) statistic of G groups:
// (O - E)' V^-1 (O - E) over the first G - 1 groups.
struct GroupTest {
  bool defined = false;     // false: V is zero or singular
  long double chi2 = 0;     // unrounded
};
// Per event row: at risk and deaths of each group ([row][group]).
GroupTest groupTest(const std::vector<std::vector<long double>>& atRisk,
                    const std::vector<std::vector<long double>>& deaths, bool breslow);
// The same over R rows of G values each, row after row in one array.
GroupTest groupTest(const long double* atRisk, const long double* deaths, size_t R, size_t G,
                    bool breslow);

}  // namespace survival
