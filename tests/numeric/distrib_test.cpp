// Distribution functions and their inverses against Boost.Math (an independent
// implementation, evaluated in long double).
#include "numeric/distrib.h"

#include <gtest/gtest.h>

#include <boost/math/distributions/binomial.hpp>
#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <boost/math/special_functions/beta.hpp>
#include <boost/math/special_functions/factorials.hpp>
#include <cmath>
#include <limits>
#include <vector>

#include "numeric/special.h"
#include "ref_util.h"

namespace bm = boost::math;
using LD = long double;

namespace {
// The t law changes shape fastest at small df, so the list is dense there and thins out towards
// 100,000.
const std::vector<int> kDfs = {1, 2, 3, 4, 5, 6, 7, 9, 10, 12, 15, 20, 25, 30, 40, 50, 60,
                               100, 120, 200, 500, 1000, 5000, 10000, 50000, 100000};

// The complement gives the upper tail directly; 1 - cdf would cancel for large t. The law is
// symmetric, so the tail beyond |t| is doubled.
LD boostStudentTwoTail(int df, double t) {
  return 2 * bm::cdf(bm::complement(bm::students_t_distribution<LD>(df), std::fabs((LD)t)));
}
}  // namespace

TEST(NormalTwoTailP, MatchesBoostOverGrid) {
  // At 37.5 the two-sided tail is about 9e-308, still a normal double, so relative accuracy can be
  // demanded even there.
  const double xs[] = {1e-8, 0.001, 0.1, 0.5, 0.999, 1.0, 1.5, 1.959964, 2.5, 3.0,
                       5.0, 8.0, 10.0, 20.0, 30.0, 37.5};
  bm::normal_distribution<LD> n01;
  for (double x : xs) {
    // Both signs are tried against the one reference, since a two-sided P depends only on |x|.
    for (double s : {1.0, -1.0}) {
      const LD want = 2 * bm::cdf(bm::complement(n01, std::fabs((LD)x)));
      EXPECT_LT(relErr(NormalTwoTailP(s * x), want), 1e-13L) << "x=" << s * x;
    }
  }
}

TEST(StudentTwoTailP, MatchesBoostOverGrid) {
  // 2.228139 is the two-sided 5 % point for 10 degrees of freedom, the same value the inverse test
  // expects for p = 0.975.
  const double ts[] = {0.001, 0.1, 0.5, 1.0, 1.5, 2.0, 2.228139, 2.5, 3.0, 4.0, 6.0, 10.0, 30.0, 100.0};
  for (int df : kDfs) {
    for (double t : ts) {
      const LD want = boostStudentTwoTail(df, t);
      // Tails this small approach the bottom of the double range, where a relative error stops
      // being meaningful.
      if (want < 1e-300L) continue;
      EXPECT_LT(relErr(StudentTwoTailP(df, t), want), 1e-12L) << "df=" << df << " t=" << t;
      EXPECT_LT(relErr(StudentTwoTailP(df, -t), want), 1e-12L) << "df=" << df << " t=" << -t;
    }
  }
}

TEST(FUpperTailP, MatchesBoostOverGrid) {
  // Each pair of degrees of freedom is tried in both orders, because F(d1, d2) and F(d2, d1) are
  // different laws with different tails at the same f.
  const double dfs[] = {1, 2, 3, 5, 10, 20, 50, 100, 1000, 10000, 100000};
  const double fs[] = {0.01, 0.2, 0.5, 0.9, 1.0, 1.1, 1.5, 2.0, 3.098, 5.0, 10.0, 50.0};
  for (double d1 : dfs) {
    for (double d2 : dfs) {
      for (double f : fs) {
        const LD want = bm::cdf(bm::complement(bm::fisher_f_distribution<LD>(d1, d2), (LD)f));
        if (want < 1e-300L) continue;
        EXPECT_LT(relErr(FUpperTailP(d1, d2, f), want), 1e-12L)
            << "df1=" << d1 << " df2=" << d2 << " f=" << f;
      }
    }
  }
}

