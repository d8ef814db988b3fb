// Robustness of the paired 2x2, R x C and R x R pages and of Cochran's Q over
// typed texts holding anything ("", "abc", "1e999", "-1", "1e-320", 2^63 - 1
// ...) and tables with zeros, at 0, 4 and 10 decimals.  Each call returns a
// report or a message; a report holds no "nan", "inf", negative zero or
// overflow-sized number and no verdict under a P value that is not printed;
// the texts written back into the grid or the boxes are numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analyses/counts/cochran.h"
#include "analyses/counts/paired.h"
#include "analyses/counts/rxc.h"
#include "analyses/counts/rxr.h"
#include "analyses/robustness_check.h"

namespace {

using robust::envWith;
using robust::extremeCells;
// Every data cell of the grid (captions aside) reads as a number.
void expectNumbers(const CountGrid& g, const std::string& what) {
  for (int r = 1; r < g.rows(); ++r)
    for (int c = 1; c < g.cols(); ++c) {
      const std::string& t = g.at(c, r);
      if (t.empty()) continue;   // the rate column's empty total
      long double v = 0;
      EXPECT_TRUE(robust::cellNumber(t, v)) << what << " cell " << c << "," << r << ": " << t;
      EXPECT_NE(t, "-0") << what;
    }
}

CountGrid square(const std::vector<std::string>& v, int k) {
  CountGrid g(k + 1, k + 1);
  for (int i = 0; i < k * k; ++i) g.at(i % k + 1, i / k + 1) = v[i];
  return g;
}

const std::vector<std::string> kFew = {"0", "1", "5", "-1", "1e300", "1e-320", "abc", "50", "100"};

TEST(CountTablesRobustness, PairedPage) {
  for (int dec : robust::decimalSettings()) {
    auto run = [&](const std::vector<std::string>& x) {
      std::string what;
      for (const auto& s : x) what += " '" + s + "'";
      what += " dec=" + std::to_string(dec);
      ReportEnv env = envWith(dec);
      const PairedForm f = pdzlCompute(x[0], x[1], x[2], x[3], env);
      if (f.res.ok || f.res.html.empty()) {
        robust::expectSound(f.res, "paired" + what, extremeCells(x), false);
        // the interval is "low-high" with two numbers, or "-"
        for (const auto& row : robust::tableRows(f.res.html)) {
          if (row.size() < 2 || row[0] != "OR 95% CI：" || row[1] == "-") continue;
          size_t dash = row[1].find('-', 1);   // the separator, not an exponent's sign
          while (dash != std::string::npos && row[1][dash - 1] == 'E') dash = row[1].find('-', dash + 1);
          long double lo = 0, hi = 0;
          EXPECT_TRUE(dash != std::string::npos && robust::cellNumber(row[1].substr(0, dash), lo) &&
                      robust::cellNumber(row[1].substr(dash + 1), hi) && lo <= hi)
              << what << ": " << row[1];
        }
      } else {
        EXPECT_FALSE(f.res.message.empty()) << what;   // unreadable: message and empty report
      }
      for (const auto& b : f.boxes) {
        long double v = 0;
        EXPECT_TRUE(robust::cellNumber(b.second, v)) << what << " " << b.first << ": " << b.second;
      }
    };
    for (const auto& a : kFew)
      for (const auto& b : kFew)
        for (const auto& c : kFew)
          for (const auto& d : kFew) run({a, b, c, d});
    for (int i = 0; i < 4; ++i)
      for (const auto& t : robust::badTexts()) {
        std::vector<std::string> x = {"10", "20", "5", "15"};
        x[i] = t;
        run(x);
      }
  }
}

TEST(CountTablesRobustness, RxcAndRxrTables) {
  for (int dec : robust::decimalSettings())
    for (const auto& a : kFew)
      for (const auto& b : kFew)
        for (const auto& c : kFew)
          for (const auto& d : kFew) {
            const std::vector<std::string> x = {a, b, c, d};
            std::string what;
            for (const auto& s : x) what += " '" + s + "'";
            what += " dec=" + std::to_string(dec);
            const bool extreme = extremeCells(x);
            for (int layout : {kRxcCounts, kRxcEvents, kRxcRates}) {
              CountGrid g = square(x, 2);
              ReportEnv env = envWith(dec);
              const AnalysisResult r = rxcCompute(g, layout, env);
              const std::string w = "layout " + std::to_string(layout) + what;
              robust::expectSound(r, w, extreme, false);
              expectNumbers(g, w);
            }
            CountGrid g = square(x, 2);
            ReportEnv env = envWith(dec);
            robust::expectSound(rrCompute(g, env), "R x R" + what, extreme, false);
            expectNumbers(g, "R x R" + what);
          }
}

TEST(CountTablesRobustness, CochranColumns) {
  // every 0/1 pattern of 3 columns over 3 rows, and columns of other values
  for (int dec : robust::decimalSettings()) {
    for (int bits = 0; bits < 512; ++bits) {
      Tcolarr arr(3);
      for (int g = 0; g < 3; ++g) {
        arr[g].col = g + 1;
        for (int i = 0; i < 3; ++i) arr[g].v.push_back((bits >> (g * 3 + i)) & 1);
        arr[g].n = arr[g].nonempty = 3;
      }
      ReportEnv env = envWith(dec);
      robust::expectSound(cochranQ(arr, {"", "", ""}, env), "bits " + std::to_string(bits), false,
                          false);
    }
    for (const auto& set : robust::dataSets()) {
      if (set.v.size() > 1000) continue;
      Tcolarr arr(2);
      for (int g = 0; g < 2; ++g) {
        arr[g].col = g + 1;
        arr[g].v = set.v;
        arr[g].n = arr[g].nonempty = static_cast<int>(set.v.size());
      }
      ReportEnv env = envWith(dec);
      robust::expectSound(cochranQ(arr, {"", ""}, env), set.name, false, true);
    }
  }
}

}  // namespace
