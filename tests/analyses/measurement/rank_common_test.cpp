// Ranking routines: the value sort against std::sort, pooled ranks against
// ranks counted by hand and by R's rank().
#include "analyses/measurement/rank_common.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace {

TEST(RankCommon, SortedCopyMatchesStdSort) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(-1e6, 1e6);
  const double specials[] = {0.0, -0.0, 1e-300, -1e-300, std::numeric_limits<double>::denorm_min(),
                             -std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                             1.5, -1.5, 2.0};
  for (size_t n : {0u, 1u, 5u, 255u, 256u, 1000u, 70000u}) {
    std::vector<double> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = (i % 7 == 0) ? specials[i % 10] : std::round(u(rng)) / 8;
    std::vector<double> expect = v, out, scratch;
    std::sort(expect.begin(), expect.end());
    rankc::sortedCopy(v, out, scratch);
    ASSERT_EQ(out.size(), n);
    for (size_t i = 0; i < n; ++i) EXPECT_EQ(out[i], expect[i]) << n << " at " << i;
  }
}

// Columns of typed decimals (sorted by their digits) sort to the same values,
// bit for bit, as std::sort gives them with -0 taken as 0; a column with a -0
// or a sum of decimals among its values is still sorted right.
TEST(RankCommon, SortedCopyOfDecimalColumns) {
  std::mt19937_64 rng(17);
  std::normal_distribution<double> nd(50, 10);
  for (int kind = 0; kind < 5; ++kind) {
    for (size_t n : {256u, 1000u, 100000u}) {
      std::vector<double> v(n);
      for (size_t i = 0; i < n; ++i) {
        const double cents = std::round(nd(rng) * 100);
        v[i] = kind == 1 ? std::round(cents / 10) / 10 : cents / 100;   // two or one decimal
        if (kind == 2) v[i] = -v[i];
        if (kind == 3 && i % 100 == 7) v[i] = -0.0;
        if (kind == 4 && i % 100 == 7) v[i] = 0.1 + 0.2;
      }
      std::vector<double> expect = v, out, scratch;
      for (double& x : expect) x = x == 0 ? 0.0 : x;
      std::sort(expect.begin(), expect.end());
      rankc::sortedCopy(v, out, scratch);
      ASSERT_EQ(out.size(), n);
      for (size_t i = 0; i < n; ++i) {
        ASSERT_EQ(out[i], expect[i]) << kind << " " << n << " at " << i;
        ASSERT_EQ(std::signbit(out[i]), std::signbit(expect[i])) << kind << " " << n << " at " << i;
      }
    }
  }
}

TEST(RankCommon, PoolRankByHand) {
  struct Case {
    std::vector<std::vector<double>> groups;
    std::vector<long double> sums;
    long double tieSum;
    bool anyTie;
  };
  const Case cases[] = {
      // 1 2 2 | 2 3: ranks 1, 3, 3 | 3, 5
      {{{1, 2, 2}, {2, 3}}, {7, 8}, 24, true},
      // no ties
      {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {6, 15, 24}, 0, false},
      // 0 and -0 are the same value: ranks 1.5, 1.5 | 3
      {{{0.0}, {-0.0, 1}}, {1.5, 4.5}, 6, true},
      // R: rank(c(2.4,3.1,2.9,3.5,2.9, 3.8,4.1,3.5,4.6, 2.1,2.6,3.1,2.2,2.8,2.5))
      // summed per group: 39, 53.5, 27.5; ties (2.9 x2, 3.1 x2, 3.5 x2): 18
      {{{2.4, 3.1, 2.9, 3.5, 2.9}, {3.8, 4.1, 3.5, 4.6}, {2.1, 2.6, 3.1, 2.2, 2.8, 2.5}},
       {39, 53.5, 27.5}, 18, true},
      // an empty group takes no part
      {{{}, {5, 5, 5}}, {0, 6}, 24, true},
  };
  for (const auto& c : cases) {
    const auto r = rankc::poolRank(c.groups);
    ASSERT_EQ(r.rankSum.size(), c.sums.size());
    for (size_t g = 0; g < c.sums.size(); ++g) EXPECT_EQ(r.rankSum[g], c.sums[g]);
    EXPECT_EQ(r.tieSum, c.tieSum);
    EXPECT_EQ(r.anyTie, c.anyTie);
  }
}

