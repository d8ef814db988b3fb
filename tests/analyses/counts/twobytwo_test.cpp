// The two-by-two report: branch choice, plain and Yates-corrected chi-square,
// expected counts, Fisher rows, odds ratio; the three input formats.
//
// Reference values: R 4.x, with test_dec = 4, p_dec = 4, proc_dec = 2:
//   plain:     chisq.test(matrix(c(a,c,b,d),2), correct = FALSE)$statistic
//   corrected: (abs(a*d-b*c) - n/2)^2 * n / (r1*r2*c1*c2)  (no clamp; equals
//              chisq.test(..., correct = TRUE) whenever |ad-bc| >= n/2)
//   P:         pchisq(<statistic rounded to 4 decimals>, 1, lower.tail = FALSE)
//   expected:  outer(rowSums(m), colSums(m)) / sum(m)
//   Fisher:    see fisher_test.cpp (fisher.test for the one-sided P)
//   OR:        a*d/(b*c); exp(log(OR) -+ 1.96*sqrt(1/a+1/b+1/c+1/d))
#include "analyses/counts/twobytwo.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

// Label and value are wrapped in their closing tags, so a search for the value "5" cannot match
// "5.0128": the whole cell has to agree.
std::string tr(const std::string& l, const std::string& v) {
  return "<tr><td>" + l + "</td><td>" + v + "</td></tr>";
}

// The six rows are joined without gaps, so a single search also proves that they stand next to
// each other in the report. The tag after the title keeps 卡方检验 apart from 卡方检验(校正). Degrees of
// freedom are fixed at 1, as for any two-by-two table.
std::string block(const std::string& title, const std::string& chi, const std::string& p,
                  const std::string& d05, const std::string& d01) {
  return "<tr><td colspan=\"2\">" + title + "</td></tr>" + tr("自由度", "1") + tr("卡方值", chi) +
         tr("P(双侧)", p) + tr("α=0.05", d05) + tr("α=0.01", d01);
}

// Compares the report byte for byte, so a change in markup, row order or note placement fails here
// even when the numbers hold. Plain chi-square: (12*15 - 8*5)^2 * 40 / (20*20*17*23) = 5.0128.
// Corrected: (140 - 20)^2 * 40 / 156400 = 3.6829.
TEST(TwoByTwo, FullReportOfTheWorkedTable) {
  ReportEnv env;
  env.example_note = "<p>例</p>";
  // Read before the call because sgbkf changes env; the expected text then does not depend on the
  // state the call leaves behind.
  const std::string head = env.html_head();
  const AnalysisResult r = sgbkf(12, 8, 5, 15, env);
  ASSERT_TRUE(r.ok);
  // n = 40 lies exactly on the n≥40 limit, and the smallest expected count is 20*17/40 = 8.5, so
  // the plain block precedes the corrected one.
  const std::string want =
      head + ReportEnv::table_open_99() +
      block("卡方检验", "5.0128", "0.0252", "P<0.05", "P>0.01") +
      block("卡方检验(校正)", "3.6829", "0.055", "P>0.05", "P>0.01") +
      "<tr><td colspan=\"2\">Ta=8.5&nbsp; Tb=11.5<br> Tc=8.5&nbsp; Td=11.5<br> n=40，n≥40，"
      "min(T)≥5<br> *建议卡方取非校正值</td></tr>" +
      tr("Fisher(双侧)P", "0.0536") + tr("Fisher(单侧)P", "0.0268") + tr("OR", "4.5") +
      tr("OR 95% CI", "1.1656-17.3729") + "</tr></table><br><br><p>例</p></table></body></html>";
  EXPECT_EQ(r.html, want);
  // The note is used up by the report that prints it, so a later report from the same env does not
  // repeat it.
  EXPECT_TRUE(env.example_note.empty());
}

// One table with the text its report must and must not hold. The pieces in `has` must follow the
// order of the report, because each is searched for behind the one before.
struct Case {
  long double a, b, c, d;
  std::vector<std::string> has;      // text pieces, in this order
  // Searched for in the whole report. Tables without a chi-square result list 卡方值 here and not
  // 卡方检验, since the Fisher advice still prints that title.
  std::vector<std::string> hasNot;
};

