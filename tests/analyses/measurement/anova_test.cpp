// One-way and randomized-block analysis of variance with the post-hoc tables.
#include "analyses/measurement/anova.h"
#include "analyses/measurement/report_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

Tcolarr cols(const std::vector<std::vector<double>>& v, int first = 1) {
  Tcolarr a;
  for (size_t i = 0; i < v.size(); ++i) a.push_back(col(first + static_cast<int>(i), v[i]));
  return a;
}

bool has(const std::string& html, const std::string& part) {
  return html.find(part) != std::string::npos;
}

std::string tr(const std::vector<std::string>& c) {
  std::string s = "<tr>";
  for (const auto& x : c) s += "<td>" + x + "</td>";
  return s + "</tr>";
}

const std::vector<std::vector<double>> kFour = {
    {24.1, 26.3, 25.0, 27.2, 23.8, 25.9},
    {28.4, 30.1, 29.5, 31.0, 27.9},
    {22.0, 21.5, 23.4, 20.9, 22.8, 21.7, 23.0},
    {26.0, 25.2, 27.7, 26.8, 24.9, 26.1}};

}  // namespace

// Reference values from R 4.2, y = the four groups, g = their factor:
//   anova(lm(y ~ g)): SSA 154.5000952, SSE 25.2332381, MSA 51.5000317,
//   MSE 1.2616619, F 40.8192, P 1.028e-08 (prints 0 at four decimals).
//   LSD: t = (m_i - m_j) / sqrt(MSE (1/n_i + 1/n_j)) rounded to 4,
//   P = 2 pt(-|t|, 20); pairwise.t.test(y, g, p.adjust = "none",
//   pool.sd = TRUE) gives the same P (9.5e-06, 5.3e-05, 0.2715, ...).
//   Dunnett against C2: the same t; exact critical value 2.54 (3 comparisons,
//   df 20).  SNK: means rank C3 < C1 < C4 < C2, q = |d| / sqrt(MSE/2 (1/n_g +
//   1/n_h)), against qtukey(0.95, a, 20) = 2.95, 3.58, 3.96.
TEST(OneWayAnova, FullReportWithAllComparisons) {
  ReportEnv env;
  env.example_note = "<p>例</p>";
  posthoc::Options ph;
  ph.lsd = ph.dunnett = ph.snk = true;
  ph.control = "C2";
  auto r = anova::oneWay(cols(kFour), nullptr, ph, env);
  ASSERT_TRUE(r.ok) << r.message;
  std::string want = env.html_head() + ReportEnv::table_open_99() +
                     "<tr><td colspan=\"5\">描述性统计量</td></tr>" +
                     "<tr><td>&nbsp;</td><td>C1</td><td>C2</td><td>C3</td><td>C4</td></tr>" +
                     tr({"样本量", "6", "5", "7", "6"}) +
                     tr({"合计", "152.3", "146.9", "155.3", "156.7"}) +
                     tr({"最小值", "23.8", "27.9", "20.9", "24.9"}) +
                     tr({"最大值", "27.2", "31", "23.4", "27.7"}) +
                     tr({"平均数", "25.38", "29.38", "22.19", "26.12"}) +
                     tr({"方差", "1.74", "1.58", "0.82", "1.06"}) +
                     tr({"标准差", "1.32", "1.26", "0.9", "1.03"}) + "</table><br>" +
                     ReportEnv::table_open_99() + "<tr><td colspan=2>方差分析</td></tr>" +
                     tr({"观测值总数n", "24"}) + tr({"因素水平个数g", "4"}) +
                     tr({"总合计ΣXij", "611.2"}) + tr({"总平均数", "25.47"}) +
                     tr({"组间离均差平方和SSA", "154.5"}) + tr({"组内离均差平方和SSE", "25.23"}) +
                     tr({"组间均方MSA", "51.5"}) + tr({"组内均方MSE", "1.26"}) +
                     tr({"组间自由度(g-1)", "3"}) + tr({"组内自由度(n-g)", "20"}) +
                     tr({"F(3,20)", "40.8192"}) + tr({"P", "0"}) + tr({"α=0.05", "P<0.05"}) +
                     tr({"α=0.01", "P<0.01"}) + "</table><br><p>例</p><br>";
  // LSD
  want += ReportEnv::table_open_99() + "<tr><td colspan=\"4\">LSD-t检验</td></tr>" +
          tr({"分组", "LSD-t", "P", "α=0.05"}) +
          tr({"C1-C2", "-5.8761", "0", "P<0.05"}) + tr({"C1-C3", "5.1169", "0.0001", "P<0.05"}) +
          tr({"C1-C4", "-1.1308", "0.2715", "P>0.05"}) + tr({"C2-C1", "5.8761", "0", "P<0.05"}) +
          tr({"C2-C3", "10.9385", "0", "P<0.05"}) + tr({"C2-C4", "4.7979", "0.0001", "P<0.05"}) +
          tr({"C3-C1", "-5.1169", "0.0001", "P<0.05"}) + tr({"C3-C2", "-10.9385", "0", "P<0.05"}) +
          tr({"C3-C4", "-6.2904", "0", "P<0.05"}) + tr({"C4-C1", "1.1308", "0.2715", "P>0.05"}) +
          tr({"C4-C2", "-4.7979", "0.0001", "P<0.05"}) + tr({"C4-C3", "6.2904", "0", "P<0.05"}) +
          "</table><br>";
  // Dunnett
  want += ReportEnv::table_open_99() + "<tr><td colspan=\"6\">Dunnett-t检验</td></tr>" +
          tr({"分组", "Dunnett-t", "t分布p", "α=0.05", "查表法"}) +
          tr({"C1-C2", "-5.8761", "0", "P<0.05", "P<0.05"}) +
          tr({"C3-C2", "-10.9385", "0", "P<0.05", "P<0.05"}) +
          tr({"C4-C2", "-4.7979", "0.0001", "P<0.05", "P<0.05"}) +
          "<tr><td colspan=\"6\">查表法为Dunnett-t检验专用表，t分布p及范围为参考</td></tr>" +
          "</table><br>";
  // SNK
  want += ReportEnv::table_open_99() + "<tr><td colspan=\"6\">SNK-q检验</td></tr>" +
          "<tr><td colspan=\"6\">自由度=20</td></tr>" + tr({"分组", "a", "SNK-q", "α=0.05"}) +
          tr({"C3-C1", "2", "7.2364", "P<0.05"}) + tr({"C3-C4", "3", "8.896", "P<0.05"}) +
          tr({"C3-C2", "4", "15.4694", "P<0.05"}) + tr({"C1-C4", "2", "1.5992", "P>0.05"}) +
          tr({"C1-C2", "3", "8.3101", "P<0.05"}) + tr({"C4-C2", "2", "6.7853", "P<0.05"}) +
          "</table><br></table></body></html>";
  EXPECT_EQ(r.html, want);
  EXPECT_TRUE(env.example_note.empty());
}

