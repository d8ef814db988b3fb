// Survival analysis: the Kaplan-Meier estimate, the life table and the
// log-rank and Breslow comparison of groups, checked against R.
#include "analyses/relations/survival.h"
#include "app/core/stop.h"
#include "support/columns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using survival::Result;

TColumnS cols(int c, const std::vector<std::string>& v) {
  TColumnS t;
  t.col = c;
  t.n = t.nonempty = static_cast<int>(v.size());
  t.v = v;
  return t;
}

// The cell texts of the body rows of the table whose title cell holds `title`
// (the title row and the header row are skipped).
std::vector<std::vector<std::string>> tableRows(const std::string& html, const std::string& title) {
  std::vector<std::vector<std::string>> rows;
  size_t at = html.find(">" + title + "</td>");
  if (at == std::string::npos) return rows;
  const size_t end = html.find("</table>", at);
  at = html.find("</tr>", at);            // end of the title row
  at = html.find("</tr>", at + 5);        // end of the header row
  while (true) {
    const size_t open = html.find("<tr>", at);
    if (open == std::string::npos || open > end) break;
    const size_t close = html.find("</tr>", open);
    std::vector<std::string> cells;
    size_t p = open;
    while (true) {
      const size_t a = html.find("<td", p);
      if (a == std::string::npos || a > close) break;
      const size_t b = html.find('>', a) + 1;
      const size_t e = html.find("</td>", b);
      cells.push_back(html.substr(b, e - b));
      p = e;
    }
    rows.push_back(cells);
    at = close;
  }
  return rows;
}

double num(const std::string& s) { return std::stod(s); }

ReportEnv env10() {
  ReportEnv env;
  env.dec.test_dec = 10;
  return env;
}

// ---- Kaplan-Meier ---------------------------------------------------------

// Twelve subjects with tied deaths, a censoring at a death time and a last
// censored subject.
const std::vector<double> kTimes{5, 5, 5, 8, 10, 12, 12, 15, 20, 22, 3, 9};
const std::vector<double> kOutcome{1, 0, 1, 1, 0, 1, 1, 0, 1, 0, 1, 1};

// R 4.x, survival::survfit(Surv(t, s) ~ 1, conf.type = "log-log",
// conf.int = 2 * pnorm(1.96) - 1) on kTimes / kOutcome: at each death time
// n.risk, surv, surv * std.err, lower, upper.
struct KmRef {
  double time, nrisk, surv, se, lower, upper;
};
const KmRef kKmRef[] = {
    {3, 12, 0.916666666666667, 0.0797855923130282, 0.5389651787965242, 0.987826001318102},
    {5, 11, 0.75, 0.125, 0.4084082821997693, 0.911722164281711},
    {8, 8, 0.65625, 0.1401903003509872, 0.3204049765583103, 0.855659670988693},
    {9, 7, 0.5625, 0.1482317653203928, 0.2436753073212147, 0.790994818176260},
    {12, 5, 0.3375, 0.1519791309686958, 0.0864718219453291, 0.617571599347524},
    {20, 2, 0.16875, 0.1414662338245420, 0.0113306754825946, 0.493285460581757},
};

void expectKmMatchesR(const std::string& html) {
  const auto sum = tableRows(html, "生存分析汇总表");
  const auto calc = tableRows(html, "生存分析计算表");
  ASSERT_EQ(sum.size(), calc.size());
  size_t k = 0;
  for (size_t i = 0; i < calc.size(); ++i) {
    ASSERT_EQ(calc[i].size(), 7u);
    if (num(sum[i][2]) == 0) {
      // A censored row keeps the rate of the row before it.
      ASSERT_GT(i, 0u);
      EXPECT_EQ(calc[i][4], calc[i - 1][4]) << "row " << i + 1;
      continue;
    }
    ASSERT_LT(k, std::size(kKmRef));
    const KmRef& r = kKmRef[k++];
    SCOPED_TRACE("time " + sum[i][1]);
    EXPECT_EQ(num(sum[i][1]), r.time);
    EXPECT_EQ(num(sum[i][4]), r.nrisk);
    EXPECT_NEAR(num(calc[i][4]), r.surv, 1e-10);
    EXPECT_NEAR(num(calc[i][5]), r.se, 1e-10);
    const std::string ci = calc[i][6];
    const size_t dash = ci.find('-');
    EXPECT_NEAR(num(ci.substr(0, dash)), r.lower, 1e-10);
    EXPECT_NEAR(num(ci.substr(dash + 1)), r.upper, 1e-10);
  }
  EXPECT_EQ(k, std::size(kKmRef));
}

TEST(KaplanMeier, RawLayoutMatchesSurvfit) {
  ReportEnv env = env10();
  const Result r = survival::kaplanMeier({dataColumn(1, kTimes), dataColumn(2, kOutcome)}, false, false, env);
  ASSERT_TRUE(r.ok);
  expectKmMatchesR(r.html);
  // Deaths row before the censored row of the same time (5: two deaths, one
  // censored).
  const auto sum = tableRows(r.html, "生存分析汇总表");
  EXPECT_EQ(sum[1], (std::vector<std::string>{"2", "5", "2", "0", "11"}));
  EXPECT_EQ(sum[2], (std::vector<std::string>{"3", "5", "0", "1", "9"}));
}

