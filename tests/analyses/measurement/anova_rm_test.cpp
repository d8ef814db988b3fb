// Repeated-measures analysis of variance: sphericity, corrections, effects.
#include "analyses/measurement/anova_rm.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// 12 subjects by 4 time points (generated in R with set.seed(7), rounded to
// one decimal).
const std::vector<std::vector<double>> kY = {
    {61.8, 63.8, 59.8, 62.4}, {47.7, 57.3, 57.6, 55.2}, {45.5, 60.4, 55.7, 55.2},
    {47.9, 54.3, 55.9, 58.5}, {46.6, 49, 49.6, 64.6},   {52.1, 57.3, 58.4, 60.3},
    {56.6, 54.9, 51.5, 58.5}, {51.3, 58.9, 58.5, 52.4}, {44.5, 49.9, 47.3, 48.8},
    {62.2, 56.8, 53.9, 56.3}, {52.4, 59.2, 51.6, 64.4}, {60, 41.5, 46.6, 56.4}};

// 10 subjects by 4 time points, the last with a much larger spread.
const std::vector<std::vector<double>> kY2 = {
    {9, 11.3, 12.4, 20.4},   {9.7, 10.9, 12.1, 20.1}, {10.3, 11.3, 12.8, 19.4},
    {8.8, 12.3, 11.3, 19.4}, {10.2, 12.2, 12.5, 12.9}, {10, 11.7, 12.3, 19.2},
    {10.1, 11, 14.2, 22.8},  {11.1, 11.4, 14, 15.2},  {8.8, 13.2, 12.9, 9.1},
    {11.3, 12.2, 11.9, 19.8}};

anova::RepeatedInput input(const std::vector<std::vector<double>>& rows, int ncols = -1) {
  anova::RepeatedInput in;
  const int k = ncols < 0 ? static_cast<int>(rows[0].size()) : ncols;
  in.meas.resize(k);
  for (int j = 0; j < k; ++j) {
    in.meas[j].col = j + 1;
    for (const auto& r : rows) in.meas[j].v.push_back(r[j]);
    in.meas[j].n = in.meas[j].nonempty = static_cast<int>(rows.size());
  }
  return in;
}

bool has(const std::string& html, const std::string& part) {
  return html.find(part) != std::string::npos;
}

std::string tr(const std::vector<std::string>& c) {
  std::string s = "<tr>";
  for (const auto& x : c) s += "<td>" + x + "</td>";
  return s + "</tr>";
}

const char* kPass = "通过莫奇来球形度检验，组内效应检验不需要校正结果，使用\"假设球形度\"。";

}  // namespace

