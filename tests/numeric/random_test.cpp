// Random variates: moments and ranges over many draws (not drawn values).
#include "numeric/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {
// Draws large samples from the random variate functions and compares their mean, variance and
// range with theory, then checks resolution, invalid parameters and repeatability. The functions
// draw on generator state set by RandomSeed, so a test seeds before drawing whenever its outcome
// depends on the numbers. A sample passes through a callable, which lets one routine summarise
// every distribution.
struct Moments { double mean, var, min, max; };

// The draws are stored because the variance needs a second pass around the finished mean. Dividing
// by n - 1 requires n of at least 2. A NaN draw can slip past min and max but turns the mean into
// NaN, which fails the caller's check.
Moments sample(const std::function<double()>& draw, int n) {
  long double s = 0, s2 = 0;
  double mn = INFINITY, mx = -INFINITY;
  std::vector<double> v(n);
  for (int i = 0; i < n; ++i) {
    v[i] = draw();
    s += v[i];
    mn = std::min(mn, v[i]);
    mx = std::max(mx, v[i]);
  }
  const long double m = s / n;
  for (double x : v) s2 += (x - m) * (x - m);
  return {static_cast<double>(m), static_cast<double>(s2 / (n - 1)), mn, mx};
}
}  // namespace

TEST(RandomVariates, MomentsMatchTheDistributions) {
  RandomSeed(20240501u);
  const int n = 200000;
  struct Case {
    std::string what;
    std::function<double()> draw;
    double mean, var, lo, hi;  // expected moments and the support
  };
  // Expected values follow from the parameters: gamma(1,2,0.3) has shift 1, scale 2 and shape 0.3,
  // so its mean is 1 + 2 * 0.3 = 1.6 and its variance 4 * 0.3 = 1.2.
  const Case cases[] = {
      {"uniform", [] { return RandomUniform(); }, 0.5, 1.0 / 12, 0, 1},
      {"normal(3,2)", [] { return RandomNormal(3, 2); }, 3, 4, -INFINITY, INFINITY},
      {"exponential(0,1)", [] { return RandomExponential(0, 1); }, 1, 1, 0, INFINITY},
      {"exponential(5,2)", [] { return RandomExponential(5, 2); }, 7, 4, 5, INFINITY},
      {"gamma(1,2,0.3)", [] { return RandomGamma(1, 2, 0.3); }, 1.6, 1.2, 1, INFINITY},
      {"gamma(0,1,2.5)", [] { return RandomGamma(0, 1, 2.5); }, 2.5, 2.5, 0, INFINITY},
      {"gamma(0,0.5,50)", [] { return RandomGamma(0, 0.5, 50); }, 25, 12.5, 0, INFINITY},
      {"poisson(0.5)", [] { return (double)RandomPoisson(0.5); }, 0.5, 0.5, 0, INFINITY},
      {"poisson(4)", [] { return (double)RandomPoisson(4); }, 4, 4, 0, INFINITY},
      {"poisson(30)", [] { return (double)RandomPoisson(30); }, 30, 30, 0, INFINITY},
      {"poisson(100)", [] { return (double)RandomPoisson(100); }, 100, 100, 0, INFINITY},
      {"poisson(10000)", [] { return (double)RandomPoisson(10000); }, 10000, 10000, 0, INFINITY},
      {"chisq(1)", [] { return RandomChiSquare(1); }, 1, 2, 0, INFINITY},
      {"chisq(2)", [] { return RandomChiSquare(2); }, 2, 4, 0, INFINITY},
      {"chisq(3)", [] { return RandomChiSquare(3); }, 3, 6, 0, INFINITY},
      {"chisq(10)", [] { return RandomChiSquare(10); }, 10, 20, 0, INFINITY},
      {"t(10)", [] { return RandomStudentT(10); }, 0, 1.25, -INFINITY, INFINITY},
      {"F(5,20)", [] { return RandomF(5, 20); }, 20.0 / 18, 2.0 * 400 * 23 / (5.0 * 18 * 18 * 16), 0, INFINITY},
  };
  for (const Case& c : cases) {
    const Moments m = sample(c.draw, n);
    // Standard error of the mean, so the tolerance adapts to the spread. For normal(3,2) it is
    // sqrt(4 / 200000), about 0.0045, giving a band of about 0.022.
    const double se = std::sqrt(c.var / n);
    EXPECT_NEAR(m.mean, c.mean, 5 * se) << c.what;
    EXPECT_NEAR(m.var / c.var, 1.0, 0.04) << c.what;
    EXPECT_GE(m.min, c.lo) << c.what;
    EXPECT_LE(m.max, c.hi) << c.what;
    // Where the support is unbounded an infinite draw would satisfy both range checks, so
    // finiteness is tested separately.
    EXPECT_TRUE(std::isfinite(m.min) && std::isfinite(m.max)) << c.what;
  }
}

