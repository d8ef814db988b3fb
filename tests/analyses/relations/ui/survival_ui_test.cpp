// The survival module driven through the real main window offscreen: the
// three sub-procedures with their page layouts and chooser resets, the
// compute action on the sheet, refusals, and the curves on the chart tab.
// Expected numbers: R (survfit log-log, survdiff; see
// tests/analyses/relations/survival_test.cpp).
#include <QAbstractButton>
#include <QAbstractAxis>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QFontMetricsF>
#include <cmath>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QValueAxis>

#include "app/core/sheet_store.h"
#include "app/ui/nav_chart.h"
#include "charts/ui/chart_render.h"
#include "app/ui/tform1.h"
#include "charts/ui/chart_render.h"
#include "support/window_fixture.h"

class SurvivalUiTest : public WindowFixture {
  Q_OBJECT

 private:
  QString label(const char* name) { return form().w<QLabel>(name)->text(); }
  bool shown(const char* name) { return form().w<QWidget>(name)->isVisibleTo(&form()); }
  std::vector<int> ticked() { return form().tickedColumns(); }
  size_t chooserItems() { return form().xzjslChooser->items().size(); }
  QLineSeries* line(int i) { return i == 1 ? form().jgChart1LineSeries1 : form().jgChart1LineSeries2; }
  bool drawn(QLineSeries* s) {
    return s->isVisible() && form().jgChart1->chart()->series().contains(s);
  }

  // Twelve subjects: the R reference set of the core tests.
  void fillRawKm() {
    fillColumn(1, {"5", "5", "5", "8", "10", "12", "12", "15", "20", "22", "3", "9"}, "生存时间");
    fillColumn(2, {"1", "0", "1", "1", "0", "1", "1", "0", "1", "0", "1", "1"}, "生存结局");
  }
  void fillTwoGroups() {
    fillColumn(1, {"1", "2", "3", "3", "5", "7", "9", "10"});
    fillColumn(2, {"1", "2", "0", "1", "0", "1", "1", "0"});
    fillColumn(3, {"0", "0", "1", "0", "2", "0", "0", "1"});
    fillColumn(4, {"2", "4", "5", "6", "8", "11", "12"});
    fillColumn(5, {"1", "2", "1", "0", "1", "2", "0"});
    fillColumn(6, {"0", "0", "0", "1", "0", "0", "2"});
  }

 private slots:
  void init() { openWindow(Decimals{4, 4, 2}); }
  void cleanup() { closeWindow(); }

