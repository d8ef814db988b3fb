// R x C chi-square in its three layouts, the paired 2x2 page, the R x R page
// and Cochran's Q.  Reference values: R 4.x, chisq.test(m, correct = FALSE),
// mcnemar.test(x, correct = FALSE) and mcnemar.test(x), and by formula in R:
// kappa (Po - Pe) / (1 - Pe), Bowker's sum over the off-diagonal pairs
// (x - y)^2 / (x + y) with pchisq(S, df, lower.tail = FALSE), Cochran's
// Q = (k - 1)(k sum C^2 - N^2) / (k N - sum R^2), the paired odds ratio b / c
// with exp(log(b / c) -+ 1.96 * sqrt(1 / b + 1 / c)).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analyses/counts/cochran.h"
#include "analyses/counts/count_grid.h"
#include "analyses/counts/paired.h"
#include "analyses/counts/rxc.h"
#include "analyses/counts/rxr.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// A grid with captions and the given data rows.
CountGrid makeGrid(const Rows& rows, const std::vector<std::string>& heads = {}) {
  const int r = static_cast<int>(rows.size());
  const int c = r ? static_cast<int>(rows[0].size()) : 0;
  CountGrid g(c + 1, r + 1);
  for (int j = 0; j < c; ++j) g.at(j + 1, 0) = j < static_cast<int>(heads.size()) ? heads[j] : "变量" + std::to_string(j + 1);
  for (int i = 0; i < r; ++i) {
    g.at(0, i + 1) = std::to_string(i + 1);
    for (int j = 0; j < c; ++j) g.at(j + 1, i + 1) = rows[i][j];
  }
  return g;
}

ReportEnv env4() {
  ReportEnv e;
  e.dec = Decimals{4, 4, 2};
  return e;
}

bool has(const std::string& html, const std::string& part) { return html.find(part) != std::string::npos; }

std::string row(const std::string& label, const std::string& value) {
  return "<tr><td>" + label + "</td><td>" + value + "</td></tr>";
}

}  // namespace

// ---------------------------------------------------------------- R x C