// Reference values from R 4.2 (Y = kY, d its long form):
//   summary(aov(y ~ time + Error(subj/time), d)): time SS 187.657292 df 3,
//     residual SS 759.000208 df 33, subjects SS 554.795625 df 11, F 2.71967.
//   mauchly.test(lm(Y ~ 1), X = ~1): W 0.384812; chi-square as
//     -nu (1 - (2p^2+p+2)/(6 p nu)) ln W = 9.284715, df 5, P 0.0982.
//   GG from the eigenvalues of the orthonormal-contrast covariance 0.687929,
//   HF (n p GG - 2)/(p (nu - p GG)) 0.849182; corrected P = pf(F, 3 eps,
//   33 eps, lower.tail = FALSE): 0.0602, 0.0859, 0.0715, 0.1274.
//   Intercept: C = sum(Y)^2/48 = 144244.576875, F = C / (554.795625/11)
//   = 2859.9547.
TEST(RepeatedMeasures, NoGroupsAgainstR) {
  ReportEnv env;
  env.example_note = "<p>例</p>";
  auto in = input(kY);
  auto r = anova::repeatedMeasures(in, env);
  ASSERT_TRUE(r.ok) << r.message;
  const std::string sph =
      "<br>" + ReportEnv::table_open_99() + "<tr><td colspan=9>球形度检验</td></tr>" +
      tr({"主体内效应", "莫奇来W", "近似卡方", "自由度", "显著性", "格林豪斯-盖斯勒", "辛-费德特",
          "下限"}) +
      tr({"时间点", "0.3848", "9.2847", "5", "P>0.05", "0.6879", "0.8492", "0.3333"}) +
      "<tr><td colspan=\"9\">" + kPass + "</td></tr></table><br>";
  EXPECT_TRUE(has(r.html, "</table><br>" + sph)) << r.html;
  const std::string within =
      ReportEnv::table_open_99() + "<tr><td colspan=8>组内效应检验</td></tr>" +
      tr({"项目", "检验", "Ⅲ类平方和", "自由度", "均方", "F", "P", "显著性"}) +
      "<tr><td rowspan=\"4\">时间点</td>" +
      tr({"假设球形度", "187.6573", "3", "62.5524", "2.7197", "0.0602", "P>0.05"}).substr(4) +
      tr({"格林豪斯-盖斯勒", "187.6573", "2.0638", "90.9287", "2.7197", "0.0859", "P>0.05"}) +
      tr({"辛-费德特", "187.6573", "2.5475", "73.662", "2.7197", "0.0715", "P>0.05"}) +
      tr({"下限", "187.6573", "1", "187.6573", "2.7197", "0.1274", "P>0.05"}) +
      "<tr><td rowspan=\"4\">误差(时间点)</td>" +
      tr({"假设球形度", "759.0002", "33", "23", "", "", ""}).substr(4) +
      tr({"格林豪斯-盖斯勒", "759.0002", "22.7016", "33.4337", "", "", ""}) +
      tr({"辛-费德特", "759.0002", "28.023", "27.0849", "", "", ""}) +
      tr({"下限", "759.0002", "11", "69", "", "", ""}) + "</table><br>";
  EXPECT_TRUE(has(r.html, within)) << r.html;
  const std::string between =
      ReportEnv::table_open_99() + "<tr><td colspan=7>组间效应检验</td></tr>" +
      tr({"项目", "Ⅲ类平方和", "自由度", "均方", "F", "P", "显著性"}) +
      tr({"截距", "144244.5769", "1", "144244.5769", "2859.9547", "0", "P<0.01"}) +
      tr({"误差", "554.7956", "11", "50.436", "", ""}) + "</table><br><p>例</p><br>" +
      "</table></body></html>";
  EXPECT_TRUE(has(r.html, between)) << r.html;
  EXPECT_TRUE(env.example_note.empty());
  // descriptive table first, one column per measurement column
  EXPECT_EQ(r.html.find(env.html_head() + ReportEnv::table_open_99() +
                        "<tr><td colspan=\"5\">描述性统计量</td></tr>"),
            0u);
}

