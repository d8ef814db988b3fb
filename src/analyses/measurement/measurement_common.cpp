#include "analyses/measurement/measurement_common.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <climits>
#include <array>
#include <cmath>
#include <cstdlib>

#include "numeric/calcarr.h"

namespace meas {

std::string colTitle(const std::string& nameCell, int col) {
  if (!nameCell.empty()) return nameCell;
  return "C" + std::to_string(col);
}

std::vector<std::string> titlesFor(const Tcolarr& arr, const std::vector<std::string>& names) {
  std::vector<std::string> t;
  t.reserve(arr.size());
  for (size_t i = 0; i < arr.size(); ++i)
    t.push_back(htmlEscape(colTitle(i < names.size() ? names[i] : std::string(), arr[i].col)));
  return t;
}

ColStats summarize(const TColumn& c) {
  Tcolarr one{c};
  return summarize(one).front();
}

namespace {
std::vector<ColStats> statsOf(const Tcalcarr& stats, int k);
}  // namespace

std::vector<ColStats> summarize(const Tcolarr& arr) {
  Tcalcarr stats;
  Tcalctotal totals;
  summarizeColumns(arr, stats, totals);
  return statsOf(stats, static_cast<int>(arr.size()));
}

std::vector<ColStats> summarize(const Tcolarr& arr, const DecimalColumns& x) {
  Tcalcarr stats;
  Tcalctotal totals;
  summarizeColumns(arr, x, stats, totals);
  return statsOf(stats, static_cast<int>(arr.size()));
}

namespace {
std::vector<ColStats> statsOf(const Tcalcarr& stats, int k) {
  std::vector<ColStats> r(k);
  for (int g = 1; g <= k; ++g) {
    ColStats& s = r[g - 1];
    s.col = stats.colno[g];
    s.n = stats.valcount[g];
    s.sum = stats.sum[g];
    s.mean = stats.mean[g];
    s.ss = stats.ss[g];
    s.variance = stats.variance[g];
    s.sd = stats.sd[g];
    s.minval = stats.minval[g];
    s.maxval = stats.maxval[g];
  }
  return r;
}
}  // namespace

namespace {
std::string trimCtl(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
  return s.substr(b, e - b);
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

bool parseNumber(const std::string& text, long double& x) {
  const std::string t = trimCtl(text);
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  size_t digits = 0;
  while (i < t.size() && isDigit(t[i])) { ++i; ++digits; }
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && isDigit(t[i])) { ++i; ++digits; }
  }
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    size_t ed = 0;
    while (i < t.size() && isDigit(t[i])) { ++i; ++ed; }
    if (ed == 0) return false;
  }
  if (i != t.size()) return false;
  errno = 0;
  const long double v = std::strtold(t.c_str(), nullptr);
  if (!std::isfinite(v)) return false;
  x = v == 0 ? 0.0L : v;
  return true;
}

bool parseInt(const std::string& text, long long& n) {
  const std::string t = trimCtl(text);
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  const size_t start = i;
  while (i < t.size() && isDigit(t[i])) ++i;
  if (i == start || i != t.size()) return false;
  if (i - start > 10) return false;
  const long long v = std::strtoll(t.c_str(), nullptr, 10);
  if (v > INT_MAX || v < INT_MIN) return false;
  n = v;
  return true;
}

std::vector<double> sortedAscending(const std::vector<double>& v) {
  const size_t n = v.size();
  if (n < 256) {
    std::vector<double> s(v);
    std::stable_sort(s.begin(), s.end());
    return s;
  }
  // Map every double to an unsigned key with the same order, sort the keys by
  // 16-bit digits (four stable counting passes), map back.
  std::vector<uint64_t> a(n), b(n);
  for (size_t i = 0; i < n; ++i) {
    uint64_t u;
    std::memcpy(&u, &v[i], sizeof u);
    a[i] = (u & 0x8000000000000000ULL) ? ~u : (u | 0x8000000000000000ULL);
  }
  std::vector<size_t> count(65536);
  for (int shift = 0; shift < 64; shift += 16) {
    std::fill(count.begin(), count.end(), 0);
    for (uint64_t k : a) ++count[(k >> shift) & 0xFFFF];
    // A pass whose digit is the same for every key changes nothing.
    if (count[(a[0] >> shift) & 0xFFFF] == n) continue;
    size_t sum = 0;
    for (auto& c : count) {
      const size_t t = c;
      c = sum;
      sum += t;
    }
    for (uint64_t k : a) b[count[(k >> shift) & 0xFFFF]++] = k;
    a.swap(b);
  }
  std::vector<double> s(n);
  for (size_t i = 0; i < n; ++i) {
    const uint64_t k = a[i];
    const uint64_t u = (k & 0x8000000000000000ULL) ? (k & ~0x8000000000000000ULL) : ~k;
    std::memcpy(&s[i], &u, sizeof u);
  }
  return s;
}