TEST(KaplanMeier, SummarisedLayoutMatchesSurvfit) {
  // The same subjects, one row per time and kind, out of order; equal
  // times on separate rows stay separate rows.
  const std::vector<double> t{12, 5, 3, 8, 5, 9, 10, 15, 20, 22};
  const std::vector<double> d{2, 2, 1, 1, 0, 1, 0, 0, 1, 0};
  const std::vector<double> c{0, 0, 0, 0, 1, 0, 1, 1, 0, 1};
  ReportEnv env = env10();
  const Result r = survival::kaplanMeier({dataColumn(1, t), dataColumn(2, d), dataColumn(3, c)}, true, false, env);
  ASSERT_TRUE(r.ok);
  expectKmMatchesR(r.html);
}

TEST(KaplanMeier, EdgeRowsOfTheEstimate) {
  // R survfit (as above) on times 2, 4, 4, 6 with outcomes 1, 0, 1, 1:
  // surv 0.75 / 0.5, lower 0.1279374102398476 / 0.0578428000538664; the last
  // subject dies, so S = 0 with its Greenwood term skipped: SE 0, limits 0.
  ReportEnv env = env10();
  Result r = survival::kaplanMeier({dataColumn(1, {6, 4, 4, 2}), dataColumn(2, {1, 0, 1, 1})}, false, false, env);
  ASSERT_TRUE(r.ok);
  auto calc = tableRows(r.html, "生存分析计算表");
  ASSERT_EQ(calc.size(), 4u);
  EXPECT_NEAR(num(calc[0][6].substr(0, calc[0][6].find('-'))), 0.1279374102398476, 1e-10);
  EXPECT_NEAR(num(calc[1][6].substr(0, calc[1][6].find('-'))), 0.0578428000538664, 1e-10);
  EXPECT_EQ(calc[3], (std::vector<std::string>{"4", "6", "1", "0", "0", "0", "0-0"}));

  // A censored row before any death: S = 1, SE = 0, the interval 1-1.  A
  // trailing row without anyone at risk: q and p undefined, S held.
  env = ReportEnv{};
  r = survival::kaplanMeier({dataColumn(1, {1, 4, 7, 9}), dataColumn(2, {0, 1, 1, 0}), dataColumn(3, {2, 0, 3, 0})},
                            true, false, env);
  ASSERT_TRUE(r.ok);
  calc = tableRows(r.html, "生存分析计算表");
  ASSERT_EQ(calc.size(), 4u);
  EXPECT_EQ(calc[0], (std::vector<std::string>{"1", "1", "0", "1", "1", "0", "1-1"}));
  EXPECT_EQ(calc[2][4], "0.6");
  EXPECT_EQ(calc[3][2], "-");
  EXPECT_EQ(calc[3][3], "-");
  EXPECT_EQ(calc[3][4], "0.6");
  EXPECT_EQ(calc[3][6], calc[2][6]);
  EXPECT_EQ(r.html.find("nan"), std::string::npos);
}

TEST(KaplanMeier, GroupingOfRawTimes) {
  ReportEnv env;
  // 5, 5, 5 with outcomes 1, 0, 1: one deaths row (5, 2, 0) at risk 3, then
  // the censored row (5, 0, 1) at risk 1.
  Result r = survival::kaplanMeier({dataColumn(1, {5, 5, 5}), dataColumn(2, {1, 0, 1})}, false, false, env);
  ASSERT_TRUE(r.ok);
  auto sum = tableRows(r.html, "生存分析汇总表");
  ASSERT_EQ(sum.size(), 2u);
  EXPECT_EQ(sum[0], (std::vector<std::string>{"1", "5", "2", "0", "3"}));
  EXPECT_EQ(sum[1], (std::vector<std::string>{"2", "5", "0", "1", "1"}));

  // Times that differ beyond the tenth decimal are one time; the first met
  // is shown.
  r = survival::kaplanMeier({dataColumn(1, {2.00000000001, 2, 3}), dataColumn(2, {1, 1, 1})}, false, false, env);
  sum = tableRows(r.html, "生存分析汇总表");
  ASSERT_EQ(sum.size(), 2u);
  EXPECT_EQ(sum[0], (std::vector<std::string>{"1", "2.00000000001", "2", "0", "3"}));
  // A half of the 10th decimal rounds up to meet the next value; large
  // times group the same way.
  r = survival::kaplanMeier({dataColumn(1, {2.00000000005, 2.0000000001, 123456.00000000004, 123456}),
                             dataColumn(2, {1, 1, 1, 0})},
                            false, false, env);
  sum = tableRows(r.html, "生存分析汇总表");
  ASSERT_EQ(sum.size(), 3u);
  EXPECT_EQ(sum[0][2], "2");
  EXPECT_EQ(sum[1], (std::vector<std::string>{"2", "123456", "1", "0", "2"}));

  // A third ticked column with more values adds no subjects at time 0.
  r = survival::kaplanMeier({dataColumn(1, {3, 4}), dataColumn(2, {1, 0}), dataColumn(5, {1, 2, 3, 4})}, false, false,
                            env);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(tableRows(r.html, "生存分析汇总表").size(), 2u);
}