// Grouped (a: subjects 1-6, b: 7-12).  R: summary(aov(y ~ grp*time +
// Error(subj/time))): grp SS 37.630208 df 1, between residual 517.165417 df
// 10, grp F 0.7276; time F 3.06819, grp:time SS 147.377292 F 2.40961, within
// residual 611.622917 df 30.  mauchly.test(lm(Y ~ grp), X = ~1): W 0.381500,
// chi-square 8.405114; GG 0.683955, HF 0.948751; P (time) 0.0429, 0.0672,
// 0.0461, 0.1104; P (grp:time) 0.0865, 0.1137, 0.0904, 0.1516.
// LSD of the groups: d = 1.7708, SE = sqrt(2/24 * 517.165417/10) = 2.076,
// P = 2 pt(-|d/SE|, 10) = 0.4136.
TEST(RepeatedMeasures, GroupsAgainstR) {
  ReportEnv env;
  auto in = input(kY);
  for (int i = 0; i < 12; ++i) in.groups.push_back(i < 6 ? "a" : "b");
  in.groupName = "组别";
  in.factorName = "时间";
  in.lsd = true;
  auto r = anova::repeatedMeasures(in, env);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_TRUE(has(r.html, tr({"时间", "0.3815", "8.4051", "5", "P>0.05", "0.684", "0.9488",
                              "0.3333"})))
      << r.html;
  EXPECT_TRUE(has(r.html, "<tr><td rowspan=\"4\">时间</td>" +
                              tr({"假设球形度", "187.6573", "3", "62.5524", "3.0682", "0.0429",
                                  "P<0.05"}).substr(4) +
                              tr({"格林豪斯-盖斯勒", "187.6573", "2.0519", "91.4569", "3.0682",
                                  "0.0672", "P>0.05"}) +
                              tr({"辛-费德特", "187.6573", "2.8463", "65.9314", "3.0682", "0.0461",
                                  "P<0.05"}) +
                              tr({"下限", "187.6573", "1", "187.6573", "3.0682", "0.1104",
                                  "P>0.05"})))
      << r.html;
  EXPECT_TRUE(has(r.html, "<tr><td rowspan=\"4\">时间*组别</td>" +
                              tr({"假设球形度", "147.3773", "3", "49.1258", "2.4096", "0.0865",
                                  "P>0.05"}).substr(4) +
                              tr({"格林豪斯-盖斯勒", "147.3773", "2.0519", "71.826", "2.4096",
                                  "0.1137", "P>0.05"})))
      << r.html;
  EXPECT_TRUE(has(r.html, "<tr><td rowspan=\"4\">误差(时间)</td>" +
                              tr({"假设球形度", "611.6229", "30", "20.3874", "", "", ""}).substr(4) +
                              tr({"格林豪斯-盖斯勒", "611.6229", "20.5187", "29.8081", "", "", ""})))
      << r.html;
  EXPECT_TRUE(has(r.html, tr({"组别", "37.6302", "1", "37.6302", "0.7276", "0.4136", "P>0.05"}) +
                              tr({"误差", "517.1654", "10", "51.7165", "", ""})))
      << r.html;
  EXPECT_TRUE(has(r.html, "<tr><td colspan=5>多重比较</td></tr>" +
                              tr({"项目", "平均值差值", "标准误差", "P", "显著性"}) +
                              tr({"a-b", "1.7708", "2.076", "0.4136", "P>0.05"}) +
                              tr({"b-a", "-1.7708", "2.076", "0.4136", "P>0.05"})))
      << r.html;
}

// Strong departure from sphericity.  R: mauchly.test(lm(Y2 ~ 1), X = ~1)
// W 0.04; chi-square 24.8656 (df 5, P 1e-04); GG 0.3949, HF 0.42.
TEST(RepeatedMeasures, SphericityRejected) {
  ReportEnv env;
  auto r = anova::repeatedMeasures(input(kY2), env);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_TRUE(has(r.html, tr({"时间点", "0.04", "24.8656", "5", "P<0.01", "0.3949", "0.42",
                              "0.3333"})))
      << r.html;
  EXPECT_TRUE(has(r.html,
                  "未通过莫奇来球形度检验，组内效应检验需要采取校正结果或者多变量方差分析结果。"
                  "建议使用\"格林豪斯-盖斯勒\"。"));
}

// Sphericity rejected with a Greenhouse-Geisser epsilon above 0.75: the
// Huynh-Feldt rows are recommended.  Data: subject i = 1..40, time j = 1..4,
// x = ((37 i + 11 j) mod 17) + [j = 4] 0.6 ((13 i) mod 7) + [j = 3] 0.3
// ((5 i) mod 11).  R: mauchly.test(lm(Y ~ 1), X = ~1) W 0.6495, chi-square
// (the formula above) 16.2797, P 0.0061, GG 0.8312, HF 0.8924.
TEST(RepeatedMeasures, HuynhFeldtRecommended) {
  std::vector<std::vector<double>> rows;
  for (int i = 1; i <= 40; ++i) {
    std::vector<double> r;
    for (int j = 1; j <= 4; ++j)
      r.push_back((37 * i + 11 * j) % 17 + (j == 4 ? 0.6 * ((13 * i) % 7) : 0) +
                  (j == 3 ? 0.3 * ((5 * i) % 11) : 0));
    rows.push_back(r);
  }
  ReportEnv env;
  auto r = anova::repeatedMeasures(input(rows), env);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_TRUE(has(r.html, tr({"时间点", "0.6495", "16.2797", "5", "P<0.01", "0.8312", "0.8924",
                              "0.3333"})))
      << r.html;
  EXPECT_TRUE(has(r.html,
                  "未通过莫奇来球形度检验，组内效应检验需要采取校正结果或者多变量方差分析结果。"
                  "建议使用\"辛-费德特\"。"));
}

