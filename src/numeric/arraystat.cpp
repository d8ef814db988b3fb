// Array statistics, sorting, median and mode.
#include "numeric/arraystat.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "numeric/decimal_text.h"

namespace {

// The exponent after the "e" at `epos` of a scientific text.
int exponentOf(const std::string& s, std::size_t epos) {
  long long e = 0;
  // The text after "e" keeps its sign, as in "+02", and toInt accepts a leading plus; the result
  // there is 2.
  dtext::toInt(std::string_view(s).substr(epos + 1), e);
  return static_cast<int>(e);
}

// The value of a decimal text the code below wrote (never a bad one).
long double textValue(const std::string& s) {
  long double v = 0;
  dtext::toLongDouble(s, v);
  return v;
}

// Cuts lo..hi to the array; false when nothing is left.
bool clip(std::size_t size, int& lo, int& hi) {
  if (lo < 0) lo = 0;
  // An empty array gives hi = -1 here, so the final test reports an empty range and no caller
  // indexes it.
  if (hi > static_cast<int>(size) - 1) hi = static_cast<int>(size) - 1;
  return hi >= lo;
}

// Stable sort of idx[first..last) by key, as an exchange sort does it: a NaN
// key never moves and nothing passes it, so the runs between NaNs are sorted
// on their own.
template <class Key>
void stableSortRuns(std::vector<int>& idx, const Key& key, bool ascending) {
  // Both comparisons are strict, so equal keys count as ties and keep their order; reversing an
  // ascending result would turn the ties round.
  auto less = [&](int i, int j) { return key(i) < key(j); };
  auto greater = [&](int i, int j) { return key(i) > key(j); };
  std::size_t start = 0;
  const std::size_t n = idx.size();
  while (start < n) {
    std::size_t end = start;
    while (end < n && !std::isnan(key(idx[end]))) ++end;
    if (end - start > 1) {
      if (ascending)
        std::stable_sort(idx.begin() + start, idx.begin() + end, less);
      else
        std::stable_sort(idx.begin() + start, idx.begin() + end, greater);
    }
    // Steps over the NaN that ended the run. Keys 3, NaN, 2, 1 ascending give the runs {3} and {2,
    // 1}, so the order becomes 3, NaN, 1, 2.
    start = end + 1;
  }
}

// Text of x with 15 significant digits in the general number format
// ("3", "0.25", "1.5E+20", "1E-5").
std::string general15(double x) {
  if (std::isnan(x)) return "NAN";
  if (std::isinf(x)) return x > 0 ? "INF" : "-INF";
  if (x == 0) return "0";
  std::string s = dtext::scientific(x, 14);   // d.dddddddddddddde±xx
  const bool neg = s[0] == '-';
  if (neg) s.erase(0, 1);
  const std::size_t epos = s.find('e');
  // Leaves out the point at index 1, so m holds the bare digits.
  std::string m = s.substr(0, 1) + s.substr(2, epos - 2);
  const int e = exponentOf(s, epos) + 1;   // value = 0.m * 10^e
  while (m.size() > 1 && m.back() == '0') m.pop_back();
  std::string r = neg ? "-" : "";
  if (e > 15 || e < -4) {
    r += m.substr(0, 1);
    if (m.size() > 1) r += "." + m.substr(1);
    // e counts from 0.m, while this form has one digit before the point, so the exponent is one
    // less: 1.5E+20 has e = 21 and ex = 20.
    const int ex = e - 1;
    r += ex < 0 ? "E-" : "E+";
    r += std::to_string(std::abs(ex));
    return r;
  }
  // The point falls before, after or inside the digits: 0.25 has m = "25", e = 0; 300 has m = "3",
  // e = 3 and gets two zeros; 12.5 has m = "125", e = 2.
  if (e <= 0) r += "0." + std::string(-e, '0') + m;
  else if (e >= static_cast<int>(m.size())) r += m + std::string(e - m.size(), '0');
  else r += m.substr(0, e) + "." + m.substr(e);
  return r;
}

}  // namespace

double MinOfRange(const ValueArray& a, int lo, int hi) {
  if (!clip(a.size(), lo, hi)) return 0.0;
  // A NaN at a[lo] stays the result, because every comparison with it is false.
  double r = a[lo];
  for (int i = lo + 1; i <= hi; ++i)
    if (a[i] < r) r = a[i];
  return r;
}

