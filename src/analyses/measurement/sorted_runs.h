#pragma once
// Sorting a column's values and its sorted runs (each value once, with its count).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace meas {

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

}  // namespace meas
