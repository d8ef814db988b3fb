// Simple linear regression.
//
// Reference values: R 4.x, test_dec = 4, p_dec = 4, proc_dec = 2:
//   m <- lm(y ~ x); coef(m); anova(m)  (F, and P = pf(round(F, 4), 1, n - 2,
//   lower.tail = FALSE)); summary(m)$coefficients[2, 3] (t, P = 2 * pt(-abs(round(t, 4)), n - 2));
//   confint(m)[2, ]; summary(m)$r.squared; sum, min, max, mean,
//   sum((v - mean(v))^2), var, sd of each column.
#include "analyses/relations/regression.h"
#include "support/columns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::vector<double> C1 = {32.06, 31.20, 30.04, 28.93, 28.41, 27.43, 26.35,
                                25.88, 25.20, 24.84, 24.11, 23.89, 23.23, 22.43,
                                22.03, 21.72, 21.11, 20.72, 20.03, 19.68};
const std::vector<double> C2 = {8.37, 8.47, 7.37, 7.90, 8.10, 7.00, 5.80, 5.33, 7.00, 5.80,
                                7.43, 4.67, 5.50, 6.30, 6.20, 4.31, 5.00, 3.90, 5.13, 6.00};

std::string titles(int col) {
  if (col == 1) return "BMI";
  if (col == 2) return "LSM";
  return "";
}

std::string r3(const std::string& l, const std::string& a, const std::string& b) {
  return "<tr><td>" + l + "</td><td>" + a + "</td><td>" + b + "</td></tr>";
}
std::string span2(const std::string& l, const std::string& v) {
  return "<tr><td>" + l + "</td><td colspan=\"2\">" + v + "</td></tr>";
}
std::string title3(const std::string& t) { return "<tr><td colspan=\"3\">" + t + "</td></tr>"; }

TEST(Regression, FullReport) {
  ReportEnv env;
  env.example_note = "<p>例</p>";
  const std::string head = env.html_head();
  const AnalysisResult r = simpleRegression({dataColumn(1, C1), dataColumn(2, C2)}, titles, false, env);
  ASSERT_TRUE(r.ok) << r.message;
  const std::string y05 = "P<0.05(线性关系显著)", y01 = "P<0.01(线性关系显著)";
  const std::string want =
      head + ReportEnv::table_open_99() + title3("描述性统计量") +
      "<tr><td>&nbsp;</td><td>X:BMI</td><td>Y:LSM</td></tr>" + r3("样本量", "20", "20") +
      r3("合计", "499.29", "125.58") + r3("最小值", "19.68", "3.9") + r3("最大值", "32.06", "8.47") +
      r3("平均数", "24.96", "6.28") + r3("离均差平方和", "267.1", "35.8") +
      r3("方差", "14.06", "1.88") + r3("标准差", "3.75", "1.37") + title3("一元线性回归分析") +
      span2("a", "-1.0159") + span2("b", "0.2922") + span2("回归方程", "Y=-1.0159+0.2922X") +
      title3("回归方程的假设检验") + title3("H0:β1=0,线性关系不显著") +
      r3("H0:", "F检验", "t检验") + r3("自由度", "1，18", "18") + r3("统计量", "31.5854", "5.6201") +
      r3("P(双侧)", "0", "0") + r3("α=0.05", y05, y05) + r3("α=0.01", y01, y01) +
      title3("总体回归系数β的95%置信区间(0.183,0.4014)") + title3("决定系数") +
      span2("R<sup>2</sup>", "0.637") + "</table><br><p>例</p><br></table></body></html>";
  EXPECT_EQ(r.html, want);
  EXPECT_TRUE(env.example_note.empty());
}

struct Case {
  const char* name;
  std::vector<double> x, y;
  bool swap;
  int p_dec;
  std::vector<std::string> has;   // in this order
  std::vector<std::string> hasNot;
};

