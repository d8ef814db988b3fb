// Regularized incomplete beta against Boost.Math (long double).
#include "numeric/incbeta.h"

#include <gtest/gtest.h>

#include <boost/math/special_functions/beta.hpp>
#include <cmath>
#include <limits>

#include "numeric/special.h"
#include "ref_util.h"

namespace bm = boost::math;
using LD = long double;

TEST(RegularizedIncompleteBeta, MatchesBoostOverGrid) {
  const double ab[] = {0.05, 0.5, 1.0, 1.5, 2.0, 5.0, 10.0, 30.5, 100.0, 1000.0, 25000.0, 500000.0};
  const double xs[] = {1e-8, 0.001, 0.05, 0.2, 0.4, 0.5, 0.6, 0.8, 0.9, 0.95, 0.96, 0.999, 0.99999};
  for (double a : ab) {
    for (double b : ab) {
      for (double x : xs) {
        const LD want = bm::ibeta((LD)a, (LD)b, (LD)x);
        if (want < 1e-300L) continue;
        EXPECT_LT(relErr(RegularizedIncompleteBeta(a, b, x), want), 1e-12L)
            << "a=" << a << " b=" << b << " x=" << x;
      }
    }
  }
}

// Around the mean of large-parameter distributions, where the continued
// fractions need many terms.
TEST(RegularizedIncompleteBeta, LargeParametersNearTheMean) {
  const double ab[] = {250, 5000, 50000};
  for (double a : ab) {
    for (double b : {0.5, 1.0, 10.0, 250.0, 5000.0, 50000.0}) {
      const double mean = a / (a + b);
      const double sd = std::sqrt(a * b / ((a + b) * (a + b) * (a + b + 1)));
      for (double k : {-3.0, -1.0, -0.1, 0.0, 0.1, 1.0, 3.0}) {
        const double x = mean + k * sd;
        if (!(x > 0 && x < 1)) continue;
        const LD want = bm::ibeta((LD)a, (LD)b, (LD)x);
        EXPECT_LT(relErr(RegularizedIncompleteBeta(a, b, x), want), 1e-12L)
            << "a=" << a << " b=" << b << " x=" << x;
        const LD wantc = bm::ibetac((LD)a, (LD)b, (LD)x);
        EXPECT_LT(relErr(RegularizedIncompleteBetaComplementXY(a, b, x, 1.0L - x), wantc), 1e-12L)
            << "complement a=" << a << " b=" << b << " x=" << x;
      }
    }
  }
}

TEST(RegularizedIncompleteBeta, EdgeValuesAndSymmetry) {
  EXPECT_NEAR(RegularizedIncompleteBeta(2, 3, 0.4), 0.5248, 1e-15);
  struct Case { double a, b, x, want; int status; };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {{2, 3, 0, 0, 0},   {2, 3, 1, 1, 0},     {0, 1, 0.5, 0, 1},
                        {1, 1, 1.5, 1, 1}, {2, 3, -0.1, 0, 1},  {-1, 3, 0.5, 0, 1},
                        {nan, 3, 0.5, 0, 1}, {2, 3, nan, 0, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(RegularizedIncompleteBeta(c.a, c.b, c.x), c.want) << c.a << " " << c.b << " " << c.x;
    EXPECT_EQ(MathErrorCode(), c.status) << c.a << " " << c.b << " " << c.x;
  }
  for (double x : {0.01, 0.3, 0.77}) EXPECT_NEAR(RegularizedIncompleteBeta(1, 1, x), x, 1e-16);
  // Across the switch at x = a/(a+b) and across x = 0.95.
  for (double x : {0.2857142857142857, 0.2857142857142858, 0.9499999, 0.95, 0.9500001}) {
    EXPECT_NEAR(RegularizedIncompleteBeta(2, 5, x) + RegularizedIncompleteBeta(5, 2, 1 - x), 1.0, 1e-15);
    EXPECT_NEAR(RegularizedIncompleteBeta(0.5, 1.5, x) + RegularizedIncompleteBeta(1.5, 0.5, 1 - x), 1.0, 1e-15);
  }
}

// The pieces: the power series is I_x(a,b) itself; the fractions times the
// prefactor x^a (1-x)^b / (a B(a,b)) give I_x(a,b) (fraction 2 divided by 1-x).
TEST(RegularizedIncompleteBeta, PiecesAgreeWithTheWhole) {
  struct Case { double a, b, x; };
  const Case cases[] = {{2, 0.5, 0.3}, {5, 0.1, 0.9}, {0.5, 0.5, 0.2}, {3, 3, 0.1}, {10, 2, 0.5}};
  for (const Case& c : cases) {
    if (c.b * c.x <= 1 && c.x <= 0.95)
      EXPECT_LT(relErr(BetaPowerSeries(c.a, c.b, c.x), bm::ibeta((LD)c.a, (LD)c.b, (LD)c.x)), 1e-13L);
    const LD pre = std::pow((LD)c.x, (LD)c.a) * std::pow(1 - (LD)c.x, (LD)c.b) /
                   ((LD)c.a * bm::beta((LD)c.a, (LD)c.b));
    const LD want = bm::ibeta((LD)c.a, (LD)c.b, (LD)c.x);
    EXPECT_LT(relErr(pre * BetaContinuedFraction1(c.a, c.b, c.x), want), 1e-13L) << c.a << " " << c.b;
    EXPECT_LT(relErr(pre * BetaContinuedFraction2(c.a, c.b, c.x) / (1 - c.x), want), 1e-13L)
        << c.a << " " << c.b;
  }
}

// Symmetry at the centre: I_(1/2)(a, a) = 1/2 exactly. For a = 1e7 the terms
// a ln x, b ln(1 - x) and ln B(a, b) cancel to 1e-12 unless the prefactor is
// taken relative to the mean.
TEST(RegularizedIncompleteBeta, CentreOfHugeSymmetricShapes) {
  for (double a : {1e4, 1e5, 1e6, 1e7, 5e7}) {
    EXPECT_LT(std::fabs(RegularizedIncompleteBeta(a, a, 0.5) - 0.5), 1e-13) << a;
    const double x = 0.5 - 1.0 / std::sqrt(8 * a);   // one standard deviation below
    const LD want = bm::ibeta((LD)a, (LD)a, (LD)x);
    EXPECT_LT(relErr(RegularizedIncompleteBeta(a, a, x), want), 3e-13L) << a;
  }
}

// One parameter of 2e4 or more with the other up to 50 (an F test with a
// million residual degrees of freedom): the asymptotic series, checked
// against Boost from three standard deviations below the mean into the far
// upper tail.
TEST(RegularizedIncompleteBeta, LargeWithModerateParameter) {
  for (double big : {2e4, 1e5, 1e6}) {
    for (double s : {10.5, 15.0, 30.0, 50.0}) {
      const double m = s / (s + big), sd = std::sqrt(s * big) / (s + big) / std::sqrt(s + big + 1);
      for (double k = -3; k <= 30; k += 1.5) {
        const double x = m + k * sd;
        const LD w = bm::ibeta((LD)s, (LD)big, (LD)x);
        if (w < 1e-300L) continue;
        EXPECT_LT(relErr(RegularizedIncompleteBeta(s, big, x), w), 1e-12L) << s << " " << big << " " << x;
        const double xs = 1 - x;
        EXPECT_LT(relErr(RegularizedIncompleteBeta(big, s, xs), bm::ibeta((LD)big, (LD)s, (LD)xs)), 1e-12L)
            << big << " " << s << " " << xs;
      }
    }
  }
}
