#pragma once
// Helpers shared by the descriptive, frequency, normality, t and Z analyses:
// column titles, per-column summaries and the common report pieces.
#include <cstdint>
#include <string>
#include <vector>

#include "app/core/report.h"
#include "numeric/calcarr.h"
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

// The decimal value (decimalValue) of every value of every column of an
// analysis, column by column: taken once and shared by the analysis's steps.
using DecimalColumns = std::vector<std::vector<long double>>;
DecimalColumns decimalColumns(const Tcolarr& arr);

// summarize() from the decimal values `x` of `arr`.
std::vector<ColStats> summarize(const Tcolarr& arr, const DecimalColumns& x);

// Ascending copy of finite values, the same order of values as a comparison
// sort gives, in linear time for large columns: a counting sort of the
// decimal digits for decimals of a narrow range (see sortedRuns), else a
// radix sort on the bit patterns.
std::vector<double> sortedAscending(const std::vector<double>& v);
// The same into `out`, whose memory is reused from call to call.
void sortAscending(const std::vector<double>& v, std::vector<double>& out);
// v[0..n) sorted ascending into out[0..n) by the counting sort of decimal
// digits (see sortedRuns), when the values allow it: 256 values or more, all
// the doubles of decimals of one scale over a narrow range (no -0, no NaN).
// False, with nothing written, otherwise.
bool sortDecimalsInto(const double* v, size_t n, double* out);

// A column's values in ascending order, each value once with the number of
// times it occurs.  Values that compare equal make one entry (0 and -0: the
// one a sort puts first).
struct SortedRuns {
  std::vector<double> value;
  std::vector<uint32_t> count;
  size_t n = 0;   // the number of values, the sum of count
  // When every value is the double nearest to a decimal r / 10^scale of one
  // scale (0 to 12, |r| < 10^15), r of each entry; scale is -1 otherwise.
  int scale = -1;
  std::vector<int64_t> digits;
  // The value at position k (0-based) of the ascending order (k past the end:
  // the largest value; 0 when there are none).
  double nth(size_t k) const;
};
// The sorted runs of finite values `v` (fewer than 2^31 of them): a counting
// sort of the decimal digits where the values are decimals of a narrow range,
// else a sort of the doubles.
void sortedRuns(const std::vector<double>& v, SortedRuns& runs);
// The same knowing the smallest and largest value (one pass fewer).
void sortedRuns(const std::vector<double>& v, SortedRuns& runs, double lo, double hi);
// Only the counting sort of sortedRuns, for a caller that gains from runs
// only when they come that cheaply: false (runs unspecified) for a column it
// does not take.
bool sortedRunsOfDecimals(const std::vector<double>& v, SortedRuns& runs, double lo, double hi);

// The sum of the decimal values (decimalValue) of the values at positions
// [from, to) of the ascending order: an exact integer sum when `runs` carries
// the digits, else an extended-precision sum of value times count.
long double decimalSumOfRange(const SortedRuns& runs, size_t from, size_t to);

// The largest |v[i]| of v[0..n) (NaN values passed over), 0 for none.
double largestMagnitude(const double* v, size_t n);

// Geometric mean of positive finite values as exp(mean(ln x)), with the
// logarithm of the product taken from its binary exponent and mantissa
// (one logarithm per column instead of one per value).  False (g unchanged)
// when a value is not positive or not finite, or there are no values.
bool geometricMean(const std::vector<double>& v, long double& g);

// Harmonic mean n / sum(1/x).  False (h unchanged) when a value is 0 or not
// finite, or when the reciprocals add up to zero within the rounding of the
// values (2, 3, -1.2 has no harmonic mean, whatever the binary digits say).
bool harmonicMean(const std::vector<double>& v, long double& h);
// The same from the sorted runs of the values.
bool harmonicMean(const SortedRuns& runs, long double& h);

// True when `sum`, the double sum of `v`, cannot be told apart from zero: it
// lies within the rounding error of the values and of their summation
// (-0.1, -0.2, 0.3 sums to 5.6e-17 in binary, but its mean is 0).
bool sumIsZero(const std::vector<double>& v, long double sum);
// The same knowing the largest magnitude of the values (max |x|), which
// settles most columns without a pass over them.
bool sumIsZero(const std::vector<double>& v, long double sum, double largest);

// a - b, rounded to the decimal places that 15 significant digits of the
// larger of |a| and |b| reach: the difference of the decimal numbers typed
// (1.1 - 1.0 and 3.3 - 3.2 both give exactly 0.1), free of the binary
// representation error of the two values.
long double decimalDifference(double a, double b);

// The decimal number of at most 15 significant digits that the double x
// stands for, in extended precision: 100000001.13 rather than the double
// 100000001.12999999523.  Sums of squares of the small deviations of large
// values typed with decimals (1e6 or 1e8 with a few decimals) otherwise carry
// the binary error of every value, which shows in the 6th or 7th digit of t,
// F or the skewness.
long double decimalValue(double x);

// The number that x printed with 15 significant digits ("%.15Lg") reads back
// as, in extended precision: the same as decimalValue except at exact ties,
// which printing takes to the even digit.  False where it cannot be told
// without printing (values of 10^15 and above or below 10^-12, and values
// within a tiny distance of a tie); `shown` is then unchanged.
bool shownDecimal(double x, long double& shown);

// The same number as digits and decimals: shown = digits / 10^decimals, with
// no trailing zero in `digits` when decimals > 0 (|digits| <= 10^15).  False
// where shownDecimal is false; then nothing is written.
bool shownDigits(double x, long long& digits, int& decimals);

// Recomputes sum, mean, ss, variance and sd of groups 1..k of `s` (and
// `t.totalsum`) from the decimal values of the columns of `arr`; the sums are
// taken to the decimals that 15 significant digits of the sum of magnitudes
// reach, so that 0.1, 0.2, -0.3 sum to exactly 0.
void refineSummary(const Tcolarr& arr, Tcalcarr& s, Tcalctotal& t);
// The same from the decimal values `x` of `arr` (decimalColumns(arr)).
void refineSummary(const Tcolarr& arr, const DecimalColumns& x, Tcalcarr& s, Tcalctotal& t);

// calcarr1 followed by refineSummary, with the same figures, in fewer passes:
// calcarr1's double sums and spreads are taken only for a column whose
// decimal sums leave the number range.
void summarizeColumns(const Tcolarr& arr, const DecimalColumns& x, Tcalcarr& s, Tcalctotal& t,
                      const ColumnTitleFn& title_of = ColumnTitleFn());
// The same taking each column's decimal values in turn (for a caller that
// needs no more than the summary).
void summarizeColumns(const Tcolarr& arr, Tcalcarr& s, Tcalctotal& t,
                      const ColumnTitleFn& title_of = ColumnTitleFn());

// "</table><br><br>" + "</table></body></html>": the end of a report that
// does not take the pending example note.
std::string tailNoNote();

// Typed values so large that the statistic leaves the range of numbers.
inline const char* const kOutOfRange = "数值超出计算范围";

// The refusal of a typed sample size n and standard deviation sd, or
// nullptr when both can be used (n of at least 2, sd above 0).
const char* typedSizeSdRefusal(long long n, long double sd);

}  // namespace meas