// Two measurement columns: no sphericity to test.  R: summary(aov(...)) for
// the first two columns of Y2: time SS 16.562, F 20.12122, P 0.00152.
TEST(RepeatedMeasures, TwoColumns) {
  ReportEnv env;
  auto r = anova::repeatedMeasures(input(kY2, 2), env);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_TRUE(has(r.html, tr({"时间点", "1", "0", "0", "-", "1", "1", "1"}))) << r.html;
  EXPECT_TRUE(has(r.html, kPass));
  EXPECT_TRUE(has(r.html, tr({"假设球形度", "16.562", "1", "16.562", "20.1212", "0.0015",
                              "P<0.01"}).substr(4)))
      << r.html;
}

TEST(RepeatedMeasures, Refusals) {
  struct Case {
    std::vector<std::vector<double>> rows;
    std::vector<std::string> groups;
    std::string msg;
  };
  const Case cases[] = {
      {{{1, 2, 3}, {2, 3, 5}, {3, 4, 6}, {1, 1, 2}, {5, 4, 3}},
       {"1", "1", "2", "2", "2"},
       "每组例数需要相同"},
      {{{1, 2, 3}, {2, 3, 5}}, {"x", "y"},
       "每组至少需要两个观察对象，不能计算重复测量方差分析。"},
      {{{1, 2, 3, 4}, {2, 3, 5, 1}, {3, 4, 6, 9}}, {},
       "观察对象数少于测量时间点数，不能计算重复测量方差分析。"},
      // six subjects, five time points, three groups: 6 - 3 < 5 - 1
      {{{1, 2, 3, 4, 5}, {2, 3, 5, 1, 4}, {3, 4, 6, 9, 1}, {5, 1, 2, 2, 7}, {4, 4, 1, 3, 2},
        {6, 2, 4, 1, 3}},
       {"a", "a", "b", "b", "c", "c"},
       "观察对象数少于测量时间点数与组数之和减1，不能计算重复测量方差分析。"},
      // subjects differ by a constant only: no within-subject error
      {{{1, 2, 3}, {2, 3, 4}, {5, 6, 7}, {0.5, 1.5, 2.5}}, {},
       "组内误差均方为0，不能计算重复测量方差分析。"},
      // the same without error, typed as decimals near a million
      {{{1000000, 1000000.1, 1000000.45},
        {1000001.3, 1000001.4, 1000001.75},
        {1000002.9, 1000003, 1000003.35},
        {1000000.7, 1000000.8, 1000001.15}},
       {},
       "组内误差均方为0，不能计算重复测量方差分析。"},
      {{{1, 2, 3}}, {}, ""},
  };
  for (const auto& c : cases) {
    ReportEnv env;
    env.example_note = "n";
    auto in = input(c.rows);
    in.groups = c.groups;
    auto r = anova::repeatedMeasures(in, env);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, c.msg);
    EXPECT_EQ(env.example_note, "n");
  }
}

// A grouping column with one label runs as without groups; no LSD table.
TEST(RepeatedMeasures, SingleGroupLabel) {
  ReportEnv env;
  auto in = input(kY);
  in.groups.assign(12, "g");
  in.lsd = true;
  auto r = anova::repeatedMeasures(in, env);
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(has(r.html, tr({"误差", "554.7956", "11", "50.436", "", ""})));
  EXPECT_FALSE(has(r.html, "多重比较"));
}

