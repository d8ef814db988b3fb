// The variance-homogeneity and analysis-of-variance handlers driven through
// the real main window offscreen.  Expected numbers as in the core tests
// (R: bartlett.test, anova(lm), aov with Error strata, mauchly.test).
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTabWidget>
#include <functional>
#include <memory>

#include "analyses/measurement/anova.h"
#include "analyses/measurement/anova_rm.h"
#include "app/core/analysis.h"
#include "app/ui/msgbox.h"
#include "app/ui/sheet_model.h"
#include "app/ui/tform1.h"
#include "support/window_fixture.h"

// Qt Test runs the private slots as tests and calls init before and cleanup after each one, so
// every test works on a window opened for it.
class AnovaHandlersTest : public WindowFixture {
  Q_OBJECT

 private:
  void setCheck(const char* name, bool on) {
    auto* b = form().w<QCheckBox>(name);
    // Stops a null pointer from being used when the box is missing. QVERIFY2 returns from this
    // helper only: the test is marked as failed, but the calling slot goes on.
    QVERIFY2(b, name);
    b->setChecked(on);
  }
  // Groups of 6, 5, 7 and 6 values, deliberately unequal: 24 values in 4 groups leave 20 error
  // degrees of freedom, hence F(3,20) in the report.
  void fillFourGroups() {
    fillColumn(1, {"24.1", "26.3", "25.0", "27.2", "23.8", "25.9"});
    fillColumn(2, {"28.4", "30.1", "29.5", "31.0", "27.9"});
    fillColumn(3, {"22.0", "21.5", "23.4", "20.9", "22.8", "21.7", "23.0"});
    fillColumn(4, {"26.0", "25.2", "27.7", "26.8", "24.9", "26.1"});
  }

 private slots:
  void init() { openWindow(); }
  void cleanup() { closeWindow(); }

  void hiddenGridsHoldTheTables() {
    auto* snk = form().w<QTableWidget>("snkGrid1");
    auto* dun = form().w<QTableWidget>("dunGrid1");
    QVERIFY(snk && dun);
    QVERIFY(!snk->isVisible() && !dun->isVisible());
    // The critical values are read from these grids, so size and sample cells guard against a
    // shifted or shortened table.
    QCOMPARE(snk->rowCount(), 18);
    QCOMPARE(dun->rowCount(), 24);
    QCOMPARE(snk->item(0, 0)->text(), QString("SNK-q df/a"));
    QCOMPARE(snk->item(1, 2)->text(), QString("4.6"));
    QCOMPARE(dun->item(22, 0)->text(), QString("200"));
    QCOMPARE(dun->item(1, 9)->text(), QString("3.97"));
    // The last row is a remark and not data: it says that the row above, labelled 200, stands for
    // infinity.
    QCOMPARE(dun->item(23, 1)->text(), QString("上一行为无穷大"));
  }

  void bartlettAndLevene() {
    fillColumn(1, {"12.1", "14.3", "13.5", "15.2", "11.8", "13.9", "14.6", "12.7"});
    fillColumn(2, {"10.2", "16.8", "13.1", "18.4", "9.7", "15.5"});
    fillColumn(3, {"13.0", "13.4", "12.8", "13.9", "13.1", "12.6", "13.3"});
    // The first action chooses the procedure and the second computes. The choice stays until
    // another is made, and the sheet data is shared by all three runs.
    trigger("bartlett");
    trigger("jsfcqxjy");
    expectInReport({"<tr><td>卡方值</td><td colspan=\"3\">18.923</td></tr>"});
    trigger("Levene");
    trigger("jsfcqxjy");
    // 8 + 6 + 7 = 21 values in 3 groups give 2 and 18 degrees of freedom.
    expectInReport({"<tr><td>F</td><td colspan=\"3\">15.3854</td></tr>",
                    "组间:2,组内:18"});
    // This procedure compares exactly two columns, so three ticked ones are refused, and the
    // Levene report from before must be gone.
    trigger("fjy");
    trigger("jsfcqxjy");
    QCOMPARE(rec_->last(), QString("请选择两个计算列"));
    QVERIFY(report().isEmpty());
  }

