#include "analyses/measurement/rank_common.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#ifdef __linux__
#include <sys/mman.h>
#endif
#include <numeric>
#include <utility>
#include <vector>

#include "analyses/measurement/decimal_arith.h"
#include "analyses/measurement/sorted_runs.h"
#include "app/core/parallel.h"

namespace rankc {

PooledRanking poolRankSorted(const std::vector<std::vector<double>>& groups) {
  std::vector<Span> spans;
  for (const auto& v : groups) spans.push_back({v.data(), v.size()});
  return poolRankSorted(spans);
}

namespace {

// Many groups: the smallest head is taken from a binary heap, O(N log k).
PooledRanking poolRankHeap(const std::vector<Span>& g) {
  const size_t k = g.size();
  PooledRanking r;
  r.rankSum.assign(k, 0.0L);
  std::vector<size_t> head(k, 0);
  std::vector<long long> cnt(k, 0);
  struct Head {
    double v;
    size_t g;
  };
  const auto above = [](const Head& a, const Head& b) { return a.v > b.v; };   // min-heap
  std::vector<Head> heap;
  heap.reserve(k);
  for (size_t j = 0; j < k; ++j)
    if (g[j].n) heap.push_back({g[j].p[0], j});
  std::make_heap(heap.begin(), heap.end(), above);
  std::vector<size_t> hit;
  hit.reserve(k);
  long long done = 0;
  while (!heap.empty()) {
    const double x = heap.front().v;
    // every group whose head equals x gives its run of values equal to x
    long long t = 0;
    hit.clear();
    while (!heap.empty() && heap.front().v == x) {
      std::pop_heap(heap.begin(), heap.end(), above);
      const size_t j = heap.back().g;
      heap.pop_back();
      size_t h = head[j];
      while (h < g[j].n && g[j].p[h] == x) ++h;
      cnt[j] = static_cast<long long>(h - head[j]);
      head[j] = h;
      t += cnt[j];
      hit.push_back(j);
    }
    const long double rank = static_cast<long double>(done) + (static_cast<long double>(t) + 1) / 2;
    for (size_t j : hit) {
      r.rankSum[j] += rank * static_cast<long double>(cnt[j]);
      if (head[j] < g[j].n) {
        heap.push_back({g[j].p[head[j]], j});
        std::push_heap(heap.begin(), heap.end(), above);
      }
    }
    if (t > 1) {
      const long double tt = static_cast<long double>(t);
      r.tieSum += tt * tt * tt - tt;
      r.anyTie = true;
    }
    done += t;
  }
  r.N = done;
  return r;
}

// Groups up to this many are merged by scanning every head.
constexpr size_t kScanGroups = 8;

}  // namespace

PooledRanking poolRankSorted(const std::vector<Span>& g) {
  const size_t k = g.size();
  if (k > kScanGroups) return poolRankHeap(g);
  PooledRanking r;
  r.rankSum.assign(k, 0.0L);
  std::vector<size_t> head(k, 0);
  std::vector<long long> cnt(k, 0);
  long long done = 0;   // positions already ranked
  for (;;) {
    // smallest value at the heads
    bool any = false;
    double x = 0;
    for (size_t j = 0; j < k; ++j) {
      if (head[j] < g[j].n && (!any || g[j].p[head[j]] < x)) {
        x = g[j].p[head[j]];
        any = true;
      }
    }
    if (!any) break;
    // every value equal to x, in every group, forms one tie group
    long long t = 0;
    for (size_t j = 0; j < k; ++j) {
      size_t h = head[j];
      const size_t e = g[j].n;
      while (h < e && g[j].p[h] == x) ++h;
      cnt[j] = static_cast<long long>(h - head[j]);
      head[j] = h;
      t += cnt[j];
    }
    // mean of the positions done+1 .. done+t
    const long double rank = static_cast<long double>(done) + (static_cast<long double>(t) + 1) / 2;
    for (size_t j = 0; j < k; ++j)
      if (cnt[j]) r.rankSum[j] += rank * static_cast<long double>(cnt[j]);
    if (t > 1) {
      const long double tt = static_cast<long double>(t);
      r.tieSum += tt * tt * tt - tt;
      r.anyTie = true;
    }
    done += t;
  }
  r.N = done;
  return r;
}

namespace {
// Keys are kept in double-sized slots and moved with memcpy.
inline uint64_t loadKey(const double* p) {
  uint64_t u;
  std::memcpy(&u, p, sizeof u);
  return u;
}
inline void storeKey(double* p, uint64_t u) { std::memcpy(p, &u, sizeof u); }
constexpr uint64_t kSign = 0x8000000000000000ULL;
}  // namespace

void sortInto(const double* in, size_t n, double* a, double* scratch) {
  if (n < 256) {
    std::copy(in, in + n, a);
    std::sort(a, a + n);
    return;
  }
  // decimals of a narrow range (none of them -0): a counting sort of digits
  if (meas::sortDecimalsInto(in, n, a)) return;
  static_assert(sizeof(double) == sizeof(uint64_t));
  // each double becomes an unsigned key of the same order (-0 as 0)
  for (size_t i = 0; i < n; ++i) {
    const double x = in[i] == 0 ? 0.0 : in[i];
    const uint64_t u = loadKey(&x);
    storeKey(a + i, (u & kSign) ? ~u : (u | kSign));
  }
  // six passes of 11 bits (all histograms from one reading), skipping the
  // passes in which every key has the same digit
  constexpr int kBits = 11, kPasses = 6, kBuckets = 1 << kBits;
  std::vector<size_t> count(static_cast<size_t>(kPasses) * kBuckets, 0);
  for (size_t i = 0; i < n; ++i) {
    const uint64_t k = loadKey(a + i);
    for (int p = 0; p < kPasses; ++p) ++count[p * kBuckets + ((k >> (p * kBits)) & (kBuckets - 1))];
  }
  double* src = a;
  double* dst = scratch;
  for (int p = 0; p < kPasses; ++p) {
    size_t* c = count.data() + p * kBuckets;
    const int shift = p * kBits;
    if (c[(loadKey(src) >> shift) & (kBuckets - 1)] == n) continue;
    size_t sum = 0;
    for (int b = 0; b < kBuckets; ++b) {
      const size_t t = c[b];
      c[b] = sum;
      sum += t;
    }
    for (size_t i = 0; i < n; ++i) {
      const uint64_t k = loadKey(src + i);
      storeKey(dst + c[(k >> shift) & (kBuckets - 1)]++, k);
    }
    std::swap(src, dst);
  }
  for (size_t i = 0; i < n; ++i) {
    const uint64_t k = loadKey(src + i);
    storeKey(a + i, (k & kSign) ? (k & ~kSign) : ~k);
  }
}

void sortedCopy(const std::vector<double>& in, std::vector<double>& out,
                std::vector<double>& scratch) {
  out.resize(in.size());
  if (scratch.size() < in.size()) scratch.resize(in.size());
  sortInto(in.data(), in.size(), out.data(), scratch.data());
}

namespace {
constexpr size_t kHugePage = size_t(1) << 21;
}  // namespace

SortedGroups::SortedGroups(const std::vector<Span>& groups) {
  size_t total = 0, largest = 0;
  for (const auto& g : groups) {
    total += g.n;
    largest = std::max(largest, g.n);
  }
  // many values are sorted a few groups at a time, each thread with its own
  // working space
  const size_t threads =
      total >= meas::kThreadedDecimals ? std::min(groups.size(), meas::kDecimalThreads) : 1;
  const size_t bytes = (total + threads * largest + 1) * sizeof(double);
  if (bytes >= 2 * kHugePage) {
    const size_t rounded = (bytes + kHugePage - 1) & ~(kHugePage - 1);
    mem_ = static_cast<double*>(std::aligned_alloc(kHugePage, rounded));
#ifdef MADV_HUGEPAGE
    if (mem_) madvise(mem_, rounded, MADV_HUGEPAGE);
#endif
    aligned_ = mem_ != nullptr;
  }
  if (!mem_) mem_ = new double[total + threads * largest + 1];
  std::vector<double*> outAt;
  double* out = mem_;
  for (const auto& g : groups) {
    outAt.push_back(out);
    spans_.push_back({out, g.n});
    out += g.n;
  }
  runTogether(threads, [&](size_t t) {
    double* scratch = mem_ + total + t * largest;
    for (size_t g = t; g < groups.size(); g += threads) sortInto(groups[g].p, groups[g].n, outAt[g], scratch);
  });
}

SortedGroups::~SortedGroups() {
  if (aligned_) std::free(mem_);
  else delete[] mem_;
}

void sortValues(std::vector<double>& v) {
  std::vector<double> scratch, out;
  sortedCopy(v, out, scratch);
  v.swap(out);
}

PooledRanking poolRank(const std::vector<std::vector<double>>& groups) {
  std::vector<std::vector<double>> s = groups;
  for (auto& v : s) sortValues(v);
  return poolRankSorted(s);
}

long double rankBlock(const std::vector<double>& values, std::vector<long double>& ranks) {
  const size_t k = values.size();
  if (k <= 32) {
    // the few treatments of a block: insertion sort of (value, column) pairs
    // on the stack
    struct Cell {
      double v;
      size_t j;
    } c[32];
    for (size_t a = 0; a < k; ++a) {
      const Cell x{values[a], a};
      size_t b = a;
      for (; b > 0 && x.v < c[b - 1].v; --b) c[b] = c[b - 1];
      c[b] = x;
    }
    ranks.resize(k);
    long double tie = 0;
    size_t i = 0;
    while (i < k) {
      size_t j = i + 1;
      while (j < k && c[j].v == c[i].v) ++j;
      const long double t = static_cast<long double>(j - i);
      const long double rank = static_cast<long double>(i) + (t + 1) / 2;
      for (size_t p = i; p < j; ++p) ranks[c[p].j] = rank;
      if (j - i > 1) tie += t * t * t - t;
      i = j;
    }
    return tie;
  }
  // The order within a run of equal values does not matter (they share their
  // mean rank), so any sort will do; an index buffer kept between the blocks
  // of a test.
  thread_local std::vector<size_t> idx;
  idx.resize(k);
  std::iota(idx.begin(), idx.end(), 0);
  std::sort(idx.begin(), idx.end(), [&](size_t a, size_t b) { return values[a] < values[b]; });
  ranks.resize(k);
  long double tie = 0;
  size_t i = 0;
  while (i < k) {
    size_t j = i;
    while (j < k && values[idx[j]] == values[idx[i]]) ++j;
    const long double t = static_cast<long double>(j - i);
    const long double rank = static_cast<long double>(i) + (t + 1) / 2;
    for (size_t p = i; p < j; ++p) ranks[idx[p]] = rank;
    if (j - i > 1) tie += t * t * t - t;
    i = j;
  }
  return tie;
}

namespace {
// A nonzero difference's magnitude as a key of the same order (the binary
// exponent above the 64-bit mantissa of the extended format) and its sign.
struct MagKey {
  uint64_t mant;
  uint32_t exp;        // biased exponent of |d|
  uint32_t positive;
};

MagKey magKey(long double x) {
  static_assert(std::numeric_limits<long double>::digits == 64, "x87 extended format");
  const long double a = std::fabs(x);
  unsigned char b[sizeof(long double)];
  std::memcpy(b, &a, sizeof a);
  MagKey k;
  std::memcpy(&k.mant, b, 8);
  uint16_t e;
  std::memcpy(&e, b + 8, 2);
  k.exp = e;
  k.positive = x > 0;
  return k;
}

// The keys ascending by (exp, mant): stable counting passes over six 11-bit
// digits of the mantissa and then the exponent (all counted in one reading),
// the passes whose digit is the same for every key left out.
void sortMagKeys(std::vector<MagKey>& m) {
  const size_t n = m.size();
  constexpr int kBits = 11, kMantPasses = 6, kBuckets = 1 << kBits, kExpBuckets = 1 << 15;
  std::vector<size_t> count(kMantPasses * kBuckets + kExpBuckets, 0);
  for (const MagKey& k : m) {
    for (int p = 0; p < kMantPasses; ++p) ++count[p * kBuckets + ((k.mant >> (p * kBits)) & (kBuckets - 1))];
    ++count[kMantPasses * kBuckets + (k.exp & (kExpBuckets - 1))];
  }
  std::vector<MagKey> tmp(n);
  for (int p = 0; p <= kMantPasses; ++p) {
    size_t* c = count.data() + p * kBuckets;
    const size_t buckets = p < kMantPasses ? kBuckets : kExpBuckets;
    auto digit = [p](const MagKey& k) -> size_t {
      return p < kMantPasses ? (k.mant >> (p * kBits)) & (kBuckets - 1) : k.exp & (kExpBuckets - 1);
    };
    if (c[digit(m[0])] == n) continue;
    size_t sum = 0;
    for (size_t b = 0; b < buckets; ++b) {
      const size_t t = c[b];
      c[b] = sum;
      sum += t;
    }
    for (const MagKey& k : m) tmp[c[digit(k)]++] = k;
    m.swap(tmp);
  }
}
}  // namespace

SignedRanking signedRank(const std::vector<long double>& d) {
  // The magnitudes with their signs, sorted; equal magnitudes share their
  // mean rank, so their order among themselves does not matter.
  SignedRanking r;
  auto rankRuns = [&r](size_t size, auto magnitudeAt, auto positiveAt) {
    r.nprime = static_cast<long long>(size);
    size_t i = 0;
    while (i < size) {
      size_t j = i;
      while (j < size && magnitudeAt(j) == magnitudeAt(i)) ++j;
      const long double t = static_cast<long double>(j - i);
      const long double rank = static_cast<long double>(i) + (t + 1) / 2;
      for (size_t p = i; p < j; ++p) {
        if (positiveAt(p)) r.tplus += rank;
        else r.tminus += rank;
      }
      if (j - i > 1) r.tieSum += t * t * t - t;
      i = j;
    }
  };
  if (d.size() >= 4096) {
    // long columns: a radix sort of the magnitudes' bits (finite values; the
    // bits of equal magnitudes are equal)
    std::vector<MagKey> m;
    m.reserve(d.size());
    for (long double x : d)
      if (x != 0) m.push_back(magKey(x));
    if (!m.empty()) sortMagKeys(m);
    rankRuns(
        m.size(),
        [&m](size_t p) { return std::pair<uint32_t, uint64_t>(m[p].exp, m[p].mant); },
        [&m](size_t p) { return m[p].positive != 0; });
    return r;
  }
  struct Mag {
    long double a;
    bool positive;
  };
  std::vector<Mag> m;
  m.reserve(d.size());
  for (long double x : d)
    if (x != 0) m.push_back({std::fabs(x), x > 0});
  std::sort(m.begin(), m.end(), [](const Mag& p, const Mag& q) { return p.a < q.a; });
  rankRuns(
      m.size(), [&m](size_t p) { return m[p].a; }, [&m](size_t p) { return m[p].positive; });
  return r;
}

bool allFinite(const std::vector<double>& v) {
  for (double x : v)
    if (!std::isfinite(x)) return false;
  return true;
}

}  // namespace rankc