TEST(RxcTable, CountsAgainstR) {
  struct Case {
    const char* what;
    Rows cells;
    const char* df;
    const char* chi;
    const char* p;
    int k1, k5;   // expected counts below 1 and below 5
  };
  const std::vector<Case> cases = {
      // no continuity correction on a 2 x 2 table: 0.793650793650794, P 0.372998483613487
      {"2x2", {{"10", "20"}, {"30", "40"}}, "1", "0.7937", "0.373", 0, 0},
      // 22.8079673213232, P 1.11509745458581e-05
      {"3x2", {{"51", "49"}, {"35", "45"}, {"59", "15"}}, "2", "22.808", "0", 0, 0},
      // 18.3128298527742, df 6, P 0.00549617216282377
      {"3x4",
       {{"20", "25", "14", "9"}, {"15", "18", "30", "11"}, {"30", "22", "12", "17"}},
       "6", "18.3128", "0.0055", 0, 0},
      // 2.5, P 0.113846298006658; expected 4, 16, 4, 16
      {"E below 5", {{"2", "18"}, {"6", "14"}}, "1", "2.5", "0.1138", 0, 2},
      // 10.1671730818378, P 0.0377038854592201; 2 expected below 1, 6 below 5
      {"E below 1", {{"1", "9", "5"}, {"0", "20", "3"}, {"2", "30", "1"}}, "4", "10.1672",
       "0.0377", 2, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CountGrid g = makeGrid(c.cells);
    ReportEnv env = env4();
    const AnalysisResult r = rxcCompute(g, kRxcCounts, env);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_TRUE(has(r.html, row("自由度", c.df)));
    EXPECT_TRUE(has(r.html, row("卡方值", c.chi)));
    EXPECT_TRUE(has(r.html, row("P(双侧)", c.p)));
    EXPECT_EQ(has(r.html, "个理论频数小于1<br> "), c.k1 > 0);
    EXPECT_EQ(has(r.html, "个理论频数小于5<br> "), c.k5 > 0);
    if (c.k1) EXPECT_TRUE(has(r.html, std::to_string(c.k1) + "个理论频数小于1"));
    if (c.k5) EXPECT_TRUE(has(r.html, std::to_string(c.k5) + "个理论频数小于5"));
  }
}

TEST(RxcTable, TotalsWrittenBackAndRebuiltOnRecompute) {
  CountGrid g = makeGrid({{"10", "20"}, {"30", "abc"}});
  g.at(2, 2) = "";   // an empty cell reads as 0 too
  g.at(1, 2) = "30";
  ReportEnv env = env4();
  const AnalysisResult first = rxcCompute(g, kRxcCounts, env);
  ASSERT_TRUE(first.ok);
  ASSERT_EQ(g.cols(), 4);
  ASSERT_EQ(g.rows(), 4);
  EXPECT_EQ(g.at(2, 2), "0");
  EXPECT_EQ(g.at(3, 0), "合计");
  EXPECT_EQ(g.at(0, 3), "合计");
  EXPECT_EQ(g.at(3, 1), "30");
  EXPECT_EQ(g.at(3, 2), "30");
  EXPECT_EQ(g.at(1, 3), "40");
  EXPECT_EQ(g.at(2, 3), "20");
  EXPECT_EQ(g.at(3, 3), "60");
  // the totals of the first run are dropped, not counted as data
  const AnalysisResult second = rxcCompute(g, kRxcCounts, env);
  EXPECT_EQ(g.cols(), 4);
  EXPECT_EQ(g.rows(), 4);
  EXPECT_EQ(second.html, first.html);
}

TEST(RxcTable, EventsLayout) {
  // n 50 with 10 events, n 40 with 25: chisq.test(matrix(c(10,25,40,15),2),
  // correct = FALSE) = 16.8896103896104, P 3.9617841107539e-05
  CountGrid g = makeGrid({{"50", "10"}, {"40", "25"}}, {"样本数", "发生数"});
  ReportEnv env = env4();
  const AnalysisResult r = rxcCompute(g, kRxcEvents, env);
  ASSERT_TRUE(r.ok) << r.message;
  ASSERT_EQ(g.cols(), 4);
  ASSERT_EQ(g.rows(), 4);
  EXPECT_EQ(g.at(3, 0), "未发生数");
  EXPECT_EQ(g.at(3, 1), "40");
  EXPECT_EQ(g.at(3, 2), "15");
  EXPECT_EQ(g.at(0, 3), "合计");
  EXPECT_EQ(g.at(1, 3), "90");
  EXPECT_EQ(g.at(2, 3), "35");
  EXPECT_EQ(g.at(3, 3), "55");
  EXPECT_TRUE(has(r.html, row("自由度", "1")));
  EXPECT_TRUE(has(r.html, row("卡方值", "16.8896")));
  EXPECT_TRUE(has(r.html, row("P(双侧)", "0")));
}

TEST(RxcTable, RatesLayoutRoundsEventsHalfUp) {
  // 50 x 33.3 % = 16.65, 80 x 12.5 % = 10, 60 x 50 % = 30: events 17, 10, 30;
  // chisq.test(matrix(c(17,10,30,33,70,30),3), correct = FALSE) =
  // 23.4761904761905, P 7.98380663672679e-06
  CountGrid g = makeGrid({{"50", "33.3"}, {"80", "12.5"}, {"60", "50"}}, {"样本数", "%"});
  ReportEnv env = env4();
  const AnalysisResult r = rxcCompute(g, kRxcRates, env);
  ASSERT_TRUE(r.ok) << r.message;
  ASSERT_EQ(g.cols(), 5);
  EXPECT_EQ(g.at(3, 0), "发生数");
  EXPECT_EQ(g.at(4, 0), "未发生数");
  EXPECT_EQ(g.at(3, 1), "17");
  EXPECT_EQ(g.at(4, 1), "33");
  EXPECT_EQ(g.at(1, 4), "190");
  EXPECT_EQ(g.at(2, 4), "");   // no total of the rates
  EXPECT_EQ(g.at(3, 4), "57");
  EXPECT_EQ(g.at(4, 4), "133");
  EXPECT_TRUE(has(r.html, row("自由度", "2")));
  EXPECT_TRUE(has(r.html, row("卡方值", "23.4762")));

  for (const auto& [rate, events] : std::vector<std::pair<const char*, const char*>>{
           {"33.2", "17"}, {"33.0", "17"}, {"32.9", "16"}}) {
    CountGrid h = makeGrid({{"50", rate}, {"50", "50"}});
    ReportEnv e = env4();
    ASSERT_TRUE(rxcCompute(h, kRxcRates, e).ok);
    EXPECT_EQ(h.at(3, 1), events) << rate;
  }
}

TEST(RxcTable, Refusals) {
  struct Case {
    const char* what;
    int layout;
    Rows cells;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"row of zeros", kRxcCounts, {{"0", "0"}, {"3", "4"}}, "被除数为0"},
      {"column of zeros", kRxcCounts, {{"0", "5"}, {"0", "4"}}, "被除数为0"},
      {"events above n", kRxcEvents, {{"50", "10"}, {"40", "41"}}, "第2行发生数大于样本数"},
      {"rate above 100", kRxcRates, {{"50", "10"}, {"40", "100.5"}}, "发生率大于100"},
      {"one row", kRxcCounts, {{"3", "4", "5"}}, "行数和列数都不能小于2"},
      {"one column", kRxcCounts, {{"3"}, {"4"}}, "行数和列数都不能小于2"},
      {"one row of events", kRxcEvents, {{"30", "4"}}, "行数和列数都不能小于2"},
      {"negative count", kRxcCounts, {{"3", "-4"}, {"5", "6"}}, "列联表的数值不能为负数"},
      {"negative rate", kRxcRates, {{"30", "-4"}, {"5", "6"}}, "列联表的数值不能为负数"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CountGrid g = makeGrid(c.cells);
    ReportEnv env = env4();
    env.example_note = "note";
    const AnalysisResult r = rxcCompute(g, c.layout, env);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(env.example_note, "note");
  }
  // events above n: the non-events column is captioned, no totals row
  CountGrid g = makeGrid({{"50", "10"}, {"40", "41"}});
  ReportEnv env = env4();
  rxcCompute(g, kRxcEvents, env);
  EXPECT_EQ(g.cols(), 4);
  EXPECT_EQ(g.rows(), 3);
  EXPECT_EQ(g.at(3, 0), "未发生数");
}

// A line captioned "合计" by the user is data: the totals lines are the ones
// the computation added, whatever their captions say later.
TEST(RxcTable, TotalsAreTheLinesTheComputationAdded) {
  // chisq.test(matrix(c(10,20,30, 15,25,35, 40,5,9), 3, byrow = TRUE),
  // correct = FALSE): 53.031185031185, df 4 (without the third row the
  // table gives 0.276923076923077)
  CountGrid g = makeGrid({{"10", "20", "30"}, {"15", "25", "35"}, {"40", "5", "9"}});
  g.at(0, 3) = "合计";
  ReportEnv env = env4();
  const AnalysisResult first = rxcCompute(g, kRxcCounts, env);
  ASSERT_TRUE(first.ok) << first.message;
  EXPECT_TRUE(has(first.html, row("卡方值", "53.0312")));
  EXPECT_TRUE(has(first.html, row("自由度", "4")));
  ASSERT_EQ(g.rows(), 5);
  ASSERT_EQ(g.cols(), 5);
  const std::vector<std::string> third = {"合计", "40", "5", "9", "54"};
  const std::vector<std::string> totals = {"合计", "65", "50", "74", "189"};
  for (int c = 0; c < 5; ++c) {
    EXPECT_EQ(g.at(c, 3), third[c]);
    EXPECT_EQ(g.at(c, 4), totals[c]);
  }
  // the computation's totals renamed by the user still go before the next one
  g.at(0, 4) = "Total";
  g.at(4, 0) = "Sum";
  const AnalysisResult second = rxcCompute(g, kRxcCounts, env);
  EXPECT_EQ(second.html, first.html);
  EXPECT_EQ(g.rows(), 5);
  EXPECT_EQ(g.cols(), 5);
  EXPECT_EQ(g.at(0, 4), "合计");
  EXPECT_EQ(g.at(4, 0), "合计");

  // a last data column captioned "合计" counts too
  CountGrid h = makeGrid({{"10", "15", "40"}, {"20", "25", "5"}, {"30", "35", "9"}});
  h.at(3, 0) = "合计";
  const AnalysisResult t = rxcCompute(h, kRxcCounts, env);
  EXPECT_TRUE(has(t.html, row("卡方值", "53.0312")));
  EXPECT_EQ(h.cols(), 5);

  // layouts 2 and 3: n 50 with 10 events, n 40 with 25, the second row
  // captioned "合计"; chisq.test(matrix(c(10,40,25,15), 2, byrow = TRUE),
  // correct = FALSE) = 16.8896103896104
  for (const int layout : {kRxcEvents, kRxcRates}) {
    CountGrid e = makeGrid({{"50", layout == kRxcEvents ? "10" : "20"},
                            {"40", layout == kRxcEvents ? "25" : "62.5"}});
    e.at(0, 2) = "合计";
    const AnalysisResult r = rxcCompute(e, layout, env);
    EXPECT_TRUE(has(r.html, row("卡方值", "16.8896"))) << layout;
    EXPECT_EQ(e.rows(), 4) << layout;
    EXPECT_EQ(rxcCompute(e, layout, env).html, r.html) << layout;
    EXPECT_EQ(e.rows(), 4) << layout;
  }
}

// Each report is the test's own table and nothing else, tag by tag: the
// heading, the rows, the note on small expected counts (its cell closed by
// the final "</tr>"), the example note.
TEST(CountTableReports, AreTheTestTableAlone) {
  const std::string note = "<p>例</p>";
  const std::string smallE =
      "行乘列卡方检验时，要求不能有20%以上的单元格理论频数小于5，或者不能有任意一个单元格"
      "理论频数小于1，否则容易出现偏差。";
  struct Case {
    const char* what;
    int layout;   // 0: the R x R page
    Rows cells;
    std::vector<std::pair<std::string, std::string>> rows;
    std::string open;   // the open note cell, if any
  };
  const std::vector<Case> cases = {
      // chisq.test: 53.031185031185, P 8.39466472187903e-11
      {"R x C",
       kRxcCounts,
       {{"10", "20", "30"}, {"15", "25", "35"}, {"40", "5", "9"}},
       {{"自由度", "4"}, {"卡方值", "53.0312"}, {"P(双侧)", "0"}, {"α=0.05", "P<0.05"},
        {"α=0.01", "P<0.01"}},
       ""},
      // chisq.test: 10.1671730818378, P 0.0377038854592201; 2 expected counts
      // below 1, 6 below 5
      {"R x C, small expected counts",
       kRxcCounts,
       {{"1", "9", "5"}, {"0", "20", "3"}, {"2", "30", "1"}},
       {{"自由度", "4"}, {"卡方值", "10.1672"}, {"P(双侧)", "0.0377"}, {"α=0.05", "P<0.05"},
        {"α=0.01", "P>0.01"}},
       "<tr><td colspan=\"2\">2个理论频数小于1<br> 6个理论频数小于5<br> " + smallE},
      // chisq.test(matrix(c(10,40,25,15), 2, byrow = TRUE), correct = FALSE):
      // 16.8896103896104, P 3.9617841107539e-05
      {"R x C, events",
       kRxcEvents,
       {{"50", "10"}, {"40", "25"}},
       {{"自由度", "1"}, {"卡方值", "16.8896"}, {"P(双侧)", "0"}, {"α=0.05", "P<0.05"},
        {"α=0.01", "P<0.01"}},
       ""},
      // S = 9/7 + 1, df 2, P 0.318908835236087, kappa 0.694747274529237
      {"R x R",
       0,
       {{"10", "2", "0"}, {"5", "20", "1"}, {"0", "3", "15"}},
       {{"自由度", "2"}, {"卡方值", "2.2857"}, {"P(双侧)", "0.3189"}, {"α=0.05", "P>0.05"},
        {"α=0.01", "P>0.01"}, {"Kappa", "0.6947"}},
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CountGrid g = makeGrid(c.cells);
    ReportEnv env = env4();
    env.example_note = note;
    std::string want = env.html_head() + ReportEnv::table_open_99() +
                       "<tr><td colspan=\"2\">卡方检验</td></tr>";
    for (const auto& [label, value] : c.rows) want += row(label, value);
    want += c.open + "</tr></table><br><br>" + note + "</table></body></html>";
    const AnalysisResult r = c.layout ? rxcCompute(g, c.layout, env) : rrCompute(g, env);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.html, want);
    EXPECT_TRUE(env.example_note.empty());
  }
}

// ---------------------------------------------------------------- paired 2x2

TEST(PairedTable, McNemarKappaOddsRatioAgainstR) {
  struct Case {
    const char *a, *b, *c, *d;
    const char *chi, *pchi, *chic, *pchic, *kappa, *orv, *ci;
    bool correctedFirst;
  };
  const std::vector<Case> cases = {
      // chi 9 (P 0.00269979606326019), chic 7.84 (P 0.00511026066085586),
      // kappa 0.074074074074074, OR 4 (1.5012443954056-10.6578249677177)
      {"10", "20", "5", "15", "9", "0.0027", "7.84", "0.0051", "0.0741", "4", "1.5012-10.6578", true},
      // chi 0.363636363636364 (0.546493595406582), chic 0.204545454545455
      // (0.651076634077834), kappa 0.514056224899598, OR 1.2 (0.662922019998303-2.17220118891764)
      {"48", "24", "20", "106", "0.3636", "0.5465", "0.2045", "0.6511", "0.5141", "1.2",
       "0.6629-2.1722", false},
      // b + c = 40 takes the plain-first branch: chi 10 (0.00156540225800255),
      // chic 9.025 (0.00266311925913855), kappa -0.341935483870968, OR 3 (1.46656287131621-6.13679793483568)
      {"5", "30", "10", "7", "10", "0.0016", "9.025", "0.0027", "-0.3419", "3", "1.4666-6.1368", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " " + c.b + " " + c.c + " " + c.d);
    ReportEnv env = env4();
    const PairedForm f = pdzlCompute(c.a, c.b, c.c, c.d, env);
    ASSERT_TRUE(f.res.ok) << f.res.message;
    const std::string& h = f.res.html;
    const std::string plain = row("卡方值", c.chi) + row("P(双侧)", c.pchi);
    const std::string corr = row("卡方值", c.chic) + row("P(双侧)", c.pchic);
    ASSERT_TRUE(has(h, plain));
    ASSERT_TRUE(has(h, corr));
    EXPECT_EQ(h.find(corr) < h.find(plain), c.correctedFirst);
    EXPECT_TRUE(has(h, c.correctedFirst ? "(b+c)<40，*建议取校正值" : "(b+c)>=40，*建议取非校正值"));
    EXPECT_TRUE(has(h, row("Kappa", c.kappa)));
    EXPECT_TRUE(has(h, row("OR (OR=b/c)", c.orv)));
    EXPECT_TRUE(has(h, row("OR 95% CI：", c.ci)));
  }
  // the totals boxes of the first case
  ReportEnv env = env4();
  const PairedForm f = pdzlCompute("10", "20", "5", "15", env);
  const std::vector<std::pair<std::string, std::string>> boxes = {
      {"pdzlEdit3", "30"}, {"pdzlEdit6", "20"}, {"pdzlEdit7", "15"}, {"pdzlEdit8", "35"}, {"pdzlEdit9", "50"}};
  EXPECT_EQ(f.boxes, boxes);
}

TEST(PairedTable, UndefinedValuesPrintDash) {
  struct Case {
    const char *a, *b, *c, *d;
    const char *chi, *kappa, *orv, *ci;
  };
  const std::vector<Case> cases = {
      // kappa by formula in R: 1, 0.393258426966292, 0.393258426966292
      {"5", "0", "0", "7", "-", "1", "-", "-"},     // no discordant pairs
      {"5", "6", "0", "7", "6", "0.3933", "-", "-"},   // c = 0: no ratio
      {"5", "0", "6", "7", "6", "0.3933", "0", "-"},   // b = 0: ratio 0, no interval
      {"0", "0", "0", "0", "-", "-", "-", "-"},     // N = 0
      {"9", "0", "0", "0", "-", "-", "-", "-"},     // Pe = 1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " " + c.b + " " + c.c + " " + c.d);
    ReportEnv env = env4();
    const PairedForm f = pdzlCompute(c.a, c.b, c.c, c.d, env);
    ASSERT_TRUE(f.res.ok);
    const std::string& h = f.res.html;
    EXPECT_TRUE(has(h, row("卡方值", c.chi)));
    EXPECT_TRUE(has(h, row("Kappa", c.kappa)));
    EXPECT_TRUE(has(h, row("OR (OR=b/c)", c.orv)));
    EXPECT_TRUE(has(h, row("OR 95% CI：", c.ci)));
    EXPECT_FALSE(has(h, "nan"));
    EXPECT_FALSE(has(h, "inf"));
    if (std::string(c.chi) == "-") EXPECT_TRUE(has(h, row("α=0.05", "-")));
  }
}

TEST(PairedTable, EqualDiscordantPairs) {
  // b = c = 20: the plain statistic is 0; the corrected one squares
  // |b - c| - 1 = -1 as the page has always done: 1 / 40
  ReportEnv env = env4();
  const PairedForm f = pdzlCompute("3", "20", "20", "4", env);
  EXPECT_TRUE(has(f.res.html, row("卡方值", "0") + row("P(双侧)", "1")));
  EXPECT_TRUE(has(f.res.html, row("卡方值", "0.025")));
}

TEST(PairedTable, RefusedInput) {
  ReportEnv env = env4();
  env.example_note = "<p>note</p>";
  const PairedForm f = pdzlCompute("1", "2", "3", "", env);
  EXPECT_EQ(f.res.message, "请输入有效数值");
  EXPECT_TRUE(f.boxes.empty());
  // a report without rows that takes the note
  EXPECT_TRUE(has(f.res.html, "</tr></table><br><br><p>note</p></table></body></html>"));
  EXPECT_FALSE(has(f.res.html, "卡方值"));
  EXPECT_TRUE(env.example_note.empty());

  ReportEnv env2 = env4();
  const PairedForm g = pdzlCompute("1", "-2", "3", "4", env2);
  EXPECT_EQ(g.res.message, "四格表的数值不能为负数");
  EXPECT_TRUE(g.res.html.empty());
}

// ---------------------------------------------------------------- R x R

TEST(RxrTable, BowkerAndKappa) {
  struct Case {
    const char* what;
    Rows cells;
    const char *df, *s, *p, *kappa;
  };
  const std::vector<Case> cases = {
      // S = 9/7 + 1 = 2.28571428571429, df 2, P 0.31890655732397, kappa 0.694747274529237
      {"empty pair", {{"10", "2", "0"}, {"5", "20", "1"}, {"0", "3", "15"}}, "2", "2.2857", "0.3189",
       "0.6947"},
      // S = 21.015092097445, df 3, P 0.000104519143919377 (also mcnemar.test on
      // the 3 x 3 table), kappa 0.0237910888998381
      {"three pairs", {{"30", "28", "20"}, {"6", "18", "28"}, {"35", "17", "25"}}, "3", "21.0151",
       "0.0001", "0.0238"},
      {"symmetric", {{"4", "2", "3"}, {"2", "5", "1"}, {"3", "1", "6"}}, "3", "0", "1", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CountGrid g = makeGrid(c.cells);
    ReportEnv env = env4();
    const AnalysisResult r = rrCompute(g, env);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_TRUE(has(r.html, row("自由度", c.df)));
    EXPECT_TRUE(has(r.html, row("卡方值", c.s)));
    EXPECT_TRUE(has(r.html, row("P(双侧)", c.p)));
    if (c.kappa) EXPECT_TRUE(has(r.html, row("Kappa", c.kappa)));
  }
}

TEST(RxrTable, TotalsReusedAndUnreadableCellsZero) {
  CountGrid g = makeGrid({{"10", "2", "x"}, {"5", "20", "1"}, {"", "3", "15"}});
  ReportEnv env = env4();
  const AnalysisResult first = rrCompute(g, env);
  ASSERT_TRUE(first.ok);
  ASSERT_EQ(g.cols(), 5);
  ASSERT_EQ(g.rows(), 5);
  EXPECT_EQ(g.at(3, 1), "0");
  EXPECT_EQ(g.at(1, 3), "0");
  EXPECT_EQ(g.at(4, 0), "合计");
  EXPECT_EQ(g.at(0, 4), "合计");
  EXPECT_EQ(g.at(4, 1), "12");
  EXPECT_EQ(g.at(4, 2), "26");
  EXPECT_EQ(g.at(4, 3), "18");
  EXPECT_EQ(g.at(1, 4), "15");
  EXPECT_EQ(g.at(2, 4), "25");
  EXPECT_EQ(g.at(3, 4), "16");
  EXPECT_EQ(g.at(4, 4), "56");
  g.at(1, 1) = "11";   // an edit between two runs: fresh totals in the same lines
  const AnalysisResult second = rrCompute(g, env);
  EXPECT_EQ(g.cols(), 5);
  EXPECT_EQ(g.at(4, 1), "13");
  EXPECT_EQ(g.at(4, 4), "57");
  EXPECT_TRUE(second.ok);
}

TEST(RxrTable, NoPairsNoKappa) {
  // every off-diagonal pair empty: df 0 and no P rows
  CountGrid g = makeGrid({{"4", "0"}, {"0", "5"}});
  ReportEnv env = env4();
  AnalysisResult r = rrCompute(g, env);
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(has(r.html, row("自由度", "0")));
  EXPECT_FALSE(has(r.html, "P(双侧)"));
  EXPECT_FALSE(has(r.html, "α=0.05"));
  EXPECT_TRUE(has(r.html, row("Kappa", "1")));
  // a table of zeros: no kappa
  CountGrid z = makeGrid({{"0", "0"}, {"0", "0"}});
  r = rrCompute(z, env);
  ASSERT_TRUE(r.ok);
  EXPECT_FALSE(has(r.html, "Kappa"));
  // one category: Pe = 1, no kappa
  CountGrid one = makeGrid({{"7"}});
  r = rrCompute(one, env);
  ASSERT_TRUE(r.ok);
  EXPECT_FALSE(has(r.html, "Kappa"));
  // negative counts are refused
  CountGrid neg = makeGrid({{"4", "-1"}, {"2", "5"}});
  r = rrCompute(neg, env);
  EXPECT_EQ(r.message, "列联表的数值不能为负数");
}

// ---------------------------------------------------------------- Cochran's Q

namespace {

Tcolarr columns(const std::vector<std::vector<double>>& cols, std::vector<int> numbers = {}) {
  Tcolarr a;
  for (size_t g = 0; g < cols.size(); ++g) {
    TColumn c;
    c.col = numbers.empty() ? static_cast<int>(g) + 1 : numbers[g];
    c.v = cols[g];
    c.n = c.nonempty = static_cast<int>(c.v.size());
    a.push_back(c);
  }
  return a;
}

}  // namespace

TEST(CochranQ, AgainstR) {
  // rows 1,1,0 / 1,0,0 / 1,1,1 / 0,1,0: Q = 2.66666666666667, P 0.263597138115727
  ReportEnv env = env4();
  AnalysisResult r = cochranQ(columns({{1, 1, 1, 0}, {1, 0, 1, 1}, {0, 0, 1, 0}}, {2, 3, 5}),
                              {"甲", "", ""}, env);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_TRUE(has(r.html, "<tr><td>&nbsp;</td><td>甲</td><td>C3</td><td>C5</td></tr>"));
  EXPECT_TRUE(has(r.html, "<tr><td>1的个数</td><td>3</td><td>3</td><td>1</td></tr>"));
  EXPECT_TRUE(has(r.html, "<tr><td>0的个数</td><td>1</td><td>1</td><td>3</td></tr>"));
  EXPECT_TRUE(has(r.html, "<tr><td>比例(%)</td><td>75</td><td>75</td><td>25</td></tr>"));
  EXPECT_TRUE(has(r.html, "<tr><td>n</td><td colspan=\"3\">4</td></tr>"));
  EXPECT_TRUE(has(r.html, "<tr><td>自由度</td><td colspan=\"3\">2</td></tr>"));
  EXPECT_TRUE(has(r.html, "<tr><td>Cochran Q</td><td colspan=\"3\">2.6667</td></tr>"));
  EXPECT_TRUE(has(r.html, "<tr><td>P(双侧)</td><td colspan=\"3\">0.2636</td></tr>"));
  EXPECT_TRUE(has(r.html, "<tr><td>α=0.05</td><td colspan=\"3\">P>0.05</td></tr>"));

  // the pain-relief data of 20 patients: Q = 8, P 0.0183156388887342
  const std::vector<double> A = {1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0};
  const std::vector<double> B = {0, 1, 1, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0};
  const std::vector<double> C = {1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 1};
  r = cochranQ(columns({A, B, C}), {"止痛药A", "止痛药B", "止痛药C"}, env);
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(has(r.html, "<td colspan=\"3\">8</td>"));
  EXPECT_TRUE(has(r.html, "<tr><td>P(双侧)</td><td colspan=\"3\">0.0183</td></tr>"));
  EXPECT_TRUE(has(r.html, "<tr><td>α=0.01</td><td colspan=\"3\">P>0.01</td></tr>"));
  EXPECT_TRUE(has(r.html, "</table><br><br><br></table></body></html>"));
}

TEST(CochranQ, Refusals) {
  struct Case {
    const char* what;
    std::vector<std::vector<double>> cols;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"no column", {}, ""},
      {"one row", {{1}, {0}, {1}}, ""},
      {"one column", {{1, 0, 1}}, "选择计算列过少"},
      {"a 2", {{1, 0, 1}, {1, 2, 0}}, "只能输入1和0，请检查数据"},
      {"a half", {{1, 0, 0.5}, {1, 1, 0}}, "只能输入1和0，请检查数据"},
      {"rows all alike", {{1, 0, 1}, {1, 0, 1}, {1, 0, 1}}, "每一行的数据全为1或全为0，Cochran Q值无法计算"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ReportEnv env = env4();
    env.example_note = "note";
    const AnalysisResult r = cochranQ(columns(c.cols), std::vector<std::string>(c.cols.size()), env);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(env.example_note, "note");
  }
}
