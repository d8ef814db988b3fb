// Hierarchical cluster analysis: standardisation, distances, agglomeration,
// the dendrogram's geometry and the report.
//
// Reference heights: R 4.x, hclust(d, method = "single" / "complete" /
// "average") with d = dist(x), dist(scale(x)), dist(x, "manhattan"),
// dist(x, "maximum"), dist(x)^2 and as.dist(1 - cor(x)), printed as
// round(h, 4).  R numbers its merges differently and may break ties
// otherwise, so the heights are compared as sorted lists.
#include "analyses/relations/cluster.h"
#include "app/core/stop.h"
#include "support/columns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace cluster;

namespace {

const char* const kRegionNames[] = {"北京", "天津", "河北", "山西", "内蒙古", "辽宁", "吉林", "黑龙江", "上海", "江苏", "浙江", "安徽", "福建", "江西", "山东", "河南", "湖北", "湖南", "广东", "广西", "海南", "重庆", "四川", "贵州", "云南", "西藏", "陕西", "甘肃", "青海", "宁夏", "新疆"};
const double kRegions[31][7] = {
    {5.56, 0.09, 10.35, 82.44, 10.08, 11.33, 15.10},
    {4.39, 0.08, 7.80, 78.10, 10.06, 6.48, 10.20},
    {5.25, 0.15, 5.75, 83.72, 8.79, 5.66, 15.60},
    {5.34, 0.14, 3.64, 77.58, 10.44, 6.30, 12.30},
    {5.94, 0.13, 4.13, 74.71, 9.82, 7.13, 14.40},
    {6.83, 0.13, 4.59, 81.98, 10.47, 6.66, 16.80},
    {5.66, 0.10, 3.99, 77.59, 9.38, 6.18, 14.10},
    {6.38, 0.40, 3.11, 78.93, 10.45, 6.05, 16.00},
    {5.57, 0.11, 10.99, 95.43, 10.13, 7.73, 16.20},
    {5.84, 0.04, 7.28, 87.45, 9.50, 6.82, 17.70},
    {5.54, 0.03, 10.52, 89.36, 9.80, 8.13, 16.80},
    {4.89, 0.07, 4.48, 86.20, 8.68, 5.01, 15.90},
    {4.66, 0.03, 5.79, 83.09, 8.63, 5.92, 14.10},
    {5.06, 0.04, 4.67, 85.79, 8.86, 5.10, 17.90},
    {5.84, 0.16, 6.44, 83.41, 8.63, 6.88, 18.20},
    {5.85, 0.09, 6.12, 88.39, 9.64, 6.08, 18.30},
    {6.37, 0.06, 6.03, 92.71, 9.51, 6.77, 21.70},
    {6.59, 0.03, 3.94, 85.22, 9.06, 6.06, 21.50},
    {4.41, 0.03, 7.49, 84.03, 8.69, 6.33, 14.60},
    {4.94, 0.03, 5.34, 87.66, 8.63, 6.25, 18.40},
    {4.53, 0.03, 5.36, 81.09, 8.88, 6.52, 12.60},
    {6.71, 0.08, 5.06, 84.13, 9.31, 6.23, 22.30},
    {6.79, 0.07, 5.85, 91.34, 10.45, 6.39, 22.00},
    {6.51, 0.05, 4.26, 79.93, 8.15, 6.31, 20.50},
    {5.72, 0.04, 5.30, 83.19, 8.51, 5.91, 18.60},
    {4.78, 0.05, 4.75, 72.09, 8.72, 4.90, 9.90},
    {6.29, 0.08, 4.99, 83.67, 9.05, 8.09, 19.60},
    {5.58, 0.11, 5.12, 81.55, 8.81, 5.59, 16.70},
    {6.41, 0.18, 4.26, 70.64, 8.98, 6.98, 16.30},
    {5.84, 0.13, 5.88, 80.81, 8.91, 7.29, 17.20},
    {6.85, 0.14, 4.60, 85.01, 8.47, 7.12, 22.40}};

Tcolarr regionColumns() {
  Tcolarr a;
  for (int j = 0; j < 7; ++j) {
    std::vector<double> v;
    for (const auto& r : kRegions) v.push_back(r[j]);
    a.push_back(dataColumn(j + 2, v));
  }
  return a;
}

std::vector<std::string> regionNames() { return {std::begin(kRegionNames), std::end(kRegionNames)}; }

std::string title(int col) { return col >= 2 && col <= 8 ? "X" + std::to_string(col - 1) : ""; }

Tcalcarr summary(const Tcolarr& a) {
  Tcalcarr st;
  Tcalctotal tot;
  st.resize(static_cast<int>(a.size()));
  calcarr1(a, static_cast<int>(a.size()), st, tot);
  return st;
}

// Distances given as a full table (items from 0).
DistanceMatrix matrix(const std::vector<std::vector<double>>& full) {
  DistanceMatrix d;
  d.n = static_cast<int>(full.size());
  d.diag.assign(d.n, 0);
  d.lower.resize(static_cast<size_t>(d.n) * (d.n - 1) / 2);
  for (int i = 0; i < d.n; ++i)
    for (int j = 0; j < i; ++j) d.lower[DistanceMatrix::index(i, j)] = full[i][j];
  return d;
}

// The agglomeration recomputing every linkage from the item distances in
// every pass, scanning all pairs for the smallest: the slow algorithm the
// fast one must reproduce bit for bit.
std::vector<Merge> recomputing(const DistanceMatrix& d, Linkage link, int td) {
  const int N = d.n;
  std::vector<std::vector<int>> mem(2 * N);
  std::vector<char> active(2 * N, 0);
  for (int i = 1; i <= N; ++i) {
    mem[i] = {i};
    active[i] = 1;
  }
  std::vector<Merge> out;
  for (int step = 1; step < N; ++step) {
    std::vector<int> act;
    for (int l = 1; l < N + step; ++l)
      if (active[l]) act.push_back(l);
    const int m = static_cast<int>(act.size());
    std::vector<double> tab(static_cast<size_t>(m) * m);
    for (int p = 0; p < m; ++p)
      for (int q = p + 1; q < m; ++q) {
        long double cur = link == Linkage::Single ? kStartMin : kStartMax;
        PairSum s;
        long double cnt = 0;
        for (int a : mem[act[p]])
          for (int b : mem[act[q]]) {
            const double x = d.at(a - 1, b - 1);
            if (link == Linkage::Single && x < cur) cur = x;
            if (link == Linkage::Complete && x > cur) cur = x;
            s.add(x);
            ++cnt;
          }
        double v;
        if (link == Linkage::Average) {
          v = static_cast<double>(s.value() / cnt);
          if (v == kStartMin || v == kStartMax) v = 0;
        } else {
          v = (cur == kStartMin || cur == kStartMax) ? 0 : static_cast<double>(cur);
        }
        tab[static_cast<size_t>(p) * m + q] = v;
      }
    long double mn = kStartMin;
    for (int p = 0; p < m; ++p)
      for (int q = p + 1; q < m; ++q)
        if (tab[static_cast<size_t>(p) * m + q] < mn) mn = tab[static_cast<size_t>(p) * m + q];
    int P = -1, Q = -1;
    for (int p = 0; p < m && P < 0; ++p)
      for (int q = p + 1; q < m; ++q)
        if (tab[static_cast<size_t>(p) * m + q] == mn) {
          P = p;
          Q = q;
          break;
        }
    Merge g;
    g.label = N + step;
    g.first = act[P];
    g.second = act[Q];
    g.linkage = static_cast<double>(mn);
    g.height = RoundFloat(td, mn);
    mem[g.label] = mem[g.first];
    mem[g.label].insert(mem[g.label].end(), mem[g.second].begin(), mem[g.second].end());
    g.size = static_cast<int>(mem[g.label].size());
    active[g.first] = active[g.second] = 0;
    active[g.label] = 1;
    out.push_back(g);
  }
  return out;
}

// The agglomeration as it was before it kept one triangle: a full square
// table of linkages (16-byte exact sums for average linkage) with the
// smallest linkage of every row kept up to date.  Its merges were checked
// against the recomputing algorithm above; the present one must give the
// same merges, bit for bit, in the same order.
std::vector<Merge> previousAgglomerate(DistanceMatrix dist, Linkage link, int test_dec) {
  const int N = dist.n;
  std::vector<Merge> merges;
  if (N < 2) return merges;
  merges.reserve(N - 1);
  // Clusters live in slots; a merged cluster takes its first child's slot.
  // Per pair of slots, raw holds the smallest (single) or largest (complete)
  // distance of their item pairs, and sums the exact sum of the distances
  // (average), each as a full square so that every row lies in one piece of
  // memory.
  const size_t NN = static_cast<size_t>(N);
  std::vector<double> raw;
  std::vector<PairSum> sums;
  auto fill = [&](auto& table) {
    table.resize(NN * NN);
    constexpr int B = 64;   // tiles keep the transposed half in the cache
    for (int i0 = 0; i0 < N; i0 += B)
      for (int j0 = 0; j0 <= i0; j0 += B)
        for (int i = i0; i < std::min(N, i0 + B); ++i)
          for (int j = j0; j < std::min(i, j0 + B); ++j) {
            const double d = dist.lower[DistanceMatrix::index(i, j)];
            table[i * NN + j] = {d};
            table[j * NN + i] = {d};
          }
  };
  if (link == Linkage::Average) fill(sums);
  else fill(raw);
  dist = DistanceMatrix();   // the distances are in the table now
  std::vector<int> label(N), size(N, 1), active(N);
  for (int i = 0; i < N; ++i) {
    label[i] = i + 1;
    active[i] = i;
  }
  auto at = [NN](int a, int b) { return static_cast<size_t>(a) * NN + static_cast<size_t>(b); };
  // The linkage as its table stores it (a Double).
  auto linkage = [&](int a, int b) -> double {
    const size_t p = at(a, b);
    switch (link) {
      case Linkage::Single:
        return raw[p] < kStartMin ? raw[p] : 0.0;
      case Linkage::Complete:
        return raw[p] > kStartMax ? raw[p] : 0.0;
      default: {
        const long double cnt = static_cast<long double>(size[a]) * size[b];
        const double v = static_cast<double>(sums[p].value() / cnt);
        return (v == kStartMin || v == kStartMax) ? 0.0 : v;
      }
    }
  };
  // Per slot: the pair of smallest linkage with a cluster of higher label,
  // the lowest such label among equal linkages (-1: none).
  std::vector<int> nn(N, -1);
  std::vector<double> nnval(N, std::numeric_limits<double>::infinity());
  auto better = [&](double v, int s, double bv, int bs) {
    return bs < 0 || v < bv || (v == bv && label[s] < label[bs]);
  };
  auto scanRow = [&](int a) {
    int best = -1;
    double bv = 0;
    for (int b : active) {
      if (label[b] <= label[a]) continue;
      const double v = linkage(a, b);
      if (better(v, b, bv, best)) {
        best = b;
        bv = v;
      }
    }
    nn[a] = best;
    nnval[a] = best < 0 ? std::numeric_limits<double>::infinity() : bv;
  };
  for (int a = 0; a < N; ++a) scanRow(a);
  std::vector<char> stale(N, 0);

  for (int step = 1; step < N; ++step) {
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
      scanRow(a);
    }
    const int b = nn[a];
    Merge mg;
    mg.label = N + step;
    mg.first = label[a];
    mg.second = label[b];
    mg.linkage = nnval[a];
    mg.height = RoundFloat(test_dec, mg.linkage);
    mg.size = size[a] + size[b];
    merges.push_back(mg);
    // The new cluster takes slot a; slot b goes.
    active.erase(std::find(active.begin(), active.end(), b));
    for (int y : active) {
      if (y == a) continue;
      const size_t pa = at(a, y), pb = at(b, y), ya = at(y, a);
      switch (link) {
        case Linkage::Single: raw[pa] = raw[ya] = std::min(raw[pa], raw[pb]); break;
        case Linkage::Complete: raw[pa] = raw[ya] = std::max(raw[pa], raw[pb]); break;
        default: sums[pa] = sums[ya] = PairSum::merge(sums[pa], sums[pb]);
      }
    }
    label[a] = mg.label;
    size[a] = mg.size;
    nn[a] = -1;   // the highest label: nothing above it
    nnval[a] = std::numeric_limits<double>::infinity();
    nn[b] = -1;
    stale[a] = stale[b] = 0;
    for (int y : active) {
      if (y == a) continue;
      const double v = linkage(a, y);   // row a: one piece of memory
      if (v < nnval[y]) {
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
  }
  return merges;
}

std::vector<std::string> sortedHeights(const std::vector<Merge>& ms) {
  std::vector<long double> h;
  for (const auto& m : ms) h.push_back(m.height);
  std::sort(h.begin(), h.end());
  std::vector<std::string> s;
  for (long double x : h) s.push_back(numtext(x));
  return s;
}

// ------------------------------------------------------------ standardise

TEST(ClusterStandardise, EveryMethodOnSpreadAndConstantColumns) {
  // 1..4: mean 2.5, sd 1.29099444873581 (R: scale(1:4)), range 3
  const double sd = 1.2909944487358056;
  const struct {
    Standardisation m;
    std::vector<double> spread, constant;   // 1..4 and 5, 5, 5
  } cases[] = {
      {Standardisation::None, {1, 2, 3, 4}, {5, 5, 5}},
      {Standardisation::ZScore, {-1.5 / sd, -0.5 / sd, 0.5 / sd, 1.5 / sd}, {0, 0, 0}},
      {Standardisation::RangeMinus1To1, {-0.5, -0.5 / 3, 0.5 / 3, 0.5}, {0, 0, 0}},
      {Standardisation::Range0To1, {0, 1.0 / 3, 2.0 / 3, 1}, {0, 0, 0}},
      {Standardisation::MaxIs1, {0.25, 0.5, 0.75, 1}, {1, 1, 1}},
      {Standardisation::MeanIs1, {0.4, 0.8, 1.2, 1.6}, {1, 1, 1}},
      {Standardisation::SdIs1, {1 / sd, 2 / sd, 3 / sd, 4 / sd}, {5, 5, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.m));
    for (const auto& [in, want] : {std::pair{std::vector<double>{1, 2, 3, 4}, c.spread},
                                   std::pair{std::vector<double>{5, 5, 5}, c.constant}}) {
      const Tcolarr a = {dataColumn(2, in)};
      std::vector<std::vector<double>> z;
      ASSERT_EQ(standardise(a, summary(a), c.m, z), "");
      ASSERT_EQ(z[0].size(), want.size());
      for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(z[0][i], want[i], 1e-14);
    }
  }
}

TEST(ClusterStandardise, ZeroDivisors) {
  std::vector<std::vector<double>> z;
  auto run = [&](Standardisation m, const std::vector<double>& v) {
    const Tcolarr a = {dataColumn(2, v)};
    return standardise(a, summary(a), m, z);
  };
  // maximum 0: shifted so that the maximum is 1
  ASSERT_EQ(run(Standardisation::MaxIs1, {-4, 0, -2}), "");
  EXPECT_EQ(z[0], (std::vector<double>{0, 1, 0.5}));
  // mean 0: 1 added
  ASSERT_EQ(run(Standardisation::MeanIs1, {-1, 1, 0}), "");
  EXPECT_EQ(z[0], (std::vector<double>{0, 2, 1}));
  // a column of zeros has no maximum to scale by
  EXPECT_EQ(run(Standardisation::MaxIs1, {0, 0, 0}), kDivideByZero);
  // a maximum far below the other values' size: no infinite values
  EXPECT_EQ(run(Standardisation::MaxIs1, {-1e308, 1e-5, 0}), kStandardisedTooLarge);
  // a small spread is a spread: z scores, not zeros (R: scale(c(1, 2, 3) * 1e-11))
  ASSERT_EQ(run(Standardisation::ZScore, {1e-11, 2e-11, 3e-11}), "");
  EXPECT_NEAR(z[0][0], -1, 1e-12);
  EXPECT_NEAR(z[0][2], 1, 1e-12);
  // a constant column far from 0 stays constant whatever its computed SD
  ASSERT_EQ(run(Standardisation::ZScore, {0.1 + 1e8, 0.1 + 1e8, 0.1 + 1e8}), "");
  EXPECT_EQ(z[0], (std::vector<double>{0, 0, 0}));
}

// -------------------------------------------------------------- distances

TEST(ClusterDistances, ZeroDivisorsAndChebyshevStart) {
  DistanceMatrix d;
  const std::vector<double> x = {1, 2, 3}, c = {4, 4, 4}, zero = {0, 0, 0};
  EXPECT_EQ(distances({x, c}, Measure::Pearson, d), kDivideByZero);
  EXPECT_EQ(distances({x, zero}, Measure::Cosine, d), kDivideByZero);
  // a constant nonzero column has an angle
  ASSERT_EQ(distances({x, c}, Measure::Cosine, d), "");
  // 1 - (1*4 + 2*4 + 3*4) / sqrt(14 * 48)
  EXPECT_NEAR(d.at(1, 0), 1 - 24 / std::sqrt(14.0 * 48.0), 1e-15);
  EXPECT_EQ(d.at(0, 0), 0);
  // identical samples are the smallest normal Double apart, not 0
  ASSERT_EQ(distances({{1, 1, 2}, {5, 5, 6}}, Measure::Chebyshev, d), "");
  EXPECT_EQ(d.at(1, 0), static_cast<double>(kStartMax));
  EXPECT_GT(d.at(1, 0), 0);
  EXPECT_EQ(d.at(2, 0), 1);
  // squares beyond the Double range
  EXPECT_EQ(distances({{1e200, -1e200, 0}, {0, 0, 0}}, Measure::SquaredEuclidean, d),
            kDistanceTooLarge);
}

// -------------------------------------------------------------- agglomerate

TEST(ClusterMerge, SmallExamples) {
  // two items: one merge, label 3
  auto two = agglomerate(matrix({{0, 0}, {1.23456, 0}}), Linkage::Average, 4);
  ASSERT_EQ(two.size(), 1u);
  EXPECT_EQ(two[0].label, 3);
  EXPECT_EQ(two[0].first, 1);
  EXPECT_EQ(two[0].second, 2);
  EXPECT_EQ(numtext(two[0].height), "1.2346");
  EXPECT_EQ(members(two, 2, 0), (std::vector<int>{1, 2}));

  // three items at distance 1: (1, 2) -> 4, then (3, 4) -> 5 with members 3, 1, 2
  for (Linkage l : {Linkage::Average, Linkage::Single, Linkage::Complete}) {
    auto m = agglomerate(matrix({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}), l, 4);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].first, 1);
    EXPECT_EQ(m[0].second, 2);
    EXPECT_EQ(m[1].first, 3);
    EXPECT_EQ(m[1].second, 4);
    EXPECT_EQ(members(m, 3, 1), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(m[1].height, 1);
  }

  // 1 and 2 at 0.5, 3 at 2 and 2.4 from them
  const struct {
    Linkage l;
    const char* h;
  } lk[] = {{Linkage::Single, "2"}, {Linkage::Complete, "2.4"}, {Linkage::Average, "2.2"}};
  for (const auto& c : lk) {
    auto m = agglomerate(matrix({{0, 0, 0}, {0.5, 0, 0}, {2, 2.4, 0}}), c.l, 4);
    EXPECT_EQ(numtext(m[0].height), "0.5");
    EXPECT_EQ(numtext(m[1].height), c.h);
  }

  // four items with d(2, 4) = d(1, 3) smallest: 1 and 3 first
  auto four = agglomerate(
      matrix({{0, 0, 0, 0}, {5, 0, 0, 0}, {1, 6, 0, 0}, {7, 1, 8, 0}}), Linkage::Single, 4);
  EXPECT_EQ(four[0].first, 1);
  EXPECT_EQ(four[0].second, 3);
  EXPECT_EQ(four[1].first, 2);
  EXPECT_EQ(four[1].second, 4);
}

TEST(ClusterMerge, IdenticalChebyshevSamples) {
  // complete linkage finds no distance beyond its start: 0; single and
  // average keep the tiny distance; every height shows 0
  DistanceMatrix d;
  ASSERT_EQ(distances({{1, 1, 4}, {2, 2, 9}}, Measure::Chebyshev, d), "");
  EXPECT_EQ(agglomerate(d, Linkage::Complete, 4)[0].linkage, 0);
  EXPECT_EQ(agglomerate(d, Linkage::Single, 4)[0].linkage, static_cast<double>(kStartMax));
  EXPECT_EQ(agglomerate(d, Linkage::Average, 4)[0].linkage, static_cast<double>(kStartMax));
  for (Linkage l : {Linkage::Average, Linkage::Single, Linkage::Complete})
    EXPECT_EQ(numtext(agglomerate(d, l, 4)[0].height), "0");
}

// The merges kept from pass to pass equal, bit for bit, the merges of
// recomputing every linkage: random typed data (Euclidean) and integer data
// full of ties (Manhattan).
TEST(ClusterMerge, KeptLinkagesEqualRecomputed) {
  std::mt19937 gen(5);
  std::normal_distribution<double> nd(0, 3);
  std::uniform_int_distribution<int> ud(0, 3);
  std::vector<std::vector<double>> typed(4, std::vector<double>(70)), ints(3, std::vector<double>(60));
  for (auto& c : typed)
    for (double& x : c) x = std::round(nd(gen) * 100) / 100;
  for (auto& c : ints)
    for (double& x : c) x = ud(gen);
  for (const auto& [z, m] : {std::pair{typed, Measure::Euclidean}, std::pair{ints, Measure::Manhattan}}) {
    DistanceMatrix d;
    ASSERT_EQ(distances(z, m, d), "");
    for (Linkage l : {Linkage::Average, Linkage::Single, Linkage::Complete}) {
      SCOPED_TRACE(static_cast<int>(l) * 10 + static_cast<int>(m));
      const auto fast = agglomerate(d, l, 4), slow = recomputing(d, l, 4);
      ASSERT_EQ(fast.size(), slow.size());
      for (size_t s = 0; s < fast.size(); ++s) {
        ASSERT_EQ(fast[s].first, slow[s].first) << s;
        ASSERT_EQ(fast[s].second, slow[s].second) << s;
        ASSERT_EQ(std::memcmp(&fast[s].linkage, &slow[s].linkage, sizeof(double)), 0) << s;
      }
    }
  }
}

// Many small inputs full of ties (integer and half-integer distances, equal
// averages such as 1/3 and 2/6) and inputs of inexact sums (distances of
// many digits, so that the sums carry low parts): the merges of the
// present agglomeration equal the previous one's and the recomputing one's,
// in order, under all three linkages.
TEST(ClusterMerge, RandomInputsEqualPreviousAlgorithm) {
  std::mt19937 gen(2024);
  int compared = 0;
  for (int trial = 0; trial < 600; ++trial) {
    const int N = 2 + static_cast<int>(gen() % 45);
    const int kind = trial % 4;
    DistanceMatrix d;
    d.n = N;
    d.diag.assign(N, 0);
    d.lower.resize(static_cast<size_t>(N) * (N - 1) / 2);
    std::uniform_int_distribution<int> small(0, kind == 0 ? 2 : 5);
    std::uniform_real_distribution<double> wide(0, 10);
    for (double& x : d.lower) {
      switch (kind) {
        case 0: x = small(gen); break;                                   // 0, 1, 2
        case 1: x = small(gen) * 0.5; break;                             // halves
        case 2: x = small(gen) == 0 ? 1.0 / 3 : wide(gen); break;        // some equal
        default: x = wide(gen) * 1e-3 + std::round(wide(gen)) * 1e5; break;  // inexact sums
      }
    }
    // items with equal rows too: copy one item's distances onto another
    if (kind == 1 && N > 4) {
      for (int j = 0; j < N; ++j)
        if (j != 1 && j != 3) d.lower[DistanceMatrix::index(std::max(3, j), std::min(3, j))] =
            d.at(1, j);
      d.lower[DistanceMatrix::index(3, 1)] = 0;
    }
    for (Linkage l : {Linkage::Average, Linkage::Single, Linkage::Complete}) {
      SCOPED_TRACE("trial " + std::to_string(trial) + " linkage " + std::to_string(static_cast<int>(l)));
      const auto now = agglomerate(d, l, 4), before = previousAgglomerate(d, l, 4);
      ASSERT_EQ(now.size(), before.size());
      for (size_t s = 0; s < now.size(); ++s) {
        ASSERT_EQ(now[s].label, before[s].label) << s;
        ASSERT_EQ(now[s].first, before[s].first) << s;
        ASSERT_EQ(now[s].second, before[s].second) << s;
        ASSERT_EQ(now[s].size, before[s].size) << s;
        ASSERT_EQ(std::memcmp(&now[s].linkage, &before[s].linkage, sizeof(double)), 0) << s;
        ASSERT_EQ(now[s].height, before[s].height) << s;
      }
      if (N <= 20) {
        const auto slow = recomputing(d, l, 4);
        for (size_t s = 0; s < now.size(); ++s) {
          ASSERT_EQ(now[s].first, slow[s].first) << s;
          ASSERT_EQ(now[s].second, slow[s].second) << s;
          ASSERT_EQ(std::memcmp(&now[s].linkage, &slow[s].linkage, sizeof(double)), 0) << s;
        }
      }
      ++compared;
    }
  }
  EXPECT_EQ(compared, 1800);

  // Larger samples of small integers (whole and half distances, many rows
  // equally far from each other, equal averages of different counts) and of
  // one decimal: samples of 2 to 4 values under every sample measure and
  // every linkage, from a few dozen items to several hundred.
  const struct {
    int n, k, top;   // samples, values per sample, values 0 .. top (0: one decimal)
  } sizes[] = {{60, 2, 2}, {150, 3, 3}, {300, 2, 4}, {300, 4, 1}, {500, 3, 0}, {700, 2, 6}};
  int larger = 0;
  for (const auto& c : sizes) {
    std::vector<std::vector<double>> z(c.k, std::vector<double>(c.n));
    std::uniform_int_distribution<int> value(0, c.top);
    std::normal_distribution<double> nd(0, 1);
    for (auto& col : z)
      for (double& x : col) x = c.top > 0 ? value(gen) : std::round(nd(gen) * 10) / 10;
    for (Measure m : {Measure::Euclidean, Measure::SquaredEuclidean, Measure::Manhattan,
                      Measure::Chebyshev}) {
      DistanceMatrix d;
      ASSERT_EQ(distances(z, m, d), "");
      for (Linkage l : {Linkage::Average, Linkage::Single, Linkage::Complete}) {
        SCOPED_TRACE("n " + std::to_string(c.n) + " k " + std::to_string(c.k) + " measure " +
                     std::to_string(static_cast<int>(m)) + " linkage " +
                     std::to_string(static_cast<int>(l)));
        const auto now = agglomerate(d, l, 4), before = previousAgglomerate(d, l, 4);
        ASSERT_EQ(now.size(), before.size());
        for (size_t s = 0; s < now.size(); ++s) {
          ASSERT_EQ(now[s].first, before[s].first) << s;
          ASSERT_EQ(now[s].second, before[s].second) << s;
          ASSERT_EQ(now[s].size, before[s].size) << s;
          ASSERT_EQ(std::memcmp(&now[s].linkage, &before[s].linkage, sizeof(double)), 0) << s;
        }
        ++larger;
      }
    }
  }
  EXPECT_EQ(larger, 6 * 4 * 3);
}

// A larger input, where most clusters are merged ones and their sums' low
// parts live in the entries of slots that have gone.
TEST(ClusterMerge, LargerInputEqualsPreviousAlgorithm) {
  std::mt19937 gen(77);
  std::normal_distribution<double> nd(0, 1);
  std::vector<std::vector<double>> z(5, std::vector<double>(400));
  for (auto& c : z)
    for (double& x : c) x = std::round(nd(gen) * 10) / 10;   // one decimal: ties
  for (Measure m : {Measure::Euclidean, Measure::Manhattan, Measure::Chebyshev}) {
    DistanceMatrix d;
    ASSERT_EQ(distances(z, m, d), "");
    for (Linkage l : {Linkage::Average, Linkage::Single, Linkage::Complete}) {
      SCOPED_TRACE(static_cast<int>(l) * 10 + static_cast<int>(m));
      const auto now = agglomerate(d, l, 4), before = previousAgglomerate(d, l, 4);
      ASSERT_EQ(now.size(), before.size());
      for (size_t s = 0; s < now.size(); ++s) {
        ASSERT_EQ(now[s].first, before[s].first) << s;
        ASSERT_EQ(now[s].second, before[s].second) << s;
        ASSERT_EQ(std::memcmp(&now[s].linkage, &before[s].linkage, sizeof(double)), 0) << s;
      }
    }
  }
}

TEST(ClusterMerge, HeightsMatchR) {
  const std::vector<std::string> singleRaw = {"1.5786", "1.5865", "1.6856", "1.7413", "1.7619", "1.7774", "1.7899", "2.0634", "2.0675", "2.084", "2.1458", "2.3634", "2.437", "2.4453", "2.5361", "2.5591", "2.6219", "2.8196", "2.9024", "3.0951", "3.3481", "3.575", "4.029", "4.1051", "4.5982", "4.6979", "4.9093", "5.9189", "6.1402", "6.2623"};
  const std::vector<std::string> completeRaw = {"1.5786", "1.5865", "1.7413", "1.7619", "1.7863", "1.7899", "2.0675", "2.084", "2.1458", "2.3027", "2.4879", "2.5879", "2.6464", "3.7842", "4.1135", "4.1653", "4.1826", "4.8134", "5.5149", "6.1402", "6.7443", "7.0972", "7.3721", "8.9541", "9.0874", "9.7124", "10.5309", "10.9387", "18.3861", "25.738"};
  const std::vector<std::string> averageRaw = {"1.5786", "1.5865", "1.7359", "1.7413", "1.7619", "1.7899", "2.0675", "2.084", "2.1326", "2.1458", "2.1831", "2.5166", "2.5417", "3.4086", "3.4396", "3.4793", "3.6475", "3.9213", "4.4278", "5.1053", "5.6869", "6.0586", "6.1402", "6.2526", "7.0972", "7.5676", "8.0462", "8.5794", "10.3067", "11.9296"};
  const std::vector<std::string> singleZ = {"0.8228", "0.8973", "0.9228", "0.933", "1.0226", "1.039", "1.1513", "1.1673", "1.2857", "1.2878", "1.3671", "1.4351", "1.5289", "1.5425", "1.5582", "1.5731", "1.578", "1.6419", "1.643", "1.6908", "1.6919", "1.7061", "1.8023", "1.8039", "2.1301", "2.1821", "2.3524", "2.413", "3.1716", "3.9325"};
  const std::vector<std::string> completeZ = {"0.8228", "0.8973", "0.9228", "0.933", "1.039", "1.1513", "1.2857", "1.3671", "1.3995", "1.5425", "1.6908", "1.7755", "1.7821", "1.7879", "1.856", "2.031", "2.2176", "2.5349", "2.5536", "2.6024", "3.1053", "3.1611", "3.2095", "3.869", "4.5679", "4.5938", "5.7304", "5.9057", "6.755", "7.3514"};
  const std::vector<std::string> averageZ = {"0.8228", "0.8973", "0.9228", "0.933", "1.039", "1.1513", "1.211", "1.2857", "1.3345", "1.506", "1.5425", "1.6402", "1.6908", "1.7155", "1.856", "1.8685", "1.9722", "2.0457", "2.0511", "2.2768", "2.42", "2.6238", "2.64", "3.0637", "3.1053", "3.4194", "3.5308", "4.0607", "4.7896", "5.593"};
  const std::vector<std::string> averageManhattan = {"3.07", "3.09", "3.3", "3.37", "3.6", "3.64", "3.695", "3.7", "4.08", "4.32", "4.48", "5.195", "5.55", "6.27", "6.7633", "6.9089", "7.3517", "7.58", "7.98", "8.34", "8.6283", "9.8214", "11.3837", "11.565", "12.7", "13.81", "15.38", "15.8184", "18.5644", "20.8107"};
  const std::vector<std::string> completeMaximum = {"0.89", "1.01", "1.12", "1.14", "1.37", "1.5", "1.56", "1.7", "1.74", "1.8", "1.94", "2", "2.18", "2.8", "2.88", "2.9", "2.99", "3.8", "4.22", "4.99", "5.2", "5.3", "5.7", "6.07", "6.4", "7.73", "8.46", "11.8", "15.5", "24.79"};
  const std::vector<std::string> averageSquared = {"2.4921", "2.5169", "3.016", "3.032", "3.1042", "3.2038", "4.2745", "4.3432", "4.6046", "4.6743", "4.7802", "6.3383", "6.4714", "11.9303", "11.9499", "12.4636", "13.8303", "16.0647", "19.714", "28.509", "32.9943", "37.702", "39.854", "40.3579", "50.3704", "60.0493", "65.0435", "75.5643", "114.9682", "163.7601"};
  const std::vector<std::string> singleCor = {"0.2501", "0.3871", "0.4493", "0.5012", "0.6299", "0.6545"};
  const std::vector<std::string> completeCor = {"0.2501", "0.3871", "0.6299", "0.873", "1.1613", "1.3185"};
  const std::vector<std::string> averageCor = {"0.2501", "0.3871", "0.6299", "0.6676", "0.9131", "0.9522"};
  const struct {
    const char* name;
    bool variables;
    Standardisation s;
    Measure m;
    Linkage l;
    const std::vector<std::string>& want;
  } cases[] = {
      {"single dist(x)", false, Standardisation::None, Measure::Euclidean, Linkage::Single, singleRaw},
      {"complete dist(x)", false, Standardisation::None, Measure::Euclidean, Linkage::Complete, completeRaw},
      {"average dist(x)", false, Standardisation::None, Measure::Euclidean, Linkage::Average, averageRaw},
      {"single dist(scale(x))", false, Standardisation::ZScore, Measure::Euclidean, Linkage::Single, singleZ},
      {"complete dist(scale(x))", false, Standardisation::ZScore, Measure::Euclidean, Linkage::Complete, completeZ},
      {"average dist(scale(x))", false, Standardisation::ZScore, Measure::Euclidean, Linkage::Average, averageZ},
      {"average manhattan", false, Standardisation::None, Measure::Manhattan, Linkage::Average, averageManhattan},
      {"complete maximum", false, Standardisation::None, Measure::Chebyshev, Linkage::Complete, completeMaximum},
      {"average dist(x)^2", false, Standardisation::None, Measure::SquaredEuclidean, Linkage::Average, averageSquared},
      {"single 1 - cor(x)", true, Standardisation::None, Measure::Pearson, Linkage::Single, singleCor},
      {"complete 1 - cor(x)", true, Standardisation::None, Measure::Pearson, Linkage::Complete, completeCor},
      {"average 1 - cor(x)", true, Standardisation::ZScore, Measure::Pearson, Linkage::Average, averageCor},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReportEnv env;
    Options o;
    o.variables = c.variables;
    o.standardisation = c.s;
    o.measure = c.m;
    o.linkage = c.l;
    const Result r = analyse(regionColumns(), regionNames(), title, o, env);
    ASSERT_TRUE(r.report.ok) << r.report.message;
    EXPECT_EQ(sortedHeights(r.merges), c.want);
  }
}

// ------------------------------------------------------------- dendrogram

TEST(ClusterDendrogram, ThreeSamples) {
  // 1 and 2 merge first (4 at h4), then 3 with 4 (5 at h5)
  const auto m = agglomerate(matrix({{0, 0, 0}, {0.5, 0, 0}, {2, 2.4, 0}}), Linkage::Single, 4);
  const Dendrogram d = dendrogram(m, 3, {"甲", "乙", "丙"});
  EXPECT_EQ(d.order, (std::vector<int>{0, 1}));
  EXPECT_EQ(d.leafItem, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(d.leafLabel, (std::vector<std::string>{"甲", "乙", "丙"}));
  EXPECT_EQ(d.mergePos, (std::vector<double>{1.5, 2.25}));
  EXPECT_EQ(d.top, 2);
  const std::vector<std::vector<double>> want = {{1, 0, 1, 0.5}, {2, 0, 2, 0.5}, {1, 0.5, 2, 0.5},
                                                 {3, 0, 3, 2},   {1.5, 0.5, 1.5, 2}, {3, 2, 1.5, 2}};
  ASSERT_EQ(d.segments.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    const Segment& s = d.segments[i];
    EXPECT_EQ((std::vector<double>{s.pos0, s.h0, s.pos1, s.h1}), want[i]) << i;
  }
}

// Every cluster's leaves stand side by side, so no lines cross; each merge
// stands between its children at its height.
TEST(ClusterDendrogram, LeavesOfEveryClusterAdjacent) {
  ReportEnv env;
  Options o;
  const Result r = analyse(regionColumns(), regionNames(), title, o, env);
  const Dendrogram& d = r.dendro;
  const int N = 31;
  ASSERT_EQ(d.leafItem.size(), static_cast<size_t>(N));
  std::vector<int> pos(N + 1, 0);
  for (int p = 0; p < N; ++p) pos[d.leafItem[p]] = p + 1;
  for (int i = 1; i <= N; ++i) EXPECT_GT(pos[i], 0);
  for (int p = 0; p < N; ++p) EXPECT_EQ(d.leafLabel[p], kRegionNames[d.leafItem[p] - 1]);
  for (int c = 0; c < N - 1; ++c) {
    const auto mem = members(r.merges, N, c);
    int lo = N + 1, hi = 0;
    for (int it : mem) {
      lo = std::min(lo, pos[it]);
      hi = std::max(hi, pos[it]);
    }
    EXPECT_EQ(hi - lo + 1, static_cast<int>(mem.size())) << c;
    EXPECT_GE(d.mergePos[c], lo);
    EXPECT_LE(d.mergePos[c], hi);
  }
  EXPECT_EQ(d.segments.size(), static_cast<size_t>(3 * (N - 1)));
  EXPECT_EQ(d.top, d.mergeHeight.back());
}

// ----------------------------------------------------------------- report

TEST(ClusterReport, StepsTableDetailsAndNote) {
  const Tcolarr cols = {dataColumn(2, {0, 0.3, 2}), dataColumn(4, {0, 0.4, 1.2})};
  ReportEnv env;
  env.example_note = "<p>例</p>";
  Options o;
  o.linkage = Linkage::Single;
  const std::string head = env.html_head();
  Result r = analyse(cols, {"a", "b", "c"}, title, o, env);
  ASSERT_TRUE(r.report.ok);
  // d(a,b) = 0.5, d(a,c) = sqrt(4 + 1.44) = 2.3324, d(b,c) = sqrt(2.89 + 0.64) = 1.8788
  const std::string steps =
      ReportEnv::table_open_99() + "<br>聚类步骤<br>" +
      "<tr><td>步骤</td><td>新类群号</td><td>距离水平</td><td>新类包含的子群号</td><td>包含的样品编号</td></tr>"
      "<tr><td>1</td><td>4</td><td>0.5</td><td>1,2</td><td style=\"text-align:left;\">1,2</td></tr>"
      "<tr><td>2</td><td>5</td><td>1.8788</td><td>3,4</td><td style=\"text-align:left;\">3,1,2</td></tr>"
      "</table><br>已生成统计图，可以从统计图功能中折线图修改样式。<br><br><p>例</p></table></body></html>";
  EXPECT_EQ(r.report.html, head + steps);
  EXPECT_TRUE(env.example_note.empty());

  // details: standardised data (samples as rows, with their names) and the
  // distances (by hand: sqrt(0.15^2 + (1/3)^2) = 0.36553, sqrt(2),
  // sqrt(0.85^2 + (2/3)^2) = 1.08025); the variable names come from each
  // column's own number
  o.details = true;
  o.standardisation = Standardisation::Range0To1;
  r = analyse(cols, {"a", "b", "c"}, title, o, env);
  ASSERT_TRUE(r.report.ok);
  const std::string& h = r.report.html;
  for (const char* s : {"<br>标准化后数据<br><tr><td>&nbsp;</td><td>1-X1</td><td>2-X3</td></tr>",
                        "<tr><td>2-b</td><td>0.15</td><td>0.3333</td></tr>",
                        "<br>类间距离<br><tr><td>&nbsp;</td><td>1-a</td><td>2-b</td><td>3-c</td></tr>",
                        "<tr><td>1-a</td><td>0</td><td>0.3655</td><td>1.4142</td></tr>"})
    EXPECT_NE(h.find(s), std::string::npos) << s;
  EXPECT_LT(h.find("类间距离"), h.find("聚类步骤"));

  // variables: named by their titles, "C" + number when untitled
  o = Options();
  o.variables = true;
  o.measure = Measure::Cosine;
  o.details = true;
  r = analyse({dataColumn(2, {1, 2, 3}), dataColumn(5, {2, 1, 4}), dataColumn(9, {1, 1, 1})}, {"a", "b", "c"},
              title, o, env);
  ASSERT_TRUE(r.report.ok);
  EXPECT_NE(r.report.html.find("<td>包含的变量编号</td>"), std::string::npos);
  EXPECT_NE(r.report.html.find("<td>1-X1</td><td>2-X4</td><td>3-C9</td>"), std::string::npos);
  EXPECT_EQ(r.dendro.leafLabel.size(), 3u);
}

// The distance table is printed whatever the number of items: 101 and 300
// samples give N x N distances, each the Euclidean distance of the
// values (the textbook formula, worked out here from the data), and no note
// in its place.
TEST(ClusterReport, LargeDistanceTablePrintedWhole) {
  for (int N : {101, 300}) {
    std::vector<double> a, b;
    std::vector<std::string> names;
    for (int i = 0; i < N; ++i) {
      a.push_back(i % 7);
      b.push_back(i % 5 + 0.5 * i);
      names.push_back("s" + std::to_string(i + 1));
    }
    ReportEnv env;
    Options o;
    o.details = true;
    const Result r = analyse({dataColumn(2, a), dataColumn(3, b)}, names, title, o, env);
    ASSERT_TRUE(r.report.ok);
    const std::string& h = r.report.html;
    EXPECT_EQ(h.find("从略"), std::string::npos) << N;
    const size_t table = h.find("<br>类间距离<br>");
    ASSERT_NE(table, std::string::npos) << N;
    const size_t end = h.find("</table>", table);
    const std::string t = h.substr(table, end - table);
    // a header row and N rows of a name and N distances
    size_t rows = 0, cells = 0;
    for (size_t at = t.find("<tr>"); at != std::string::npos; at = t.find("<tr>", at + 1)) ++rows;
    for (size_t at = t.find("<td>"); at != std::string::npos; at = t.find("<td>", at + 1)) ++cells;
    EXPECT_EQ(rows, static_cast<size_t>(N + 1)) << N;
    EXPECT_EQ(cells, static_cast<size_t>((N + 1) * (N + 1))) << N;
    const std::string last = "<tr><td>" + std::to_string(N) + "-s" + std::to_string(N) + "</td><td>";
    EXPECT_NE(t.find(last), std::string::npos) << N;
    // the distance of the first and the last sample, as the table lists it
    const size_t firstRow = t.find("<tr><td>1-s1</td>");
    ASSERT_NE(firstRow, std::string::npos);
    size_t cell = firstRow + std::string("<tr><td>1-s1</td>").size();
    for (int j = 1; j < N; ++j) cell = t.find("<td>", cell + 1);
    const size_t close = t.find("</td>", cell);
    const std::string shown = t.substr(cell + 4, close - cell - 4);
    // no standardisation by default: the Euclidean distance of the values
    const double d = std::hypot(a[N - 1] - a[0], b[N - 1] - b[0]);
    double value = -1;
    std::from_chars(shown.data(), shown.data() + shown.size(), value);
    EXPECT_NEAR(value, d, 0.5e-4) << N << " " << shown;

    // written later (off the window's thread): the same report, and at once
    // its top as a document of its own, the standardised data whole (the
    // example's note goes with the whole report, once)
    ReportEnv later;
    later.example_note = "<p>例</p>";
    env.example_note = "<p>例</p>";
    const Result at = analyse({dataColumn(2, a), dataColumn(3, b)}, names, title, o, env);
    const std::string& direct = at.report.html;
    o.restLater = true;
    const Result w = analyse({dataColumn(2, a), dataColumn(3, b)}, names, title, o, later);
    ASSERT_TRUE(w.report.ok && w.whole) << N;
    // (none of these distances can be too large: they are worked out later too)
    EXPECT_TRUE(w.distancesLater) << N;
    EXPECT_TRUE(later.example_note.empty());
    // the merges and the dendrogram come with the whole report
    const Result rest = w.whole();
    const std::string& whole = rest.report.html;
    EXPECT_EQ(whole, direct) << N;
    ASSERT_EQ(rest.merges.size(), at.merges.size()) << N;
    for (size_t i = 0; i < at.merges.size(); ++i) {
      EXPECT_EQ(rest.merges[i].label, at.merges[i].label);
      EXPECT_EQ(rest.merges[i].height, at.merges[i].height);
    }
    EXPECT_EQ(rest.dendro.leafLabel, at.dendro.leafLabel) << N;
    EXPECT_EQ(rest.dendro.mergePos, at.dendro.mergePos) << N;
    const std::string& top = w.report.html;
    const size_t cut = whole.find("<br>类间距离<br>");
    ASSERT_NE(cut, std::string::npos);
    const size_t tableStart = whole.rfind("<table", cut);
    EXPECT_EQ(top, whole.substr(0, tableStart) + "</body></html>") << N;
    EXPECT_NE(top.find("<tr><td>" + std::to_string(N) + "-s" + std::to_string(N) + "</td>"), std::string::npos);
  }
}

// Made later, a clustering of samples whose distances could be too large
// (two samples too far apart for some measure) works them out at once all
// the same, and is refused at once, whatever the measure; samples nearer
// each other leave their distances to the rest, which is the same report.
TEST(ClusterReport, MadeLaterRefusesSamplesTooFarApartAtOnce) {
  const std::vector<std::string> names = {"a", "b", "c", "d"};
  const std::vector<double> far = {0.9e300, -0.9e300, 0, 1}, near = {1, 4, 2, 8}, other = {3, 1, 4, 1};
  for (const Measure m : {Measure::Euclidean, Measure::SquaredEuclidean, Measure::Manhattan, Measure::Chebyshev}) {
    Options o;
    o.measure = m;
    o.details = true;
    o.restLater = true;
    ReportEnv env;
    const Result refused = analyse({dataColumn(2, far), dataColumn(3, other)}, names, title, o, env);
    EXPECT_FALSE(refused.report.ok) << static_cast<int>(m);
    EXPECT_EQ(refused.report.message, kDistanceTooLarge) << static_cast<int>(m);
    EXPECT_FALSE(refused.whole) << static_cast<int>(m);
    const Result later = analyse({dataColumn(2, near), dataColumn(3, other)}, names, title, o, env);
    ASSERT_TRUE(later.report.ok && later.whole) << static_cast<int>(m);
    EXPECT_TRUE(later.distancesLater) << static_cast<int>(m);
    o.restLater = false;
    const Result atOnce = analyse({dataColumn(2, near), dataColumn(3, other)}, names, title, o, env);
    EXPECT_EQ(later.whole().report.html, atOnce.report.html) << static_cast<int>(m);
  }
}

// The rest of a clustering made later, on a thread working for a
// computation that is told to stop at some point of it (the distances, the
// merges, the distance table of 16 million cells): it stops within a second,
// by zstop::Stopped.  Unstopped, it runs for seconds more.
TEST(ClusterReport, MadeLaterStopsWhenToldTo) {
  const int N = 4000;
  std::vector<double> a, b;
  std::vector<std::string> names;
  for (int i = 0; i < N; ++i) {
    a.push_back((i * 37) % 101 * 0.13);
    b.push_back(i % 17 + 0.25 * i);
    names.push_back("s" + std::to_string(i + 1));
  }
  Options o;
  o.details = true;
  o.restLater = true;
  for (int delayMs : {0, 60, 400, 1500}) {
    ReportEnv env;
    const Result w = analyse({dataColumn(2, a), dataColumn(3, b)}, names, title, o, env);
    ASSERT_TRUE(w.report.ok && w.whole);
    zstop::Flag stop{false};
    std::atomic<bool> stopped{false}, ended{false};
    std::thread t([&] {
      const zstop::Scope scope(&stop);
      try {
        w.whole();
      } catch (const zstop::Stopped&) {
        stopped = true;
      }
      ended = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    EXPECT_FALSE(ended) << delayMs;
    const auto told = std::chrono::steady_clock::now();
    stop = true;
    t.join();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - told).count();
    EXPECT_TRUE(stopped) << delayMs;
    EXPECT_LT(ms, 1000) << delayMs;
  }
}

TEST(ClusterReport, RefusalsLeaveTheNote) {
  ReportEnv env;
  env.example_note = "n";
  Options o;
  o.variables = true;
  o.measure = Measure::Pearson;
  const Result r = analyse({dataColumn(2, {1, 2, 3}), dataColumn(3, {7, 7, 7})}, {}, title, o, env);
  EXPECT_FALSE(r.report.ok);
  EXPECT_EQ(r.report.message, kDivideByZero);
  EXPECT_EQ(env.example_note, "n");
  EXPECT_TRUE(r.merges.empty());
}

// The memory a clustering is weighed by before it is computed, against the
// peaks measured in the window (resident memory beyond what it held before
// the click, its report scrolled through and its dendrogram shown; samples
// of two values, test_dec 4).  Each estimate covers its peak and is not far
// above it: the report with details grows with the square of the samples,
// several times the distances, and without details it is the distances'
// triangle and a small steps table, unless the merges chain.
TEST(ClusterSize, EstimateCoversMeasuredPeaks) {
  const double MB = 1024.0 * 1024.0;
  auto chained = [](long long n) { return n * (n + 1) / 2 - 1; };
  const struct {
    int n;
    bool details;
    long long members;   // -1: an even tree, not known before the merges
    double peakMB;
  } cases[] = {
      {1000, true, -1, 53.0},   {2000, true, -1, 209.0},  {4000, true, -1, 829.1},
      {1000, false, -1, 8.8},   {2000, false, -1, 15.8},  {4000, false, -1, 62.9},
      {8000, false, -1, 247.8}, {100, true, -1, 9.3},     {300, true, -1, 19.7},
      // single linkage of x = i * i: each merge takes one more sample
      {1000, false, chained(1000), 29.0}, {2000, false, chained(2000), 99.2},
      {3000, false, chained(3000), 174.9}, {4000, false, chained(4000), 307.9},
  };
  for (const auto& c : cases) {
    Size s;
    s.items = c.n;
    s.values = 2;
    s.details = c.details;
    s.decimals = 4;
    s.members = c.members;
    const double need = bytesNeeded(s) / MB;
    EXPECT_GE(need, c.peakMB) << c.n << " " << c.details << " " << c.members;
    EXPECT_LE(need, 1.4 * c.peakMB + 16) << c.n << " " << c.details << " " << c.members;
  }
  // growth with the square of the samples, with and without details
  for (const bool details : {true, false}) {
    Size s;
    s.values = 2;
    s.details = details;
    s.items = 8000;
    const double big = bytesNeeded(s);
    s.items = 16000;
    const double ratio = bytesNeeded(s) / big;
    EXPECT_GT(ratio, 3.6) << details;
    EXPECT_LT(ratio, 4.1) << details;
  }
  // without details, a tenth of the need with them, or less
  Size with;
  with.items = 4000;
  with.values = 2;
  with.details = true;
  Size without = with;
  without.details = false;
  EXPECT_LT(bytesNeeded(without) * 10, bytesNeeded(with));
  // more decimals, longer figures: a larger report
  Size more = with;
  more.decimals = 10;
  EXPECT_GT(bytesNeeded(more), bytesNeeded(with) * 1.2);
}

// The refusal names the samples or variables, the memory needed and free,
// and what is enough: unticking the details, or else fewer items.
TEST(ClusterSize, RefusalSaysWhatToDo) {
  Size s;
  s.items = 4000;
  s.values = 2;
  s.details = true;
  Size plain = s;
  plain.details = false;
  const double MB = 1024.0 * 1024.0;
  const double between = (bytesNeeded(s) + bytesNeeded(plain)) / 2;
  setLimitsForTest(0, std::floor(between / MB) * MB);
  const std::string free = std::to_string(static_cast<long long>(std::floor(between / MB))) + "MB";
  const std::string untick = sizeRefusal(s);
  EXPECT_EQ(untick.rfind("聚类4000个样品并显示明细约需内存", 0), 0u) << untick;
  EXPECT_NE(untick.find("超过本机现有可用内存" + free + "，不能计算。请取消勾选“显示明细”后再计算。"),
            std::string::npos) << untick;
  EXPECT_EQ(sizeRefusal(plain), "");
  setLimitsForTest(0, 4 * MB);
  s.variables = plain.variables = true;
  for (const Size& v : {s, plain}) {
    const std::string fewer = sizeRefusal(v);
    EXPECT_EQ(fewer.rfind(v.details ? "聚类4000个变量并显示明细约需内存" : "聚类4000个变量约需内存", 0), 0u) << fewer;
    EXPECT_NE(fewer.find("超过本机现有可用内存4MB，不能计算。请减少变量数后再计算。"), std::string::npos) << fewer;
  }
  setLimitsForTest(0, -1);
}

}  // namespace

// ------------------------------------------------------------------ chart

#include "analyses/relations/cluster_chart.h"

namespace {

TEST(ClusterChart, DendrogramOnTheLineSeries) {
  const auto m = agglomerate(matrix({{0, 0, 0}, {0.5, 0, 0}, {2, 2.4, 0}}), Linkage::Single, 4);
  const Dendrogram d = dendrogram(m, 3, {"甲", "乙", "丙"});
  // one line: from cluster 5's middle to leaf 3 and back, to cluster 4,
  // through its leaves 1 and 2, back up and to the middle again
  const std::vector<std::pair<double, double>> path = {
      {2.25, 2}, {3, 2},     {3, 0},     {3, 2},   {1.5, 2}, {1.5, 0.5}, {1, 0.5}, {1, 0},
      {1, 0.5},  {2, 0.5},   {2, 0},     {2, 0.5}, {1.5, 0.5}, {1.5, 2}, {2.25, 2}};
  for (bool vertical : {true, false}) {
    SCOPED_TRACE(vertical);
    chart::ChartModel cm;
    cm.clearSeries();
    drawDendrogram(d, vertical, cm);
    EXPECT_EQ(cm.title, "聚类分析");
    const chart::Series& s = cm[chart::kLine1];
    EXPECT_TRUE(s.active);
    EXPECT_FALSE(cm[chart::kLine2].active);
    EXPECT_FALSE(s.style.marks);
    EXPECT_FALSE(s.style.pointers);
    EXPECT_EQ(s.style.colour, chart::kBlack);
    EXPECT_EQ((vertical ? cm.bottom : cm.left).labelsFromList, true);
    EXPECT_EQ((vertical ? cm.left : cm.bottom).labelsFromList, false);
    EXPECT_EQ((vertical ? cm.left : cm.bottom).from, 0);
    ASSERT_EQ(cm.labels.size(), 3u);
    EXPECT_EQ(cm.labels[2].x, 3);
    EXPECT_EQ(cm.labels[2].text, "丙");
    ASSERT_EQ(s.points.size(), path.size());
    for (size_t i = 0; i < path.size(); ++i) {
      const double pos = vertical ? s.points[i].x : s.points[i].y;
      const double h = vertical ? s.points[i].y : s.points[i].x;
      EXPECT_EQ(pos, path[i].first) << i;
      EXPECT_EQ(h, path[i].second) << i;
    }
  }
}

// On a larger tree the line runs along the dendrogram's segments only
// (every step horizontal or vertical, on a segment) and covers each of them.
TEST(ClusterChart, LineCoversEverySegment) {
  ReportEnv env;
  Options o;
  o.linkage = Linkage::Complete;
  const Result r = analyse(regionColumns(), regionNames(), title, o, env);
  chart::ChartModel cm;
  drawDendrogram(r.dendro, true, cm);
  const std::vector<chart::ChartPoint>& pts = cm[chart::kLine1].points;
  // the interval of a step along a segment, or false when it is not on it
  auto along = [](const Segment& g, const chart::ChartPoint& a, const chart::ChartPoint& b,
                  double& lo, double& hi) {
    if (g.pos0 == g.pos1) {   // upright
      if (a.x != g.pos0 || b.x != g.pos0) return false;
      lo = std::min(a.y, b.y);
      hi = std::max(a.y, b.y);
      return lo >= std::min(g.h0, g.h1) && hi <= std::max(g.h0, g.h1);
    }
    if (a.y != g.h0 || b.y != g.h0) return false;
    lo = std::min(a.x, b.x);
    hi = std::max(a.x, b.x);
    return lo >= std::min(g.pos0, g.pos1) && hi <= std::max(g.pos0, g.pos1);
  };
  std::vector<std::vector<std::pair<double, double>>> covered(r.dendro.segments.size());
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    if (pts[i].x == pts[i + 1].x && pts[i].y == pts[i + 1].y) continue;
    bool on = false;
    for (size_t k = 0; k < r.dendro.segments.size(); ++k) {
      double lo, hi;
      if (along(r.dendro.segments[k], pts[i], pts[i + 1], lo, hi)) {
        covered[k].push_back({lo, hi});
        on = true;
      }
    }
    EXPECT_TRUE(on) << i;
  }
  for (size_t k = 0; k < covered.size(); ++k) {
    const Segment& g = r.dendro.segments[k];
    const bool upright = g.pos0 == g.pos1;
    double reach = upright ? std::min(g.h0, g.h1) : std::min(g.pos0, g.pos1);
    const double end = upright ? std::max(g.h0, g.h1) : std::max(g.pos0, g.pos1);
    std::sort(covered[k].begin(), covered[k].end());
    for (const auto& [lo, hi] : covered[k])
      if (lo <= reach) reach = std::max(reach, hi);
    EXPECT_EQ(reach, end) << k;
  }
}

}  // namespace
