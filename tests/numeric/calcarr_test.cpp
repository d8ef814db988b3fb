// Per-group summary; reference values from R (sum, mean, sd, var).
#include "numeric/calcarr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

namespace {
// A negative nonempty means "same as the number of values"; passing a larger one makes the two
// counts differ.
TColumn column(int col, std::vector<double> v, int nonempty = -1) {
  TColumn c;
  c.col = col;
  // The size has to be read before v is moved from below.
  c.n = static_cast<int>(v.size());
  c.nonempty = nonempty < 0 ? c.n : nonempty;
  c.v = std::move(v);
  return c;
}
}  // namespace

TEST(Calcarr1, SummaryMatchesR) {
  // Input groups count from 0 but results are stored from index 1. The first group has nonempty 6
  // and only 4 values; the expected count is 4, so the statistics must follow n.
  const Tcolarr arr = {column(2, {1.5, 2.5, 3, 10}, 6), column(7, {4}),
                       column(3, {1e9 + 0.1, 1e9 + 0.2, 1e9 + 0.4})};
  // An empty name falls back to "C" plus the column number, giving "C3", while a name of blanks is
  // kept as it is.
  const std::map<int, std::string> names = {{2, "体重"}, {3, ""}, {7, "  "}};
  Tcalcarr st;
  st.resize(3);
  st.aux1[1] = 42;  // untouched by the summary
  st.grpflag[2] = 5;
  Tcalctotal tot;
  calcarr1(arr, 3, st, tot, [&](int c) {
    auto it = names.find(c);
    return it == names.end() ? std::string() : it->second;
  });
  struct Row { int g, col; const char* title; int n; long double sum, mean, sd, var, ss, mn, mx; };
  const Row rows[] = {
      {1, 2, "体重", 4, 17, 4.25, 3.8837267325770144L, 15.083333333333334L, 45.25, 1.5, 10},
      {2, 7, "  ", 1, 4, 4, 0, 0, 0, 4, 4},
      {3, 3, "C3", 3, 3.0000000007e9L, 1.0000000002333333e9L, 0.15275249455023671L,
       0.15275249455023671L * 0.15275249455023671L, 2 * 0.15275249455023671L * 0.15275249455023671L,
       1e9 + 0.1, 1e9 + 0.4},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.g);
    EXPECT_EQ(st.colno[r.g], r.col);
    EXPECT_EQ(st.coltitle[r.g], r.title);
    EXPECT_EQ(st.valcount[r.g], r.n);
    // Doubles near 1e9 are about 1.2e-7 apart, so the third group cannot be held to a much tighter
    // absolute tolerance.
    EXPECT_NEAR((double)st.sum[r.g], (double)r.sum, 1e-6);
    EXPECT_NEAR((double)st.mean[r.g], (double)r.mean, 1e-6);
    EXPECT_NEAR((double)st.sd[r.g], (double)r.sd, 1e-9 * std::max<double>(1, r.sd));
    EXPECT_NEAR((double)st.variance[r.g], (double)r.var, 1e-9);
    // Exact equality pins the derivation: variance is the stored sd squared, and ss is (n - 1)
    // times that variance. Computing either one separately could differ in the last bits.
    EXPECT_EQ(st.variance[r.g], st.sd[r.g] * st.sd[r.g]);
    EXPECT_EQ(st.ss[r.g], (r.n - 1) * st.variance[r.g]);
    EXPECT_NEAR((double)st.ss[r.g], (double)r.ss, 1e-9);
    EXPECT_EQ(st.minval[r.g], r.mn);
    EXPECT_EQ(st.maxval[r.g], r.mx);
  }
  EXPECT_EQ(tot.totalcount, 8);
  EXPECT_NEAR((double)tot.totalsum, 17 + 4 + 3.0000000007e9, 1e-5);
  EXPECT_EQ(st.aux1[1], 42);
  EXPECT_EQ(st.grpflag[2], 5);
}

