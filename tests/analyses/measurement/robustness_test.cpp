// Robustness of every measurement analysis: whatever the columns or the typed
// boxes hold (no value, one, two, all equal, all zero, values near the ends
// of the double range, subnormals, values differing in the 15th digit,
// 100,000 equal values, negatives where logarithms are taken) and at 0, 4
// and 10 decimals, each call returns a report or a message, the report holds
// no "nan", "inf", negative zero or overflow-sized number, and no verdict
// stands under a P value that is not printed.  A hang shows as the test's
// timeout.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "analyses/measurement/anova.h"
#include "analyses/measurement/anova_rm.h"
#include "analyses/measurement/descriptive.h"
#include "analyses/measurement/frequency.h"
#include "analyses/measurement/homogeneity.h"
#include "analyses/measurement/normality.h"
#include "analyses/measurement/ranksum.h"
#include "analyses/measurement/report_fixture.h"
#include "analyses/measurement/runs_test.h"
#include "analyses/measurement/ttest.h"
#include "analyses/measurement/ztest.h"
#include "analyses/robustness_check.h"

namespace {

using robust::envWith;
using robust::expectSound;

using robust::DataSet;
using robust::dataSets;
using robust::isExtreme;

// An ordinary column of length n (1, 2, ..., 7, 1, 2, ...).
std::vector<double> ordinary(size_t n) {
  // Here n = 9 gives 1 to 7 and then 1, 2, while n = 0 gives an empty column, so the result has
  // exactly the length asked for.
  std::vector<double> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<double>(i % 7 + 1);
  return v;
}

// One input for an analysis. The name starts the failure label, so a failed check tells the data
// set and the layout apart.
struct Arrangement {
  std::string name;
  Tcolarr arr;
};

// Column-mode arrangements of one data set: alone, twice, beside an ordinary
// column (both orders), three times, and with two ordinary columns.
std::vector<Arrangement> arrangements(const DataSet& d) {
  // Seven and six values: beside a data set of another length these give groups of unequal size,
  // which the column-mode analyses have to accept.
  const std::vector<double> o = {1, 2, 3, 4, 5, 6, 7};
  const std::vector<double> o2 = {2, 4, 3, 8, 5, 1};
  // The repeated layouts make the groups identical, so differences between their means are zero.
  // "alone" gives an analysis that compares groups nothing to compare with, and it still has to
  // answer with a report or a message.
  return {
      {d.name + "/alone", {col(1, d.v)}},
      {d.name + "/twice", {col(1, d.v), col(2, d.v)}},
      {d.name + "/with_ordinary", {col(1, d.v), col(2, o)}},
      {d.name + "/ordinary_first", {col(1, o), col(2, d.v)}},
      {d.name + "/three_times", {col(1, d.v), col(2, d.v), col(3, d.v)}},
      {d.name + "/with_two_ordinary", {col(1, d.v), col(2, o), col(3, o2)}},
  };
}

// Row-mode arrangements: every column as long as the data set.
std::vector<Arrangement> rowArrangements(const DataSet& d) {
  // Built to the length of the data set because row mode reads one row as one subject or block, so
  // the columns must line up value by value.
  const std::vector<double> o = ordinary(d.v.size());
  std::vector<double> neg(d.v.size());
  // Pairing v with -v makes each difference 2v, which leaves the double range when v is above half
  // its maximum. A zero in the data becomes a negative zero on input.
  for (size_t i = 0; i < d.v.size(); ++i) neg[i] = -d.v[i];
  // In rows_twice each paired difference is zero. rows_three repeats the data set around an
  // ordinary column, giving the analyses of three or more measurements an input.
  return {
      {d.name + "/rows_twice", {col(1, d.v), col(2, d.v)}},
      {d.name + "/rows_with_ordinary", {col(1, d.v), col(2, o)}},
      {d.name + "/rows_ordinary_first", {col(1, o), col(2, d.v)}},
      {d.name + "/rows_negated", {col(1, d.v), col(2, neg)}},
      {d.name + "/rows_three", {col(1, d.v), col(2, o), col(3, d.v)}},
  };
}

// One empty name per column, so the name list always has the same length as the arrangement.
std::vector<std::string> noNames(const Tcolarr& arr) {
  return std::vector<std::string>(arr.size());
}

// Overload for a whole arrangement. The inner call picks the one from robust by its argument type,
// a single column's values, so this is not recursion. One extreme column is enough to mark the
// arrangement, and the result goes to expectSound as its third argument.
bool isExtreme(const Tcolarr& arr) {
  for (const auto& c : arr)
    if (isExtreme(c.v)) return true;
  return false;
}

// Calls fn(arrangement, env, label) for every column-mode arrangement of
// every data set at every decimals setting.
template <class Fn>
void forEachColumns(Fn fn) {
  for (const auto& d : dataSets())
    for (const auto& a : arrangements(d))
      for (int dec : robust::decimalSettings()) {
        // A new env for each callback, so nothing left in it carries over to the next arrangement.
        // It is a named variable because the callbacks take a non-const reference, which a
        // temporary can't bind to. Calls made inside one callback do share it.
        ReportEnv env = envWith(dec);
        fn(a.arr, env, a.name + " dec=" + std::to_string(dec));
      }
}

// Counterpart of forEachColumns for analyses that read across a row: paired tests, randomized
// blocks, repeated measures and Friedman. It uses only arrangements with columns of equal length.
template <class Fn>
void forEachRows(Fn fn) {
  for (const auto& d : dataSets())
    for (const auto& a : rowArrangements(d))
      for (int dec : robust::decimalSettings()) {
        ReportEnv env = envWith(dec);
        fn(a.arr, env, a.name + " dec=" + std::to_string(dec));
      }
}

// Used by the homogeneity and variance analyses, which take a function from column number to title
// instead of a list of names.
const ColumnTitleFn kNoTitle = [](int) { return std::string(); };

TEST(MeasurementRobustness, Descriptive) {
  forEachColumns([](const Tcolarr& arr, ReportEnv& env, const std::string& what) {
    expectSound(descriptiveStats(arr, noNames(arr), DescriptiveOptions{}, env), what,
                isExtreme(arr));
  });
}

TEST(MeasurementRobustness, Normality) {
  forEachColumns([](const Tcolarr& arr, ReportEnv& env, const std::string& what) {
    expectSound(normalityCheck(arr, noNames(arr), NormalityOptions{}, env), what, isExtreme(arr));
  });
}

TEST(MeasurementRobustness, FrequencyOnData) {
  forEachColumns([](const Tcolarr& arr, ReportEnv& env, const std::string& what) {
    for (bool sd : {false, true}) {
      FrequencyOptions o;
      o.sdTable = sd;
      const FrequencyResult r = frequencyDistribution(arr, noNames(arr), o, env);
      expectSound(r.result, what, isExtreme(arr));
      // The chart values are numbers outside the report text, so they need their own check for
      // infinities and NaN. They are looked at only when the call succeeded.
      if (r.result.ok)
        for (double v : r.chart.values) EXPECT_TRUE(std::isfinite(v)) << what;
    }
  });
}

TEST(MeasurementRobustness, FrequencyTypedOptions) {
  const std::vector<double> ordinaryCol = {1, 2, 3, 4, 5, 6, 7, 8.5, 9.25};
  for (const auto& d : dataSets()) {
    // The typed text is what varies here, so an empty set or one above 1000 values is replaced by
    // nine ordinary values, which keeps the many runs short. The label still carries the data
    // set's name, and isExtreme below judges the column really used.
    const std::vector<double>& v = d.v.size() > 1000 ? ordinaryCol : d.v;
    const Tcolarr arr{col(1, v.empty() ? ordinaryCol : v)};
    for (const auto& t : robust::badTexts())
      for (int field = 0; field < 5; ++field) {
        FrequencyOptions o;
        o.sdTable = true;
        // Only one box gets the bad text in each run. The start text is tried twice: with the
        // other options as they were, and in case 4 with a typed width of 1. With that width a
        // column spanning 1e308 would call for about 1e308 classes, far more than can be counted
        // or listed.
        switch (field) {
          case 0: o.countText = t; break;
          case 1: o.byCount = false; o.widthText = t; break;
          case 2: o.decimalsText = t; break;
          case 3: o.startText = t; break;
          case 4: o.byCount = false; o.widthText = "1"; o.startText = t; break;
        }
        ReportEnv env = envWith(4);
        const std::string what = d.name + " field " + std::to_string(field) + " '" + t + "'";
        const FrequencyResult r = frequencyDistribution(arr, noNames(arr), o, env);
        expectSound(r.result, what, isExtreme(arr) || robust::extremeText(t));
        if (r.result.ok)
          for (double x : r.chart.values) EXPECT_TRUE(std::isfinite(x)) << what;
      }
  }
}

TEST(MeasurementRobustness, TTestSheet) {
  forEachColumns([](const Tcolarr& arr, ReportEnv& env, const std::string& what) {
    expectSound(tTestSheet(kTIndependent, arr, noNames(arr), "", env), what + " independent",
                isExtreme(arr));
    // This loop runs inside every arrangement and decimals setting, so each text added to badTexts
    // multiplies the number of calls.
    for (const auto& mu : robust::badTexts())
      expectSound(tTestSheet(kTOneSample, arr, noNames(arr), mu, env),
                  what + " one sample mu '" + mu + "'",
                  isExtreme(arr) || robust::extremeText(mu));
  });
  // The paired test is run in row mode because it subtracts column two from column one row by row.
  forEachRows([](const Tcolarr& arr, ReportEnv& env, const std::string& what) {
    expectSound(tTestSheet(kTPaired, arr, noNames(arr), "", env), what + " paired", isExtreme(arr));
  });
}

TEST(MeasurementRobustness, ZTestSheet) {
  forEachColumns([](const Tcolarr& arr, ReportEnv& env, const std::string& what) {
    expectSound(zTestSheet(kZIndependent, arr, noNames(arr), "", "", env), what + " independent",
                isExtreme(arr));
    // The text goes into one box at a time, first mu and then sigma, so a failure label points to
    // a single box.
    for (const auto& t : robust::badTexts()) {
      expectSound(zTestSheet(kZOneSample, arr, noNames(arr), t, "", env),
                  what + " mu '" + t + "'", isExtreme(arr) || robust::extremeText(t));
      expectSound(zTestSheet(kZOneSample, arr, noNames(arr), "0", t, env),
                  what + " sigma '" + t + "'", isExtreme(arr) || robust::extremeText(t));
    }
  });
}

// Every combination of the typed values of the one-sample t and Z tests,
// the t-to-P calculator and pairs of boxes of the two-sample Z test.
TEST(MeasurementRobustness, TypedBoxes) {
  const auto& T = robust::badTexts();
  for (int dec : robust::decimalSettings()) {
    // One env serves all the typed calls at this decimals setting.
    ReportEnv env = envWith(dec);
    const std::string ds = " dec=" + std::to_string(dec);
    for (const auto& a : T)
      for (const auto& b : T) {
        // tToP returns a bare number as text and takes the decimals directly, so it is checked
        // here by hand and not through expectSound.
        const TtoPResult p = tToP(a, b, dec);
        if (p.ok) {
          // EXPECT_TRUE doesn't stop the test when parsing fails, so x starts at 0 to keep the
          // range check below from reading an unset variable.
          long double x = 0;
          EXPECT_TRUE(robust::cellNumber(p.text, x)) << "tToP '" << a << "' '" << b << "': "
                                                     << p.text;
          // Both ends are allowed because a P value rounded to few decimals can read exactly 0 or
          // 1. A NaN fails both comparisons and so fails the check.
          EXPECT_TRUE(x >= 0 && x <= 1) << "tToP '" << a << "' '" << b << "': " << p.text;
        } else {
          EXPECT_FALSE(p.message.empty()) << "tToP '" << a << "' '" << b << "'";
        }
        // The four nested loops grow with the fourth power of the list: 10 texts give 10,000
        // combinations for each decimals setting, 11 give 14,641, and each runs two tests.
        for (const auto& c : T)
          for (const auto& d : T) {
            const std::string what = "'" + a + "' '" + b + "' '" + c + "' '" + d + "'" + ds;
            // One extreme text among the four boxes is enough, since its size can reach any figure
            // computed from them.
            const bool huge = robust::extremeText(a) || robust::extremeText(b) ||
                              robust::extremeText(c) || robust::extremeText(d);
            expectSound(tTestTyped(a, b, c, d, env), "t typed " + what, huge, false);
            expectSound(zTestTypedOne(a, b, c, d, env), "Z typed " + what, huge, false);
          }
      }
    // Six ordinary values that give the two-sample test valid boxes to start from. Trying every
    // text in all six boxes would be far too many runs, so at most two boxes are changed at a
    // time.
    const std::vector<std::string> base = {"30", "5", "2", "40", "6", "3"};
    // Starting j at i covers 21 position pairs: six where one box changes and 15 where two do. For
    // i = 1 and j = 3 the call gets 30, a, 2, b, 6, 3.
    for (int i = 0; i < 6; ++i)
      for (int j = i; j < 6; ++j)
        for (const auto& a : T)
          for (const auto& b : T) {
            std::vector<std::string> x = base;
            x[i] = a;
            if (j != i) x[j] = b;
            std::string what = "Z two typed";
            for (const auto& s : x) what += " '" + s + "'";
            expectSound(zTestTypedTwo(x[0], x[1], x[2], x[3], x[4], x[5], env), what + ds,
                        robust::extremeText(a) || robust::extremeText(b), false);
          }
  }
}

TEST(MeasurementRobustness, Homogeneity) {
  forEachColumns([](const Tcolarr& arr, ReportEnv& env, const std::string& what) {
    // The three methods run on the same arrangement, and the mode number in the label tells which
    // one failed.
    for (int mode : {homog::kFTest, homog::kBartlett, homog::kLevene})
      expectSound(homog::run(mode, arr, kNoTitle, env), what + " mode " + std::to_string(mode),
                  isExtreme(arr));
  });
}

// Turns on all three comparison methods together, so one call exercises each of them. The control
// is named C1, and every arrangement in this test has a column numbered 1.
posthoc::Options allComparisons() {
  posthoc::Options ph;
  ph.lsd = ph.dunnett = ph.snk = true;
  ph.control = "C1";
  return ph;
}

TEST(MeasurementRobustness, OneWayAnova) {
  forEachColumns([](const Tcolarr& arr, ReportEnv& env, const std::string& what) {
    expectSound(anova::oneWay(arr, kNoTitle, allComparisons(), env), what, isExtreme(arr));
  });
}

TEST(MeasurementRobustness, RandomizedBlocks) {
  forEachRows([](const Tcolarr& arr, ReportEnv& env, const std::string& what) {
    expectSound(anova::randomizedBlock(arr, kNoTitle, allComparisons(), env), what, isExtreme(arr));
  });
}

TEST(MeasurementRobustness, RepeatedMeasures) {
  forEachRows([](const Tcolarr& arr, ReportEnv& env, const std::string& what) {
    for (bool grouped : {false, true}) {
      anova::RepeatedInput in;
      in.meas = arr;
      in.title_of = kNoTitle;
      in.lsd = true;
      if (grouped) {
        in.groupName = "G";
        // One group label per row, alternating from B: five rows give B, A, B, A, B, so the groups
        // have three and two subjects. A single row leaves only group B. Reading arr[0] is valid
        // because every row arrangement has at least two columns.
        for (size_t i = 0; i < arr[0].v.size(); ++i) in.groups.push_back(i % 2 ? "A" : "B");
      }
      expectSound(anova::repeatedMeasures(in, env), what + (grouped ? " grouped" : ""),
                  isExtreme(arr));
    }
  });
}

TEST(MeasurementRobustness, RepeatedMeasuresBoxColumn) {
  for (const auto& t : robust::badTexts()) {
    // Whatever follows the C, the result has to be zero or more, so a number too long for an int
    // must not come back as a negative column.
    const int c = anova::boxColumn("C" + t);
    EXPECT_GE(c, 0) << t;
  }
}

TEST(MeasurementRobustness, RankSum) {
  forEachColumns([](const Tcolarr& arr, ReportEnv& env, const std::string& what) {
    for (int code : {kRankTwoSample, kRankKruskal}) {
      RankSumOptions o;
      o.code = code;
      expectSound(RankSumCompute(arr, noNames(arr), o, env), what + " code " + std::to_string(code),
                  isExtreme(arr), true, false);
    }
    // Exactly one of the two graded methods is on in each pass: Wilcoxon at 0, Kruskal at 1.
    for (int graded = 0; graded < 2; ++graded) {
      RankSumOptions o;
      o.code = kRankGraded;
      o.gradedWilcoxon = graded == 0;
      o.gradedKruskal = graded == 1;
      expectSound(RankSumCompute(arr, noNames(arr), o, env),
                  what + " graded " + std::to_string(graded), isExtreme(arr), true, false);
    }
    for (const auto& t : robust::badTexts()) {
      RankSumOptions o;
      o.code = kRankOneSample;
      o.testValue = t;
      expectSound(RankSumCompute(arr, noNames(arr), o, env), what + " one sample '" + t + "'",
                  isExtreme(arr) || robust::extremeText(t), true, false);
    }
  });
  // The paired and Friedman tests rank within rows, so they get the arrangements with equal column
  // lengths.
  forEachRows([](const Tcolarr& arr, ReportEnv& env, const std::string& what) {
    for (int code : {kRankPaired, kRankFriedman}) {
      RankSumOptions o;
      o.code = code;
      expectSound(RankSumCompute(arr, noNames(arr), o, env), what + " code " + std::to_string(code),
                  isExtreme(arr), true, false);
    }
  });
}

TEST(MeasurementRobustness, RunsTestNumbers) {
  forEachColumns([](const Tcolarr& arr, ReportEnv& env, const std::string& what) {
    expectSound(RunsTestNumbers(arr, noNames(arr), kRunsCutMean, "", env), what + " mean",
                isExtreme(arr), true, false);
    expectSound(RunsTestNumbers(arr, noNames(arr), kRunsCutMedian, "", env), what + " median",
                isExtreme(arr), true, false);
    // Only the fixed cut point uses typed text; the mean and median cuts above are computed from
    // the column.
    for (const auto& t : robust::badTexts())
      expectSound(RunsTestNumbers(arr, noNames(arr), kRunsCutValue, t, env),
                  what + " cut '" + t + "'", isExtreme(arr) || robust::extremeText(t), true, false);
  });
}

// Values near the top of the double range whose sums and standard
// deviations leave it (the SD of these is about 1.96e308): the scale-free
// figures (skewness, kurtosis, t, F, their P values and verdicts) equal those
// of the same values divided by 2^1023, an exact division.
TEST(MeasurementRobustness, ScaleFreeFiguresBeyondTheDoubleRange) {
  // 2^1023 is about 8.99e307, and the double range ends just below 2 times that. Values in a and b
  // must therefore stay below 2 in size, or scaling would turn them into infinity.
  const double big = std::ldexp(1.0, 1023);
  // The mean is 0.398, so -1.99 deviates by -2.388. After scaling, that single deviation is
  // already past the limit of 2, before any squaring. In b the first two values alone add up to
  // 3.4.
  const std::vector<double> a = {1.99, -1.99, 1.99, -1.99, 1.99};
  const std::vector<double> b = {1.5, 1.9, -1.2, 1.99, 0.5, -1.99};
  auto scaled = [&](const std::vector<double>& v) {
    std::vector<double> r;
    for (double x : v) r.push_back(x * big);
    return r;
  };
  // Keeps the rows whose figures don't depend on the unit of the data; means and standard
  // deviations would differ by the factor. Most labels are matched exactly, those starting with
  // "α=" or "F" by prefix, and the chi-square ones by containing the word. A label changed in the
  // reports drops its row from the comparison without an error, unless no row remains.
  auto scaleFreeRows = [](const std::string& html) {
    std::vector<std::vector<std::string>> out;
    for (const auto& r : robust::tableRows(html)) {
      if (r.empty()) continue;
      const std::string& l = r[0];
      if (l == "偏度系数" || l == "峰度系数" || l == "偏度系数z" || l == "偏度系数P" ||
          l == "峰度系数z" || l == "峰度系数P" || l == "t" || l == "t'" || l == "P(双侧)" ||
          l == "P" || l.rfind("α=", 0) == 0 || l.rfind("F", 0) == 0 || l == "自由度" ||
          l.find("卡方") != std::string::npos)
        out.push_back(r);
    }
    return out;
  };
  // Compares the printed cells as text, which works because scaling by a power of two adds no
  // rounding. A failed ASSERT leaves only this lambda, so the later analyses are still compared.
  auto same = [&](const AnalysisResult& big, const AnalysisResult& unit, const std::string& what) {
    ASSERT_TRUE(big.ok) << what << ": " << big.message;
    ASSERT_TRUE(unit.ok) << what << ": " << unit.message;
    const auto rb = scaleFreeRows(big.html), ru = scaleFreeRows(unit.html);
    // Two empty lists would compare equal, so this makes sure at least one row was really checked.
    EXPECT_FALSE(ru.empty()) << what;
    EXPECT_EQ(rb, ru) << what;
  };
  ReportEnv env;
  const Tcolarr one{col(1, a)}, oneBig{col(1, scaled(a))};
  same(normalityCheck(oneBig, {""}, NormalityOptions{}, env),
       normalityCheck(one, {""}, NormalityOptions{}, env), "normality");
  // The test value is 0 because zero is unchanged by scaling; any other value would have to be
  // multiplied by the same factor.
  same(tTestSheet(kTOneSample, oneBig, {""}, "0", env), tTestSheet(kTOneSample, one, {""}, "0", env),
       "one-sample t");
  const Tcolarr two{col(1, a), col(2, b)}, twoBig{col(1, scaled(a)), col(2, scaled(b))};
  same(tTestSheet(kTIndependent, twoBig, {"", ""}, "", env),
       tTestSheet(kTIndependent, two, {"", ""}, "", env), "independent t");
  for (int mode : {homog::kFTest, homog::kBartlett, homog::kLevene})
    same(homog::run(mode, twoBig, kNoTitle, env), homog::run(mode, two, kNoTitle, env),
         "homogeneity " + std::to_string(mode));
  same(anova::oneWay(twoBig, kNoTitle, posthoc::Options{}, env),
       anova::oneWay(two, kNoTitle, posthoc::Options{}, env), "one-way");
}

// Builds a text column in which every cell counts as filled, so v should hold no empty strings.
TColumnS textCol(int c, std::vector<std::string> v) {
  TColumnS t;
  t.col = c;
  // The counts are taken before v is moved from, since its size can't be relied on afterwards.
  t.n = t.nonempty = static_cast<int>(v.size());
  t.v = std::move(v);
  return t;
}

TEST(MeasurementRobustness, RunsTestCategories) {
  // These cover fewer than two kinds, exactly two, and more than two. With two kinds,
  // "alternating" has the most runs possible, eight in eight values, and "blocks" the fewest, two
  // in six.
  const std::vector<std::pair<std::string, std::vector<std::string>>> sets = {
      {"empty", {}},
      {"one", {"a"}},
      {"two_same", {"a", "a"}},
      {"two_kinds", {"a", "b"}},
      {"three_kinds", {"a", "b", "c", "a"}},
      {"alternating", {"a", "b", "a", "b", "a", "b", "a", "b"}},
      {"blocks", {"a", "a", "a", "b", "b", "b"}},
      {"hundred_thousand_equal", std::vector<std::string>(100000, "a")},
      {"hundred_thousand_alternating",
       [] {
         // Gives 50,000 of each kind and 100,000 runs. The usual runs formula contains 2 * n1 *
         // n2, here 5,000,000,000, which doesn't fit in a 32-bit integer.
         std::vector<std::string> v(100000, "a");
         for (size_t i = 1; i < v.size(); i += 2) v[i] = "b";
         return v;
       }()},
  };
  for (const auto& s : sets)
    for (int dec : robust::decimalSettings()) {
      ReportEnv env = envWith(dec);
      const std::string what = s.first + " dec=" + std::to_string(dec);
      expectSound(RunsTestCategories({textCol(1, s.second)}, {""}, env), what, false, true, false);
      // The second column has two kinds in three runs, so an input that can't be tested stands
      // beside an ordinary one in the same call. Text has no magnitude, so neither call is marked
      // extreme.
      expectSound(RunsTestCategories({textCol(1, s.second), textCol(2, {"x", "y", "x"})},
                                     {"", ""}, env),
                  what + " with another", false, true, false);
    }
}

}  // namespace