// The tables sit on and around the branch limits. For 2, 38, 8, 32 the smallest expected count is
// 40*10/80 = 5; for 1, 39, 7, 33 it is 40*8/80 = 4, which swaps the two blocks. The correction is
// squared without a clamp: 10, 10, 10, 10 gives (0 - 20)^2 * 40 / 20^4 = 0.1, while 5, 15, 6, 14
// has |ad-bc| = n/2 = 20 and gives 0.
const std::vector<Case>& cases() {
  static const std::vector<Case> k = {
      // min(T) exactly 5: plain first
      {2, 38, 8, 32,
       {block("卡方检验", "4.1143", "0.0425", "P<0.05", "P>0.01"),
        block("卡方检验(校正)", "2.8571", "0.091", "P>0.05", "P>0.01"),
        "Ta=5&nbsp; Tb=35<br> Tc=5&nbsp; Td=35<br> n=80，n≥40，min(T)≥5<br> *建议卡方取非校正值",
        tr("Fisher(双侧)P", "0.0872"), tr("Fisher(单侧)P", "0.0436"), tr("OR", "0.2105"),
        tr("OR 95% CI", "0.0417-1.0631")},
       {}},
      // 1 <= min(T) < 5: corrected first
      {1, 39, 7, 33,
       {block("卡方检验(校正)", "3.4722", "0.0624", "P>0.05", "P>0.01"),
        block("卡方检验", "5", "0.0253", "P<0.05", "P>0.01"),
        "Ta=4&nbsp; Tb=36<br> Tc=4&nbsp; Td=36<br> n=80，n≥40，1≤min(T)<5<br> *建议卡方取Yates校正值",
        tr("Fisher(双侧)P", "0.0568"), tr("Fisher(单侧)P", "0.0284"), tr("OR", "0.1209"),
        tr("OR 95% CI", "0.0141-1.0336")},
       {}},
      {1, 29, 3, 17,
       {block("卡方检验(校正)", "0.9171", "0.3382", "P>0.05", "P>0.01"),
        block("卡方检验", "2.2192", "0.1363", "P>0.05", "P>0.01"), "Ta=2.4&nbsp; Tb=27.6<br> Tc=1.6",
        tr("Fisher(双侧)P", "0.2885"), tr("Fisher(单侧)P", "0.1695")},
       {}},
      // |ad - bc| < n/2: the corrected statistic is positive, not 0
      {10, 10, 10, 10,
       {block("卡方检验", "0", "1", "P>0.05", "P>0.01"),
        block("卡方检验(校正)", "0.1", "0.7518", "P>0.05", "P>0.01"), tr("Fisher(双侧)P", "1"),
        tr("Fisher(单侧)P", "0.6238"), tr("OR", "1"), tr("OR 95% CI", "0.2895-3.4543")},
       {}},
      {5, 15, 6, 14,
       {block("卡方检验", "0.1254", "0.7232", "P>0.05", "P>0.01"),
        block("卡方检验(校正)", "0", "1", "P>0.05", "P>0.01"), tr("Fisher(单侧)P", "0.5")},
       {}},
      {40, 60, 20, 80,
       {block("卡方检验", "9.5238", "0.002", "P<0.05", "P<0.01"),
        block("卡方检验(校正)", "8.5952", "0.0034", "P<0.05", "P<0.01"), tr("OR", "2.6667"),
        tr("OR 95% CI", "1.4166-5.0199")},
       {}},
      // n < 40: Fisher advice with the n note only
      {1, 9, 11, 3,
       {"<tr><td colspan=\"2\">卡方检验</td></tr><tr><td colspan=\"2\">Ta=5&nbsp; Tb=5<br> "
        "Tc=7&nbsp; Td=7</td></tr><tr><td colspan=\"2\"><font color=\"blue\">n=24，n<40</font><br> "
        "</td></tr><tr><td colspan=\"2\"><font color=\"blue\">请使用Fisher精确检验法检验</font></td></tr>",
        tr("Fisher(双侧)P", "0.0028"), tr("Fisher(单侧)P", "0.0014"), tr("OR", "0.0303"),
        tr("OR 95% CI", "0.0027-0.3437")},
       {"卡方值", "自由度"}},
      // both notes in one cell; a zero row: no odds-ratio rows
      {0, 0, 3, 4,
       {"Ta=0&nbsp; Tb=0<br> Tc=3&nbsp; Td=4",
        "<tr><td colspan=\"2\"><font color=\"blue\">n=7，n<40</font><br> <font "
        "color=\"blue\">min(T)<1</font></td></tr>",
        tr("Fisher(双侧)P", "1"), tr("Fisher(单侧)P", "1")},
       {"卡方值", "OR"}},
      // n >= 40 with min(T) < 1: the min(T) note alone
      {1, 20, 0, 30,
       {"Ta=0.41&nbsp; Tb=20.59<br> Tc=0.59&nbsp; Td=29.41",
        "<tr><td colspan=\"2\"><font color=\"blue\">min(T)<1</font></td></tr>",
        tr("Fisher(双侧)P", "0.4118")},
       {"卡方值", "n<40", "OR"}},
      // a*d = 0 with b*c != 0: OR 0 and no interval
      {0, 10, 5, 5, {tr("Fisher(双侧)P", "0.0325"), tr("OR", "0"), tr("OR 95% CI", "-")}, {"inf", "nan"}},
      // non-integer cells: chi-square from the cells, Fisher from 3, 18, 10, 10
      {2.5, 17.5, 10, 10,
       {block("卡方检验", "6.5455", "0.0105", "P<0.05", "P>0.01"),
        block("卡方检验(校正)", "4.9164", "0.0266", "P<0.05", "P>0.01"),
        "Ta=6.25&nbsp; Tb=13.75", tr("Fisher(双侧)P", "0.0203"), tr("Fisher(单侧)P", "0.0161"),
        tr("OR", "0.1429"), tr("OR 95% CI", "0.0292-0.6997")},
       {}},
      // n = 1014 gets the Fisher rows, n = 1015 none
      {500, 7, 6, 501,
       {block("卡方检验", "962.6704", "0", "P<0.05", "P<0.01"), tr("Fisher(双侧)P", "0"),
        tr("Fisher(单侧)P", "0"), tr("OR", "5964.2857"), tr("OR 95% CI", "1990.3881-17872.2454")},
       {}},
      {500, 7, 6, 502, {"卡方检验"}, {"Fisher"}},
      // P that rounds to the level: 0.05498 -> 0.055 here; 3.6667 -> 0.0555
      {30, 20, 25, 35,
       {block("卡方检验", "3.6667", "0.0555", "P>0.05", "P>0.01"),
        block("卡方检验(校正)", "2.97", "0.0848", "P>0.05", "P>0.01"), tr("OR", "2.1"),
        tr("OR 95% CI", "0.9783-4.508")},
       {}},
  };
  return k;
}

