// Special functions against Boost.Math (long double) and textbook values.
#include "numeric/special.h"

#include <gtest/gtest.h>

#include <boost/math/special_functions/erf.hpp>
#include <boost/math/special_functions/gamma.hpp>
#include <cmath>
#include <limits>

#include "numeric/chisq.h"
#include "ref_util.h"

namespace bm = boost::math;
using LD = long double;

// Poles are left out of the grid because no finite relative error exists there;
// EdgeValuesAndStatus checks them instead. The point 171.6 lies just below the overflow limit of a
// double, since Gamma(172) = 171! is about 1.2e309.
TEST(GammaFunction, MatchesBoostOverGrid) {
  const double xs[] = {1e-10, 0.01, 0.03125, 0.04, 0.1, 0.5, 0.9, 1.0, 1.5, 2.0, 2.5, 3.0, 5.0,
                       7.3, 12.9, 13.0, 13.0001, 20.5, 34.2, 50.0, 100.0, 150.3, 171.6,
                       -0.5, -1.5, -2.5, -10.3, -13.0001, -20.5, -100.5, -170.5};
  for (double x : xs) {
    // Widening x to long double is exact, so both routines see the same argument and the
    // difference is the error of the double routine alone.
    const LD want = bm::tgamma((LD)x);
    // A wrong sign also fails here: got = -want gives a relative error of 2.
    EXPECT_LT(relErr(GammaFunction(x), want), 1e-14L) << x;
  }
  EXPECT_DOUBLE_EQ(GammaFunction(5), 24.0);
}

TEST(LogGamma, MatchesBoostOverGrid) {
  const double xs[] = {1e-10, 0.01, 0.1, 0.5, 0.99, 1.01, 1.5, 1.99, 2.01, 2.5, 3.0, 10.0, 13.0,
                       34.5, 100.0, 1000.5, 1e6, 1e10, 1e100, 1e300, -0.5, -2.5, -34.5, -100.5};
  for (double x : xs) {
    const LD want = bm::lgamma((LD)x);
    // The allowance is absolute while the reference is below 1 in size and relative above it.
    // LogGamma crosses zero at 1 and 2, so a purely relative bound would be too strict at 0.99 or
    // 2.01. At x = 100 the reference is about 359, which allows about 3.6e-12.
    EXPECT_LT(std::fabs(LogGamma(x) - want), 1e-14L * std::max<LD>(1, std::fabs(want))) << x;
  }
  EXPECT_EQ(LogGamma(1), 0.0);
  EXPECT_EQ(LogGamma(2), 0.0);
  EXPECT_NEAR(LogGamma(100), 359.1342054, 1e-7);
}

TEST(IncompleteGamma, MatchesBoostOverGrid) {
  const double as[] = {0.1, 0.5, 1.0, 1.5, 2.0, 3.0, 5.0, 10.0, 25.5, 50.0, 100.0, 500.0, 5000.0, 1e5};
  const double rs[] = {1e-6, 0.01, 0.1, 0.5, 0.8, 0.95, 1.0, 1.05, 1.2, 2.0, 5.0, 20.0};
  for (double a : as) {
    for (double r : rs) {
      // Scaling x by the shape puts r = 1 at x = a for each shape, so the ratios cover both tails
      // and the middle whether a is 0.1 or 1e5.
      const double x = a * r;
      const LD p = bm::gamma_p((LD)a, (LD)x), q = bm::gamma_q((LD)a, (LD)x);
      // A reference near or below the smallest normal double (about 2.2e-308) has no meaningful
      // relative error, so that tail is skipped while the other is still compared. With a = 5000
      // and x = 0.005, P vanishes but Q is close to 1 and is checked.
      if (p > 1e-300L) EXPECT_LT(relErr(LowerIncompleteGamma(a, x), p), 1e-12L) << a << " " << x;
      if (q > 1e-300L) EXPECT_LT(relErr(UpperIncompleteGamma(a, x), q), 1e-12L) << a << " " << x;
    }
  }
  // For shape 1 the lower tail is 1 - e^(-x), here 1 - 1/e.
  EXPECT_NEAR(LowerIncompleteGamma(1, 1), 0.6321205588, 1e-10);
}