// Reference: R anova(lm(y ~ g)) for the groups of 2.1..2.5 and 1.1..1.4 with a
// constant of 1e9 added to every value (a one-pass sum of squares loses all
// digits there).  The same sums of squares as without the constant:
// SSA 2.45, SSE 0.15, F(1,7) 114.33333, P 1.37e-05 (prints 0).
TEST(OneWayAnova, LargeOffsetKeepsSumsOfSquares) {
  std::vector<std::vector<double>> v = {{2.1, 2.2, 2.3, 2.4, 2.5}, {1.1, 1.2, 1.3, 1.4}};
  for (auto& c : v)
    for (auto& x : c) x += 1e9;
  ReportEnv env;
  env.dec.proc_dec = 4;
  auto r = anova::oneWay(cols(v), nullptr, {}, env);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_TRUE(has(r.html, tr({"组间离均差平方和SSA", "2.45"}))) << r.html;
  EXPECT_TRUE(has(r.html, tr({"组内离均差平方和SSE", "0.15"}))) << r.html;
  EXPECT_TRUE(has(r.html, tr({"F(1,7)", "114.3333"}))) << r.html;
  EXPECT_TRUE(has(r.html, tr({"P", "0"}))) << r.html;
}

// Edge cases: equal means give F 0, P 1; three columns of 10, 12 and 8.
TEST(OneWayAnova, EqualMeansAndDegreesOfFreedom) {
  ReportEnv env;
  auto r = anova::oneWay(cols({{1, 2, 3}, {3, 2, 1}}), nullptr, {}, env);
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(has(r.html, tr({"F(1,4)", "0"})));
  EXPECT_TRUE(has(r.html, tr({"P", "1"})));
  EXPECT_TRUE(has(r.html, tr({"α=0.05", "P>0.05"}) + tr({"α=0.01", "P>0.01"})));
  std::vector<std::vector<double>> v(3);
  for (int i = 0; i < 10; ++i) v[0].push_back(i * 1.5);
  for (int i = 0; i < 12; ++i) v[1].push_back(i * 0.7 + 1);
  for (int i = 0; i < 8; ++i) v[2].push_back(i * i * 0.1);
  r = anova::oneWay(cols(v), nullptr, {}, env);
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(has(r.html, tr({"组内自由度(n-g)", "27"})));
  EXPECT_TRUE(has(r.html, "<td>F(2,27)</td>"));
}