  void oneWayWithComparisons() {
    fillFourGroups();
    trigger("wqsjsj");
    setCheck("lsdCheckBox1", true);
    setCheck("dunCheckBox1", true);
    setCheck("snkCheckBox1", true);
    setCombo("fcfxComboBox1", "C2");
    trigger("jsfcfx");
    QCOMPARE(rec_->count(), 0);
    // The 2 in the last row is the number of ordered means the pair spans: C4 (26.12) and C1
    // (25.38) are neighbours.
    expectInReport({"<tr><td>F(3,20)</td><td>40.8192</td></tr>",
                    "<tr><td>C4-C2</td><td>-4.7979</td><td>0.0001</td><td>P<0.05</td><td>P<0.05</td></tr>",
                    "<tr><td>C1-C4</td><td>2</td><td>1.5992</td><td>P>0.05</td></tr>"});
    // a control group that is not analysed
    setCombo("fcfxComboBox1", "C7");
    // C7 holds no data. The refusal also has to clear the report of the successful run just
    // before.
    trigger("jsfcfx");
    QCOMPARE(rec_->last(), QString("请选择有效对照组"));
    QVERIFY(report().isEmpty());
  }

  // A column one value shorter: its incomplete row is no block.  Numbers as in
  // the core test (R anova(lm(y ~ tr + bl)) on the five complete rows).
  void randomizedBlockCountsCompleteRows() {
    fillColumn(1, {"8.4", "9.6", "9.8", "11.0", "10.1", "12.5"});
    fillColumn(2, {"9.4", "10.2", "10.7", "12.1", "11.5", "13.9"});
    fillColumn(3, {"10.3", "11.8", "11.9", "13.0", "12.4"});
    trigger("sjqzsj");
    trigger("jsfcfx");
    QCOMPARE(rec_->count(), 0);
    // Five blocks and three treatments leave (5 - 1)*(3 - 1) = 8 error degrees of freedom.
    // Counting the sixth row would give 10.
    expectInReport({"<tr><td>区组个数n</td><td>5</td></tr>",
                    "<tr><td>因素水平F(2,8)</td><td>161.4634</td></tr>",
                    "<tr><td>区组F(4,8)</td><td>86.2732</td></tr>"});
  }