// Huge arguments: a chi-square of 3.29e104 on 3 degrees of freedom (its
// iteration count overflowed an int), and shapes of a log-rank test with
// huge counts, far beyond the grid.  References: R 4.2 pchisq / pgamma,
// printed with 17 digits, which SciPy 1.10 gammainc / gammaincc match.
TEST(IncompleteGamma, HugeArgumentsGiveTheTail) {
  EXPECT_EQ(UpperIncompleteGamma(1.5, 1.645e104), 0.0);   // pchisq(3.29e104, 3, lower=FALSE) = 0
  EXPECT_EQ(LowerIncompleteGamma(1.5, 1.645e104), 1.0);
  // Chi-square arguments are halved to give the gamma ones: 3 / 2 = 1.5 and 3.29e104 / 2 =
  // 1.645e104, the same point as the first check.
  EXPECT_EQ(ChiSquareUpperTail(3, 3.29e104L), 0.0L);
  // The shapes can be checked by hand, as the distribution is nearly normal with deviation
  // sqrt(a). For a = 1e12 the deviation is 1e6, so x = a - 3e6 lies three deviations below the
  // mean and the lower tail is about 0.00135.
  const struct {
    double a, x;
    bool upper;
    double want;
  } cases[] = {
      {3e15, 3e15, false, 0.50000000242788545},            // pgamma(3e15, 3e15)
      {3e15, 3e15 + 2e7, true, 0.35750032537558135},       // pgamma(3e15+2e7, 3e15, lower=FALSE)
      {1e12, 1e12 - 3e6, false, 0.0013498862133920384},    // pgamma(1e12-3e6, 1e12)
      {1e11, 1e11 + 1e5, true, 0.37591445701130416},       // pgamma(1e11+1e5, 1e11, lower=FALSE)
      // SciPy gammaincc(1e16, 1e16+1.5e8); R's pgamma gives 0.066807203103690677
      // here, 2e-8 off (its double-precision logarithms at a = 1e16)
      {1e16, 1e16 + 1.5e8, true, 0.06680720180851472},
      {5e9 + 1e5, 5e9, true, 0.92134901278550552},         // pgamma(5e9, 5e9+1e5, lower=FALSE)
  };
  for (const auto& c : cases) {
    const double got = c.upper ? UpperIncompleteGamma(c.a, c.x) : LowerIncompleteGamma(c.a, c.x);
    // The bound is tight enough to tell the two references of the 1e16 case apart: they differ by
    // 2e-8 relative, twenty times the allowance.
    EXPECT_LT(relErr(got, c.want), 1e-9L) << c.a << " " << c.x << " got " << got;
  }
}

TEST(ErrorFunctions, MatchBoostOverGrid) {
  const double xs[] = {-6, -3, -1, -0.5, -1e-5, 1e-10, 0.1, 0.4769362762044699, 0.5, 1, 2, 3, 5, 10, 26};
  for (double x : xs) {
    EXPECT_LT(relErr(ErrorFunction(x), bm::erf((LD)x)), 1e-15L) << x;
    // erfc needs its own accuracy in the far tail. At 26 it is about 5.7e-296, still a normal
    // double, whereas 1 - erf(26) in double gives 0, a relative error of 1.
    EXPECT_LT(relErr(ComplementaryErrorFunction(x), bm::erfc((LD)x)), 1e-15L) << x;
  }
  EXPECT_NEAR(ComplementaryErrorFunction(2), 0.0046777350, 1e-10);
  EXPECT_NEAR(ComplementaryErrorFunction(-1), 1.8427007929, 1e-10);
}

