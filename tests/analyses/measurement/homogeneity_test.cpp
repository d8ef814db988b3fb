// Variance-homogeneity tests: F test of two variances, Bartlett, Levene.
#include "analyses/measurement/homogeneity.h"
#include "analyses/measurement/report_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::vector<double> kA = {12.1, 14.3, 13.5, 15.2, 11.8, 13.9, 14.6, 12.7};
const std::vector<double> kB = {10.2, 16.8, 13.1, 18.4, 9.7, 15.5};
const std::vector<double> kC = {13.0, 13.4, 12.8, 13.9, 13.1, 12.6, 13.3};

bool has(const std::string& html, const std::string& part) {
  return html.find(part) != std::string::npos;
}

}  // namespace

// Reference values from R 4.2:
//   F: var(A), var(B) = 1.48410714, 12.635; F = round(12.635/1.4841, 4) =
//      8.5135, P = round(min(1, 2 * pf(8.5135, 5, 7, lower.tail = FALSE)), 4)
//   Bartlett: bartlett.test(y, g)$statistic = 18.923 (rounded to 4), P =
//      round(pchisq(18.923, 2, lower.tail = FALSE), 4) = 1e-04
//   Levene: anova(lm(abs(y - ave(y, g)) ~ g)) F = 15.3854, P = 1e-04
TEST(Homogeneity, FTestFullReport) {
  ReportEnv env;
  env.example_note = "<p>note</p>";
  auto r = homog::run(homog::kFTest, {col(1, kA), col(2, kB)},
                      [](int c) { return c == 1 ? std::string("甲") : std::string(); }, env);
  ASSERT_TRUE(r.ok) << r.message;
  const std::string want =
      env.html_head() + ReportEnv::table_open_99() +
      "<tr><td colspan=\"3\">描述性统计量</td></tr>"
      "<tr><td>&nbsp;</td><td>甲</td><td>C2</td></tr>"
      "<tr><td>样本量</td><td>8</td><td>6</td></tr>"
      "<tr><td>最小值</td><td>11.8</td><td>9.7</td></tr>"
      "<tr><td>最大值</td><td>15.2</td><td>18.4</td></tr>"
      "<tr><td>平均数</td><td>13.51</td><td>13.95</td></tr>"
      "<tr><td>方差</td><td>1.48</td><td>12.64</td></tr>"
      "<tr><td>标准差</td><td>1.22</td><td>3.55</td></tr>"
      "<tr><td colspan=\"3\">F检验(方差比检验)</td></tr>"
      "<tr><td>&nbsp;</td><td>甲</td><td>C2</td></tr>"
      "<tr><td>自由度</td><td>7</td><td>5</td></tr>"
      "<tr><td>F</td><td colspan=\"2\">8.5135</td></tr>"
      "<tr><td>P</td><td colspan=\"2\">0.0138</td></tr>"
      "<tr><td>α=0.1</td><td colspan=\"2\">P<0.1</td></tr>"
      "<tr><td>α=0.05</td><td colspan=\"2\">P<0.05</td></tr>"
      "</table><br><p>note</p><br></table></body></html>";
  EXPECT_EQ(r.html, want);
  EXPECT_TRUE(env.example_note.empty());
}

