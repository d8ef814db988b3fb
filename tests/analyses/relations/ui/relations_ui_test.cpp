// Correlation and simple regression driven through the real main window
// offscreen.  Expected numbers: R (cor, cor.test, lm, confint; see
// tests/analyses/relations/*_test.cpp).
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <memory>

#include "analyses/relations/cluster.h"
#include "app/ui/msgbox.h"
#include "charts/chart_model.h"
#include "app/ui/tform1.h"
#include "charts/ui/chart_render.h"
#include "charts/ui/chart_texts.h"
#include "support/window_fixture.h"

class RelationsUiTest : public WindowFixture {
  Q_OBJECT

 private:
  void fill(int col, const QString& title, const QStringList& values) {
    form().setSheetCell(col, 1, title);
    for (int i = 0; i < values.size(); ++i) form().setSheetCell(col, i + 2, values[i]);
    form().tickColumn(col, true);
  }
  void fillHeightForearm() {
    fill(1, "身高", {"170", "173", "160", "155", "173", "188", "178", "183", "180", "165", "166"});
    fill(2, "前臂长", {"47", "42", "44", "41", "47", "50", "47", "46", "49", "43", "44"});
  }

  // n samples named `prefix`1.. with two variables on the sample clustering
  // page, the dendrogram and the details asked for, the report's tab shown.
  void openSampleClustering(int n, const QString& prefix) {
    QStringList names, a, b;
    for (int i = 1; i <= n; ++i) {
      names << prefix + QString::number(i);
      a << QString::number((i * 37) % 101 * 0.13, 'f', 2);
      b << QString::number(i % 17 + 0.25 * i, 'f', 2);
    }
    fill(1, "", names);
    fill(2, "X1", a);
    fill(3, "X2", b);
    form().dkwz(13);
    trigger("ypjlfx");
    check("jlfxCheckBox1", true);
    check("jlfxCheckBox2", true);
    form().jgPageControl1->setCurrentIndex(0);
  }

 private slots:
  void init() { openWindow(Decimals{4, 4, 2}, true); }
  void cleanup() { closeWindow(); }

  void pearsonSpearmanKendall() {
    fillHeightForearm();
    form().dkwz(11);
    struct {
      const char* sel;
      const char* coef;
      const char* p;
    } rows[] = {{"perxxg", "0.8009", "0.0031"}, {"spermxg", "0.7466", "0.0083"},
                {"kderxg", "0.6098", "0.009"}};
    for (const auto& r : rows) {
      trigger(r.sel);
      trigger("jsxgfx");
      QCOMPARE(rec_->count(), 0);
      const QString t = viewerText();
      QVERIFY2(t.contains(r.coef), r.sel);
      QVERIFY2(t.contains(r.p), r.sel);
      QVERIFY(t.contains("X:身高"));
    }
    form().w<QCheckBox>("xgfxCheckBox1")->setChecked(true);
    trigger("perxxg");
    trigger("jsxgfx");
    QVERIFY(viewerText().contains("X:前臂长"));
    QVERIFY(viewerText().contains("0.8009"));
  }

  void correlationRefusals() {
    form().dkwz(11);
    trigger("perxxg");
    // nothing usable: silent
    trigger("jsxgfx");
    QCOMPARE(rec_->count(), 0);
    QVERIFY(viewerText().isEmpty());
    fill(1, "", {"1", "2", "3"});
    fill(2, "", {"4", "4", "4"});
    trigger("jsxgfx");
    QCOMPARE(rec_->last(), QString("标准差=0,不能计算相关系数。"));
    fill(2, "", {"4", "5", "6", "7"});
    trigger("jsxgfx");
    QCOMPARE(rec_->last(), QString("两列数值数量不相同"));
    QVERIFY(viewerText().isEmpty());
  }

