// The Poisson distribution page.
// Reference values: R 4.x (dpois, ppois, qchisq, qnorm and the normal
// approximation formulas computed in R), named at each table; the stored
// limits are checked against Boost.Math's chi-square quantiles.
#include "analyses/counts/poisson.h"
#include "analyses/counts/distrib_report_rows.h"

#include <gtest/gtest.h>

#include <boost/math/distributions/chi_squared.hpp>
#include <cmath>
#include <regex>

namespace {

using distrib_test::dataRows;
using distrib_test::envWith;
using distrib_test::near;

TEST(PoissonTable, MatchesRToTwelveDigits) {
  // {lambda, x, dpois(x, l), ppois(x, l), ppois(x - 1, l, lower.tail = FALSE)}
  struct Case {
    long double lambda;
    int x;
    // Both sums include x itself, so lower + upper - P = 1; that is why upper is exactly 1 at x =
    // 0.
    long double P, lower, upper;
  } cases[] = {
      {1, 0, 3.67879441171442334e-01L, 3.67879441171442334e-01L, 1.0L},
      {1, 12, 7.68012969416892069e-10L, 9.99999999936402206e-01L, 8.31610742688233566e-10L},
      {2.5L, 4, 1.33601885781085311e-01L, 8.91178018914151271e-01L, 2.42423866866934123e-01L},
      {100, 80, 5.19785412598018030e-03L, 2.26491766422556029e-02L, 9.82548677483724542e-01L},
      {1000, 1000, 1.26146113487215026e-02L, 5.08409367168506043e-01L, 5.04205244180215506e-01L},
      {1000, 900, 7.51695435212595324e-05L, 6.97767327796307204e-04L, 9.99377402215724908e-01L},
      {1000, 1150, 2.58336370622445904e-07L, 9.99998355660166816e-01L, 1.90267620389817635e-06L},
      {0.001L, 3, 1.66500083305562505e-10L, 9.99999999999958478e-01L, 1.66541716652780782e-10L},
      // far beyond 170!: the terms keep falling
      {104.6L, 200, 3.82160203142619548e-17L, 1.0L, 7.92352905921489640e-17L},
  };
  for (const auto& k : cases) {
    const PoissonTable t(k.lambda);
    // The tolerance is relative, so small terms are held to the same twelve digits as large ones.
    // For lambda 104.6 and x = 200 the upper sum is 7.9e-17 while lower is 1 to the digits listed;
    // an upper sum formed as 1 - lower would have lost its digits and fail here.
    EXPECT_TRUE(near(t.P(k.x), k.P, 1e-12L)) << double(k.lambda) << " " << k.x;
    EXPECT_TRUE(near(t.lower(k.x), k.lower, 1e-12L)) << double(k.lambda) << " " << k.x;
    EXPECT_TRUE(near(t.upper(k.x), k.upper, 1e-12L)) << double(k.lambda) << " " << k.x;
  }
}

TEST(PoissonPage, ProbabilityRowsAndTail) {
  struct Case {
    // Selects the input form: true reads only the lambda box, false reads pi and n and leaves
    // lambda empty.
    bool byLambda;
    const char *lambda, *pi, *n;
    size_t rows;   // rows with the tail row
    // Expected cells are the count, P(X = x), P(X <= x) and P(X >= x). An empty vector means that
    // row is not compared; the tail is compared in every case.
    std::vector<std::string> first, last, tail;
  } cases[] = {
      // rows 0..12: dpois(12, 1) = 7.68e-10 is the first term below 1e-9 past the mean
      {true, "1", "", "", 14,
       {"0", "0.367879441171", "0.367879441171", "1.000000000000"},
       {"12", "0.000000000768", "0.999999999936", "0.000000000832"},
       {"13~", "0.000000000064", "1.000000000000", "0.000000000064"}},
      {true, "0", "", "", 3,
       {"0", "1.000000000000", "1.000000000000", "1.000000000000"},
       {"1", "0.000000000000", "1.000000000000", "0.000000000000"},
       {"2~", "0.000000000000", "1.000000000000", "0.000000000000"}},
      // lambda = n pi = 500 * 0.002 = 1
      {false, "", "0.002", "500", 14,
       {"0", "0.367879441171", "0.367879441171", "1.000000000000"},
       {"12", "0.000000000768", "0.999999999936", "0.000000000832"},
       {"13~", "0.000000000064", "1.000000000000", "0.000000000064"}},
      // 167 rows for a mean of 100: ppois(165, 100, lower.tail = FALSE) = 1.017e-09
      {true, "100", "", "", 167, {}, {}, {"166~", "0.000000001017", "1.000000000000", "0.000000001017"}},
      // lambda = 1000: last row 1186 (dpois 9.51e-10, ppois 0.999999995048,
      // ppois(1185, lower.tail = FALSE) 5.903e-09), tail 4.952e-09
      {true, "1000", "", "", 1188, {},
       {"1186", "0.000000000951", "0.999999995048", "0.000000005903"},
       {"1187~", "0.000000004952", "1.000000000000", "0.000000004952"}},
  };
  for (const auto& k : cases) {
    ReportEnv env = envWith();
    const AnalysisResult r = poissonProbabilities(k.byLambda, k.lambda, k.pi, k.n, env);
    ASSERT_TRUE(r.ok) << r.message;
    const auto rows = dataRows(r.html);
    // This must be an ASSERT: front(), back() and the index size() - 2 below rely on the rows
    // being there. The size counts the tail, so counts 0 to 12 plus "13~" give 14.
    ASSERT_EQ(rows.size(), k.rows) << k.lambda;
    if (!k.first.empty()) EXPECT_EQ(rows.front(), k.first);
    // The last single count sits just before the tail row. The tail collects everything beyond it:
    // for lambda = 1, P(X >= 12) - P(X = 12) = 0.000000000832 - 0.000000000768 = 0.000000000064,
    // the value shown at "13~".
    if (!k.last.empty()) EXPECT_EQ(rows[rows.size() - 2], k.last);
    EXPECT_EQ(rows.back(), k.tail);
    EXPECT_NE(r.html.find("<td colspan=\"4\">Poisson分布概率</td>"), std::string::npos);
  }
}

TEST(PoissonPage, Refusals) {
  struct Case {
    // Picks the function under test: 0 probabilities, 1 interval, 2 one sample against a
    // population rate, 3 two samples.
    int tab;
    // Box texts in argument order. For tab 0 the first entry is no box text but a marker: "λ"
    // means one lambda follows, anything else means pi and n follow.
    std::vector<std::string> in;
    const char* msg;
  } cases[] = {
      {0, {"λ", "abc"}, "请输入有效总体均数λ"},
      {0, {"λ", "1000.0001"}, "请按正态分布计算，本方法不适用。"},
      {0, {"λ", "-2"}, "总体均数λ不能为负数"},
      {0, {"nπ", "x", "10"}, "请输入有效总体概率π"},
      {0, {"nπ", "0.5", "ten"}, "请输入有效样本数"},
      {0, {"nπ", "1.5", "10"}, "概率为0~1之间小数"},
      {0, {"nπ", "0.5001", "2000"}, "请按正态分布计算，本方法不适用。"},
      {0, {"nπ", "0.5", "-4"}, "总体均数λ不能为负数"},
      {1, {"x", "3"}, "请输入有效样可信度"},
      {1, {"1", "3"}, "可信度为0~1之间小数"},
      {1, {"-0.95", "3"}, "可信度为0~1之间小数"},
      {1, {"0.95", ""}, "请输入有效总体均数"},
      {1, {"0.95", "-1"}, "总体均数不能为负数"},
      {2, {"p", "10", "2"}, "请输入有效总体阳性概率"},
      {2, {"0.1", "1.5", "2"}, "请输入有效样本数"},
      {2, {"0.1", "10", "x"}, "请输入有效样本阳性数"},
      {2, {"0.1", "10", "11"}, "阳性数应该小于等于样本数"},
      {2, {"1.1", "10", "2"}, "概率为0~1之间小数"},
      {2, {"0", "10", "2"}, "总体均数nπ为0，无法计算"},
      {2, {"0.3", "0", "0"}, "总体均数nπ为0，无法计算"},
      {3, {"a", "10", "10", "4"}, "请输入有效观察单位数1"},
      {3, {"10", "", "10", "4"}, "请输入有效样本计数1"},
      {3, {"10", "10", "1.5", "4"}, "请输入有效观察单位数2"},
      {3, {"10", "10", "10", "x"}, "请输入有效样本计数2"},
      {3, {"10", "3", "10", "2"}, "X1+X2≤5，不适用本方法"},
      {3, {"10", "-3", "10", "20"}, "样本计数不能为负数"},
      {3, {"0", "10", "5", "8"}, "观察单位数应大于0"},
      {3, {"0", "10", "0", "8"}, "观察单位数应大于0"},
  };
  for (const auto& k : cases) {
    ReportEnv env = envWith();
    // A refusal here must leave the pending note in the environment, so that it is still there for
    // a later report. The Fisher page differs: it uses the note up even when it refuses.
    env.example_note = "pending";
    AnalysisResult r;
    const auto& v = k.in;
    switch (k.tab) {
      case 0:
        r = v[0] == "λ" ? poissonProbabilities(true, v[1], "", "", env)
                        : poissonProbabilities(false, "", v[1], v[2], env);
        break;
      case 1: r = poissonInterval(v[0], v[1], poissonLimitCell, env).res; break;
      case 2: r = poissonOneSample(v[0], v[1], v[2], env); break;
      default: r = poissonTwoSamples(v[0], v[1], v[2], v[3], env); break;
    }
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, k.msg) << "tab " << k.tab << " " << v[0] << "/" << v.back();
    EXPECT_EQ(env.example_note, "pending");
  }
  // lambda = 1000 itself is computed
  ReportEnv env = envWith();
  // The limit is inclusive: 1000 passes, while 1000.0001 typed directly and 0.5001 * 2000 = 1000.2
  // formed from the boxes are both refused above.
  EXPECT_TRUE(poissonProbabilities(true, "1000", "", "", env).ok);
}