// Many subjects whose times meet at 10 decimals in every way (equal,
// apart beyond the tenth decimal, on a half of it, negative, large, zero
// with either sign) in random order: the rows are those of grouping the
// times by their value rounded to 10 decimals in order of first appearance,
// each group shown with its first time, and ordering the groups by time.
TEST(KaplanMeier, GroupsOfManyNearTimesFollowTheirFirstAppearance) {
  std::mt19937 gen(41);
  const double bases[] = {0.0, -0.0, 1.5, 2.0, -3.25, 7.0, 123456.0, 98765.4321, 0.0001};
  const double offsets[] = {0, 1e-11, -1e-11, 4e-11, 5e-11, -5e-11, 1e-10, 3e-9};
  for (int trial = 0; trial < 20; ++trial) {
    const int n = 50 + trial * 40;
    std::vector<double> t(n), o(n);
    for (int j = 0; j < n; ++j) {
      t[j] = bases[gen() % std::size(bases)] + offsets[gen() % std::size(offsets)] * (1 + gen() % 3);
      o[j] = gen() % 3 == 0 ? 0 : 1;
    }
    // The reference grouping: a table of keys in order of first appearance.
    struct Group {
      double t;
      int d = 0, c = 0;
    };
    std::vector<Group> groups;
    std::map<long double, size_t> slot;
    for (int j = 0; j < n; ++j) {
      long double key = RoundFloat(10, t[j]);
      if (key == 0) key = 0;   // -0 and 0 are one time
      const auto [it, fresh] = slot.try_emplace(key, groups.size());
      if (fresh) groups.push_back({t[j]});
      (o[j] == 1 ? groups[it->second].d : groups[it->second].c) += 1;
    }
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.t < b.t; });
    std::vector<std::vector<std::string>> want;
    for (const Group& g : groups) {
      if (g.d > 0) want.push_back({numtext(g.t), std::to_string(g.d), "0"});
      if (g.c > 0) want.push_back({numtext(g.t), "0", std::to_string(g.c)});
    }
    ReportEnv env;
    const Result r = survival::kaplanMeier({dataColumn(1, t), dataColumn(2, o)}, false, false, env);
    ASSERT_TRUE(r.ok);
    const auto sum = tableRows(r.html, "生存分析汇总表");
    ASSERT_EQ(sum.size(), want.size()) << trial;
    for (size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE("trial " + std::to_string(trial) + " row " + std::to_string(i));
      EXPECT_EQ(std::vector<std::string>(sum[i].begin() + 1, sum[i].begin() + 4), want[i]);
    }
  }
}

TEST(KaplanMeier, StepCurve) {
  // Rows at 4 (S = 0.8) and 7 (S = 0.6).
  ReportEnv env;
  const Result r =
      survival::kaplanMeier({dataColumn(1, {4, 7}), dataColumn(2, {1, 1}), dataColumn(3, {0, 3})}, true, true, env);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.chart.curves.size(), 1u);
  const std::vector<std::pair<double, double>> want{{0, 1}, {4, 1}, {4, 0.8}, {7, 0.8}, {7, 0.6}};
  ASSERT_EQ(r.chart.curves[0].points.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_DOUBLE_EQ(r.chart.curves[0].points[i].first, want[i].first);
    EXPECT_NEAR(r.chart.curves[0].points[i].second, want[i].second, 1e-15);
  }
  EXPECT_NE(r.html.find("</table><br>已生成统计图<br><br></table></body></html>"), std::string::npos);
}

TEST(KaplanMeier, Refusals) {
  struct Case {
    const char* what;
    Tcolarr arr;
    bool summarised;
    std::string message;
  };
  const std::vector<Case> cases{
      {"counts differ", {dataColumn(1, {1, 2, 3}), dataColumn(2, {1, 0})}, false, "资料数据缺失"},
      {"one usable column", {dataColumn(1, {1, 2, 3})}, false, "资料数据缺失"},
      {"outcome 2", {dataColumn(1, {1, 2, 3}), dataColumn(2, {1, 2, 0})}, false, "删失数据有误，只能为1或0"},
      {"outcome 0.5", {dataColumn(1, {1, 2}), dataColumn(2, {0.5, 1})}, false, "删失数据有误，只能为1或0"},
      {"negative deaths",
       {dataColumn(1, {1, 2}), dataColumn(2, {1, -1}), dataColumn(3, {0, 0})},
       true,
       "第2行(-1,0)死亡数和删失数不能为负数"},
  };
  for (const auto& c : cases) {
    ReportEnv env;
    env.example_note = "note";
    const Result r = survival::kaplanMeier(c.arr, c.summarised, true, env);
    EXPECT_FALSE(r.ok) << c.what;
    ASSERT_EQ(r.messages.size(), 1u) << c.what;
    EXPECT_EQ(r.messages[0], c.message) << c.what;
    EXPECT_EQ(env.example_note, "note") << c.what;   // stays pending
  }
  ReportEnv env;
  const Result none = survival::kaplanMeier({}, false, true, env);
  EXPECT_FALSE(none.ok);
  EXPECT_TRUE(none.messages.empty());
}

// ---- Life table -----------------------------------------------------------