TEST(SpecialFunctions, EdgeValuesAndStatus) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case { const char* what; double got; double want; int status; };
  // Each routine is called inside the table in order; the status is read
  // straight after by evaluating the routine again below.
  struct Call { const char* what; double (*f)(); double want; int status; };
  // Signed MAXNUM stands in for results that are infinite or too large. In these rows status 1
  // goes with NaN or undefined arguments, 2 with poles, 3 with overflow and 0 with a plain result;
  // -1 means the status is not compared. The poles of Gamma follow the parity rule of GammaSign:
  // -2 gives -MAXNUM and -3 gives MAXNUM. IntegerPower(nan, 0) wants 0, unlike std::pow, which
  // returns 1.
  const Call calls[] = {
      {"Gamma(0)", [] { return GammaFunction(0); }, -MAXNUM, 2},
      {"Gamma(-2)", [] { return GammaFunction(-2); }, -MAXNUM, 2},
      {"Gamma(-3)", [] { return GammaFunction(-3); }, MAXNUM, 2},
      {"Gamma(172)", [] { return GammaFunction(172); }, MAXNUM, 3},
      {"Gamma(nan)", [] { return GammaFunction(std::nan("")); }, MAXNUM, 1},
      {"Gamma(-inf)", [] { return GammaFunction(-INFINITY); }, MAXNUM, 1},
      {"Gamma(inf)", [] { return GammaFunction(INFINITY); }, MAXNUM, 3},
      {"LogGamma(0)", [] { return LogGamma(0); }, MAXNUM, 2},
      {"LogGamma(-4)", [] { return LogGamma(-4); }, MAXNUM, 2},
      {"LogGamma(inf)", [] { return LogGamma(INFINITY); }, MAXNUM, 3},
      {"LogGamma(nan)", [] { return LogGamma(std::nan("")); }, MAXNUM, 1},
      {"P(0,5)", [] { return LowerIncompleteGamma(0, 5); }, 0.0, 0},
      {"Q(3,0)", [] { return UpperIncompleteGamma(3, 0); }, 1.0, 0},
      {"P(2,inf)", [] { return LowerIncompleteGamma(2, INFINITY); }, 1.0, 0},
      {"Q(2,inf)", [] { return UpperIncompleteGamma(2, INFINITY); }, 0.0, 0},
      {"P(nan,1)", [] { return LowerIncompleteGamma(std::nan(""), 1); }, 0.0, 1},
      {"Q(1,nan)", [] { return UpperIncompleteGamma(1, std::nan("")); }, 1.0, 1},
      {"erf(nan)", [] { return ErrorFunction(std::nan("")); }, 0.0, 1},
      {"erfc(nan)", [] { return ComplementaryErrorFunction(std::nan("")); }, 1.0, 1},
      {"erf(inf)", [] { return ErrorFunction(INFINITY); }, 1.0, -1},
      {"erfc(-inf)", [] { return ComplementaryErrorFunction(-INFINITY); }, 2.0, -1},
      {"RealPower(-8,3)", [] { return RealPower(-8, 3); }, -512.0, -1},
      {"RealPower(-8,1/3)", [] { return RealPower(-8, 1.0 / 3); }, 0.0, 1},
      {"RealPower(0,0)", [] { return RealPower(0, 0); }, 1.0, -1},
      {"RealPower(0,-1)", [] { return RealPower(0, -1); }, MAXNUM, 2},
      {"RealPower(0,2.5)", [] { return RealPower(0, 2.5); }, 0.0, -1},
      {"RealPower(10,400.5)", [] { return RealPower(10, 400.5); }, MAXNUM, 3},
      {"RealPower(nan,2)", [] { return RealPower(std::nan(""), 2); }, 0.0, 1},
      {"IntegerPower(10,-400)", [] { return IntegerPower(10, -400); }, 0.0, -1},
      {"IntegerPower(0.1,-400)", [] { return IntegerPower(0.1, -400); }, MAXNUM, 3},
      {"IntegerPower(-10,401)", [] { return IntegerPower(-10, 401); }, -MAXNUM, 3},
      {"IntegerPower(inf,2)", [] { return IntegerPower(INFINITY, 2); }, MAXNUM, 3},
      {"IntegerPower(nan,0)", [] { return IntegerPower(std::nan(""), 0); }, 0.0, 1},
  };
  for (const Call& c : calls) {
    // The table holds function pointers, so the routine runs here and not while the table is
    // built. MathErrorCode() must be read before another numeric call, or it could report a
    // different row.
    const double got = c.f();
    EXPECT_EQ(got, c.want) << c.what;
    if (c.status >= 0) EXPECT_EQ(MathErrorCode(), c.status) << c.what;
  }
  EXPECT_EQ(MathErrorDefault(6, "", 2.5), 2.5);
  // The message belongs to the code 6 passed on the line before, so no other numeric call may come
  // between the two.
  EXPECT_EQ(MathErrorMessage(), "Partial loss of precision");
  (void)nan; (void)inf;
}

