// Sorting a column's values, and the sorted runs (each value once, with its
// count) that the descriptive statistics, the rank tests and the frequency
// table read: a counting sort of the decimal digits where the values are
// decimals of one scale over a narrow range, else an 11-bit radix sort of the
// doubles' bit patterns.
#include "analyses/measurement/sorted_runs.h"

#include <algorithm>
#include <cstring>
#include <cmath>

#include "analyses/measurement/decimal_arith.h"

namespace meas {

namespace {
// Values that are all the doubles nearest to decimals r / 10^s of one scale s
// (at most 12 places, |r| < 10^15) over a range of r not much wider than their
// count: a counting sort of r.  r grows with the value (x 10^s and its
// rounding are monotone), so bucket order is value order, and the double of
// each bucket is r / 10^s again.  False for any other column (0.1 + 0.2, -0,
// 1e-20, a NaN): the caller sorts the doubles themselves.
// The counting itself: `count` and `bits` per bucket of digits from rlo up,
// at 10^scale.
struct DigitCounts {
  int scale = 0;
  double rlo = 0;
  std::vector<uint32_t> count;
  std::vector<uint64_t> bits;   // the double of each bucket
};

// `known`, when given, holds the smallest and largest value: the scale is
// then taken from the first values only (a later value of more places is
// caught by the count, which makes this false), and no value may lie outside.
bool countDigits(const double* v, size_t n, DigitCounts& dc, const double* known = nullptr) {
  if (n == 0 || n >= (size_t{1} << 31)) return false;
  double p = 1, lo = 0, hi = 0;
  int scale = 0;
  const size_t probe = known ? std::min<size_t>(n, 1024) : n;
  for (;; ++scale, p *= 10) {
    if (scale > 12) return false;
    if (nearDecimals(v, probe, p, lo, hi)) break;
  }
  if (known) {
    lo = known[0];
    hi = known[1];
    if (!(std::fabs(lo * p) < 1e15) || !(std::fabs(hi * p) < 1e15)) return false;
  }
  // integers below 10^15: their difference is exact
  const double rlo = (lo * p + kDigitShift) - kDigitShift;
  const double rhi = (hi * p + kDigitShift) - kDigitShift;
  if (!(rhi - rlo < 2.0 * static_cast<double>(n) + 4096) || !(rhi >= rlo)) return false;
  const size_t buckets = static_cast<size_t>(rhi - rlo) + 1;
  // the double of each bucket, and every value must be that double itself
  dc.bits.resize(buckets);
  for (size_t b = 0; b < buckets; ++b) {
    const double q = (rlo + static_cast<double>(b)) / p;
    std::memcpy(&dc.bits[b], &q, sizeof q);
  }
  dc.count.assign(buckets, 0);
  uint32_t* count = dc.count.data();
  const uint64_t* bits = dc.bits.data();
  const double top = static_cast<double>(buckets);
  uint64_t differ = 0;
  for (size_t i = 0; i < n; ++i) {
    const double d = ((v[i] * p + kDigitShift) - kDigitShift) - rlo;
    if (!(d >= 0 && d < top)) return false;   // only with `known` wrong (or a NaN)
    const size_t b = static_cast<size_t>(d);
    uint64_t u;
    std::memcpy(&u, &v[i], sizeof u);
    ++count[b];
    differ |= u ^ bits[b];
  }
  if (differ != 0) return false;
  dc.scale = scale;
  dc.rlo = rlo;
  return true;
}

bool countingSortOfDecimals(const std::vector<double>& v, SortedRuns& runs,
                            const double* known = nullptr) {
  DigitCounts dc;
  // with the extremes given, a column whose first values have fewer places
  // than the rest is counted again the long way
  if (!(known && countDigits(v.data(), v.size(), dc, known)) &&
      !countDigits(v.data(), v.size(), dc))
    return false;
  runs.value.clear();
  runs.count.clear();
  runs.digits.clear();
  for (size_t b = 0; b < dc.count.size(); ++b) {
    if (dc.count[b] == 0) continue;
    double x;
    std::memcpy(&x, &dc.bits[b], sizeof x);
    runs.value.push_back(x);
    runs.count.push_back(dc.count[b]);
    runs.digits.push_back(static_cast<int64_t>(dc.rlo) + static_cast<int64_t>(b));
  }
  runs.n = v.size();
  runs.scale = dc.scale;
  return true;
}
}  // namespace

double SortedRuns::nth(size_t k) const {
  for (size_t b = 0; b < count.size(); ++b) {
    if (k < count[b]) return value[b];
    k -= count[b];
  }
  return value.empty() ? 0.0 : value.back();   // k past the end: the largest
}

namespace {
void runsOf(const std::vector<double>& v, SortedRuns& runs, const double* known) {
  if (v.size() >= 256 && countingSortOfDecimals(v, runs, known)) return;
  std::vector<double> s;
  sortAscending(v, s);
  runs.value.clear();
  runs.count.clear();
  runs.digits.clear();
  runs.scale = -1;
  runs.n = s.size();
  for (size_t i = 0; i < s.size();) {
    size_t j = i + 1;
    while (j < s.size() && s[j] == s[i]) ++j;
    runs.value.push_back(s[i]);
    runs.count.push_back(static_cast<uint32_t>(j - i));
    i = j;
  }
}
}  // namespace

void sortedRuns(const std::vector<double>& v, SortedRuns& runs) {
  runsOf(v, runs, nullptr);
}

bool sortedRunsOfDecimals(const std::vector<double>& v, SortedRuns& runs, double lo, double hi) {
  const double known[2] = {lo, hi};
  return v.size() >= 256 && countingSortOfDecimals(v, runs, known);
}

void sortedRuns(const std::vector<double>& v, SortedRuns& runs, double lo, double hi) {
  const double known[2] = {lo, hi};
  runsOf(v, runs, known);
}


bool sortDecimalsInto(const double* v, size_t n, double* out) {
  DigitCounts dc;
  if (n < 256 || !countDigits(v, n, dc)) return false;
  for (size_t b = 0; b < dc.count.size(); ++b) {
    const uint32_t c = dc.count[b];
    if (c == 0) continue;
    double x;
    std::memcpy(&x, &dc.bits[b], sizeof x);
    for (uint32_t j = 0; j < c; ++j) *out++ = x;
  }
  return true;
}

std::vector<double> sortedAscending(const std::vector<double>& v) {
  std::vector<double> s;
  sortAscending(v, s);
  return s;
}

void sortAscending(const std::vector<double>& v, std::vector<double>& out) {
  const size_t n = v.size();
  if (n < 256) {
    out.assign(v.begin(), v.end());
    std::stable_sort(out.begin(), out.end());
    return;
  }
  out.resize(n);
  if (sortDecimalsInto(v.data(), n, out.data())) return;
  // Map every double to an unsigned key with the same order, sort the keys by
  // 11-bit digits (six stable counting passes, whose counts all come from one
  // read of the keys; a pass whose digit is the same for every key is left
  // out), map back.  Small digits keep the counts and the places written to
  // within the cache.
  constexpr int kBits = 11, kPasses = 6;
  constexpr size_t kBuckets = size_t{1} << kBits;
  std::vector<uint64_t> a(n), b(n);
  std::vector<size_t> count(kBuckets * kPasses, 0);
  for (size_t i = 0; i < n; ++i) {
    uint64_t u;
    std::memcpy(&u, &v[i], sizeof u);
    const uint64_t k = (u & 0x8000000000000000ULL) ? ~u : (u | 0x8000000000000000ULL);
    a[i] = k;
    for (int d = 0; d < kPasses; ++d) ++count[d * kBuckets + ((k >> (d * kBits)) & (kBuckets - 1))];
  }
  for (int d = 0; d < kPasses; ++d) {
    size_t* c = count.data() + d * kBuckets;
    const int shift = d * kBits;
    if (c[(a[0] >> shift) & (kBuckets - 1)] == n) continue;
    size_t sum = 0;
    for (size_t j = 0; j < kBuckets; ++j) {
      const size_t t = c[j];
      c[j] = sum;
      sum += t;
    }
    for (const uint64_t k : a) b[c[(k >> shift) & (kBuckets - 1)]++] = k;
    a.swap(b);
  }
  out.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const uint64_t k = a[i];
    const uint64_t u = (k & 0x8000000000000000ULL) ? (k & ~0x8000000000000000ULL) : ~k;
    std::memcpy(&out[i], &u, sizeof u);
  }
}

}  // namespace meas