  void pageLayoutsAndChooser() {
    form().dkwz(12);
    QCOMPARE(form().scfx_mode, 1);
    QCOMPARE(form().w<QAction>("jsscfx")->text(), QString("Kaplan-Meier法计算生存率"));
    QVERIFY(shown("scfxRadioButton1"));
    QVERIFY(shown("scfxRadioButton2"));
    QCOMPARE(ticked(), (std::vector<int>{1, 2}));

    // The summarised layout ticks C1 to C3 and shows its one-line legend.
    check("scfxRadioButton2", true);
    QCOMPARE(ticked(), (std::vector<int>{1, 2, 3}));
    QCOMPARE(label("scfxLabel1"), QString("C1-生存时间，C2-死亡数，C3-删失数"));
    QVERIFY(!shown("scfxLabel2"));
    // Choosing the Kaplan-Meier page again keeps the layout's columns and
    // its legend, also when the user comes back from another page.
    trigger("kmscl");
    QCOMPARE(ticked(), (std::vector<int>{1, 2, 3}));
    for (const char* other : {"smbf", "sclbj", static_cast<const char*>(nullptr)}) {
      if (other) trigger(other);
      trigger("kmscl");
      QCOMPARE(label("scfxLabel1"), QString("C1-生存时间，C2-死亡数，C3-删失数"));
      QVERIFY(!shown("scfxLabel2"));
      QCOMPARE(ticked(), (std::vector<int>{1, 2, 3}));
    }
    check("scfxRadioButton1", true);
    QCOMPARE(ticked(), (std::vector<int>{1, 2}));
    QCOMPARE(label("scfxLabel2"), QString("生存结局：1-死亡，0-删失"));
    QVERIFY(shown("scfxLabel2"));

    trigger("smbf");
    trigger("kmscl");
    QCOMPARE(label("scfxLabel1"), QString("数据列：C1-生存时间，C2-生存结局"));
    QVERIFY(shown("scfxLabel2"));
    trigger("smbf");
    QCOMPARE(form().scfx_mode, 2);
    QVERIFY(!shown("scfxRadioButton1"));
    QCOMPARE(label("scfxLabel1"), QString("数据列：C1-生存时间范围"));
    QCOMPARE(ticked(), (std::vector<int>{1, 2, 3}));
    QCOMPARE(form().w<QAction>("jsscfx")->text(), QString("寿命表法计算生存率"));

    trigger("sclbj");
    QCOMPARE(form().scfx_mode, 3);
    QCOMPARE(chooserItems(), size_t{6});
    QCOMPARE(ticked(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    QCOMPARE(label("scfxLabel2"), QString("C4-生存时间2，C5-死亡数2，C6-删失数2"));
    trigger("kmscl");
    QCOMPARE(chooserItems(), size_t{4});
    QCOMPARE(ticked(), (std::vector<int>{1, 2}));
  }

  void kaplanMeierReportAndCurve() {
    form().dkwz(12);
    fillRawKm();
    form().env.example_note = "示例说明";
    trigger("jsscfx");
    QCOMPARE(rec_->count(), 0);
    const QString r = report();
    // R survfit: S 0.75 at 5 (interval 0.4084-0.9117), 0.1688 at 20.
    QVERIFY(r.contains("<td>生存分析汇总表</td>") || r.contains(">生存分析汇总表</td>"));
    QVERIFY(r.contains("<tr><td>2</td><td>5</td><td>0.1818</td><td>0.8182</td><td>0.75</td>"
                       "<td>0.125</td><td>0.4084-0.9117</td></tr>"));
    QVERIFY(r.contains("<td>0.1688</td>"));
    QVERIFY(r.contains("已生成统计图<br><br>示例说明</table></body></html>"));
    QVERIFY(form().env.example_note.empty());
    // The step curve in black on the first line series; the second unused.
    QVERIFY(drawn(line(1)));
    QVERIFY(!drawn(line(2)) || line(2)->count() == 0);
    QCOMPARE(line(1)->count(), 2 * 10 + 1);
    QCOMPARE(line(1)->at(0), QPointF(0, 1));
    QCOMPARE(line(1)->at(1), QPointF(3, 1));
    QCOMPARE(line(1)->pen().color(), QColor(Qt::black));
    QCOMPARE(form().jgChart1->chart()->title(), QString("生存曲线"));
    const chart::ChartModel& m = form().jgChart1Model;
    QCOMPARE(m.bottom.title, std::string("时间"));
    QCOMPARE(m.left.title, std::string("生存率"));
    QVERIFY(m.bottom.titleVisible && m.left.titleVisible);
    QVERIFY(!m.bottom.labelsFromList);
    QVERIFY(!m[chart::kLine1].style.pointers && !m[chart::kLine1].style.marks);
    // Time from 0, the rate from 0 to just above 1 in steps of 0.2.
    auto* ax = qobject_cast<QValueAxis*>(form().jgChart1Renderer->bottomAxis());
    auto* ay = qobject_cast<QValueAxis*>(form().jgChart1Renderer->leftAxis());
    QVERIFY(ax && ay);
    QCOMPARE(ax->min(), 0.0);
    QVERIFY(ax->max() >= 22);
    QCOMPARE(ay->min(), 0.0);
    QCOMPARE(ay->max(), 1.05);
    QCOMPARE(ay->tickInterval(), 0.2);

    // The summarised layout of the same subjects gives the same estimate.
    form().aclear_grid3Execute();
    rec_->clear();   // the question before clearing unsaved data
    check("scfxRadioButton2", true);
    fillColumn(1, {"12", "5", "3", "8", "5", "9", "10", "15", "20", "22"});
    fillColumn(2, {"2", "2", "1", "1", "0", "1", "0", "0", "1", "0"});
    fillColumn(3, {"0", "0", "0", "0", "1", "0", "1", "1", "0", "1"});
    trigger("jsscfx");
    QCOMPARE(rec_->texts, QStringList());
    QVERIFY(report().contains("<td>0.4084-0.9117</td>"));
  }

  void refusalsLeaveReportAndChart() {
    form().dkwz(12);
    fillRawKm();
    trigger("jsscfx");
    const QString before = report();
    const int points = line(1)->count();
    QVERIFY(!before.isEmpty());
    form().setSheetCell(2, 3, "2");   // an outcome other than 0 and 1
    trigger("jsscfx");
    QCOMPARE(rec_->last(), QString("删失数据有误，只能为1或0"));
    QCOMPARE(report(), before);
    QCOMPARE(line(1)->count(), points);
    form().setSheetCell(2, 3, "");   // now the columns differ in length
    trigger("jsscfx");
    QCOMPARE(rec_->last(), QString("资料数据缺失"));
    QCOMPARE(report(), before);

    // Nothing usable ticked: silent.
    rec_->clear();
    onlyTicked({});
    trigger("jsscfx");
    QCOMPARE(rec_->count(), 0);
    QCOMPARE(report(), before);
  }

  void lifeTableLabelsAndBadCount() {
    form().dkwz(12);
    trigger("smbf");
    fillColumn(1, {"0~", "1~", "2~", "3~", "4~"});
    fillColumn(2, {"10", "8", "5", "3", "2"});
    fillColumn(3, {"2", "3", "4", "1", "5"});
    trigger("jsscfx");
    QCOMPARE(rec_->count(), 0);
    // R by the actuarial formulas: S 0.7619, 0.5553, 0.401, 0.2865, 0.1591.
    QVERIFY(report().contains("<td>5</td><td>4~</td><td>0.4444</td><td>0.5556</td>"
                              "<td>0.1591</td><td>0.0807</td><td>0.0426-0.343</td>"));
    QVERIFY(drawn(line(1)));
    QCOMPARE(line(1)->count(), 6);
    QCOMPARE(line(1)->at(5).x(), 5.0);
    QCOMPARE(form().tjtListChartSourcelabel1->count(), 5);
    QCOMPARE(form().tjtListChartSourcelabel1->item(0).text, QString("0~"));
    QVERIFY(form().jgChart1Model.bottom.labelsFromList);
    QCOMPARE(form().jgChart1Model.bottom.title, std::string("时间范围"));
    bool labelled = false;
    for (QAbstractAxis* a : form().jgChart1->chart()->axes(Qt::Horizontal))
      if (auto* c = qobject_cast<QCategoryAxis*>(a)) labelled = c->categoriesLabels().contains("2~");
    QVERIFY(labelled);

    // A text count in data row 4.
    const QString before = report();
    form().setSheetCell(2, 5, "abc");
    trigger("jsscfx");
    QCOMPARE(rec_->last(), QString("C2列第4行的期内死亡数“abc”不是数字，请输入数字。"));
    QCOMPARE(report(), before);
  }

  void comparisonCurvesAndLegend() {
    form().dkwz(12);
    trigger("sclbj");
    fillTwoGroups();
    jgPageControl()->setCurrentIndex(1);
    // the chart is drawn once, though its legend changes the chart page's
    // legend controls (each of which draws the chart again when the user
    // changes it)
    const unsigned long long renders = form().chart_renders_;
    trigger("jsscfx");
    QCOMPARE(rec_->texts, QStringList());
    QCOMPARE(form().chart_renders_ - renders, 1ULL);
    // R survdiff: log-rank 0.9241 (P 0.3364); Gehan 0.8735 (P 0.35).
    expectInReport({"<tr><td>卡方值</td><td>0.9241</td><td>0.8735</td></tr>",
                    "<tr><td>P(双侧)</td><td>0.3364</td><td>0.35</td></tr>",
                    "已生成统计图(统计图含前两组生存率图)"});
    // The chart tab stays in front.
    QCOMPARE(jgPageControl()->currentIndex(), 1);
    QVERIFY(drawn(line(1)));
    QVERIFY(drawn(line(2)));
    QCOMPARE(line(1)->name(), QString("第一组"));
    QCOMPARE(line(2)->name(), QString("第二组"));
    QCOMPARE(line(1)->pen().color(), QColor(Qt::red));
    QCOMPARE(line(2)->pen().color(), QColor(Qt::blue));
    QCOMPARE(line(1)->at(line(1)->count() - 1), QPointF(12, 0.2));   // held after its end
    const chart::ChartModel& m = form().jgChart1Model;
    QVERIFY(m.legend.visible && m.legend.inside);
    QVERIFY(m.legend.place == chart::LegendPlace::TopRight);
    // The legend box holds both names, one under the other, inside the plot
    // (the renderer draws a legend in a corner of the plot itself).
    const QRectF lg = form().jgChart1Renderer->ownLegendRect();
    QVERIFY(!lg.isEmpty());
    const QFontMetricsF fm(form().jgChart1->chart()->legend()->font());
    QVERIFY(lg.height() >= 2 * fm.height());
    QVERIFY(lg.width() >= fm.horizontalAdvance("第二组"));
    QVERIFY(form().jgChart1->chart()->plotArea().contains(lg));
    // Time from 0; the next drawing procedure starts from its data again.
    QCOMPARE(m.bottom.from, 0.0);
    form().chartPrepare();
    QVERIFY(std::isnan(m.bottom.from));
    QVERIFY(form().w<QRadioButton>("tjttlRadioButton2")->isChecked());
    QVERIFY(form().w<QCheckBox>("tjtjgtlCheckBox1")->isChecked());

    // Without the curve box the chart is left alone and the report goes to
    // the tab in front.
    check("scfxCheckBox1", false);
    jgPageControl()->setCurrentIndex(0);
    form().setSheetCell(7, 2, "1");   // a third group
    form().setSheetCell(7, 3, "3");
    form().setSheetCell(8, 2, "1");
    form().setSheetCell(8, 3, "0");
    form().setSheetCell(9, 2, "0");
    form().setSheetCell(9, 3, "1");
    form().tickColumn(7);
    form().tickColumn(8);
    form().tickColumn(9);
    const int points = line(1)->count();
    trigger("jsscfx");
    QCOMPARE(rec_->count(), 0);
    QCOMPARE(jgPageControl()->currentIndex(), 0);
    expectInReport({"<tr><td>自由度</td><td>2</td><td>2</td></tr>", "<td colspan=\"16\">生存率比较表"});
    QVERIFY(!report().contains("已生成统计图"));
    QCOMPARE(line(1)->count(), points);

    // A text among the counts is named, not skipped.
    form().setSheetCell(5, 4, "一");
    rec_->clear();
    trigger("jsscfx");
    QCOMPARE(rec_->texts, QStringList({"C5列第3行的死亡数“一”不是数字，请输入数字。"}));
    form().setSheetCell(5, 4, "1");

    // One box per row holding deaths beside censored.
    form().setSheetCell(3, 2, "1");
    form().setSheetCell(6, 3, "1");
    rec_->clear();
    trigger("jsscfx");
    QCOMPARE(rec_->texts, QStringList({"第1组,第1行(1,1)死亡数和删失数不能在同一行",
                                       "第2组,第2行(2,1)死亡数和删失数不能在同一行"}));
  }

 private:
  QTabWidget* jgPageControl() { return form().jgPageControl1; }
};

QTEST_MAIN(SurvivalUiTest)
#include "survival_ui_test.moc"