TEST(PoissonLimits, StoredGridNearTheExactLimits) {
  // The textbook values lie within 0.26 of the exact limits
  // qchisq(a/2, 2k)/2 and qchisq(1 - a/2, 2k + 2)/2 and rise with the count.
  using boost::math::chi_squared;
  // The two heading cells pin the layout the rest relies on: row 0 holds headings, column 0 the
  // count, so count k is in row k + 1. Columns 1 and 2 are the lower and upper 0.95 limits, 3 and
  // 4 those for 0.99.
  ASSERT_EQ(poissonLimitCell(0, 0), "Possion");
  ASSERT_EQ(poissonLimitCell(0, 4), "0.99上");
  // Starting below zero lets the lower limit 0.0 at count 0 pass the first comparison.
  double prev[4] = {-1, -1, -1, -1};
  for (int k = 0; k <= 50; ++k) {
    EXPECT_EQ(poissonLimitCell(k + 1, 0), std::to_string(k));
    const double alpha[4] = {0.05, 0.05, 0.01, 0.01};
    for (int c = 0; c < 4; ++c) {
      const std::string s = poissonLimitCell(k + 1, c + 1);
      // The distance from the point to the end counts the point itself: "9.1" gives 3 - 1 = 2.
      ASSERT_EQ(s.size() - s.find('.'), 2u) << "one decimal: " << s;
      const double v = std::stod(s);
      double exact = 0;
      if (c % 2 == 0) {
        // Count 0 keeps the exact lower limit at 0, since the formula would ask for a chi-square
        // distribution with 0 degrees of freedom, which Boost does not accept.
        if (k > 0) exact = quantile(chi_squared(2.0 * k), alpha[c] / 2) / 2;
      } else {
        // The two extra degrees of freedom make the upper limit defined at count 0 as well: there
        // it is -ln(0.025) = 3.69, stored as 3.7.
        exact = quantile(chi_squared(2.0 * k + 2), 1 - alpha[c] / 2) / 2;
      }
      // The margin is wide enough that 9.4 for count 16 would pass, being 0.255 away from 9.145;
      // hence the separate check of that cell after the loop.
      EXPECT_NEAR(v, exact, 0.26) << "count " << k << " column " << c + 1;
      // Each column is compared with its own previous row. Equal neighbours are allowed, a fall is
      // not.
      EXPECT_GE(v, prev[c]) << "count " << k << " column " << c + 1;
      prev[c] = v;
    }
  }
  // count 16: printed tables carry 9.4; qchisq(0.025, 32)/2 = 9.145
  EXPECT_EQ(poissonLimitCell(17, 1), "9.1");
  // The grid ends at count 50 in row 51; a row past it yields an empty text.
  EXPECT_EQ(poissonLimitCell(52, 1), "");
}

