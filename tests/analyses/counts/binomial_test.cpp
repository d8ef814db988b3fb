// The binomial distribution page.
// Reference values: R 4.x, named at each table (dbinom, pbinom, prop.test
// with correct = FALSE).
#include "analyses/counts/binomial.h"
#include "analyses/counts/distrib_report_rows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <regex>

namespace {

using distrib_test::dataRows;
using distrib_test::envWith;
using distrib_test::near;

// Compares single probabilities and both tails with R, from n = 10 up to a million. The rows with
// n = 170 and 171 straddle the point where a factorial stops fitting a double, so a formula built
// on plain double factorials would break between them.
TEST(BinomialTable, MatchesRToTwelveDigitsFarAboveFactorialRange) {
  // {n, p, x, dbinom(x, n, p), pbinom(x, n, p), pbinom(x - 1, n, p, lower.tail = FALSE)}
  struct Case {
    int64_t n;
    long double p;
    int64_t x;
    // Both tails include x itself, so lower + upper = 1 + P. In the first row 0.6496 + 0.6172 =
    // 1.2668, which is 1 plus the 0.2668 of P(3).
    long double P, lower, upper;
  } cases[] = {
      {10, 0.3L, 3, 2.66827931999999934e-01L, 6.49610718400000176e-01L, 6.17217213600000258e-01L},
      {100000, 0.5L, 50000, 2.52312621419673901e-03L, 5.01261563107098351e-01L,
       5.01261563107098351e-01L},
      {100000, 0.5L, 49500, 1.70001240031811397e-05L, 7.91179939425797714e-04L,
       9.99225820184577396e-01L},
      {100000, 0.01L, 1000, 1.26781613235445872e-02L, 5.08409473351433272e-01L,
       5.04268687972111440e-01L},
      {100000, 0.01L, 900, 7.17923879690303488e-05L, 6.60841333450154543e-04L,
       9.99410951054518826e-01L},
      {5000, 0.999L, 4990, 1.81055670039247350e-02L, 3.17555195281074149e-02L,
       9.86350047475817338e-01L},
      {1000000, 0.2L, 200500, 4.56417892025845040e-04L, 8.94552621895923661e-01L,
       1.05903795996102210e-01L},
      {170, 0.37L, 60, 5.74451522065764150e-02L, 3.53764133232850608e-01L,
       7.03681018973726369e-01L},
      {171, 0.37L, 60, 5.57528490740043306e-02L, 3.32509426916416717e-01L,
       7.23243422157587412e-01L},
      {2000, 1e-4L, 3, 1.09032025107202611e-03L, 9.99943312482151292e-01L,
       1.14700776892069645e-03L},
  };
  for (const auto& k : cases) {
    const BinomialTable t(k.n, k.p);
    EXPECT_TRUE(near(t.P(k.x), k.P, 1e-12L)) << k.n << " " << k.x;
    EXPECT_TRUE(near(t.lower(k.x), k.lower, 1e-12L)) << k.n << " " << k.x;
    EXPECT_TRUE(near(t.upper(k.x), k.upper, 1e-12L)) << k.n << " " << k.x;
  }
}

// With a rate of 0 all probability sits at X = 0, with a rate of 1 at X = n, and with n = 0 the
// only outcome is X = 0. The comparisons are exact, without a tolerance, so a result that is
// merely close to 0 or 1 fails.
TEST(BinomialTable, DegenerateRates) {
  const BinomialTable zero(50, 0), one(50, 1), none(0, 0.3L);
  EXPECT_EQ(zero.P(0), 1);
  EXPECT_EQ(zero.P(1), 0);
  EXPECT_EQ(zero.upper(1), 0);
  EXPECT_EQ(one.P(50), 1);
  EXPECT_EQ(one.lower(49), 0);
  EXPECT_EQ(one.upper(0), 1);
  EXPECT_EQ(none.P(0), 1);
  EXPECT_EQ(none.lower(0), 1);
}

// Each expected row holds X, P(X), the lower tail and the upper tail as printed, without trailing
// zeros. For n = 2 and a rate of 0.5, X = 1 has P 0.5, and each tail adds the 0.25 of one
// neighbour to reach 0.75.
TEST(BinomialPage, ProbabilityRows) {
  struct Case {
    const char *pi, *n, *x;
    // False prints the row of x alone; true prints the rows from 0 to n, whatever x is.
    bool all;
    std::vector<std::vector<std::string>> rows;
  } cases[] = {
      {"0.5", "2", "1", false, {{"1", "0.5", "0.75", "0.75"}}},
      {"0.5", "2", "1", true,
       {{"0", "0.25", "0.25", "1"}, {"1", "0.5", "0.75", "0.75"}, {"2", "0.25", "1", "0.25"}}},
      {"0.3", "0", "0", false, {{"0", "1", "1", "1"}}},
      // a very small P(X) prints as 0 at four decimals
      {"0.5", "100", "10", false, {{"10", "0", "0", "1"}}},
      // n = 100,000: dbinom(50000, 1e5, 0.5) = 0.002523126, pbinom = 0.5012616
      {"0.5", "100000", "50000", false, {{"50000", "0.0025", "0.5013", "0.5013"}}},
      {"0", "3", "0", true,
       {{"0", "1", "1", "1"}, {"1", "0", "1", "0"}, {"2", "0", "1", "0"}, {"3", "0", "1", "0"}}},
  };
  for (const auto& k : cases) {
    ReportEnv env = envWith();
    const AnalysisResult r = binomialProbabilities(k.pi, k.n, k.x, k.all, env);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(dataRows(r.html), k.rows) << k.pi << " " << k.n << " " << k.x;
    EXPECT_NE(r.html.find("<td colspan=\"4\">二项分布概率</td>"), std::string::npos);
  }
}

TEST(BinomialPage, ShowAllOfALargeSampleListsTheRowsThatPrint) {
  ReportEnv env = envWith(4, 4);
  env.example_note = "<p>note</p>";
  const AnalysisResult r = binomialProbabilities("0.5", "100000", "3", true, env);
  ASSERT_TRUE(r.ok);
  const auto rows = dataRows(r.html);
  // every listed row prints a nonzero P, and the rows next to them would not
  // (dbinom(49557, 1e5, .5) = 4.98e-05, dbinom(49558, 1e5, .5) = 5.07e-05)
  ASSERT_FALSE(rows.empty());
  // The range checked below, 49558 to 50442, has 885 rows, so it stays under the limit and is not
  // cut.
  EXPECT_LE(rows.size(), size_t(kBinomialMaxRows));
  // At four decimals a P below 0.00005 prints as 0. That drops 49557, and by the symmetry of a
  // rate of 0.5 the list ends at 100000 - 49558 = 50442. The requested X = 3 is not listed.
  EXPECT_EQ(rows.front()[0], "49558");
  EXPECT_EQ(rows.back()[0], "50442");
  // The total in the note counts the outcomes from 0 to n, hence 100001 for n = 100000.
  EXPECT_NE(r.html.find("注：共100001行，仅列出X=49558~50442"), std::string::npos);
  EXPECT_NE(r.html.find("<p>note</p></table></body></html>"), std::string::npos);
  // The page takes the pending note into its table and empties the field, so the next report made
  // with this environment does not repeat it.
  EXPECT_TRUE(env.example_note.empty());

  // at ten decimals the printing rows are too many: 1001 rows around the mode
  ReportEnv env10 = envWith(4, 10);
  // At ten decimals P stays printable for roughly 940 values on either side of the mode, well over
  // the limit. The list is then cut to 500 on each side of 50000, and 500 + 1 + 500 gives the 1001
  // rows.
  const AnalysisResult r10 = binomialProbabilities("0.5", "100000", "3", true, env10);
  const auto rows10 = dataRows(r10.html);
  ASSERT_EQ(rows10.size(), size_t(kBinomialMaxRows));
  EXPECT_EQ(rows10.front()[0], "49500");
  EXPECT_EQ(rows10.back()[0], "50500");
  EXPECT_NE(r10.html.find("众数附近X=49500~50500的1001行"), std::string::npos);
}

// Guards against work that grows too much with n: two thousand million trials must still answer
// within the bound. P itself is below 0.00005 and prints as 0, while both tails print as 0.5.
TEST(BinomialPage, LargeSampleIsFast) {
  ReportEnv env = envWith();
  const auto t0 = std::chrono::steady_clock::now();
  const AnalysisResult r = binomialProbabilities("0.5", "2000000000", "1000000000", false, env);
  // Read right after the call, so the parsing of the rows further down is not part of the measured
  // time.
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  ASSERT_TRUE(r.ok);
  // dbinom(1e9, 2e9, .5) = 1.784124e-05; a generous bound for a loaded machine
  EXPECT_EQ(dataRows(r.html), (std::vector<std::vector<std::string>>{
                                  {"1000000000", "0", "0.5", "0.5"}}));
  EXPECT_LT(ms, 5000);
}

// Each case gives one input that must be refused and the exact message. The cases also pin which
// check speaks first: a sample size of -5 with 0 positives is reported as too many positives,
// since 0 > -5. Zero trials are refused in tabs 1 to 3, where a rate is estimated or compared, but
// the probability table accepts them.
TEST(BinomialPage, Refusals) {
  struct Case {
    // Selects the function under test in the switch below; the meaning of the input texts depends
    // on it. Tab 3 takes four of them, size and positives of each sample in turn, the others
    // three.
    int tab;
    std::vector<std::string> in;
    const char* msg;
  } cases[] = {
      {0, {"x", "10", "2"}, "请输入有效总体概率"},
      {0, {"1.2", "10", "2"}, "概率为0~1之间小数"},
      {0, {"0.2", "10.5", "2"}, "请输入有效样本数"},
      {0, {"0.2", "10", ""}, "请输入有效样本阳性数"},
      {0, {"0.2", "10", "11"}, "阳性数应该小于等于样本数"},
      {0, {"0.2", "-5", "0"}, "阳性数应该小于等于样本数"},
      {1, {"abc", "10", "2"}, "请输入有效样可信度"},
      {1, {"1.5", "10", "2"}, "可信度为0~1之间小数"},
      {1, {"0", "10", "2"}, "可信度为0~1之间小数"},
      {1, {"0.95", "", "2"}, "请输入有效样本数"},
      {1, {"0.95", "10", "q"}, "请输入有效样本阳性数"},
      {1, {"0.95", "10", "12"}, "阳性数应该小于等于样本数"},
      {1, {"0.95", "0", "0"}, "样本数应大于0"},
      {2, {"", "10", "2"}, "请输入有效总体阳性概率"},
      {2, {"-0.1", "10", "2"}, "概率为0~1之间小数"},
      {2, {"0.3", "n", "2"}, "请输入有效样本数"},
      {2, {"0.3", "10", "2.5"}, "请输入有效样本阳性数"},
      {2, {"0.3", "10", "11"}, "阳性数应该小于等于样本数"},
      {2, {"0.3", "0", "0"}, "样本数应大于0"},
      {2, {"0", "10", "2"}, "总体阳性概率应大于0且小于1"},
      {2, {"1", "10", "2"}, "总体阳性概率应大于0且小于1"},
      {3, {"x", "1", "10", "2"}, "请输入有效样本量1"},
      {3, {"10", "", "10", "2"}, "请输入有效样本阳性数1"},
      {3, {"10", "1", "1e2", "2"}, "请输入有效样本量2"},
      {3, {"10", "1", "10", "-"}, "请输入有效样本阳性数2"},
      {3, {"10", "11", "10", "2"}, "阳性数1应该小于等于样本数1"},
      {3, {"10", "1", "10", "-2"}, "阳性数2应该小于等于样本数2"},
      {3, {"0", "0", "10", "2"}, "样本数1应大于0"},
      {3, {"10", "0", "0", "0"}, "样本数2应大于0"},
      {3, {"10", "0", "20", "0"}, "两样本阳性率均为0或均为1，无法比较"},
      {3, {"10", "10", "20", "20"}, "两样本阳性率均为0或均为1，无法比较"},
  };
  for (const auto& k : cases) {
    ReportEnv env = envWith();
    // Any text will do here: it only has to be found unchanged after the refusal.
    env.example_note = "pending";
    AnalysisResult r;
    const auto& v = k.in;
    switch (k.tab) {
      case 0: r = binomialProbabilities(v[0], v[1], v[2], false, env); break;
      case 1: r = binomialInterval(v[0], v[1], v[2], env).res; break;
      case 2: r = binomialOneSample(v[0], v[1], v[2], true, env); break;
      default: r = binomialTwoSamples(v[0], v[1], v[2], v[3], env); break;
    }
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, k.msg) << "tab " << k.tab << " " << v[0] << "/" << v[1] << "/" << v[2];
    EXPECT_EQ(env.example_note, "pending");   // a refused input keeps the note
  }
  // rate mode refuses its own way
  ReportEnv env = envWith();
  EXPECT_EQ(binomialOneSample("0.3", "10", "x", false, env).message, "请输入有效样本阳性概率");
  EXPECT_EQ(binomialOneSample("0.3", "10", "1.5", false, env).message, "概率为0~1之间小数");
  // A rate leaves no count to compare with the sample size, so a negative size gets the message
  // that it must be above 0.
  EXPECT_EQ(binomialOneSample("0.3", "-4", "0.5", false, env).message, "样本数应大于0");
}