TEST(Regression, RowsMatchReference) {
  const std::string n05 = "P>0.05(线性关系不显著)", n01 = "P>0.01(线性关系不显著)";
  const std::string y05 = "P<0.05(线性关系显著)", y01 = "P<0.01(线性关系显著)";
  const std::vector<Case> cases = {
      // exchanged: LSM on BMI; F, t, P and R² unchanged
      {"swap",
       C1,
       C2,
       true,
       6,
       {"<td>X:LSM</td><td>Y:BMI</td>", span2("a", "11.2769"), span2("b", "2.1799"),
        span2("回归方程", "Y=11.2769+2.1799X"), r3("统计量", "31.5854", "5.6201"),
        r3("P(双侧)", "0.000025", "0.000025"), title3("总体回归系数β的95%置信区间(1.365,2.9948)"),
        span2("R<sup>2</sup>", "0.637")},
       {}},
      // negative slope: no "+" before it
      {"negative",
       {1, 2, 3, 4, 5, 6, 7, 8},
       {9.1, 7.9, 8.2, 6.0, 5.5, 5.9, 3.1, 2.2},
       false,
       4,
       {span2("回归方程", "Y=10.2571-0.9488X"), r3("自由度", "1，6", "6"),
        r3("统计量", "67.5443", "-8.2185"), r3("P(双侧)", "0.0002", "0.0002"),
        r3("α=0.05", y05, y05), title3("总体回归系数β的95%置信区间(-1.2313,-0.6663)"),
        span2("R<sup>2</sup>", "0.9184")},
       {}},
      {"weak",
       {1, 2, 3, 4, 5, 6},
       {3.1, 2.2, 4.0, 2.6, 3.3, 2.9},
       false,
       4,
       {span2("回归方程", "Y=2.9267+0.0257X"), r3("统计量", "0.0244", "0.1562"),
        r3("P(双侧)", "0.8834", "0.8834"), r3("α=0.05", n05, n05), r3("α=0.01", n01, n01),
        title3("总体回归系数β的95%置信区间(-0.4313,0.4827)"), span2("R<sup>2</sup>", "0.0061")},
       {}},
      // slope exactly 0: no equation row, F = 0 and t = 0 give P = 1
      {"flat",
       {1, 2, 3, 4},
       {1, 2, 2, 1},
       false,
       4,
       {span2("b", "0"), r3("统计量", "0", "0"), r3("P(双侧)", "1", "1"), r3("α=0.05", n05, n05),
        span2("R<sup>2</sup>", "0")},
       {"回归方程<", "-0"}},
      // a negative slope that rounds to 0 keeps its "+": Y=10+0X, not Y=100X;
      // the interval's limits round to 0, never -0
      {"slope rounds to 0",
       {1, 2, 3, 4, 5, 6},
       {10.00003, 10.00001, 10.00002, 10.00000, 10.00001, 9.99999},
       false,
       4,
       {span2("a", "10"), span2("b", "0"), span2("回归方程", "Y=10+0X"),
        r3("统计量", "8.963", "-2.9938"), r3("P(双侧)", "0.0402", "0.0402"),
        r3("α=0.05", y05, y05), r3("α=0.01", n01, n01),
        title3("总体回归系数β的95%置信区间(0,0)"), span2("R<sup>2</sup>", "0.6914")},
       {"Y=100X", "-0"}},
      // an almost perfect fit far from the origin is still a fit, not noise.
      // R's lm loses digits here (t 199999.0292); reference: the same
      // formulas in exact rational arithmetic (Python fractions) on the
      // double values: F 39999611710.12504, t 199999.02927
      {"near line with offset",
       {1, 2, 3, 4, 5},
       {1000000.100001, 1000000.199999, 1000000.300002, 1000000.4, 1000000.499998},
       false,
       4,
       {span2("b", "0.1"), span2("回归方程", "Y=1000000+0.1X"),
        r3("统计量", "39999611710.125", "199999.0293"),
        r3("P(双侧)", "0", "0"), span2("R<sup>2</sup>", "1")},
       {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    ReportEnv env;
    env.dec.p_dec = k.p_dec;
    const AnalysisResult r = simpleRegression({dataColumn(1, k.x), dataColumn(2, k.y)}, titles, k.swap, env);
    ASSERT_TRUE(r.ok) << r.message;
    size_t pos = 0;
    for (const auto& piece : k.has) {
      const size_t at = r.html.find(piece, pos);
      EXPECT_NE(at, std::string::npos) << "missing or out of order: " << piece << "\n" << r.html;
      if (at != std::string::npos) pos = at + piece.size();
    }
    for (const auto& piece : k.hasNot) EXPECT_EQ(r.html.find(piece), std::string::npos) << piece;
    for (const char* bad : {"nan", "inf", "E+30"}) EXPECT_EQ(r.html.find(bad), std::string::npos);
  }
}

TEST(Regression, Refusals) {
  const char* kConstX = "X的数值全部相同，不能计算回归方程。";
  const char* kN2 = "样本量太少(n=2)，残差自由度为0，不能进行回归方程的假设检验。";
  const char* kPerfect = "所有数据点都在回归直线上(残差为0)，不能进行回归方程的假设检验。";
  struct Bad {
    const char* name;
    Tcolarr arr;
    const char* msg;
  } bad[] = {
      {"nothing ticked", {}, ""},
      {"one column", {dataColumn(1, C1)}, "请选择两个计算列"},
      {"three columns", {dataColumn(1, C1), dataColumn(2, C2), dataColumn(3, C2)}, "请选择两个计算列"},
      {"counts differ", {dataColumn(1, C1), dataColumn(2, {1, 2, 3})}, "两列数值数量不相同"},
      {"constant x", {dataColumn(1, {2, 2, 2, 2}), dataColumn(2, {1, 2, 3, 5})}, kConstX},
      {"n = 2", {dataColumn(1, {1, 2}), dataColumn(2, {3, 7})}, kN2},
      {"exact line", {dataColumn(1, {1, 2, 3, 4, 5}), dataColumn(2, {3, 5, 7, 9, 11})}, kPerfect},
      // decimal data on a line: residuals are rounding noise only
      {"line in decimals", {dataColumn(1, {0.1, 0.2, 0.3, 0.7}), dataColumn(2, {0.33, 0.36, 0.39, 0.51})},
       kPerfect},
      {"constant y", {dataColumn(1, {1, 2, 3, 4}), dataColumn(2, {0.3, 0.3, 0.3, 0.3})}, kPerfect},
      // on a line far from the origin: the decimal values are off the line by
      // their rounding alone (F would be about 2E+19)
      {"line with offset",
       {dataColumn(1, {1, 2, 3, 4, 5}),
        dataColumn(2, {1000000.1, 1000000.2, 1000000.3, 1000000.4, 1000000.5})},
       kPerfect},
      {"line far out",
       {dataColumn(1, {1e9 + 1, 1e9 + 2, 1e9 + 3, 1e9 + 4}), dataColumn(2, {-0.7, -1.4, -2.1, -2.8})},
       kPerfect},
  };
  for (auto& k : bad) {
    ReportEnv env;
    env.example_note = "note";
    const AnalysisResult r = simpleRegression(k.arr, titles, false, env);
    EXPECT_FALSE(r.ok) << k.name;
    EXPECT_EQ(r.message, k.msg) << k.name;
    EXPECT_TRUE(r.html.empty()) << k.name;
    EXPECT_EQ(env.example_note, "note") << k.name;
  }
}

}  // namespace
