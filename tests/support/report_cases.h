/*
 * Holds the steps of each report as data, so one loop can play them all. A row names what to open,
 * how to fill the page and what to compute, while the driver supplies the moves the fill functions
 * make on the live window. Building the table touches no widget: a fill function acts only when it
 * is called with a driver, and it expects its page to be open by then. Several compute actions
 * serve more than one row, so the module, sub-procedure and open tab matter as much as the action.
 */
#pragma once
// Every report of the compute actions, each made through the real main window
// the way a user makes it: the module and sub-procedure opened, the sheet or
// the page's boxes filled, the compute action run.  The report tests go over
// this table; a new report joins it with one line.  (The interval tabs of the
// binomial and Poisson pages write their result into a box and show no table.)
#include <QAbstractButton>
#include <QStringList>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <vector>

#include "support/window_fixture.h"

// The moves the fill functions of the table make.
class ReportDriver : public WindowFixture {
 public:
  // The fill functions are free lambdas, so they work through these public forwarders. Columns
  // count from 1, as in the "C1" and "C6" of the combo boxes; without a name a null QString is
  // passed on.
  void col(int c, const QStringList& v, const QString& name = QString()) { fillColumn(c, v, name); }
  void only(const QList<int>& cols) { onlyTicked(cols); }
  void edit(const char* name, const QString& t) { setEdit(name, t); }
  void tick(const char* name, bool on) { check(name, on); }
  void combo(const char* name, const QString& t) { setCombo(name, t); }
  TForm1& win() { return form(); }
  // `index` counts from 0, so 2 is the third tab. A failed QVERIFY2 returns from this function
  // only: the test is marked failed, but the fill function that called it goes on with its next
  // step.
  void page(const char* tabs, int index) {
    auto* t = form().w<QTabWidget>(tabs);
    QVERIFY2(t, tabs);
    t->setCurrentIndex(index);
  }
  // Types a table into a table grid from its first data cell.
  void cells(const char* grid, const QList<QStringList>& rows) {
    auto* g = form().w<QTableWidget>(grid);
    QVERIFY2(g, grid);
    // Row 0 and column 0 hold the headings, so rows[0][0] lands in cell (1, 1). setItem takes
    // ownership of the new item but never enlarges the grid: a table of 3 by 3 needs a grid of at
    // least 4 by 4. Rows may differ in length.
    for (int r = 0; r < rows.size(); ++r)
      for (int c = 0; c < rows[r].size(); ++c) g->setItem(r + 1, c + 1, new QTableWidgetItem(rows[r][c]));
  }
  // Sends a real press and release, so the button reacts as it does to the user, and a disabled
  // one stays still.
  void press(const char* button) {
    auto* b = form().w<QAbstractButton>(button);
    QVERIFY2(b, button);
    QTest::mouseClick(b, Qt::LeftButton);
  }
};

// Rows are written as plain brace lists, so the order of these fields is part of the table's
// format. The char pointers own nothing and must point to string literals.
struct ReportCase {
  const char* name;
  int module;            // opened first with dkwz (0: none)
  const char* sub;       // sub-procedure action ("" for none)
  // Called after reportCases() has returned, so it must hold copies of its data, never references
  // to locals there. It must not be empty: calling an empty std::function throws.
  std::function<void(ReportDriver&)> fill;
  const char* compute;   // the compute action
};

// Both ends are included: numberRange(1, 5) gives "1" to "5". When a is above b the list is empty.
inline QStringList numberRange(int a, int b) {
  QStringList v;
  for (int i = a; i <= b; ++i) v << QString::number(i);
  return v;
}

