// Rank-sum tests: worked examples with hand-checked values, data sets with
// reference values from R, the refusals and the degenerate inputs.
#include "analyses/measurement/ranksum.h"

#include <gtest/gtest.h>

#include <limits>

#include <string>
#include <vector>

namespace {

// Turns plain lists into the column array the calculation takes. Columns are numbered from 1 in
// list order, which is why the expected headings read C1, C2 and so on, and both counts equal the
// list length because these lists have no empty cells.
Tcolarr cols(const std::vector<std::vector<double>>& groups) {
  Tcolarr a;
  int c = 1;
  for (const auto& g : groups) {
    TColumn t;
    t.col = c++;
    t.n = static_cast<int>(g.size());
    t.nonempty = t.n;
    t.v = g;
    a.push_back(t);
  }
  return a;
}

// Sets the kind of test and leaves the other options at their defaults. The tests below rely on
// those defaults: the Nemenyi and q comparisons are on, and graded data get the Wilcoxon form
// without the Kruskal-Wallis one.
RankSumOptions opts(int code) {
  RankSumOptions o;
  o.code = code;
  return o;
}

// Runs one calculation without column names. A test passes its own environment when it sets a note
// or decimals or needs the page head afterwards; otherwise a fresh local one is used, so nothing
// carries over between calls.
AnalysisResult run(const std::vector<std::vector<double>>& g, const RankSumOptions& o,
                   ReportEnv* penv = nullptr) {
  ReportEnv local;
  return RankSumCompute(cols(g), {}, o, penv ? *penv : local);
}

bool has(const AnalysisResult& r, const std::string& s) {
  return r.html.find(s) != std::string::npos;
}

// Builds one label and value row as the report writes it, to be searched for as a whole. The span
// is the width of the value cell: the number of groups k for the two-sample, paired and
// Kruskal-Wallis tables, but k + 1 for Friedman.
std::string td(const std::string& label, const std::string& v, int span = 1) {
  // Tables with a single value column, as for one sample or graded Wilcoxon, carry no colspan
  // attribute, so a span of 1 must produce a plain cell.
  if (span <= 1) return "<tr><td>" + label + "</td><td>" + v + "</td></tr>";
  return "<tr><td>" + label + "</td><td colspan=\"" + std::to_string(span) + "\">" + v +
         "</td></tr>";
}

// ---- full reports of the worked examples -----------------------------------

TEST(RankSumReport, TwoSampleFullText) {
  ReportEnv env;
  env.example_note = "NOTE";
  // The ranks are 1 to 3 and 4 to 7, so T = 6 and U = 6 - 3*4/2 = 0. Then z = (6 - 3*8/2) /
  // sqrt(3*4*8/12) = -6 / 2.8284 = -2.1213, and P = 0.0339 falls between the two levels, so the
  // two decisions differ.
  const auto r = run({{1, 2, 3}, {4, 5, 6, 7}}, opts(kRankTwoSample), &env);
  ASSERT_TRUE(r.ok) << r.message;
  const std::string expect =
      env.html_head() + ReportEnv::table_open_99() +
      "<tr><td colspan=\"3\">描述性统计量</td></tr>"
      "<tr><td>&nbsp;</td><td>C1</td><td>C2</td></tr>"
      "<tr><td>样本量</td><td>3</td><td>4</td></tr>"
      "<tr><td>最小值</td><td>1</td><td>4</td></tr>"
      "<tr><td>最大值</td><td>3</td><td>7</td></tr>"
      "<tr><td>中位数</td><td>2</td><td>5.5</td></tr>"
      "<tr><td>平均数</td><td>2</td><td>5.5</td></tr>"
      "<tr><td>标准差</td><td>1</td><td>1.29</td></tr>"
      "<tr><td colspan=\"3\">独立样本秩和检验</td></tr>"
      "<tr><td>&nbsp;</td><td>C1</td><td>C2</td></tr>"
      "<tr><td>秩和</td><td>6</td><td>22</td></tr>"
      "<tr><td>Wilcoxon T</td><td colspan=\"2\">6</td></tr>"
      "<tr><td>Mann-whitney U</td><td colspan=\"2\">0</td></tr>"
      "<tr><td colspan=\"3\">近似Z检验</td></tr>"
      "<tr><td>z</td><td colspan=\"2\">-2.1213</td></tr>"
      "<tr><td>P(双侧)</td><td colspan=\"2\">0.0339</td></tr>"
      "<tr><td>α=0.05</td><td colspan=\"2\">P<0.05</td></tr>"
      "<tr><td>α=0.01</td><td colspan=\"2\">P>0.01</td></tr>"
      "</table><br><br>NOTE<br></table></body></html>";
  EXPECT_EQ(r.html, expect);
  // The note must be gone from the environment once it has been written into the page.
  EXPECT_TRUE(env.example_note.empty());
}

TEST(RankSumReport, PairedFullText) {
  ReportEnv env;
  // The second pair has equal values and drops out, leaving n' = 3 and an expected rank sum of 3.
  // T shows the smaller sum, 2, while z follows T(+): (4 - 3) / sqrt(3.5) = 0.5345, which is why
  // it is positive.
  const auto r = run({{10, 12, 11, 15}, {8, 12, 14, 9}}, opts(kRankPaired), &env);
  ASSERT_TRUE(r.ok);
  // differences 2, 0, -3, 6: ranks +1, -2, +3; sigma = sqrt(3.5)
  const std::string tailPart =
      "<tr><td colspan=\"3\">配对样本秩和检验</td></tr>"
      "<tr><td>T(+)</td><td colspan=\"2\">4</td></tr>"
      "<tr><td>T(-)</td><td colspan=\"2\">2</td></tr>"
      "<tr><td>T</td><td colspan=\"2\">2</td></tr>"
      "<tr><td colspan=\"3\">近似Z检验</td></tr>"
      "<tr><td>z</td><td colspan=\"2\">0.5345</td></tr>"
      // R: 2 * pnorm(-0.5345) = 0.592996
      "<tr><td>P(双侧)</td><td colspan=\"2\">0.593</td></tr>"
      "<tr><td>α=0.05</td><td colspan=\"2\">P>0.05</td></tr>"
      "<tr><td>α=0.01</td><td colspan=\"2\">P>0.01</td></tr>"
      "</table><br><br><br><br></table></body></html>";
  // Guards the next line: if the page were shorter than the tail, the unsigned subtraction would
  // wrap round and substr would throw instead of giving a readable failure.
  ASSERT_GE(r.html.size(), tailPart.size());
  EXPECT_EQ(r.html.substr(r.html.size() - tailPart.size()), tailPart);
  // A result of 0 pins the head, the table opening and the first title to the very start of the
  // page. The descriptive rows between this beginning and the tail are not compared here.
  EXPECT_EQ(r.html.find(env.html_head() + ReportEnv::table_open_99() +
                        "<tr><td colspan=\"3\">描述性统计量</td></tr>"),
            0u);
}

TEST(RankSumReport, OneSampleFullRows) {
  ReportEnv env;
  RankSumOptions o = opts(kRankOneSample);
  // The typed value has blanks around it; they must be accepted and must not show in the row,
  // which reads 7.5.
  o.testValue = " 7.5 ";
  // R: d = round(a - 7.5, 10); ranks of |d|; T+ = 40.5, T- = 14.5, tie sum 6;
  // z = 1.3259, 2*pnorm(-1.3259) = 0.1849 (wilcox.test(a, mu = 7.5,
  // exact = FALSE, correct = FALSE) gives 0.184858)
  const auto r = run({{8.2, 7.9, 9.1, 6.5, 7.7, 8.8, 9.4, 7.1, 8.0, 6.9}}, o, &env);
  ASSERT_TRUE(r.ok) << r.message;
  // T is the smaller sum while z is taken from the larger, positive one: (40.5 - 27.5) /
  // sqrt(10*11*21/24 - 6/48) = 13 / 9.8044 = 1.3259. The block is searched as one piece, so the
  // order of its rows counts.
  const std::string rows =
      "<tr><td colspan=\"2\">单样本秩和检验</td></tr>"
      "<tr><td>检验值</td><td>7.5</td></tr>"
      "<tr><td>T</td><td>14.5</td></tr>"
      "<tr><td colspan=\"2\">近似Z检验</td></tr>"
      "<tr><td>z</td><td>1.3259</td></tr>"
      "<tr><td>P(双侧)</td><td>0.1849</td></tr>"
      "<tr><td>α=0.05</td><td>P>0.05</td></tr>"
      "<tr><td>α=0.01</td><td>P>0.01</td></tr>"
      "</table><br><br><br></table></body></html>";
  EXPECT_NE(r.html.find(rows), std::string::npos) << r.html;
  EXPECT_TRUE(has(r, "<tr><td colspan=\"2\">描述性统计量</td></tr>"));
}

TEST(RankSumReport, GradedWilcoxonAndKruskalFullText) {
  ReportEnv env;
  RankSumOptions o = opts(kRankGraded);
  // Each list holds frequencies per grade, not observations. The grades have 4, 9 and 8 members,
  // which take ranks 1-4, 5-13 and 14-21. So R1 = 3*2.5 + 5*9 + 2*17.5 = 87.5, and the tie sum is
  // 60 + 720 + 504 = 1284.
  auto r = run({{3, 5, 2}, {1, 4, 6}}, o, &env);
  ASSERT_TRUE(r.ok);
  // mean ranks 2.5, 9, 17.5; R1 = 87.5; C = 1 - 1284/9240
  EXPECT_EQ(r.html, env.html_head() + ReportEnv::table_open_99() +
                        "<tr><td colspan=\"2\">等级资料秩和检验</td></tr>"
                        "<tr><td>T</td><td>87.5</td></tr>"
                        "<tr><td>n1</td><td>10</td></tr>"
                        "<tr><td>n2</td><td>11</td></tr>"
                        "<tr><td colspan=\"2\">近似Z检验</td></tr>"
                        "<tr><td>z</td><td>-1.7075</td></tr>"
                        "<tr><td>P(双侧)</td><td>0.0877</td></tr>"
                        "<tr><td>α=0.05</td><td>P>0.05</td></tr>"
                        "<tr><td>α=0.01</td><td>P>0.01</td></tr>"
                        "</table><br><br><br></table></body></html>");
  // The same options object is switched over to the other graded test, so the second page must
  // hold the Kruskal-Wallis table alone. For two groups both tests agree: the corrected H is the
  // square of z, 1.7075 squared being about 2.9155, and P stays 0.0877.
  o.gradedWilcoxon = false;
  o.gradedKruskal = true;
  r = run({{3, 5, 2}, {1, 4, 6}}, o, &env);
  ASSERT_TRUE(r.ok);
  // H = 2.5103 before the tie correction, 2.9155 after;
  // R: pchisq(2.9155, 1, lower.tail = FALSE) = 0.087733
  EXPECT_EQ(r.html, env.html_head() + ReportEnv::table_open_99() +
                        "<tr><td colspan=\"3\">频数表或等级资料Kruskal-Wallis H 检验</td></tr>"
                        "<tr><td>&nbsp;</td><td>C1</td><td>C2</td></tr>"
                        "<tr><td>秩和</td><td>87.5</td><td>143.5</td></tr>"
                        "<tr><td>H</td><td colspan=\"2\">2.9155</td></tr>"
                        "<tr><td colspan=\"3\">近似卡方检验</td></tr>"
                        "<tr><td>卡方值</td><td colspan=\"2\">2.9155</td></tr>"
                        "<tr><td>自由度</td><td colspan=\"2\">1</td></tr>"
                        "<tr><td>P</td><td colspan=\"2\">0.0877</td></tr>"
                        "<tr><td>α=0.05</td><td colspan=\"2\">P>0.05</td></tr>"
                        "<tr><td>α=0.01</td><td colspan=\"2\">P>0.01</td></tr>"
                        "</table><br><br></table></body></html>");
}

TEST(RankSumReport, KruskalWithNemenyiFullTail) {
  ReportEnv env;
  env.example_note = "N";
  // The mean ranks are 2, 5 and 8. Neighbouring groups give (2 - 5)^2 / ((1/3 + 1/3) * 9*10/12) =
  // 9 / 5 = 1.8 and the outer pair 36 / 5 = 7.2. The pairs are judged with k - 1 = 2 degrees of
  // freedom, like H itself.
  const auto r = run({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, opts(kRankKruskal), &env);
  ASSERT_TRUE(r.ok);
  // H = 7.2; R: pchisq(7.2, 2, lower.tail = FALSE) = 0.02732372,
  // pchisq(1.8, 2, lower.tail = FALSE) = 0.4065697
  const std::string part =
      "<tr><td colspan=\"4\">Kruskal-Wallis H 检验</td></tr>"
      "<tr><td>&nbsp;</td><td>C1</td><td>C2</td><td>C3</td></tr>"
      "<tr><td>秩和</td><td>6</td><td>15</td><td>24</td></tr>"
      "<tr><td>H</td><td colspan=\"3\">7.2</td></tr>"
      "<tr><td colspan=\"4\">近似卡方检验</td></tr>"
      "<tr><td>卡方值</td><td colspan=\"3\">7.2</td></tr>"
      "<tr><td>自由度</td><td colspan=\"3\">2</td></tr>"
      "<tr><td>P</td><td colspan=\"3\">0.0273</td></tr>"
      "<tr><td>α=0.05</td><td colspan=\"3\">P<0.05</td></tr>"
      "<tr><td>α=0.01</td><td colspan=\"3\">P>0.01</td></tr>"
      "</table><br>" +
      ReportEnv::table_open_99() +
      "<tr><td colspan=\"6\">Nemenyi检验</td></tr>"
      "<tr><td>分组</td><td>卡方值</td><td>P</td><td>α=0.05</td></tr>"
      "<tr><td>C1-C2</td><td>1.8</td><td>0.4066</td><td>P>0.05</td></tr>"
      "<tr><td>C1-C3</td><td>7.2</td><td>0.0273</td><td>P<0.05</td></tr>"
      "<tr><td>C2-C3</td><td>1.8</td><td>0.4066</td><td>P>0.05</td></tr>"
      "</table><br><br>N<br></table></body></html>";
  ASSERT_GE(r.html.size(), part.size());
  EXPECT_EQ(r.html.substr(r.html.size() - part.size()), part);
}

TEST(RankSumReport, FriedmanFullTail) {
  ReportEnv env;
  // blocks (1,2,3), (2,3,1), (1,3,2): R = 4, 8, 6; M = 8; chi2 = 2.6667;
  // R: pchisq(2.6667, 2, lower.tail = FALSE) = 0.2636
  const auto r = run({{1, 2, 1}, {2, 3, 3}, {3, 1, 2}}, opts(kRankFriedman), &env);
  ASSERT_TRUE(r.ok);
  // M = (4-6)^2 + (8-6)^2 + (6-6)^2 = 8 and chi2 = 12*8 / (3*3*4) = 2.6667. The q rows run by
  // ascending rank sum, C1, C3, C2, and a counts the positions a pair spans in that order. With
  // (3-1)*(3-1) = 4 degrees of freedom q is printed, but the decision is a dash.
  const std::string part =
      "<tr><td colspan=\"4\">Friedman M检验</td></tr>"
      "<tr><td>&nbsp;</td><td>C1</td><td>C2</td><td>C3</td></tr>"
      "<tr><td>秩和</td><td>4</td><td>8</td><td>6</td></tr>"
      "<tr><td>Friedman M</td><td colspan=\"4\">8</td></tr>"
      "<tr><td colspan=\"4\">近似卡方检验</td></tr>"
      "<tr><td>卡方值</td><td colspan=\"4\">2.6667</td></tr>"
      "<tr><td>自由度</td><td colspan=\"4\">2</td></tr>"
      "<tr><td>P</td><td colspan=\"4\">0.2636</td></tr>"
      "<tr><td>α=0.05</td><td colspan=\"4\">P>0.05</td></tr>"
      "<tr><td>α=0.01</td><td colspan=\"4\">P>0.01</td></tr>"
      "</table><br>" +
      ReportEnv::table_open_99() +
      "<tr><td colspan=\"6\">q检验</td></tr>"
      "<tr><td colspan=\"6\">自由度=4</td></tr>"
      "<tr><td>分组</td><td>a</td><td>q</td><td>α=0.05</td></tr>"
      // MS = 0.8333 (n k(k+1)(2k+1)/6 = 42, S/n = 116/3); q = |dR| / sqrt(2.5)
      "<tr><td>C1-C3</td><td>2</td><td>1.2649</td><td>-</td></tr>"
      "<tr><td>C1-C2</td><td>3</td><td>2.5298</td><td>-</td></tr>"
      "<tr><td>C3-C2</td><td>2</td><td>1.2649</td><td>-</td></tr>"
      "</table><br><br><br></table></body></html>";
  ASSERT_GE(r.html.size(), part.size());
  EXPECT_EQ(r.html.substr(r.html.size() - part.size()), part);
}

// ---- statistics against R ---------------------------------------------------

struct StatCase {
  // May contain blanks and hyphens, because the name function of the instantiation replaces them.
  const char* name;
  int code;
  // One inner list is one column. For Friedman a column is a treatment, and a block is read across
  // the lists at the same index, so these lists need equal lengths.
  std::vector<std::vector<double>> data;
  std::vector<std::string> rows;   // rows that must appear
  std::string testValue = {};      // the typed test value (one-sample test)
};

class RankSumStats : public ::testing::TestWithParam<StatCase> {};

// A refused calculation stops the case at once, since there would be no page to search. The rows
// are then checked one by one without stopping, so one run lists each row that is missing.
TEST_P(RankSumStats, RowsMatchReference) {
  const StatCase& c = GetParam();
  RankSumOptions o = opts(c.code);
  o.testValue = c.testValue;
  const auto r = run(c.data, o);
  ASSERT_TRUE(r.ok) << r.message;
  for (const auto& row : c.rows) EXPECT_TRUE(has(r, row)) << c.name << ": " << row;
}

// Together with kY this gives two ties: 13.3 twice takes rank 6.5, and 14.1 three times takes rank
// 9. The seven values here add up to 1 + 2 + 3 + 4 + 6.5 + 9 + 9 = 34.5.
const std::vector<double> kX = {12.5, 14.1, 9.8, 14.1, 11.0, 13.3, 10.2};
const std::vector<double> kY = {15.2, 14.1, 16.8, 13.3, 17.5, 12.9};
const std::vector<double> kA = {8.2, 7.9, 9.1, 6.5, 7.7, 8.8, 9.4, 7.1, 8.0, 6.9};
const std::vector<double> kB = {7.6, 8.1, 8.3, 6.5, 7.0, 8.1, 8.6, 7.5, 7.2, 6.2};

// Cases list selected rows, not whole pages. In the first, T is 56.5 although it is the larger
// sum, because kY is the smaller sample; U is the lesser of 56.5 - 21 = 35.5 and 42 - 35.5 = 6.5.
// Some Friedman rows stop after the q cell and so leave the decision open; those decisions are
// checked in FriedmanQAgainstDf21Row.
INSTANTIATE_TEST_SUITE_P(
    R, RankSumStats,
    ::testing::Values(
        // R: rank(c(x, y)); wilcox.test(x, y, exact = FALSE, correct = FALSE)
        // p = 0.036996 (from the unrounded z); min(W, n1 n2 - W) = 6.5;
        // z = (56.5 - 6 * 14 / 2) / sqrt(C * 42 * 14 / 12) = 2.0858,
        // 2 * pnorm(-2.0858) = 0.0370
        StatCase{"two-sample with ties", kRankTwoSample, {kX, kY},
                 {"<tr><td>秩和</td><td>34.5</td><td>56.5</td></tr>",
                  td("Wilcoxon T", "56.5", 2), td("Mann-whitney U", "6.5", 2),
                  td("z", "2.0858", 2), td("P(双侧)", "0.037", 2),
                  td("α=0.05", "P<0.05", 2), td("α=0.01", "P>0.01", 2),
                  // R: median, mean, sd rounded to 2
                  "<tr><td>最小值</td><td>9.8</td><td>12.9</td></tr>",
                  "<tr><td>最大值</td><td>14.1</td><td>17.5</td></tr>",
                  "<tr><td>中位数</td><td>12.5</td><td>14.65</td></tr>",
                  "<tr><td>平均数</td><td>12.14</td><td>14.97</td></tr>",
                  "<tr><td>标准差</td><td>1.81</td><td>1.88</td></tr>"}},
        // R: d <- round(a - b, 10); V = sum of positive ranks = 42; tie sum
        // 48 over |d| (0.8 x 4, 0.7 x 2, 0.6 x 2); z = 2.3265,
        // 2 * pnorm(-2.3265) = 0.0200.  (wilcox.test(a, b, paired = TRUE)
        // on the unrounded differences sees fewer ties: p = 0.0208.)
        StatCase{"paired with zero and ties", kRankPaired, {kA, kB},
                 {td("T(+)", "42", 2), td("T(-)", "3", 2), td("T", "3", 2),
                  td("z", "2.3265", 2), td("P(双侧)", "0.02", 2),
                  td("α=0.05", "P<0.05", 2), td("α=0.01", "P>0.01", 2),
                  "<tr><td>中位数</td><td>7.95</td><td>7.55</td></tr>",
                  "<tr><td>平均数</td><td>7.96</td><td>7.51</td></tr>",
                  "<tr><td>标准差</td><td>0.95</td><td>0.79</td></tr>"}},
        // Values of seven integer digits, where a double holds the value to
        // only about 9 decimals: the differences are those of the numbers as
        // shown, 0.2 four times and -0.5.  R: wilcox.test(c(0.2, 0.2, 0.2,
        // 0.2, -0.5), exact = FALSE, correct = FALSE): V = 10, z = 0.7071,
        // p = 0.4795 (R on the doubles a - b sees 0.1999999997, 0.2000000001,
        // ... and no tie).
        StatCase{"paired large values tie as shown", kRankPaired,
                 {{3000000.3, 1000000.3, 5, 7, 2000000.9},
                  {3000000.1, 1000000.1, 4.8, 6.8, 2000001.4}},
                 {td("T(+)", "10", 2), td("T(-)", "5", 2), td("T", "5", 2),
                  td("z", "0.7071", 2), td("P(双侧)", "0.4795", 2)}},
        // A value equal to the typed test value drops out at any size.
        // R: wilcox.test(c(0, 1.2, -0.9, 2.4, 0.6), exact = FALSE,
        // correct = FALSE): V = 8 (so T = 2), p = 0.2733
        StatCase{"one-sample large values, value equal to test value", kRankOneSample,
                 {{3000000.1, 3000001.3, 2999999.2, 3000002.5, 3000000.7}},
                 {td("T", "2"), td("z", "1.0954"), td("P(双侧)", "0.2733")},
                 "3000000.1"},
        // R: kruskal.test(g): chi-squared = 9.340245, p = 0.009371;
        // Nemenyi chi2 = (Ri/ni - Rj/nj)^2 / ((1/ni + 1/nj) N (N + 1) / 12 * C),
        // P = pchisq(chi2, 2, lower.tail = FALSE)
        StatCase{"Kruskal-Wallis with ties", kRankKruskal,
                 {{2.4, 3.1, 2.9, 3.5, 2.9}, {3.8, 4.1, 3.5, 4.6}, {2.1, 2.6, 3.1, 2.2, 2.8, 2.5}},
                 {"<tr><td>秩和</td><td>39</td><td>53.5</td><td>27.5</td></tr>",
                  td("H", "9.3402", 3), td("卡方值", "9.3402", 3), td("P", "0.0094", 3),
                  td("α=0.05", "P<0.05", 3), td("α=0.01", "P<0.01", 3),
                  "<tr><td>C1-C2</td><td>3.472</td><td>0.1762</td><td>P>0.05</td></tr>",
                  "<tr><td>C1-C3</td><td>1.4185</td><td>0.492</td><td>P>0.05</td></tr>",
                  "<tr><td>C2-C3</td><td>9.3252</td><td>0.0094</td><td>P<0.05</td></tr>"}},
        // R: friedman.test(m): chi-squared = 15.807692, p = 0.0012417;
        // R = colSums(t(apply(m, 1, rank))); M = S - n^2 k (k+1)^2 / 4
        StatCase{"Friedman with ties", kRankFriedman,
                 {{5.1, 4.8, 6.0, 5.5, 4.9, 5.3, 6.2, 5.0},
                  {4.9, 4.8, 5.2, 5.7, 4.4, 5.0, 5.8, 4.7},
                  {6.2, 5.9, 6.6, 5.9, 5.8, 6.3, 6.1, 5.6},
                  {5.5, 5.0, 6.1, 5.3, 5.2, 5.3, 6.4, 5.1}},
                 {"<tr><td>秩和</td><td>17</td><td>10.5</td><td>30</td><td>22.5</td></tr>",
                  td("Friedman M", "205.5", 5), td("卡方值", "15.8077", 5), td("P", "0.0012", 5),
                  td("α=0.05", "P<0.05", 5), td("α=0.01", "P<0.01", 5),
                  "<tr><td colspan=\"6\">自由度=21</td></tr>",
                  // MS = 0.633929; q = |Rg - Rh| / sqrt(n MS), ascending order C2, C1, C4, C3
                  "<tr><td>C2-C1</td><td>2</td><td>2.8863</td>",
                  "<tr><td>C2-C4</td><td>3</td><td>5.3286</td>",
                  "<tr><td>C2-C3</td><td>4</td><td>8.659</td>",
                  "<tr><td>C1-C4</td><td>2</td><td>2.4423</td>",
                  "<tr><td>C1-C3</td><td>3</td><td>5.7727</td>",
                  "<tr><td>C4-C3</td><td>2</td><td>3.3304</td>",
                  "<tr><td>中位数</td><td>5.2</td><td>4.95</td><td>6</td><td>5.3</td></tr>"}},
        // R: wilcox.test(x, y, exact = FALSE, correct = FALSE): W = 22,
        // p = 0.0008983; rank(c(x, y)) sums 100 and 278; z = -3.320595
        StatCase{"two-sample twelve and fifteen", kRankTwoSample,
                 {{2.1, 3.4, 1.9, 5.6, 4.4, 3.4, 2.8, 6.1, 3.3, 4.0, 2.2, 5.1},
                  {4.5, 6.2, 5.8, 3.4, 7.1, 6.6, 5.9, 4.8, 6.2, 7.7, 5.5, 6.0, 4.9, 8.1, 5.2}},
                 {"<tr><td>秩和</td><td>100</td><td>278</td></tr>", td("Wilcoxon T", "100", 2),
                  td("Mann-whitney U", "22", 2), td("z", "-3.3206", 2),
                  td("P(双侧)", "0.0009", 2), td("α=0.01", "P<0.01", 2)}},
        // R: kruskal.test(g): chi-squared = 15.836, p = 0.001225; Nemenyi
        // values and pchisq(round(chi2, 4), 3, lower.tail = FALSE)
        StatCase{"Kruskal-Wallis four groups", kRankKruskal,
                 {{2.1, 3.4, 1.9, 5.6, 4.4, 3.4, 2.8},
                  {4.5, 6.2, 5.8, 3.4, 7.1, 6.6},
                  {5.9, 4.8, 6.2, 7.7, 5.5},
                  {1.2, 2.2, 3.3, 2.8, 1.9, 2.0}},
                 {"<tr><td>秩和</td><td>67</td><td>108.5</td><td>94.5</td><td>30</td></tr>",
                  td("H", "15.8357", 4), td("自由度", "3", 4), td("P", "0.0012", 4),
                  td("α=0.01", "P<0.01", 4),
                  "<tr><td>C1-C2</td><td>4.6958</td><td>0.1955</td><td>P>0.05</td></tr>",
                  "<tr><td>C1-C3</td><td>5.0918</td><td>0.1652</td><td>P>0.05</td></tr>",
                  "<tr><td>C1-C4</td><td>1.3545</td><td>0.7162</td><td>P>0.05</td></tr>",
                  "<tr><td>C2-C3</td><td>0.0365</td><td>0.9982</td><td>P>0.05</td></tr>",
                  "<tr><td>C2-C4</td><td>10.3018</td><td>0.0162</td><td>P<0.05</td></tr>",
                  "<tr><td>C3-C4</td><td>10.5709</td><td>0.0143</td><td>P<0.05</td></tr>"}},
        // R: friedman.test(m): chi-squared = 24.523, p = 1.942e-05; M = 351.5;
        // q against the row of 30 (df 27): 2.89, 3.49, 3.85 for a = 2, 3, 4
        // (qtukey(0.95, a, 27) = 2.90, 3.51, 3.87 agrees on every verdict)
        StatCase{"Friedman ten blocks", kRankFriedman,
                 {{7, 9, 8, 6, 8, 7, 9, 5, 8, 7},
                  {6, 8, 8, 5, 7, 7, 9, 6, 6, 7},
                  {9, 9, 8, 8, 9, 8, 9, 7, 9, 9},
                  {5, 6, 7, 5, 6, 6, 7, 5, 6, 5}},
                 {"<tr><td>秩和</td><td>28</td><td>23</td><td>37.5</td><td>11.5</td></tr>",
                  td("Friedman M", "351.5", 5), td("卡方值", "24.5233", 5), td("P", "0", 5),
                  td("α=0.01", "P<0.01", 5), "<tr><td colspan=\"6\">自由度=27</td></tr>",
                  "<tr><td>C4-C2</td><td>2</td><td>6.7444</td><td>P<0.05</td></tr>",
                  "<tr><td>C4-C1</td><td>3</td><td>9.6768</td><td>P<0.05</td></tr>",
                  "<tr><td>C4-C3</td><td>4</td><td>15.2483</td><td>P<0.05</td></tr>",
                  "<tr><td>C2-C1</td><td>2</td><td>2.9324</td><td>P<0.05</td></tr>",
                  "<tr><td>C2-C3</td><td>3</td><td>8.5038</td><td>P<0.05</td></tr>",
                  "<tr><td>C1-C3</td><td>2</td><td>5.5715</td><td>P<0.05</td></tr>"}}),
    [](const auto& info) {
      // Test names may hold letters, digits and underscores, so "two-sample with ties" becomes
      // "two_sample_with_ties". Two case names that differ only in punctuation would collide after
      // this step.
      std::string s = info.param.name;
      // The cast inside the loop is needed because isalnum is undefined for negative arguments,
      // which a plain char can give.
      for (auto& ch : s)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return s;
    });

// P comes from the statistic as printed, and the decisions from P as printed.
TEST(RankSumDecimals, PFromRoundedStatistic) {
  struct D {
    int code;
    std::vector<std::vector<double>> data;
    // As the cases use it, the first number sets the decimals of the statistic and the second
    // those of P; the third stays at 2 throughout.
    Decimals dec;
    std::vector<std::string> rows;
  };
  // The rounding works as a chain: statistic, then P, then decision. The second case shows its
  // effect: the same data with four decimals give P = 0.0339 and "P>0.01", but with one decimal P
  // becomes 0 and lies below both levels.
  const D cases[] = {
      // z = -2.1213 printed as -2.1; R: 2*pnorm(-2.1) = 0.0357288
      {kRankTwoSample, {{1, 2, 3}, {4, 5, 6, 7}}, {1, 4, 2},
       {td("z", "-2.1", 2), td("P(双侧)", "0.0357", 2)}},
      // P = 0.0339 printed with one decimal is 0: both decisions "P<"
      {kRankTwoSample, {{1, 2, 3}, {4, 5, 6, 7}}, {4, 1, 2},
       {td("P(双侧)", "0", 2), td("α=0.05", "P<0.05", 2), td("α=0.01", "P<0.01", 2)}},
      // H = 7.2 printed as 7; R: pchisq(7, 2, lower.tail = FALSE) = 0.0301974
      {kRankKruskal, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {0, 4, 2},
       {td("H", "7", 3), td("P", "0.0302", 3)}},
      // Nemenyi 1.8 printed as 2 gives pchisq(2, 2) = exp(-1) = 0.3679
      {kRankKruskal, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {0, 4, 2},
       {"<tr><td>C1-C2</td><td>2</td><td>0.3679</td><td>P>0.05</td></tr>"}},
      // many decimals: groups of equal mean rank give H = 0 exactly (P = 1),
      // not the rounding error of 12A/(N(N + 1)) - 3(N + 1)
      {kRankKruskal, {{1, 4}, {2, 3}}, {20, 4, 2},
       {td("H", "0", 2), td("P", "1", 2), "<tr><td>C1-C2</td><td>0</td><td>1</td>"}},
      // by hand: R = 14, 15, 16, H = 12/90 * (1 + 0 + 1)/3 = 4/45
      {kRankKruskal, {{1, 6, 7}, {2, 5, 8}, {3, 4, 9}}, {20, 4, 2},
       {td("H", "0.0888888888888889", 3)}},
      // chi2 = 2.6667 printed as 3; R: pchisq(3, 2, lower.tail = FALSE) = 0.2231
      {kRankFriedman, {{1, 2, 1}, {2, 3, 3}, {3, 1, 2}}, {0, 4, 2},
       {td("卡方值", "3", 4), td("P", "0.2231", 4)}},
  };
  for (const auto& c : cases) {
    // A new environment for each case keeps the decimals of one case out of the next.
    ReportEnv env;
    env.dec = c.dec;
    const auto r = run(c.data, opts(c.code), &env);
    ASSERT_TRUE(r.ok);
    for (const auto& row : c.rows) EXPECT_TRUE(has(r, row)) << row;
  }
}

// Worked examples of single statistics.
TEST(RankSumStatsExamples, HandWorkedValues) {
  // two-sample with ties: ranks 1, 3, 3 | 3, 5; T = R2 = 8 (n1 > n2); U = 1
  auto r = run({{1, 2, 2}, {2, 3}}, opts(kRankTwoSample));
  EXPECT_TRUE(has(r, "<tr><td>秩和</td><td>7</td><td>8</td></tr>"));
  EXPECT_TRUE(has(r, td("Wilcoxon T", "8", 2)));
  EXPECT_TRUE(has(r, td("Mann-whitney U", "1", 2)));
  // With N = 5 and one tie of three, C = 1 - 24/120 = 0.8. So z = (8 - 2*6/2) / sqrt(0.8 *
  // 3*2*6/12) = 2 / 1.5492 = 1.291, positive because the smaller sample holds the higher ranks.
  EXPECT_TRUE(has(r, td("z", "1.291", 2)));
  EXPECT_TRUE(has(r, td("P(双侧)", "0.1967", 2)));   // R: 2*pnorm(-1.291)
  // equal sizes, equal rank sums: z = 0, P = 1
  r = run({{1, 4}, {2, 3}}, opts(kRankTwoSample));
  // Both rank sums are 5, which is also the expected value 2*5/2, so the numerator is 0. This is
  // an ordinary result with P = 1, unlike the dash shown when the variance vanishes.
  EXPECT_TRUE(has(r, td("z", "0", 2)));
  EXPECT_TRUE(has(r, td("P(双侧)", "1", 2)));
  // with equal sizes T is the smaller rank sum, whichever column holds it
  r = run({{5, 6, 7}, {1, 2, 3}}, opts(kRankTwoSample));
  // The rank sums are 15 and 6; taking the first column's sum whatever its size would give 15
  // here.
  EXPECT_TRUE(has(r, td("Wilcoxon T", "6", 2)));
  // unequal sizes: T is the smaller sample's sum even when it is larger
  r = run({{10, 11}, {1, 2, 3}}, opts(kRankTwoSample));
  // The sample of two holds ranks 4 and 5, so its sum 9 is printed although the other sample's is
  // 6. Size decides first, and the smaller sum matters when the sizes are equal.
  EXPECT_TRUE(has(r, td("Wilcoxon T", "9", 2)));
  // Kruskal-Wallis with ties: H = 2.6344 after the division by C, and the
  // single Nemenyi value equals it
  r = run({{1, 2, 2}, {2, 3, 4}}, opts(kRankKruskal));
  // The rank sums are 7 and 14, so H = 12/42 * (49 + 196)/3 - 21 = 2.3333. One tie of three among
  // six values gives C = 1 - 24/210 = 0.8857, and 2.3333 / 0.8857 = 2.6344.
  EXPECT_TRUE(has(r, td("H", "2.6344", 2)));
  EXPECT_TRUE(has(r, "<tr><td>C1-C2</td><td>2.6344</td>"));
  // signed ranks: (+2, -2, +5) tie at |2|
  r = run({{2, -2, 5}}, [] { auto o = opts(kRankOneSample); o.testValue = "0"; return o; }());
  // The negative sum is 1.5 and the positive one 1.5 + 3 = 4.5; the smaller is shown.
  EXPECT_TRUE(has(r, "<tr><td>T</td><td>1.5</td></tr>"));
  // differences equal in their first 10 decimals tie; a tiny one is zero
  r = run({{1.00000000001, 2, 3, 5.00000000004}, {0, 1, 2.00000000004, 5}}, opts(kRankPaired));
  // d = 1, 1, 1, 0 after rounding to 10 decimals (0.99999999996 -> 1,
  // 4e-11 -> 0): n' = 3, one tie group of 3, T = 0;
  // z = 3 / sqrt(3*4*7/24 - 24/48) = 1.7321
  EXPECT_TRUE(has(r, td("T(+)", "6", 2)));
  EXPECT_TRUE(has(r, td("z", "1.7321", 2)));
  EXPECT_TRUE(has(r, td("P(双侧)", "0.0833", 2)));   // R: 2*pnorm(-1.7321)
}

// Graded data: a grade row with no observation adds nothing and the grades
// on either side join up; with different totals T follows the smaller total,
// so swapping the columns changes neither T nor z (the worked example: T =
// 87.5, z = -1.7075).
TEST(RankSumStatsExamples, GradedEmptyGradeAndSwappedColumns) {
  // The first two tables have their empty grade in the middle and swap the columns; the third has
  // it in front. Without the zero rows each reduces to the counts 3, 5, 2 and 1, 4, 6, so the same
  // results are expected of all three.
  for (const auto& g : {std::vector<std::vector<double>>{{3, 0, 5, 2}, {1, 0, 4, 6}},
                        std::vector<std::vector<double>>{{1, 0, 4, 6}, {3, 0, 5, 2}},
                        std::vector<std::vector<double>>{{0, 3, 5, 2}, {0, 1, 4, 6}}}) {
    const auto r = run(g, opts(kRankGraded));
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_TRUE(has(r, td("T", "87.5"))) << g[0][0];
    // n1 belongs to the smaller total and not to the first column: in the second table the first
    // column adds up to 11, yet n1 must still be 10.
    EXPECT_TRUE(has(r, td("n1", "10")));
    EXPECT_TRUE(has(r, td("n2", "11")));
    EXPECT_TRUE(has(r, td("z", "-1.7075")));
    EXPECT_TRUE(has(r, td("P(双侧)", "0.0877")));
  }
}

// Treatments with equal rank sums keep their column order in the q table:
// blocks (2, 1, 3) and (1, 2, 3) give R = 3, 3, 6; MS = (28 - 54/2) / 2 = 0.5,
// so q = |dR| / 1.
TEST(RankSumStatsExamples, FriedmanEqualRankSumsInColumnOrder) {
  const auto r = run({{2, 1}, {1, 2}, {3, 3}}, opts(kRankFriedman));
  ASSERT_TRUE(r.ok);
  // Equal rank sums still occupy separate positions, so a is 2 while q is 0. The decision is a
  // dash because there are just (2-1)*(3-1) = 2 degrees of freedom.
  EXPECT_TRUE(has(r, "<tr><td>C1-C2</td><td>2</td><td>0</td><td>-</td></tr>"));
  EXPECT_TRUE(has(r, "<tr><td>C1-C3</td><td>3</td><td>3</td><td>-</td></tr>"));
  EXPECT_TRUE(has(r, "<tr><td>C2-C3</td><td>2</td><td>3</td><td>-</td></tr>"));
}

// q comparisons judged against the 0.05 studentized range (df 10: 3.15 for
// a = 2, 3.88 for a = 3).
TEST(RankSumStatsExamples, FriedmanQVerdicts) {
  // six blocks: four (1, 2, 3), then (2, 1, 3) and (1, 3, 2)
  const auto r = run({{1, 1, 1, 1, 2, 1}, {2, 2, 2, 2, 1, 3}, {3, 3, 3, 3, 3, 2}},
                     opts(kRankFriedman));
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(has(r, "<tr><td>秩和</td><td>7</td><td>12</td><td>17</td></tr>"));
  EXPECT_TRUE(has(r, td("Friedman M", "50", 4)));
  EXPECT_TRUE(has(r, td("卡方值", "8.3333", 4)));
  EXPECT_TRUE(has(r, "<tr><td colspan=\"6\">自由度=10</td></tr>"));
  // The squared ranks add up to 6*14 = 84 and the squared rank sums over n to 482/6 = 80.3333, so
  // MS = 3.6667 / 10 = 0.3667. Then q = 5 / sqrt(6 * 0.3667) = 3.371, and twice that for the outer
  // pair, both beyond their limits.
  EXPECT_TRUE(has(r, "<tr><td>C1-C2</td><td>2</td><td>3.371</td><td>P<0.05</td></tr>"));
  EXPECT_TRUE(has(r, "<tr><td>C1-C3</td><td>3</td><td>6.742</td><td>P<0.05</td></tr>"));
  EXPECT_TRUE(has(r, "<tr><td>C2-C3</td><td>2</td><td>3.371</td><td>P<0.05</td></tr>"));
}

// Uses the data of the "Friedman with ties" case, this time with the decision cells. Eight blocks
// and four treatments give (8-1)*(4-1) = 21 degrees of freedom. The limit depends on the span:
// 2.8863 stays below 2.95 for a = 2, whereas 3.3304 exceeds it.
TEST(RankSumStatsExamples, FriedmanQAgainstDf21Row) {
  // df 21 uses the row of 20 (2.95, 3.58, 3.96 for a = 2, 3, 4)
  const auto r = run({{5.1, 4.8, 6.0, 5.5, 4.9, 5.3, 6.2, 5.0},
                      {4.9, 4.8, 5.2, 5.7, 4.4, 5.0, 5.8, 4.7},
                      {6.2, 5.9, 6.6, 5.9, 5.8, 6.3, 6.1, 5.6},
                      {5.5, 5.0, 6.1, 5.3, 5.2, 5.3, 6.4, 5.1}},
                     opts(kRankFriedman));
  for (const char* row : {"<tr><td>C2-C1</td><td>2</td><td>2.8863</td><td>P>0.05</td></tr>",
                          "<tr><td>C2-C4</td><td>3</td><td>5.3286</td><td>P<0.05</td></tr>",
                          "<tr><td>C2-C3</td><td>4</td><td>8.659</td><td>P<0.05</td></tr>",
                          "<tr><td>C1-C4</td><td>2</td><td>2.4423</td><td>P>0.05</td></tr>",
                          "<tr><td>C1-C3</td><td>3</td><td>5.7727</td><td>P<0.05</td></tr>",
                          "<tr><td>C4-C3</td><td>2</td><td>3.3304</td><td>P<0.05</td></tr>"})
    EXPECT_TRUE(has(r, row)) << row;
}

TEST(RankSumStatsExamples, FriedmanSpansBeyondTable) {
  // eleven treatments: pairs spanning more than 10 positions show "-"
  std::vector<std::vector<double>> g(11);
  // Even blocks rank the treatments strictly by j. Odd blocks add 0, 0.5 or 1, which ties some
  // neighbours: in block 1, treatments 1 and 2 both get 2. The blocks therefore disagree a little
  // and MS is above 0; otherwise q itself would be a dash and the test would not show what it is
  // meant to.
  for (int j = 0; j < 11; ++j)
    for (int b = 0; b < 6; ++b) g[j].push_back(j + ((b + j) % 3) * 0.5 * (b % 2));
  const auto r = run(g, opts(kRankFriedman));
  ASSERT_TRUE(r.ok);
  // The search begins at the q table so that numbers in the tables above cannot match. Just one
  // pair, the lowest against the highest rank sum, spans all eleven positions.
  const size_t p = r.html.find("<td>11</td><td>", r.html.find("q检验"));
  ASSERT_NE(p, std::string::npos);
  EXPECT_NE(r.html.find("</td><td>-</td></tr>", p), std::string::npos);
  // Proves that the dash found belongs to this very row. The closing cell tag, the opening cell
  // tag, the dash and the next closing cell tag take 5 + 4 + 1 + 5 = 15 characters, so the row end
  // must lie 15 characters after the match.
  EXPECT_EQ(r.html.find("</tr>", p), r.html.find("</td><td>-</td></tr>", p) + 15);
}

TEST(RankSumStatsExamples, NemenyiAndChecksOptional) {
  RankSumOptions o = opts(kRankKruskal);
  o.nemenyi = false;
  auto r = run({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, o);
  EXPECT_EQ(r.html.find("Nemenyi"), std::string::npos);
  // Leaving out the comparison table also changes the end of the page: four line breaks follow the
  // main table here, and no second table is opened.
  EXPECT_NE(r.html.find("</table><br><br><br><br></table></body></html>"), std::string::npos);
  o = opts(kRankFriedman);
  o.qtest = false;
  r = run({{1, 2, 1}, {2, 3, 3}, {3, 1, 2}}, o);
  EXPECT_EQ(r.html.find("q检验"), std::string::npos);
  // k groups give k(k-1)/2 comparison rows
  r = run({{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}}, opts(kRankKruskal));
  // Counts the rows whose first cell starts with "C". The heading rows start with a blank cell and
  // the statistic rows with other labels, so the comparison rows are what is counted: 5*4/2 = 10.
  // Stepping on by one character keeps the search from finding the same row again.
  size_t rows = 0;
  for (size_t p = r.html.find("<tr><td>C"); p != std::string::npos;
       p = r.html.find("<tr><td>C", p + 1))
    ++rows;
  EXPECT_EQ(rows, 10u);
}

TEST(RankSumStatsExamples, TiesByExactEquality) {
  // 0.3 and 0.3001 differ; 2 and 2.0 are the same number
  auto r = run({{0.3, 5}, {0.3001, 6}}, opts(kRankTwoSample));
  // The pooled order is 0.3, 0.3001, 5, 6, giving 1 + 3 and 2 + 4. Were the close pair taken as a
  // tie, the sums would be 4.5 and 5.5, which is what the real tie below produces.
  EXPECT_TRUE(has(r, "<tr><td>秩和</td><td>4</td><td>6</td></tr>"));
  r = run({{2.0, 5}, {2, 6}}, opts(kRankTwoSample));
  EXPECT_TRUE(has(r, "<tr><td>秩和</td><td>4.5</td><td>5.5</td></tr>"));
}

TEST(RankSumStatsExamples, TitlesFromNames) {
  ReportEnv env;
  Tcolarr a = cols({{1, 2, 3}, {4, 5, 6, 7}});
  // Renumbered so that position and column number differ: the unnamed second column must be headed
  // C3.
  a[1].col = 3;
  // Called directly because run passes no names. The given name must have its angle brackets
  // escaped, and the empty one must fall back to the column number.
  auto r = RankSumCompute(a, {"体重<kg>", ""}, opts(kRankTwoSample), env);
  EXPECT_NE(r.html.find("<tr><td>&nbsp;</td><td>体重&lt;kg&gt;</td><td>C3</td></tr>"),
            std::string::npos);
  // descriptive block: minimum keeps its digits, the median follows proc_dec
  r = run({{1.2345, 2.5}, {3, 4}}, opts(kRankTwoSample));
  EXPECT_NE(r.html.find("<tr><td>最小值</td><td>1.2345</td><td>3</td></tr>"), std::string::npos);
  // The median of the first column is (1.2345 + 2.5) / 2 = 1.86725, shown with two decimals as
  // 1.87, while the minimum above is not rounded.
  EXPECT_NE(r.html.find("<tr><td>中位数</td><td>1.87</td><td>3.5</td></tr>"), std::string::npos);
}

// ---- refusals -----------------------------------------------------------------

struct Refusal {
  const char* name;
  RankSumOptions opt;
  std::vector<std::vector<double>> data;
  std::string message;
};

// Gives options with one adjustment, so that a case fits into a single expression. A plain
// function pointer is taken, so the lambdas passed must not capture anything; with null the
// options stay as opts made them.
RankSumOptions with(int code, void (*f)(RankSumOptions&) = nullptr) {
  RankSumOptions o = opts(code);
  if (f) f(o);
  return o;
}

class RankSumRefusals : public ::testing::TestWithParam<Refusal> {};

// A refusal must leave the page empty as well as set the message, so that no partial report can be
// shown.
TEST_P(RankSumRefusals, ShowsMessage) {
  const auto& c = GetParam();
  const auto r = run(c.data, c.opt);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.html.empty());
  EXPECT_EQ(r.message, c.message);
}

// k3 and k4 serve for their lengths: mixing them gives the cases of unequal rows. Their values are
// finite whole numbers, so they also pass as frequencies and do not trigger a different refusal.
const std::vector<double> k3 = {1, 2, 3};
const std::vector<double> k4 = {1, 2, 3, 4};

// Each case is built to fail for one reason. "one2" has a valid test value, so the number of
// columns is at fault; "oneEmpty" has one column and lacks the value. The text "nan" is refused
// although common number parsers accept it. The Kruskal-Wallis cases switch the Wilcoxon form off,
// since that one has its own messages for the same mistakes.
INSTANTIATE_TEST_SUITE_P(
    All, RankSumRefusals,
    ::testing::Values(
        Refusal{"paired3", opts(kRankPaired), {k3, k3, k3}, "请选择两个计算列"},
        Refusal{"paired1", opts(kRankPaired), {k3}, "请选择两个计算列"},
        Refusal{"one2", with(kRankOneSample, [](RankSumOptions& o) { o.testValue = "1"; }),
                {k3, k3}, "请选择一个计算列"},
        Refusal{"oneEmpty", opts(kRankOneSample), {k3}, "请输入有效检验值"},
        Refusal{"oneLetters", with(kRankOneSample, [](RankSumOptions& o) { o.testValue = "abc"; }),
                {k3}, "请输入有效检验值"},
        Refusal{"oneTrailing", with(kRankOneSample, [](RankSumOptions& o) { o.testValue = "1.5x"; }),
                {k3}, "请输入有效检验值"},
        Refusal{"oneNan", with(kRankOneSample, [](RankSumOptions& o) { o.testValue = "nan"; }),
                {k3}, "请输入有效检验值"},
        Refusal{"two3", opts(kRankTwoSample), {k3, k3, k3}, "请选择两个计算列"},
        Refusal{"gradedW1", opts(kRankGraded), {k3}, "请选择两个计算列"},
        Refusal{"gradedWlen", opts(kRankGraded), {k3, k4}, "两个计算列行数不一致"},
        Refusal{"gradedK1",
                with(kRankGraded, [](RankSumOptions& o) { o.gradedWilcoxon = false; o.gradedKruskal = true; }),
                {k3}, "请选择多个计算列"},
        Refusal{"gradedKlen",
                with(kRankGraded, [](RankSumOptions& o) { o.gradedWilcoxon = false; o.gradedKruskal = true; }),
                {k3, k3, k4}, "计算列行数不一致"},
        Refusal{"gradedNegative", opts(kRankGraded), {{3, -1, 2}, k3}, "频数必须是非负整数"},
        Refusal{"gradedFraction",
                with(kRankGraded, [](RankSumOptions& o) { o.gradedWilcoxon = false; o.gradedKruskal = true; }),
                {{3, 1.5, 2}, k3}, "频数必须是非负整数"},
        Refusal{"kruskal1", opts(kRankKruskal), {k3}, "请选择多个计算列"},
        Refusal{"friedmanLen", opts(kRankFriedman), {k4, k3, k4}, "所有列的行数都应该相同"},
        Refusal{"friedman1", opts(kRankFriedman), {k3}, "请选择多个计算列"}),
    [](const auto& info) { return std::string(info.param.name); });

// Covers the silent refusals: ok is false but the message is empty, in contrast to the cases
// above. Columns of one value each count as nothing to do, while a single column with two values
// is enough to go on.
TEST(RankSumSilent, NothingUsableOrNoTestChosen) {
  EXPECT_TRUE(RankSumNothingToDo({}));
  EXPECT_TRUE(RankSumNothingToDo(cols({{1}, {2}})));
  EXPECT_FALSE(RankSumNothingToDo(cols({{1}, {2, 3}})));
  auto r = run({}, opts(kRankTwoSample));
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.message.empty());
  RankSumOptions o = opts(kRankGraded);
  // Neither graded test is chosen now. The object is used again at the end, where switching on the
  // Kruskal-Wallis form alone makes the column check wanted, as it is for the ungraded test.
  o.gradedWilcoxon = false;
  r = run({k3, k3}, o);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.message.empty());
  EXPECT_TRUE(RankSumWantsColumnCheck(opts(kRankKruskal)));
  EXPECT_FALSE(RankSumWantsColumnCheck(opts(kRankGraded)));
  o.gradedKruskal = true;
  EXPECT_TRUE(RankSumWantsColumnCheck(o));
}