TEST(TwoByTwo, RowsMatchReference) {
  for (const auto& k : cases()) {
    SCOPED_TRACE(::testing::Message() << (double)k.a << "," << (double)k.b << "," << (double)k.c
                                      << "," << (double)k.d);
    // A fresh env for each table keeps one report's changes to it out of the next, and its default
    // decimals are the ones the reference values assume.
    ReportEnv env;
    const AnalysisResult r = sgbkf(k.a, k.b, k.c, k.d, env);
    // A refused table ends the whole test here, so the tables after it are not checked in that
    // run.
    ASSERT_TRUE(r.ok);
    size_t pos = 0;
    for (const auto& piece : k.has) {
      const size_t at = r.html.find(piece, pos);
      EXPECT_NE(at, std::string::npos) << "missing or out of order: " << piece << "\n" << r.html;
      // Moves past the match so that the next piece must come later. After a miss pos stays put:
      // adding to npos would wrap round to a small offset and spoil the order check for the
      // remaining pieces.
      if (at != std::string::npos) pos = at + piece.size();
    }
    for (const auto& piece : k.hasNot) EXPECT_EQ(r.html.find(piece), std::string::npos) << piece;
    // Catches a negative zero printed as the end of a cell or line; a value such as -0.5 does not
    // match.
    EXPECT_EQ(r.html.find("-0<"), std::string::npos);
  }
}