TEST(SpecialFunctions, PowersAndHyperbolics) {
  // Doubles between 1 and 2 are 2.2e-16 apart, so this bound accepts only the identical value.
  EXPECT_NEAR(RealPower(2, 0.5), std::sqrt(2.0), 1e-16);
  // The reference must start from the same rounded double, not from a long double literal. An
  // exponent of 1e7 magnifies a relative difference in the base by 1e7, so a rounding of 1e-16
  // would become about 1e-9.
  EXPECT_LT(relErr(RealPower(1.0000001, 1e7), std::pow((LD)1.0000001, (LD)1e7)), 1e-15L);
  EXPECT_LT(relErr(IntegerPower(1.5, 37), std::pow((LD)1.5, 37)), 1e-15L);
  EXPECT_LT(relErr(IntegerPower(-2, -3), -0.125L), 1e-16L);
  // Near zero, (e^x - e^-x) / 2 cancels: at 1e-8 it would keep only about eight digits, far
  // outside the bound. 709 is close to the overflow limit near 710.5. At x = 0 the sinh reference
  // is 0, so relErr falls back to the absolute error.
  const double xs[] = {-700, -20, -1, -1e-8, 0, 1e-8, 0.5, 3, 50, 709};
  for (double x : xs) {
    double s, c;
    HyperbolicSinCos(x, s, c);
    EXPECT_LT(relErr(s, std::sinh((LD)x)), 1e-15L) << x;
    EXPECT_LT(relErr(c, std::cosh((LD)x)), 1e-15L) << x;
  }
  double s, c;
  // Overflow keeps the sign of each function: sinh is odd and goes to -MAXNUM, cosh is even and
  // goes to MAXNUM.
  HyperbolicSinCos(-800, s, c);
  EXPECT_EQ(s, -MAXNUM);
  EXPECT_EQ(c, MAXNUM);
  EXPECT_EQ(MathErrorCode(), 3);
}

