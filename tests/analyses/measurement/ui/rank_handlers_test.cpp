// The rank-sum and runs-test handlers driven through the real main window
// offscreen.  Expected numbers as in the core tests (hand-worked examples,
// R: 2*pnorm, pchisq).
#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QCheckBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

#include "analyses/measurement/ranksum.h"
#include "analyses/measurement/runs_table.h"
#include "app/core/analysis.h"
#include "app/ui/msgbox.h"
#include "app/ui/tform1.h"
#include "support/window_fixture.h"

// Drives the rank-sum and runs-test pages the way a user would: dkwz picks the page, one action
// picks the sub-test, columns are filled and ticked, and a second action computes (jszhjy for rank
// tests, jsycjy for runs tests). Results are read back from report(), and messages from rec_.
// Sheet cells, ticks and options carry over between computations inside one test method, and later
// steps build on them, so the order of steps matters. Refusals are checked on both sides, the
// message and what is left in the viewer, because the two pages differ there.
class RankHandlersTest : public WindowFixture {
  Q_OBJECT

 private:

 private slots:
  // Qt Test runs init and cleanup around each test function and around each data row, so no row
  // sees the cells or ticks of another.
  void init() { openWindow(); }
  void cleanup() { closeWindow(); }

  // Each sub-procedure through its selector and the compute action.
  void rankSubProcedures_data() {
    // The column names and types here must match the QFETCH calls in rankSubProcedures. Each entry
    // of rows is a piece of HTML that the report must hold.
    QTest::addColumn<QString>("sub");
    QTest::addColumn<QStringList>("c1");
    QTest::addColumn<QStringList>("c2");
    QTest::addColumn<QStringList>("c3");
    QTest::addColumn<QStringList>("rows");
    // The ranks of 1, 2, 3 sum to 6 against an expected 3*8/2 = 12, with variance 3*4*8/12 = 8, so
    // z = -6/2.8284 = -2.1213, with no continuity correction. Column 2 gets no name and is headed
    // C2.
    QTest::newRow("two-sample") << "dlybzhjy" << QStringList{"1", "2", "3"}
                                << QStringList{"4", "5", "6", "7"} << QStringList{}
                                << QStringList{"<tr><td>&nbsp;</td><td>甲</td><td>C2</td></tr>",
                                               "<tr><td>z</td><td colspan=\"2\">-2.1213</td></tr>",
                                               "<tr><td>P(双侧)</td><td colspan=\"2\">0.0339</td></tr>"};
    // the fifth row is incomplete and drops out of both columns
    QTest::newRow("paired") << "pdybzhjy" << QStringList{"10", "12", "11", "15", "9"}
                            << QStringList{"8", "12", "14", "9", ""} << QStringList{}
                            << QStringList{"<tr><td>样本量</td><td>4</td><td>4</td></tr>",
                                           "<tr><td>T(+)</td><td colspan=\"2\">4</td></tr>",
                                           "<tr><td>z</td><td colspan=\"2\">0.5345</td></tr>"};
    // Rows are grades and cells are frequencies. The totals 4, 9, 8 give midranks 2.5, 9, 17.5, so
    // T = 3*2.5 + 5*9 + 2*17.5 = 87.5. The expected value is 110, and the tie-corrected variance
    // 173.64 gives z = -1.7075; without the correction it would be -1.5844.
    QTest::newRow("graded") << "djzlzhjy" << QStringList{"3", "5", "2"}
                            << QStringList{"1", "4", "6"} << QStringList{}
                            << QStringList{"<tr><td>T</td><td>87.5</td></tr>",
                                           "<tr><td>z</td><td>-1.7075</td></tr>"};
    // Rank sums 6, 15, 24 give H = 12/90 * (36+225+576)/3 - 30 = 7.2. The pair row compares mean
    // ranks 2 and 5: 9 / (7.5 * 2/3) = 1.8, and P = exp(-0.9) = 0.4066 on 2 degrees of freedom.
    QTest::newRow("kruskal") << "hzhjy" << QStringList{"1", "2", "3"} << QStringList{"4", "5", "6"}
                             << QStringList{"7", "8", "9"}
                             << QStringList{"<tr><td>H</td><td colspan=\"3\">7.2</td></tr>",
                                            "<tr><td>甲-C2</td><td>1.8</td><td>0.4066</td><td>P>0.05</td></tr>"};
    // Each row is a block ranked across the three columns. The rank sums 7, 12, 17 give 12/72 *
    // 482 - 72 = 8.3333. The pair row spans 3 ordered groups and has q = 10/sqrt(6*0.36667) =
    // 6.742.
    QTest::newRow("friedman") << "mzhjy" << QStringList{"1", "1", "1", "1", "2", "1"}
                              << QStringList{"2", "2", "2", "2", "1", "3"}
                              << QStringList{"3", "3", "3", "3", "3", "2"}
                              << QStringList{"<tr><td>卡方值</td><td colspan=\"4\">8.3333</td></tr>",
                                             "<tr><td>甲-C3</td><td>3</td><td>6.742</td><td>P<0.05</td></tr>"};
  }
  void rankSubProcedures() {
    QFETCH(QString, sub);
    QFETCH(QStringList, c1);
    QFETCH(QStringList, c2);
    QFETCH(QStringList, c3);
    QFETCH(QStringList, rows);
    form().dkwz(5);
    trigger(sub.toUtf8().constData());
    fillColumn(1, c1, "甲");
    fillColumn(2, c2);
    QList<int> cols{1, 2};
    // The third column is filled and ticked just for the tests of three groups; a two-group test
    // must see exactly two ticked columns.
    if (!c3.isEmpty()) {
      fillColumn(3, c3);
      cols << 3;
    }
    onlyTicked(cols);
    trigger("jszhjy");
    // A plain run must raise no message at all, not even a note.
    QCOMPARE(rec_->count(), 0);
    expectInReport(rows);
    QCOMPARE(form().jgPageControl1->currentIndex(), 0);
  }