TEST(TwoByTwo, DecimalsFollowTheSettings) {
  ReportEnv env;
  // The order is test statistic, P value, expected counts: chi-square gets 2 decimals, P gets 3
  // and the expected counts 1.
  env.dec = {2, 3, 1};
  const AnalysisResult r = sgbkf(13, 12, 3, 27, env);
  // chi 11.66105769 -> 11.66, P = pchisq(11.66, 1, lower = FALSE) = 0.000639 -> 0.001
  EXPECT_NE(r.html.find(tr("卡方值", "11.66") + tr("P(双侧)", "0.001")), std::string::npos);
  // Ta = 25*16/55 = 7.27, shown as 7.3 under the third setting.
  EXPECT_NE(r.html.find("Ta=7.3&nbsp; Tb=17.7<br> Tc=8.7&nbsp; Td=21.3"), std::string::npos);
  // The odds ratio 13*27/(12*3) = 9.75 and its interval take the first setting, two decimals.
  EXPECT_NE(r.html.find(tr("OR", "9.75") + tr("OR 95% CI", "2.34-40.65")), std::string::npos);
}

// A refusal gives a message and no html. The -0.5 row shows that a negative fraction is refused as
// well, not rounded to a zero cell first.
TEST(TwoByTwo, RefusesNegativeAndEmptyTables) {
  struct Bad {
    long double a, b, c, d;
    const char* msg;
  } bad[] = {{-1, 5, 3, 2, "四格表的数值不能为负数"},
             {1, 5, 3, -0.5, "四格表的数值不能为负数"},
             {0, 0, 0, 0, "四格表的数值不能全为0"}};
  for (const auto& k : bad) {
    ReportEnv env;
    env.example_note = "n";
    const AnalysisResult r = sgbkf(k.a, k.b, k.c, k.d, env);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, k.msg);
    EXPECT_TRUE(r.html.empty());
    EXPECT_EQ(env.example_note, "n");   // stays pending
  }
}

// The last argument is the number of decimals for the interval text. Exact comparison of the ratio
// works because 180/40 = 4.5 has an exact binary form. A zero in a or in d makes the ratio 0,
// whose logarithm does not exist, so "-" stands in for the interval.
TEST(OddsRatio, IntervalAndDegenerateTables) {
  Torrec r = jsor(12, 8, 5, 15, 4);
  EXPECT_EQ(r.orval, 4.5L);
  EXPECT_EQ(r.orci, "1.1656-17.3729");
  r = jsor(0, 8, 5, 15, 4);
  EXPECT_EQ(r.orval, 0.0L);
  EXPECT_EQ(r.orci, "-");
  r = jsor(3, 8, 5, 0, 4);
  EXPECT_EQ(r.orval, 0.0L);
  EXPECT_EQ(r.orci, "-");
}

// ---- input formats ----

using Boxes = std::vector<std::pair<std::string, std::string>>;

TEST(TwoByTwoForms, CellsTab) {
  ReportEnv env;
  TwoByTwoForm f = sgbgsCompute("12", "8", " 5", "15", env);
  EXPECT_TRUE(f.res.ok);
  // The boxes are the margins: rows 12+8 and 5+15, columns 12+5 and 8+15, then the total. The
  // comparison covers their order too. The blank in " 5" is accepted.
  EXPECT_EQ(f.boxes, (Boxes{{"sgbgsEdit3", "20"}, {"sgbgsEdit6", "20"}, {"sgbgsEdit7", "17"},
                            {"sgbgsEdit8", "23"}, {"sgbgsEdit9", "40"}}));
  EXPECT_NE(f.res.html.find(tr("卡方值", "5.0128")), std::string::npos);
  f = sgbgsCompute("0.1", "0.2", "1", "2", env);
  // In binary floating point 0.1 + 0.2 is not exactly 0.3; the box must not show the stray digits.
  EXPECT_EQ(f.boxes[0].second, "0.3");
  // C's strtod reads "inf", "nan" and "0x10" as numbers, yet the form must refuse them. A refusal
  // also leaves the box list empty.
  for (const char* bad : {"", "a", "1,5", "inf", "nan", "0x10"}) {
    f = sgbgsCompute("1", bad, "3", "4", env);
    EXPECT_FALSE(f.res.ok);
    EXPECT_EQ(f.res.message, "请输入有效数值") << bad;
    EXPECT_TRUE(f.boxes.empty());
  }
}

