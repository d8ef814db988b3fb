#pragma once
// Array statistics, sorting, median and mode.
//
// A value array is std::vector<double> indexed from 0; a range lo..hi is
// inclusive (n = hi - lo + 1). A column matrix is std::vector<std::vector<double>>:
// m[column][observation]; routines use the caller's indices unchanged (callers
// that leave index 0 empty pass ranges from 1). Indices outside the arrays are
// never read: a range is cut to the array, and an empty range gives the
// documented empty result.
#include <string>
#include <vector>

using ValueArray = std::vector<double>;
using ColumnMatrix = std::vector<std::vector<double>>;

// Smallest / largest of a[lo..hi]; the first of equal extremes wins and a NaN
// never replaces the current value. Empty range -> 0.
double MinOfRange(const ValueArray& a, int lo, int hi);
double MaxOfRange(const ValueArray& a, int lo, int hi);
// Sum of a[lo..hi] in order (double accumulator); empty range -> 0.
double SumOfRange(const ValueArray& a, int lo, int hi);
// Mean of a[lo..hi]; empty range -> 0.
double MeanOfRange(const ValueArray& a, int lo, int hi);
// Mean of all elements; empty -> 0.
double MeanOfArray(const ValueArray& a);
// Geometric mean exp(mean(ln x)). False (g unchanged) when a value is not
// positive (or NaN) or the array is empty.
bool GeometricMean(const ValueArray& a, long double& g);
// Harmonic mean n / sum(1/x). False (h unchanged) when a value is 0 or NaN,
// the array is empty or the reciprocals add up to 0. Negative values allowed.
bool HarmonicMean(const ValueArray& a, long double& h);
// Sample standard deviation of a[lo..hi] about the mean m the caller passes
// (deviations from m, corrected by their sum: a two-pass variance).
// Fewer than two values -> 0.
double SampleStdDev(const ValueArray& a, int lo, int hi, double m);
// n * sum(z^3) / ((n-1)(n-2)), z = (x - mean)/sd. n < 3 or sd = 0 -> 0.
double SampleSkewness(const ValueArray& a, int lo, int hi, double mean, double sd);
// Excess kurtosis n(n+1) S4 / ((n-1)(n-2)(n-3)) - 3(n-1)^2/((n-2)(n-3)).
// n < 4 or sd = 0 -> 0.
double SampleKurtosis(const ValueArray& a, int lo, int hi, double mean, double sd);
// x reduced to 15 significant digits, then rounded half away from zero to d
// decimals (d >= 1; d <= 0 rounds to an integer). Non-finite x is returned as is.
long double RoundToDecimals(int d, long double x);
// Sorted copy of a[lo..hi] (index 0..n-1), stable: equal values keep their
// input order in both directions; a NaN stays where it is (nothing moves past
// it), exactly as an exchange sort would leave it. O(n log n).
ValueArray BubbleSortCopy(const ValueArray& a, int lo, int hi, bool ascending);
// Sorts observations rowLo..rowHi of columns colLo..colHi of m together by
// column keyCol, stable. Returns 1 when done, 10 (m unchanged) when
// colHi < colLo, rowHi < rowLo, keyCol outside colLo..colHi, or the block
// does not lie inside m.
int SortBlockByKey(ColumnMatrix& m, int colLo, int rowLo, int colHi, int rowHi,
                   int keyCol, bool ascending);
// First i in lo..hi with RoundToDecimals(20, m[col][i]) == RoundToDecimals(20, x):
// idx := i, true. Otherwise false, idx unchanged.
bool IndexOfRoundedValue(const ColumnMatrix& m, int lo, int hi, int col,
                         double x, int& idx);
// Median (mean of the two middle values for even n); empty -> 0.
long double MedianOfArray(const ValueArray& a);
// Mode as report text: every most frequent value (count > 1) in order of
// first occurrence, each followed by ",", then "个数" and the count
// (3,2,3,2,5 -> "3,2,个数2"); no repeated value -> "". Values written with 15
// significant digits. O(n log n).
void ModeText(const ValueArray& a, std::string& s);
std::string ModeText(const ValueArray& a);