TEST(SpecialFunctions, TolerancesAndSigns) {
  struct Case { double a, b; bool equal; };
  // The first two pairs bracket the relative tolerance: 100 and its neighbour differ by 1.4e-16
  // relative and are equal, while 1.1e-15 at 1 is too much. The pair 1e-20 and -1e-20 needs an
  // absolute floor, since its relative difference is 2.
  const Case cases[] = {{100, 100.00000000000001, true}, {1, 1.000000000000001, false},
                        {1e-20, -1e-20, true}, {1, -1, false}, {0, 0, true},
                        {1e300, 1e300 * (1 + 1e-16), true}, {NAN, NAN, false}};
  for (const Case& c : cases) EXPECT_EQ(NearlyEqual(c.a, c.b), c.equal) << c.a << " " << c.b;
  EXPECT_TRUE(NearZero(2e-17));
  EXPECT_FALSE(NearZero(3e-17));
  EXPECT_FALSE(NearZero(NAN));
  // Zero of either sign counts as positive, so callers do not get 0 for it, and NaN counts as
  // negative. This is how a test x >= 0 behaves.
  EXPECT_EQ(SignOf(0.0), 1);
  EXPECT_EQ(SignOf(-0.0), 1);
  EXPECT_EQ(SignOf(-1e-300), -1);
  EXPECT_EQ(SignOf(NAN), -1);
  // For a negative argument the sign follows the truncated size: even gives -1 and odd gives 1.
  // Thus -1.5 truncates to 1, and Gamma(-1.5) is about +2.36.
  EXPECT_EQ(GammaSign(2.5), 1);
  EXPECT_EQ(GammaSign(-0.5), -1);   // trunc 0 is even
  EXPECT_EQ(GammaSign(-1.5), 1);
  EXPECT_EQ(GammaSign(-2.5), -1);
  const double c3[] = {2, -3, 1};  // 2x^2 - 3x + 1
  // Coefficients run from the highest power down and the second argument is the degree, not the
  // array length: 2*4 - 3*2 + 1 = 3.
  EXPECT_EQ(PolynomialEval(c3, 2, 2.0), 3.0);
  const double m2[] = {-3, 2};     // x^2 - 3x + 2
  // The monic form leaves out the leading 1, so degree 2 needs two entries: 25 - 15 + 2 = 12.
  EXPECT_EQ(PolynomialEvalMonic(m2, 2, 5.0), 12.0);
}

// The chi-square upper tail is the regularized upper incomplete gamma: it
// must not carry the bias of a short series (3.84 at df 1 is 0.050043, not
// 0.0501) and must keep falling for large x.
TEST(ChiSquareUpperTail, MatchesBoostOverGrid) {
  const int ks[] = {1, 2, 3, 4, 5, 10, 20, 50, 100, 500, 1000, 100000};
  const double xs[] = {0.001, 0.01, 0.5, 1, 3.841459, 5, 5.991465, 7.814728, 10, 18.307038,
                       20, 50, 100, 500, 1000, 2000, 30000};
  for (int k : ks) {
    for (double x : xs) {
      const LD want = bm::gamma_q((LD)k / 2, (LD)x / 2);
      // Only references that underflow, or nearly do, are skipped. With x = 2000 and k = 1 the
      // tail is about 1e-436, zero in a double but still compared where long double has the wider
      // exponent range, so the result must not pass through double.
      if (want < 1e-4000L) continue;
      EXPECT_LT(relErr(ChiSquareUpperTail(k, x), want), 1e-12L) << "k=" << k << " x=" << x;
    }
  }
  EXPECT_NEAR((double)ChiSquareUpperTail(1, 3.84), 0.0500435, 1e-7);
  EXPECT_LT(ChiSquareUpperTail(1, 100), 1e-20L);
}

// The series behind the chi-square tail: (x/2)^(k/2) S e^(-x/2) / Gamma(k/2+1)
// is the lower tail P(k/2, x/2). An absolute stop (terms below 1e-4) left
// 3e-5 of the sum out at x = 0.5, k = 1.
TEST(ChiSquareUpperTail, SeriesAndLogGammaHelpers) {
  for (double k : {1.0, 2.0, 3.0, 10.0, 51.0}) {
    for (double x : {1e-6, 0.01, 0.5, 3.841459, 20.0, 200.0, 2000.0}) {
      // The series takes the square root of the chi-square, not the chi-square itself.
      const LD s = ChiSquareSeries(std::sqrt((LD)x), k);
      // The factors are combined as logarithms, so that large powers and small exponentials offset
      // each other before exp is taken.
      const LD p = std::exp((LD)k / 2 * std::log((LD)x / 2) - (LD)x / 2 - bm::lgamma((LD)k / 2 + 1)) * s;
      EXPECT_LT(relErr(p, bm::gamma_p((LD)k / 2, (LD)x / 2)), 1e-12L) << "k=" << k << " x=" << x;
    }
  }
  // With x = 0 only the leading term 1 of the series remains; NaN and negative degrees of freedom
  // return the same value.
  EXPECT_EQ(ChiSquareSeries(0, 1), 1.0L);
  EXPECT_EQ(ChiSquareSeries(NAN, 1), 1.0L);
  EXPECT_EQ(ChiSquareSeries(2, -1), 1.0L);
  // A root of 1e10 means a chi-square of 1e20, whose sum grows roughly like e^(5e19), so the
  // result is capped at the largest long double.
  EXPECT_EQ(ChiSquareSeries(1e10L, 1), std::numeric_limits<LD>::max());
  for (double x : {1e-10, 0.5, 1.5, 2.0, 7.5, 100.0, 1e6})
    EXPECT_LT(std::fabs(LogGammaApprox(x) - bm::lgamma((LD)x)), 1e-15L * std::max<LD>(1, std::fabs(bm::lgamma((LD)x)))) << x;
  EXPECT_EQ(LogGammaApprox(0), 0.0L);
  EXPECT_EQ(LogGammaApprox(-3), 0.0L);
}

