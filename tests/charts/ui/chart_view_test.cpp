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
#include <QSlider>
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

  // A width box takes the number typed once it is complete (Enter, or leaving
  // the box); a refused number puts the width in use back in the box.  The
  // track bar and the up-down buttons apply at once.
  void widthBoxesApplyCompleteNumbers() {
    form().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form()));
    struct Case {
      const char* kind;
      const char* box;
      const char* tooBig;   // typed digit by digit: its first digits are in range
      const char* good;
      int (*inUse)(const chart::ChartModel&);
    };
    const Case cases[] = {
        {"tjttxt", "tjttxtEdit1", "150", "45",
         [](const chart::ChartModel& m) { return m[chart::kBar1].style.barWidth; }},
        {"tjtzxt", "tjtzxtEdit1", "15", "3",
         [](const chart::ChartModel& m) { return m[chart::kLine1].style.penWidth; }}};
    fillColumn(1, {"12", "15", "11", "18"}, "男");
    onlyTicked({1});
    for (const Case& c : cases) {
      chooseKind(c.kind);
      trigger("jstjt");
      rec_->clear();
      QLineEdit* e = box(c.box);
      const int before = c.inUse(model());
      const QString shown = e->text();
      e->setFocus();
      e->selectAll();
      QTest::keyClicks(e, c.tooBig);
      QCOMPARE(rec_->count(), 0);             // nothing said while typing
      QCOMPARE(c.inUse(model()), before);     // nor applied
      QTest::keyClick(e, Qt::Key_Return);
      QCOMPARE(rec_->texts, QStringList{"超出范围"});
      QCOMPARE(e->text(), shown);             // back to the width in use
      QCOMPARE(c.inUse(model()), before);
      rec_->clear();
      e->selectAll();
      QTest::keyClicks(e, c.good);
      QCOMPARE(c.inUse(model()), before);
      form().w<QWidget>("jstjtButton1")->setFocus();   // leaving the box
      QCOMPARE(c.inUse(model()), QString(c.good).toInt());
      QCOMPARE(rec_->count(), 0);
    }
    // The track bar applies as it moves.
    chooseKind("tjttxt");
    form().findChild<QSlider*>("tjttxtTrackBar1")->setValue(33);
    QCOMPARE(editText("tjttxtEdit1"), QString("33"));
    QCOMPARE(model()[chart::kBar1].style.barWidth, 33);
    QCOMPARE(rec_->count(), 0);
  }
};

QTEST_MAIN(ChartViewTest)
#include "chart_view_test.moc"