TEST(LifeTable, MatchesTheActuarialFormulas) {
  // R: n <- rev(cumsum(rev(d + c))); ne <- n - c/2; S <- cumprod(1 - d/ne);
  // SE <- S * sqrt(cumsum(d / ((ne - d) * ne))); v <- 1.96 * SE / (S * abs(log(S)));
  // limits exp(-exp(log(-log(S)) -/+ v)) for d = 10, 8, 5, 3, 2 and
  // c = 2, 3, 4, 1, 5.
  const double ne[] = {42, 29.5, 18, 10.5, 4.5};
  const double S[] = {0.761904761904762, 0.555286521388216, 0.401040265447045, 0.286457332462175,
                      0.159142962478986};
  const double SE[] = {0.0657205294611766, 0.0786349220905350, 0.0816206310910396,
                       0.0807771880927411, 0.0807239772692226};
  const double lo[] = {0.6026767054790906, 0.3894789536701208, 0.2432027072191201,
                       0.1429564037976252, 0.0425592896650235};
  const double up[] = {0.864128201264867, 0.692808292454692, 0.554069242882450, 0.447774363734664,
                       0.342983342757004};
  ReportEnv env = env10();
  env.example_note = "<p>note</p>";
  const Result r = survival::lifeTable({cols(1, {"0~", "1~", "2~", "3~", "4~"}),
                                        cols(2, {"10", "8", "5", "3", "2"}),
                                        cols(3, {"2", "3", "4", "1", "5"})},
                                       true, env);
  ASSERT_TRUE(r.ok);
  const auto sum = tableRows(r.html, "生存分析汇总表");
  const auto calc = tableRows(r.html, "生存分析计算表");
  ASSERT_EQ(calc.size(), 5u);
  EXPECT_EQ(sum[0], (std::vector<std::string>{"1", "0~", "10", "2", "43", "42"}));
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(num(sum[i][5]), ne[i]);
    EXPECT_NEAR(num(calc[i][4]), S[i], 1e-10);
    EXPECT_NEAR(num(calc[i][5]), SE[i], 1e-10);
    const size_t dash = calc[i][6].find('-');
    EXPECT_NEAR(num(calc[i][6].substr(0, dash)), lo[i], 1e-10);
    EXPECT_NEAR(num(calc[i][6].substr(dash + 1)), up[i], 1e-10);
  }
  // The curve: (0, 1) then (i, S_i), each interval's label under its point.
  ASSERT_EQ(r.chart.curves.size(), 1u);
  const auto& pts = r.chart.curves[0].points;
  ASSERT_EQ(pts.size(), 6u);
  EXPECT_EQ(pts[0], std::make_pair(0.0, 1.0));
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(pts[i + 1].first, static_cast<double>(i + 1));
    EXPECT_NEAR(pts[i + 1].second, S[i], 1e-14);
  }
  EXPECT_EQ(r.chart.axisLabels, (std::vector<std::string>{"0~", "1~", "2~", "3~", "4~"}));
  EXPECT_NE(r.html.find("已生成统计图<br><br><p>note</p></table></body></html>"), std::string::npos);
  EXPECT_TRUE(env.example_note.empty());
}

TEST(LifeTable, SheetOrderFreeLabelsAndEmptyIntervals) {
  // Labels as typed (escaped), in sheet order; everybody of the second
  // interval dies (S = 0, limits 0); the last interval holds nobody.
  ReportEnv env;
  const Result r = survival::lifeTable(
      {cols(1, {"5<x", "0~", "later"}), cols(2, {"1", "3", "0"}), cols(3, {"0", "0", "0"})}, false,
      env);
  ASSERT_TRUE(r.ok);
  const auto calc = tableRows(r.html, "生存分析计算表");
  ASSERT_EQ(calc.size(), 3u);
  EXPECT_EQ(calc[0][1], "5&lt;x");
  EXPECT_EQ(calc[0][4], "0.75");
  EXPECT_EQ(calc[1], (std::vector<std::string>{"2", "0~", "1", "0", "0", "0", "0-0"}));
  EXPECT_EQ(calc[2], (std::vector<std::string>{"3", "later", "-", "-", "0", "0", "0-0"}));
  EXPECT_TRUE(r.chart.curves.empty());
}

TEST(LifeTable, Refusals) {
  const std::string columns =
      "资料数据缺失，应为三列：C1-生存时间范围，C2-期内死亡数，C3-期内删失数";
  struct Case {
    const char* what;
    Tcolarrs arr;
    std::string message;
  };
  const std::vector<Case> cases{
      {"third column shorter",
       {cols(1, {"0~", "1~"}), cols(2, {"1", "2"}), cols(3, {"1"})},
       columns},
      {"two columns", {cols(1, {"0~", "1~"}), cols(2, {"1", "2"})}, columns},
      {"text count",
       {cols(1, {"0~", "1~"}), cols(2, {"1", "2"}), cols(4, {"0", "abc"})},
       "C4列第2行的期内删失数“abc”不是数字，请输入数字。"},
      {"negative count",
       {cols(1, {"0~", "1~"}), cols(2, {"-1", "2"}), cols(3, {"0", "1"})},
       "C2列第1行的期内死亡数“-1”不能为负数。"},
  };
  for (const auto& c : cases) {
    ReportEnv env;
    const Result r = survival::lifeTable(c.arr, true, env);
    EXPECT_FALSE(r.ok) << c.what;
    ASSERT_EQ(r.messages.size(), 1u) << c.what;
    EXPECT_EQ(r.messages[0], c.message) << c.what;
  }
  // The sheet row of the bad cell is named when it is known.
  ReportEnv env;
  const Result r = survival::lifeTable(
      {cols(1, {"0~", "1~"}), cols(2, {"1", "x"}), cols(3, {"0", "1"})}, true, env,
      [](int col, int pos) { return col == 2 && pos == 2 ? 7 : pos; });
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0], "C2列第7行的期内死亡数“x”不是数字，请输入数字。");
  // The row is looked up for the bad cell only: the window's lookup reads
  // down the column, so a lookup for every cell made 100,000 intervals take
  // minutes.
  int lookups = 0;
  auto counting = [&lookups](int, int pos) { ++lookups; return pos; };
  std::vector<std::string> labels, deaths, censored;
  for (int i = 0; i < 1000; ++i) {
    labels.push_back(std::to_string(i) + "~");
    deaths.push_back(i == 999 ? "bad" : "1");
    censored.push_back("0");
  }
  const Result many = survival::lifeTable({cols(1, labels), cols(2, deaths), cols(3, censored)}, true, env, counting);
  ASSERT_EQ(many.messages.size(), 1u);
  EXPECT_EQ(many.messages[0], "C2列第1000行的期内死亡数“bad”不是数字，请输入数字。");
  EXPECT_EQ(lookups, 1);
}

