// The chart module and the shared chart driven through the main window
// offscreen, as a user does: choose a kind, fill columns, press "生成",
// change options, copy and save.
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "app/ui/nav_chart.h"
#include "charts/ui/chart_render.h"
#include "support/window_fixture.h"

class ChartModuleTest : public WindowFixture {
  Q_OBJECT

  // Saves a picture of the chart tab when Z_CHART_SHOTS names a folder.
  void shot(const char* name) {
    const QString dir = qEnvironmentVariable("Z_CHART_SHOTS");
    if (dir.isEmpty()) return;
    form().jgPageControl1->setCurrentIndex(1);
    QCoreApplication::processEvents();
    form().grab().save(dir + "/" + name + ".png");
  }

 private slots:
  void init() {
    openWindow();
    form().resize(1280, 800);
  }
  void cleanup() { closeWindow(); }

  // The frequency distribution draws its classes through the model: one bar
  // per class, touching, without outline, labelled with the class labels.
  void frequencyBarsThroughTheModel() {
    form().dkwz(1);
    trigger("psfbjbtj");
    QStringList v;
    for (int i = 1; i <= 20; ++i) v << QString::number(i * i % 17);
    fillColumn(1, v, "体重");
    form().tickColumn(2, false);
    setEdit("psEdit1", "6");
    trigger("jspsfb");
    QCOMPARE(rec_->count(), 0);
    const chart::ChartModel& m = form().jgChart1Model;
    QCOMPARE(m.title, std::string("频数分布图"));
    QVERIFY(m[chart::kBar1].active);
    QVERIFY(!m[chart::kBar2].active);
    QCOMPARE(m[chart::kBar1].style.barWidth, 100);
    QVERIFY(!m[chart::kBar1].style.outline);
    QCOMPARE(m.labels.size(), m[chart::kBar1].points.size());
    QCOMPARE(form().jgChart1BarSeries1->barWidth(), 1.0);
    QCOMPARE(form().jgChart1BarSeries1->barSets().front()->pen().style(), Qt::NoPen);
    shot("frequency");
  }
};

QTEST_MAIN(ChartModuleTest)
#include "chart_module_test.moc"