// The continued fractions must not stop early on a small but non-zero
// denominator: these values came out as 0.317489 and 0.341195.
TEST(DistributionTails, LargeDegreesOfFreedomAreRight) {
  // The flag f picks the function: true for the F tail, false for Student's, where df1 is the
  // degrees of freedom and df2 is ignored.
  struct Case { double df1, df2, x, want_approx; bool f; };
  const Case cases[] = {
      {500, 0, 1.0, 0.317794, false},
      {20, 10000, 1.1, 0.340749, true},
  };
  for (const Case& c : cases) {
    if (c.f) {
      const LD want = bm::cdf(bm::complement(bm::fisher_f_distribution<LD>(c.df1, c.df2), (LD)c.x));
      const double got = FUpperTailP(c.df1, c.df2, c.x);
      // The listed value has six decimals, so 5e-7 is half its last digit. This catches a wrong
      // answer independently of Boost; the next check adds the full precision.
      EXPECT_NEAR(got, c.want_approx, 5e-7);
      EXPECT_LT(relErr(got, want), 1e-12L);
    } else {
      const LD want = boostStudentTwoTail((int)c.df1, c.x);
      const double got = StudentTwoTailP((int)c.df1, c.x);
      EXPECT_NEAR(got, c.want_approx, 5e-7);
      EXPECT_LT(relErr(got, want), 1e-12L);
    }
  }
  // Very large degrees of freedom (the one-huge-parameter branch).
  for (int df : {2000000, 10000000, 50000000, 2147483647}) {
    // The last df is the largest int, where even df + 1 would overflow in integer arithmetic, so
    // the functions have to compute in floating point.
    for (double t : {0.5, 1.0, 2.0, 5.0}) {
      const LD want = boostStudentTwoTail(df, t);
      EXPECT_LT(relErr(StudentTwoTailP(df, t), want), 1e-12L) << "df=" << df << " t=" << t;
    }
    for (double d1 : {1.0, 3.0, 10.0}) {
      const LD want = bm::cdf(bm::complement(bm::fisher_f_distribution<LD>(d1, df), 1.7L));
      EXPECT_LT(relErr(FUpperTailP(d1, df, 1.7), want), 1e-12L) << "df1=" << d1 << " df2=" << df;
      // The huge value now sits in the numerator, so the other shape parameter of the beta
      // integral becomes the large one.
      const LD want2 = bm::cdf(bm::complement(bm::fisher_f_distribution<LD>(df, d1), 1.7L));
      EXPECT_LT(relErr(FUpperTailP(df, d1, 1.7), want2), 1e-12L) << "df1=" << df << " df2=" << d1;
    }
  }
  // Every df up to 100,000 at a few t values.
  for (int df = 1; df <= 100000; df += (df < 1000 ? 1 : 97)) {
    // The step is 1 below df 1000 and 97 from there on, so larger df are sampled.
    for (double t : {0.7, 1.0, 2.0}) {
      const LD want = boostStudentTwoTail(df, t);
      // A fatal assertion ends the sweep at the first bad df instead of printing thousands of
      // failures.
      ASSERT_LT(relErr(StudentTwoTailP(df, t), want), 1e-12L) << "df=" << df << " t=" << t;
    }
  }
}

// A tiny t or F makes df / (df + t^2) round to 1 while 1 - x is still
// positive; the tail is then 1 minus a small amount, not exactly 1. Closed
// forms (textbook): df = 1 is the Cauchy law, P = 1 - (2/pi) atan|t|; df = 2
// gives P = 1 - |t| / sqrt(2 + t^2); F(1, 1) is the square of a Cauchy
// variate. Boost's own t tail loses digits here, so only the large df,
// where it holds, are compared with it.
TEST(DistributionTails, TinyStatisticsJustBelowOne) {
  // The L suffix matters: a double literal would limit the reference itself to about 16 digits.
  const LD pi = 3.141592653589793238462643383279502884L;
  for (double t : {3e-20, 1e-12, 1e-10, 6.3e-10, 1e-9, 1e-8, 1e-5, 0.01}) {
    const LD cauchy = 1 - 2 / pi * std::atan((LD)t);
    EXPECT_LT(relErr(StudentTwoTailP(1, t), cauchy), 1e-15L) << "t=" << t;
    const LD two = 1 - (LD)t / std::sqrt(2 + (LD)t * t);
    EXPECT_LT(relErr(StudentTwoTailP(2, t), two), 1e-15L) << "t=" << t;
    // F(1, 1) at t * t has the same upper tail as |t| at df = 1, so the Cauchy reference serves
    // again.
    const double f = t * t;
    EXPECT_LT(relErr(FUpperTailP(1, 1, f), cauchy), 1e-15L) << "f=" << f;
  }
  // 1e7 + t^2 rounds to 1e7 even in long double: P was 1 instead of 1 - 5e-7.
  for (int df : {1000000, 10000000, 2147483647}) {
    for (double t : {6.3e-7, 1e-6, 1e-4}) {
      const LD want = boostStudentTwoTail(df, t);
      EXPECT_LT(relErr(StudentTwoTailP(df, t), want), 1e-13L) << "df=" << df << " t=" << t;
    }
  }
  // The density at 0 is close to 0.39894, so P is about 1 - 2 * 0.39894 * 6.3e-7 = 1 - 5.03e-7,
  // just under the bound.
  EXPECT_LT(StudentTwoTailP(10000000, 6.3e-7), 0.9999995);
  // Here |t| is about 3.2e-10 and P about 1 - 2e-10, which a double can tell from 1, although 1 +
  // 1e-19 rounds to 1 in double.
  EXPECT_LT(FUpperTailP(1, 1, 1e-19), 1.0);
}