// ---- Comparison of groups -------------------------------------------------

// Three groups as (time, deaths, censored) rows.
const std::vector<double> g1t{1, 2, 3, 3, 5, 7, 9, 10}, g1d{1, 2, 0, 1, 0, 1, 1, 0},
    g1c{0, 0, 1, 0, 2, 0, 0, 1};
const std::vector<double> g2t{2, 4, 5, 6, 8, 11, 12}, g2d{1, 2, 1, 0, 1, 2, 0},
    g2c{0, 0, 0, 1, 0, 0, 2};
const std::vector<double> g3t{1, 3, 4, 6, 9, 10, 13}, g3d{1, 2, 0, 1, 1, 1, 0},
    g3c{0, 0, 1, 0, 0, 0, 1};

Tcolarr twoGroups() {
  return {dataColumn(1, g1t), dataColumn(2, g1d), dataColumn(3, g1c), dataColumn(4, g2t), dataColumn(5, g2d), dataColumn(6, g2c)};
}
Tcolarr threeGroups() {
  Tcolarr a = twoGroups();
  for (auto c : {dataColumn(7, g3t), dataColumn(8, g3d), dataColumn(9, g3c)}) a.push_back(c);
  return a;
}

std::vector<std::vector<std::string>> testRows(const std::string& html) {
  return tableRows(html, "显著性检验(近似卡方检验)");
}

TEST(CompareGroups, TwoGroupsMatchSurvdiffAndGehan) {
  // R: survdiff(Surv(t, s) ~ g, rho = 0) on the subjects of groups 1 and 2:
  // chisq 0.924092191913936 (obs 6, exp 4.48355263157895).  Breslow (Gehan):
  // sum of N (d1 - E1), squared, over sum N^2 D (N - D) / (N - 1) n1/N
  // (1 - n1/N): 0.873524920172151.  P: pchisq(round(chi, 4), 1, lower.tail =
  // FALSE) = 0.336400743984029 and 0.349988179595117.
  ReportEnv env;
  const Result r = survival::compareGroups(twoGroups(), false, env);
  ASSERT_TRUE(r.ok);
  const auto t = testRows(r.html);
  ASSERT_GE(t.size(), 6u);
  EXPECT_EQ(t[0], (std::vector<std::string>{"卡方值", "0.9241", "0.8735"}));
  EXPECT_EQ(t[1], (std::vector<std::string>{"自由度", "1", "1"}));
  EXPECT_EQ(t[2], (std::vector<std::string>{"P(双侧)", "0.3364", "0.35"}));
  EXPECT_EQ(t[3], (std::vector<std::string>{"α=0.05", "P>0.05", "P>0.05"}));
  EXPECT_EQ(t[4], (std::vector<std::string>{"α=0.01", "P>0.01", "P>0.01"}));

  // The event table: deaths of both groups at time 2 share one row; time 3
  // has a deaths row and a censored row; the expected deaths sum to R's.
  const auto ev = tableRows(r.html, "生存率比较表");
  ASSERT_EQ(ev.size(), 14u);
  EXPECT_EQ(ev[1], (std::vector<std::string>{"2", "2", "9", "2", "0", "1.4211", "10", "1", "0",
                                             "1.5789", "19", "3"}));
  EXPECT_EQ(ev[3][4], "1");   // censored row of time 3
  EXPECT_EQ(ev[3][5], "0");   // expects no deaths
  double e1 = 0;
  for (const auto& row : ev) e1 += num(row[5]);
  EXPECT_NEAR(e1, 4.48355263157895, 5e-4);
}

TEST(CompareGroups, ThreeGroupsUseTheQuadraticForm) {
  // R: survdiff(..., rho = 0) on groups 1 to 3: chisq 0.925220503781203; the
  // Gehan form (O - E)' V^-1 (O - E) with weight N over groups 1 and 2:
  // 1.00629397591428.  P on 2 df of the rounded values: 0.629644439919291
  // and 0.604623094127653.
  ReportEnv env;
  const Result r = survival::compareGroups(threeGroups(), true, env);
  ASSERT_TRUE(r.ok);
  const auto t = testRows(r.html);
  EXPECT_EQ(t[0], (std::vector<std::string>{"卡方值", "0.9252", "1.0063"}));
  EXPECT_EQ(t[1], (std::vector<std::string>{"自由度", "2", "2"}));
  EXPECT_EQ(t[2], (std::vector<std::string>{"P(双侧)", "0.6296", "0.6046"}));
  EXPECT_NE(r.html.find("<td colspan=\"16\">生存率比较表</td>"), std::string::npos);
  EXPECT_EQ(tableRows(r.html, "生存率比较表")[0].size(), 16u);
  // Curves of the first two groups only.
  EXPECT_EQ(r.chart.curves.size(), 2u);
}