// The first case shows why the rounding order matters: 0.0949 * 1.96 = 0.1860 around 0.1 gives
// -8.6% and 28.6%, while unrounded factors would give -8.59% and 28.59%. With 0 or 10 positives
// out of 10 the standard error is 0 and the interval shrinks to a point.
TEST(BinomialPage, IntervalOfARate) {
  // Wald interval p -+ z SE, SE rounded to test_dec, z to p_dec; not clamped
  struct Case {
    const char *level, *n, *x;
    const char* box;
  } cases[] = {
      {"0.95", "10", "1", "(-8.6%,28.6%)"},   // SE 0.0949, z 1.96
      {"0.95", "10", "0", "(0%,0%)"},
      {"0.95", "10", "10", "(100%,100%)"},
      // p = 0.35, SE = 0.0337; qnorm(0.995) = 2.575829 -> 2.5758
      {"0.99", "200", "70", "(26.32%,43.68%)"},
      // qnorm(0.9) = 1.281552 -> 1.2816; SE sqrt(.3*.7/50) = 0.0648
      {"0.80", "50", "15", "(21.7%,38.3%)"},
  };
  for (const auto& k : cases) {
    ReportEnv env = envWith();
    env.example_note = "<i>n</i>";
    const RateInterval r = binomialInterval(k.level, k.n, k.x, env);
    ASSERT_TRUE(r.res.ok) << r.res.message;
    EXPECT_EQ(r.box, k.box) << k.level << " " << k.n << " " << k.x;
    // The interval is returned in box only. The html holds just the head, the pending note and the
    // closing tags, so a result row added to it would fail this comparison.
    EXPECT_EQ(r.res.html, env.html_head() + "<br><i>n</i></table></body></html>");
  }
}

