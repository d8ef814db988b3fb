// A report with a long table reaches the viewer in parts, the window
// answering its events in between: the Kaplan-Meier estimate of 100,000
// subjects (nearly every time distinct, so a table of about 100,000 rows)
// while a timer notes how long the window goes between two turns of its
// event loop; copying straight after the click takes the whole report; the
// report in parts looks, pixel for pixel, as the whole report set in one go
// and holds the same text; a newer report or clearing stops the parts.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>
#include <ctime>
#include <random>
#include <string>

#include "app/core/htmlcopy.h"
#include "app/ui/report_grid.h"
#include "support/document_image.h"
#include "support/window_fixture.h"

namespace {

// The GUI thread's own processor time in ms: what the window itself spent,
// whatever else the machine runs at the same time.
double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The longest time between two turns of the event loop, noted by a timer
// that fires on every turn (its interval 1 ms).
struct TurnGaps : QObject {
  TurnGaps() {
    timer.setInterval(1);
    connect(&timer, &QTimer::timeout, this, [this] {
      const double cpu = threadCpuMs();
      longestCpu = std::max(longestCpu, cpu - lastCpu);
      longestWall = std::max(longestWall, wall.restart());
      lastCpu = cpu;
      ++turns;
    });
    wall.start();
    lastCpu = threadCpuMs();
    timer.start();
  }
  QTimer timer;
  QElapsedTimer wall;
  double lastCpu = 0, longestCpu = 0;
  qint64 longestWall = 0;
  int turns = 0;
};

// Survival times of two decimals (nearly all distinct) and outcomes.
QString kaplanMeierRows(int n) {
  std::mt19937 gen(26);
  std::exponential_distribution<double> life(1.0 / 900);
  std::uniform_real_distribution<double> u(0, 1);
  QString text;
  text.reserve(n * 12);
  for (int i = 0; i < n; ++i) {
    const long long hundredths = std::llround(life(gen) * 100);
    text += QString::number(hundredths / 100) + '.' + QString::number(hundredths % 100).rightJustified(2, '0');
    text += u(gen) < 0.7 ? "\t1\r\n" : "\t0\r\n";
  }
  return text;
}

}  // namespace

class ReportStepsTest : public WindowFixture {
  Q_OBJECT

  void open() {
    openWindow(Decimals{4, 4, 2});
    form().resize(1280, 800);
    QApplication::processEvents();
  }
  // Rows of tab-separated cells pasted into the sheet from C1, row 2.
  void paste(const QString& rows) {
    QApplication::clipboard()->setText(rows);
    form().setSheetCursor(1, 2);
    trigger("apaste_grid3");
    QApplication::processEvents();
  }
  void openKaplanMeier(int rows) {
    open();
    form().dkwz(12);
    trigger("kmscl");
    check("scfxRadioButton1", true);
    paste(kaplanMeierRows(rows));
    onlyTicked({1, 2});
  }

