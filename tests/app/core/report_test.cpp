#include <gtest/gtest.h>

#include "app/core/report.h"

struct RoundCase {
  int digits;
  long double x;
  const char* text;
};

class RoundFloatTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundFloatTest, RoundsAndPrints) {
  const auto& c = GetParam();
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
                                           RoundCase{2, 1.0L / 3.0L, "0.33"},
                                           RoundCase{1, 12.96L, "13"},
                                           RoundCase{2, 1.005L, "1.01"},
                                           RoundCase{2, 2.675L, "2.68"},
                                           RoundCase{4, -0.0L, "0"},
                                           RoundCase{4, -0.00001L, "0"},
                                           RoundCase{2, 99.995L, "100"},
                                           RoundCase{10, 1.5e-7L, "1.5E-7"}));

TEST(ReportRows, DecisionUsesRoundedP) {
  const long double p = RoundFloat(4, 0.04996L);
  EXPECT_EQ(numtext(p), "0.05");
  EXPECT_EQ(rep::decision(p, 0.05L), "P=0.05");
  EXPECT_EQ(rep::decision(p, 0.01L), "P>0.01");
  EXPECT_EQ(rep::decisionRows(p),
            "<tr><td>α=0.05</td><td>P=0.05</td></tr><tr><td>α=0.01</td><td>P>0.01</td></tr>");
}

TEST(ReportRows, TailTakesTheExampleNoteOnce) {
  ReportEnv env;
  env.example_note = "note";
  EXPECT_EQ(rep::tail(env), "</table><br><br>note</table></body></html>");
  EXPECT_EQ(rep::tail(env), "</table><br><br></table></body></html>");
}
