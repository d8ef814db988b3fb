// Correlation: Pearson, Spearman and Kendall's tau-b with their tests and
// intervals.
//
// Reference values: R 4.x, test_dec = 4, p_dec = 4, proc_dec = 2 unless a
// case says otherwise.  The printed coefficient is rounded; t, z and the
// interval come from the unrounded one, and P from t or z rounded to test_dec:
//   r   <- cor(x, y, method = m); printed round(r, 4)
//   t   <- round(r / sqrt((1 - r^2) / (n - 2)), 4); P <- 2 * pt(-abs(t), n - 2)
//         (agrees with cor.test(x, y, method = m, exact = FALSE)$p.value to the
//          printed decimals)
//   CI  <- tanh(atanh(r) + c(-1, 1) * qnorm(0.975) / sqrt(n - 3))
//   Kendall: tau <- cor(x, y, method = "kendall");
//            z <- round(tau * sqrt(9 * n * (n - 1) / (4 * n + 10)), 4); P <- 2 * pnorm(-abs(z))
//   descriptive: min, max, mean, sd
#include "analyses/relations/correlation.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "analyses/relations/relcommon.h"
#include "support/columns.h"

namespace {

const std::vector<double> A1 = {170, 173, 160, 155, 173, 188, 178, 183, 180, 165, 166};
const std::vector<double> A2 = {47, 42, 44, 41, 47, 50, 47, 46, 49, 43, 44};
const std::vector<double> B1 = {0.03, 0.14, 0.20, 0.43, 0.44, 0.45, 0.47, 0.65, 0.95,
                                0.96, 2.44, 2.69, 3.07, 7.78, 9.82, 18.93, 22.59};
const std::vector<double> B2 = {0.05, 0.34, 0.93, 0.69, 0.38, 0.79, 1.19, 4.74, 2.31,
                                5.95, 1.11, 3.53, 3.48, 5.65, 33.95, 17.16, 8.42};
const std::vector<double> T1 = {1, 2, 2, 3, 4, 4, 4, 5, 6, 7};
const std::vector<double> T2 = {2, 1, 3, 3, 5, 4, 6, 6, 8, 7};
const std::vector<double> N1 = {1, 2, 3, 4, 5, 6, 7, 8};
const std::vector<double> N2 = {9.1, 7.9, 8.2, 6.0, 5.5, 5.9, 3.1, 2.2};

std::string titles(int col) {
  if (col == 1) return "身高";
  if (col == 2) return "前臂长";
  return "";
}

std::string span2(const std::string& l, const std::string& v) {
  return "<tr><td>" + l + "</td><td colspan=\"2\">" + v + "</td></tr>";
}

std::string verdicts(const std::string& d05, const std::string& d01) {
  return span2("α=0.05", d05) + span2("α=0.01", d01);
}

TEST(Correlation, FullPearsonReport) {
  ReportEnv env;
  env.example_note = "<p>例</p>";
  const std::string head = env.html_head();
  const AnalysisResult r =
      correlation({dataColumn(1, A1), dataColumn(2, A2)}, titles, CorrMethod::Pearson, false, env);
  ASSERT_TRUE(r.ok) << r.message;
  const std::string want =
      head + ReportEnv::table_open_99() +
      "<tr><td colspan=\"3\">描述性统计量</td></tr>"
      "<tr><td>&nbsp;</td><td>X:身高</td><td>Y:前臂长</td></tr>"
      "<tr><td>样本量</td><td>11</td><td>11</td></tr>"
      "<tr><td>最小值</td><td>155</td><td>41</td></tr>"
      "<tr><td>最大值</td><td>188</td><td>50</td></tr>"
      "<tr><td>平均数</td><td>171.91</td><td>45.45</td></tr>"
      "<tr><td>标准差</td><td>10</td><td>2.88</td></tr>"
      "<tr><td colspan=\"3\">Pearson相关分析</td></tr>" +
      span2("相关系数r", "0.8009") + "<tr><td colspan=\"3\">相关系数的显著性检验</td></tr>" +
      span2("H0:", "ρ=0,没有线性相关关系") + span2("P(双侧)", "0.0031") +
      verdicts("P<0.05(有显著性相关关系)", "P<0.01(有显著性相关关系)") +
      "<tr><td colspan=\"3\">总体相关系数ρ的95%置信区间(0.39,0.95)</td></tr>"
      "</table><br><p>例</p><br></table></body></html>";
  EXPECT_EQ(r.html, want);
  EXPECT_TRUE(env.example_note.empty());
}

struct Case {
  const char* name;
  std::vector<double> x, y;
  CorrMethod m;
  int p_dec;
  std::string coef, p, ci;   // ci "" for Kendall (no interval row)
  std::string d05, d01;
};

const std::vector<Case>& cases() {
  const std::string y05 = "P<0.05(有显著性相关关系)", y01 = "P<0.01(有显著性相关关系)";
  const std::string n05 = "P>0.05(没有显著性相关关系)", n01 = "P>0.01(没有显著性相关关系)";
  static const std::vector<Case> k = {
      {"A spearman", A1, A2, CorrMethod::Spearman, 4, "0.7466", "0.0083", "(0.27,0.93)", y05, y01},
      {"A kendall", A1, A2, CorrMethod::Kendall, 4, "0.6098", "0.009", "", y05, y01},
      {"B pearson", B1, B2, CorrMethod::Pearson, 4, "0.5847", "0.0137", "(0.14,0.83)", y05, n01},
      {"B spearman", B1, B2, CorrMethod::Spearman, 4, "0.8995", "0", "(0.74,0.96)", y05, y01},
      {"B spearman p6", B1, B2, CorrMethod::Spearman, 7, "0.8995", "9E-7", "(0.74,0.96)", y05,
       y01},
      {"B kendall p6", B1, B2, CorrMethod::Kendall, 6, "0.7353", "0.000038", "", y05, y01},
      {"ties pearson", T1, T2, CorrMethod::Pearson, 4, "0.9131", "0.0002", "(0.67,0.98)", y05, y01},
      {"ties spearman", T1, T2, CorrMethod::Spearman, 4, "0.9381", "0.0001", "(0.75,0.99)", y05,
       y01},
      {"ties kendall", T1, T2, CorrMethod::Kendall, 4, "0.8336", "0.0008", "", y05, y01},
      {"neg pearson", N1, N2, CorrMethod::Pearson, 4, "-0.9583", "0.0002", "(-0.99,-0.78)", y05,
       y01},
      {"neg spearman", N1, N2, CorrMethod::Spearman, 4, "-0.9524", "0.0003", "(-0.99,-0.75)", y05,
       y01},
      {"neg kendall", N1, N2, CorrMethod::Kendall, 4, "-0.8571", "0.003", "", y05, y01},
      // n = 2: two points always lie on a line; the t test has no degrees of
      // freedom (R's cor.test refuses), so no P, no verdict and no interval
      {"n2 pearson", {1, 2}, {3, 5}, CorrMethod::Pearson, 4, "1", "-", "(-,-)", "-", "-"},
      {"n2 spearman", {1, 2}, {5, 3}, CorrMethod::Spearman, 4, "-1", "-", "(-,-)", "-", "-"},
      // n = 3 on a line: t is unbounded on 1 df, P 0 and the interval (1,1)
      {"n3 line", {1, 2, 3}, {2, 4, 6}, CorrMethod::Pearson, 4, "1", "0", "(1,1)", y05, y01},
      {"n3 spearman", {1, 2, 3}, {9, 4, 1}, CorrMethod::Spearman, 4, "-1", "0", "(-1,-1)", y05,
       y01},
      // tau = 1, z = 1: 2 * pnorm(-1) = 0.3173105
      {"n2 kendall", {1, 2}, {3, 5}, CorrMethod::Kendall, 4, "1", "0.3173", "", n05, n01},
      // n = 3: t = 0.5774 on 1 df, 2 * pt(-0.5774, 1) = 0.6666429; the interval is unbounded
      {"n3 pearson", {1, 2, 3}, {1, 3, 2}, CorrMethod::Pearson, 4, "0.5", "0.6666", "(-1,1)", n05,
       n01},
      // r = 0.99999998531 rounds to 1: P 0 and the interval (1,1)
      {"r rounds to 1", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
       {1.999, 4.001, 5.999, 8.001, 9.999, 12.001, 13.999, 16.001, 17.999, 20.001},
       CorrMethod::Pearson, 4, "1", "0", "(1,1)", y05, y01},
  };
  return k;
}

TEST(Correlation, CoefficientsTestsAndIntervals) {
  for (const auto& k : cases()) {
    SCOPED_TRACE(k.name);
    ReportEnv env;
    env.dec.p_dec = k.p_dec;
    const AnalysisResult r = correlation({dataColumn(3, k.x), dataColumn(5, k.y)}, titles, k.m, false, env);
    ASSERT_TRUE(r.ok) << r.message;
    const std::string body =
        span2("相关系数r", k.coef) + "<tr><td colspan=\"3\">相关系数的显著性检验</td></tr>" +
        span2("H0:", "ρ=0,没有线性相关关系") + span2("P(双侧)", k.p) + verdicts(k.d05, k.d01) +
        (k.ci.empty() ? std::string()
                      : "<tr><td colspan=\"3\">总体相关系数ρ的95%置信区间" + k.ci + "</td></tr>") +
        "</table>";
    EXPECT_NE(r.html.find(body), std::string::npos) << r.html;
    EXPECT_NE(r.html.find("<td>X:变量C3</td><td>Y:变量C5</td>"), std::string::npos);
    for (const char* bad : {"nan", "inf", "-0<", "-0,", "(-0,", ",-0)"})
      EXPECT_EQ(r.html.find(bad), std::string::npos) << bad;
  }
}

// The test and the interval take the unrounded coefficient.  Rounding it first
// moves P: at n = 100,000 r = 0.0062034 printed as 0.0062 gave P = 0.0499
// instead of 0.0498, and at 2 decimals (r = 0.1457 printed 0.15, n = 20) P =
// 0.5302 instead of 0.543.  Data made the same way in R:
//   i <- 1:n; x <- (i * 48271) %% 100003; y <- ((i * 69621) %% 100019) * 1000 + 7 * x
// t (or z) is cor.test(x, y, method = m, exact = FALSE)$statistic (Spearman:
// rho * sqrt((n - 2) / (1 - rho^2))), P = 2 * pt(-abs(round(t, test_dec)), n - 2)
// (Kendall: 2 * pnorm(-abs(round(z, test_dec)))), the interval
// tanh(atanh(r) + c(-1, 1) * qnorm(0.975) / sqrt(n - 3)) (Pearson: $conf.int).
TEST(Correlation, TestFromTheUnroundedCoefficient) {
  struct Case {
    int n;
    CorrMethod m;
    int test_dec, proc_dec;
    std::string coef, p, ci;   // ci "" for Kendall
  } cases[] = {
      // cor.test P 0.04980075, t 1.9616952
      {100000, CorrMethod::Pearson, 4, 6, "0.0062", "0.0498", "(5E-6,0.012401)"},
      // cor.test P 0.05049424, t 1.95577676
      {100000, CorrMethod::Spearman, 4, 6, "0.0062", "0.0505", "(-0.000013,0.012382)"},
      // cor.test P 0.06517281, z 1.8440709 (tau 0.0038877; from 0.0039 P was 0.0643)
      {100000, CorrMethod::Kendall, 4, 2, "0.0039", "0.0652", ""},
      // cor.test P 0.53993597, t 0.624810102
      {20, CorrMethod::Pearson, 2, 4, "0.15", "0.543", "(-0.3173,0.5526)"},
      // cor.test P 0.59124624, t 0.5467773928
      {20, CorrMethod::Spearman, 2, 4, "0.13", "0.5891", "(-0.3336,0.5398)"},
      // cor.test P 0.47536678, z 0.713774253
      {20, CorrMethod::Kendall, 2, 4, "0.12", "0.4777", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + " " + std::to_string(static_cast<int>(c.m)));
    std::vector<double> x(c.n), y(c.n);
    for (int64_t i = 1; i <= c.n; ++i) {
      x[i - 1] = static_cast<double>((i * 48271) % 100003);
      y[i - 1] = static_cast<double>(((i * 69621) % 100019) * 1000 + 7 * static_cast<int64_t>(x[i - 1]));
    }
    ReportEnv env;
    env.dec.test_dec = c.test_dec;
    env.dec.proc_dec = c.proc_dec;
    const AnalysisResult r = correlation({dataColumn(1, x), dataColumn(2, y)}, titles, c.m, false, env);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_NE(r.html.find(span2("相关系数r", c.coef)), std::string::npos) << r.html;
    EXPECT_NE(r.html.find(span2("P(双侧)", c.p)), std::string::npos) << r.html;
    if (!c.ci.empty())
      EXPECT_NE(r.html.find("总体相关系数ρ的95%置信区间" + c.ci), std::string::npos) << r.html;
  }
}

TEST(Correlation, SwapExchangesRolesNotResults) {
  for (CorrMethod m : {CorrMethod::Pearson, CorrMethod::Spearman, CorrMethod::Kendall}) {
    ReportEnv env;
    const Tcolarr arr = {dataColumn(1, A1), dataColumn(2, A2)};
    const AnalysisResult plain = correlation(arr, titles, m, false, env);
    const AnalysisResult swapped = correlation(arr, titles, m, true, env);
    ASSERT_TRUE(plain.ok && swapped.ok);
    EXPECT_NE(swapped.html.find("<td>X:前臂长</td><td>Y:身高</td>"), std::string::npos);
    EXPECT_NE(swapped.html.find("<tr><td>最小值</td><td>41</td><td>155</td></tr>"),
              std::string::npos);
    // everything from the coefficient on is the same
    const auto tail = [](const std::string& s) { return s.substr(s.find("相关分析</td></tr>")); };
    EXPECT_EQ(tail(plain.html), tail(swapped.html));
  }
}

TEST(Correlation, Refusals) {
  struct Bad {
    const char* name;
    Tcolarr arr;
    CorrMethod m;
    const char* msg;   // "" = silent stop
  } bad[] = {
      {"nothing ticked", {}, CorrMethod::Pearson, ""},
      {"one column", {dataColumn(1, A1)}, CorrMethod::Pearson, "请选择两个计算列"},
      {"three columns", {dataColumn(1, A1), dataColumn(2, A2), dataColumn(3, A2)}, CorrMethod::Kendall,
       "请选择两个计算列"},
      {"counts differ", {dataColumn(1, A1), dataColumn(2, B1)}, CorrMethod::Spearman, "两列数值数量不相同"},
      {"constant x", {dataColumn(1, {3, 3, 3, 3}), dataColumn(2, {1, 2, 3, 4})}, CorrMethod::Pearson,
       "标准差=0,不能计算相关系数。"},
      {"constant y", {dataColumn(1, {1, 2, 3, 4}), dataColumn(2, {0.1, 0.1, 0.1, 0.1})},
       CorrMethod::Kendall, "标准差=0,不能计算相关系数。"},
      // values that differ only beyond the tenth decimal are one tie group
      {"rank-constant x", {dataColumn(1, {1, 1 + 1e-12, 1 - 1e-12, 1}), dataColumn(2, {1, 2, 3, 4})},
       CorrMethod::Spearman, "标准差=0,不能计算相关系数。"},
      {"rank-constant y", {dataColumn(1, {1, 2, 3, 4}), dataColumn(2, {5, 5 + 1e-12, 5, 5})},
       CorrMethod::Kendall, "标准差=0,不能计算相关系数。"},
  };
  for (auto& k : bad) {
    ReportEnv env;
    env.example_note = "note";
    const AnalysisResult r = correlation(k.arr, titles, k.m, false, env);
    EXPECT_FALSE(r.ok) << k.name;
    EXPECT_EQ(r.message, k.msg) << k.name;
    EXPECT_TRUE(r.html.empty()) << k.name;
    EXPECT_EQ(env.example_note, "note") << k.name;
  }
}

TEST(Correlation, NearlyConstantColumnStillComputes) {
  // the values differ (max != min) although only in the 12th decimal: Pearson
  // works on the raw values; R: cor(c(1,1+1e-12,1+2e-12,1+3e-12), c(1,2,3,5)) = 0.9827076
  ReportEnv env;
  const AnalysisResult r =
      correlation({dataColumn(1, {1, 1 + 1e-12, 1 + 2e-12, 1 + 3e-12}), dataColumn(2, {1, 2, 3, 5})},
                  titles, CorrMethod::Pearson, false, env);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_NE(r.html.find(span2("相关系数r", "0.9827")), std::string::npos);
}

TEST(Correlation, VerdictAtTheLevelCountsAsSignificant) {
  EXPECT_EQ(relations::verdictRows({0.05L}, "有", "没有", 2),
            span2("α=0.05", "P=0.05(有)") + span2("α=0.01", "P>0.01(没有)"));
  EXPECT_EQ(relations::verdictRows({0.01L, 0.2L}, "是", "否", 1),
            "<tr><td>α=0.05</td><td>P<0.05(是)</td><td>P>0.05(否)</td></tr>"
            "<tr><td>α=0.01</td><td>P=0.01(是)</td><td>P>0.01(否)</td></tr>");
}

// ---- ranking and pair counts ----

TEST(Ranking, AverageRanksWithRoundedTies) {
  const std::vector<double> v = {3.5, 1, 2 + 1e-12, 2, 7, 2 - 1e-11, 3.5};
  const std::vector<long double> want = {5.5, 1, 3, 3, 7, 3, 5.5};
  EXPECT_EQ(relations::averageRanks(v), want);
  // ties: 3 (one group of three) + 1 (a pair)
  EXPECT_EQ(relations::tieTerm(v), 4.0L);
  // values that differ in the tenth decimal are not ties
  EXPECT_EQ(relations::tieTerm({0.1, 0.1000000002, 0.3}), 0.0L);
}

relations::PairCounts bruteForce(const std::vector<double>& x, const std::vector<double>& y) {
  relations::PairCounts pc;
  for (size_t i = 0; i < x.size(); ++i)
    for (size_t j = i + 1; j < x.size(); ++j) {
      if ((x[i] < x[j] && y[i] < y[j]) || (x[i] > x[j] && y[i] > y[j])) ++pc.concordant;
      if ((x[i] < x[j] && y[i] > y[j]) || (x[i] > x[j] && y[i] < y[j])) ++pc.discordant;
    }
  return pc;
}

TEST(Ranking, KendallCountsEqualThePairwiseCount) {
  std::mt19937 gen(12345);
  for (int round = 0; round < 200; ++round) {
    const int n = 1 + round % 60;
    const int spread = 1 + round % 7;   // small spreads give many ties
    std::uniform_int_distribution<int> d(0, spread);
    std::vector<double> x(n), y(n);
    for (int i = 0; i < n; ++i) {
      x[i] = d(gen) * 0.5;
      y[i] = d(gen) - 2;
    }
    const relations::PairCounts fast = relations::kendallCounts(x, y);
    const relations::PairCounts slow = bruteForce(x, y);
    EXPECT_EQ(fast.concordant, slow.concordant) << "round " << round;
    EXPECT_EQ(fast.discordant, slow.discordant) << "round " << round;
  }
  EXPECT_EQ(relations::kendallCounts(A1, A2).concordant, bruteForce(A1, A2).concordant);
  EXPECT_EQ(relations::kendallCounts(B1, B2).discordant, bruteForce(B1, B2).discordant);
}

}  // namespace