// W and the epsilons do not depend on the unit of the data: the values times
// 1e-6 (eigenvalue cut-off relative to the scale), and times 1e-170 or 1e170
// (covariances that would underflow or overflow in double precision) give
// the same sphericity row as kY itself (R, see NoGroupsAgainstR).
TEST(RepeatedMeasures, ScaleFreeSphericity) {
  for (double scale : {1e-6, 1e-170, 1e170}) {
    std::vector<std::vector<double>> scaled = kY;
    for (auto& r : scaled)
      for (auto& x : r) x *= scale;
    ReportEnv env;
    auto r = anova::repeatedMeasures(input(scaled), env);
    ASSERT_TRUE(r.ok) << scale << " " << r.message;
    EXPECT_TRUE(has(r.html, tr({"时间点", "0.3848", "9.2847", "5", "P>0.05", "0.6879", "0.8492",
                                "0.3333"})))
        << scale << r.html;
    EXPECT_TRUE(has(r.html, "<td>2.7197</td><td>0.0602</td><td>P>0.05</td>")) << scale;
  }
}

// Sphericity edges, reference values from R (mauchly.test(lm(Y ~ 1), X = ~1)
// for W; chi-square, GG and HF by the formulas of NoGroupsAgainstR):
// - kY with its fourth column times 1.7253: W 0.3202, chi-square 11.0714,
//   P 0.04998 which prints 0.05 and passes the test; GG 0.7195, HF 0.9012;
// - kY columns 1, 2 and 4: W 0.9159, chi-square 0.879 (df 2), GG 0.9224, HF
//   (n p GG - 2) / (p (nu - p GG)) = 1.0998 shown as 1; summary(aov(y ~ time +
//   Error(subj/time))): SS 173.153889, F 3.074667, P 0.0665 (df 2 and 22, also
//   the Huynh-Feldt row), lower bound P 0.1073.
TEST(RepeatedMeasures, SphericityEdges) {
  struct Case {
    std::vector<int> cols;
    double scale4;
    std::vector<std::string> row;
    std::string within;
  };
  const Case cases[] = {
      {{0, 1, 2, 3}, 1.7253, {"时间点", "0.3202", "11.0714", "5", "P=0.05", "0.7195", "0.9012", "0.3333"}, ""},
      {{0, 1, 3}, 1, {"时间点", "0.9159", "0.879", "2", "P>0.05", "0.9224", "1", "0.5"},
       tr({"辛-费德特", "173.1539", "2", "86.5769", "3.0747", "0.0665", "P>0.05"}) +
           tr({"下限", "173.1539", "1", "173.1539", "3.0747", "0.1073", "P>0.05"})},
  };
  for (const auto& c : cases) {
    std::vector<std::vector<double>> rows;
    for (const auto& y : kY) {
      std::vector<double> r;
      for (int j : c.cols) r.push_back(j == 3 ? y[j] * c.scale4 : y[j]);
      rows.push_back(r);
    }
    ReportEnv env;
    auto r = anova::repeatedMeasures(input(rows), env);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_TRUE(has(r.html, tr(c.row) + "<tr><td colspan=\"9\">" + kPass + "</td></tr>"))
        << r.html;
    EXPECT_TRUE(has(r.html, c.within)) << r.html;
  }
}

TEST(RepeatedMeasures, SignificanceTexts) {
  struct Case { long double p; const char* t; };
  const Case cases[] = {{0.2L, "P>0.05"}, {0.05L, "P=0.05"}, {0.0499L, "P<0.05"},
                        {0.01L, "P=0.01"}, {0.0099L, "P<0.01"}, {0, "P<0.01"}};
  for (const auto& c : cases) EXPECT_EQ(anova::significance5(c.p), c.t);
}