// ---- degenerate data: "-" instead of a division by zero -------------------

struct Degenerate {
  const char* name;
  RankSumOptions opt;
  std::vector<std::vector<double>> data;
  std::vector<std::string> rows;
};

class RankSumDegenerate : public ::testing::TestWithParam<Degenerate> {};

// Looks for the expected dashes and also for traces of a failed division anywhere in the page. The
// last pattern matches a cell starting with "-0.", so data added here must not lead to a proper
// result between -1 and 0.
TEST_P(RankSumDegenerate, DashesNotNaN) {
  const auto& c = GetParam();
  const auto r = run(c.data, c.opt);
  ASSERT_TRUE(r.ok) << r.message;
  for (const auto& row : c.rows) EXPECT_TRUE(has(r, row)) << c.name << ": " << row;
  for (const char* bad : {"nan", "NaN", "inf", "-0<", ">-0."})
    EXPECT_EQ(r.html.find(bad), std::string::npos) << c.name << " shows " << bad;
}

RankSumOptions gradedK() {
  RankSumOptions o = opts(kRankGraded);
  o.gradedWilcoxon = false;
  o.gradedKruskal = true;
  return o;
}

// In each case some divisor is 0 or a count is extreme. Five equal values, for example, give a tie
// sum of 120 = 5^3 - 5, so C = 0. Quantities that are still defined keep their number: T and M
// show 0, and the last case shows chi2 = 12*72 / (6*3*4) = 12 while q is a dash.
INSTANTIATE_TEST_SUITE_P(
    All, RankSumDegenerate,
    ::testing::Values(
        Degenerate{"pairedAllZero", opts(kRankPaired), {{1, 2, 3}, {1, 2, 3}},
                   {td("T", "0", 2), td("z", "-", 2), td("P(双侧)", "-", 2),
                    td("α=0.05", "-", 2), td("α=0.01", "-", 2)}},
        Degenerate{"oneSampleAllAtValue",
                   with(kRankOneSample, [](RankSumOptions& o) { o.testValue = "5"; }),
                   {{5, 5, 5}}, {td("z", "-"), td("P(双侧)", "-"), td("α=0.05", "-")}},
        Degenerate{"twoSampleAllEqual", opts(kRankTwoSample), {{4, 4, 4}, {4, 4}},
                   {td("z", "-", 2), td("P(双侧)", "-", 2), td("α=0.01", "-", 2)}},
        Degenerate{"gradedWilcoxonZeroGroup", opts(kRankGraded), {{0, 0, 0}, {1, 2, 3}},
                   {td("n1", "0"), td("z", "-"), td("P(双侧)", "-")}},
        Degenerate{"gradedWilcoxonOneGrade", opts(kRankGraded), {{0, 4, 0}, {0, 3, 0}},
                   {td("z", "-"), td("α=0.05", "-")}},
        Degenerate{"gradedKruskalZeroGroup", gradedK(), {{1, 2, 3}, {0, 0, 0}, {2, 2, 2}},
                   {td("H", "-", 3), td("卡方值", "-", 3), td("P", "-", 3),
                    td("α=0.05", "-", 3)}},
        Degenerate{"gradedKruskalOneGrade", gradedK(), {{5, 0}, {3, 0}},
                   {td("H", "-", 2), td("P", "-", 2)}},
        Degenerate{"kruskalAllEqual", opts(kRankKruskal), {{2, 2}, {2, 2, 2}},
                   {td("H", "-", 2), td("P", "-", 2), td("α=0.01", "-", 2),
                    "<tr><td>C1-C2</td><td>-</td><td>-</td><td>-</td></tr>"}},
        Degenerate{"friedmanBlocksTied", opts(kRankFriedman), {{1, 2, 3}, {1, 2, 3}},
                   {td("Friedman M", "0", 3), td("卡方值", "-", 3), td("P", "-", 3),
                    "<tr><td>C1-C2</td><td>2</td><td>-</td><td>-</td></tr>"}},
        // frequency totals far beyond 32 bits stay integer text
        Degenerate{"gradedHugeCounts", opts(kRankGraded), {{1e15, 0}, {0, 1e15}},
                   {td("n1", "1000000000000000"), td("n2", "1000000000000000")}},
        // every block ranks the treatments alike without ties: MS = 0
        Degenerate{"friedmanZeroMeanSquare", opts(kRankFriedman),
                   {{1, 1, 1, 1, 1, 1}, {2, 2, 2, 2, 2, 2}, {3, 3, 3, 3, 3, 3}},
                   {td("卡方值", "12", 4),
                    "<tr><td>C1-C2</td><td>2</td><td>-</td><td>-</td></tr>"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RankSumInput, NonFiniteValuesRefused) {
  // A NaN cannot be put in order with other values and so has no rank. The data are refused with a
  // message, unlike the degenerate cases, which still give a report with dashes.
  const auto r = run({{1, std::numeric_limits<double>::quiet_NaN(), 3}, {4, 5}},
                     opts(kRankTwoSample));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "数据中含有无效数值");
}

}  // namespace