double MaxOfRange(const ValueArray& a, int lo, int hi) {
  if (!clip(a.size(), lo, hi)) return 0.0;
  double r = a[lo];
  for (int i = lo + 1; i <= hi; ++i)
    if (a[i] > r) r = a[i];
  return r;
}

double SumOfRange(const ValueArray& a, int lo, int hi) {
  if (!clip(a.size(), lo, hi)) return 0.0;
  // The sum can overflow to infinity for huge values; calcarr1 tests for that and sums again in
  // long double.
  double s = 0.0;
  for (int i = lo; i <= hi; ++i) s += a[i];
  return s;
}

double MeanOfRange(const ValueArray& a, int lo, int hi) {
  // The bounds must be cut before the division, so that the divisor counts just the elements
  // SumOfRange adds.
  if (!clip(a.size(), lo, hi)) return 0.0;
  return SumOfRange(a, lo, hi) / (hi - lo + 1);
}

double MeanOfArray(const ValueArray& a) {
  if (a.empty()) return 0.0;
  double s = 0.0;
  for (double v : a) s += v;
  return s / static_cast<double>(a.size());
}

bool GeometricMean(const ValueArray& a, long double& g) {
  if (a.empty()) return false;
  long double s = 0.0L;
  for (double v : a) {
    // Written as !(v > 0) so that a NaN fails too; infinity is also refused. Adding logarithms
    // avoids the overflow a long product would run into.
    if (!(v > 0) || std::isinf(v)) return false;
    s += std::log(static_cast<long double>(v));
  }
  g = std::exp(s / static_cast<long double>(a.size()));
  return true;
}

bool HarmonicMean(const ValueArray& a, long double& h) {
  if (a.empty()) return false;
  long double s = 0.0L;
  for (double v : a) {
    if (v == 0 || std::isnan(v)) return false;
    s += 1.0L / static_cast<long double>(v);
  }
  // Values of mixed sign can cancel, as 1 and -1 do, which would leave a division by zero.
  if (s == 0 || !std::isfinite(s)) return false;
  h = static_cast<long double>(a.size()) / s;
  return true;
}

double SampleStdDev(const ValueArray& a, int lo, int hi, double m) {
  if (!clip(a.size(), lo, hi)) return 0.0;
  const long double n = hi - lo + 1;
  if (n < 2) return 0.0;
  long double s1 = 0.0L, s2 = 0.0L;
  for (int i = lo; i <= hi; ++i) {
    const long double d = static_cast<long double>(a[i]) - m;
    s1 += d;
    s2 += d * d;
  }
  // s1 would be 0 for an exact mean; the s1 * s1 / n term removes the error of a rounded m. For 1,
  // 2, 4 with m = 2, s1 = 1 and s2 = 5, so q = (5 - 1/3) / 2 = 2.333, the same as with the true
  // mean 7/3.
  const long double q = (s2 - s1 * s1 / n) / (n - 1);
  // Catches a NaN as well as a zero or slightly negative q left by rounding, so the root is taken
  // of positive numbers only.
  if (!(q > 0)) return 0.0;
  return static_cast<double>(std::sqrt(q));
}

double SampleSkewness(const ValueArray& a, int lo, int hi, double mean, double sd) {
  if (!clip(a.size(), lo, hi)) return 0.0;
  const long double n = hi - lo + 1;
  // With n below 3 the factor n - 2 in the divisor would be zero or negative.
  if (n < 3 || !(sd != 0) || !std::isfinite(sd)) return 0.0;
  long double s3 = 0.0L;
  for (int i = lo; i <= hi; ++i) {
    const long double z = (static_cast<long double>(a[i]) - mean) / sd;
    s3 += z * z * z;
  }
  return static_cast<double>(n * s3 / ((n - 1) * (n - 2)));
}

