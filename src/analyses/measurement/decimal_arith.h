#pragma once
// Exact decimal arithmetic on typed values: the decimal number a double
// stands for and the digits it shows, differences and sums taken on those
// decimals, and the column summaries refined from them.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "analyses/measurement/sorted_runs.h"
#include "app/core/huge_pages.h"
#include "numeric/calcarr.h"
#include "numeric/colarr.h"

namespace meas {

// The decimal value (decimalValue) of every value of every column of an
// analysis, column by column: taken once and shared by the analysis's steps.
// Columns of kThreadedDecimals values in all and more are taken on up to
// kDecimalThreads threads.  The columns lie in one block of memory, in large
// pages when it is large (16 MB at 100,000 rows of ten columns: taken into
// use 4 KB at a time, that memory was most of the time of a long analysis).
class DecimalColumns {
 public:
  // One column's values: x.size(), x[i], x.data(), and a range over them.
  struct Column {
    const long double* p = nullptr;
    size_t n = 0;
    size_t size() const { return n; }
    const long double* data() const { return p; }
    const long double& operator[](size_t i) const { return p[i]; }
    const long double* begin() const { return p; }
    const long double* end() const { return p + n; }
  };
  DecimalColumns() = default;
  // Room for columns of the given lengths, not yet written.
  explicit DecimalColumns(const std::vector<size_t>& lengths);
  size_t size() const { return start_.empty() ? 0 : start_.size() - 1; }
  Column operator[](size_t j) const { return {mem_.get() + start_[j], start_[j + 1] - start_[j]}; }
  long double* column(size_t j) { return mem_.get() + start_[j]; }

 private:
  LargeArray<long double> mem_;
  std::vector<size_t> start_;   // column j is [start_[j], start_[j + 1])
};
DecimalColumns decimalColumns(const Tcolarr& arr);
inline constexpr size_t kThreadedDecimals = 100000;
inline constexpr size_t kDecimalThreads = 4;

// The same a column and a block at a time, for a pass that needs each value
// once: the one scale of decimals r / 10^s (s = 0 to 12) that every value of
// a column of kOneScaleValues values or more lies within the rounding of (-1
// for none, or a shorter column), and the decimal values of v[0..n) given
// that scale, written to out.  forEachDecimalBlock hands a column's decimal
// values to use(const long double* x, size_t count) in order, a block of a
// few thousand at a time, without the whole column's memory.
inline constexpr size_t kOneScaleValues = 64;
int oneDecimalScale(const std::vector<double>& v);
void decimalValues(const double* v, size_t n, int scale, long double* out);
template <class Use>
void forEachDecimalBlock(const std::vector<double>& v, const Use& use) {
  constexpr size_t kBlock = 2048;
  long double x[kBlock];
  const int scale = oneDecimalScale(v);
  for (size_t at = 0; at < v.size(); at += kBlock) {
    const size_t m = std::min(kBlock, v.size() - at);
    decimalValues(v.data() + at, m, scale, x);
    use(static_cast<const long double*>(x), m);
  }
}

// The sum of the decimal values (decimalValue) of the values at positions
// [from, to) of the ascending order: an exact integer sum when `runs` carries
// the digits, else an extended-precision sum of value times count.
long double decimalSumOfRange(const SortedRuns& runs, size_t from, size_t to);

// The largest |v[i]| of v[0..n) (NaN values passed over), 0 for none.
double largestMagnitude(const double* v, size_t n);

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

// Whether every value of v[0..n) (n >= 1) is within the rounding of a decimal
// r / p (r = x p rounded, |x p| < 10^15); `lo` and `hi` receive the smallest
// and largest value.  The sorting of decimals asks this once per scale.
bool nearDecimals(const double* v, size_t n, double p, double& lo, double& hi);
// Adding and taking away this constant rounds a double |y| < 2^51 to an integer.
inline constexpr double kDigitShift = 0x1.8p52;

}  // namespace meas
