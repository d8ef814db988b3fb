// Normality check by skewness and kurtosis.  Reference values: R 4.x with the
// procedure's formulas:
//   z <- (x-mean(x))/sd(x); g1 <- n*sum(z^3)/((n-1)*(n-2))
//   g2 <- n*(n+1)*sum(z^4)/((n-1)*(n-2)*(n-3)) - 3*(n-1)^2/((n-2)*(n-3))
//   se1 <- sqrt(6*n*(n-1)/((n-2)*(n+1)*(n+3)))
//   se2 <- sqrt(24*n*(n-1)^2/((n-3)*(n-2)*(n+3)*(n+5)))
//   P = 2*pnorm(-abs(g/se))
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analyses/measurement/normality.h"
#include "analyses/measurement/report_fixture.h"

namespace {

// The sum is 52.2 over twelve values, so the mean cell reads 4.35. Skewness and kurtosis both stay
// well inside their standard errors, which makes this the column whose decisions are "not
// rejected" at both levels.
const std::vector<double> kA{2.3, 4.1, 3.8, 5.6, 4.4, 3.9, 6.2, 4.8, 5.1, 3.3, 4.6, 4.1};
// One long right tail (9, 15, 30 after values of 1 to 6) pushes both z values above 3, so
// normality is rejected at 0.05 and at 0.1. The sum is 73 over ten values, giving the mean 7.3.
const std::vector<double> kSkewed{1, 1, 2, 2, 3, 4, 6, 9, 15, 30};

// A: g1 -0.1233205, g2 0.5976415, z1 -0.1935041, z2 0.4850016, P1 0.8465642, P2 0.6276752
// skewed: g1 2.077151, g2 4.416891, z1 3.023321, z2 3.310395, P1 0.0025002, P2 0.00093164
// constant column: "-" from the skewness row on.
TEST(Normality, FullReport) {
  ReportEnv env;
  env.example_note = "<i>ex</i>";
  // The third column is numbered 4 on purpose. With empty names the heading must come from the
  // column's own number, so C4 is expected and not C3. Its four equal values have a standard
  // deviation of 0, which leaves skewness and kurtosis without a divisor.
  AnalysisResult r =
      normalityCheck({col(1, kA), col(2, kSkewed), col(4, {3, 3, 3, 3})}, {"", "", ""}, {}, env);
  ASSERT_TRUE(r.ok) << r.message;
  // The whole page is compared, so the order of rows, the colspan values and the rounding are all
  // fixed here. Trailing zeros are dropped: z2 = 0.4850 is shown as 0.485, and P2 = 0.00093164
  // with four decimals as 0.0009.
  const std::string expected =
      std::string(kHead) + kTable + "<tr><td colspan=\"4\">正态分布</td></tr>" +
      "<tr><td>&nbsp;</td><td>C1</td><td>C2</td><td>C4</td></tr>"
      "<tr><td>样本量</td><td>12</td><td>10</td><td>4</td></tr>"
      "<tr><td>平均数</td><td>4.35</td><td>7.3</td><td>3</td></tr>"
      "<tr><td>标准差</td><td>1.03</td><td>9.09</td><td>0</td></tr>"
      "<tr><td>偏度系数</td><td>-0.12</td><td>2.08</td><td>-</td></tr>"
      "<tr><td>峰度系数</td><td>0.6</td><td>4.42</td><td>-</td></tr>"
      "<tr><td colspan=\"4\">矩法正态检验</td></tr>"
      "<tr><td colspan=\"4\">H0:γ1=0且γ2=0，即总体服从正态分布</td></tr>"
      "<tr><td>偏度系数z</td><td>-0.1935</td><td>3.0233</td><td>-</td></tr>"
      "<tr><td>偏度系数P</td><td>0.8466</td><td>0.0025</td><td>-</td></tr>"
      "<tr><td>偏度系数P值范围</td><td>P>0.05</td><td>P<0.05</td><td>-</td></tr>"
      "<tr><td>峰度系数z</td><td>0.485</td><td>3.3104</td><td>-</td></tr>"
      "<tr><td>峰度系数P</td><td>0.6277</td><td>0.0009</td><td>-</td></tr>"
      "<tr><td>峰度系数P值范围</td><td>P>0.05</td><td>P<0.05</td><td>-</td></tr>"
      "<tr><td colspan=\"4\">推断(Z检验)</td></tr>"
      "<tr><td>α=0.05</td><td>不拒绝H0</td><td>拒绝H0</td><td>-</td></tr>"
      "<tr><td>α=0.1</td><td>不拒绝H0</td><td>拒绝H0</td><td>-</td></tr>"
      "</table><br><br><i>ex</i></table></body></html>";
  EXPECT_EQ(r.html, expected);
  // The note is used up by the report: it appears once before the closing tags and is then cleared
  // in the environment, so a second report from the same environment would not repeat it.
  EXPECT_TRUE(env.example_note.empty());
}

// One parameter set: the rows that must occur in the page and the texts that must not. The name
// becomes part of the test name, so it has to be unique and made of letters, digits and
// underscores.
struct Case {
  const char* name;
  Tcolarr arr;
  NormalityOptions opt;
  int p_dec;
  std::vector<std::string> rows;
  std::vector<std::string> absent;
};

class NormalityCases : public ::testing::TestWithParam<Case> {};

TEST_P(NormalityCases, Rows) {
  const Case& c = GetParam();
  ReportEnv env;
  // The number of decimals for P has to be set before the call, because the rounding takes place
  // while the page is built.
  env.dec.p_dec = c.p_dec;
  AnalysisResult r = normalityCheck(c.arr, {}, c.opt, env);
  ASSERT_TRUE(r.ok) << r.message;
  // Rows are searched with their tags, so an expected 0.3 cannot be satisfied by a cell holding
  // 0.262 or 0.35.
  for (const auto& s : c.rows) EXPECT_NE(r.html.find(s), std::string::npos) << s;
  for (const auto& s : c.absent) EXPECT_EQ(r.html.find(s), std::string::npos) << s;
}

// Repeats 0, 1, 4, 9, 16, 25, 36 in a cycle of seven; n = 8 gives that cycle followed by 0. The
// column is long yet reproducible in R by the formula quoted at its case.
std::vector<double> squaresMod7(int n) {
  std::vector<double> v(n);
  for (int i = 0; i < n; ++i) v[i] = (i % 7) * (i % 7);
  return v;
}

// In the symmetric case n = 5 makes se2 = sqrt(24*5*16 / (2*3*8*10)) = 2, hence z2 = -1.2 / 2 =
// -0.6. The two option cases differ in what must vanish: with the third switch off the skewness
// and kurtosis rows may stay, with all three off they must go too.
INSTANTIATE_TEST_SUITE_P(
    R, NormalityCases,
    ::testing::Values(
        // 1:5: g1 0, g2 -1.2, z2 -0.6, P2 0.5485062
        Case{"symmetric", {col(1, {1, 2, 3, 4, 5})}, {}, 4,
             {"<tr><td>偏度系数</td><td>0</td></tr>", "<tr><td>偏度系数P</td><td>1</td></tr>",
              "<tr><td>偏度系数P值范围</td><td>P>0.05</td></tr>",
              "<tr><td>峰度系数z</td><td>-0.6</td></tr>",
              "<tr><td>峰度系数P</td><td>0.5485</td></tr>"},
             {}},
        // c(1,2,4,8), exactly four values: g1 1.137624, g2 0.7576560, z1 1.121713, z2 0.2893346
        Case{"four_values", {col(1, {1, 2, 4, 8})}, {}, 4,
             {"<tr><td>偏度系数</td><td>1.14</td></tr>", "<tr><td>峰度系数</td><td>0.76</td></tr>",
              "<tr><td>偏度系数z</td><td>1.1217</td></tr>",
              "<tr><td>峰度系数z</td><td>0.2893</td></tr>",
              "<tr><td>偏度系数P</td><td>0.262</td></tr>",
              "<tr><td>峰度系数P</td><td>0.7723</td></tr>"},
             {}},
        // p_dec 1: P1 0.262 -> 0.3, P2 0.7723 -> 0.8; both > 0.1
        Case{"p_dec_one", {col(1, {1, 2, 4, 8})}, {}, 1,
             {"<tr><td>偏度系数P</td><td>0.3</td></tr>", "<tr><td>α=0.1</td><td>不拒绝H0</td></tr>"},
             {}},
        // skewed data with p_dec 2: P2 0.00093 -> 0, P1 0.0025 -> 0
        Case{"p_dec_two", {col(1, kSkewed)}, {}, 2,
             {"<tr><td>偏度系数P</td><td>0</td></tr>", "<tr><td>α=0.05</td><td>拒绝H0</td></tr>"},
             {}},
        // A short column beside a long one: "-" from the skewness row on, no division by zero.
        Case{"short_column_beside_long", {col(1, kA), col(2, {1, 5, 2})}, {}, 4,
             {"<tr><td>样本量</td><td>12</td><td>3</td></tr>",
              "<tr><td>偏度系数</td><td>-0.12</td><td>-</td></tr>",
              "<tr><td>峰度系数P</td><td>0.6277</td><td>-</td></tr>",
              "<tr><td>α=0.1</td><td>不拒绝H0</td><td>-</td></tr>"},
             {}},
        // Test section off: rows 1 to 7 only.
        Case{"no_test", {col(1, kA)}, {true, true, false}, 4,
             {"<tr><td>峰度系数</td><td>0.6</td></tr>"},
             {"矩法正态检验", "偏度系数z", "α=0.05"}},
        Case{"all_off", {col(1, kA)}, {false, false, false}, 4,
             {"<tr><td>标准差</td><td>1.03</td></tr>"},
             {"偏度系数", "峰度系数", "矩法正态检验"}},
        // n = 1e6: x = ((0:999999) %% 7)^2.  g1 0.674828, g2 -0.9056746, z1 275.4978,
        // z2 -184.8705 (the standard errors' factors exceed 64-bit integers here).
        Case{"million_values", {col(1, squaresMod7(1000000))}, {}, 4,
             {"<tr><td>偏度系数</td><td>0.67</td></tr>", "<tr><td>峰度系数</td><td>-0.91</td></tr>",
              "<tr><td>偏度系数z</td><td>275.4978</td></tr>",
              "<tr><td>峰度系数z</td><td>-184.8705</td></tr>"},
             {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct Refusal {
  const char* name;
  Tcolarr arr;
  std::string message;
};
class NormalityRefusals : public ::testing::TestWithParam<Refusal> {};
TEST_P(NormalityRefusals, Message) {
  ReportEnv env;
  AnalysisResult r = normalityCheck(GetParam().arr, {}, {}, env);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, GetParam().message);
}
// The second case holds columns of three and two values, so no column reaches four. One long
// enough column is sufficient for a report, as the case of a short column beside a long one shows.
INSTANTIATE_TEST_SUITE_P(
    All, NormalityRefusals,
    ::testing::Values(Refusal{"none", {}, "请选择计算列"},
                      Refusal{"three_values", {col(1, {1, 2, 3}), col(2, {4, 5})},
                              "请输入4行以上数据"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