TEST(CompareGroups, GroupTestToFullPrecision) {
  // The statistics before rounding, against the R values above.
  ReportEnv env;
  env.dec.test_dec = 10;
  auto chi = [&](const Tcolarr& a, int col) {
    const Result r = survival::compareGroups(a, false, env);
    return num(testRows(r.html)[0][static_cast<size_t>(col)]);
  };
  EXPECT_NEAR(chi(twoGroups(), 1), 0.924092191913936, 1e-10);
  EXPECT_NEAR(chi(twoGroups(), 2), 0.873524920172151, 1e-10);
  EXPECT_NEAR(chi(threeGroups(), 1), 0.925220503781203, 1e-10);
  EXPECT_NEAR(chi(threeGroups(), 2), 1.00629397591428, 1e-10);
}

TEST(CompareGroups, GroupCurvesHoldTheirLastRate) {
  // R: survfit per group (weights = d + c): group 1 0.9, 0.7, 0.6, 0.4, 0.2
  // (last row at 10); group 2 0.9, 0.7, 0.6, 0.48, 0.24.
  ReportEnv env;
  const Result r = survival::compareGroups(twoGroups(), true, env);
  ASSERT_EQ(r.chart.curves.size(), 2u);
  const auto& a = r.chart.curves[0];
  const auto& b = r.chart.curves[1];
  EXPECT_EQ(a.title, "第一组");
  EXPECT_EQ(b.title, "第二组");
  EXPECT_EQ(a.colour, 0xFF0000u);
  EXPECT_EQ(b.colour, 0x0000FFu);
  EXPECT_TRUE(r.chart.legend);
  ASSERT_EQ(a.points.size(), 2u * 14 + 1);
  EXPECT_EQ(a.points[0], std::make_pair(0.0, 1.0));
  EXPECT_EQ(a.points[1], std::make_pair(1.0, 1.0));
  EXPECT_NEAR(a.points[2].second, 0.9, 1e-15);   // (1, S1(1))
  EXPECT_EQ(a.points[3].first, 2.0);              // then across to the next time
  EXPECT_NEAR(a.points[3].second, 0.9, 1e-15);
  EXPECT_EQ(a.points.back().first, 12.0);
  EXPECT_NEAR(a.points.back().second, 0.2, 1e-15);
  EXPECT_NEAR(b.points.back().second, 0.24, 1e-15);
  EXPECT_NE(r.html.find("已生成统计图(统计图含前两组生存率图)<br><br></table></body></html>"),
            std::string::npos);
}

TEST(CompareGroups, UndefinedStatisticsShowDashes) {
  // Group 2 leaves (censored) before group 1's deaths: V = 0.
  ReportEnv env;
  Result r = survival::compareGroups({dataColumn(1, {1, 2}), dataColumn(2, {1, 1}), dataColumn(3, {0, 0}),
                                      dataColumn(4, {0.5, 0.6}), dataColumn(5, {0, 0}), dataColumn(6, {1, 1})},
                                     true, env);
  ASSERT_TRUE(r.ok);
  auto t = testRows(r.html);
  EXPECT_EQ(t[0], (std::vector<std::string>{"卡方值", "-", "-"}));
  EXPECT_EQ(t[2], (std::vector<std::string>{"P(双侧)", "-", "-"}));
  EXPECT_EQ(t[3], (std::vector<std::string>{"α=0.05", "-", "-"}));
  EXPECT_NE(r.html.find("方差为0"), std::string::npos);
  // Group 2's curve stays at 1 after it has nobody at risk.
  EXPECT_EQ(r.chart.curves[1].points.back().second, 1.0);

  // Three groups, the third censored before any death: V is singular.
  Tcolarr a = twoGroups();
  for (auto c : {dataColumn(7, {0.5, 0.5}), dataColumn(8, {0, 0}), dataColumn(9, {1, 2})}) a.push_back(c);
  r = survival::compareGroups(a, false, env);
  ASSERT_TRUE(r.ok);
  t = testRows(r.html);
  EXPECT_EQ(t[0], (std::vector<std::string>{"卡方值", "-", "-"}));
  EXPECT_EQ(t[1], (std::vector<std::string>{"自由度", "2", "2"}));
  EXPECT_NE(r.html.find("方差矩阵奇异"), std::string::npos);
}

TEST(CompareGroups, Refusals) {
  struct Case {
    const char* what;
    Tcolarr arr;
    std::vector<std::string> messages;
  };
  const std::vector<Case> cases{
      {"four columns",
       {dataColumn(1, {1, 2}), dataColumn(2, {1, 0}), dataColumn(3, {0, 1}), dataColumn(4, {1, 2})},
       {"请输入完整数据组，每组3列"}},
      {"one group", {dataColumn(1, {1, 2}), dataColumn(2, {1, 0}), dataColumn(3, {0, 1})}, {"请使用2组以上数据"}},
      {"group columns differ",
       {dataColumn(1, {1, 2}), dataColumn(2, {1, 0}), dataColumn(3, {0, 1}), dataColumn(4, {1, 2, 3}), dataColumn(5, {1, 1, 1}),
        dataColumn(6, {0, 0})},
       {"同一组数据列数不一致"}},
      {"deaths beside censored, one box each",
       {dataColumn(1, {1, 2, 3}), dataColumn(2, {1, 1, 2}), dataColumn(3, {0, 1, 0.5}), dataColumn(4, {1, 2, 3}),
        dataColumn(5, {1, 3, 0}), dataColumn(6, {2, 0, 1})},
       {"第2组,第1行(1,2)死亡数和删失数不能在同一行",
        "第1组,第2行(1,1)死亡数和删失数不能在同一行",
        "第1组,第3行(2,0.5)死亡数和删失数不能在同一行"}},
      {"negative count",
       {dataColumn(1, {1, 2}), dataColumn(2, {1, -2}), dataColumn(3, {0, 0}), dataColumn(4, {1, 2}), dataColumn(5, {1, 1}),
        dataColumn(6, {0, 0})},
       {"第1组,第2行(-2,0)死亡数和删失数不能为负数"}},
  };
  for (const auto& c : cases) {
    ReportEnv env;
    const Result r = survival::compareGroups(c.arr, true, env);
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_EQ(r.messages, c.messages) << c.what;
  }
}