  void rankOptionsAndRefusals() {
    form().dkwz(5);
    trigger("dybzhjy");
    fillColumn(1, {"2", "-2", "5"});
    onlyTicked({1});
    setEdit("zhjyEdit1", "0");
    trigger("jszhjy");
    // Against 0 the absolute differences 2, 2, 5 rank 1.5, 1.5, 3. The negative side sums to 1.5
    // and the positive to 4.5, and T is the smaller.
    expectInReport({"<tr><td>T</td><td>1.5</td></tr>", "<tr><td>检验值</td><td>0</td></tr>"});
    // letters in the test value: message, viewer emptied
    setEdit("zhjyEdit1", "abc");
    trigger("jszhjy");
    QCOMPARE(rec_->last(), QString("请输入有效检验值"));
    QVERIFY(report().isEmpty());
    // graded Kruskal-Wallis through the second radio button
    trigger("djzlzhjy");
    fillColumn(2, {"1", "4", "6"});
    // The first value of a column lies in sheet row 2, so these cells make column 1 the
    // frequencies 3, 5, 2 of the graded data row.
    form().setSheetCell(1, 2, "3");
    form().setSheetCell(1, 3, "5");
    form().setSheetCell(1, 4, "2");
    onlyTicked({1, 2});
    check("zhjyRadioButton2", true);
    rec_->clear();
    trigger("jszhjy");
    // With two groups the tie-corrected H is the square of the graded z: 1.7075 squared is about
    // 2.9155.
    expectInReport({"<tr><td>H</td><td colspan=\"2\">2.9155</td></tr>"});
    // a negative frequency is refused
    form().setSheetCell(1, 3, "-5");
    trigger("jszhjy");
    QCOMPARE(rec_->last(), QString("频数必须是非负整数"));
    QVERIFY(report().isEmpty());
    // Kruskal-Wallis without Nemenyi
    form().setSheetCell(1, 3, "5");
    trigger("hzhjy");
    check("zhjyCheckBox1", false);
    trigger("jszhjy");
    // The refusal before this emptied the viewer, so the heading can come only from the new run.
    QVERIFY(report().contains("Kruskal-Wallis H 检验"));
    QVERIFY(!report().contains("Nemenyi"));
  }