TEST(Homogeneity, StatisticsAgainstR) {
  struct Case { int mode; const char* stat; const char* p; const char* df; };
  const Case cases[] = {
      {homog::kBartlett, "<tr><td>卡方值</td><td colspan=\"3\">18.923</td></tr>",
       "<tr><td>P</td><td colspan=\"3\">0.0001</td></tr>",
       "<tr><td>自由度</td><td colspan=\"3\">2</td></tr>"},
      {homog::kLevene, "<tr><td>F</td><td colspan=\"3\">15.3854</td></tr>",
       "<tr><td>P</td><td colspan=\"3\">0.0001</td></tr>",
       "<tr><td>自由度</td><td colspan=\"3\">组间:2,组内:18</td></tr>"},
  };
  for (const auto& c : cases) {
    ReportEnv env;
    auto r = homog::run(c.mode, {col(1, kA), col(2, kB), col(3, kC)}, nullptr, env);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_TRUE(has(r.html, c.stat)) << r.html;
    EXPECT_TRUE(has(r.html, c.p)) << r.html;
    EXPECT_TRUE(has(r.html, c.df)) << r.html;
    EXPECT_TRUE(has(r.html, "<tr><td>α=0.1</td><td colspan=\"3\">P<0.1</td></tr>"));
    EXPECT_TRUE(has(r.html, "<tr><td>α=0.05</td><td colspan=\"3\">P<0.05</td></tr>"));
    EXPECT_FALSE(has(r.html, "α=0.01"));
    // minimum and maximum unrounded, mean rounded to two decimals
    EXPECT_TRUE(has(r.html, "<tr><td>最小值</td><td>11.8</td><td>9.7</td><td>12.6</td></tr>"));
    EXPECT_TRUE(has(r.html, "<tr><td>平均数</td><td>13.51</td><td>13.95</td><td>13.16</td></tr>"));
  }
}

TEST(Homogeneity, NoDifferenceCases) {
  struct Case { int mode; std::vector<std::vector<double>> cols; const char* stat; };
  const Case cases[] = {
      // equal variances: chi-square 0, P 1
      {homog::kBartlett, {{1, 2, 3, 4, 5}, {2, 3, 4, 5, 6}, {11, 12, 13, 14, 15}},
       "<tr><td>卡方值</td><td colspan=\"3\">0</td></tr>"},
      // equal mean absolute deviations: F 0, P 1
      {homog::kLevene, {{1, 2, 3}, {4, 5, 6}}, "<tr><td>F</td><td colspan=\"2\">0</td></tr>"},
      // equal variances and sizes: F 1, P 1
      {homog::kFTest, {{1, 2, 3, 4}, {5, 6, 7, 8}}, "<tr><td>F</td><td colspan=\"2\">1</td></tr>"},
      // unequal sizes: the doubled tail passes 1 and prints 1
      {homog::kFTest, {{1, 3, 1, 3, 1, 3, 2}, {1, 2, 3}},
       "<tr><td>P</td><td colspan=\"2\">1</td></tr>"},
  };
  for (const auto& c : cases) {
    Tcolarr arr;
    for (size_t i = 0; i < c.cols.size(); ++i) arr.push_back(col(static_cast<int>(i) + 1, c.cols[i]));
    ReportEnv env;
    auto r = homog::run(c.mode, arr, nullptr, env);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_TRUE(has(r.html, c.stat)) << r.html;
    const std::string span = "<td colspan=\"" + std::to_string(c.cols.size()) + "\">";
    EXPECT_TRUE(has(r.html, "<tr><td>P</td>" + span + "1</td></tr>")) << r.html;
    EXPECT_TRUE(has(r.html, "<tr><td>α=0.1</td>" + span + "P>0.1</td></tr>"));
  }
}

