// Multiple linear regression.
//
// Reference values: R 4.x, test_dec = 4, p_dec = 4, proc_dec = 2:
//   m <- lm(y ~ x1 + ... + xm); coef(m); s <- summary(m); s$fstatistic;
//   s$r.squared; P = pf(round(F, 4), m, n - m - 1, lower.tail = FALSE);
//   anova(m) (the regression sum of squares is the sum of its predictor rows);
//   sum, min, max, mean, sum((v - mean(v))^2), var, sd of each column.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analyses/relations/regression.h"
#include "numeric/matrix.h"
#include "support/columns.h"

namespace {

Tcolarr columns(const std::vector<std::vector<double>>& cols) {
  Tcolarr a;
  for (size_t j = 0; j < cols.size(); ++j) a.push_back(dataColumn(static_cast<int>(j) + 1, cols[j]));
  return a;
}

// 27 diabetic patients: cholesterol, triglycerides, insulin, HbA1c; Y glucose.
const std::vector<double> X1 = {5.68, 3.79, 6.02, 4.85, 4.60, 6.05, 4.90, 7.08, 3.85,
                                4.65, 4.59, 4.29, 7.97, 6.19, 6.13, 5.71, 6.40, 6.06,
                                5.09, 6.13, 5.78, 5.43, 6.50, 7.98, 11.54, 5.84, 3.84};
const std::vector<double> X2 = {1.90, 1.64, 3.56, 1.07, 2.32, 0.64, 8.50, 3.00, 2.11,
                                0.63, 1.97, 1.97, 1.93, 1.18, 2.06, 1.78, 2.40, 3.67,
                                1.03, 1.71, 3.36, 1.13, 6.21, 7.92, 10.89, 0.92, 1.20};
const std::vector<double> X3 = {4.53, 7.32, 6.95, 5.88, 4.05, 1.42, 12.60, 6.75, 16.28,
                                6.59, 3.61, 6.61, 7.57, 1.42, 10.35, 8.53, 4.53, 12.79,
                                2.53, 5.28, 2.96, 4.31, 3.47, 3.37, 1.20, 8.61, 6.45};
const std::vector<double> X4 = {8.2, 6.9, 10.8, 8.3, 7.5,  13.6, 8.5, 11.5, 7.9,
                                7.1, 8.7, 7.8,  9.9, 6.9,  10.5, 8.0, 10.3, 7.1,
                                8.9, 9.9, 8.0,  11.3, 12.3, 9.8, 10.5, 6.4, 9.6};
const std::vector<double> Y = {11.2, 8.8,  12.3, 11.6, 13.4, 18.3, 11.1, 12.1, 9.6,
                               8.4,  9.3,  10.6, 8.4,  9.6,  10.9, 10.1, 14.8, 9.1,
                               10.8, 10.2, 13.6, 14.9, 16.0, 13.2, 20.0, 13.3, 10.4};

std::string titles(int col) {
  static const char* t[] = {"", "总胆固醇", "甘油三酯", "空腹胰岛素", "糖化血红", "空腹血糖"};
  return col >= 1 && col <= 5 ? t[col] : "";
}

std::string cells(const std::string& label, const std::vector<std::string>& v) {
  std::string s = "<tr><td>" + label + "</td>";
  for (const auto& c : v) s += "<td>" + c + "</td>";
  return s + "</tr>";
}
std::string full(const std::string& t, int k) {
  return "<tr><td colspan=\"" + std::to_string(k + 1) + "\">" + t + "</td></tr>";
}
std::string value(const std::string& l, const std::string& v, int k) {
  return "<tr><td>" + l + "</td><td colspan=\"" + std::to_string(k) + "\">" + v + "</td></tr>";
}

TEST(MultipleRegression, FullReportOfFourPredictors) {
  // coef: 5.943267847943, 0.142446479406, 0.351465487198, -0.270585270521,
  // 0.638201243928; F 8.27779278592 on 4 and 22 df, P 0.000312127;
  // R² 0.600806886454
  ReportEnv env;
  env.example_note = "<p>例</p>";
  const std::string head = env.html_head();
  const AnalysisResult r = multipleRegression(columns({X1, X2, X3, X4, Y}), titles, env);
  ASSERT_TRUE(r.ok) << r.message;
  const int k = 5;
  const std::string want =
      head + ReportEnv::table_open_99() + full("描述性统计量", k) +
      cells("&nbsp;", {"X1:总胆固醇", "X2:甘油三酯", "X3:空腹胰岛素", "X4:糖化血红", "Y:空腹血糖"}) +
      cells("样本量", {"27", "27", "27", "27", "27"}) +
      cells("合计", {"156.94", "76.7", "165.96", "246.2", "322"}) +
      cells("最小值", {"3.79", "0.63", "1.2", "6.4", "8.4"}) +
      cells("最大值", {"11.54", "10.89", "16.28", "13.6", "20"}) +
      cells("平均数", {"5.81", "2.84", "6.15", "9.12", "11.93"}) +
      cells("离均差平方和", {"66.01", "172.36", "350.31", "86.44", "222.55"}) +
      cells("方差", {"2.54", "6.63", "13.47", "3.32", "8.56"}) +
      cells("标准差", {"1.59", "2.57", "3.67", "1.82", "2.93"}) + full("多元线性回归分析", k) +
      full("Y=5.9433+0.1424X<sub>1</sub>+0.3515X<sub>2</sub>-0.2706X<sub>3</sub>+0.6382X<sub>4</sub>",
           k) +
      full("F检验", k) + value("自由度", "4，22", k) + value("统计量F", "8.2778", k) +
      value("P(双侧)", "0.0003", k) + value("α=0.05", "P<0.05(回归方程具有统计学意义)", k) +
      value("α=0.01", "P<0.01(回归方程具有统计学意义)", k) + full("决定系数", k) +
      value("R<sup>2</sup>", "0.6008", k) + "</table><br><p>例</p><br></table></body></html>";
  EXPECT_EQ(r.html, want);
  EXPECT_TRUE(env.example_note.empty());
}

struct Case {
  const char* name;
  std::vector<std::vector<double>> cols;
  std::vector<std::string> has;
};

TEST(MultipleRegression, RowsMatchReference) {
  const std::vector<double> a1 = {1, 2, 3, 4, 5, 6, 7, 8}, a2 = {2, 1, 4, 3, 6, 5, 8, 7},
                            ay = {3.1, 2.2, 4.0, 2.6, 3.3, 2.9, 3.5, 2.8};
  std::vector<double> a1big;
  for (double v : a1) a1big.push_back(v * 1e5);
  const std::vector<Case> cases = {
      // one predictor: the simple regression's F (lm(y ~ x1): 5.96488296499,
      // 1.02553944148, F 11.3345824141, R² 0.311950259534)
      {"one predictor",
       {X1, Y},
       {full("Y=5.9649+1.0255X<sub>1</sub>", 2), value("自由度", "1，25", 2),
        value("统计量F", "11.3346", 2), value("P(双侧)", "0.0025", 2),
        value("R<sup>2</sup>", "0.312", 2), "<td>X1:C1</td><td>Y:C2</td>"}},
      // coef 2.7575, -0.3925, 0.4575; F 7.12897526502 on 2 and 5 df,
      // P 0.0343476520638; R² 0.740366972477
      {"significant at 0.05 only",
       {a1, a2, ay},
       {full("Y=2.7575-0.3925X<sub>1</sub>+0.4575X<sub>2</sub>", 3), value("统计量F", "7.129", 3),
        value("P(双侧)", "0.0343", 3), value("α=0.05", "P<0.05(回归方程具有统计学意义)", 3),
        value("α=0.01", "P>0.01(回归方程不具有统计学意义)", 3),
        value("R<sup>2</sup>", "0.7404", 3)}},
      // the same with X1 in units 1e5 times larger: its coefficient
      // -3.925e-6 rounds to 0 and prints "+0", never "-0"
      {"coefficient rounds to 0",
       {a1big, a2, ay},
       {full("Y=2.7575+0X<sub>1</sub>+0.4575X<sub>2</sub>", 3), value("统计量F", "7.129", 3),
        value("R<sup>2</sup>", "0.7404", 3)}},
      // data far from the origin.  R's lm loses digits of the intercept here
      // (1699831.64965946); reference: the normal equations in exact
      // rational arithmetic (Python fractions) on the double values:
      // coef 1699831.649268974, 0.30016879927, 0.31329843186; F 81.5276673259
      // on 2 and 7 df; R² 0.958836927907
      {"far from the origin",
       {{1e6 + 0.1, 1e6 + 0.2, 1e6 + 0.35, 1e6 + 0.4, 1e6 + 0.5, 1e6 + 0.65, 1e6 + 0.7,
         1e6 + 0.8, 1e6 + 0.9, 1e6 + 1.05},
        {3, 1, 4, 1, 5, 9, 2, 6, 5, 3},
        {2e6 + 1.2, 2e6 + 0.9, 2e6 + 1.9, 2e6 + 1.1, 2e6 + 2.2, 2e6 + 3.4, 2e6 + 1.0, 2e6 + 2.6,
         2e6 + 2.5, 2e6 + 1.6}},
       {full("Y=1699831.6493+0.3002X<sub>1</sub>+0.3133X<sub>2</sub>", 3),
        value("统计量F", "81.5277", 3), value("P(双侧)", "0", 3),
        value("R<sup>2</sup>", "0.9588", 3)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReportEnv env;
    const AnalysisResult r = multipleRegression(columns(c.cols), ColumnTitleFn(), env);
    ASSERT_TRUE(r.ok) << r.message;
    for (const auto& h : c.has) EXPECT_NE(r.html.find(h), std::string::npos) << h;
    EXPECT_EQ(r.html.find("-0X"), std::string::npos);
  }
}

TEST(MultipleRegression, Refusals) {
  const std::vector<double> x = {1, 2, 3, 4, 5, 6}, z = {2, 1, 4, 3, 6, 5},
                            y = {1.2, 1.9, 3.4, 3.8, 5.3, 5.9};
  std::vector<double> sum, nearSum, big(6), perfect;
  for (int i = 0; i < 6; ++i) {
    sum.push_back(x[i] + z[i]);
    // collinear to 13 digits: R would still fit it (tolerance 1e-7 on the
    // QR diagonal), but no typed data carry such precision
    nearSum.push_back(x[i] + z[i] + (i == 3 ? 1e-12 : 0));
    perfect.push_back(1 + 2 * x[i] - 3 * z[i]);
  }
  std::vector<std::vector<double>> many;
  for (int j = 0; j < 52; ++j) {
    std::vector<double> c;
    for (int r = 0; r < 60; ++r) c.push_back((r * (j + 3) + j * j) % 17 + 0.5 * r);
    many.push_back(c);
  }
  const struct {
    const char* name;
    std::vector<std::vector<double>> cols;
    const char* message;
  } cases[] = {
      {"nothing ticked", {}, ""},
      {"one column", {y}, "请选择两个以上计算列"},
      {"unequal counts", {x, {1, 2, 3, 4, 5}}, "各列行数不相等"},
      {"n equal to k", {{1, 2, 3}, {2, 1, 4}, {5, 4, 6}}, kRegressionNotComputable},
      {"n below k", {{1, 2}, {2, 1}, {5, 4}}, kRegressionNotComputable},
      {"constant predictor", {x, {3, 3, 3, 3, 3, 3}, y}, kSingularMatrixText},
      {"exactly collinear", {x, z, sum, y}, kSingularMatrixText},
      {"nearly collinear", {x, z, nearSum, y}, kSingularMatrixText},
      {"constant Y", {x, z, {4, 4, 4, 4, 4, 4}}, kRegressionNotComputable},
      // every point on the plane y = 1 + 2 x - 3 z: no negative SSE, no F of
      // 1e30 and no verdict
      {"perfect fit", {x, z, perfect}, kRegressionNotComputable},
      {"51 predictors", many, kTooManyPredictors},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReportEnv env;
    env.example_note = "note";
    const AnalysisResult r = multipleRegression(columns(c.cols), ColumnTitleFn(), env);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, c.message);
    EXPECT_TRUE(r.html.empty());
    EXPECT_EQ(env.example_note, "note");
  }
  // fifty predictors are allowed
  many.resize(51);
  ReportEnv env;
  const AnalysisResult r = multipleRegression(columns(many), ColumnTitleFn(), env);
  EXPECT_NE(r.message, kTooManyPredictors);
}

}  // namespace
