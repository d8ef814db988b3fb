// Robustness of the correlation (Pearson, Spearman, Kendall), the simple and
// multiple regression and the cluster analysis: whatever the two columns hold (no value, one, two, all equal,
// all zero, values near the ends of the double range, subnormals, values
// differing in the 15th digit, 100,000 equal values, negatives) and at 0, 4
// and 10 decimals, each call returns a report or a message, and a report
// holds no "nan", "inf", negative zero or overflow-sized number and no
// verdict under a P value that is not printed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analyses/relations/cluster.h"
#include "analyses/relations/correlation.h"
#include "analyses/relations/regression.h"
#include "analyses/robustness_check.h"
#include "support/columns.h"

namespace {

using robust::expectSound;

using robust::DataSet;
using robust::dataSets;

bool isExtreme(const Tcolarr& arr) {
  for (const auto& c : arr)
    if (robust::isExtreme(c.v)) return true;
  return false;
}

std::vector<double> ordinary(size_t n) {
  std::vector<double> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<double>((i * 5) % 7 + 1);
  return v;
}

struct Arrangement {
  std::string name;
  Tcolarr arr;
};

std::vector<Arrangement> arrangements(const DataSet& d) {
  std::vector<double> neg(d.v.size()), half(d.v.size());
  for (size_t i = 0; i < d.v.size(); ++i) {
    neg[i] = -d.v[i];
    half[i] = d.v[i] / 2;
  }
  const std::vector<double> o = ordinary(d.v.size());
  return {
      {d.name + "/alone", {dataColumn(1, d.v)}},
      {d.name + "/twice", {dataColumn(1, d.v), dataColumn(2, d.v)}},
      {d.name + "/negated", {dataColumn(1, d.v), dataColumn(2, neg)}},
      {d.name + "/halved", {dataColumn(1, d.v), dataColumn(2, half)}},
      {d.name + "/with_ordinary", {dataColumn(1, d.v), dataColumn(2, o)}},
      {d.name + "/ordinary_first", {dataColumn(1, o), dataColumn(2, d.v)}},
      {d.name + "/with_short_ordinary", {dataColumn(1, d.v), dataColumn(2, {1, 2, 3})}},
      {d.name + "/three", {dataColumn(1, d.v), dataColumn(2, o), dataColumn(3, d.v)}},
  };
}

const ColumnTitleFn kNoTitle = [](int) { return std::string(); };

template <class Fn>
void forEach(Fn fn) {
  for (const auto& d : dataSets())
    for (const auto& a : arrangements(d))
      for (int dec : robust::decimalSettings())
        for (bool swap : {false, true}) {
          ReportEnv env;
          env.dec.test_dec = env.dec.p_dec = env.dec.proc_dec = dec;
          env.example_note = "<p>note</p>";
          fn(a.arr, swap, env,
             a.name + " dec=" + std::to_string(dec) + (swap ? " swapped" : ""));
        }
}

TEST(RelationsRobustness, Correlation) {
  forEach([](const Tcolarr& arr, bool swap, ReportEnv& env, const std::string& what) {
    for (CorrMethod m : {CorrMethod::Pearson, CorrMethod::Spearman, CorrMethod::Kendall})
      expectSound(correlation(arr, kNoTitle, m, swap, env),
                  what + " method " + std::to_string(static_cast<int>(m)), isExtreme(arr));
  });
}

TEST(RelationsRobustness, Regression) {
  forEach([](const Tcolarr& arr, bool swap, ReportEnv& env, const std::string& what) {
    expectSound(simpleRegression(arr, kNoTitle, swap, env), what, isExtreme(arr));
  });
}

TEST(RelationsRobustness, MultipleRegression) {
  forEach([](const Tcolarr& arr, bool swap, ReportEnv& env, const std::string& what) {
    if (swap) return;   // no exchange here
    expectSound(multipleRegression(arr, kNoTitle, env), what, isExtreme(arr));
  });
}

// Every standardisation, measure and linkage over the same columns (the
// sample measures when columns are items of equal counts of at least 3).
TEST(RelationsRobustness, ClusterAnalysis) {
  using namespace cluster;
  const Standardisation stds[] = {Standardisation::None,      Standardisation::ZScore,
                                  Standardisation::RangeMinus1To1, Standardisation::Range0To1,
                                  Standardisation::MaxIs1,    Standardisation::MeanIs1,
                                  Standardisation::SdIs1};
  const Measure measures[] = {Measure::Euclidean, Measure::SquaredEuclidean, Measure::Manhattan,
                              Measure::Chebyshev, Measure::Pearson, Measure::Cosine};
  forEach([&](const Tcolarr& arr, bool swap, ReportEnv& env, const std::string& what) {
    if (swap || arr.size() < 2) return;
    const size_t n = arr[0].v.size();
    if (n < 3 || n > 2000) return;
    for (const auto& c : arr)
      if (c.v.size() != n) return;
    const std::vector<std::string> names(n, "s");
    for (Standardisation st : stds)
      for (Measure m : measures)
        for (Linkage l : {Linkage::Average, Linkage::Single, Linkage::Complete}) {
          Options o;
          o.variables = isVariableMeasure(m);
          o.standardisation = st;
          o.measure = m;
          o.linkage = l;
          o.details = true;
          const Result r = analyse(arr, names, kNoTitle, o, env);
          const std::string w = what + " std " + std::to_string(static_cast<int>(st)) +
                                " measure " + std::to_string(static_cast<int>(m)) + " linkage " +
                                std::to_string(static_cast<int>(l));
          expectSound(r.report, w, isExtreme(arr));
          if (!r.report.ok) continue;
          for (double h : r.dendro.mergeHeight) EXPECT_TRUE(std::isfinite(h)) << w;
          for (double p : r.dendro.mergePos) EXPECT_TRUE(std::isfinite(p)) << w;
        }
  });
}

// Values near the top of the double range, whose sums of squares leave it:
// the coefficients, test statistics, P values and verdicts equal those of
// the same values divided by 2^1023 (an exact division).
TEST(RelationsRobustness, ScaleFreeFiguresBeyondTheDoubleRange) {
  const double big = std::ldexp(1.0, 1023);
  const std::vector<double> x = {1.99, -1.99, 1.5, -1.2, 1.9, 0.5};
  const std::vector<double> y = {1.7, -1.0, 1.99, -1.99, 0.25, 1.0};
  auto scaled = [&](const std::vector<double>& v) {
    std::vector<double> r;
    for (double e : v) r.push_back(e * big);
    return r;
  };
  auto scaleFreeRows = [](const std::string& html) {
    std::vector<std::vector<std::string>> out;
    for (const auto& r : robust::tableRows(html)) {
      if (r.empty()) continue;
      const std::string& l = r[0];
      if (l == "相关系数r" || l == "统计量" || l == "自由度" || l == "P(双侧)" || l == "R2" ||
          l.rfind("α=", 0) == 0 || l.find("置信区间") != std::string::npos)
        out.push_back(r);
    }
    return out;
  };
  ReportEnv env;
  const Tcolarr unit{dataColumn(1, x), dataColumn(2, y)};
  for (const Tcolarr& b : {Tcolarr{dataColumn(1, scaled(x)), dataColumn(2, scaled(y))},
                           Tcolarr{dataColumn(1, scaled(x)), dataColumn(2, y)}}) {
    for (CorrMethod m : {CorrMethod::Pearson, CorrMethod::Spearman, CorrMethod::Kendall}) {
      const AnalysisResult rb = correlation(b, kNoTitle, m, false, env);
      const AnalysisResult ru = correlation(unit, kNoTitle, m, false, env);
      ASSERT_TRUE(rb.ok && ru.ok) << rb.message << ru.message;
      EXPECT_FALSE(scaleFreeRows(ru.html).empty());
      EXPECT_EQ(scaleFreeRows(rb.html), scaleFreeRows(ru.html)) << static_cast<int>(m);
    }
    const AnalysisResult rb = simpleRegression(b, kNoTitle, false, env);
    const AnalysisResult ru = simpleRegression(unit, kNoTitle, false, env);
    ASSERT_TRUE(rb.ok && ru.ok) << rb.message << ru.message;
    std::vector<std::vector<std::string>> fb = scaleFreeRows(rb.html), fu = scaleFreeRows(ru.html);
    // the interval of the slope carries the scale of Y over X
    auto dropInterval = [](std::vector<std::vector<std::string>>& rows) {
      std::erase_if(rows, [](const auto& r) { return r[0].find("置信区间") != std::string::npos; });
    };
    dropInterval(fb);
    dropInterval(fu);
    EXPECT_FALSE(fu.empty());
    EXPECT_EQ(fb, fu) << "regression";
  }
}

}  // namespace