// Large groups (sorted in one huge-page block) against a plain ranking of
// (value, group) pairs sorted with std::sort: a few groups (every head
// scanned) and many groups (heads kept in a heap), with empty and one-value
// groups among them.
TEST(RankCommon, SortedGroupsLargeAgainstPairs) {
  std::vector<std::vector<size_t>> layouts = {{400000, 250000, 3}};
  std::vector<size_t> many;
  for (size_t j = 0; j < 40; ++j) many.push_back(j % 7 == 3 ? 0 : j % 5 == 1 ? 1 : 2000 + 137 * j);
  layouts.push_back(many);
  std::mt19937_64 rng(11);
  std::normal_distribution<double> nd(0, 3);
  for (const auto& sizes : layouts) {
    const size_t k = sizes.size();
    std::vector<std::vector<double>> g(k);
    for (size_t j = 0; j < k; ++j) {
      g[j].resize(sizes[j]);
      for (auto& x : g[j]) x = std::round(nd(rng) * 100) / 100;   // many ties
    }
    std::vector<rankc::Span> in;
    for (const auto& v : g) in.push_back({v.data(), v.size()});
    rankc::SortedGroups sg(in);
    for (size_t j = 0; j < k; ++j) {
      std::vector<double> e = g[j];
      std::sort(e.begin(), e.end());
      ASSERT_EQ(sg[j].n, e.size());
      EXPECT_TRUE(std::equal(e.begin(), e.end(), sg[j].p));
    }
    const auto r = rankc::poolRankSorted(sg.spans());
    std::vector<std::pair<double, size_t>> all;
    for (size_t j = 0; j < k; ++j)
      for (double x : g[j]) all.push_back({x, j});
    std::sort(all.begin(), all.end());
    std::vector<long double> sums(k, 0);
    long double ties = 0;
    for (size_t i = 0; i < all.size();) {
      size_t e = i;
      while (e < all.size() && all[e].first == all[i].first) ++e;
      const long double t = e - i, rank = (i + 1 + e) / 2.0L;
      for (size_t p = i; p < e; ++p) sums[all[p].second] += rank;
      ties += t * t * t - t;
      i = e;
    }
    ASSERT_EQ(r.rankSum.size(), k);
    for (size_t j = 0; j < k; ++j) EXPECT_EQ(r.rankSum[j], sums[j]) << k << " groups, group " << j;
    EXPECT_EQ(r.tieSum, ties);
    EXPECT_EQ(r.N, static_cast<long long>(all.size()));
  }
}

TEST(RankCommon, BlockAndSignedRanks) {
  std::vector<long double> ranks;
  EXPECT_EQ(rankc::rankBlock({3, 1, 3, 2}, ranks), 6);
  EXPECT_EQ(ranks, (std::vector<long double>{3.5, 1, 3.5, 2}));
  EXPECT_EQ(rankc::rankBlock({7, 7, 7}, ranks), 24);
  EXPECT_EQ(ranks, (std::vector<long double>{2, 2, 2}));
  // +2, -2, +5 and a zero: ranks 1.5, 1.5, 3
  const auto s = rankc::signedRank({2, -2, 0, 5});
  EXPECT_EQ(s.nprime, 3);
  EXPECT_EQ(s.tplus, 4.5L);
  EXPECT_EQ(s.tminus, 1.5L);
  EXPECT_EQ(s.tieSum, 6);
}

// Long columns of differences (ranked by the bits of their magnitudes):
// the same rank sums as ranks counted by hand, with ties, zeros, both signs
// and magnitudes from the smallest extended numbers to the largest.
TEST(RankCommon, SignedRanksOfLongColumns) {
  std::mt19937_64 rng(41);
  for (int kind = 0; kind < 3; ++kind) {
    std::vector<long double> d(20000);
    for (auto& x : d) {
      const long double m = kind == 0   ? static_cast<long double>(rng() % 500) / 10
                            : kind == 1 ? std::ldexp(static_cast<long double>(rng() % 50 + 1),
                                                     static_cast<int>(rng() % 32000) - 16400)
                                        : static_cast<long double>(rng()) / 3;
      x = rng() % 2 ? m : -m;
    }
    // by hand: sort the magnitudes, give each run of equal ones its mean rank
    std::vector<std::pair<long double, bool>> m;
    for (long double x : d)
      if (x != 0) m.push_back({std::fabs(x), x > 0});
    std::sort(m.begin(), m.end());
    long double plus = 0, minus = 0, ties = 0;
    for (size_t i = 0; i < m.size();) {
      size_t j = i;
      while (j < m.size() && m[j].first == m[i].first) ++j;
      const long double t = static_cast<long double>(j - i);
      for (size_t p = i; p < j; ++p) (m[p].second ? plus : minus) += static_cast<long double>(i) + (t + 1) / 2;
      if (j - i > 1) ties += t * t * t - t;
      i = j;
    }
    const auto s = rankc::signedRank(d);
    EXPECT_EQ(s.nprime, static_cast<long long>(m.size())) << kind;
    EXPECT_EQ(s.tplus, plus) << kind;
    EXPECT_EQ(s.tminus, minus) << kind;
    EXPECT_EQ(s.tieSum, ties) << kind;
  }
}

}  // namespace
