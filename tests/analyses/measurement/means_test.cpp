// The geometric and harmonic means.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "analyses/measurement/means.h"
#include "analyses/measurement/scrambled_decimals.h"
#include "analyses/measurement/sorted_runs.h"

namespace {

// Means of 100,000 values against exact or 50-digit references (Python):
//   A: x = (5000 + (i*7919) % 9973) / 100
//      mpmath (mp.dps = 50): exp(fsum(log(mpf(r)/100)) / n)  -> 95.45699431888818614244848
//      fractions: n / sum(Fraction(100, r))                  -> 90.92236171723734195486251
//   B: x = ldexp((i*7919) % 9973 + 1, (i % 7)*100 - 300)   (1e-91 to 2e94)
//      mpmath: exp(fsum(log(k) + e*log(2)) / n)             -> 3658.184599708502808346198
//      fractions: n / sum(1 / (k * 2^e))                      -> 3.470045239008827687353392e-87
TEST(Means, MeansOfLongColumnsAgainstHighPrecision) {
  std::vector<double> b(100000);
  for (int i = 0; i < 100000; ++i)
    b[i] = std::ldexp(static_cast<double>((static_cast<long long>(i) * 7919) % 9973 + 1),
                      (i % 7) * 100 - 300);
  const struct {
    const char* name;
    std::vector<double> v;
    long double gm, hm;
  } cases[] = {
      {"two_decimals", scrambledDecimals(100000), 95.45699431888818614244848L,
       90.92236171723734195486251L},
      {"wide_exponents", b, 3658.184599708502808346198L, 3.470045239008827687353392e-87L},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    long double g = 0, h = 0, hv = 0;
    ASSERT_TRUE(meas::geometricMean(c.v, g));
    meas::SortedRuns runs;
    meas::sortedRuns(c.v, runs);
    ASSERT_TRUE(meas::harmonicMean(runs, h));
    ASSERT_TRUE(meas::harmonicMean(c.v, hv));
    // within a few hundred units of the 64-bit mantissa (2^-64 = 5.4e-20):
    // far inside the 15 digits a report shows
    EXPECT_NEAR(static_cast<double>(g / c.gm - 1), 0.0, 1e-18);
    EXPECT_NEAR(static_cast<double>(h / c.hm - 1), 0.0, 2e-17);
    EXPECT_NEAR(static_cast<double>(hv / c.hm - 1), 0.0, 2e-17);
  }
}

// The geometric mean of a long column with subnormal values among large
// ones (each taken one at a time), and its refusal of a zero or a negative
// value anywhere in a long column.  mpmath (mp.dps = 50), for i < 10000:
//   x = (i%97 + 1) * 2^-1074 when i%5 == 0, else ((i*7919) % 9973 + 1) * 2^((i%9)*100)
//   exp(fsum(log(x)) / n)  ->  6.768873620755613255818086e+34
TEST(Means, GeometricMeanOfLongColumnsWithSubnormals) {
  std::vector<double> v(10000);
  for (int i = 0; i < 10000; ++i)
    v[i] = i % 5 == 0 ? std::ldexp(static_cast<double>(i % 97 + 1), -1074)
                      : std::ldexp(static_cast<double>((i * 7919) % 9973 + 1), (i % 9) * 100);
  long double g = 0;
  ASSERT_TRUE(meas::geometricMean(v, g));
  EXPECT_NEAR(static_cast<double>(g / 6.768873620755613255818086e+34L - 1), 0.0, 1e-17);
  for (double bad : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
    for (size_t at : {size_t{0}, size_t{4097}, v.size() - 1}) {
      std::vector<double> w = v;
      w[at] = bad;
      long double h = 7;
      EXPECT_FALSE(meas::geometricMean(w, h)) << bad << " at " << at;
      EXPECT_EQ(h, 7);
    }
  }
}

// R: exp(mean(log(x))) printed with 17 digits.
TEST(Means, GeometricMean) {
  std::vector<double> seq1000;
  for (int i = 1; i <= 1000; ++i) seq1000.push_back(i);
  const struct {
    std::vector<double> v;
    long double expect;
  } cases[] = {
      {{2.3, 4.1, 3.8, 5.6, 4.4, 3.9, 6.2, 4.8, 5.1, 3.3, 4.6, 4.1}, 4.2268964720112816L},
      {seq1000, 369.49166347195978L},
      {{1e-300, 1e300, 5}, 1.7099759466766971L},
      {{0.001, 0.002, 0.0035}, 0.0019129311827723902L},
      {{2, 8}, 4},
  };
  for (const auto& c : cases) {
    long double g = 0;
    ASSERT_TRUE(meas::geometricMean(c.v, g));
    EXPECT_NEAR(static_cast<double>(g / c.expect), 1.0, 1e-14);
  }
  for (const std::vector<double>& bad : {std::vector<double>{2, 0, 8}, std::vector<double>{2, -1},
                                         std::vector<double>{}}) {
    long double g = 7;
    EXPECT_FALSE(meas::geometricMean(bad, g));
    EXPECT_EQ(g, 7);
  }
}

// Harmonic mean: n / sum(1/x).  1, 2, 4: 3/1.75; -1, 2: -4.  The reciprocals
// of 2, 3, -1.2 (and of 0.6, 0.3, -0.2) add up to exactly 0 in decimal
// arithmetic, though not in binary (R: 3/sum(1/c(2,3,-1.2)) = -5.4e16).
TEST(Means, HarmonicMean) {
  const struct {
    std::vector<double> v;
    bool ok;
    long double expect;
  } cases[] = {
      {{1, 2, 4}, true, 3 / 1.75L},
      {{-1, 2}, true, -4},
      {{4.1, 2.3, 3.8}, true, 3 / (1 / 4.1L + 1 / 2.3L + 1 / 3.8L)},
      {{0, 1}, false, 0},
      {{1, -1}, false, 0},
      {{2, 3, -1.2}, false, 0},
      {{0.6, 0.3, -0.2}, false, 0},
      {{}, false, 0},
  };
  for (const auto& c : cases) {
    long double h = 99;
    EXPECT_EQ(meas::harmonicMean(c.v, h), c.ok) << ::testing::PrintToString(c.v);
    if (c.ok) EXPECT_NEAR(static_cast<double>(h / c.expect), 1.0, 1e-15);
    else EXPECT_EQ(h, 99);
  }
}

}  // namespace
