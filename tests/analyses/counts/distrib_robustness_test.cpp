// Robustness of the binomial and Poisson pages and the batch tables: every
// box holding anything ("", "abc", "1e999", "-1", "2147483647" ...) next to
// ordinary values, at 0, 4 and 10 decimals, and tables of zeros and huge
// counts.  Each call returns a report or a message; a report, a box text and
// a batch cell hold no "nan", "inf" or negative zero.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analyses/counts/batch.h"
#include "analyses/counts/binomial.h"
#include "analyses/counts/poisson.h"
#include "analyses/robustness_check.h"

namespace {

using robust::envWith;
using robust::expectSound;

// Searches for nan and inf go through visibleText, while the negative-zero patterns run on the raw
// string. Those need a percent sign or comma straight after the zero, so "(-0,3)" fails but a true
// negative limit such as "(-0.4,3)" passes.
void expectText(const std::string& s, const std::string& what) {
  const std::string t = robust::visibleText(s);
  EXPECT_EQ(t.find("nan"), std::string::npos) << what << ": " << s;
  EXPECT_EQ(t.find("inf"), std::string::npos) << what << ": " << s;
  EXPECT_EQ(s.find("-0%"), std::string::npos) << what << ": " << s;
  EXPECT_EQ(s.find("(-0,"), std::string::npos) << what << ": " << s;
}

// Each tab with ordinary values in its boxes but one, which holds each of
// the bad texts in turn.
template <class Fn>
void eachBadBox(const std::vector<std::string>& base, Fn fn) {
  // The body runs once for each combination of decimal setting, box and bad text.
  for (int dec : robust::decimalSettings())
    for (size_t i = 0; i < base.size(); ++i)
      for (const auto& t : robust::badTexts()) {
        // A fresh copy per pass keeps the damage to box i; the other boxes return to their
        // ordinary values.
        std::vector<std::string> x = base;
        x[i] = t;
        std::string what;
        for (const auto& s : x) what += " '" + s + "'";
        // The environment is built anew for each call, so nothing a page changes in it reaches the
        // next case. The last argument classifies the bad text alone, not the whole set of boxes.
        fn(x, what + " dec=" + std::to_string(dec), envWith(dec), robust::extremeText(t));
      }
}

TEST(DistribRobustness, BinomialTabs) {
  for (bool all : {false, true})
    eachBadBox({"0.5", "10", "3"}, [&](auto x, auto what, ReportEnv env, bool extreme) {
      expectSound(binomialProbabilities(x[0], x[1], x[2], all, env), "probabilities" + what,
                  extreme, false);
    });
  // Intervals come back as a box text beside the result, so they skip expectSound: the call must
  // succeed or explain itself, and the box is searched separately.
  eachBadBox({"0.95", "10", "3"}, [](auto x, auto what, ReportEnv env, bool) {
    const RateInterval r = binomialInterval(x[0], x[1], x[2], env);
    EXPECT_TRUE(r.res.ok || !r.res.message.empty()) << what;
    expectText(r.box, "interval" + what);
  });
  // The same sample in both input forms: 22 positives of 50 is the rate 0.44.
  for (bool count : {true, false})
    eachBadBox({"0.3", "50", count ? "22" : "0.44"},
               [&](auto x, auto what, ReportEnv env, bool extreme) {
                 expectSound(binomialOneSample(x[0], x[1], x[2], count, env), "one" + what,
                             extreme, false);
               });
  eachBadBox({"100", "30", "120", "22"}, [](auto x, auto what, ReportEnv env, bool extreme) {
    expectSound(binomialTwoSamples(x[0], x[1], x[2], x[3], env), "two" + what, extreme, false);
  });
}

TEST(DistribRobustness, PoissonTabs) {
  eachBadBox({"3"}, [](auto x, auto what, ReportEnv env, bool extreme) {
    expectSound(poissonProbabilities(true, x[0], "", "", env), "lambda" + what, extreme, false);
  });
  eachBadBox({"0.01", "300"}, [](auto x, auto what, ReportEnv env, bool extreme) {
    expectSound(poissonProbabilities(false, "", x[0], x[1], env), "n pi" + what, extreme, false);
  });
  // Level 0.95 reads the stored limits for a count of 10, while 0.90 has none and takes the normal
  // approximation, so both paths meet the bad texts.
  for (const char* level : {"0.95", "0.90"})
    eachBadBox({level, "10"}, [](auto x, auto what, ReportEnv env, bool) {
      const CountInterval r = poissonInterval(x[0], x[1], poissonLimitCell, env);
      EXPECT_TRUE(r.res.ok || !r.res.message.empty()) << what;
      expectText(r.box, "interval" + what);
    });
  eachBadBox({"0.002", "10000", "30"}, [](auto x, auto what, ReportEnv env, bool extreme) {
    expectSound(poissonOneSample(x[0], x[1], x[2], env), "one" + what, extreme, false);
  });
  // Equal units (10 and 10) and unequal ones (10 and 12) use different z formulas.
  for (const char* n2 : {"10", "12"})
    eachBadBox({"10", "30", n2, "20"}, [](auto x, auto what, ReportEnv env, bool extreme) {
      expectSound(poissonTwoSamples(x[0], x[1], x[2], x[3], env), "two" + what, extreme, false);
    });
}

TEST(DistribRobustness, BatchTables) {
  // Eight values in four cells make 4096 tables per decimal setting. 1014 and 1015 plus a single 1
  // total 1015 and 1016, the two sides of the Fisher page's size limit.
  const std::vector<long double> cells = {0, 1, 5, 1014, 1015, 1e6L, 1e18L, 1e300L};
  for (int dec : robust::decimalSettings()) {
    const Decimals d{dec, dec, dec};
    for (long double a : cells)
      for (long double b : cells)
        for (long double c : cells)
          for (long double e : cells) {
            const std::string what = numtext(a) + " " + numtext(b) + " " + numtext(c) + " " +
                                     numtext(e) + " dec=" + std::to_string(dec);
            for (const auto& r : {batch::jssgbkf(a, b, c, e, d), batch::jspdzlkf(a, b, c, e, d),
                                  batch::jsqqglkf(a, b, c, e, d)})
              for (const auto& cell : r) {
                expectText(cell, what);
                // A bare "-0" needs its own check, because expectText only notices it before a
                // percent sign or inside an interval.
                EXPECT_NE(cell, "-0") << what;
              }
          }
  }
}

}  // namespace
