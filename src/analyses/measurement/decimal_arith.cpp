// Exact decimal arithmetic on typed values: the decimal number a double
// stands for (decimalValue, shownDecimal, shownDigits), differences and sums
// taken on those decimals rather than on the binary values, and the column
// summaries refined from them (refineSummary, summarizeColumns), so that
// 0.1, 0.2, -0.3 sum to exactly 0 and long columns of typed decimals give the
// figures of the decimals typed.
#include "analyses/measurement/decimal_arith.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "app/core/parallel.h"
#include "numeric/calcarr.h"

namespace meas {

// Whether every value x is within the rounding of a decimal r / p (r = x p
// rounded, |x p| < 10^15); `lo` and `hi` the smallest and largest value.
bool nearDecimals(const double* v, size_t n, double p, double& lo, double& hi) {
  constexpr double kTolerance = 0x1.0001p-52;
  size_t i = 0;
  lo = hi = v[0];
#if defined(__SSE2__)
  if (n >= 2) {
    const __m128d pv = _mm_set1_pd(p), shift = _mm_set1_pd(kDigitShift);
    const __m128d lim = _mm_set1_pd(1e15), eps = _mm_set1_pd(kTolerance);
    const __m128d absMask = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFLL));
    __m128d mn = _mm_loadu_pd(v), mx = mn, bad = _mm_setzero_pd();
    for (; i + 2 <= n; i += 2) {
      const __m128d x = _mm_loadu_pd(v + i);
      const __m128d y = _mm_mul_pd(x, pv);
      const __m128d r = _mm_sub_pd(_mm_add_pd(y, shift), shift);
      const __m128d ar = _mm_and_pd(r, absMask);
      const __m128d ady = _mm_and_pd(_mm_sub_pd(y, r), absMask);
      // "not" comparisons are true for a NaN too
      bad = _mm_or_pd(bad, _mm_or_pd(_mm_cmpnle_pd(ady, _mm_mul_pd(ar, eps)),
                                     _mm_cmpnlt_pd(_mm_and_pd(y, absMask), lim)));
      mn = _mm_min_pd(x, mn);
      mx = _mm_max_pd(x, mx);
      // a column of more places usually shows it in its first values
      if ((i & 510) == 0 && _mm_movemask_pd(bad) != 0) return false;
    }
    if (_mm_movemask_pd(bad) != 0) return false;
    double a[2], b[2];
    _mm_storeu_pd(a, mn);
    _mm_storeu_pd(b, mx);
    lo = std::min(a[0], a[1]);
    hi = std::max(b[0], b[1]);
  }
#endif
  for (; i < n; ++i) {
    const double x = v[i];
    const double y = x * p;
    const double r = (y + kDigitShift) - kDigitShift;
    if (!(std::fabs(y) < 1e15) || !(std::fabs(y - r) <= std::fabs(r) * kTolerance)) return false;
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  }
  return true;
}

double largestMagnitude(const double* v, size_t n) {
  double m = 0;
  size_t i = 0;
#if defined(__SSE2__)
  // four lanes; max_pd(x, m) keeps m when x is a NaN
  const __m128d absMask = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFLL));
  __m128d m0 = _mm_setzero_pd(), m1 = m0;
  for (; i + 4 <= n; i += 4) {
    m0 = _mm_max_pd(_mm_and_pd(_mm_loadu_pd(v + i), absMask), m0);
    m1 = _mm_max_pd(_mm_and_pd(_mm_loadu_pd(v + i + 2), absMask), m1);
  }
  double lanes[2];
  _mm_storeu_pd(lanes, _mm_max_pd(m0, m1));
  m = std::max(lanes[0], lanes[1]);
#endif
  for (; i < n; ++i)
    if (std::fabs(v[i]) > m) m = std::fabs(v[i]);
  return m;
}