TEST(Homogeneity, Refusals) {
  struct Case { int mode; std::vector<std::vector<double>> cols; std::string msg; };
  const Case cases[] = {
      {homog::kFTest, {{1, 2, 3}, {1, 5, 3}, {2, 2, 4}}, "请选择两个计算列"},
      {homog::kFTest, {{1, 2, 3}}, "请选择两个计算列"},
      {homog::kFTest, {{1, 2, 3}, {0.1, 0.1, 0.1}}, "方差=0,不能计算F检验。"},
      {homog::kBartlett, {{1, 2, 3}}, "请选择两个及以上计算列"},
      {homog::kLevene, {{1, 2, 3}}, "请选择两个及以上计算列"},
      {homog::kBartlett, {{1, 2, 3}, {0.1, 0.1, 0.1, 0.1}, {4, 5, 9}},
       "第2选择列的方差为0，不能计算。"},
      {homog::kLevene, {{1, 2, 3}, {7, 7, 7}, {4, 5, 9}}, "第2选择列的方差为0，不能计算。"},
      // every column of two values: no spread left inside the columns
      {homog::kLevene, {{1, 2}, {4, 7.3}, {0.1, 0.7}}, "计算出错，请检查数据合理性。"},
      // the same near a million: the deviations differ only by rounding
      {homog::kLevene,
       {{1000000.1, 1000000.7}, {1000002.3, 1000002.9}, {1000005.35, 1000007.1}},
       "计算出错，请检查数据合理性。"},
      {homog::kBartlett, {}, "请选择计算列"},
  };
  for (const auto& c : cases) {
    Tcolarr arr;
    for (size_t i = 0; i < c.cols.size(); ++i) arr.push_back(col(static_cast<int>(i) + 1, c.cols[i]));
    ReportEnv env;
    env.example_note = "n";
    auto r = homog::run(c.mode, arr, nullptr, env);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, c.msg);
    EXPECT_TRUE(r.html.empty());
    EXPECT_EQ(env.example_note, "n");   // the note waits for a finished report
  }
  ReportEnv env;
  auto r = homog::run(7, {col(1, kA), col(2, kB)}, nullptr, env);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.message.empty());
}

// Bartlett's test with sum(1/nu) = 1 (two columns of three values) is computed:
// R: bartlett.test(list(c(1,2,4), c(2,5,11))) = 1.6346 (rounded), df 1,
// pchisq(1.6346, 1, lower.tail = FALSE) = 0.2011
TEST(Homogeneity, BartlettWithUnitReciprocalSum) {
  ReportEnv env;
  auto r = homog::run(homog::kBartlett, {col(1, {1, 2, 4}), col(2, {2, 5, 11})}, nullptr, env);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_TRUE(has(r.html, "<tr><td>卡方值</td><td colspan=\"2\">1.6346</td></tr>")) << r.html;
  EXPECT_TRUE(has(r.html, "<tr><td>P</td><td colspan=\"2\">0.2011</td></tr>")) << r.html;
}

// The statistic is rounded before its P: with test_dec 0 the F of A and B is
// 9, P = round(2 * pf(9, 5, 7, lower.tail = FALSE), 4) = 0.0118 (R).
TEST(Homogeneity, PFromRoundedStatistic) {
  ReportEnv env;
  env.dec.test_dec = 0;
  auto r = homog::run(homog::kFTest, {col(1, kA), col(2, kB)}, nullptr, env);
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(has(r.html, "<tr><td>F</td><td colspan=\"2\">9</td></tr>")) << r.html;
  EXPECT_TRUE(has(r.html, "<tr><td>P</td><td colspan=\"2\">0.0118</td></tr>")) << r.html;
}

// A P that rounds to the level: columns 1..5 and 2.5275 times 1..5 give
// F = 6.3883 (rounded) and P = 2 * pf(6.3883, 4, 4, lower.tail = FALSE) =
// 0.099998 in R, printed 0.1: "P=0.1" at 0.1 and "P>0.05" at 0.05.
TEST(Homogeneity, PRoundingToTheLevel) {
  std::vector<double> a, b;
  for (int i = 1; i <= 5; ++i) {
    a.push_back(i);
    b.push_back(2.5275 * i);
  }
  ReportEnv env;
  auto r = homog::run(homog::kFTest, {col(1, a), col(2, b)}, nullptr, env);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_TRUE(has(r.html, "<tr><td>F</td><td colspan=\"2\">6.3883</td></tr>"
                          "<tr><td>P</td><td colspan=\"2\">0.1</td></tr>"
                          "<tr><td>α=0.1</td><td colspan=\"2\">P=0.1</td></tr>"
                          "<tr><td>α=0.05</td><td colspan=\"2\">P>0.05</td></tr>"))
      << r.html;
}