// A P that rounds to 0.05: groups 1..5 and (1..5) + 2.3061.  R: anova(lm(y ~
// g)) F 5.318097, P 0.0499925 (prints 0.05); MSE 2.5, so LSD t = 2.3061 and
// 2 * pt(-2.3061, 8) = 0.0499925 as well; Dunnett's exact critical value for
// one comparison at df 8 is qt(0.975, 8) = 2.306, printed 2.31 in the table,
// which the t does not exceed.
TEST(OneWayAnova, PRoundingToTheLevel) {
  std::vector<double> a, b;
  for (int i = 1; i <= 5; ++i) {
    a.push_back(i);
    b.push_back(i + 2.3061);
  }
  ReportEnv env;
  posthoc::Options ph;
  ph.lsd = ph.dunnett = true;
  auto r = anova::oneWay(cols({a, b}), nullptr, ph, env);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_TRUE(has(r.html, tr({"F(1,8)", "5.3181"}) + tr({"P", "0.05"}) +
                              tr({"α=0.05", "P=0.05"}) + tr({"α=0.01", "P>0.01"})))
      << r.html;
  EXPECT_TRUE(has(r.html, tr({"C2-C1", "2.3061", "0.05", "P=0.05"}))) << r.html;
  EXPECT_TRUE(has(r.html, tr({"C2-C1", "2.3061", "0.05", "P=0.05", "P>0.05"}))) << r.html;
}

// Reference: R, X = 5 blocks by 3 treatments, anova(lm(y ~ tr + bl)):
//   SS tr 11.0333333, bl 11.7906667, residual 0.2733333 (df 8);
//   F tr 161.46341 (P 3.4e-07), bl 86.27317 (P 1.3e-06); SST 23.0973333.
TEST(RandomizedBlock, AgainstR) {
  ReportEnv env;
  auto r = anova::randomizedBlock(cols({{8.4, 9.6, 9.8, 11.0, 10.1},
                                        {9.4, 10.2, 10.7, 12.1, 11.5},
                                        {10.3, 11.8, 11.9, 13.0, 12.4}}),
                                  nullptr, {}, env);
  ASSERT_TRUE(r.ok) << r.message;
  const std::string want = ReportEnv::table_open_99() + "<tr><td colspan=2>方差分析</td></tr>" +
                           tr({"观测值总数n", "15"}) + tr({"因素水平个数k", "3"}) +
                           tr({"区组个数n", "5"}) + tr({"总合计ΣXij", "162.2"}) +
                           tr({"总平均数", "10.81"}) + tr({"总离均差平方和SST", "23.1"}) +
                           tr({"因素水平离均差平方和SSA", "11.03"}) +
                           tr({"区组离均差平方和SSB", "11.79"}) +
                           tr({"误差离均差平方和SSE", "0.27"}) + tr({"因素水平均方MSA", "5.52"}) +
                           tr({"区组均方MSB", "2.95"}) + tr({"误差均方MSE", "0.03"}) +
                           tr({"因素水平自由度(g-1)", "2"}) + tr({"区组自由度(n-1)", "4"}) +
                           tr({"误差自由度(n-1)*(g-1)", "8"}) +
                           tr({"因素水平F(2,8)", "161.4634"}) + tr({"P", "0"}) +
                           tr({"α=0.05", "P<0.05"}) + tr({"α=0.01", "P<0.01"}) +
                           tr({"区组F(4,8)", "86.2732"}) + tr({"P", "0"}) +
                           tr({"α=0.05", "P<0.05"}) + tr({"α=0.01", "P<0.01"}) +
                           "</table><br><br></table></body></html>";
  EXPECT_TRUE(has(r.html, want)) << r.html;
}

// All blocks alike: SSB 0, FB 0, PB 1.
TEST(RandomizedBlock, IdenticalBlocks) {
  ReportEnv env;
  auto r = anova::randomizedBlock(cols({{1, 1, 1, 1}, {2, 3, 2, 3}, {5, 4, 5, 4}}), nullptr, {},
                                  env);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_TRUE(has(r.html, tr({"区组F(3,6)", "0"}) + tr({"P", "1"}))) << r.html;
}