// The standard error comes from the population rate, not the sample's: (0.44 - 0.3) / sqrt(0.3 *
// 0.7 / 50) = 2.1602. This is why population rates of 0 and 1 are refused elsewhere: they would
// make the divisor 0.
TEST(BinomialPage, SampleRateAgainstPopulation) {
  // prop.test(22, 50, p = 0.3, correct = FALSE): sqrt(X-squared) = 2.160247;
  // 2 * pnorm(-2.1602) = 0.0308
  ReportEnv env = envWith();
  // The flag tells how the third text is read: true takes it as a number of positives, false as
  // the sample's rate.
  AnalysisResult r = binomialOneSample("0.3", "50", "22", true, env);
  ASSERT_TRUE(r.ok);
  for (const char* s :
       {"<td colspan=\"2\">样本率与总体率比较</td>", "<td colspan=\"2\">正态近似法</td>",
        "<tr><td>总体概率</td><td>0.3</td></tr>", "<tr><td>样本量</td><td>50</td></tr>",
        "<tr><td>样本阳性数</td><td>22</td></tr>", "<tr><td>z</td><td>2.1602</td></tr>",
        "<tr><td>P(双侧)</td><td>0.0308</td></tr>", "<tr><td>α=0.05</td><td>P<0.05</td></tr>"})
    EXPECT_NE(r.html.find(s), std::string::npos) << s;
  // The report lists the input in the form it was given, so count mode must not show a rate row,
  // and rate mode below must not show the sample size.
  EXPECT_EQ(r.html.find("样本阳性概率"), std::string::npos);
  // rate mode: prop.test(15, 50, p = 0.4, correct = FALSE): z = -1.443376, P 0.1489
  r = binomialOneSample("0.4", "50", "0.3", false, env);
  ASSERT_TRUE(r.ok);
  for (const char* s : {"<tr><td>样本阳性概率</td><td>0.3</td></tr>",
                        "<tr><td>z</td><td>-1.4434</td></tr>",
                        "<tr><td>P(双侧)</td><td>0.1489</td></tr>",
                        "<tr><td>α=0.05</td><td>P>0.05</td></tr>"})
    EXPECT_NE(r.html.find(s), std::string::npos) << s;
  EXPECT_EQ(r.html.find("样本量"), std::string::npos);
  // a P that rounds to exactly 0.05: z = 1.96 at two P decimals (0.04999579)
  ReportEnv env2 = envWith(2, 2);
  // Here z = (0.598 - 0.5) / sqrt(0.25 / 100) = 0.098 / 0.05 = 1.96.
  r = binomialOneSample("0.5", "100", "0.598", false, env2);
  ASSERT_TRUE(r.ok);
  EXPECT_NE(r.html.find("<tr><td>z</td><td>1.96</td></tr>"), std::string::npos);
  // The verdict follows the rounded P that the reader sees. Judged on the unrounded 0.04999579 it
  // would say P<0.05 beside a printed 0.05.
  EXPECT_NE(r.html.find("<tr><td>α=0.05</td><td>P=0.05</td></tr>"), std::string::npos);
}