TEST(CompareGroups, RowsOfZeroAndTimeZero) {
  // A time of 0 forms its own rows; a position with no deaths and no
  // censored forms none; positions of one group at one time add up.
  ReportEnv env;
  const Result r = survival::compareGroups({dataColumn(1, {0, 4, 4, 6}), dataColumn(2, {1, 1, 2, 0}),
                                            dataColumn(3, {0, 0, 0, 0}), dataColumn(4, {0, 5}),
                                            dataColumn(5, {0, 1}), dataColumn(6, {1, 0})},
                                           false, env);
  ASSERT_TRUE(r.ok);
  const auto ev = tableRows(r.html, "生存率比较表");
  ASSERT_EQ(ev.size(), 4u);
  EXPECT_EQ(ev[0][1], "0");
  EXPECT_EQ(ev[0][3], "1");   // deaths of group 1 at 0
  EXPECT_EQ(ev[1][1], "0");
  EXPECT_EQ(ev[1][8], "1");   // censored of group 2 at 0
  EXPECT_EQ(ev[2][1], "4");
  EXPECT_EQ(ev[2][3], "3");
  EXPECT_EQ(ev[3][1], "5");
}

TEST(CompareGroups, ManyTiedSubjectsMatchSurvdiff) {
  // Three groups of 400 subjects over 123 distinct times, most of them
  // shared by several subjects of several groups.  R 4.2, survival 3.4:
  //   for (gg in 0:2) for (i in 0:399) {
  //     t <- c(t, (i*37 + gg*11) %% 61 + gg*0.5*(i %% 2))
  //     s <- c(s, as.integer(((i*13+gg) %% 10) < 7)); g <- c(g, gg) }
  //   survdiff(Surv(t, s) ~ g)$chisq   # 0.299062163643305
  Tcolarr a;
  for (int g = 0; g < 3; ++g) {
    std::vector<double> t, d, c;
    for (int i = 0; i < 400; ++i) {
      t.push_back((i * 37 + g * 11) % 61 + g * 0.5 * (i % 2));
      const bool death = (i * 13 + g) % 10 < 7;
      d.push_back(death ? 1 : 0);
      c.push_back(death ? 0 : 1);
    }
    a.push_back(dataColumn(3 * g + 1, t));
    a.push_back(dataColumn(3 * g + 2, d));
    a.push_back(dataColumn(3 * g + 3, c));
  }
  ReportEnv env;
  env.dec.test_dec = 10;
  const Result r = survival::compareGroups(a, false, env);
  ASSERT_TRUE(r.ok);
  EXPECT_NEAR(num(testRows(r.html)[0][1]), 0.299062163643305, 1e-10);
  const auto ev = tableRows(r.html, "生存率比较表");
  ASSERT_GT(ev.size(), 123u);
  // everyone at risk at the first time, no one after the last row
  EXPECT_EQ(ev[0][14], "1200");
  double last = 0;
  for (int g = 0; g < 3; ++g) last += num(ev.back()[2 + 4 * g + 1]) + num(ev.back()[2 + 4 * g + 2]);
  EXPECT_EQ(num(ev.back()[14]), last);
}

TEST(CompareGroups, OverAHundredThousandSubjectsMatchSurvdiff) {
  // Two groups of 60,000 subjects (sorted by time on several threads), over
  // 20,529 distinct times.  R 4.2, survival 3.4:
  //   for (gg in 0:1) { i <- 0:59999
  //     t <- c(t, ((i*7919 + gg*104729) %% 20011) / 100 + gg * ((i %% 3) == 0) * 2)
  //     s <- c(s, as.integer(((i*31+gg) %% 10) < 7)); g <- c(g, rep(gg, 60000)) }
  //   survdiff(Surv(t, s) ~ g)$chisq   # 12.6562970329927
  Tcolarr a;
  for (long long g = 0; g < 2; ++g) {
    std::vector<double> t, d, c;
    for (long long i = 0; i < 60000; ++i) {
      t.push_back(static_cast<double>((i * 7919 + g * 104729) % 20011) / 100 + (g == 1 && i % 3 == 0 ? 2 : 0));
      const bool death = (i * 31 + g) % 10 < 7;
      d.push_back(death ? 1 : 0);
      c.push_back(death ? 0 : 1);
    }
    a.push_back(dataColumn(static_cast<int>(3 * g + 1), t));
    a.push_back(dataColumn(static_cast<int>(3 * g + 2), d));
    a.push_back(dataColumn(static_cast<int>(3 * g + 3), c));
  }
  ReportEnv env;
  env.dec.test_dec = 10;
  const Result r = survival::compareGroups(a, false, env);
  ASSERT_TRUE(r.ok);
  EXPECT_NEAR(num(testRows(r.html)[0][1]), 12.6562970329927, 1e-9);
  const auto ev = tableRows(r.html, "生存率比较表");
  ASSERT_GE(ev.size(), 20529u);
  EXPECT_EQ(ev[0][1], "0");
  EXPECT_EQ(ev[0][10], "120000");
  EXPECT_EQ(ev.back()[1], "202.1");   // 200.1 + 2, the latest time
}