bool sumIsZero(const std::vector<double>& v, long double sum, double largest) {
  // sum|x| <= n max|x|: a sum beyond twice that bound is not zero.
  const long double n = static_cast<long double>(v.size());
  if (std::fabs(sum) > 2 * n * n * DBL_EPSILON * static_cast<long double>(largest))
    return false;
  return sumIsZero(v, sum);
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

// The decimal values of a column whose values all lie within the rounding of
// decimals r / 10^s of one scale s (0 to 12, |r| < 10^15): decimalOf(x) is
// then r / 10^s, one division of exact numbers (x 10^k, k = 15 - e10 >= s,
// lies within 0.33 of r 10^(k-s), so decimalOf's rounding finds that integer
// and its quotient by 10^k is the same number, rounded once).
int oneDecimalScale(const std::vector<double>& v) {
  const size_t n = v.size();
  if (n < kOneScaleValues) return -1;
  double p = 1, lo, hi;
  for (int scale = 0; scale <= 12; ++scale, p *= 10)
    if (nearDecimals(v.data(), n, p, lo, hi)) return scale;
  return -1;
}

void decimalValues(const double* v, size_t n, int scale, long double* out) {
  if (scale < 0) {
    for (size_t i = 0; i < n; ++i) out[i] = decimalOf(v[i]);
    return;
  }
  double p = 1;
  for (int s = 0; s < scale; ++s) p *= 10;
  const long double pl = pow10Exact(scale);
  for (size_t i = 0; i < n; ++i) {
    const double r = (v[i] * p + kDigitShift) - kDigitShift;
    // r = 0 only for x = 0, which keeps its sign
    out[i] = r == 0 ? static_cast<long double>(v[i]) : static_cast<long double>(r) / pl;
  }
}

DecimalColumns::DecimalColumns(const std::vector<size_t>& lengths) : start_(lengths.size() + 1, 0) {
  for (size_t j = 0; j < lengths.size(); ++j) start_[j + 1] = start_[j] + lengths[j];
  mem_ = largeArray<long double>(start_.back());
}

DecimalColumns decimalColumns(const Tcolarr& arr) {
  std::vector<size_t> lengths;
  size_t values = 0;
  for (const TColumn& c : arr) {
    lengths.push_back(c.v.size());
    values += c.v.size();
  }
  DecimalColumns x(lengths);
  auto column = [&](size_t j) {
    const std::vector<double>& v = arr[j].v;
    decimalValues(v.data(), v.size(), oneDecimalScale(v), x.column(j));
  };
  // Columns of many values are taken a few at a time.
  const size_t threads = values >= kThreadedDecimals ? std::min<size_t>(arr.size(), kDecimalThreads) : 1;
  runTogether(threads, [&](size_t k) {
    for (size_t j = k; j < arr.size(); j += threads) column(j);
  });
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
  const long double* operator()(int j, long double& sum, long double& mag) const {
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
    return buf.data();
  }
};
struct GivenDecimals {
  const DecimalColumns& xs;
  const long double* operator()(int j, long double& sum, long double& mag) const {
    const DecimalColumns::Column x = xs[static_cast<size_t>(j)];
    long double s = 0, m = 0;
    for (long double v : x) {
      s += v;
      m += std::fabs(v);
    }
    sum = s;
    mag = m;
    return x.data();
  }
};

// The sums of the decimal values of a column as exact integers: every value
// that is the double nearest to r / 10^s, with r an integer of at most 15
// digits and the same s (0 to 12) for the whole column, has decimalValue
// r / 10^s exactly, so their sum, magnitude and spread are integer sums.
// Values are taken as r - c (c the first value's r), four lanes at a time in
// blocks whose double sums stay exact; a block that could leave the exact
// range is added again in 128-bit integers.  False when some value has no
// such r (the long double sums of the decimal values then apply).
using Wide = __int128;

constexpr double kRoundShift = 0x1.8p52;   // adding and taking away rounds |y| < 2^51
constexpr double kDigitsLimit = 1e15;
constexpr int kMaxScale = 12;              // keeps decimalValue on its rounding path
// x within half a unit of r / p, and x p rounded once more: |x p - r| stays
// below 2^-52 |r| (the tolerance, a hair wider) while decimalValue's rounding
// to 15 digits allows 5e-16 |r|.
constexpr double kScaledTolerance = 0x1.0001p-52;

const std::array<double, kMaxScale + 1> kPow10d = [] {
  std::array<double, kMaxScale + 1> t{};
  double p = 1;
  for (auto& e : t) {
    e = p;
    p *= 10;
  }
  return t;
}();

// r for x at scale p, or false when x is not the decimal r / p (within the
// margin that keeps its 15-digit rounding exact).
[[gnu::always_inline]] inline bool scaledDigits(double x, double p, double& r) {
  const double y = x * p;
  if (!(std::fabs(y) < kDigitsLimit)) return false;
  r = (y + kRoundShift) - kRoundShift;
  return std::fabs(y - r) <= std::fabs(r) * kScaledTolerance;
}

// The smallest scale, from `from` up, at which x is a decimal; -1 if none.
int scaleOf(double x, int from) {
  double r;
  for (int s = from; s <= kMaxScale; ++s)
    if (scaledDigits(x, kPow10d[static_cast<size_t>(s)], r)) return s;
  return -1;
}

struct ExactSums {
  Wide s1 = 0;    // sum of r - c
  Wide s2 = 0;    // sum of (r - c)^2
  Wide mag = 0;   // sum of |r|
};

// Adds x[0..m) at scale p in 128-bit integers; false when a value is not a
// decimal at that scale (`bad` is then its index).
bool addWide(const double* x, size_t m, double p, long long c, ExactSums& e, size_t& bad) {
  for (size_t i = 0; i < m; ++i) {
    double r;
    if (!scaledDigits(x[i], p, r)) {
      bad = i;
      return false;
    }
    const long long ri = static_cast<long long>(r);
    const Wide d = static_cast<Wide>(ri) - c;
    e.s1 += d;
    e.s2 += d * d;   // |d| < 2^51, n below 2^24: no overflow
    e.mag += ri < 0 ? -ri : ri;
  }
  return true;
}

bool exactDecimalSums(const std::vector<double>& v, long double& sum, long double& mag,
                      long double& ss) {
  const size_t n = v.size();
  if (n == 0 || n >= (size_t{1} << 24)) return false;
  int scale = scaleOf(v[0], 0);
  if (scale < 0) return false;
  constexpr size_t kBlock = 1024;
  constexpr double kExact = 0x1p53;
  ExactSums e;
  long long c = 0;
  for (;;) {   // once per scale the column turns out to need
    const double p = kPow10d[static_cast<size_t>(scale)];
    double r0;
    if (!scaledDigits(v[0], p, r0)) return false;
    c = static_cast<long long>(r0);
    e = ExactSums();
    const double cd = r0;
    int need = scale;
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + kBlock <= n && need == scale; i += kBlock) {
      // two pairs of lanes, each with its own sums
      const __m128d pv = _mm_set1_pd(p), shift = _mm_set1_pd(kRoundShift);
      const __m128d eps = _mm_set1_pd(kScaledTolerance), lim = _mm_set1_pd(kDigitsLimit);
      const __m128d cv = _mm_set1_pd(cd);
      const __m128d absMask = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFLL));
      __m128d s1[2], s2[2], sa[2], md[2], bad[2];
      for (int h = 0; h < 2; ++h) s1[h] = s2[h] = sa[h] = md[h] = bad[h] = _mm_setzero_pd();
      for (size_t j = 0; j < kBlock; j += 4) {
        for (int h = 0; h < 2; ++h) {
          const __m128d x = _mm_loadu_pd(&v[i + j + 2 * h]);
          const __m128d y = _mm_mul_pd(x, pv);
          const __m128d r = _mm_sub_pd(_mm_add_pd(y, shift), shift);
          const __m128d ar = _mm_and_pd(r, absMask);
          const __m128d ady = _mm_and_pd(_mm_sub_pd(y, r), absMask);
          // "not within" is true for a NaN too
          bad[h] = _mm_or_pd(bad[h], _mm_or_pd(_mm_cmpnle_pd(ady, _mm_mul_pd(ar, eps)),
                                               _mm_cmpnlt_pd(ar, lim)));
          const __m128d d = _mm_sub_pd(r, cv);
          s1[h] = _mm_add_pd(s1[h], d);
          s2[h] = _mm_add_pd(s2[h], _mm_mul_pd(d, d));
          sa[h] = _mm_add_pd(sa[h], ar);
          md[h] = _mm_max_pd(md[h], _mm_and_pd(d, absMask));
        }
      }
      if (_mm_movemask_pd(_mm_or_pd(bad[0], bad[1])) != 0) {
        for (size_t j = 0; j < kBlock; ++j) {
          double r;
          if (!scaledDigits(v[i + j], p, r)) {
            const int s = scaleOf(v[i + j], scale + 1);
            if (s < 0) return false;
            need = std::max(need, s);
          }
        }
        break;
      }
      double lanes[4][4];   // s1, s2, sa, md by lane
      const __m128d* parts[4] = {s1, s2, sa, md};
      for (int q = 0; q < 4; ++q) {
        _mm_storeu_pd(&lanes[q][0], parts[q][0]);
        _mm_storeu_pd(&lanes[q][2], parts[q][1]);
      }
      const double* const s1v = lanes[0];
      const double* const s2v = lanes[1];
      const double* const sav = lanes[2];
      const double maxd =
          std::max(std::max(lanes[3][0], lanes[3][1]), std::max(lanes[3][2], lanes[3][3]));
      // every partial sum an integer below 2^53: the double sums are exact
      if (maxd * maxd * kBlock < kExact && maxd * kBlock < kExact) {
        e.s1 += static_cast<long long>(s1v[0]) + static_cast<long long>(s1v[1]) +
                static_cast<long long>(s1v[2]) + static_cast<long long>(s1v[3]);
        e.s2 += static_cast<Wide>(static_cast<long long>(s2v[0])) +
                static_cast<long long>(s2v[1]) + static_cast<long long>(s2v[2]) +
                static_cast<long long>(s2v[3]);
      } else {
        ExactSums w;
        size_t badAt = 0;
        addWide(&v[i], kBlock, p, c, w, badAt);
        e.s1 += w.s1;
        e.s2 += w.s2;
      }
      // a lane's magnitudes only grow: below 2^53 at the end, exact all along
      const double maxMag = std::max(std::max(sav[0], sav[1]), std::max(sav[2], sav[3]));
      if (maxMag < kExact) {
        e.mag += static_cast<long long>(sav[0]) + static_cast<long long>(sav[1]) +
                 static_cast<long long>(sav[2]) + static_cast<long long>(sav[3]);
      } else {
        ExactSums w;
        size_t badAt = 0;
        addWide(&v[i], kBlock, p, c, w, badAt);
        e.mag += w.mag;
      }
    }