// Full-resolution uniforms: many distinct values, exponential tails beyond
// ln 1000, and a uniform below 1/1000 now and then.
TEST(RandomVariates, FullResolution) {
  RandomSeed(7u);
  std::set<double> distinct;
  int tiny = 0;
  for (int i = 0; i < 100000; ++i) {
    const double u = RandomUniform();
    distinct.insert(u);
    if (u < 1e-3) ++tiny;
    // more than 32 bits: the low bits are not all zero
  }
  EXPECT_GT(distinct.size(), 99990u);
  // About 100 of the 100000 draws should fall below 1e-3, so 50 leaves ample room for chance.
  EXPECT_GT(tiny, 50);
  int low_bits = 0;
  for (int i = 0; i < 1000; ++i) {
    const double u = RandomUniform();
    // Multiplying by 2^32 is exact, so a nonzero fraction means the draw has bits below 2^-32.
    if (std::fmod(u * 4294967296.0, 1.0) != 0) ++low_bits;
  }
  EXPECT_GT(low_bits, 900);
  double mx = 0;
  for (int i = 0; i < 100000; ++i) mx = std::max(mx, RandomExponential(0, 1));
  // A value above 8 has probability e^-8, so about 34 are expected in 100000 draws.
  EXPECT_GT(mx, 8.0);
}

TEST(RandomVariates, InvalidParametersAndRepeatability) {
  EXPECT_TRUE(std::isnan(RandomExponential(5, 0)));
  EXPECT_TRUE(std::isnan(RandomChiSquare(0)));
  EXPECT_TRUE(std::isnan(RandomStudentT(0)));
  EXPECT_TRUE(std::isnan(RandomF(3, 0)));
  EXPECT_TRUE(std::isnan(RandomF(0, 3)));
  EXPECT_TRUE(std::isnan(RandomGamma(0, 1, 0)));
  EXPECT_TRUE(std::isnan(RandomGamma(0, 1, -2)));
  EXPECT_TRUE(std::isnan(RandomExponential(0, INFINITY)));
  // The result is an int and cannot be NaN, so a zero, negative or NaN mean gives 0 and an
  // enormous one gives INT_MAX.
  EXPECT_EQ(RandomPoisson(0), 0);
  EXPECT_EQ(RandomPoisson(-1), 0);
  EXPECT_EQ(RandomPoisson(std::nan("")), 0);
  EXPECT_EQ(RandomPoisson(INFINITY), INT_MAX);
  EXPECT_EQ(RandomPoisson(1e300), INT_MAX);
  // The mean 1e12 does not fit in an int, so the test asks only for a large positive result, not
  // one near the mean.
  const int p = RandomPoisson(1e12);
  EXPECT_GT(p, 999000000);
  EXPECT_EQ(RandomInt(0), 0);
  for (int i = 0; i < 1000; ++i) {
    const int r = RandomInt(7);
    EXPECT_TRUE(r >= 0 && r < 7);
  }
  // Mixing distributions makes the comparison cover state shared between them: anything left over
  // from the first run that reseeding did not clear would change the second.
  auto run = [] {
    std::vector<double> v;
    for (int i = 0; i < 50; ++i) {
      v.push_back(RandomStudentT(3));
      v.push_back(RandomF(2, 7));
      v.push_back(RandomPoisson(55.5));
      v.push_back(RandomGamma(0, 1, 0.4));
    }
    return v;
  };
  RandomSeed(99u);
  const auto a = run();
  RandomSeed(99u);
  EXPECT_EQ(run(), a);
}