TEST(ChiSquareUpperTail, EdgeValuesNeverHang) {
  const LD inf = std::numeric_limits<LD>::infinity();
  const LD nan = std::numeric_limits<LD>::quiet_NaN();
  struct Case { int k; LD x; LD want; };
  // Non-positive or NaN arguments give the whole tail, 1, and huge ones give 0. The largest int as
  // k also catches arithmetic such as k + 2 done in int.
  const Case cases[] = {{1, 0, 1}, {3, -2, 1}, {0, 5, 1}, {-4, 5, 1}, {2, nan, 1},
                        {2, inf, 0}, {2, -inf, 1}, {1, 1e30L, 0}, {2147483647, 1e300L, 0}};
  for (const Case& c : cases) EXPECT_EQ(ChiSquareUpperTail(c.k, c.x), c.want) << c.k << " " << (double)c.x;
  // Here x equals the mean, where a series or fraction converges slowest; the tail is close to one
  // half, and only the open range is required.
  const LD v = ChiSquareUpperTail(2147483647, 2147483647.0L);
  EXPECT_TRUE(v > 0 && v < 1);
}

// Whatever the argument, every special function returns a finite value.
TEST(SpecialFunctions, NoNaNOrInfinityOnAnyArgument) {
  // 1e-320 is subnormal and its reciprocal exceeds the double range, so Gamma there must be
  // capped; 171.7 is just past the overflow limit.
  const double xs[] = {NAN, INFINITY, -INFINITY, 0.0, -0.0, -1.0, -2.5, 1e-320, 1e-300,
                       0.5, 1.0, 2.0, 171.7, 1e10, 1e300, -1e300};
  for (double x : xs) {
    EXPECT_TRUE(std::isfinite(GammaFunction(x))) << x;
    EXPECT_TRUE(std::isfinite(LogGamma(x))) << x;
    EXPECT_TRUE(std::isfinite(ErrorFunction(x))) << x;
    EXPECT_TRUE(std::isfinite(ComplementaryErrorFunction(x))) << x;
    double s, c;
    // Both outputs start uninitialized, so the routine has to write them on every path, NaN
    // included.
    HyperbolicSinCos(x, s, c);
    EXPECT_TRUE(std::isfinite(s) && std::isfinite(c)) << x;
    EXPECT_TRUE(std::isfinite((double)ChiSquareUpperTail(3, x))) << x;
    // Pairing the list with itself reaches combinations such as 0 to a negative power or an
    // infinite shape with an infinite x.
    for (double y : xs) {
      EXPECT_TRUE(std::isfinite(LowerIncompleteGamma(x, y))) << x << " " << y;
      EXPECT_TRUE(std::isfinite(UpperIncompleteGamma(x, y))) << x << " " << y;
      EXPECT_TRUE(std::isfinite(RealPower(x, y))) << x << " " << y;
    }
    EXPECT_TRUE(std::isfinite(IntegerPower(x, 7))) << x;
    EXPECT_TRUE(std::isfinite(IntegerPower(x, -7))) << x;
  }
}
