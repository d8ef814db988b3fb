// Robustness of the count analyses: the two-by-two report in its three input
// formats, the Fisher page and the chi-square P calculator, over tables with
// zeros, a zero row or column, huge counts and typed boxes holding anything
// ("", "abc", "1e999", "-1", " 5 ", 2^63 - 1 ...), at 0, 4 and 10 decimals.
// Each call returns a report or a message; a report holds no "nan", "inf",
// negative zero or overflow-sized number and no verdict under a P value
// that is not printed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analyses/counts/chisq_calc.h"
#include "analyses/counts/fisher.h"
#include "analyses/counts/twobytwo.h"
#include "analyses/robustness_check.h"

namespace {

using robust::envWith;
using robust::extremeCells;
using robust::expectSound;

void expectBoxes(const std::vector<std::pair<std::string, std::string>>& boxes,
                 const std::string& what) {
  for (const auto& b : boxes) {
    const std::string t = robust::visibleText(b.second);
    EXPECT_EQ(t.find("nan"), std::string::npos) << what << " box " << b.first << ": " << b.second;
    EXPECT_EQ(t.find("inf"), std::string::npos) << what << " box " << b.first << ": " << b.second;
    EXPECT_NE(b.second, "-0") << what << " box " << b.first;
  }
}

// Every table of the given cell values, computed directly.
TEST(CountsRobustness, TwoByTwoTables) {
  const std::vector<long double> cells = {0, 1, 5, 1014, 1015, 1e6L, 1e15L, 1e18L, 1e300L};
  for (int dec : robust::decimalSettings())
    for (long double a : cells)
      for (long double b : cells)
        for (long double c : cells)
          for (long double d : cells) {
            ReportEnv env = envWith(dec);
            const std::string what = "table " + numtext(a) + " " + numtext(b) + " " +
                                     numtext(c) + " " + numtext(d) + " dec=" + std::to_string(dec);
            const bool extreme = a >= 1e150L || b >= 1e150L || c >= 1e150L || d >= 1e150L;
            expectSound(sgbkf(a, b, c, d, env), what, extreme, false);
          }
}

// The three input formats and the Fisher page over typed texts: every
// combination of a few sizes, and every bad text in each box.
TEST(CountsRobustness, TypedTables) {
  const std::vector<std::string> few = {"0", "1", "5", "1015", "-1", "1e300", "9223372036854775807",
                                        " 5 ", "50", "100"};
  for (int dec : robust::decimalSettings()) {
    auto run = [&](const std::vector<std::string>& x) {
      std::string what;
      for (const auto& s : x) what += " '" + s + "'";
      what += " dec=" + std::to_string(dec);
      const bool extreme = extremeCells(x);
      ReportEnv env = envWith(dec);
      TwoByTwoForm f = sgbgsCompute(x[0], x[1], x[2], x[3], env);
      expectSound(f.res, "cells" + what, extreme, false);
      expectBoxes(f.boxes, "cells" + what);
      f = fssgsCompute(x[0], x[1], x[2], x[3], env);
      expectSound(f.res, "sizes and counts" + what, extreme, false);
      expectBoxes(f.boxes, "sizes and counts" + what);
      f = fslgsCompute(x[0], x[1], x[2], x[3], env);
      expectSound(f.res, "sizes and rates" + what, extreme, false);
      expectBoxes(f.boxes, "sizes and rates" + what);
      const FisherPageResult p = fisherPage(x[0], x[1], x[2], x[3], env);
      expectSound(p.res, "fisher" + what, extreme, false);
      expectBoxes(p.boxes, "fisher" + what);
    };
    for (const auto& a : few)
      for (const auto& b : few)
        for (const auto& c : few)
          for (const auto& d : few) run({a, b, c, d});
    const std::vector<std::string> base = {"40", "12", "35", "20"};
    for (int i = 0; i < 4; ++i)
      for (const auto& t : robust::badTexts()) {
        std::vector<std::string> x = base;
        x[i] = t;
        run(x);
      }
  }
}

TEST(CountsRobustness, ChiSquareCalculator) {
  for (int dec : robust::decimalSettings())
    for (const auto& chi : robust::badTexts())
      for (const auto& df : robust::badTexts()) {
        const ChisqPResult r = kfpzCompute(chi, df, dec);
        const std::string what = "'" + chi + "' '" + df + "' dec=" + std::to_string(dec);
        if (r.ok) {
          long double p = 0;
          EXPECT_TRUE(robust::cellNumber(r.p, p)) << what << ": " << r.p;
          EXPECT_TRUE(p >= 0 && p <= 1) << what << ": " << r.p;
          EXPECT_NE(r.p, "-0") << what;
        } else {
          EXPECT_FALSE(r.messages.empty()) << what;
        }
        for (const auto& m : r.messages) {
          EXPECT_EQ(robust::visibleText(m).find("nan"), std::string::npos) << what << ": " << m;
          EXPECT_EQ(robust::visibleText(m).find("inf"), std::string::npos) << what << ": " << m;
        }
      }
}

}  // namespace