  void rankSilentStopKeepsReport() {
    form().dkwz(5);
    trigger("dlybzhjy");
    fillColumn(1, {"1", "2", "3"});
    fillColumn(2, {"4", "5", "6", "7"});
    onlyTicked({1, 2});
    trigger("jszhjy");
    const QString before = report();
    QVERIFY(!before.isEmpty());
    // With nothing ticked the handler stops without a message and leaves the earlier report
    // standing, unlike the refusals that empty the viewer.
    onlyTicked({});
    trigger("jszhjy");
    QCOMPARE(rec_->count(), 0);
    QCOMPARE(report(), before);
    // paired columns that share only one complete row: nothing changes
    trigger("pdybzhjy");
    onlyTicked({1, 2});
    trigger("jszhjy");
    const QString paired = report();
    QVERIFY(paired.contains("配对样本秩和检验"));
    // Rows 1 and 2 each lack one partner, which leaves the single pair (3, 4).
    fillColumn(4, {"1", "", "3"});
    fillColumn(5, {"", "2", "4"});
    onlyTicked({4, 5});
    trigger("jszhjy");
    QCOMPARE(rec_->count(), 0);
    QCOMPARE(report(), paired);
    // three columns in the paired test: message and an empty viewer
    fillColumn(3, {"1", "2", "3"});
    onlyTicked({1, 2, 3});
    trigger("jszhjy");
    QCOMPARE(rec_->last(), QString("请选择两个计算列"));
    QVERIFY(report().isEmpty());
  }

  void kruskalWarnsAboutUntickedColumns() {
    form().dkwz(5);
    trigger("hzhjy");
    fillColumn(1, {"1", "2", "3"});
    fillColumn(2, {"4", "5", "6"});
    fillColumn(3, {"7", "8", "9"});
    // Column 3 holds data but is not ticked. That brings a note, not a refusal, so the report must
    // still appear.
    onlyTicked({1, 2});
    trigger("jszhjy");
    QCOMPARE(rec_->count(), 1);
    QVERIFY(rec_->last().startsWith("提示"));
    QVERIFY(report().contains("Kruskal-Wallis H 检验"));
  }

  // Tests of many values are worked out on a thread of their own: the click
  // returns before the report comes, and the report that comes is the one
  // the test writes at once from the same columns and names; the note about
  // unticked columns comes before it, and a refusal is a warning, as ever.
  void manyValuesComeFromAThreadOfTheirOwn() {
    form().dkwz(5);
    const int rows = 40000;   // three columns: 120,000 values
    for (int c = 1; c <= 4; ++c) {
      QStringList v;
      // Each column cycles through 89 values in steps of 0.1 and is shifted by 1 from its
      // neighbour, so column 1 runs from 11.0 to 19.8. Ties are therefore heavy and the groups
      // differ.
      for (int i = 0; i < rows; ++i) v << QString::number(10 + c + (i * (5 + c)) % 89 * 0.1, 'f', 1);
      fillColumn(c, v, QString("组%1").arg(c));
    }
    QStringList texts;
    std::vector<zmsg::Kind> kinds;
    // Text and kind are both kept, because the refusal at the end must be a Warning. Returning Ok
    // answers each message without a user.
    zmsg::setInterceptor([&](const QString& t, zmsg::Kind k, QMessageBox::StandardButtons) {
      texts << t;
      kinds.push_back(k);
      return QMessageBox::Ok;
    });
    const std::vector<std::string> names = {"组1", "组2", "组3"};
    check("zhjyCheckBox1", true);
    check("zhjyCheckBox2", true);
    struct Case {
      const char* sub;
      int code;
      int notes;   // the note about the unticked fourth column
    };
    for (const Case& c : {Case{"hzhjy", kRankKruskal, 1}, Case{"mzhjy", kRankFriedman, 0}}) {
      trigger(c.sub);
      onlyTicked({1, 2, 3});
      texts.clear();
      kinds.clear();
      trigger("jszhjy");
      // Checked straight after the click: a test worked out inside the click would already have
      // delivered its report.
      QVERIFY2(form().delivery().isArriving(), c.sub);
      // This wait keeps the event loop running, for up to 60 seconds, until the delivery is over.
      QTRY_VERIFY_WITH_TIMEOUT(!form().delivery().isArriving(), 60000);
      QCOMPARE(texts.size(), c.notes);
      if (c.notes) QVERIFY(texts.last().startsWith("提示"));
      RankSumOptions o;
      o.code = c.code;
      // These must match the two check boxes ticked above, or the reports would differ by whole
      // sections.
      o.nemenyi = o.qtest = true;
      const AnalysisResult direct = RankSumCompute(form().grid3toarr(1), names, o, form().env);
      QVERIFY2(direct.ok, c.sub);
      QVERIFY2(report().toStdString() == direct.html, c.sub);
    }
    // columns of unequal length
    form().setSheetCell(3, rows + 1, "");
    // Emptying the last value leaves column 3 with 39,999 values against 40,000, and the Friedman
    // test still selected needs complete blocks.
    texts.clear();
    kinds.clear();
    trigger("jszhjy");
    QTRY_VERIFY_WITH_TIMEOUT(!form().delivery().isArriving(), 60000);
    // The whole list is compared, so the refusal must be the one and only message.
    QCOMPARE(texts, QStringList{"所有列的行数都应该相同"});
    QVERIFY(kinds.front() == zmsg::Kind::Warning);
    QVERIFY(report().isEmpty());
    zmsg::setInterceptor({});
  }

