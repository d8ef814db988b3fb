// What a user sees of the charts in the real window offscreen, at the
// window's default size: the chart page's option strip whole in every kind
// and mode, the width boxes, the bubble chart's size column, the dendrogram
// fitting its tab or scrolling, and a saved SVG that other programs draw as
// the program does.
#include <QAbstractButton>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

#include "charts/ui/chart_dialogs.h"
#include "charts/ui/chart_render.h"
#include "support/window_fixture.h"

class ChartViewTest : public WindowFixture {
  Q_OBJECT

  const chart::ChartModel& model() { return form().jgChart1Model; }
  QChart* qchart() { return form().jgChart1->chart(); }

  // Saves a picture of the window when Z_CHART_SHOTS names a folder.
  void shot(const QString& name, QWidget* w = nullptr) {
    const QString dir = qEnvironmentVariable("Z_CHART_SHOTS");
    if (dir.isEmpty()) return;
    QCoreApplication::processEvents();
    (w ? w : static_cast<QWidget*>(&form()))->grab().save(dir + "/" + name + ".png");
  }
  void settle() {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
    }
  }
  void chooseKind(const char* action) {
    form().dkwz(31);
    trigger(action);
    settle();
  }

 private slots:
  void init() {
    openWindow();
    form().resize(1280, 755);   // the window's default size
    settle();
  }
  void cleanup() {
    chartdlg::hooks() = chartdlg::Hooks{};
    closeWindow();
  }

  // Every chart kind and bar or scatter variant shows its whole option row at
  // the default size: no scroll bar under it, the compute button inside it.
  void optionStripWholeInEveryKindAndMode() {
    struct Case {
      const char* kind;
      const char* variant;   // radio button of the variant, or none
    };
    const Case cases[] = {
        {"tjttxt", "tjttxtRadioButton1"}, {"tjttxt", "tjttxtRadioButton2"},
        {"tjttxt", "tjttxtRadioButton3"}, {"tjtzxt", nullptr},
        {"tjtxst", nullptr},              {"tjtsdt", "tjtsdtRadioButton1"},
        {"tjtsdt", "tjtsdtRadioButton2"}, {"tjtsdt", "tjtsdtRadioButton3"},
        {"tjtbt", nullptr}};
    auto* strip = form().w<QScrollArea>("gridtitleScrollBox1");
    QVERIFY(strip);
    for (const Case& c : cases) {
      const QString what = QString(c.kind) + "/" + (c.variant ? c.variant : "");
      chooseKind(c.kind);
      if (c.variant) check(c.variant, true);
      settle();
      QVERIFY2(!strip->horizontalScrollBar()->isVisible(), qPrintable(what + ": scroll bar"));
      auto* button = form().w<QWidget>("jstjtButton1");
      QVERIFY(button && button->isVisible());
      const QRect inStrip(button->mapTo(strip->viewport(), QPoint(0, 0)), button->size());
      QVERIFY2(strip->viewport()->rect().contains(inStrip), qPrintable(what + ": button cut off"));
      QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(what + ": button squeezed"));
      shot("strip_" + QString(c.kind) + "_" + (c.variant ? c.variant : "page"), strip);
    }
    // The extra control of a bar variant stands where the X-label controls
    // were, which that variant hides.
    chooseKind("tjttxt");
    check("tjttxtRadioButton1", true);
    settle();
    auto* labelText = form().w<QWidget>("tjttxtLabel1");
    auto* labelCombo = form().w<QWidget>("tjttxtComboBox1");
    const QRect labels = labelText->geometry().united(labelCombo->geometry());
    for (const char* variant : {"tjttxtRadioButton2", "tjttxtRadioButton3"}) {
      check(variant, true);
      settle();
      QVERIFY(!labelText->isVisible() && !labelCombo->isVisible());
      auto* extra = form().w<QWidget>(variant == QString("tjttxtRadioButton2") ? "tjttxtCheckBox1"
                                                                               : "tjttxtComboBox2");
      QVERIFY(extra->isVisible());
      QCOMPARE(extra->x(), labels.x());
      QVERIFY2(labels.contains(extra->geometry().center()), variant);
    }
  }
};

QTEST_MAIN(ChartViewTest)
#include "chart_view_test.moc"
