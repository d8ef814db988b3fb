/*
 * Checks how report numbers are rounded and printed, the report rows built from them, and the
 * chi-square upper tail against reference values. Tables of cases feed the parameterized tests,
 * whose expected texts are written out by hand or, for the tail, rounded from R's values. A value
 * is rounded first and only then printed or compared with a level, so a decision row cannot
 * contradict the P shown beside it. The last test holds the quick numeric routes to the slower
 * routes through decimal text, which serve as its reference.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include <limits>

#include "app/core/report.h"

struct RoundCase {
  // Decimals to keep. A negative count is allowed and does not round to tens: -1 with 14.5 gives
  // 15, as 0 decimals would.
  int digits;
  long double x;
  const char* text;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RoundCase; without it a failure would show the raw bytes of the struct.
void PrintTo(const RoundCase& c, std::ostream* os) {
  *os << "RoundFloat(" << c.digits << ", " << static_cast<double>(c.x) << ") -> " << c.text;
}

class RoundFloatTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundFloatTest, RoundsAndPrints) {
  const auto& c = GetParam();
  // The text is compared, so dropped zeros and signs count too: 12.96 at 1 decimal is "13", not
  // "13.0", and -0.4 at 0 decimals is "0" without a minus. 1.005 at 2 decimals gives 1.01 even if
  // its binary value lies slightly below the half, because its 15 digits read 1.00500000000000.
  EXPECT_EQ(fmtr(c.digits, c.x), c.text) << "digits " << c.digits;
}

// Values worked by hand from the decimal rounding rule (half away from zero,
// applied to the 15-significant-digit text).
INSTANTIATE_TEST_SUITE_P(Cases, RoundFloatTest,
                         ::testing::Values(RoundCase{4, 0.123456L, "0.1235"},
                                           RoundCase{4, -0.12345L, "-0.1235"},
                                           RoundCase{2, 0.5L, "0.5"},
                                           RoundCase{3, 2.0L, "2"},
                                           RoundCase{0, 2.5L, "3"},
                                           RoundCase{0, -2.5L, "-3"},
                                           RoundCase{0, -2.7L, "-3"},
                                           RoundCase{0, -0.4L, "0"},
                                           // binary halves just below .5 at no decimals
                                           RoundCase{0, 4.4999999999999999L, "5"},
                                           RoundCase{0, (-15.3 - 15.7) / 2 + 1e-15, "-16"},
                                           RoundCase{-1, 14.5L, "15"},
                                           RoundCase{2, 1.0L / 3.0L, "0.33"},
                                           RoundCase{1, 12.96L, "13"},
                                           RoundCase{2, 1.005L, "1.01"},
                                           RoundCase{2, 2.675L, "2.68"},
                                           RoundCase{4, -0.0L, "0"},
                                           RoundCase{4, -0.00001L, "0"},
                                           RoundCase{2, 99.995L, "100"},
                                           RoundCase{10, 1.5e-7L, "1.5E-7"}));

// Decision rows compare the P value as printed, at every level.
struct DecisionCase {
  // The P value before rounding; the test rounds it to p_dec decimals itself.
  long double p;
  int p_dec;
  std::vector<long double> levels;
  const char* printed;
  // One text for each level, in the order of levels. The test indexes both lists together, so this
  // one must not be shorter.
  std::vector<std::string> decisions;
};
void PrintTo(const DecisionCase& c, std::ostream* os) {
  *os << "P " << static_cast<double>(c.p) << " at " << c.p_dec << " decimals";
}
class DecisionRows : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(DecisionRows, CompareTheRoundedP) {
  const auto& c = GetParam();
  // Rounding has to come before the decision: 0.04996 at 4 decimals becomes 0.05 and must read
  // "P=0.05", where the raw value would give "P<0.05".
  const long double p = RoundFloat(c.p_dec, c.p);
  EXPECT_EQ(numtext(p), c.printed);
  std::string expected;
  for (size_t i = 0; i < c.levels.size(); ++i) {
    EXPECT_EQ(rep::decision(p, c.levels[i]), c.decisions[i]);
    expected += "<tr><td>α=" + numtext(c.levels[i]) + "</td><td>" + c.decisions[i] + "</td></tr>";
  }
  // The rows must follow the order of the levels, and a span of 1 must leave the cells without a
  // colspan attribute.
  EXPECT_EQ(rep::decisionRows(p, 1, c.levels), expected);
}

// Few decimals move P furthest. At 0 decimals 0.3 becomes 0, below both levels, and 0.6 becomes 1,
// above both; at 1 decimal 0.149 and 0.051 both become 0.1 and equal that level.
INSTANTIATE_TEST_SUITE_P(
    Levels, DecisionRows,
    ::testing::Values(
        DecisionCase{0.04996L, 4, {0.05L, 0.01L}, "0.05", {"P=0.05", "P>0.01"}},
        DecisionCase{0.0500001L, 4, {0.05L, 0.01L}, "0.05", {"P=0.05", "P>0.01"}},
        DecisionCase{0.05004L, 4, {0.05L, 0.01L}, "0.05", {"P=0.05", "P>0.01"}},
        DecisionCase{0.00995L, 4, {0.05L, 0.01L}, "0.01", {"P<0.05", "P=0.01"}},
        DecisionCase{0.3L, 0, {0.05L, 0.01L}, "0", {"P<0.05", "P<0.01"}},
        DecisionCase{0.6L, 0, {0.05L, 0.01L}, "1", {"P>0.05", "P>0.01"}},
        DecisionCase{0.149L, 1, {0.1L, 0.05L}, "0.1", {"P=0.1", "P>0.05"}},
        DecisionCase{0.051L, 1, {0.1L, 0.05L}, "0.1", {"P=0.1", "P>0.05"}},
        DecisionCase{0.0999L, 3, {0.1L, 0.05L}, "0.1", {"P=0.1", "P>0.05"}}));

TEST(ReportTemplate, BodyOpeningCarriesFontAndSize) {
  ReportEnv env;
  env.font_name = "宋体";
  env.font_size_jg = 120;
  // The size goes in as a percentage, which the viewerHtml test counts on when it turns 120% of 12
  // points into 14.4pt.
  EXPECT_EQ(env.html_body_open(),
            "<body  style=\"font-family:宋体;color:black;font-size:120%;line-height:120%\">");
}

// kf2p against R: pchisq(x, df, lower.tail = FALSE), printed with 17 digits.
struct ChiCase {
  int df;
  long double x;
  long double p;   // R's value
};
void PrintTo(const ChiCase& c, std::ostream* os) {
  *os << "df " << c.df << " x " << static_cast<double>(c.x);
}
class Kf2pVsR : public ::testing::TestWithParam<ChiCase> {};

TEST_P(Kf2pVsR, RoundsTheTrueUpperTail) {
  const auto& c = GetParam();
  // at the usual decimals the printed value is the rounded true P
  for (int d : {2, 3, 4, 6}) EXPECT_EQ(fmtr(d, kf2p(c.df, c.x, d)), fmtr(d, c.p)) << d << " decimals";
  // with many decimals the value itself agrees to about 1e-12 (where 20
  // decimals still hold 12 significant digits)
  if (c.p > 1e-8L) {
    const long double full = kf2p(c.df, c.x, 20);
    // The ratio makes the tolerance relative. An absolute 1e-12 would let a P of 4.3e-8 be wrong
    // from about its fifth significant digit.
    EXPECT_NEAR(static_cast<double>(full / c.p), 1.0, 1e-12);
  }
}

// Several x values sit at the usual critical points, such as 3.841459 with 1 degree of freedom,
// whose P of 0.0499999947 must print as 0.05. Tails such as 1.5e-23 are checked only as a printed
// 0.
INSTANTIATE_TEST_SUITE_P(
    R, Kf2pVsR,
    ::testing::Values(
        ChiCase{1, 0.5L, 0.47950012218695348L}, ChiCase{1, 3.841459L, 0.049999994653195726L},
        ChiCase{1, 3.84L, 0.050043521248705224L}, ChiCase{1, 6.634897L, 0.0099999977602824846L},
        ChiCase{1, 30.0L, 4.3204630578274968e-08L}, ChiCase{1, 100.0L, 1.5239706048321054e-23L},
        ChiCase{1, 1000.0L, 1.7958327848007259e-219L}, ChiCase{1, 1e-10L, 0.99999202115439212L},
        ChiCase{2, 0.5L, 0.77880078307140488L}, ChiCase{2, 5.991465L, 0.049999988677700835L},
        ChiCase{2, 18.307038L, 0.00010584667216889609L}, ChiCase{2, 100.0L, 1.9287498479639178e-22L},
        ChiCase{3, 0.5L, 0.91889141165467592L}, ChiCase{3, 7.814728L, 0.049999997831966167L},
        ChiCase{3, 30.0L, 1.3800570312932547e-06L}, ChiCase{3, 100.0L, 1.5541594313896051e-21L},
        ChiCase{10, 0.5L, 0.99999338828943896L}, ChiCase{10, 18.307038L, 0.050000000824732278L},
        ChiCase{10, 30.0L, 0.00085664121077530053L}, ChiCase{10, 100.0L, 5.4497019829205302e-17L}));

// The distribution has no mass below zero, so x at or below 0 gives a tail of 1, while huge and
// infinite x give 0. For NaN no particular result is fixed.
TEST(Kf2pBoundaries, ZeroNegativeAndHugeValues) {
  struct C { int df; long double x; const char* text; } cases[] = {
      {1, 0.0L, "1"}, {10, 0.0L, "1"}, {1, -3.0L, "1"}, {3, 1e5L, "0"}, {1, 1e300L, "0"},
      {2, std::numeric_limits<long double>::infinity(), "0"}};
  for (const auto& c : cases) EXPECT_EQ(fmtr(4, kf2p(c.df, c.x, 4)), c.text) << c.df << " " << static_cast<double>(c.x);
  // nothing hangs or prints NaN for a NaN value
  EXPECT_NE(fmtr(4, kf2p(1, std::numeric_limits<long double>::quiet_NaN(), 4)), "nan");
}

TEST(ReportRows, DecisionUsesRoundedP) {
  const long double p = RoundFloat(4, 0.04996L);
  EXPECT_EQ(numtext(p), "0.05");
  EXPECT_EQ(rep::decision(p, 0.05L), "P=0.05");
  EXPECT_EQ(rep::decision(p, 0.01L), "P>0.01");
  // With only P given, the levels are 0.05 and 0.01, in that order.
  EXPECT_EQ(rep::decisionRows(p),
            "<tr><td>α=0.05</td><td>P=0.05</td></tr><tr><td>α=0.01</td><td>P>0.01</td></tr>");
}

// The first call empties example_note in env, so a second report from the same ReportEnv does not
// repeat the note; it must be set again for each report that needs it. The closing tags and line
// breaks come out either way.
TEST(ReportRows, TailTakesTheExampleNoteOnce) {
  ReportEnv env;
  env.example_note = "note";
  EXPECT_EQ(rep::tail(env), "</table><br><br>note</table></body></html>");
  EXPECT_EQ(rep::tail(env), "</table><br><br></table></body></html>");
}

// The direct routes of RoundFloat, numtext and fmtr (for the usual
// magnitudes, away from a rounding half) give exactly what the decimal-text
// routes give: over values of every magnitude from 1e-8 to 1e12, many of
// them next to a half, and the edges of each route.
TEST(ReportNumbers, DirectRoutesAgreeWithTheTextRoutes) {
  // The fixed seed repeats the same values on each run, so a failing one can be found again.
  std::mt19937_64 gen(11);
  std::uniform_real_distribution<double> u(0, 1);
  // The values around 5e-11 straddle half a unit at 10 decimals, the largest count tried below:
  // 4.99999999e-11 rounds to 0 and 5.00000001e-11 to 1e-10.
  std::vector<long double> xs{0, 0.5, 1.5, 2.5e-5, 0.00005, 0.000049999, 1e-5, 9999.99995,
                              123.45, 0.125, 0.0625, -0.125, 1e4, 1e15, 1e16, 3.3e-11, 5e-11,
                              -5e-11, 4.99999999e-11, 5.00000001e-11, 1e-10, 9.9999e-11, 4e-11,
                              -2.5, 4.4999999999999999L, 1.005, 999999999999999, 1e-4, 9.99999e-5};
  for (int i = 0; i < 20000; ++i) {
    // The exponent runs from -8 to 11, so small and large magnitudes are equally frequent instead
    // of large ones dominating.
    const double m = std::pow(10.0, std::floor(u(gen) * 20) - 8);
    double x = u(gen) * m;
    // Four decimals plus 0.00005 puts x at a half for d = 4, for instance 0.1234 becomes 0.12345;
    // the binary sum may fall on either side of it.
    if (i % 3 == 0) x = std::round(x * 1e4) / 1e4 + 0.00005;   // near a half
    if (i % 7 == 0) x = -x;
    xs.push_back(x);
  }
  for (long double x : xs) {
    EXPECT_EQ(numtext(x), numtextByText(x)) << static_cast<double>(x);
    for (int d : {0, 1, 2, 4, 6, 10}) {
      // Compared without tolerance. Since -0 equals 0 here, a difference in the sign of zero could
      // show only in the text comparison that follows.
      EXPECT_EQ(RoundFloat(d, x), RoundFloatByText(d, x)) << static_cast<double>(x) << " " << d;
      EXPECT_EQ(fmtr(d, x), numtextByText(RoundFloatByText(d, x))) << static_cast<double>(x) << " " << d;
    }
  }
}