  void runsTest() {
    form().dkwz(7);
    trigger("eflycjy");
    fillColumn(1, {"男", "男", "女", "女", "男", "女"}, "性别");
    onlyTicked({1});
    trigger("jsycjy");
    QCOMPARE(rec_->count(), 0);
    // The runs are 男男, 女女, 男, 女, so R = 4. The expected count is 2*3*3/6 + 1 = 4 as well, hence z
    // = 0.
    expectInReport({"<tr><td>&nbsp;</td><td>性别</td></tr>", "<tr><td>n1(男)</td><td>3</td></tr>",
                    "<tr><td>游程个数R</td><td>4</td></tr>", "<tr><td>z</td><td>0</td></tr>"});
    const QString before = report();
    // Sheet row 5 is the fourth value; it becomes a third category.
    form().setSheetCell(1, 5, "未知");
    trigger("jsycjy");
    QCOMPARE(rec_->last(), QString("不是二分类变量，多于两个分类"));
    QCOMPARE(report(), before);   // the runs test leaves the viewer as it was

    trigger("szblycjy");
    onlyTicked({2});
    fillColumn(2, {"3.1", "3.4", "2.9", "3.8", "4.2", "5.6", "5.9", "6.3", "5.1", "4.8", "6.0",
                   "2.7", "3.0", "3.3", "5.5"});
    onlyTicked({2});
    check("ycjyRadioButton2", true);
    rec_->clear();
    trigger("jsycjy");
    QCOMPARE(rec_->count(), 0);
    // The eighth of the 15 sorted values is 4.2, and it counts to the lower side: 8 against 7. The
    // order gives 4 runs against an expected 8.4667 with standard deviation 1.8571, so z =
    // -2.4052.
    expectInReport({"<tr><td>中位数</td><td>4.2</td></tr>", "<tr><td>n1(≤中位数)</td><td>8</td></tr>",
                    "<tr><td>z</td><td>-2.4052</td></tr>"});
    check("ycjyRadioButton3", true);
    setEdit("ycjyEdit1", "");
    trigger("jsycjy");
    QCOMPARE(rec_->last(), QString("请输入值"));
    setEdit("ycjyEdit1", "4.5");
    trigger("jsycjy");
    expectInReport({"<tr><td>分类值</td><td>4.5</td></tr>"});
  }

  void hiddenCriticalGrid() {
    auto* g = form().w<QTableWidget>("ycjzGrid1");
    QVERIFY(g);
    QVERIFY(!g->isVisible());
    // Row 0 and column 0 hold labels. Rows 1 to 20 are one-sided with n1 equal to the row; rows 21
    // to 40 are two-sided with n1 equal to the row less 20. The column is n2.
    QCOMPARE(g->columnCount(), 21);
    QCOMPARE(g->rowCount(), 41);
    QCOMPARE(g->item(0, 0)->text(), QString("游程检验"));
    QCOMPARE(g->item(21, 0)->text(), QString("1双侧0.05"));
    QCOMPARE(g->item(4, 5)->text(), QString("2-9"));     // one-sided (4, 5)
    QCOMPARE(g->item(25, 5)->text(), QString("2-10"));   // two-sided (5, 5)
    QCOMPARE(g->item(40, 20)->text(), QString("14-28"));
    for (int r = 0; r < runs::kGridRows; ++r)
      for (int c = 0; c < runs::kGridCols; ++c)
        QCOMPARE(g->item(r, c)->text(), QString::fromUtf8(runs::kCriticalGrid[r][c]));
  }
};

QTEST_MAIN(RankHandlersTest)
#include "rank_handlers_test.moc"