double SampleKurtosis(const ValueArray& a, int lo, int hi, double mean, double sd) {
  if (!clip(a.size(), lo, hi)) return 0.0;
  const long double n = hi - lo + 1;
  if (n < 4 || !(sd != 0) || !std::isfinite(sd)) return 0.0;
  long double s4 = 0.0L;
  for (int i = lo; i <= hi; ++i) {
    const long double z = (static_cast<long double>(a[i]) - mean) / sd;
    s4 += z * z * z * z;
  }
  return static_cast<double>(n * (n + 1) * s4 / ((n - 1) * (n - 2) * (n - 3)) -
                             3 * (n - 1) * (n - 1) / ((n - 2) * (n - 3)));
}

long double RoundToDecimals(int d, long double x) {
  if (!std::isfinite(x) || x == 0) return x == 0 ? 0.0L : x;
  // Going through 15 digits drops binary noise before the rounding: 1.005 is stored slightly low
  // but reads 1.00500000000000, so with d = 2 keep is 3, "100" goes up to "101", and the result is
  // 101e-2 = 1.01.
  const std::string buf = dtext::scientific(static_cast<double>(x), 14);
  std::string s = buf;
  const bool neg = s[0] == '-';
  if (neg) s.erase(0, 1);
  const std::size_t epos = s.find('e');
  std::string digits = s.substr(0, 1) + s.substr(2, epos - 2);  // 15 digits
  const int e = exponentOf(s, epos);                              // d.ddd x 10^e
  const long long keep = static_cast<long long>(e) + 1 + d;      // digits up to 10^-d
  if (keep >= 15) return textValue(buf);
  // Here |x| is below a tenth of the last decimal kept, so it rounds to 0. At keep = 0 the first
  // digit still decides: with d = 0, 0.6 gives 1 and 0.4 gives 0.
  if (keep < 0) return 0.0L;
  std::string kept = digits.substr(0, static_cast<std::size_t>(keep));
  bool up = digits[static_cast<std::size_t>(keep)] >= '5';
  if (up) {
    int i = static_cast<int>(kept.size()) - 1;
    // Carries through trailing nines. 9.996 with d = 2 keeps "999", which becomes "000" and then
    // "1000"; the exponent stays -2, giving 10.
    while (i >= 0 && kept[i] == '9') { kept[i] = '0'; --i; }
    if (i >= 0) kept[i] = static_cast<char>(kept[i] + 1);
    else kept.insert(kept.begin(), '1');
  }
  if (kept.empty()) return 0.0L;
  // kept holds the integer k with value k * 10^(e - keep + 1).
  const std::string out = std::string(neg ? "-" : "") + kept + "e" + std::to_string(e - keep + 1);
  return textValue(out);
}

ValueArray BubbleSortCopy(const ValueArray& a, int lo, int hi, bool ascending) {
  if (!clip(a.size(), lo, hi)) return {};
  ValueArray w(a.begin() + lo, a.begin() + hi + 1);
  bool has_nan = false;
  for (double v : w) if (std::isnan(v)) { has_nan = true; break; }
  // A NaN breaks the strict ordering std::stable_sort requires, so the values are sorted directly
  // only when none is present; otherwise positions are sorted run by run.
  if (!has_nan) {
    if (ascending) std::stable_sort(w.begin(), w.end(), std::less<double>());
    else std::stable_sort(w.begin(), w.end(), std::greater<double>());
    return w;
  }
  std::vector<int> idx(w.size());
  std::iota(idx.begin(), idx.end(), 0);
  stableSortRuns(idx, [&](int i) { return w[i]; }, ascending);
  ValueArray r(w.size());
  for (std::size_t i = 0; i < idx.size(); ++i) r[i] = w[idx[i]];
  return r;
}