TEST(CompareGroups, TheBeginningHandedOverIsTheReports) {
  // Long reports of whole counts and of counts with fractions: the
  // beginning handed over while the report is written is its own beginning.
  for (const double count : {1.0, 0.75}) {
    Tcolarr a;
    for (int g = 0; g < 2; ++g) {
      std::vector<double> t, d, c;
      for (int i = 0; i < 3000; ++i) {
        t.push_back(i * 1.25 + g * 0.5);
        const bool death = (i + g) % 3 != 0;
        d.push_back(death ? count : 0);
        c.push_back(death ? 0 : 1);
      }
      a.push_back(dataColumn(3 * g + 1, t));
      a.push_back(dataColumn(3 * g + 2, d));
      a.push_back(dataColumn(3 * g + 3, c));
    }
    ReportEnv env;
    std::vector<std::string> handed;
    const Result r = survival::compareGroups(a, true, env, [&](std::string_view b) { handed.emplace_back(b); });
    ASSERT_TRUE(r.ok) << count;
    ASSERT_EQ(handed.size(), 1u) << count;
    EXPECT_GE(handed[0].size(), survival::kLeadBytes) << count;
    EXPECT_EQ(r.html.compare(0, handed[0].size(), handed[0]), 0) << count;
    EXPECT_EQ(tableRows(r.html, "生存率比较表").size(), 6000u) << count;
  }
}

// ---- Text among the numbers ----------------------------------------------

TEST(SurvivalInput, TextAmongNumbersIsNamed) {
  // Sheet cells by (column, row); row 2 is data row 1.
  std::map<std::pair<int, int>, std::string> sheet{
      {{1, 2}, "1"}, {{1, 3}, "2"}, {{1, 4}, "3"},        // C1 times
      {{2, 2}, "*"}, {{2, 3}, "1"}, {{2, 4}, "0"},        // C2: placeholder only
      {{4, 2}, "2"}, {{4, 3}, "4"},                       // C4 times
      {{5, 2}, "1"}, {{5, 3}, " "}, {{5, 4}, "两"}, {{5, 5}, "1"},   // C5 deaths
  };
  auto cell = [&](int c, int r) {
    auto it = sheet.find({c, r});
    return it == sheet.end() ? std::string() : it->second;
  };
  auto column = [](int c, int numbers, int nonempty) {
    TColumn t = dataColumn(c, std::vector<double>(static_cast<size_t>(numbers), 1.0));
    t.nonempty = nonempty;
    return t;
  };
  const std::vector<std::string> roles{"生存时间", "死亡数", "删失数"};
  // C2 holds "*" only besides its numbers; C5, the second column of the
  // second group, holds "两" in data row 3 (the blank cell is skipped).
  const Tcolarr arr{column(1, 3, 3), column(2, 2, 3), column(3, 2, 2),
                    column(4, 2, 2), column(5, 2, 4), column(6, 2, 2)};
  EXPECT_EQ(survival::nonNumericCell(arr, 0, roles, cell, 10),
            "C5列第3行的死亡数“两”不是数字，请输入数字。");
  // Only the columns in use are looked at.
  EXPECT_EQ(survival::nonNumericCell(arr, 3, roles, cell, 10), "");
}

// Many subjects on a thread working for a computation told to stop: the
// estimate and the comparison of groups stop (zstop::Stopped) instead of
// writing their tables of hundreds of thousands of rows; unstopped, the same
// make their reports.
TEST(SurvivalStop, ManySubjectsStopWhenToldTo) {
  const size_t n = 300000;
  std::vector<double> t(n), d(n), c(n);
  for (size_t i = 0; i < n; ++i) {
    t[i] = static_cast<double>(i % 50000) + 1;
    d[i] = static_cast<double>(i % 3 == 0);
    c[i] = static_cast<double>(i % 3 == 1);
  }
  const Tcolarr km = {dataColumn(1, t), dataColumn(2, d)};
  const Tcolarr groups = {dataColumn(1, t), dataColumn(2, d), dataColumn(3, c),
                          dataColumn(4, t), dataColumn(5, c), dataColumn(6, d)};
  const std::function<survival::Result()> runs[] = {
      [&] {
        ReportEnv env;
        return survival::kaplanMeier(km, false, true, env);
      },
      [&] {
        ReportEnv env;
        return survival::compareGroups(groups, true, env);
      },
  };
  for (size_t k = 0; k < std::size(runs); ++k) {
    for (bool told : {true, false}) {
      zstop::Flag stop{told};
      bool stopped = false, made = false;
      std::thread th([&] {
        const zstop::Scope scope(&stop);
        try {
          made = runs[k]().ok;
        } catch (const zstop::Stopped&) {
          stopped = true;
        }
      });
      th.join();
      EXPECT_EQ(stopped, told) << k;
      EXPECT_EQ(made, !told) << k;
    }
  }
}

}  // namespace