TEST(Anova, Refusals) {
  struct Case {
    bool block;
    std::vector<std::vector<double>> v;
    std::string msg;
  };
  const Case cases[] = {
      {false, {}, "请选择计算列"},
      {false, {{1, 2, 3}}, ""},                                    // one group: silent
      {false, {{2, 2, 2}, {5, 5}, {0.1, 0.1, 0.1}}, "组内均方为0，不能计算方差分析。"},
      {true, {{1, 2, 3}}, "请选择两个及以上计算列"},
      {true, {{1}, {2}}, ""},                                     // one block: silent
      {true, {{1, 2, 3}, {2, 3, 4}, {5, 6, 7}}, "误差均方为0，不能计算方差分析。"},
      {true, {{0.1, 0.2, 0.7}, {1.1, 1.2, 1.7}}, "误差均方为0，不能计算方差分析。"},
      // additive blocks and treatments typed as decimals near a million: the
      // residual is only the rounding of the typed values, not an F of 1e19
      {true,
       {{1000000, 1000001.3, 1000002.9, 1000000.7},
        {1000000.1, 1000001.4, 1000003, 1000000.8},
        {1000000.45, 1000001.75, 1000003.35, 1000001.15}},
       "误差均方为0，不能计算方差分析。"},
  };
  for (const auto& c : cases) {
    ReportEnv env;
    env.example_note = "n";
    auto r = c.block ? anova::randomizedBlock(cols(c.v), nullptr, {}, env)
                     : anova::oneWay(cols(c.v), nullptr, {}, env);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, c.msg);
    EXPECT_TRUE(r.html.empty());
    EXPECT_EQ(env.example_note, "n");
  }
}

// The control group must be one of the analysed columns.
TEST(Anova, DunnettControlChecks) {
  struct Case { std::string control; bool ok; std::string firstRow; };
  const Case cases[] = {
      {"C2", true, "<td>C1-C2</td>"},
      {"C3", true, "<td>C1-C3</td>"},
      {"C7", false, ""},
      {"Cx", false, ""},
      {"C", false, ""},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    ReportEnv env;
    env.example_note = "n";
    posthoc::Options ph;
    ph.lsd = true;
    ph.dunnett = true;
    ph.control = c.control;
    auto r = anova::oneWay(cols(kFour), nullptr, ph, env);
    EXPECT_EQ(r.ok, c.ok) << c.control;
    if (c.ok) {
      EXPECT_TRUE(has(r.html, c.firstRow));
    } else {
      EXPECT_EQ(r.message, "请选择有效对照组");
      EXPECT_TRUE(r.html.empty());
      EXPECT_EQ(env.example_note, "n");
    }
  }
}

// Tables: eleven groups exceed Dunnett's table; dfE 4 is below both tables
// while t, q and P are still printed; titles come from the name cells.
TEST(Anova, TableVerdictsOutsideTheGrids) {
  std::vector<std::vector<double>> v;
  for (int g = 0; g < 11; ++g) v.push_back({g * 1.0, g + 0.5, g + 1.5});
  ReportEnv env;
  posthoc::Options ph;
  ph.dunnett = true;
  ph.snk = true;
  auto r = anova::oneWay(cols(v), nullptr, ph, env);
  ASSERT_TRUE(r.ok) << r.message;
  // ten comparisons: every table verdict "-" (the t-distribution verdict stays)
  EXPECT_TRUE(has(r.html, "<td>C11-C1</td>"));
  const auto dun = r.html.substr(r.html.find("Dunnett-t检验"), r.html.find("SNK-q检验") - r.html.find("Dunnett-t检验"));
  EXPECT_EQ(dun.find("P>0.05</td><td>P"), std::string::npos);
  EXPECT_EQ(dun.find("P<0.05</td><td>P"), std::string::npos);
  // spans above 10 in the SNK table give "-"; q from R: |m1 - m11| /
  // sqrt(MSE/2 * 2/3) with MSE of anova(lm(x ~ g)) = 22.6779
  EXPECT_TRUE(has(r.html, tr({"C1-C11", "11", "22.6779", "-"}))) << r.html;

  // dfE = 4: groups of 2, 2 and 3 values
  posthoc::Options ph2;
  ph2.dunnett = ph2.snk = true;
  ph2.control = "C1";
  auto r2 = anova::oneWay(cols({{1, 2}, {5, 7}, {9, 9.5, 10.5}}), [](int c) {
    return c == 3 ? std::string("a<b") : std::string();
  }, ph2, env);
  ASSERT_TRUE(r2.ok) << r2.message;
  EXPECT_TRUE(has(r2.html, "<td>a&lt;b-C1</td>")) << r2.html;
  EXPECT_TRUE(has(r2.html, "自由度=4"));
  EXPECT_EQ(r2.html.find("P>0.05</td></tr>"), std::string::npos);
  EXPECT_TRUE(has(r2.html, "<td>-</td></tr>"));
}