bool geometricMean(const std::vector<double>& v, long double& g) {
  if (v.empty()) return false;
  long double m = 1.0L;   // product of the mantissas, kept near 1 below
  long long e2 = 0;       // sum of the binary exponents
  size_t k = 0;
  for (double x : v) {
    if (!(x > 0) || std::isinf(x)) return false;
    int e = 0;
    const double f = std::frexp(x, &e);   // x = f * 2^e, f in [0.5, 1)
    m *= f;
    e2 += e;
    if (++k == 512) {   // 0.5^512 stays far inside the range of m
      int em = 0;
      m = std::frexp(m, &em);
      e2 += em;
      k = 0;
    }
  }
  const long double lnp = std::log(m) + static_cast<long double>(e2) * 0.693147180559945309417232121458176568L;
  g = std::exp(lnp / static_cast<long double>(v.size()));
  return true;
}

bool harmonicMean(const std::vector<double>& v, long double& h) {
  if (v.empty()) return false;
  long double s = 0.0L, a = 0.0L;
  for (double x : v) {
    if (x == 0 || !std::isfinite(x)) return false;
    const long double r = 1.0L / static_cast<long double>(x);
    s += r;
    a += std::fabs(r);
  }
  const long double n = static_cast<long double>(v.size());
  // Each reciprocal carries the relative error of its value's binary form
  // (at most one double epsilon), the sum adds a little more.
  if (!std::isfinite(s) || std::fabs(s) <= n * DBL_EPSILON * a) return false;
  h = n / s;
  return true;
}

bool sumIsZero(const std::vector<double>& v, long double sum) {
  if (sum == 0) return true;
  long double a = 0.0L;
  for (double x : v) a += std::fabs(static_cast<long double>(x));
  // Double summation of n terms errs by at most (n - 1) u sum|x|, the values
  // themselves by u |x| each (u = DBL_EPSILON / 2).
  return std::fabs(sum) <= static_cast<long double>(v.size()) * DBL_EPSILON * a;
}