  void repeatedMeasuresWithGroups() {
    const QStringList c[4] = {
        {"61.8", "47.7", "45.5", "47.9", "46.6", "52.1", "56.6", "51.3", "44.5", "62.2", "52.4", "60"},
        {"63.8", "57.3", "60.4", "54.3", "49", "57.3", "54.9", "58.9", "49.9", "56.8", "59.2", "41.5"},
        {"59.8", "57.6", "55.7", "55.9", "49.6", "58.4", "51.5", "58.5", "47.3", "53.9", "51.6", "46.6"},
        {"62.4", "55.2", "55.2", "58.5", "64.6", "60.3", "58.5", "52.4", "48.8", "56.3", "64.4", "56.4"}};
    fillColumn(1, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}, "编号");
    // The four time points go to columns 2 to 5, between the subject numbers and the group labels.
    for (int j = 0; j < 4; ++j) fillColumn(j + 2, c[j]);
    fillColumn(6, {"a", "a", "a", "a", "a", "a", "b", "b", "b", "b", "b", "b"}, "组别");
    trigger("cfcl");
    setCombo("cfclComboBox1", "C6");
    setCombo("cfclComboBox2", "C1");
    setCheck("cfcllsdCheckBox1", true);
    trigger("jsfcfx");
    QVERIFY2(rec_->count() == 0, qPrintable(rec_->last()));
    // The 5 belongs to the sphericity test: four time points give 4*3/2 - 1 = 5.
    expectInReport({"<tr><td>时间点</td><td>0.3815</td><td>8.4051</td><td>5</td>",
                    "<tr><td>组别</td><td>37.6302</td><td>1</td>",
                    "<td rowspan=\"4\">时间点*组别</td>",
                    "<tr><td>a-b</td><td>1.7708</td><td>2.076</td><td>0.4136</td><td>P>0.05</td></tr>"});
    // "无" as grouping (the label column unticked): no groups and no
    // comparison, even with LSD ticked
    form().tickColumn(6, false);
    setCombo("cfclComboBox1", "无");
    setCheck("cfcllsdCheckBox1", true);
    trigger("jsfcfx");
    QVERIFY2(rec_->count() == 0, qPrintable(rec_->last()));
    // Without groups, the 12 subjects leave 11 degrees of freedom for the error between subjects.
    expectInReport({"<tr><td>时间点</td><td>0.3848</td><td>9.2847</td><td>5</td>",
                    "<tr><td>误差</td><td>554.7956</td><td>11</td>"});
    QVERIFY(!report().contains("多重比较"));
    QVERIFY(!report().contains("组别"));
    form().tickColumn(6, true);
    setCombo("cfclComboBox1", "C6");
    // unequal groups
    form().setSheetCell(6, 13, "a");
    // Titles take row 1, so row 13 is the twelfth subject. Its label changes from b to a, which
    // makes groups of 7 and 5.
    trigger("jsfcfx");
    QCOMPARE(rec_->last(), QString("每组例数需要相同"));
    QVERIFY(report().isEmpty());
  }

  // Analyses of variance of many values are worked out on a thread of their
  // own: the click returns before the report comes, and the report that
  // comes is the one the analysis writes at once (made here directly from
  // the same columns), with the comparisons and the column names.
  void manyValuesComeFromAThreadOfTheirOwn() {
    // Must stay large enough for the threaded path, or the isArriving check below fails.
    const int rows = 40000;   // three columns: 120,000 values
    for (int c = 1; c <= 3; ++c) {
      QStringList v;
      // A fixed formula keeps the data repeatable: the second value of column 1 is 22 + 0.8 + 0.01
      // = 22.81.
      for (int i = 0; i < rows; ++i)
        v << QString::number(20 + 2 * c + (i * (7 + c)) % 97 * 0.1 + (i % 13) * 0.01, 'f', 2);
      fillColumn(c, v, QString("组%1").arg(c));
    }
    auto title = [this](int c) { return form().sheetText(c, 1); };
    posthoc::Options ph;
    ph.lsd = ph.dunnett = ph.snk = true;
    ph.control = "C1";
    struct Case {
      const char* page;
      std::function<AnalysisResult()> direct;
    };
    // The lambdas capture by reference and read the sheet when called, so they see the same cells
    // as the window.
    const Case cases[] = {
        {"wqsjsj", [&] { return anova::oneWay(form().grid3toarr(1), title, ph, form().env); }},
        {"sjqzsj", [&] { return anova::randomizedBlock(form().grid3toarr(2), title, ph, form().env); }},
        {"cfcl",
         [&] {
           anova::RepeatedInput in;
           // One row is taken off for the titles. The two zeros stand for no group and no subject
           // column, matching "无" in both boxes below.
           anova::readSubjects(form().SGrid3Model->store(), form().sheetRowsHoldingData() - 1,
                               form().tickedColumns(), 0, 0, in);
           in.factorName = "时间点";
           in.lsd = true;
           in.title_of = title;
           return anova::repeatedMeasures(in, form().env);
         }},
    };
    for (const Case& c : cases) {
      trigger(c.page);
      // These settings must mirror ph and in above, otherwise the two reports would differ for a
      // reason unrelated to the thread.
      setCheck("lsdCheckBox1", true);
      setCheck("dunCheckBox1", true);
      setCheck("snkCheckBox1", true);
      setCombo("fcfxComboBox1", "C1");
      setCombo("cfclComboBox1", "无");
      setCombo("cfclComboBox2", "无");
      setCheck("cfcllsdCheckBox1", true);
      trigger("jsfcfx");
      QVERIFY2(form().delivery().isArriving(), c.page);
      // Waits with the event loop running, which the delivery needs in order to finish. The direct
      // run starts only afterwards, as it uses the same env.
      QTRY_VERIFY_WITH_TIMEOUT(!form().delivery().isArriving(), 60000);
      QVERIFY2(rec_->count() == 0, qPrintable(rec_->last()));
      const AnalysisResult direct = c.direct();
      QVERIFY2(direct.ok, c.page);
      QVERIFY2(report().toStdString() == direct.html, c.page);
      QVERIFY(report().contains("组3"));
      QCOMPARE(form().jgPageControl1->currentIndex(), 0);
      // The finished report leaves no icon on the second tab.
      QVERIFY(form().jgPageControl1->tabIcon(1).isNull());
    }
  }
};

// Supplies main with a Qt application. The moc file is included after it because the Q_OBJECT
// class is declared in this source file and not in a header.
QTEST_MAIN(AnovaHandlersTest)
#include "anova_handlers_test.moc"