TEST(RepeatedMeasures, BoxColumn) {
  struct Case { const char* text; int col; };
  const Case cases[] = {{"无", 0}, {"C1", 1}, {"C10", 10}, {"C12", 12}, {"Cx", 0}, {"", 0},
                        {"C", 0}, {"C-3", 0}};
  for (const auto& c : cases) EXPECT_EQ(anova::boxColumn(c.text), c.col) << c.text;
}

// Reading subjects: rows with a number in every measurement column and a
// group label; the grouping and subject columns are never measurements.
TEST(RepeatedMeasures, ReadSubjects) {
  std::map<std::pair<int, int>, std::string> cells = {
      {{1, 2}, "1"}, {{2, 2}, "5"}, {{3, 2}, "6"}, {{4, 2}, " a "},
      {{1, 3}, "2"}, {{2, 3}, "7"}, {{3, 3}, "8"}, {{4, 3}, "b"},
      {{1, 4}, "3"}, {{2, 4}, "x"}, {{3, 4}, "9"}, {{4, 4}, "a"},   // not a number
      {{1, 5}, "4"}, {{2, 5}, "1"}, {{3, 5}, "2"}, {{4, 5}, ""},    // no label
      {{1, 6}, "5"}, {{2, 6}, "3"}, {{3, 6}, "4"}, {{4, 6}, "b"},
  };
  auto cell = [&](int c, int r) {
    auto it = cells.find({c, r});
    return it == cells.end() ? std::string() : it->second;
  };
  anova::RepeatedInput in;
  anova::readSubjects(cell, 6, {1, 2, 3, 4}, 4, 1, in);
  ASSERT_EQ(in.meas.size(), 2u);
  EXPECT_EQ(in.meas[0].col, 2);
  EXPECT_EQ(in.meas[1].col, 3);
  EXPECT_EQ(in.meas[0].v, (std::vector<double>{5, 7, 3}));
  EXPECT_EQ(in.meas[1].v, (std::vector<double>{6, 8, 4}));
  EXPECT_EQ(in.groups, (std::vector<std::string>{"a", "b", "b"}));
  // without a grouping column the unlabelled row counts
  anova::readSubjects(cell, 6, {1, 2, 3}, 0, 0, in);
  ASSERT_EQ(in.meas.size(), 3u);
  EXPECT_EQ(in.meas[0].v, (std::vector<double>{1, 2, 4, 5}));
  EXPECT_TRUE(in.groups.empty());
}

// The third column is the second plus 1 for every subject: the covariance of
// the measurements has no full rank (Mauchly's W is 0 and its chi-square
// infinite), so only the notice is shown.
TEST(RepeatedMeasures, RankDeficientCovariance) {
  ReportEnv env;
  env.example_note = "n";
  auto r = anova::repeatedMeasures(
      input({{1, 2, 3}, {4, 3, 4}, {2, 6, 7}, {5, 1, 2}, {3, 3.5, 4.5}}), env);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.html, "本组资料不能计算重复测量方差分析</table></body></html>");
  EXPECT_EQ(r.html.find("NaN"), std::string::npos);
}

// Every subject has the same total: no between-subject error, so the
// between-subject F, P and verdicts print "-".  The within part stands:
// R summary(aov(y ~ t + Error(s/t))): time SS 0.5, residual SS 5.5 (df 6),
// F 0.27273, P 0.77025.
TEST(RepeatedMeasures, NoBetweenSubjectError) {
  ReportEnv env;
  auto r = anova::repeatedMeasures(input({{1, 2, 3}, {3, 2, 1}, {2, 2, 2}, {1, 3, 2}}), env);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_TRUE(has(r.html, tr({"截距", "48", "1", "48", "-", "-", "-"}))) << r.html;
  EXPECT_TRUE(has(r.html, tr({"误差", "0", "3", "0", "", ""}))) << r.html;
  EXPECT_TRUE(has(r.html, tr({"假设球形度", "0.5", "2", "0.25", "0.2727", "0.7703", "P>0.05"}).substr(4)))
      << r.html;
}