namespace {
// 10^k for 0 <= k <= 27, exact in extended precision (5^27 < 2^64).
const std::array<long double, 28> kPow10Exact = [] {
  std::array<long double, 28> t{};
  long double p = 1.0L;
  for (auto& e : t) {
    e = p;
    p *= 10.0L;
  }
  return t;
}();
[[gnu::always_inline]] inline long double pow10Exact(int k) { return kPow10Exact[static_cast<size_t>(k)]; }

// Round half away from zero of |y| < 2^62.  Adding and taking away 2^63
// rounds to an integer in extended precision (its unit there is 1, ties to
// even) without a conversion to an integer type, which would switch the
// FPU's rounding mode twice per value; a tie rounded towards zero is then
// moved away from it.  Every step is exact apart from the first rounding.
[[gnu::always_inline]] inline long double roundHalfAway(long double y) {
  constexpr long double kShift = 0x1p63L;
  if (y >= 0) {
    long double r = (y + kShift) - kShift;
    if (y - r == 0.5L) r += 1;
    return r;
  }
  long double r = (y - kShift) + kShift;
  if (r - y == 0.5L) r -= 1;
  return r;
}

// 10^n for every n a double's magnitude can reach, in extended precision:
// no double lies between 10^n and its table value, so comparing with the
// table tells exactly on which side of 10^n a double is.
constexpr int kPow10Min = -330;
const std::array<long double, 650> kPow10 = [] {
  std::array<long double, 650> t{};
  for (size_t i = 0; i < t.size(); ++i)
    t[i] = std::pow(10.0L, static_cast<long double>(static_cast<int>(i) + kPow10Min));
  return t;
}();

// floor(log10 2^e) for every binary exponent a double can have (subnormals
// included): a double of binary exponent e lies in [2^e, 2^(e+1)), whose
// decimal exponent is this value or the next one.
constexpr int kBinMin = -1074;
const std::array<int16_t, 1023 - kBinMin + 1> kDecOfBin = [] {
  std::array<int16_t, 1023 - kBinMin + 1> t{};
  for (size_t i = 0; i < t.size(); ++i) {
    const long double a = std::ldexp(1.0L, static_cast<int>(i) + kBinMin);
    int f = (static_cast<int>(i + kBinMin) * 1233) >> 12;
    while (a >= kPow10[static_cast<size_t>(f + 1 - kPow10Min)]) ++f;
    while (a < kPow10[static_cast<size_t>(f - kPow10Min)]) --f;
    t[i] = static_cast<int16_t>(f);
  }
  return t;
}();

// The binary exponent of a finite m != 0 (floor(log2 |m|)), read from its bits.
[[gnu::always_inline]] inline int binaryExponent(double m) {
  uint64_t u;
  std::memcpy(&u, &m, sizeof u);
  const int biased = static_cast<int>((u >> 52) & 0x7FF);
  if (biased != 0) return biased - 1023;
  return std::ilogb(m);   // subnormal
}

// e10 with |m| = 0.ddd... x 10^e10, i.e. floor(log10 |m|) + 1, for a finite
// m != 0: from the binary exponent, one table look and one comparison.
[[gnu::always_inline]] inline int decimalExponent(double m) {
  const long double a = std::fabs(static_cast<long double>(m));
  int f = kDecOfBin[static_cast<size_t>(binaryExponent(m) - kBinMin)];
  if (a >= kPow10[static_cast<size_t>(f + 1 - kPow10Min)]) ++f;
  return f + 1;
}
}  // namespace

namespace {
// y rounded (half away from zero) to the decimals that 15 significant digits
// reach for a magnitude of 0.ddd... x 10^e10, that is to 15 - e10 decimals.
// The callers keep |y| below 10^(e10+1), so y scaled stays below 2^62.
[[gnu::always_inline]] inline long double toFifteenDigits(long double y, int e10) {
  const int k = 15 - e10;
  if (k >= 0 && k <= 27) {
    const long double p = pow10Exact(k);
    return roundHalfAway(y * p) / p;
  }
  if (k < 0 && k >= -27) {
    const long double p = pow10Exact(-k);
    return roundHalfAway(y / p) * p;
  }
  return y;
}

// `sum` to the decimals that 15 significant digits of `magnitude` reach.
long double snapSum(long double sum, long double magnitude) {
  if (sum == 0 || !(magnitude > 0) || !std::isfinite(magnitude)) return sum;
  return toFifteenDigits(sum, static_cast<int>(std::floor(std::log10(magnitude))) + 1);
}
}  // namespace

long double decimalDifference(double a, double b) {
  const long double d = static_cast<long double>(a) - static_cast<long double>(b);
  const double m = std::max(std::fabs(a), std::fabs(b));
  if (d == 0 || !std::isfinite(d) || !(m > 0)) return d;
  return toFifteenDigits(d, decimalExponent(m));
}

namespace {
[[gnu::always_inline]] inline long double decimalOf(double x) {
  const long double v = x;
  if (v == 0 || !std::isfinite(v)) return v;
  // The double is within 0.11 units of the 15th digit of its decimal, so the
  // scaled value rounds to that decimal's digits.
  return toFifteenDigits(v, decimalExponent(x));
}
}  // namespace

long double decimalValue(double x) { return decimalOf(x); }

DecimalColumns decimalColumns(const Tcolarr& arr) {
  DecimalColumns x(arr.size());
  for (size_t j = 0; j < arr.size(); ++j) {
    const std::vector<double>& v = arr[j].v;
    x[j].resize(v.size());
    for (size_t i = 0; i < v.size(); ++i) x[j][i] = decimalOf(v[i]);
  }
  return x;
}