TEST(PoissonPage, IntervalOfAMeanCount) {
  struct Case {
    const char *level, *x, *box, *method;
  } cases[] = {
      {"0.95", "10", "(4.7,18.4)", "查表法"},
      {"0.99", "10", "(3.7,21.3)", "查表法"},
      {"0.95", "16", "(9.1,26.0)", "查表法"},
      {"0.95", "0", "(0.0,3.7)", "查表法"},
      {"0.95", "50", "(37.0,65.9)", "查表法"},
      {"0.95", "3.0", "(0.6,8.8)", "查表法"},
      // a fractional count takes the row of the next whole count (the normal
      // approximation 3.2 -+ sqrt(3.2) * 1.96 would start below 0)
      {"0.95", "3.2", "(1.0,10.2)", "查表法"},
      {"0.99", "0.4", "(0.0,7.4)", "查表法"},
      {"0.95", "49.5", "(37.0,65.9)", "查表法"},
      // 50.5 -+ sqrt(50.5) * round(qnorm(.975), 4)
      {"0.95", "50.5", "(36.5716,64.4284)", "正态近似法"},
      {"0.95", "51", "(37.0028,64.9972)", "正态近似法"},
      // 20 -+ sqrt(20) * round(qnorm(.95), 4)
      {"0.90", "20", "(12.6438,27.3562)", "正态近似法"},
  };
  for (const auto& k : cases) {
    ReportEnv env = envWith();
    env.example_note = "<b>n</b>";
    const CountInterval r = poissonInterval(k.level, k.x, poissonLimitCell, env);
    ASSERT_TRUE(r.res.ok) << r.res.message;
    // The box also shows which path was taken: stored limits keep their one decimal although four
    // are set, while approximated ones are rounded to four.
    EXPECT_EQ(r.box, k.box) << k.level << " " << k.x;
    EXPECT_EQ(r.method, k.method) << k.x;
    // On success the report carries only the head and the note; the limits themselves travel in
    // box and method.
    EXPECT_EQ(r.res.html, env.html_head() + "<br><b>n</b></table></body></html>");
  }
  // the limits are those of the grid the page reads, taken as they stand
  ReportEnv env = envWith();
  const CountInterval r = poissonInterval(
      "0.99", "7", [](int row, int col) { return std::to_string(row) + "/" + std::to_string(col); },
      env);
  EXPECT_EQ(r.box, "(8/3,8/4)");
}