TEST(DistributionTails, EdgeValues) {
  struct Case { const char* what; double got, want; };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The expected values fix the conventions. A NaN statistic gives P = 1 and a NaN given to an
  // inverse gives 0. Degrees of freedom of 0 or less give 0. Infinite results are replaced by
  // MAXNUM with the proper sign. For p outside 0..1 the two quantiles differ: InverseNormal
  // returns plus or minus MAXNUM, InverseStudentT returns 0.
  const Case cases[] = {
      {"NormalTwoTailP(0)", NormalTwoTailP(0), 1.0},
      {"NormalTwoTailP(nan)", NormalTwoTailP(nan), 1.0},
      {"NormalTwoTailP(inf)", NormalTwoTailP(inf), 0.0},
      {"NormalTwoTailP(-inf)", NormalTwoTailP(-inf), 0.0},
      {"NormalTwoTailP(1e300)", NormalTwoTailP(1e300), 0.0},
      {"StudentTwoTailP(0,t)", StudentTwoTailP(0, 2.0), 0.0},
      {"StudentTwoTailP(-5,t)", StudentTwoTailP(-5, 2.0), 0.0},
      {"StudentTwoTailP(10,0)", StudentTwoTailP(10, 0.0), 1.0},
      {"StudentTwoTailP(10,nan)", StudentTwoTailP(10, nan), 1.0},
      {"StudentTwoTailP(10,inf)", StudentTwoTailP(10, inf), 0.0},
      {"StudentTwoTailP(10,1e300)", StudentTwoTailP(10, 1e300), 0.0},
      {"FUpperTailP(3,20,0)", FUpperTailP(3, 20, 0.0), 1.0},
      {"FUpperTailP(3,20,-1)", FUpperTailP(3, 20, -1.0), 0.0},
      {"FUpperTailP(0,20,2)", FUpperTailP(0, 20, 2.0), 0.0},
      {"FUpperTailP(3,0,2)", FUpperTailP(3, 0, 2.0), 0.0},
      {"FUpperTailP(3,20,inf)", FUpperTailP(3, 20, inf), 0.0},
      {"FUpperTailP(3,20,nan)", FUpperTailP(3, 20, nan), 1.0},
      {"FUpperTailP(nan,20,2)", FUpperTailP(nan, 20, 2.0), 1.0},
      {"FUpperTailP(inf,20,2)", FUpperTailP(inf, 20, 2.0), 0.0},
      {"InverseStudentT(5,0.5)", InverseStudentT(5, 0.5), 0.0},
      {"InverseStudentT(5,0)", InverseStudentT(5, 0.0), -MAXNUM},
      {"InverseStudentT(5,1)", InverseStudentT(5, 1.0), MAXNUM},
      {"InverseStudentT(0,0.3)", InverseStudentT(0, 0.3), 0.0},
      {"InverseStudentT(5,-0.1)", InverseStudentT(5, -0.1), 0.0},
      {"InverseStudentT(5,1.1)", InverseStudentT(5, 1.1), 0.0},
      {"InverseStudentT(5,nan)", InverseStudentT(5, nan), 0.0},
      {"InverseNormal(0.5)", InverseNormal(0.5), 0.0},
      {"InverseNormal(0)", InverseNormal(0.0), -MAXNUM},
      {"InverseNormal(-1)", InverseNormal(-1.0), -MAXNUM},
      {"InverseNormal(1)", InverseNormal(1.0), MAXNUM},
      {"InverseNormal(2)", InverseNormal(2.0), MAXNUM},
      {"InverseNormal(nan)", InverseNormal(nan), 0.0},
      {"InverseIncompleteBeta(5,0.5,0)", InverseIncompleteBeta(5, 0.5, 0.0), 0.0},
      {"InverseIncompleteBeta(5,0.5,1)", InverseIncompleteBeta(5, 0.5, 1.0), 1.0},
      {"InverseIncompleteBeta(0,1,0.5)", InverseIncompleteBeta(0, 1, 0.5), 0.0},
      {"InverseIncompleteBeta(nan,1,0.5)", InverseIncompleteBeta(nan, 1, 0.5), 0.0},
      {"InverseHyperbolicTan(1)", InverseHyperbolicTan(1.0), MAXNUM},
      {"InverseHyperbolicTan(-1)", InverseHyperbolicTan(-1.0), -MAXNUM},
      {"InverseHyperbolicTan(2)", InverseHyperbolicTan(2.0), MAXNUM},
      {"InverseHyperbolicTan(-2)", InverseHyperbolicTan(-2.0), -MAXNUM},
      {"InverseHyperbolicTan(nan)", InverseHyperbolicTan(nan), 0.0},
      {"HyperbolicTan(800)", HyperbolicTan(800), 1.0},
      {"HyperbolicTan(-800)", HyperbolicTan(-800), -1.0},
      {"HyperbolicTan(inf)", HyperbolicTan(inf), 1.0},
      {"HyperbolicTan(nan)", HyperbolicTan(nan), 0.0},
      {"Factorial(0)", Factorial(0), 1.0},
      {"Factorial(-1)", Factorial(-1), 1.0},
      {"Factorial(171)", Factorial(171), MAXNUM},
      {"Binomial(10,0,0)", (double)BinomialProbability(10, 0, 0.0L), 1.0},
      {"Binomial(10,3,0.5)", (double)BinomialProbability(10, 3, 0.5L), 120.0 / 1024.0},
      {"Binomial(10,10,1)", (double)BinomialProbability(10, 10, 1.0L), 1.0},
      {"Binomial(10,3,0)", (double)BinomialProbability(10, 3, 0.0L), 0.0},
      {"Binomial(10,11,0.5)", (double)BinomialProbability(10, 11, 0.5L), 0.0},
      {"Binomial(10,-1,0.5)", (double)BinomialProbability(10, -1, 0.5L), 0.0},
      {"Binomial(10,3,1.5)", (double)BinomialProbability(10, 3, 1.5L), 0.0},
      {"Binomial(10,3,nan)", (double)BinomialProbability(10, 3, (long double)nan), 0.0},
  };
  // Equality is exact because callers may test for these limits. The binomial entry for 3 of 10 is
  // C(10, 3) / 2^10 = 120 / 1024.
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(InverseStudentT, NeverNaNAndRightForEveryDfUpTo100000) {
  const double ps[] = {0.005, 0.025, 0.975};
  // Each df is checked for a finite result.
  for (int df = 1; df <= 100000; ++df) {
    for (double p : ps) {
      const double got = InverseStudentT(df, p);
      ASSERT_TRUE(std::isfinite(got)) << "df=" << df << " p=" << p;
      // The slower comparison with Boost covers each df up to 2000 and then multiples of 53.
      if (df <= 2000 || df % 53 == 0) {
        // The double p is widened as it stands, so both sides invert the same rounded number; a
        // literal such as 0.975L would be a slightly different probability.
        const LD want = bm::quantile(bm::students_t_distribution<LD>(df), (LD)p);
        ASSERT_LT(relErr(got, want), 1e-10L) << "df=" << df << " p=" << p;
      }
    }
  }
}

TEST(InverseStudentT, MatchesBoostOverGrid) {
  // Close values around 0.25, 0.5 and 0.75 would expose a jump where a solver changes its method.
  // 0.5 itself, with quantile 0, is in the table of edge values.
  const double ps[] = {1e-12, 1e-6, 0.0005, 0.005, 0.01, 0.025, 0.05, 0.1, 0.2, 0.25, 0.26,
                       0.3, 0.4, 0.45, 0.49, 0.4999, 0.5001, 0.6, 0.74, 0.75, 0.8, 0.9,
                       0.95, 0.975, 0.99, 0.995, 0.9995, 1 - 1e-9};
  for (int df : kDfs) {
    for (double p : ps) {
      const LD want = bm::quantile(bm::students_t_distribution<LD>(df), (LD)p);
      EXPECT_LT(relErr(InverseStudentT(df, p), want), 1e-10L) << "df=" << df << " p=" << p;
    }
  }
  EXPECT_NEAR(InverseStudentT(10, 0.975), 2.228139, 1e-6);
  // The quantile is odd about p = 1/2, so the lower 2.5 % point is the upper one with its sign
  // changed.
  EXPECT_NEAR(InverseStudentT(10, 0.025), -2.228139, 1e-6);
}

// Near p = 1/2 the Cauchy quantile tan(pi (p - 1/2)) must keep its relative
// precision (1 / tan(pi q) lost six digits at p - 1/2 = 3e-14).
TEST(InverseStudentT, CauchyNearTheCentre) {
  const LD pi = 3.141592653589793238462643383279502884L;
  for (double d : {3.2640556923979602e-14, 1e-12, 1e-9, 1e-6, 0.01, 0.2499}) {
    for (double p : {0.5 + d, 0.5 - d}) {
      // The offset is taken from p, not from d: adding d to 0.5 rounds it, and at 3e-14 that
      // rounding is far larger than the tolerance. Subtracting 0.5 again is exact.
      const LD want = std::tan(pi * ((LD)p - 0.5L));
      EXPECT_LT(relErr(InverseStudentT(1, p), want), 1e-14L) << "p=" << p;
    }
  }
}

TEST(InverseNormal, MatchesBoostOverGrid) {
  // The list has near-identical neighbours around 0.1353, 0.25, 0.5, 0.75 and 0.8647 to catch a
  // jump between them. 0.5 +- 1.1e-16 still differs from 0.5 in double, and 1 - 1.1e-16 becomes
  // the largest double below 1.
  const double ps[] = {1e-300, 1e-100, 1e-20, 1e-10, 1e-5, 0.001, 0.01, 0.025, 0.1,
                       0.1353352832366126919, 0.13533528323661271, 0.2, 0.25, 0.2500001, 0.3,
                       0.49, 0.4999999, 0.5 - 1.1e-16, 0.5 + 1.1e-16, 0.5000001, 0.6, 0.75,
                       0.7499999, 0.8646647167633873081, 0.86466471676338742, 0.9, 0.975,
                       0.999, 1 - 1e-10, 1 - 1.1e-16};
  bm::normal_distribution<LD> n01;
  for (double p : ps) {
    const LD want = bm::quantile(n01, (LD)p);
    EXPECT_LT(relErr(InverseNormal(p), want), 1e-12L) << "p=" << p;
  }
  EXPECT_NEAR(InverseNormal(0.975), 1.959964, 1e-6);
}

TEST(InverseIncompleteBeta, MatchesBoostOverGrid) {
  // The two shapes range independently, so strongly skewed pairs such as 0.1 with 5000 are
  // included as well as symmetric ones.
  const double ab[] = {0.1, 0.5, 1.0, 2.0, 5.0, 10.0, 50.0, 500.0, 5000.0};
  const double ys[] = {1e-10, 0.001, 0.025, 0.1, 0.3, 0.5, 0.5248, 0.7, 0.9, 0.975, 0.999};
  for (double a : ab) {
    for (double b : ab) {
      for (double y : ys) {
        LD want;
        // Boost reports a failed evaluation by throwing. Such a combination is skipped, so it
        // counts neither for nor against the solver.
        try {
          want = bm::ibeta_inv((LD)a, (LD)b, (LD)y);
        } catch (const std::exception&) {
          continue;  // the reference gave up
        }
        // For small a the root can fall below what a double holds, although long double still
        // represents it.
        if (want < 1e-300L) continue;
        EXPECT_LT(relErr(InverseIncompleteBeta(a, b, y), want), 1e-10L)
            << "a=" << a << " b=" << b << " y=" << y;
      }
    }
  }
  // For whole shapes this is a binomial tail: at x = 0.4, 1 - 0.6^4 - 4 * 0.4 * 0.6^3 = 1 - 0.1296
  // - 0.3456 = 0.5248.
  EXPECT_NEAR(InverseIncompleteBeta(2, 3, 0.5248), 0.4, 1e-12);
  EXPECT_NEAR(InverseIncompleteBeta(0.5, 0.5, 0.5), 0.5, 1e-14);
  // Swapping a and b mirrors x to 1 - x; with equal shapes the two quantiles must add up to 1, and
  // the median must be 0.5.
  EXPECT_NEAR(InverseIncompleteBeta(10, 10, 0.025), 1 - InverseIncompleteBeta(10, 10, 0.975), 1e-14);
}

// Far tails and extreme shapes: the solver stopped early (relative errors up
// to 1e-5 for large a and b), started from an estimate far from the root for
// y = 1e-300 (x off by a factor 1e14), or was stuck at 2^-60 for tiny a.
TEST(InverseIncompleteBeta, ExtremeTailsAndShapes) {
  // The shapes span eight powers of ten, so the law runs from mass piled up at the ends to a
  // narrow peak.
  const double ab[] = {0.01, 0.0316, 0.5, 1.0, 3.16228, 31.6, 316.228, 1000, 31622.8, 100000, 1e6};
  const double ys[] = {1e-300, 1e-100, 1e-30, 1e-10, 1e-5, 0.025, 0.5, 0.7, 0.9,
                       0.975, 0.99999, 1 - 1e-10, 1 - 1e-15};
  for (double a : ab) {
    for (double b : ab) {
      for (double y : ys) {
        LD want;
        try {
          want = bm::ibeta_inv((LD)a, (LD)b, (LD)y);
        } catch (const std::exception&) {
          continue;  // the reference gave up
        }
        // With b = 1 the root is exactly y^(1/a): a = 0.01 and y = 1e-10 give 1e-1000, which no
        // double can hold.
        if (want < 1e-300L) continue;
        EXPECT_LT(relErr(InverseIncompleteBeta(a, b, y), want), 1e-10L)
            << "a=" << a << " b=" << b << " y=" << y;
      }
    }
  }
}

// Deep tails of moderately large shapes: the solver's final step from a point
// near the root sums the density's power series, whose terms alternate and
// cancel when a or b is large; a step taken through such a sum lost up to
// eight digits (a = 50, b = 56.2341, y = 1e-100). Upper tails are the same
// problems with a and b swapped.
TEST(InverseIncompleteBeta, DeepTailsOfLargeShapes) {
  const double ab[] = {10, 15, 17.7828, 31.6228, 50, 56.2341, 100, 177.828, 1000, 5623.41};
  // 0.3 and 0.99 keep the centre and the upper side covered beside the deep lower tails.
  const double ys[] = {1e-100, 1e-50, 1e-20, 1e-8, 0.3, 0.99};
  for (double a : ab) {
    for (double b : ab) {
      for (double y : ys) {
        // The reference is called without a try block, so an exception from Boost fails this test
        // instead of skipping the case.
        const LD want = bm::ibeta_inv((LD)a, (LD)b, (LD)y);
        // The bound is a hundred times tighter than in the two grids above, enough to notice
        // digits lost in the final step.
        EXPECT_LT(relErr(InverseIncompleteBeta(a, b, y), want), 1e-12L)
            << "a=" << a << " b=" << b << " y=" << y;
      }
    }
  }
}

TEST(HyperbolicFunctions, MatchStandardValues) {
  // At +-1e-10 the result is almost x itself, and a difference of two exponentials near 1 would
  // lose most of its digits.
  const double xs[] = {-20, -3, -1, -0.5, -1e-10, 1e-10, 0.3, 0.5, 1, 2, 5, 19};
  for (double x : xs) EXPECT_LT(relErr(HyperbolicTan(x), std::tanh((LD)x)), 1e-15L) << x;
  // Near 0 the danger is adding r to 1, which drops its low digits; near +-1 the function grows
  // without bound, so small errors are magnified.
  const double rs[] = {-0.999999, -0.9, -0.5, -1e-12, 0.0, 1e-12, 0.1, 0.5, 0.9, 0.999999};
  for (double r : rs) EXPECT_LT(relErr(InverseHyperbolicTan(r), std::atanh((LD)r)), 1e-15L) << r;
}

TEST(Factorial, MatchesBoostTable) {
  // 170! is the last factorial below the largest double. The bound of 2e-16 is under two
  // half-spacings, so hardly more than the final rounding is allowed.
  for (int n = 0; n <= 170; ++n)
    EXPECT_LT(relErr(Factorial(n), bm::factorial<LD>(n)), 2e-16L) << n;
  // 20! has many factors of 2 and fits a double exactly, so equality can be required.
  EXPECT_EQ(Factorial(20), 2432902008176640000.0);
}

TEST(BinomialProbability, RightUpToAMillionTrials) {
  // 170, 171 and 172 straddle the point where n! leaves the double range, so a formula built on
  // plain factorials would break there.
  const int ns[] = {1, 10, 100, 170, 171, 172, 1000, 10000, 100000, 1000000};
  const long double ps[] = {0.001L, 0.1L, 0.37L, 0.5L, 0.9L};
  for (int n : ns) {
    for (long double p : ps) {
      // The points are both ends with their neighbours, a tenth, the middle and a k close to the
      // mean n * p. Small n repeats some of them, which does no harm.
      const int ks[] = {0, 1, n / 10, (int)(n * p), n / 2, n - 1, n};
      for (int k : ks) {
        if (k < 0 || k > n) continue;
        const LD want = bm::pdf(bm::binomial_distribution<LD>(n, p), k);
        // Many far points vanish: 1,000,000 trials with p = 0.5 and k = 0 give 2^-1000000, which
        // is zero even in long double.
        if (want < 1e-300L) continue;
        EXPECT_LT(relErr(BinomialProbability(n, k, p), want), 1e-12L)
            << "n=" << n << " k=" << k << " p=" << (double)p;
      }
    }
  }
}

// Whatever the argument, a finite value comes back, and quickly.
TEST(DistributionTails, NoNaNOrInfinityOnAnyArgument) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // 1e-320 is subnormal, so dividing by it overflows; the negative and huge values lie outside the
  // domain of several functions.
  const double xs[] = {nan, inf, -inf, 0.0, -0.0, -1.0, 1e-320, 1e-300, 0.5, 1.0, 2.0, 1e10, 1e300, -1e300};
  const int dfs[] = {-1, 0, 1, 2, 3, 1000, 2147483647};
  for (double x : xs) {
    EXPECT_TRUE(std::isfinite(NormalTwoTailP(x))) << x;
    EXPECT_TRUE(std::isfinite(InverseNormal(x))) << x;
    EXPECT_TRUE(std::isfinite(HyperbolicTan(x))) << x;
    EXPECT_TRUE(std::isfinite(InverseHyperbolicTan(x))) << x;
    for (int df : dfs) {
      EXPECT_TRUE(std::isfinite(StudentTwoTailP(df, x))) << df << " " << x;
      // Here x serves as a probability, so most of the list is out of range and must still give a
      // finite answer.
      EXPECT_TRUE(std::isfinite(InverseStudentT(df, x))) << df << " " << x;
      EXPECT_TRUE(std::isfinite(FUpperTailP(df, 5, x))) << df << " " << x;
      EXPECT_TRUE(std::isfinite(FUpperTailP(5, df, x))) << df << " " << x;
      // With k fixed at 1, df values of -1 and 0 also test a trial count smaller than k.
      EXPECT_TRUE(std::isfinite((double)BinomialProbability(df, 1, x))) << df << " " << x;
    }
    // Pairing the list with itself puts NaN, infinities and zeros in both parameters at once,
    // where a check of just one of them would not be enough.
    for (double y : xs) {
      EXPECT_TRUE(std::isfinite(FUpperTailP(x, y, 2.0))) << x << " " << y;
      EXPECT_TRUE(std::isfinite(InverseIncompleteBeta(x, y, 0.3))) << x << " " << y;
      // The roles change: x is now the second shape and y the probability.
      EXPECT_TRUE(std::isfinite(InverseIncompleteBeta(2.0, x, y))) << x << " " << y;
    }
  }
}