bool shownDecimal(double x, long double& shown) {
  const long double v = x;
  if (v == 0 || !std::isfinite(v)) {
    shown = v;
    return true;
  }
  const int k = 15 - decimalExponent(x);
  if (k < 0 || k > 27) return false;
  const long double p = pow10Exact(k);
  // |y| < 10^15: its rounding error is below 2^-14, far inside the margin
  // kept from a tie, so the nearest integer is the one of the exact product.
  const long double y = std::fabs(v * p);
  constexpr long double kShift = 0x1p63L;
  const long double r = (y + kShift) - kShift;
  if (std::fabs(y - r) > 0.5L - 0x1p-8L) return false;
  shown = (x < 0 ? -r : r) / p;
  return true;
}

namespace {
// The decimal values of one column at a time, in a buffer kept between
// columns and calls: a summary that needs no more than its sums takes them
// without holding every column's decimals at once.
// Both give the decimal values of arr[j] together with their sum and the
// sum of their magnitudes, added in row order.
struct ColumnDecimals {
  const Tcolarr& arr;
  const std::vector<long double>& operator()(int j, long double& sum, long double& mag) const {
    thread_local std::vector<long double> buf;
    const std::vector<double>& v = arr[static_cast<size_t>(j)].v;
    buf.resize(v.size());
    long double s = 0, m = 0;
    for (size_t i = 0; i < v.size(); ++i) {
      const long double x = buf[i] = decimalOf(v[i]);
      s += x;
      m += std::fabs(x);
    }
    sum = s;
    mag = m;
    return buf;
  }
};
struct GivenDecimals {
  const DecimalColumns& xs;
  const std::vector<long double>& operator()(int j, long double& sum, long double& mag) const {
    const std::vector<long double>& x = xs[static_cast<size_t>(j)];
    long double s = 0, m = 0;
    for (long double v : x) {
      s += v;
      m += std::fabs(v);
    }
    sum = s;
    mag = m;
    return x;
  }
};

// refineSummary's work; returns, per group 1..k, whether its figures were
// taken from the decimal values (else the double sums stand), and sets
// `allRefined` when no column kept its double sums.  `decimals(j, sum, mag)`
// gives the decimal values of arr[j] with their sums.
template <class Decimals>
std::vector<char> refineColumns(const Tcolarr& arr, const Decimals& decimals, Tcalcarr& s,
                                Tcalctotal& t, bool& allRefinedOut) {
  std::vector<char> refined(arr.size() + 1, 0);
  const int k = static_cast<int>(arr.size());
  long double total = 0, totalMag = 0;
  bool allRefined = true;
  for (int g = 1; g <= k; ++g) {
    long double sum = 0, mag = 0;
    const std::vector<long double>& x = decimals(g - 1, sum, mag);
    const int n = static_cast<int>(x.size());
    if (n == 0 || static_cast<int>(s.sum.size()) <= g) continue;
    const long double rawSum = sum;
    sum = snapSum(sum, mag);
    const long double mean = sum / n;
    // two passes about the mean, corrected by the mean deviation
    long double ss = 0, dev = 0;
    for (int i = 0; i < n; ++i) {
      const long double e = x[i] - mean;
      ss += e * e;
      dev += e;
    }
    ss -= dev * dev / n;
    if (!std::isfinite(ss) || !std::isfinite(mag)) {   // the double sums stand
      allRefined = false;
      continue;
    }
    if (ss < 0 || s.maxval[g] == s.minval[g]) ss = 0;
    total += rawSum;
    totalMag += mag;
    s.sum[g] = sum;
    s.mean[g] = mean;
    s.ss[g] = ss;
    s.variance[g] = n > 1 ? ss / (n - 1) : 0.0L;
    s.sd[g] = std::sqrt(s.variance[g]);
    refined[g] = 1;
  }
  if (allRefined && std::isfinite(total)) t.totalsum = snapSum(total, totalMag);
  allRefinedOut = allRefined && std::isfinite(total);
  return refined;
}
}  // namespace