TEST(PoissonPage, CountAgainstPopulationRate) {
  // lambda = 10000 * 0.002 = 20; z = (30 - 20)/sqrt(20) = 2.236068 -> 2.2361;
  // 2 * pnorm(-2.2361) = 0.0253
  ReportEnv env = envWith();
  const AnalysisResult r = poissonOneSample("0.002", "10000", "30", env);
  ASSERT_TRUE(r.ok) << r.message;
  // Each row is looked up on its own, so this checks the labels and values but not their order.
  // The inputs must reappear as they were typed, and z and P with the four decimals of the
  // environment.
  for (const char* s : {"<td colspan=\"2\">Poisson分布样本率与总体率比较</td>",
                        "<td colspan=\"2\">正态近似法</td>", "<tr><td>总体概率</td><td>0.002</td></tr>",
                        "<tr><td>样本量</td><td>10000</td></tr>",
                        "<tr><td>样本阳性数</td><td>30</td></tr>",
                        "<tr><td>z</td><td>2.2361</td></tr>",
                        "<tr><td>P(双侧)</td><td>0.0253</td></tr>",
                        "<tr><td>α=0.05</td><td>P<0.05</td></tr>"})
    EXPECT_NE(r.html.find(s), std::string::npos) << s;
}

TEST(PoissonPage, TwoCounts) {
  // z by the formulas; P = 2 * pnorm(-|z|) of the rounded z (R)
  struct Case {
    // Boxes run unit then count for each sample. With equal units z = |x1 - x2| / sqrt(x1 + x2),
    // less 1 in the numerator when the sum is below 20: 12 and 4 give 7/4, but 14 and 6 give
    // 8/sqrt(20). With unequal units the rates are compared without correction, even at a sum of
    // 13: (30/10 - 20/12) / sqrt(3/10 + 1.6667/12) = 2.0126.
    const char *n1, *x1, *n2, *x2, *z, *p, *verdict;
  } cases[] = {
      {"1", "12", "1", "4", "1.75", "0.0801", "P>0.05"},        // (8 - 1)/4, corrected
      {"1", "14", "1", "6", "1.7889", "0.0736", "P>0.05"},      // sum 20: 8/sqrt(20)
      {"1", "5", "1", "5", "0", "1", "P>0.05"},                 // correction stops at 0
      {"3", "6", "3", "7", "0", "1", "P>0.05"},                 // |d| = 1: 0, not -1/sqrt(13)
      {"10", "30", "12", "20", "2.0126", "0.0442", "P<0.05"},   // rates 3 and 1.667
      {"10", "9", "12", "4", "1.6512", "0.0987", "P>0.05"},     // different units, sum 13
      {"1", "40", "1", "10", "4.2426", "0", "P<0.05"},          // 30/sqrt(50)
  };
  for (const auto& k : cases) {
    ReportEnv env = envWith();
    const AnalysisResult r = poissonTwoSamples(k.n1, k.x1, k.n2, k.x2, env);
    ASSERT_TRUE(r.ok) << r.message;
    // Matching the whole cell with its closing tag stops "1.75" from being satisfied by a longer
    // number, and makes "-0" fail where "0" is wanted.
    EXPECT_NE(r.html.find(std::string("<tr><td>z</td><td>") + k.z + "</td></tr>"),
              std::string::npos)
        << k.x1 << " " << k.x2;
    // For 40 against 10, P is about 0.00002, which prints as plain "0" at four decimals.
    EXPECT_NE(r.html.find(std::string("<tr><td>P(双侧)</td><td>") + k.p + "</td></tr>"),
              std::string::npos)
        << k.x1 << " " << k.x2;
    EXPECT_NE(r.html.find(std::string("<td>") + k.verdict + "</td>"), std::string::npos);
    EXPECT_NE(r.html.find("<td colspan=\"2\">Poisson分布两样本均数的比较</td>"), std::string::npos);
    // Looking for the second count under its own label would reveal a mix-up of the second unit
    // and the second count.
    EXPECT_NE(r.html.find(std::string("<tr><td>样本计数2</td><td>") + k.x2 + "</td></tr>"),
              std::string::npos);
  }
}

}  // namespace