  // Until the whole report is in the viewer (at most `ms`).
  bool arrive(int ms) {
    QElapsedTimer t;
    t.start();
    while (form().reportArriving() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
    return !form().reportArriving();
  }

  QString wholeCopy() { return QString::fromStdString(htmlcopyText(reportBody(form().currentReport()))); }

  // The shown document and the whole report set in one go, drawn at the
  // viewer's width, and their texts without line ends (the parts' seams
  // add paragraph ends only).
  void checkLooksWhole(const char* name) {
    QTextDocument* shown = form().jg1->document();
    QTextDocument whole;
    whole.setDefaultFont(shown->defaultFont());
    whole.setDefaultTextOption(shown->defaultTextOption());
    whole.setDocumentMargin(shown->documentMargin());
    {
      QTextCursor batch(&whole);
      batch.beginEditBlock();
      setReportHtml(&whole, viewerHtml(form().currentReport(), 12.0));
      batch.endEditBlock();
    }
    QString a = shown->toPlainText(), b = whole.toPlainText();
    a.remove('\n');
    b.remove('\n');
    QVERIFY2(a == b, name);
    const qreal width = shown->textWidth();
    QVERIFY2(width > 300, name);
    const QImage ia = documentImage(*shown, width);
    const QImage ib = documentImage(whole, width);
    QVERIFY2(ia.height() > 3000, name);
    QVERIFY2(ia == ib, qPrintable(QString("%1: %2 x %3 against %4 x %5")
                                      .arg(name)
                                      .arg(ia.width())
                                      .arg(ia.height())
                                      .arg(ib.width())
                                      .arg(ib.height())));
  }

 private slots:
  void cleanup() { closeWindow(); }

  void kaplanMeierOfManyRowsLeavesTheWindowAnswering() {
    openKaplanMeier(100000);
    auto* gaps = new TurnGaps;
    trigger("jsscfx");
    QCOMPARE(rec_->count(), 0);
    QVERIFY(form().reportArriving());
    const QString whole = wholeCopy();
    QVERIFY(whole.count("\r\n") > 90000);

    // straight after the click: "复制全部文本", then "全选" and Ctrl+C
    QApplication::clipboard()->clear();
    trigger("jg1_copytext");
    QVERIFY(QApplication::clipboard()->text() == whole);
    trigger("jg1_selectall");
    QApplication::clipboard()->clear();
    QTest::keyClick(form().jg1->viewport(), Qt::Key_C, Qt::ControlModifier);
    QVERIFY(QApplication::clipboard()->text() == whole);
    QVERIFY2(form().reportArriving(), "the copies waited for the whole report");

    // the rest arrives, the window turning its event loop all the while
    delete gaps;
    gaps = new TurnGaps;
    QVERIFY(arrive(500000));
    const double cpu = gaps->longestCpu;
    const qint64 wall = gaps->longestWall;
    const int turns = gaps->turns;
    delete gaps;
    qInfo("longest time between two turns: %.1f ms of the window's own time, %lld ms on the clock; %d turns",
          cpu, wall, turns);

    // the selection made before the rest arrived covers the whole report
    const QTextCursor sel = form().jg1->textCursor();
    QCOMPARE(sel.selectionStart(), 0);
    QCOMPARE(sel.selectionEnd(), form().jg1->document()->characterCount() - 1);
    QApplication::clipboard()->clear();
    trigger("jg1_copy");
    QVERIFY(QApplication::clipboard()->text() == whole);

    // its end is there to scroll to
    QVERIFY(form().jg1->toPlainText().contains("已生成统计图"));
    QScrollBar* v = form().jg1->verticalScrollBar();
    v->setValue(v->maximum());
    QApplication::processEvents();
    QVERIFY(v->maximum() > 100 * 1000);
  }

  void aReportInPartsLooksAsTheWholeReport() {
    openKaplanMeier(1500);
    trigger("jsscfx");
    QVERIFY(form().reportArriving());
    QVERIFY(arrive(60000));
    checkLooksWhole("Kaplan-Meier of 1,500");

    // clustering of 120 samples with its details: a distance table of
    // 120 x 120 distances
    closeWindow();
    open();
    form().dkwz(13);
    trigger("ypjlfx");
    QString samples;
    for (int i = 1; i <= 120; ++i)
      samples += QString("s%1\t%2\t%3\r\n").arg(i).arg((i * 37) % 101 * 0.13, 0, 'f', 2).arg(i % 17 + 0.25 * i);
    paste(samples);
    onlyTicked({1, 2, 3});
    check("jlfxCheckBox2", true);
    trigger("jsjlfx");
    QVERIFY(form().currentReport().find("类间距离") != std::string::npos);
    QVERIFY(arrive(60000));
    checkLooksWhole("clustering of 120 samples");
  }

  void aNewerReportOrClearingStopsTheParts() {
    openKaplanMeier(5000);
    trigger("jsscfx");
    QVERIFY(form().reportArriving());
    form().setjg(std::string("<html><body><p>短</p></body></html>"));
    QVERIFY(!form().reportArriving());
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    QCOMPARE(form().jg1->toPlainText(), QString("短"));

    trigger("jsscfx");
    QVERIFY(form().reportArriving());
    trigger("jg1_clear");
    QVERIFY(!form().reportArriving());
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    QVERIFY(form().jg1->toPlainText().isEmpty());

    // closing the window with parts still to come
    trigger("jsscfx");
    QVERIFY(form().reportArriving());
    closeWindow();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
};

QTEST_MAIN(ReportStepsTest)
#include "report_steps_test.moc"