#endif
    if (need == scale) {
      size_t badAt = 0;
      if (addWide(&v[i], n - i, p, c, e, badAt)) break;
      const int s = scaleOf(v[i + badAt], scale + 1);
      if (s < 0) return false;
      need = s;
    }
    scale = need;
  }
  // n * sum((r - c)^2) - (sum(r - c))^2 = n * 10^(2 scale) * ss, exactly
  const Wide nn = static_cast<Wide>(n);
  Wide a, b, num, total;
  if (__builtin_mul_overflow(nn, e.s2, &a) || __builtin_mul_overflow(e.s1, e.s1, &b) ||
      __builtin_sub_overflow(a, b, &num) || __builtin_mul_overflow(nn, static_cast<Wide>(c), &total) ||
      __builtin_add_overflow(total, e.s1, &total))
    return false;
  const long double p = pow10Exact(scale);
  sum = static_cast<long double>(total) / p;
  mag = static_cast<long double>(e.mag) / p;
  ss = static_cast<long double>(num) / static_cast<long double>(n) / pow10Exact(2 * scale);
  return true;
}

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
    const int n = static_cast<int>(arr[static_cast<size_t>(g - 1)].v.size());
    if (n == 0 || static_cast<int>(s.sum.size()) <= g) continue;
    long double sum = 0, mag = 0, ss = 0;
    const bool exact = exactDecimalSums(arr[static_cast<size_t>(g - 1)].v, sum, mag, ss);
    const long double* x = exact ? nullptr : decimals(g - 1, sum, mag);
    const long double rawSum = sum;
    sum = snapSum(sum, mag);
    const long double mean = sum / n;
    if (!exact) {
      // two passes about the mean, corrected by the mean deviation
      long double dev = 0;
      for (int i = 0; i < n; ++i) {
        const long double e = x[i] - mean;
        ss += e * e;
        dev += e;
      }
      ss -= dev * dev / n;
    }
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
  // an integer from 10^14 to 10^15: exact as a double, whose conversion
  // leaves the FPU's rounding mode alone
  uint64_t n = static_cast<uint64_t>(static_cast<double>(r));
  // the trailing zeros among the decimals, at most 14 of them: 8, 4, 2, 1
  // (constant divisors: multiplications)
  if (k >= 8 && n % 100000000 == 0) {
    n /= 100000000;
    k -= 8;
  }
  if (k >= 4 && n % 10000 == 0) {
    n /= 10000;
    k -= 4;
  }
  if (k >= 2 && n % 100 == 0) {
    n /= 100;
    k -= 2;
  }
  if (k >= 1 && n % 10 == 0) {
    n /= 10;
    k -= 1;
  }
  const long long sn = static_cast<long long>(n);
  digits = x < 0 ? -sn : sn;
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
    double lo, hi;
    columnExtremes(col, n, lo, hi);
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

long double decimalSumOfRange(const SortedRuns& runs, size_t from, size_t to) {
  Wide exact = 0;
  long double sum = 0;
  size_t pos = 0;
  for (size_t b = 0; b < runs.count.size() && pos < to; ++b) {
    const size_t next = pos + runs.count[b];
    const size_t a = std::max(pos, from), e = std::min(next, to);
    pos = next;
    if (a >= e) continue;
    const size_t k = e - a;
    if (runs.scale >= 0)
      exact += static_cast<Wide>(runs.digits[b]) * static_cast<Wide>(k);
    else
      sum += static_cast<long double>(k) * decimalOf(runs.value[b]);
  }
  if (runs.scale < 0) return sum;
  // |exact| < 2^31 10^15: one rounding to extended precision, one division
  return static_cast<long double>(exact) / pow10Exact(runs.scale);
}

}  // namespace meas
