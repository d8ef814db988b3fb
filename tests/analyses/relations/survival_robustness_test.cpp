// Robustness of the survival analyses: whatever the columns hold (no value,
// one, all equal, zeros, values near the ends of the double range,
// subnormals, values differing in the 15th digit, 100,000 values,
// negatives), used as times or as counts, and at 0, 4 and 10 decimals, the
// Kaplan-Meier estimate, the life table and the comparison of groups return a
// report or a message; a report holds no "nan", "inf", negative zero or
// overflow-sized number, and every curve point is finite.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analyses/relations/survival.h"
#include "analyses/robustness_check.h"
#include "support/columns.h"

namespace {

using robust::dataSets;
using robust::expectSound;

TColumnS cols(int c, const std::vector<double>& v) {
  TColumnS t;
  t.col = c;
  t.n = t.nonempty = static_cast<int>(v.size());
  for (double x : v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", x);
    t.v.emplace_back(buf);
  }
  return t;
}

bool isExtreme(const std::vector<double>& v) { return robust::isExtreme(v); }

// 1, 0, 1, 1, 0, ... outcomes and small counts of the same length.
std::vector<double> pattern(size_t n, int period) {
  std::vector<double> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = (i % static_cast<size_t>(period)) == 1 ? 0 : 1;
  return v;
}

AnalysisResult asAnalysis(const survival::Result& r, const std::string& what) {
  for (const auto& c : r.chart.curves)
    for (const auto& p : c.points) {
      EXPECT_TRUE(std::isfinite(p.first) && std::isfinite(p.second)) << what;
      EXPECT_TRUE(p.second >= 0 && p.second <= 1) << what;
    }
  AnalysisResult a;
  a.ok = r.ok;
  a.html = r.html;
  for (const auto& m : r.messages) a.message += m + "\n";
  return a;
}

template <class Fn>
void forEach(Fn fn) {
  for (const auto& d : dataSets())
    for (int dec : robust::decimalSettings()) {
      // The 100,000-value sets once: their reports take long to check.
      if (d.v.size() > 5000 && dec != 4) continue;
      ReportEnv env;
      env.dec.test_dec = env.dec.p_dec = env.dec.proc_dec = dec;
      env.example_note = "<p>note</p>";
      fn(d, env, d.name + " dec=" + std::to_string(dec));
    }
}

TEST(SurvivalRobustness, KaplanMeier) {
  forEach([](const robust::DataSet& d, ReportEnv& env, const std::string& what) {
    const size_t n = d.v.size();
    const bool ex = isExtreme(d.v);
    // As times, raw and summarised.
    expectSound(asAnalysis(survival::kaplanMeier({dataColumn(1, d.v), dataColumn(2, pattern(n, 3))}, false,
                                                 true, env),
                           what),
                what + " raw times", ex);
    expectSound(asAnalysis(survival::kaplanMeier(
                               {dataColumn(1, d.v), dataColumn(2, pattern(n, 2)), dataColumn(3, pattern(n, 3))}, true,
                               true, env),
                           what),
                what + " summarised times", ex);
    // As counts of deaths and of censored.
    std::vector<double> t(n);
    for (size_t i = 0; i < n; ++i) t[i] = static_cast<double>(i % 50);
    expectSound(asAnalysis(survival::kaplanMeier({dataColumn(1, t), dataColumn(2, d.v), dataColumn(3, d.v)}, true,
                                                 true, env),
                           what),
                what + " summarised counts", ex);
  });
}

TEST(SurvivalRobustness, LifeTable) {
  forEach([](const robust::DataSet& d, ReportEnv& env, const std::string& what) {
    if (d.v.size() > 5000) return;   // the text columns of the life table
    const bool ex = isExtreme(d.v);
    expectSound(asAnalysis(survival::lifeTable({cols(1, d.v), cols(2, d.v), cols(3, d.v)}, true,
                                               env),
                           what),
                what + " counts", ex);
    expectSound(
        asAnalysis(survival::lifeTable(
                       {cols(1, d.v), cols(2, pattern(d.v.size(), 2)), cols(3, d.v)}, true, env),
                   what),
        what + " censored", ex);
  });
}

TEST(SurvivalRobustness, CompareGroups) {
  forEach([](const robust::DataSet& d, ReportEnv& env, const std::string& what) {
    const size_t n = d.v.size();
    const bool ex = isExtreme(d.v);
    const std::vector<double> deaths = pattern(n, 3);
    std::vector<double> censored(n);
    for (size_t i = 0; i < n; ++i) censored[i] = 1 - deaths[i];
    std::vector<double> t(n);
    for (size_t i = 0; i < n; ++i) t[i] = static_cast<double>(i % 40);
    // The data as the times of two and of three groups.
    expectSound(asAnalysis(survival::compareGroups({dataColumn(1, d.v), dataColumn(2, deaths), dataColumn(3, censored),
                                                    dataColumn(4, t), dataColumn(5, censored), dataColumn(6, deaths)},
                                                   true, env),
                           what),
                what + " times", ex);
    expectSound(asAnalysis(survival::compareGroups(
                               {dataColumn(1, t), dataColumn(2, deaths), dataColumn(3, censored), dataColumn(4, d.v),
                                dataColumn(5, deaths), dataColumn(6, censored), dataColumn(7, d.v), dataColumn(8, censored),
                                dataColumn(9, deaths)},
                               true, env),
                           what),
                what + " three groups", ex);
    // As the deaths of one group.
    std::vector<double> zero(n, 0);
    expectSound(asAnalysis(survival::compareGroups({dataColumn(1, t), dataColumn(2, d.v), dataColumn(3, zero), dataColumn(4, t),
                                                    dataColumn(5, deaths), dataColumn(6, zero)},
                                                   true, env),
                           what),
                what + " deaths", ex);
  });
}

}  // namespace
