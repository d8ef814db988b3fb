// Hierarchical cluster analysis: standardisation, distances, agglomeration,
// the dendrogram's geometry and the report.
#include "analyses/relations/cluster.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <cstdlib>
#include <thread>
#include <unistd.h>

#include "app/core/huge_pages.h"
#include "app/core/parallel.h"
#include "app/core/stop.h"

namespace cluster {

bool standardisationFromText(const std::string& t, Standardisation& out) {
  static const struct {
    const char* text;
    Standardisation s;
  } items[] = {{"无", Standardisation::None},         {"Z分数", Standardisation::ZScore},
               {"范围-1到1", Standardisation::RangeMinus1To1},
               {"范围0到1", Standardisation::Range0To1}, {"最大值为1", Standardisation::MaxIs1},
               {"平均值为1", Standardisation::MeanIs1},  {"标准差为1", Standardisation::SdIs1}};
  for (const auto& i : items)
    if (t == i.text) {
      out = i.s;
      return true;
    }
  return false;
}

bool measureFromText(const std::string& t, Measure& out) {
  static const struct {
    const char* text;
    Measure m;
  } items[] = {{"欧氏距离", Measure::Euclidean},     {"平方欧氏距离", Measure::SquaredEuclidean},
               {"曼哈顿距离", Measure::Manhattan},   {"切比雪夫距离", Measure::Chebyshev},
               {"皮尔逊相关系数", Measure::Pearson}, {"夹角余弦", Measure::Cosine}};
  for (const auto& i : items)
    if (t == i.text) {
      out = i.m;
      return true;
    }
  return false;
}

bool linkageFromText(const std::string& t, Linkage& out) {
  if (t == "平均距离") out = Linkage::Average;
  else if (t == "最短距离") out = Linkage::Single;
  else if (t == "最长距离") out = Linkage::Complete;
  else return false;
  return true;
}

// ------------------------------------------------------------------- the size

namespace {

int g_maxItems = 0;          // 0: kMaxItems
double g_freeBytes = -1;     // negative: ask the machine

// A size for the user: whole KB, MB or GB (one decimal), the need rounded
// up and what is free rounded down.
std::string sizeText(double bytes, bool up) {
  const double KB = 1024.0, MB = KB * KB, GB = MB * KB;
  auto whole = [up](double x) { return static_cast<long long>(up ? std::ceil(x) : std::floor(x)); };
  if (bytes >= GB) {
    const long long tenths = whole(bytes / GB * 10);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "GB";
  }
  if (bytes >= MB) return std::to_string(whole(bytes / MB)) + "MB";
  return std::to_string(whole(bytes / KB)) + "KB";
}

// The report's share of the peak, per byte of the report: the report itself,
// the viewer's text made of it and what the viewer builds to show it.
// Measured in the window (peak resident memory beyond what it held before
// the click, the report scrolled through and the dendrogram shown): 1,000,
// 2,000 and 4,000 samples of two values with the details took 53, 209 and
// 829 MB for reports of 15.6, 63.2 and 254.5 MB, 2.8 to 2.9 times the report
// beside the two triangles.  The tables of the details are rows alike, which
// the viewer draws only where they show; the cells of members of the steps
// table wrap over many lines, each laid out: merges that chain (single
// linkage of 1,000 to 4,000 samples, each merge taking one more) took 13 to
// 7 times the 1.9 to 34.8 MB of the table beside the triangle.
constexpr double kTablePeakPerByte = 3;
constexpr double kStepsPeakPerByte = 8;
// The window's share whatever the size: painting the report and the
// dendrogram, the threads that write and read the report (4 to 14 MB
// measured for 100 to 600 samples).
constexpr double kFixedBytes = 16.0 * 1024 * 1024;

}  // namespace

void setLimitsForTest(int maxItems, double freeBytes) {
  g_maxItems = maxItems;
  g_freeBytes = freeBytes;
}

double bytesNeeded(const Size& size) {
  const double N = std::max(size.items, 0), k = std::max(size.values, 1);
  const double pairs = N * (N - 1) / 2;
  // the distances: one triangle, in which the merges go on, and with the
  // details the one the distance table is written from
  const double triangles = pairs * 8 * (size.details ? 2 : 1);
  // standardised values twice (columns and rows), per-item lists and the
  // dendrogram's points and names
  const double items = N * (16.0 * k + 64);
  // A figure's cell: "<td>" and "</td>" around the number, taken as a sign,
  // two digits, the point and test_dec decimals.
  const double cell = 9 + 4 + std::max(size.decimals, 0);
  // the standardised data (samples by columns in either mode) and the
  // distances
  const double tables = size.details ? (N * k + N * N) * cell : 0;
  // The steps table: a row's step, label, height and children with their
  // tags, and the members, each with its comma.
  const double digits = static_cast<double>(std::to_string(std::max(size.items, 1)).size());
  const double members = size.members >= 0 ? static_cast<double>(size.members) : N * std::max(1.0, std::log2(N));
  const double steps = std::max(N - 1, 0.0) * (80 + 4 * digits + cell) + members * (digits + 1);
  return kFixedBytes + triangles + items + tables * kTablePeakPerByte + steps * kStepsPeakPerByte;
}

double bytesAvailable() {
  if (g_freeBytes >= 0) return g_freeBytes;
  // What the kernel says can be given without swapping; else the free pages.
  std::ifstream in("/proc/meminfo");
  std::string key;
  long long kb = 0;
  std::string unit;
  while (in >> key >> kb) {
    std::getline(in, unit);
    if (key == "MemAvailable:") return static_cast<double>(kb) * 1024.0;
  }
  const long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
  return pages > 0 && size > 0 ? static_cast<double>(pages) * size : 0.0;
}

std::string sizeRefusal(const Size& size) {
  const int limit = g_maxItems > 0 ? g_maxItems : kMaxItems;
  const std::string what = size.variables ? "变量" : "样品";
  const int N = size.items;
  if (N > limit)
    return what + "数为" + std::to_string(N) + "个，超过聚类分析的上限" + std::to_string(limit) +
           "个，不能计算。";
  const double need = bytesNeeded(size), have = bytesAvailable();
  if (have <= 0 || need <= have) return {};
  Size plain = size;
  plain.details = false;
  const bool withoutDetails = size.details && bytesNeeded(plain) <= have;
  return "聚类" + std::to_string(N) + "个" + what + (size.details ? "并显示明细" : "") + "约需内存" +
         sizeText(need, true) + "，超过本机现有可用内存" + sizeText(have, false) + "，不能计算。" +
         (withoutDetails ? "请取消勾选“显示明细”后再计算。" : "请减少" + what + "数后再计算。");
}

// ---------------------------------------------------------------- standardise

std::string standardise(const Tcolarr& values, const Tcalcarr& st, Standardisation method,
                        std::vector<std::vector<double>>& out) {
  const int k = static_cast<int>(values.size());
  out.assign(k, {});
  for (int j = 0; j < k; ++j) {
    const std::vector<double>& v = values[j].v;
    const int n = std::min<int>(values[j].n, static_cast<int>(v.size()));
    const int g = j + 1;
    const long double mean = st.mean[g], sd = st.sd[g], lo = st.minval[g], hi = st.maxval[g];
    const long double range = hi - lo;
    // No spread: every value the same.  (A computed SD or range is not
    // tested for zero: rounding leaves a tiny nonzero value for some
    // constant columns, and a genuine small spread is not zero.)
    const bool constant = hi == lo;
    std::vector<double>& z = out[j];
    z.resize(n);
    for (int i = 0; i < n; ++i) {
      const long double x = v[i];
      long double s = x;
      switch (method) {
        case Standardisation::None: break;
        case Standardisation::ZScore: s = constant ? 0 : (x - mean) / sd; break;
        case Standardisation::RangeMinus1To1: s = constant ? 0 : (x - mean) / range; break;
        case Standardisation::Range0To1: s = constant ? 0 : (x - lo) / range; break;
        case Standardisation::MaxIs1:
          if (RoundFloat(10, hi) != 0) {
            s = x / hi;
          } else {
            // maximum 0: shifted so that the maximum becomes 1; a column
            // of zeros has nothing to scale by
            if (constant) return kDivideByZero;
            s = x / std::fabs(lo) + 1;
          }
          break;
        case Standardisation::MeanIs1: s = RoundFloat(10, mean) == 0 ? x + 1 : x / mean; break;
        case Standardisation::SdIs1: s = constant ? x : x / sd; break;
      }
      z[i] = static_cast<double>(s);
      if (!std::isfinite(z[i])) return kStandardisedTooLarge;
    }
  }
  return {};
}

// ------------------------------------------------------------------ distances

namespace {
constexpr size_t kHugePage = size_t{2} << 20;
}  // namespace

void* allocateTriangle(size_t bytes) {
  if (bytes < 8 * kHugePage) {
    if (void* p = std::malloc(std::max<size_t>(bytes, 1))) {
      adviseHugePages(p, bytes);
      return p;
    }
    throw std::bad_alloc();
  }
  const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* p = std::aligned_alloc(kHugePage, rounded);
  if (!p) throw std::bad_alloc();
  adviseHugePages(p, rounded);
  return p;
}

void freeTriangle(void* p, size_t) { std::free(p); }

namespace {

bool tooLarge(double d) { return !(std::fabs(d) <= 1e300); }

// The distance of two samples (rows of z) as far apart in every column as
// its smallest and largest values, worked out as distances() works one out:
// no pair's distance is larger (each difference, term and sum rounded no
// higher than those of such a pair).  NaN when a column holds one.
double farthestSamples(const std::vector<std::vector<double>>& z, Measure m) {
  long double s = m == Measure::Euclidean || m == Measure::SquaredEuclidean || m == Measure::Manhattan ? 0 : kStartMax;
  for (const std::vector<double>& column : z) {
    if (column.empty()) continue;
    double lo = column[0], hi = column[0];
    for (double x : column) {
      if (std::isnan(x)) return std::nan("");
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    }
    const long double d = static_cast<long double>(hi) - lo;
    switch (m) {
      case Measure::Euclidean:
      case Measure::SquaredEuclidean: s += d * d; break;
      case Measure::Manhattan: s += d; break;
      default:
        if (d > s) s = d;
        break;
    }
  }
  return static_cast<double>(m == Measure::Euclidean ? std::sqrt(s) : s);
}

}  // namespace

std::string distances(const std::vector<std::vector<double>>& z, Measure m, DistanceMatrix& out) {
  out = DistanceMatrix();
  const int k = static_cast<int>(z.size());
  if (k == 0) return {};
  if (isVariableMeasure(m)) {
    const int N = k;
    const int n = static_cast<int>(z[0].size());
    // A constant column has no correlation; a column of zeros no angle.
    std::vector<long double> mean(N, 0), norm(N, 0);
    for (int c = 0; c < N; ++c) {
      const auto [mn, mx] = std::minmax_element(z[c].begin(), z[c].end());
      const bool constant = z[c].empty() || *mn == *mx;
      if (m == Measure::Pearson ? constant : (constant && *mn == 0)) return kDivideByZero;
      long double s = 0;
      for (double x : z[c]) s += x;
      mean[c] = m == Measure::Pearson ? s / n : 0;
      long double q = 0;
      for (double x : z[c]) q += (x - mean[c]) * (x - mean[c]);
      norm[c] = q;
    }
    out.n = N;
    out.lower.resize(static_cast<size_t>(N) * (N - 1) / 2);
    out.diag.resize(N);
    for (int i = 0; i < N; ++i) {
      zstop::check();
      for (int j = 0; j <= i; ++j) {
        long double sxy = 0;
        for (int r = 0; r < n; ++r) sxy += (z[i][r] - mean[i]) * (z[j][r] - mean[j]);
        long double r = sxy / std::sqrt(norm[j] * norm[i]);
        r = std::clamp<long double>(r, -1, 1);
        const double d = static_cast<double>(1 - r);
        if (!std::isfinite(d)) return kDistanceTooLarge;
        if (i == j) out.diag[i] = d;
        else out.lower[DistanceMatrix::index(i, j)] = d;
      }
    }
    return {};
  }
  // Samples: rows of the standardised table, side by side in memory.
  const int N = static_cast<int>(z[0].size());
  std::vector<double> rows(static_cast<size_t>(N) * k);
  for (int c = 0; c < k; ++c)
    for (int i = 0; i < N; ++i) rows[static_cast<size_t>(i) * k + c] = z[c][i];
  out.n = N;
  out.lower.resize(static_cast<size_t>(N) * (N - 1) / 2);
  out.diag.resize(N);
  auto dist = [&](int i, int j) -> double {
    const double* x = &rows[static_cast<size_t>(i) * k];
    const double* y = &rows[static_cast<size_t>(j) * k];
    long double s = 0;
    switch (m) {
      case Measure::Euclidean:
      case Measure::SquaredEuclidean:
        for (int c = 0; c < k; ++c) {
          const long double d = static_cast<long double>(x[c]) - y[c];
          s += d * d;
        }
        return static_cast<double>(m == Measure::Euclidean ? std::sqrt(s) : s);
      case Measure::Manhattan:
        for (int c = 0; c < k; ++c) s += std::fabs(static_cast<long double>(x[c]) - y[c]);
        return static_cast<double>(s);
      default: {
        // the running maximum starts at the smallest normal Double, so two
        // identical samples are that far apart, not 0
        s = kStartMax;
        for (int c = 0; c < k; ++c) {
          const long double d = std::fabs(static_cast<long double>(x[c]) - y[c]);
          if (d > s) s = d;
        }
        return static_cast<double>(s);
      }
    }
  };
  // Rows i of the triangle in bands of about equal area, one per thread.
  const size_t pairs = out.lower.size();
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  // (A thread takes about 128,000 pairs, some 1.5 ms: fewer pairs are done
  // here.)
  const size_t bands = std::clamp<size_t>(pairs / 128000, 1, std::min(cores, 8u));
  std::vector<int> from(bands + 1, N);
  from[0] = 0;
  for (size_t t = 1; t < bands; ++t)
    from[t] = static_cast<int>(std::sqrt(static_cast<double>(t) / bands) * N);
  std::vector<char> overflow(bands, 0);
  runTogether(bands, [&](size_t t) {
    for (int i = from[t]; i < from[t + 1]; ++i) {
      zstop::check();
      out.diag[i] = dist(i, i);
      double* row = out.lower.data() + DistanceMatrix::index(i, 0);
      for (int j = 0; j < i; ++j) {
        const double d = dist(i, j);
        if (tooLarge(d)) {
          overflow[t] = 1;
          return;
        }
        row[j] = d;
      }
    }
  });
  for (char o : overflow)
    if (o) return kDistanceTooLarge;
  return {};
}

// ---------------------------------------------------------------- agglomerate

namespace {

inline void twoSum(double a, double b, double& s, double& e) {
  s = a + b;
  const double bb = s - a;
  e = (a - (s - bb)) + (b - bb);
}

inline PairSum mergeSums(const PairSum& a, const PairSum& b) {
  double s1, e1, s2, e2, t1, f1, u, g;
  twoSum(a.hi, b.hi, s1, e1);
  twoSum(a.lo, b.lo, s2, e2);
  twoSum(e1, s2, t1, f1);
  twoSum(s1, t1, u, g);
  PairSum r;
  twoSum(u, (g + f1) + e2, r.hi, r.lo);
  return r;
}

}  // namespace

PairSum PairSum::merge(const PairSum& a, const PairSum& b) { return mergeSums(a, b); }

namespace {

// The agglomeration under one linkage.  Clusters live in slots (a merged
// cluster takes its first child's slot); one triangle of Doubles, the pair
// of slots (i, j), i > j, at DistanceMatrix::index(i, j), holds per pair of
// active clusters the smallest (single) or largest (complete) distance of
// their item pairs, or the high part of the exact sum of those distances
// (average).  The low parts of the sums need no memory of their own: a
// merged cluster keeps its low parts in the triangle's entries of a slot
// that has gone (its "low line"), where the pair of that dead slot and the
// other cluster's slot would be; between two merged clusters the line of the
// higher slot holds it, between two single items it is 0.
//
// Per slot the pass keeps the pair of smallest linkage with a cluster of
// higher label (the lowest such label among equal linkages), so that a pass
// costs the number of active clusters, not its square.
template <Linkage L>
std::vector<Merge> agglomerateWith(Triangle T, int N, int test_dec) {
  std::vector<Merge> merges;
  merges.reserve(N - 1);
  auto pos = [](int i, int j) {
    return i > j ? DistanceMatrix::index(i, j) : DistanceMatrix::index(j, i);
  };
  std::vector<int> label(N), size(N, 1), active(N), loLine(N, -1);
  for (int i = 0; i < N; ++i) {
    label[i] = i + 1;
    active[i] = i;
  }
  // The entry of the low part of the sum of slots x and y (kNone: 0).
  constexpr size_t kNone = static_cast<size_t>(-1);
  auto loPos = [&](int x, int y) -> size_t {
    const int lx = loLine[x], ly = loLine[y];
    if (lx < 0 && ly < 0) return kNone;
    if (ly < 0 || (lx >= 0 && x > y)) return pos(lx, y);
    return pos(ly, x);
  };
  // The linkage of two clusters from their entry (and low part): the
  // Double the pass compares.
  auto linkageOf = [](double raw, double lo, long double cnt) -> double {
    if constexpr (L == Linkage::Single) {
      return raw < kStartMin ? raw : 0.0;
    } else if constexpr (L == Linkage::Complete) {
      return raw > kStartMax ? raw : 0.0;
    } else {
      const long double sum = static_cast<long double>(raw) + lo;
      const double v = static_cast<double>(sum / cnt);
      return (v == kStartMin || v == kStartMax) ? 0.0 : v;
    }
  };
  // Average linkage: true when the sum `hi` over `cnt` pairs is surely
  // above `bound` (a positive linkage), so that the exact linkage need not
  // be worked out.  hi / cnt lies within a few units in the last place of
  // the linkage, and the rounded product below within three of its own
  // value, far inside the margin of 2^-40.  (A product beyond the Double
  // range leaves the question to the exact linkage.)
  auto surelyAbove = [](double hi, double cnt, double bound) {
    if (!(bound > 1e-290)) return false;
    return hi > bound * (1 + 0x1p-40) * cnt && hi < 1e300 * cnt;
  };
  auto linkage = [&](int a, int b) -> double {
    if constexpr (L == Linkage::Average) {
      const size_t p = loPos(a, b);
      return linkageOf(T[pos(a, b)], p == kNone ? 0.0 : T[p],
                       static_cast<long double>(size[a]) * size[b]);
    } else {
      return linkageOf(T[pos(a, b)], 0, 1);
    }
  };
  std::vector<int> nn(N, -1);
  std::vector<double> nnval(N, std::numeric_limits<double>::infinity());
  // The entries of slot a with the slots above it lie down a column of the
  // triangle, one row apart: they are asked for a few slots ahead, so that
  // the memory serves several at a time.
  constexpr size_t kAhead = 16;
  auto prefetch = [&](size_t p) { __builtin_prefetch(T.data() + p, 1, 0); };
  auto scanRow = [&](int a) {
    int best = -1;
    double bv = 0;
    const int la = label[a];
    const int* act = active.data();
    const size_t na = active.size();
    for (size_t t = 0; t < na; ++t) {
      if (t + kAhead < na && act[t + kAhead] > a) prefetch(DistanceMatrix::index(act[t + kAhead], a));
      const int b = act[t];
      if (label[b] <= la) continue;
      if constexpr (L == Linkage::Average) {
        if (best >= 0 && surelyAbove(T[pos(a, b)], static_cast<double>(size[a]) * size[b], bv))
          continue;
      }
      const double v = linkage(a, b);
      if (best < 0 || v < bv || (v == bv && label[b] < label[best])) {
        best = b;
        bv = v;
      }
    }
    nn[a] = best;
    nnval[a] = best < 0 ? std::numeric_limits<double>::infinity() : bv;
  };
  // At the start every slot's label is its number + 1: the smallest linkage
  // of slot j with a higher label lies in the rows below j, which are read
  // in their order of memory; among equal linkages the first row stays.
  for (int i = 1; i < N; ++i) {
    if ((i & 63) == 0) zstop::check();
    const double* row = T.data() + DistanceMatrix::index(i, 0);
    for (int j = 0; j < i; ++j) {
      const double v = linkageOf(row[j], 0, 1);
      if (nn[j] < 0 || v < nnval[j]) {
        nn[j] = i;
        nnval[j] = v;
      }
    }
  }
  std::vector<char> stale(N, 0);

  for (int step = 1; step < N; ++step) {
    // (a computation made aside that is told to stop stops between merges,
    // some microseconds apart)
    zstop::check();
    // The pair: smallest linkage, then the lowest first label.  A stale
    // row's value is a lower bound of its smallest linkage; it is worked out
    // only when it comes first.
    int a = -1;
    for (;;) {
      a = -1;
      for (int s : active)
        if (nn[s] >= 0 &&
            (a < 0 || nnval[s] < nnval[a] || (nnval[s] == nnval[a] && label[s] < label[a])))
          a = s;
      if (!stale[a]) break;
      stale[a] = 0;
      zstop::check();
      scanRow(a);
    }
    Merge mg;
    mg.label = N + step;
    mg.first = label[a];
    mg.second = label[nn[a]];
    mg.linkage = nnval[a];
    mg.height = RoundFloat(test_dec, mg.linkage);
    mg.size = size[a] + size[nn[a]];
    merges.push_back(mg);
    // The new cluster takes the higher slot of the two (its entries with the
    // slots below lie side by side), the other slot goes.  Low parts go to
    // the highest line free for them, for the same reason.
    const int b = std::min(a, nn[a]);
    a = std::max(a, nn[a]);
    active.erase(std::find(active.begin(), active.end(), b));
    const int newLine = std::max({loLine[a], loLine[b], b});
    const long double newSize = mg.size;
    const size_t rowA = a > 0 ? DistanceMatrix::index(a, 0) : 0;
    const size_t rowB = b > 0 ? DistanceMatrix::index(b, 0) : 0;
    const int* act = active.data();
    const size_t na = active.size();
    for (size_t t = 0; t < na; ++t) {
      if (t + kAhead < na) {
        const int z = act[t + kAhead];
        if (z > b) prefetch(DistanceMatrix::index(z, b));
        if (z > a) prefetch(DistanceMatrix::index(z, a));
        if constexpr (L == Linkage::Average) {
          if (z != a) {
            const size_t la = loPos(a, z), lb = loPos(b, z);
            if (la != kNone) prefetch(la);
            if (lb != kNone) prefetch(lb);
            const int lz = loLine[z];
            prefetch(lz >= 0 && z > a ? pos(lz, a) : pos(newLine, z));
          }
        }
      }
      const int y = act[t];
      if (y == a) continue;
      const size_t py = y > 0 ? DistanceMatrix::index(y, 0) : 0;
      const size_t pa = y < a ? rowA + y : py + a;
      const size_t pb = y < b ? rowB + y : py + b;
      double v;
      bool above = false;
      if constexpr (L == Linkage::Single) {
        T[pa] = std::min(T[pa], T[pb]);
        v = linkageOf(T[pa], 0, 1);
      } else if constexpr (L == Linkage::Complete) {
        T[pa] = std::max(T[pa], T[pb]);
        v = linkageOf(T[pa], 0, 1);
      } else {
        const size_t la = loPos(a, y), lb = loPos(b, y);
        const PairSum sum = mergeSums(PairSum{T[pa], la == kNone ? 0.0 : T[la]},
                                      PairSum{T[pb], lb == kNone ? 0.0 : T[lb]});
        T[pa] = sum.hi;
        const int ly = loLine[y];
        T[ly >= 0 && y > a ? pos(ly, a) : pos(newLine, y)] = sum.lo;
        above = surelyAbove(sum.hi, static_cast<double>(mg.size) * size[y], nnval[y]);
        v = above ? 0.0 : linkageOf(sum.hi, sum.lo, newSize * size[y]);
      }
      if (!above && v < nnval[y]) {
        // below every other linkage of the row (or below its lower bound)
        nn[y] = a;
        nnval[y] = v;
        stale[y] = 0;
      } else if (nn[y] == a || nn[y] == b) {
        // Its smallest linkage was with a child of the new cluster and the
        // new cluster's is not smaller: the old value stays a lower bound
        // of the row until the row is worked out again.
        stale[y] = 1;
      }
    }
    if constexpr (L == Linkage::Average) loLine[a] = newLine;
    label[a] = mg.label;
    size[a] = mg.size;
    nn[a] = -1;   // the highest label: nothing above it
    nnval[a] = std::numeric_limits<double>::infinity();
    nn[b] = -1;
    stale[a] = stale[b] = 0;
  }
  return merges;
}

}  // namespace

std::vector<Merge> agglomerate(DistanceMatrix dist, Linkage link, int test_dec) {
  const int N = dist.n;
  if (N < 2) return {};
  Triangle T = std::move(dist.lower);
  dist = DistanceMatrix();
  switch (link) {
    case Linkage::Single: return agglomerateWith<Linkage::Single>(std::move(T), N, test_dec);
    case Linkage::Complete: return agglomerateWith<Linkage::Complete>(std::move(T), N, test_dec);
    default: return agglomerateWith<Linkage::Average>(std::move(T), N, test_dec);
  }
}

std::vector<int> members(const std::vector<Merge>& merges, int N, int index) {
  std::vector<int> out;
  std::vector<int> stack{merges[index].label};
  while (!stack.empty()) {
    const int c = stack.back();
    stack.pop_back();
    if (c <= N) {
      out.push_back(c);
    } else {
      const Merge& m = merges[c - N - 1];
      stack.push_back(m.second);
      stack.push_back(m.first);
    }
  }
  return out;
}

// ----------------------------------------------------------------- dendrogram

Dendrogram dendrogram(const std::vector<Merge>& merges, int N, const std::vector<std::string>& names) {
  Dendrogram d;
  const int M = static_cast<int>(merges.size());
  if (M == 0) return d;
  // Drawing order: every merge after the merges of its subtree, the first
  // child's subtree before the second's.
  std::vector<int> stack{M - 1};
  while (!stack.empty()) {
    const int c = stack.back();
    stack.pop_back();
    d.order.push_back(c);
    if (merges[c].first > N) stack.push_back(merges[c].first - N - 1);
    if (merges[c].second > N) stack.push_back(merges[c].second - N - 1);
  }
  std::reverse(d.order.begin(), d.order.end());
  d.mergePos.assign(M, 0);
  d.mergeHeight.assign(M, 0);
  for (int c = 0; c < M; ++c) {
    d.children.emplace_back(merges[c].first, merges[c].second);
    d.mergeHeight[c] = static_cast<double>(merges[c].height);
    d.top = std::max(d.top, d.mergeHeight[c]);
  }
  int leaves = 0;
  for (int c : d.order) {
    const double h = d.mergeHeight[c];
    double x[2];
    const int child[2] = {merges[c].first, merges[c].second};
    for (int t = 0; t < 2; ++t) {
      if (child[t] <= N) {
        x[t] = ++leaves;
        d.leafItem.push_back(child[t]);
        d.leafLabel.push_back(child[t] - 1 < static_cast<int>(names.size()) ? names[child[t] - 1]
                                                                           : std::string());
        d.segments.push_back({x[t], 0, x[t], h});
      } else {
        const int m = child[t] - N - 1;
        x[t] = d.mergePos[m];
        d.segments.push_back({x[t], d.mergeHeight[m], x[t], h});
      }
    }
    d.mergePos[c] = (x[0] + x[1]) * 0.5;
    d.segments.push_back({x[0], h, x[1], h});
  }
  return d;
}

// --------------------------------------------------------------------- report

namespace {

// What the report is written from.
struct ReportData {
  std::string head;
  bool details = false, variables = false;
  int td = 0, n = 0, k = 0, N = 0;
  std::vector<std::string> coltitle, sampleNames, names;
  std::vector<std::vector<double>> z;
  DistanceMatrix kept;
  std::vector<Merge> merges;
  std::string exampleNote;
};

// The report, or its leading part (up to the standardised data, a document
// of its own).
std::string writeReport(const ReportData& d, bool leadingOnly) {
  const int td = d.td, n = d.n, k = d.k, N = d.N;
  const auto& st_coltitle = d.coltitle;
  const auto& sampleNames = d.sampleNames;
  const auto& names = d.names;
  const auto& z = d.z;
  const auto& kept = d.kept;
  std::string s = d.head;
  if (d.details) {
    s += ReportEnv::table_open_99() + "<br>标准化后数据<br>";
    s += "<tr><td>&nbsp;</td>";
    for (int j = 1; j <= k; ++j)
      s += "<td>" + std::to_string(j) + "-" + htmlEscape(st_coltitle[j]) + "</td>";
    s += "</tr>";
    for (int i = 0; i < n; ++i) {
      if ((i & 255) == 0) zstop::check();
      s += "<tr><td>" + std::to_string(i + 1) + "-" +
           htmlEscape(i < static_cast<int>(sampleNames.size()) ? sampleNames[i] : "") + "</td>";
      for (int j = 0; j < k; ++j) s += "<td>" + fmtr(td, z[j][i]) + "</td>";
      s += "</tr>";
    }
    s += "</table><br>";
    if (leadingOnly) return s + "</body></html>";
  }
  if (d.details) {
    // a megabyte or more at a thousand items: asked for whole, in huge pages
    s.reserve(s.size() + static_cast<size_t>(N) * (static_cast<size_t>(N) + 1) * (9 + static_cast<size_t>(td)));
    adviseHugePages(s.data(), s.capacity());
    s += ReportEnv::table_open_99() + "<br>类间距离<br>";
    s += "<tr><td>&nbsp;</td>";
    for (int i = 0; i < N; ++i)
      s += "<td>" + std::to_string(i + 1) + "-" + htmlEscape(names[i]) + "</td>";
    s += "</tr>";
    for (int i = 0; i < N; ++i) {
      // (a row of 20,000 distances is written in about a millisecond)
      zstop::check();
      s += "<tr><td>" + std::to_string(i + 1) + "-" + htmlEscape(names[i]) + "</td>";
      for (int j = 0; j < N; ++j) s += "<td>" + fmtr(td, kept.at(j, i)) + "</td>";
      s += "</tr>";
    }
    s += "</table><br>";
  }
  s += ReportEnv::table_open_99() + "<br>聚类步骤<br>";
  s += "<tr><td>步骤</td><td>新类群号</td><td>距离水平</td><td>新类包含的子群号</td><td>";
  s += d.variables ? "包含的变量编号" : "包含的样品编号";
  s += "</td></tr>";
  // The members lists hold N (N - 1) / 2 item numbers and more (many more
  // after chained merges): megabytes for thousands of items.  The table's
  // size is known ahead, so it goes into one buffer asked for in huge pages,
  // its numbers written straight in.
  {
    const size_t digits = std::to_string(N).size() + 1;
    size_t need = s.size() + 4096 + d.exampleNote.size();
    for (const Merge& m : d.merges) need += 160 + static_cast<size_t>(m.size) * digits;
    s.reserve(need);
    adviseHugePages(s.data(), s.capacity());
  }
  char num[24];
  auto putInt = [&s, &num](long long v) {
    s.append(num, static_cast<size_t>(std::to_chars(num, num + sizeof num, v).ptr - num));
  };
  std::vector<int> stack;
  for (size_t c = 0; c < d.merges.size(); ++c) {
    if ((c & 63) == 0) zstop::check();
    const Merge& m = d.merges[c];
    s += "<tr><td>";
    putInt(static_cast<long long>(c) + 1);
    s += "</td><td>";
    putInt(m.label);
    s += "</td><td>";
    s += numtext(m.height);
    s += "</td><td>";
    putInt(m.first);
    s += ',';
    putInt(m.second);
    s += "</td><td style=\"text-align:left;\">";
    // the members in the order of members(): the first child's, then the
    // second child's
    bool firstItem = true;
    stack.assign(1, m.label);
    while (!stack.empty()) {
      const int it = stack.back();
      stack.pop_back();
      if (it <= N) {
        if (!firstItem) s += ',';
        putInt(it);
        firstItem = false;
      } else {
        const Merge& sub = d.merges[static_cast<size_t>(it - N - 1)];
        stack.push_back(sub.second);
        stack.push_back(sub.first);
      }
    }
    s += "</td></tr>";
  }
  s += "</table><br>";
  s += kChartNote;
  s += "<br><br>" + d.exampleNote;
  s += "</table></body></html>";
  return s;
}

}  // namespace


Result analyse(const Tcolarr& values, const std::vector<std::string>& sampleNames,
               const ColumnTitleFn& title_of, const Options& opt, ReportEnv& env) {
  Result res;
  const int k = static_cast<int>(values.size());
  if (k < 2 || opt.variables != isVariableMeasure(opt.measure)) return res;
  std::string msg;
  const int n = values[0].n;
  Size size;
  size.items = opt.variables ? k : n;
  size.values = opt.variables ? n : k;
  size.variables = opt.variables;
  size.details = opt.details;
  size.decimals = env.dec.test_dec;
  msg = sizeRefusal(size);
  if (!msg.empty()) {
    res.report = refuse(msg);
    return res;
  }
  Tcalcarr st;
  Tcalctotal tot;
  st.resize(k);
  calcarr1(values, k, st, tot, title_of);
  std::vector<std::vector<double>> z;
  msg = standardise(values, st, opt.standardisation, z);
  if (!msg.empty()) {
    res.report = refuse(msg);
    return res;
  }
  const bool later = opt.details && opt.restLater;
  // Made later, the distances of samples are worked out there too when none
  // of them can be too large (the only refusal they may bring): working out
  // those of a thousand samples held the click some 10 ms, on every core.
  const bool distancesLater = later && !opt.variables && !z.empty() && !tooLarge(farthestSamples(z, opt.measure));
  DistanceMatrix dm;
  if (!distancesLater) {
    msg = distances(z, opt.measure, dm);
    if (!msg.empty()) {
      res.report = refuse(msg);
      return res;
    }
  }
  const int N = distancesLater ? static_cast<int>(z[0].size()) : dm.n;
  std::vector<std::string> names(N);
  for (int i = 0; i < N; ++i)
    names[i] = opt.variables ? st.coltitle[i + 1]
                             : (i < static_cast<int>(sampleNames.size()) ? sampleNames[i] : "");
  const int td = env.dec.test_dec;
  // The distance table needs the distances after the merges have used them.
  auto data = std::make_shared<ReportData>();
  // (made later, the merges take the kept distances: no copy of them, which
  // for a thousand items is 4 MB of fresh memory to fill)
  if (later) data->kept = std::move(dm);
  else if (opt.details) data->kept = dm;
  if (!later) {
    res.merges = agglomerate(std::move(dm), opt.linkage, td);
    // Merges that chain (each taking one more item) list N (N + 1) / 2
    // members in the steps table, far more than an even tree: weighed again
    // with the members they list before the report is written.
    size.members = 0;
    for (const Merge& m : res.merges) size.members += m.size;
    msg = sizeRefusal(size);
    if (!msg.empty()) {
      res = Result();
      res.report = refuse(msg);
      return res;
    }
    res.dendro = dendrogram(res.merges, N, names);
  }

  data->head = env.html_head();
  data->details = opt.details;
  data->variables = opt.variables;
  data->td = td;
  data->n = n;
  data->k = k;
  data->N = N;
  data->coltitle = st.coltitle;
  data->sampleNames = sampleNames;
  data->names = std::move(names);
  data->z = std::move(z);
  data->merges = res.merges;
  data->exampleNote = env.example_note;
  env.example_note.clear();
  res.report.ok = true;
  if (later) {
    res.distancesLater = distancesLater;
    res.report.html = writeReport(*data, true);
    // the merges from the distances kept for the table
    res.whole = [data, linkage = opt.linkage, measure = opt.measure, distancesLater] {
      Result r;
      if (distancesLater && !distances(data->z, measure, data->kept).empty()) return r;   // (cannot be)
      r.merges = agglomerate(data->kept, linkage, data->td);
      r.dendro = dendrogram(r.merges, data->N, data->names);
      data->merges = r.merges;
      r.report.html = writeReport(*data, false);
      r.report.ok = true;
      return r;
    };
  } else {
    res.report.html = writeReport(*data, false);
  }
  return res;
}

}  // namespace cluster