int SortBlockByKey(ColumnMatrix& m, int colLo, int rowLo, int colHi, int rowHi, int keyCol,
                   bool ascending) {
  if (colHi < colLo || rowHi < rowLo || keyCol < colLo || keyCol > colHi) return 10;
  if (colLo < 0 || rowLo < 0 || colHi >= static_cast<int>(m.size())) return 10;
  // Columns may differ in length, so each is checked before the first write; a refused call leaves
  // m untouched.
  for (int c = colLo; c <= colHi; ++c)
    if (rowHi >= static_cast<int>(m[c].size())) return 10;
  const int R = rowHi - rowLo + 1;
  std::vector<int> idx(R);
  std::iota(idx.begin(), idx.end(), 0);
  const std::vector<double>& key = m[keyCol];
  // The whole row order is fixed in idx before any column is rewritten, since key refers to a
  // column of m that the loop below overwrites. idx counts from 0, hence the added rowLo.
  stableSortRuns(idx, [&](int i) { return key[rowLo + i]; }, ascending);
  std::vector<double> tmp(R);
  for (int c = colLo; c <= colHi; ++c) {
    std::vector<double>& col = m[c];
    // Gathers into tmp first, because writing straight into col would destroy values still to be
    // read.
    for (int i = 0; i < R; ++i) tmp[i] = col[rowLo + idx[i]];
    std::copy(tmp.begin(), tmp.end(), col.begin() + rowLo);
  }
  return 1;
}

bool IndexOfRoundedValue(const ColumnMatrix& m, int lo, int hi, int col, double x, int& idx) {
  if (col < 0 || col >= static_cast<int>(m.size())) return false;
  const std::vector<double>& c = m[col];
  if (!clip(c.size(), lo, hi)) return false;
  // With 20 decimals, values from 1e-6 up are compared on 15 significant digits, so 0.1 + 0.2
  // matches 0.3. A NaN matches nothing.
  const long double target = RoundToDecimals(20, x);
  for (int i = lo; i <= hi; ++i) {
    if (RoundToDecimals(20, c[i]) == target) {
      idx = i;
      return true;
    }
  }
  return false;
}

long double MedianOfArray(const ValueArray& a) {
  const std::size_t n = a.size();
  if (n == 0) return 0.0L;
  bool has_nan = false;
  for (double v : a) if (std::isnan(v)) { has_nan = true; break; }
  if (has_nan) {
    const ValueArray s = BubbleSortCopy(a, 0, static_cast<int>(n) - 1, true);
    if (n % 2 == 1) return s[n / 2];
    return (static_cast<long double>(s[n / 2]) + s[n / 2 - 1]) * 0.5L;
  }
  ValueArray w(a);
  auto mid = w.begin() + static_cast<std::ptrdiff_t>(n / 2);
  // Puts the upper middle value at mid with nothing larger before it, so the lower middle is the
  // maximum of the front part. For 4, 1, 3, 2 that is 3 and 2, median 2.5, without a full sort.
  std::nth_element(w.begin(), mid, w.end());
  const long double upper = *mid;
  if (n % 2 == 1) return upper;
  const long double lower = *std::max_element(w.begin(), mid);
  return (upper + lower) * 0.5L;
}

void ModeText(const ValueArray& a, std::string& s) {
  s.clear();
  const std::size_t n = a.size();
  if (n < 2) return;
  std::vector<int> idx(n);
  std::iota(idx.begin(), idx.end(), 0);
  // Group equal values (a NaN equals nothing); order inside a group is the
  // input order, so the group's first index is its first occurrence.
  std::vector<int> order;
  order.reserve(n);
  // NaNs must go before the sort, whose comparison cannot order them.
  for (int i : idx) if (!std::isnan(a[i])) order.push_back(i);
  std::stable_sort(order.begin(), order.end(), [&](int i, int j) { return a[i] < a[j]; });
  std::vector<std::pair<int, int>> groups;  // (first index, count)
  int best = 1;
  for (std::size_t i = 0; i < order.size();) {
    std::size_t j = i + 1;
    while (j < order.size() && a[order[j]] == a[order[i]]) ++j;
    const int count = static_cast<int>(j - i);
    groups.emplace_back(order[i], count);
    best = std::max(best, count);
    i = j;
  }
  if (best < 2) return;
  std::vector<int> firsts;
  for (const auto& g : groups)
    if (g.second == best) firsts.push_back(g.first);
  // Groups arrive in value order; sorting their first indices restores input order. For 3, 2, 3,
  // 2, 5 firsts is {1, 0} and becomes {0, 1}, so 3 is written before 2.
  std::sort(firsts.begin(), firsts.end());
  for (int i : firsts) s += general15(a[i]) + ",";
  s += "个数" + general15(best);
}

std::string ModeText(const ValueArray& a) {
  std::string s;
  ModeText(a, s);
  return s;
}