inline std::vector<ReportCase> reportCases() {
  using T = ReportDriver;
  const QStringList six = {"5.1", "4.9", "5.6", "5.8", "6.0", "5.4"};
  // The columns differ in length, 5 values against 6, and only the first has a name. The paired t
  // test uses this data too, so it meets a sixth value, "12", without a partner.
  auto two = [](T& t) {
    t.col(1, numberRange(1, 5), "甲");
    t.col(2, {"2", "4", "6", "8", "10", "12"});
  };
  auto oneCol = [six](T& t) {
    t.col(1, six);
    t.only({1});
  };
  // Unequal groups of 6, 5, 7 and 6 values, 24 in all: a one-way analysis has 3 degrees of freedom
  // between groups and 20 within.
  auto fourGroups = [](T& t) {
    t.col(1, {"24.1", "26.3", "25.0", "27.2", "23.8", "25.9"});
    t.col(2, {"28.4", "30.1", "29.5", "31.0", "27.9"});
    t.col(3, {"22.0", "21.5", "23.4", "20.9", "22.8", "21.7", "23.0"});
    t.col(4, {"26.0", "25.2", "27.7", "26.8", "24.9", "26.1"});
  };
  // Eleven pairs with ties in both columns (173 twice, 44 twice, 47 three times), so the rank
  // correlations have to deal with ties. The two 173s, for example, share rank 6.5.
  auto heights = [](T& t) {
    t.col(1, {"170", "173", "160", "155", "173", "188", "178", "183", "180", "165", "166"}, "身高");
    t.col(2, {"47", "42", "44", "41", "47", "50", "47", "46", "49", "43", "44"}, "前臂长");
  };
  // Makes a fill function from pairs of box name and text. The list is captured by value because
  // the argument is gone by the time the function runs. Boxes are filled in the order listed, and
  // those not listed keep what the page put there.
  auto boxes = [](std::vector<std::pair<const char*, const char*>> v) {
    return [v](T& t) {
      for (const auto& [n, x] : v) t.edit(n, x);
    };
  };
  return {
      // basic statistics
      {"descriptive", 1, "tjljbtj",
       [](T& t) {
         // Column 2 stays empty, so the ticked columns are not neighbours, and their lengths
         // differ. In doubles -0.1 - 0.2 + 0.3 comes to about -5.6e-17, not 0, so the second mean
         // is a tiny number instead of a clean zero.
         t.col(1, {"2", "4", "4", "5"}, "体重");
         t.col(3, {"-0.1", "-0.2", "0.3"});
         t.only({1, 3});
       },
       "jsjbtjl"},
      {"normality", 1, "ztfbjbtj", oneCol, "jsztfb"},
      {"frequency", 1, "psfbjbtj",
       [](T& t) {
         t.col(1, numberRange(1, 10));
         t.only({1});
         t.edit("psEdit1", "5");
         t.tick("psRadioButton1", true);
         t.tick("psCheckBox1", true);
       },
       "jspsfb"},
      // t and Z tests
      {"t_independent", 3, "dlybtjy", two, "jstjy"},
      {"t_paired", 3, "pdybtjy", two, "jstjy"},
      {"t_one_sample", 3, "dybtjyyszl",
       [two](T& t) {
         two(t);
         t.edit("tjyEdit1", "5");
       },
       "jstjy"},
      {"t_typed", 3, "dybtjy",
       boxes({{"tjydybEdit1", "10"}, {"tjydybEdit2", "25"}, {"tjydybEdit3", "12"},
              {"tjydybEdit4", "5"}}),
       "jsdybtjy"},
      {"z_one_sample", 4, "dybyszlzjy",
       [oneCol](T& t) {
         oneCol(t);
         t.edit("zjyEdit1", "5");
         t.edit("zjyEdit2", "0.4");
       },
       "jszjy"},
      {"z_two_sample", 4, "dlybyszlzjy", two, "jszjy"},
      {"z_typed_two", 4, "dlybzjy",
       boxes({{"zjydlybEdit1", "50"}, {"zjydlybEdit2", "10"}, {"zjydlybEdit3", "5"},
              {"zjydlybEdit4", "50"}, {"zjydlybEdit5", "12"}, {"zjydlybEdit6", "5"}}),
       "jsdlybzjy"},
      {"z_typed_one", 4, "dybzjy",
       boxes({{"zjydybEdit1", "100"}, {"zjydybEdit2", "15"}, {"zjydybEdit3", "36"},
              {"zjydybEdit4", "105"}}),
       "jsdybzjy"},
      // variance homogeneity and analysis of variance
      {"bartlett", 0, "bartlett", fourGroups, "jsfcqxjy"},
      {"levene", 0, "Levene", fourGroups, "jsfcqxjy"},
      {"f_test", 0, "fjy",
       [fourGroups](T& t) {
         fourGroups(t);
         // All four groups stay in the sheet; the ticks alone cut the data down to the first two,
         // of 6 and 5 values.
         t.only({1, 2});
       },
       "jsfcqxjy"},
      {"anova_one_way", 0, "wqsjsj",
       [fourGroups](T& t) {
         fourGroups(t);
         t.tick("lsdCheckBox1", true);
         t.tick("dunCheckBox1", true);
         t.tick("snkCheckBox1", true);
         t.combo("fcfxComboBox1", "C2");
       },
       "jsfcfx"},
      {"anova_blocks", 0, "sjqzsj",
       [](T& t) {
         t.col(1, {"8.4", "9.6", "9.8", "11.0", "10.1"});
         t.col(2, {"9.4", "10.2", "10.7", "12.1", "11.5"});
         t.col(3, {"10.3", "11.8", "11.9", "13.0", "12.4"});
       },
       "jsfcfx"},
      {"anova_repeated", 0, "cfcl",
       [](T& t) {
         const QStringList c[4] = {
             {"61.8", "47.7", "45.5", "47.9", "46.6", "52.1", "56.6", "51.3", "44.5", "62.2", "52.4", "60"},
             {"63.8", "57.3", "60.4", "54.3", "49", "57.3", "54.9", "58.9", "49.9", "56.8", "59.2", "41.5"},
             {"59.8", "57.6", "55.7", "55.9", "49.6", "58.4", "51.5", "58.5", "47.3", "53.9", "51.6", "46.6"},
             {"62.4", "55.2", "55.2", "58.5", "64.6", "60.3", "58.5", "52.4", "48.8", "56.3", "64.4", "56.4"}};
         t.col(1, numberRange(1, 12), "编号");
         // The four measurements go to columns 2 to 5, between the subject numbers in column 1 and
         // the groups in column 6.
         for (int j = 0; j < 4; ++j) t.col(j + 2, c[j]);
         t.col(6, {"a", "a", "a", "a", "a", "a", "b", "b", "b", "b", "b", "b"}, "组别");
         // The choices follow the layout just filled: C6 is the group column and C1 the subject
         // numbers. Moving a column means changing these texts too.
         t.combo("cfclComboBox1", "C6");
         t.combo("cfclComboBox2", "C1");
         t.tick("cfcllsdCheckBox1", true);
       },
       "jsfcfx"},
      // rank-sum and runs tests
      {"rank_one_sample", 5, "dybzhjy",
       [](T& t) {
         // Measured from 0, the values 2 and -2 tie with opposite signs: the ranks are 1.5, 1.5, 3
         // and 4, with sums of 8.5 for plus and 1.5 for minus.
         t.col(1, {"2", "-2", "5", "7"});
         t.only({1});
         t.edit("zhjyEdit1", "0");
       },
       "jszhjy"},
      {"rank_two_sample", 5, "dlybzhjy", two, "jszhjy"},
      {"rank_paired", 5, "pdybzhjy",
       [](T& t) {
         // The differences are 2, 0, -3, 6 and 2: one zero and one tie. With the zero dropped, as
         // is usual for this test, the rank sums are 7 for plus and 3 for minus.
         t.col(1, {"10", "12", "11", "15", "9"});
         t.col(2, {"8", "12", "14", "9", "7"});
       },
       "jszhjy"},
      {"rank_graded", 5, "djzlzhjy",
       [](T& t) {
         t.col(1, {"3", "5", "2"});
         t.col(2, {"1", "4", "6"});
       },
       "jszhjy"},
      {"rank_kruskal", 5, "hzhjy",
       [](T& t) {
         // The groups do not overlap: the rank sums are 6, 15 and 24, which gives H = 7.2, the
         // largest value three groups of three can reach.
         t.col(1, {"1", "2", "3"});
         t.col(2, {"4", "5", "6"});
         t.col(3, {"7", "8", "9"});
         t.only({1, 2, 3});
       },
       "jszhjy"},
      {"rank_friedman", 5, "mzhjy",
       [](T& t) {
         // Each row is already a ranking of 1 to 3. The column sums are 7, 12 and 17, so the
         // chi-square is 482 / 6 - 72, about 8.33.
         t.col(1, {"1", "1", "1", "1", "2", "1"});
         t.col(2, {"2", "2", "2", "2", "1", "3"});
         t.col(3, {"3", "3", "3", "3", "3", "2"});
         t.only({1, 2, 3});
       },
       "jszhjy"},
      {"runs_binary", 7, "eflycjy",
       [](T& t) {
         // Text values whose order down the column is the data: 3 of each kind in 4 runs.
         t.col(1, {"男", "男", "女", "女", "男", "女"}, "性别");
         t.only({1});
       },
       "jsycjy"},
      {"runs_numeric", 7, "szblycjy",
       [](T& t) {
         t.col(2, {"3.1", "3.4", "2.9", "3.8", "4.2", "5.6", "5.9", "6.3", "5.1", "4.8", "6.0"});
         t.only({2});
         t.tick("ycjyRadioButton2", true);
       },
       "jsycjy"},
      // correlation and regression
      {"pearson", 11, "perxxg", heights, "jsxgfx"},
      {"spearman", 11, "spermxg", heights, "jsxgfx"},
      {"kendall", 11, "kderxg", heights, "jsxgfx"},
      {"regression", 10, "yyxxhg", heights, "jshgfx"},
      {"multiple_regression", 10, "dyxxhg",
       [](T& t) {
         t.col(1, {"1", "2", "3", "4", "5", "6", "7", "8"}, "X1");
         t.col(2, {"2.1", "1.9", "3.5", "3.1", "4.8", "4.2", "6.3", "5.9"}, "X2");
         t.col(3, {"3.2", "4.1", "6.8", "6.9", "9.7", "9.1", "12.8", "12.2"}, "Y");
         t.only({1, 2, 3});
       },
       "jshgfx"},
      // clustering
      {"cluster_samples", 13, "ypjlfx",
       [](T& t) {
         // The text labels are ticked along with the variables. By Euclidean distance c and d are
         // closest (0.36), then a and b (0.5), with the two pairs far apart.
         t.col(1, {"a", "b", "c", "d"});
         t.col(2, {"0", "0.3", "2", "2.2"}, "X1");
         t.col(3, {"0", "0.4", "1.2", "1.5"}, "X2");
         t.only({1, 2, 3});
         t.tick("jlfxCheckBox2", true);
       },
       "jsjlfx"},
      {"cluster_variables", 13, "bljlfx",
       [](T& t) {
         t.col(1, {"s1", "s2", "s3", "s4"});
         t.col(2, {"1", "2", "3", "5"}, "甲");
         t.col(3, {"2", "3", "7", "9"}, "乙");
         t.col(4, {"4", "1", "3", "2"}, "丙");
         t.only({1, 2, 3, 4});
       },
       "jsjlfx"},
      {"cluster_regions_example", 13, "ypjlfx",
       [](T& t) {
         t.press("jlfxsltoolButton1");   // the 31 regions of the example, details shown
         t.tick("jlfxCheckBox2", true);
       },
       "jsjlfx"},
      {"cluster_200_samples", 13, "ypjlfx",
       [](T& t) {
         QStringList names, x1, x2, x3;
         for (int i = 0; i < 200; ++i) {
           names << QString("样品%1").arg(i + 1);
           // Remainders instead of random numbers give the same data on every run. For i = 3 the
           // three values are 10 * 0.13 + 3 = "4.30", 70 * 0.21 = "14.70" and 19 * 0.07 + 0 =
           // "1.33".
           x1 << QString::number(((i * 37) % 101) * 0.13 + (i % 7), 'f', 2);
           x2 << QString::number(((i * 53) % 89) * 0.21, 'f', 2);
           x3 << QString::number(((i * 71) % 97) * 0.07 + (i % 3) * 2, 'f', 2);
         }
         t.col(1, names);
         t.col(2, x1, "X1");
         t.col(3, x2, "X2");
         t.col(4, x3, "X3");
         t.only({1, 2, 3, 4});
       },
       "jsjlfx"},
      // survival
      {"kaplan_meier_raw", 12, "kmscl",
       [](T& t) {
         // The times are not sorted (3 and 9 come last) and some repeat. Counting 1 as a death,
         // survival is 11/12 after time 3 and 11/12 * 9/11 = 0.75 after time 5.
         t.col(1, {"5", "5", "5", "8", "10", "12", "12", "15", "20", "22", "3", "9"}, "生存时间");
         t.col(2, {"1", "0", "1", "1", "0", "1", "1", "0", "1", "0", "1", "1"}, "生存结局");
       },
       "jsscfx"},
      {"kaplan_meier_summary", 12, "kmscl",
       [](T& t) {
         t.tick("scfxRadioButton2", true);
         // One row per time: 13 deaths and 2 censored make 15 subjects, so survival falls to
         // 14/15, 13/15 and 10/15 at times 1, 3 and 5. The rows at 14 and 19 have no deaths, only
         // a censored subject.
         t.col(1, {"1", "3", "5", "6", "7", "8", "10", "14", "17", "19"}, "生存时间");
         t.col(2, {"1", "1", "3", "3", "1", "1", "2", "0", "1", "0"}, "死亡数");
         t.col(3, {"0", "0", "0", "0", "0", "0", "0", "1", "0", "1"}, "删失数");
       },
       "jsscfx"},
      {"life_table", 12, "smbf",
       [](T& t) {
         t.col(1, {"0~", "1~", "2~", "3~", "4~", "5~", "6~", "7~"}, "时间范围");
         t.col(2, {"456", "226", "152", "171", "135", "125", "83", "74"}, "期内死亡数");
         t.col(3, {"0", "39", "22", "23", "24", "107", "133", "102"}, "期内删失数");
       },
       "jsscfx"},
      {"survival_four_groups", 12, "sclbj",
       [](T& t) {
         // four groups of twelve times, each with its deaths and censored
         for (int g = 0; g < 4; ++g) {
           QStringList time, deaths, censored;
           for (int i = 0; i < 12; ++i) {
             // The step g + 2 makes later groups live longer, and the remainder upsets the order:
             // group 0 starts 1, 5, 9, 8.
             time << QString::number(1 + i * (g + 2) + (i * 7 + g * 3) % 5);
             // Deaths and censored exclude each other, and no row is without both. For g = 1, i =
             // 1 gives 2 deaths and i = 2 gives none but one censored.
             deaths << QString::number((i + g) % 3 == 0 ? 0 : 1 + (i * g) % 2);
             censored << QString::number((i + g) % 3 == 0 ? 1 : 0);
           }
           // Three columns to a group, so the last group (g = 3) fills columns 10 to 12.
           t.col(3 * g + 1, time, QString("生存时间%1").arg(g + 1));
           t.col(3 * g + 2, deaths, QString("死亡数%1").arg(g + 1));
           t.col(3 * g + 3, censored, QString("删失数%1").arg(g + 1));
         }
       },
       "jsscfx"},
      // count data
      {"two_by_two_cells", 2, "sgb",
       boxes({{"sgbgsEdit1", "12"}, {"sgbgsEdit2", "8"}, {"sgbgsEdit4", "5"}, {"sgbgsEdit5", "15"}}),
       "jssgbgs"},
      {"two_by_two_small", 2, "sgb",
       boxes({{"sgbgsEdit1", "1"}, {"sgbgsEdit2", "9"}, {"sgbgsEdit4", "11"}, {"sgbgsEdit5", "3"}}),
       "jssgbgs"},
      {"two_by_two_events", 2, "sgb",
       boxes({{"fssgsEdit1", "50"}, {"fssgsEdit2", "20"}, {"fssgsEdit4", "40"}, {"fssgsEdit5", "10"}}),
       "jsfssgs"},
      {"two_by_two_rates", 2, "sgb",
       boxes({{"fslgsEdit1", "25"}, {"fslgsEdit2", "50"}, {"fslgsEdit5", "30"}, {"fslgsEdit6", "10"}}),
       "jsfslgs"},
      {"fisher", 2, "qqgl",
       boxes({{"fisherEdit1", "19"}, {"fisherEdit2", "1"}, {"fisherEdit4", "14"}, {"fisherEdit5", "6"}}),
       "jszjgl"},
      {"rxc_table", 2, "hcl",
       [](T& t) { t.cells("SGrid1", {{"20", "15", "10"}, {"12", "18", "25"}, {"30", "22", "14"}}); },
       "jshcl"},
      {"rxr_paired_table", 2, "rrpdzl",
       [](T& t) { t.cells("SGrid2", {{"10", "2", "0"}, {"5", "20", "1"}, {"0", "3", "15"}}); },
       "jsrrpdzl"},
      {"paired_two_by_two", 2, "pdzl",
       boxes({{"pdzlEdit1", "10"}, {"pdzlEdit2", "20"}, {"pdzlEdit4", "5"}, {"pdzlEdit5", "15"}}),
       "jspdzl"},
      {"cochran_q", 6, "eflkklqjy",
       [](T& t) {
         // The third row is all ones and says nothing about differences between the columns. The
         // column sums 4, 3 and 2 give Q = 2 * (3 * 29 - 81) / (27 - 19) = 1.5.
         t.col(1, {"1", "1", "1", "0", "1"}, "甲");
         t.col(2, {"1", "0", "1", "1", "0"});
         t.col(3, {"0", "0", "1", "0", "1"});
         t.only({1, 2, 3});
       },
       "jskklqjy"},
      // binomial and Poisson distributions
      {"binomial", 1, "exfb", boxes({{"exfbEdit1", "0.3"}, {"exfbEdit2", "10"}, {"exfbEdit3", "3"}}),
       "jsexfb"},
      {"binomial_rate_test", 1, "exfb",
       [](T& t) {
         t.page("exfbPageControl1", 2);
         t.tick("exfbyblRadioButton2", true);
         t.edit("exfbEdit7", "0.4");
         t.edit("exfbEdit8", "50");
         t.edit("exfbEdit9", "0.3");
       },
       "jsexfb"},
      {"binomial_two_samples", 1, "exfb",
       [](T& t) {
         t.page("exfbPageControl1", 3);
         t.edit("exfbEdit10", "50");
         t.edit("exfbEdit11", "20");
         t.edit("exfbEdit12", "60");
         t.edit("exfbEdit13", "12");
       },
       "jsexfb"},
      {"poisson", 1, "bsfb", boxes({{"bsfbEdit1", "2"}}), "jsbsfb"},
      {"poisson_rate_test", 1, "bsfb",
       [](T& t) {
         t.page("bsfbPageControl1", 2);
         t.edit("bsfbEdit6", "0.002");
         t.edit("bsfbEdit7", "10000");
         t.edit("bsfbEdit8", "30");
       },
       "jsbsfb"},
      {"poisson_two_counts", 1, "bsfb",
       [](T& t) {
         t.page("bsfbPageControl1", 3);
         for (const char* b : {"bsfbEdit9", "bsfbEdit10", "bsfbEdit11", "bsfbEdit12"}) t.edit(b, "5");
         // Has to follow the loop, which would put "5" back over it; the boxes end as 5, 12, 5 and
         // 5.
         t.edit("bsfbEdit10", "12");
       },
       "jsbsfb"},
      // sample size
      {"size_one_mean", 22, "dybjs",
       boxes({{"ybldybjsEdit1", "10"}, {"ybldybjsEdit2", "15"}, {"ybldybjsEdit4", "12"}}),
       "jsybldybjs"},
      {"size_one_rate", 22, "dybl", boxes({{"ybldyblEdit1", "60"}, {"ybldyblEdit2", "70"}}),
       "jsybldybl"},
      {"size_two_means", 22, "lybjs",
       boxes({{"ybllybjsEdit1", "50"}, {"ybllybjsEdit2", "55"}, {"ybllybjsEdit7", "1.5"},
              {"ybllybjsEdit4", "10"}}),
       "jsybllybjs"},
      {"size_two_rates", 22, "lybl", boxes({{"ybllyblEdit1", "35"}, {"ybllyblEdit2", "50"}}),
       "jsybllybl"},
  };
}