  // Chosen from the module button and the menu actions; data typed into the
  // sheet; the compute button on the option page.
  void correlationFromItsPage() {
    QTest::mouseClick(form().w<QAbstractButton>("xgfxButton1"), Qt::LeftButton);
    trigger("kderxg");
    fill(3, "", {"1", "2", "3", "4", "5", "6", "7", "8"});
    fill(4, "", {"9.1", "7.9", "8.2", "6.0", "5.5", "5.9", "3.1", "2.2"});
    QTest::mouseClick(form().w<QAbstractButton>("jsxgfxButton1"), Qt::LeftButton);
    QCOMPARE(rec_->count(), 0);
    QString t = viewerText();
    for (const char* s : {"Kendall相关分析", "X:变量C3", "Y:变量C4", "-0.8571", "0.003",
                          "P<0.05(有显著性相关关系)"})
      QVERIFY2(t.contains(s), s);
    QVERIFY(!t.contains("置信区间"));
    // two pairs: no P value, no verdict, no interval
    form().tickColumn(3, false);
    form().tickColumn(4, false);
    fill(5, "", {"1", "2"});
    fill(6, "", {"3", "5"});
    trigger("perxxg");
    QTest::mouseClick(form().w<QAbstractButton>("jsxgfxButton1"), Qt::LeftButton);
    t = viewerText();
    QVERIFY2(t.contains("置信区间(-,-)"), qPrintable(t));
    QVERIFY(!t.contains("显著性相关关系"));
  }