TEST(TwoByTwoForms, EventCountsTab) {
  ReportEnv env;
  // 50 cases with 20 events, 40 with 10
  TwoByTwoForm f = fssgsCompute("50", "20", "40", "10", env);
  EXPECT_TRUE(f.res.ok);
  // Non-events 50-20 and 40-10 come first, then the total, all events and all non-events.
  EXPECT_EQ(f.boxes, (Boxes{{"fssgsEdit3", "30"}, {"fssgsEdit6", "30"}, {"fssgsEdit7", "90"},
                            {"fssgsEdit8", "30"}, {"fssgsEdit9", "60"}}));
  // cells 20, 30, 10, 30: R chisq.test(matrix(c(20,10,30,30),2), correct=FALSE) = 2.25
  EXPECT_NE(f.res.html.find(tr("卡方值", "2.25")), std::string::npos);
  EXPECT_NE(f.res.html.find(tr("Fisher(双侧)P", "0.1779")), std::string::npos);
  // events equal to the sample size pass
  f = fssgsCompute("10", "10", "40", "5", env);
  // Ten events in ten cases leave a cell of 0, which is a valid table; eleven would leave -1 and
  // are stopped earlier with a message of their own.
  EXPECT_TRUE(f.res.ok);
  f = fssgsCompute("10", "11", "40", "5", env);
  EXPECT_EQ(f.res.message, "发生数大于样本数");
  EXPECT_TRUE(f.boxes.empty());
  f = fssgsCompute("10", "1", "x", "5", env);
  EXPECT_EQ(f.res.message, "请输入有效数值");
  // negative counts reach the report, which refuses them
  f = fssgsCompute("10", "-1", "40", "5", env);
  EXPECT_EQ(f.res.message, "四格表的数值不能为负数");
  // Zero events do not exceed a zero sample size, so this input passes the form's check and is
  // refused by the report.
  f = fssgsCompute("0", "0", "0", "0", env);
  EXPECT_EQ(f.res.message, "四格表的数值不能全为0");
}

TEST(TwoByTwoForms, RatesTab) {
  ReportEnv env;
  // 50 % of 25 = 12.5 -> 13 events; 10 % of 30 = 3
  TwoByTwoForm f = fslgsCompute("25", "50", "30", "10", env);
  EXPECT_TRUE(f.res.ok);
  // The order differs from the box numbers: events of both groups, then non-events 25-13 and 30-3,
  // the total, and the two column sums.
  EXPECT_EQ(f.boxes, (Boxes{{"fslgsEdit3", "13"}, {"fslgsEdit7", "3"}, {"fslgsEdit4", "12"},
                            {"fslgsEdit8", "27"}, {"fslgsEdit9", "55"}, {"fslgsEdit10", "16"},
                            {"fslgsEdit11", "39"}}));
  // cells 13, 12, 3, 27: R chisq.test(matrix(c(13,3,12,27),2), correct=FALSE) 11.66105769
  EXPECT_NE(f.res.html.find(tr("卡方值", "11.6611")), std::string::npos);
  f = fslgsCompute("25", "100", "30", "10", env);
  EXPECT_TRUE(f.res.ok);
  // half events round up although the binary product lies just below the half
  for (const auto& [N, p, x] : std::vector<std::tuple<const char*, const char*, const char*>>{
           {"1000", "8.15", "82"}, {"1000", "16.05", "161"}, {"1000", "32.35", "324"},
           {"1000", "64.45", "645"}, {"1000", "64.95", "650"}, {"500", "0.7", "4"},
           {"30", "1.15", "0"}, {"6", "75", "5"}}) {
    f = fslgsCompute(N, p, "30", "10", env);
    // Stops the test before boxes[0] is read from an empty list, which is what a refused input
    // returns.
    ASSERT_FALSE(f.boxes.empty());
    // The first box holds the first group's events. 8.15 % of 1000 is 81.5 and gives 82, 0.7 % of
    // 500 is 3.5 and gives 4, while 1.15 % of 30 is 0.345 and gives 0.
    EXPECT_EQ(f.boxes[0].second, x) << p << " % of " << N;
  }
  // The limit is exact: 100 passes above, and the smallest excess tried here is refused.
  f = fslgsCompute("25", "100.01", "30", "10", env);
  EXPECT_EQ(f.res.message, "发生率大于100");
  // An empty rate is refused as no number; it is not read as 0 %.
  f = fslgsCompute("25", "", "30", "10", env);
  EXPECT_EQ(f.res.message, "请输入有效数值");
}

}  // namespace