TEST(Calcarr1, EdgeCases) {
  Tcalcarr st;
  // Starting from 9 shows that the totals are reset, not added to.
  Tcalctotal tot{9, 9};
  calcarr1({}, 0, st, tot);
  EXPECT_EQ(tot.totalcount, 0);
  EXPECT_EQ(tot.totalsum, 0);
  EXPECT_TRUE(st.colno.empty());
  // k larger than the array is cut to it; arrays too short are grown.
  const Tcolarr arr = {column(1, {1, 2}), column(2, {}), column(5, {8, 9, 10})};
  calcarr1(arr, 99, st, tot);
  // This must stop the test on failure, because the lines below index up to 3.
  ASSERT_GE(st.colno.size(), 4u);
  EXPECT_EQ(st.coltitle[1], "C1");
  EXPECT_EQ(st.coltitle[3], "C5");
  // An empty group yields zeros instead of 0 / 0 and adds nothing to the totals: 2 + 0 + 3 values,
  // 3 + 27 = 30.
  EXPECT_EQ(st.valcount[2], 0);
  EXPECT_EQ(st.mean[2], 0);
  EXPECT_EQ(st.sd[2], 0);
  EXPECT_EQ(tot.totalcount, 5);
  EXPECT_EQ(tot.totalsum, 30);
  // A count larger than the values held never reads past them.
  TColumn c = column(4, {1, 2, 3});
  c.n = 10;
  calcarr1({c}, 1, st, tot);
  EXPECT_EQ(st.valcount[1], 3);
  EXPECT_EQ(st.sum[1], 6);
}

// The extremes of long columns (taken in lanes) are those of one comparison
// after another: the first of equal extremes (0 before -0 or the reverse),
// NaN values passed over, and only the first n values looked at.
TEST(ColumnExtremes, LongColumnsAsOneByOne) {
  auto oneByOne = [](const std::vector<double>& v, int n, double& lo, double& hi) {
    lo = hi = n > 0 ? v[0] : 0.0;
    for (int i = 1; i < n; ++i) {
      if (v[i] < lo) lo = v[i];
      if (v[i] > hi) hi = v[i];
    }
  };
  std::vector<std::vector<double>> cases;
  std::vector<double> v(1000);
  // 997 is prime and does not divide 7919, so the first 997 values are all different and
  // scattered, from -500.5 to 495.5.
  for (int i = 0; i < 1000; ++i) v[i] = (i * 7919) % 997 - 500.5;
  cases.push_back(v);
  v[123] = std::nan("");
  cases.push_back(v);
  v[0] = std::nan("");   // a NaN first: every comparison fails
  cases.push_back(v);
  std::vector<double> zeros(300, 0.0);
  // Index 0 is -0.0 here, so that is the expected extreme on both sides; setting it to 0.0 below
  // reverses the expectation.
  for (int i = 0; i < 300; i += 3) zeros[i] = -0.0;
  cases.push_back(zeros);
  zeros[0] = 0.0;
  cases.push_back(zeros);
  std::vector<double> low(200, 5.0);
  // The minimum must be the -0.0 at 77, not the later 0.0. After negation the maximum must be the
  // 0.0 at 77.
  low[77] = -0.0;
  low[150] = 0.0;
  cases.push_back(low);
  for (auto& z : low) z = -z;
  cases.push_back(low);
  for (const auto& c : cases) {
    // Each case holds at least 200 values, so the fixed lengths stay in range; 63, 64 and 67 vary
    // what is left over after whole lanes.
    for (int n : {0, 1, 63, 64, 67, static_cast<int>(c.size())}) {
      TColumn col = column(1, c);
      double lo, hi, elo, ehi;
      columnExtremes(col, n, lo, hi);
      oneByOne(c, n, elo, ehi);
      // NaN is unequal to itself, so it needs its own check.
      if (std::isnan(elo)) {
        EXPECT_TRUE(std::isnan(lo));
      } else {
        EXPECT_EQ(lo, elo) << n;
        EXPECT_EQ(std::signbit(lo), std::signbit(elo)) << n;
      }
      if (std::isnan(ehi)) {
        EXPECT_TRUE(std::isnan(hi));
      } else {
        EXPECT_EQ(hi, ehi) << n;
        EXPECT_EQ(std::signbit(hi), std::signbit(ehi)) << n;
      }
    }
  }
}