// z has the sign of the first rate minus the second, which the square root of R's statistic cannot
// show: 5/40 = 0.125 is below 6/42 = 0.1429, so the second case expects -0.2372. Both samples
// share one pooled rate in the standard error, 52/220 in the first case.
TEST(BinomialPage, TwoSampleRates) {
  struct Case {
    const char *n1, *x1, *n2, *x2, *z, *p, *verdict;
  } cases[] = {
      // prop.test(c(30, 22), c(100, 120), correct = FALSE): sqrt(X-squared) 2.028114
      {"100", "30", "120", "22", "2.0281", "0.0426", "P<0.05"},
      // prop.test(c(5, 6), c(40, 42), correct = FALSE): 0.2371636, P 0.8125
      {"40", "5", "42", "6", "-0.2372", "0.8125", "P>0.05"},
  };
  for (const auto& k : cases) {
    ReportEnv env = envWith();
    const AnalysisResult r = binomialTwoSamples(k.n1, k.x1, k.n2, k.x2, env);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_NE(r.html.find(std::string("<tr><td>z</td><td>") + k.z + "</td></tr>"),
              std::string::npos) << k.z;
    EXPECT_NE(r.html.find(std::string("<tr><td>P(双侧)</td><td>") + k.p + "</td></tr>"),
              std::string::npos) << k.p;
    // The expected cell contains a bare less-than or greater-than sign, so a report that escaped
    // it would fail here.
    EXPECT_NE(r.html.find(std::string("<td>") + k.verdict + "</td>"), std::string::npos);
    EXPECT_NE(r.html.find("<td colspan=\"2\">二项分布两样本率的比较</td>"), std::string::npos);
    EXPECT_NE(r.html.find(std::string("<tr><td>阳性数2</td><td>") + k.x2 + "</td></tr>"),
              std::string::npos);
  }
}

}  // namespace