bool shownDigits(double x, long long& digits, int& decimals) {
  if (x == 0) {
    digits = 0;
    decimals = 0;
    return true;
  }
  if (!std::isfinite(x)) return false;
  int k = 15 - decimalExponent(x);
  if (k < 0 || k > 27) return false;
  const long double y = std::fabs(static_cast<long double>(x) * pow10Exact(k));
  constexpr long double kShift = 0x1p63L;
  const long double r = (y + kShift) - kShift;
  if (std::fabs(y - r) > 0.5L - 0x1p-8L) return false;
  long long n = static_cast<long long>(r);
  while (k > 0 && n % 10 == 0) {
    n /= 10;
    --k;
  }
  digits = x < 0 ? -n : n;
  decimals = k;
  return true;
}

void refineSummary(const Tcolarr& arr, Tcalcarr& s, Tcalctotal& t) {
  bool all = false;
  refineColumns(arr, ColumnDecimals{arr}, s, t, all);
}

void refineSummary(const Tcolarr& arr, const DecimalColumns& xs, Tcalcarr& s, Tcalctotal& t) {
  bool all = false;
  refineColumns(arr, GivenDecimals{xs}, s, t, all);
}

namespace {
template <class Decimals>
void summarizeWith(const Tcolarr& arr, const Decimals& decimals, Tcalcarr& s, Tcalctotal& t,
                   const ColumnTitleFn& title_of) {
  const int k = static_cast<int>(arr.size());
  s.resize(k);
  t.totalcount = 0;
  t.totalsum = 0;
  for (int g = 1; g <= k; ++g) {
    const TColumn& col = arr[g - 1];
    s.colno[g] = col.col;
    std::string title = title_of ? title_of(col.col) : std::string();
    if (title.empty()) title = "C" + std::to_string(col.col);
    s.coltitle[g] = std::move(title);
    const int n = std::max(0, std::min<int>(col.n, static_cast<int>(col.v.size())));
    s.valcount[g] = n;
    // the first of equal extremes wins, as in calcarr1
    double lo = n > 0 ? col.v[0] : 0.0, hi = lo;
    for (int i = 1; i < n; ++i) {
      const double x = col.v[i];
      if (x < lo) lo = x;
      if (x > hi) hi = x;
    }
    s.minval[g] = lo;
    s.maxval[g] = hi;
    s.sum[g] = s.mean[g] = s.ss[g] = s.variance[g] = s.sd[g] = 0;
    t.totalcount += n;
  }
  bool allRefined = false;
  const std::vector<char> refined = refineColumns(arr, decimals, s, t, allRefined);
  bool missing = false;
  for (int g = 1; g <= k; ++g)
    if (!refined[g]) missing = true;
  if (!missing && allRefined) return;
  // some column keeps the double sums of calcarr1
  Tcalcarr full;
  Tcalctotal fullTotal;
  full.resize(k);
  calcarr1(arr, k, full, fullTotal, title_of);
  for (int g = 1; g <= k; ++g) {
    if (refined[g]) continue;
    s.sum[g] = full.sum[g];
    s.mean[g] = full.mean[g];
    s.ss[g] = full.ss[g];
    s.variance[g] = full.variance[g];
    s.sd[g] = full.sd[g];
  }
  if (!allRefined) t.totalsum = fullTotal.totalsum;
}
}  // namespace

void summarizeColumns(const Tcolarr& arr, const DecimalColumns& xs, Tcalcarr& s, Tcalctotal& t,
                      const ColumnTitleFn& title_of) {
  summarizeWith(arr, GivenDecimals{xs}, s, t, title_of);
}

void summarizeColumns(const Tcolarr& arr, Tcalcarr& s, Tcalctotal& t, const ColumnTitleFn& title_of) {
  summarizeWith(arr, ColumnDecimals{arr}, s, t, title_of);
}


std::string tailNoNote() { return "</table><br><br></table></body></html>"; }

const char* typedSizeSdRefusal(long long n, long double sd) {
  if (n == 0) return "样本量不能为0";
  if (n < 2) return "样本量不能小于2";
  if (sd == 0) return "标准差不能为0";
  if (sd < 0) return "标准差不能为负数";
  return nullptr;
}

}  // namespace meas
