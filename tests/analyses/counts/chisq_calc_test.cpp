// The chi-square P calculator.
// Reference values: R 4.x, round(pchisq(x, df, lower.tail = FALSE), 4).
#include "analyses/counts/chisq_calc.h"

#include <gtest/gtest.h>

namespace {

// Padded input must be accepted: " 2.5 " reads as 2.5, and with df 2 the upper tail is exp(-2.5 /
// 2) = 0.2865.
TEST(ChisqCalculator, UpperTailRoundedToPDec) {
  struct Case {
    const char *chi, *df;
    int pdec;
    // Compared as text, so trailing zeros matter: 0.05 at 4 decimals is "0.05", not "0.0500".
    const char* p;
  } cases[] = {
      {"0", "1", 4, "1"},         {"3.841459", "1", 4, "0.05"},  // qchisq(.95,1)
      {"5.0128", "1", 4, "0.0252"}, {"10", "3", 4, "0.0186"},     // 0.01856614
      {"20.5", "10", 6, "0.024863"},                              // 0.02486287
      {" 2.5 ", "2", 4, "0.2865"},                                // 0.2865048
  };
  for (const auto& k : cases) {
    const ChisqPResult r = kfpzCompute(k.chi, k.df, k.pdec);
    EXPECT_TRUE(r.ok) << k.chi;
    EXPECT_TRUE(r.messages.empty());
    EXPECT_EQ(r.p, k.p) << k.chi << " df " << k.df;
  }
}

// A fractional df such as "1.5" gets the same message as an empty one, while "0" and "-2" are read
// and then fail the range rule.
TEST(ChisqCalculator, Refusals) {
  using V = std::vector<std::string>;
  struct Case {
    const char *chi, *df;
    V msgs;
  } cases[] = {
      {"", "1", V{"请输入卡方值"}},
      {"3", "1.5", V{"请输入自由度"}},
      {"x", "", V{"请输入卡方值", "请输入自由度"}},
      {"-0.1", "1", V{"卡方值不能为负数"}},
      {"3", "0", V{"自由度必须是大于0的整数"}},
      {"3", "-2", V{"自由度必须是大于0的整数"}},
  };
  for (const auto& k : cases) {
    const ChisqPResult r = kfpzCompute(k.chi, k.df, 4);
    EXPECT_FALSE(r.ok);
    // Vector equality also fixes the order: when both inputs are unreadable, the chi-square
    // message precedes the df one.
    EXPECT_EQ(r.messages, k.msgs) << k.chi << " / " << k.df;
    EXPECT_TRUE(r.p.empty());
  }
}

}  // namespace
