#pragma once
// Column titles, the per-column summary record of the measurement procedures
// (descriptive, frequency, normality, t and Z analyses) and the report pieces
// they share.
#include <string>
#include <vector>

#include "analyses/measurement/decimal_arith.h"
#include "app/core/report.h"
#include "numeric/colarr.h"

namespace meas {

// Title of a data-sheet column: its name cell (row 1) when that is not empty,
// else "C" followed by the column number.
std::string colTitle(const std::string& nameCell, int col);

// Titles of the columns of `arr`; `names[i]` is the name cell of arr[i]
// (missing entries count as empty).  The titles are HTML-escaped.
std::vector<std::string> titlesFor(const Tcolarr& arr, const std::vector<std::string>& names);

// Summary of one column (the per-group record of the measurement procedures).
struct ColStats {
  int col = 0;
  int n = 0;
  long double sum = 0;
  long double mean = 0;
  long double ss = 0;        // (n - 1) * variance
  long double variance = 0;  // sd * sd
  long double sd = 0;        // sample standard deviation, 0 when n < 2
  long double minval = 0;
  long double maxval = 0;
};
ColStats summarize(const TColumn& c);
std::vector<ColStats> summarize(const Tcolarr& arr);

// summarize() from the decimal values `x` of `arr`.
std::vector<ColStats> summarize(const Tcolarr& arr, const DecimalColumns& x);

// "</table><br><br>" + "</table></body></html>": the end of a report that
// does not take the pending example note.
std::string tailNoNote();

// Typed values so large that the statistic leaves the range of numbers.
inline const char* const kOutOfRange = "数值超出计算范围";

// The refusal of a typed sample size n and standard deviation sd, or
// nullptr when both can be used (n of at least 2, sd above 0).
const char* typedSizeSdRefusal(long long n, long double sd);

}  // namespace meas