  void simpleRegression() {
    const QStringList bmi = {"32.06", "31.20", "30.04", "28.93", "28.41", "27.43", "26.35",
                             "25.88", "25.20", "24.84", "24.11", "23.89", "23.23", "22.43",
                             "22.03", "21.72", "21.11", "20.72", "20.03", "19.68"};
    const QStringList lsm = {"8.37", "8.47", "7.37", "7.90", "8.10", "7.00", "5.80",
                             "5.33", "7.00", "5.80", "7.43", "4.67", "5.50", "6.30",
                             "6.20", "4.31", "5.00", "3.90", "5.13", "6.00"};
    fill(1, "BMI", bmi);
    fill(2, "LSM", lsm);
    form().dkwz(10);
    trigger("yyxxhg");
    trigger("jshgfx");
    QCOMPARE(rec_->count(), 0);
    const QString t = viewerText();
    for (const char* s : {"Y=-1.0159+0.2922X", "31.5854", "5.6201", "(0.183,0.4014)", "0.637"})
      QVERIFY2(t.contains(s), s);
    // a perfect line is refused with a message
    fill(2, "LSM", {"3", "5", "7", "9", "11", "13", "15", "17", "19", "21", "23", "25", "27", "29",
                    "31", "33", "35", "37", "39", "41"});
    fill(1, "BMI", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14",
                    "15", "16", "17", "18", "19", "20"});
    trigger("jshgfx");
    QCOMPARE(rec_->last(), QString("所有数据点都在回归直线上(残差为0)，不能进行回归方程的假设检验。"));
    QVERIFY(viewerText().isEmpty());
    // a falling line whose slope rounds to 0: "Y=10+0X"
    form().setSheetCell(1, 1, "");
    form().setSheetCell(2, 1, "");
    for (int row = 2; row <= 21; ++row) {
      form().setSheetCell(1, row, "");
      form().setSheetCell(2, row, "");
    }
    fill(1, "", {"1", "2", "3", "4", "5", "6"});
    fill(2, "", {"10.00003", "10.00001", "10.00002", "10.00000", "10.00001", "9.99999"});
    QTest::mouseClick(form().w<QAbstractButton>("jshgfcButton1"), Qt::LeftButton);
    const QString u = viewerText();
    QVERIFY2(u.contains("Y=10+0X"), qPrintable(u));
    QVERIFY(u.contains("-2.9938"));
  }

  // Multiple regression from its tool button, data typed into five columns
  // (expected: R lm(y ~ x1 + x2 + x3 + x4), see multiple_regression_test.cpp).
  void multipleRegression() {
    fill(1, "总胆固醇", {"5.68", "3.79", "6.02", "4.85", "4.60", "6.05", "4.90", "7.08", "3.85",
                         "4.65", "4.59", "4.29", "7.97", "6.19", "6.13", "5.71", "6.40", "6.06",
                         "5.09", "6.13", "5.78", "5.43", "6.50", "7.98", "11.54", "5.84", "3.84"});
    fill(2, "甘油三酯", {"1.90", "1.64", "3.56", "1.07", "2.32", "0.64", "8.50", "3.00", "2.11",
                         "0.63", "1.97", "1.97", "1.93", "1.18", "2.06", "1.78", "2.40", "3.67",
                         "1.03", "1.71", "3.36", "1.13", "6.21", "7.92", "10.89", "0.92", "1.20"});
    fill(3, "空腹胰岛素", {"4.53", "7.32", "6.95", "5.88", "4.05", "1.42", "12.60", "6.75", "16.28",
                           "6.59", "3.61", "6.61", "7.57", "1.42", "10.35", "8.53", "4.53", "12.79",
                           "2.53", "5.28", "2.96", "4.31", "3.47", "3.37", "1.20", "8.61", "6.45"});
    fill(4, "糖化血红", {"8.2", "6.9", "10.8", "8.3", "7.5", "13.6", "8.5", "11.5", "7.9",
                         "7.1", "8.7", "7.8", "9.9", "6.9", "10.5", "8.0", "10.3", "7.1",
                         "8.9", "9.9", "8.0", "11.3", "12.3", "9.8", "10.5", "6.4", "9.6"});
    fill(5, "空腹血糖", {"11.2", "8.8", "12.3", "11.6", "13.4", "18.3", "11.1", "12.1", "9.6",
                         "8.4", "9.3", "10.6", "8.4", "9.6", "10.9", "10.1", "14.8", "9.1",
                         "10.8", "10.2", "13.6", "14.9", "16.0", "13.2", "20.0", "13.3", "10.4"});
    QTest::mouseClick(form().w<QAbstractButton>("hgfxButton1"), Qt::LeftButton);
    QTest::mouseClick(form().w<QAbstractButton>("dyxxhgtoolButton1"), Qt::LeftButton);
    QCOMPARE(form().hgfx_mode, 2);
    QCOMPARE(form().w<QAbstractButton>("jshgfcButton1")->text(), QString("计算多元线性回归"));
    QTest::mouseClick(form().w<QAbstractButton>("jshgfcButton1"), Qt::LeftButton);
    QCOMPARE(rec_->count(), 0);
    const QString t = viewerText();
    for (const char* s : {"X1:总胆固醇", "Y:空腹血糖", "Y=5.9433+0.1424X1+0.3515X2-0.2706X3+0.6382X4",
                          "4，22", "8.2778", "0.0003", "P<0.01(回归方程具有统计学意义)", "0.6008"})
      QVERIFY2(t.contains(s), s);
    // X4 replaced by X1 + X2: a singular system, no report
    for (int r = 0; r < 27; ++r) {
      const double v = form().sheetCell(1, r + 2).toDouble() + form().sheetCell(2, r + 2).toDouble();
      form().setSheetCell(4, r + 2, QString::number(v, 'g', 15));
    }
    trigger("jshgfx");
    QCOMPARE(rec_->last(), QString("Singular matrix."));
    QVERIFY(viewerText().isEmpty());
    // one column left: refused
    for (int c = 2; c <= 5; ++c) form().tickColumn(c, false);
    trigger("jshgfx");
    QCOMPARE(rec_->last(), QString("请选择两个以上计算列"));
  }

  // Sample clustering from its page: names in C1, values in C2 and C3.
  // Distances by hand: d(a,b) = 0.5, d(a,c) = sqrt(4 + 1.44) = 2.33238,
  // d(b,c) = sqrt(2.89 + 0.64) = 1.87883; average linkage of c with {a, b}:
  // (2.33238 + 1.87883) / 2 = 2.10561.
  void clusterSamplesFromItsPage() {
    fill(1, "", {"a", "b", "c"});
    fill(2, "X1", {"0", "0.3", "2"});
    fill(3, "X2", {"0", "0.4", "1.2"});
    QTest::mouseClick(form().w<QAbstractButton>("jlfxButton1"), Qt::LeftButton);
    QTest::mouseClick(form().w<QAbstractButton>("ypjlfxtoolButton1"), Qt::LeftButton);
    QCOMPARE(form().jlfx_mode, 1);
    form().jgPageControl1->setCurrentIndex(0);
    QTest::mouseClick(form().w<QAbstractButton>("jsjlfxButton1"), Qt::LeftButton);
    QCOMPARE(rec_->count(), 0);
    expectInReport({"聚类步骤", "<td>包含的样品编号</td>",
                    "<tr><td>1</td><td>4</td><td>0.5</td><td>1,2</td>",
                    "<tr><td>2</td><td>5</td><td>2.1056</td><td>3,4</td><td style=\"text-align:left;\">3,1,2</td>",
                    "已生成统计图，可以从统计图功能中折线图修改样式。"});
    QVERIFY(!report().contains("类间距离"));
    // the result tab stays in front; the chart tab is marked
    QCOMPARE(form().jgPageControl1->currentIndex(), 0);
    QVERIFY(!form().jgPageControl1->tabIcon(1).isNull());
    const chart::ChartModel& m = form().jgChart1Model;
    QCOMPARE(QString::fromStdString(m.title), QString("聚类分析"));
    QVERIFY(m[chart::kLine1].active);
    QCOMPARE(m[chart::kLine1].points.size(), size_t(15));
    QCOMPARE(m.labels.size(), size_t(3));
    QCOMPARE(QString::fromStdString(m.labels[2].text), QString("c"));
    QVERIFY(m.bottom.labelsFromList);
    // horizontal, complete linkage, details
    check("jlfxCheckBox1", false);
    check("jlfxCheckBox2", true);
    setCombo("jlfxComboBox3", "最长距离");
    form().jgPageControl1->setCurrentIndex(1);
    trigger("jsjlfx");
    QCOMPARE(form().jgPageControl1->currentIndex(), 1);
    QVERIFY(form().jgChart1Model.left.labelsFromList);
    expectInReport({"标准化后数据", "<td>3-c</td>", "类间距离",
                    "<tr><td>2</td><td>5</td><td>2.3324</td><td>3,4</td>"});
  }

  // A clustering of hundreds of samples with its details shows the
  // standardised data first (from the turn after the click); the merges, the
  // rest of the report and the dendrogram come from a thread of their own,
  // the same as made at once (cluster_test), and the text cursor waits at the
  // start of the report.
  void clusterOfManySamplesArrivesInTwo() {
    const int n = 400;
    openSampleClustering(n, "s");
    // the viewer's first text, and whether the rest was still on its way then
    QTextDocument* doc = form().jg1->document();
    QString first;
    bool arriving = false;
    const auto noted = connect(doc, &QTextDocument::contentsChanged, this, [&] {
      if (!first.isEmpty() || doc->isEmpty()) return;
      first = doc->toPlainText();
      arriving = form().delivery().isArriving();
    });
    trigger("jsjlfx");
    QCOMPARE(rec_->count(), 0);
    QVERIFY(form().delivery().isArriving());
    QTRY_VERIFY_WITH_TIMEOUT(!first.isEmpty(), 60000);
    disconnect(noted);
    QVERIFY(arriving);
    QVERIFY(first.contains("标准化后数据"));
    QTRY_VERIFY_WITH_TIMEOUT(!form().delivery().isArriving(), 60000);
    for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 5);
    expectInReport({"标准化后数据", "类间距离", "聚类步骤",
                    QString("<tr><td>%1</td><td>%2</td>").arg(n - 1).arg(2 * n - 1)});
    // the dendrogram of every sample, each name shown once on its tab
    form().jgPageControl1->setCurrentIndex(1);
    for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 5);
    const chart::ChartModel& m = form().jgChart1Model;
    QCOMPARE(m.labels.size(), size_t(n));
    QVERIFY(m[chart::kLine1].active);
    QTRY_COMPARE(form().jgChart1Renderer->axisNames(form().jgChart1Renderer->bottomAxis()).size(), qsizetype(n));
    for (const char* name : {"s1", "s200", "s400"})
      QCOMPARE(textsEqual(form().jgChart1, name).size(), 1);
    // the cursor at the start of the report, nothing selected
    const QTextCursor cursor = form().jg1->textCursor();
    QVERIFY(!cursor.hasSelection());
    QCOMPARE(cursor.position(), 0);
  }

  // The dendrogram of many samples, drawn after their report: no turn of the
  // event loop measures a name more than once (its width, or its line's
  // height).  The turn that drew the chart measured each of 400 names four
  // times, some 20 ms for 1,000 names.
  void aDendrogramOfManyNamesMeasuresEachOnceATurn() {
    const int n = 400;
    openSampleClustering(n, "样品");
    const ChartRenderer* renderer = form().jgChart1Renderer;
    size_t last = renderer->namesMeasured(), most = 0, all = 0;
    QTimer turns;
    turns.setInterval(1);
    connect(&turns, &QTimer::timeout, this, [&] {
      const size_t now = renderer->namesMeasured();
      most = std::max(most, now - last);
      all += now - last;
      last = now;
    });
    turns.start();
    trigger("jsjlfx");
    QTRY_VERIFY_WITH_TIMEOUT(!form().delivery().isArriving(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(form().jgChart1->width() > form().jgChart1->parentWidget()->width(), 20000);
    for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 5);
    turns.stop();
    qInfo("%zu names measured, at most %zu on a turn", all, most);
    QVERIFY(all >= size_t(n));
    QVERIFY2(most <= size_t(n), qPrintable(QString::number(most)));
    QCOMPARE(renderer->axisNames(renderer->bottomAxis()).size(), qsizetype(n));
  }

  // Variables named by their own columns (C2, C4, C5 ticked, C3 not), a
  // blank row that keeps the names beside their values, and 1 - r under
  // Pearson: r(X1, X2) = 1 exactly (X2 = 2 X1), so they merge at 0.
  void clusterVariablesAndBlankRow() {
    fill(1, "", {"s1", "s2", "", "s3", "s4"});
    fill(2, "甲", {"1", "2", "", "3", "5"});
    fill(3, "跳过", {"9", "9", "", "9", "9"});
    fill(4, "乙", {"2", "4", "", "6", "10"});
    fill(5, "丙", {"4", "1", "", "3", "2"});
    form().tickColumn(3, false);
    form().dkwz(13);
    trigger("bljlfx");
    QCOMPARE(form().w<QComboBox>("jlfxComboBox2")->currentText(), QString("皮尔逊相关系数"));
    check("jlfxCheckBox2", true);
    trigger("jsjlfx");
    QCOMPARE(rec_->count(), 0);
    expectInReport({"<td>包含的变量编号</td>", "<td>1-甲</td><td>2-乙</td><td>3-丙</td>",
                    "<tr><td>1</td><td>4</td><td>0</td><td>1,2</td>",
                    // the fourth sample stands beside its own name
                    "<tr><td>4-s4</td><td>5</td><td>10</td><td>2</td></tr>"});
    QCOMPARE(QString::fromStdString(form().jgChart1Model.labels[0].text), QString("甲"));
    // a constant column has no correlation: no report, no chart change
    form().tickColumn(3, true);
    trigger("jsjlfx");
    QCOMPARE(rec_->last(), QString("计算出错:被0除"));
    QVERIFY(viewerText().isEmpty());
  }

  // Many leaves: the chart grows beyond its tab (which scrolls) so that
  // every name has room; the next chart of few leaves fits the tab again.
  void dendrogramFitsItsTab() {
    form().resize(1200, 800);
    QStringList names, a, b;
    for (int i = 0; i < 80; ++i) {
      names << QString("样品%1").arg(i + 1);
      a << QString::number(i % 9);
      b << QString::number((i * 7) % 11);
    }
    fill(1, "", names);
    fill(2, "", a);
    fill(3, "", b);
    form().dkwz(13);
    trigger("ypjlfx");
    form().jgPageControl1->setCurrentIndex(1);
    QWidget* chart = form().jgChart1;
    QWidget* viewport = chart->parentWidget();
    check("jlfxCheckBox1", true);
    trigger("jsjlfx");
    QVERIFY(chart->width() > viewport->width());   // 80 names need more room: it scrolls
    QTRY_COMPARE(chart->height(), viewport->height());
    check("jlfxCheckBox1", false);
    trigger("jsjlfx");
    QVERIFY(chart->height() > viewport->height());
    QTRY_COMPARE(chart->width(), viewport->width());
    // a few variables after the tall chart, drawn while the report is in
    // front: back to the tab's size
    trigger("bljlfx");
    check("jlfxCheckBox1", true);
    form().jgPageControl1->setCurrentIndex(0);
    trigger("jsjlfx");
    form().jgPageControl1->setCurrentIndex(1);
    QTRY_COMPARE(chart->size(), viewport->size());
  }

  void clusterRefusals() {
    form().dkwz(13);
    trigger("ypjlfx");
    trigger("jsjlfx");   // nothing ticked with numbers: silent
    QCOMPARE(rec_->count(), 0);
    // C1 with numbers is taken as the names, leaving one value column
    fill(1, "", {"1", "2", "3"});
    fill(2, "", {"4", "5", "6"});
    trigger("jsjlfx");
    QCOMPARE(rec_->count(), 2);
    QCOMPARE(rec_->texts.at(0), QString("第一列应为名称列，现为数值按名称处理。"));
    QCOMPARE(rec_->texts.at(1), QString("请输入2列以上数据"));
    rec_->clear();
    // names, two value columns of two values
    for (int r = 2; r <= 4; ++r) form().setSheetCell(1, r, "");
    fill(1, "", {"a", "b"});
    fill(2, "", {"1", "2", ""});
    form().setSheetCell(2, 4, "");
    fill(3, "", {"3", "4"});
    trigger("jsjlfx");
    QCOMPARE(rec_->last(), QString("请输入3行以上数据"));
    // unequal counts
    fill(2, "", {"1", "2", "7"});
    trigger("jsjlfx");
    QCOMPARE(rec_->last(), QString("行数不相同，不能计算。"));
    // equal counts in different rows
    fill(3, "", {"3", "", "4", "5"});
    form().setSheetCell(2, 5, "");
    trigger("jsjlfx");
    QCOMPARE(rec_->last(), QString("各列数值不在相同的行，不能计算。"));
    QVERIFY(viewerText().isEmpty());
    // a sample without a name: a message, then the report
    rec_->clear();
    fill(3, "", {"3", "4", "5"});
    form().setSheetCell(3, 5, "");
    trigger("jsjlfx");
    QCOMPARE(rec_->count(), 1);   // the third sample has no name
    QCOMPARE(rec_->last(), QString("名称列有空值，请修改。"));
    QVERIFY(report().contains("聚类步骤"));
    // a column of zeros cannot have its maximum made 1
    rec_->clear();
    fill(2, "", {"0", "0", "0"});
    setCombo("jlfxComboBox1", "最大值为1");
    trigger("jsjlfx");
    QCOMPARE(rec_->last(), QString("计算出错:被0除"));
    QVERIFY(viewerText().isEmpty());
  }

  // A clustering too large for the item limit or for the free memory is
  // refused before anything is made; the sheet, the report and the chart
  // stay as they were.  The limits are lowered for the test.
  void clusterTooLargeIsRefused() {
    form().dkwz(13);
    trigger("ypjlfx");
    QStringList names, x, y;
    for (int i = 0; i < 30; ++i) {
      names << QString("s%1").arg(i + 1);
      x << QString::number(i % 7);
      y << QString::number((i * 3) % 11);
    }
    fill(1, "名称", names);
    fill(2, "x", x);
    fill(3, "y", y);
    trigger("jsjlfx");
    QVERIFY(report().contains("聚类步骤"));
    const QString shown = report();
    auto sheet = [this] {
      QStringList cells;
      for (int c = 1; c <= 3; ++c)
        for (int r = 1; r <= 31; ++r) cells << QString::fromStdString(form().sheetText(c, r));
      return cells;
    };
    const QStringList before = sheet();
    struct Case {
      int maxItems;
      double freeBytes;
      const char* message;
    } cases[] = {
        {29, -1, "样品数为30个，超过聚类分析的上限29个，不能计算。"},
        {0, 4096, "聚类30个样品约需内存17MB，超过本机现有可用内存4KB，不能计算。请减少样品数后再计算。"},
    };
    for (const Case& c : cases) {
      rec_->clear();
      cluster::setLimitsForTest(c.maxItems, c.freeBytes);
      trigger("jsjlfx");
      cluster::setLimitsForTest(0, -1);
      QCOMPARE(rec_->texts, QStringList{QString(c.message)});
      QCOMPARE(sheet(), before);
      QVERIFY(viewerText().isEmpty());   // cleared like every refusal
    }
    // at the limit itself it runs
    cluster::setLimitsForTest(30, -1);
    rec_->clear();
    trigger("jsjlfx");
    cluster::setLimitsForTest(0, -1);
    QCOMPARE(rec_->count(), 0);
    QCOMPARE(report(), shown);
    // variable clustering names variables
    trigger("bljlfx");
    cluster::setLimitsForTest(1, -1);
    trigger("jsjlfx");
    cluster::setLimitsForTest(0, -1);
    QCOMPARE(rec_->last(), QString("变量数为2个，超过聚类分析的上限1个，不能计算。"));
  }

  // The report with details grows with the square of the samples, and the
  // viewer's share with it: the click weighs it before anything is made.
  // 400 samples with the details and 20 MB free are refused, the message
  // naming them and the box to untick, the sheet as it was and no chart
  // drawn; unticked, the same data is clustered.  With 4 MB free the
  // message asks for fewer samples instead.
  void clusterDetailsWeighedOnTheClick() {
    const int n = 400;
    openSampleClustering(n, "s");
    auto sheet = [this, n] {
      QStringList cells;
      for (int c = 1; c <= 3; ++c)
        for (int r = 1; r <= n + 1; ++r) cells << QString::fromStdString(form().sheetText(c, r));
      return cells;
    };
    const QStringList before = sheet();
    const double MB = 1024.0 * 1024.0;
    cluster::setLimitsForTest(0, 20 * MB);
    trigger("jsjlfx");
    QCOMPARE(rec_->count(), 1);
    const QString refused = rec_->last();
    QVERIFY2(refused.startsWith("聚类400个样品并显示明细约需内存"), qPrintable(refused));
    QVERIFY2(refused.endsWith("超过本机现有可用内存20MB，不能计算。请取消勾选“显示明细”后再计算。"),
             qPrintable(refused));
    QVERIFY(!form().delivery().isArriving());
    QVERIFY(viewerText().isEmpty());
    QCOMPARE(sheet(), before);
    QVERIFY(form().jgChart1Model[chart::kLine1].points.empty());
    // the details unticked: clustered, with the same memory free
    rec_->clear();
    check("jlfxCheckBox2", false);
    trigger("jsjlfx");
    QTRY_VERIFY_WITH_TIMEOUT(!form().delivery().isArriving(), 20000);
    QCOMPARE(rec_->count(), 0);
    expectInReport({"聚类步骤", QString("<tr><td>%1</td><td>%2</td>").arg(n - 1).arg(2 * n - 1)});
    QVERIFY(!report().contains("类间距离"));
    // too little even without the details
    check("jlfxCheckBox2", true);
    cluster::setLimitsForTest(0, 4 * MB);
    trigger("jsjlfx");
    cluster::setLimitsForTest(0, -1);
    QCOMPARE(rec_->count(), 1);
    QVERIFY2(rec_->last().endsWith("超过本机现有可用内存4MB，不能计算。请减少样品数后再计算。"),
             qPrintable(rec_->last()));
  }

  // Merges that chain, each taking one more sample, list about N^2 / 2
  // members in the steps table, whose long cells the viewer lays out line by
  // line: 600 samples at x = i * i under single linkage, with room for an
  // even tree but not for that table, are refused after the merges, before
  // the report is written; with the machine's memory they are clustered.
  void clusterOfChainedMergesWeighedBeforeItsReport() {
    const int n = 600;
    QStringList names, x, zero;
    for (int i = 1; i <= n; ++i) {
      names << QString("s%1").arg(i);
      x << QString::number(static_cast<qlonglong>(i) * i);
      zero << "0";
    }
    fill(1, "", names);
    fill(2, "x", x);
    fill(3, "z", zero);
    form().dkwz(13);
    trigger("ypjlfx");
    check("jlfxCheckBox2", false);
    setCombo("jlfxComboBox3", "最短距离");
    cluster::setLimitsForTest(0, 21 * 1024.0 * 1024.0);
    trigger("jsjlfx");
    cluster::setLimitsForTest(0, -1);
    QCOMPARE(rec_->count(), 1);
    QVERIFY2(rec_->last().startsWith("聚类600个样品约需内存"), qPrintable(rec_->last()));
    QVERIFY2(rec_->last().endsWith("超过本机现有可用内存21MB，不能计算。请减少样品数后再计算。"),
             qPrintable(rec_->last()));
    QVERIFY(viewerText().isEmpty());
    QVERIFY(form().jgChart1Model[chart::kLine1].points.empty());
    rec_->clear();
    trigger("jsjlfx");
    QTRY_VERIFY_WITH_TIMEOUT(!form().delivery().isArriving(), 20000);
    QCOMPARE(rec_->count(), 0);
    // the last merge takes the last sample into all the others
    expectInReport({QString("<tr><td>%1</td><td>%2</td>").arg(n - 1).arg(2 * n - 1) +
                    QString("<td>%1</td><td>%2,%3</td>").arg(static_cast<qlonglong>(n) * n - static_cast<qlonglong>(n - 1) * (n - 1)).arg(n).arg(2 * n - 2)});
  }
};

QTEST_MAIN(RelationsUiTest)
#include "relations_ui_test.moc"
