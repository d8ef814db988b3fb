// A report with a long table is shown at once, its long tables' rows as
// blocks of rows that are laid out only when they come into view, or, when
// the rows are not alike, in parts between the window's events: the
// Kaplan-Meier estimate of 100,000 subjects (nearly every time distinct, so a
// table of about 100,000 rows) handed to the viewer, copied, selected whole and
// scrolled to its end while a timer notes how long the window goes between two
// turns of its event loop (its own processor time, at most 100 ms); copying
// straight after the click takes the whole report; the report looks, pixel for
// pixel, as the whole report set in one go and holds the same text; a newer
// report or clearing stops the parts.  A clustering of 1,000 samples with its
// details (a distance table of 1,000 x 1,000) leaves the window answering as
// well (its click sets and paints nothing), and its copies straight after the
// click hold every distance.
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QTimer>
#include <QtTest>
#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/core/htmlcopy.h"
#include "app/ui/report_grid.h"
#include "app/ui/report_steps.h"
#include "support/document_image.h"
#include "support/window_fixture.h"
#include "support/event_turns.h"

namespace {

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

// What the window did on each turn of its event loop (the time between two
// ticks of a timer of 1 ms) while a report came: set the viewer's text (its
// first rows, or the report with its blocks of rows in), painted the viewer,
// laid a block of rows out while painting it.  Each of these takes the
// window some milliseconds with a wide table: setting a screenful of rows and
// painting it on the same turn, or laying a block out to paint it on the turn
// that sets the report, held the window twice as long.  And at the end of
// each turn: whether the text cursor stood at the start, and how many of the
// document's blocks the viewer had laid out (it lays a document out from its
// start; moving the cursor away from the end of a report not yet laid out has
// the viewer lay out all that is left at once: 40-60 ms for five groups of
// 100,000 subjects).
struct TurnLog : QObject {
  struct Turn {
    bool rowsSet = false, reportSet = false, painted = false, laidOutToPaint = false;
    bool paintedText = false;   // painted with text in the viewer (not the empty viewer after the click)
    bool cursorAtStart = false;
    int laidOut = 0;   // blocks laid out
    int cells = 0;     // cells of the document's tables, when it holds the first rows
  };
  explicit TurnLog(TForm1& f) : form(f) {
    QTextDocument* doc = f.jg1->document();
    connect(doc, &QTextDocument::contentsChanged, this, [this, doc] {
      if (doc->isEmpty()) return;
      if (doc->toPlainText().contains(QChar::ObjectReplacementCharacter))
        now.reportSet = true;
      else
        now.rowsSet = true;
    });
    f.jg1->viewport()->installEventFilter(this);
    timer.setInterval(1);
    connect(&timer, &QTimer::timeout, this, [this] { endTurn(); });
    timer.start();
  }
  ~TurnLog() override {
    if (form.jg1) form.jg1->viewport()->removeEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint && !form.jg1->document()->isEmpty()) now.paintedText = true;
    if (e->type() == QEvent::Paint && !now.painted) {
      now.painted = true;
      paintRows = form.delivery().rows();
      paintLaidOut = paintRows ? paintRows->rowsLaidOut() : 0;
    }
    return false;
  }
  // the blocks laid out: those before the first one that is not
  static int laidOutBlocks(const QTextDocument* doc) {
    int lo = 0, hi = doc->blockCount();
    while (lo < hi) {
      const int mid = (lo + hi) / 2;
      const QTextLayout* l = doc->findBlockByNumber(mid).layout();
      if (l && l->lineCount() > 0) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  }
  void endTurn() {
    if (now.painted && paintRows && paintRows == form.delivery().rows() && paintRows->rowsLaidOut() > paintLaidOut)
      now.laidOutToPaint = true;
    const QTextCursor cursor = form.jg1->textCursor();
    now.cursorAtStart = cursor.position() == 0 && !cursor.hasSelection();
    now.laidOut = laidOutBlocks(form.jg1->document());
    if (now.rowsSet)
      for (QTextTable* t : reportTables(form.jg1->document())) now.cells += t->rows() * t->columns();
    turns.push_back(now);
    now = Turn{};
    paintRows = nullptr;
  }
  TForm1& form;
  QTimer timer;
  Turn now;
  const ReportSteps* paintRows = nullptr;
  size_t paintLaidOut = 0;
  std::vector<Turn> turns;
};

// The most table cells the viewer's document took in on one turn of the
// event loop (a timer of 1 ms notes the cells of its tables on every turn):
// the viewer lays a table out whole on the turn it comes in, some 20-40 us a
// cell.
struct CellsPerTurn : QObject {
  explicit CellsPerTurn(QTextDocument* doc) : doc(doc) {
    timer.setInterval(1);
    connect(&timer, &QTimer::timeout, this, [this] { endTurn(); });
    timer.start();
  }
  static int cellsOf(const QTextTable* t) {
    int n = 0;
    for (int r = 0; r < t->rows(); ++r)
      for (int c = 0; c < t->columns(); ++c) {
        const QTextTableCell cell = t->cellAt(r, c);
        n += cell.row() == r && cell.column() == c;
      }
    return n;
  }
  static int cellsOf(QTextDocument* doc) {
    int n = 0;
    for (QTextFrame* f : doc->rootFrame()->childFrames())
      if (auto* t = qobject_cast<QTextTable*>(f)) n += cellsOf(t);
    return n;
  }
  // the cells of the largest table of the document
  static int largestTable(QTextDocument* doc) {
    int n = 0;
    for (QTextFrame* f : doc->rootFrame()->childFrames())
      if (auto* t = qobject_cast<QTextTable*>(f)) n = std::max(n, cellsOf(t));
    return n;
  }
  void endTurn() {
    const int now = cellsOf(doc);
    most = std::max(most, now >= last ? now - last : now);
    last = now;
  }
  // notes the cells the document holds when `viewport` first paints text
  void watchPaint(QWidget* viewport) { viewport->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint && atFirstText < 0 && !doc->isEmpty()) atFirstText = cellsOf(doc);
    return false;
  }
  QTextDocument* doc;
  QTimer timer;
  int last = 0, most = 0;
  int atFirstText = -1;
};

// The height of the report the viewer knows of (its scroll bar's range) on
// the turn after its width changed: how far it laid the report out on the
// turn of the change.
struct WidthChange : QObject {
  explicit WidthChange(QTextBrowser* viewer) : viewer(viewer) {
    viewer->viewport()->installEventFilter(this);
    timer.setInterval(1);
    connect(&timer, &QTimer::timeout, this, [this] {
      if (changed && rangeAfter < 0) rangeAfter = this->viewer->verticalScrollBar()->maximum();
    });
    timer.start();
  }
  ~WidthChange() override { viewer->viewport()->removeEventFilter(this); }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Resize) {
      auto* r = static_cast<QResizeEvent*>(e);
      if (r->oldSize().width() >= 0 && r->oldSize().width() != r->size().width()) changed = true;
    }
    return false;
  }
  QTextBrowser* viewer;
  QTimer timer;
  bool changed = false;
  int rangeAfter = -1;
};

// `rows` lines of ten measurements of two decimals, column j about 100 + 2j,
// each line a subject's (the values of a line move together).
QString measurementRows(int rows) {
  std::mt19937 gen(33);
  std::normal_distribution<double> subject(0, 10), noise(0, 5);
  QString text;
  text.reserve(rows * 80);
  for (int r = 0; r < rows; ++r) {
    const double s = subject(gen);
    for (int c = 0; c < 10; ++c) {
      if (c) text += '\t';
      text += QString::number(100 + 2 * c + s + noise(gen), 'f', 2);
    }
    text += "\r\n";
  }
  return text;
}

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

// Five groups of survival times of two decimals (nearly all distinct), each
// subject a death or censored: time, deaths, censored for each group.
QString groupRows(int n) {
  std::mt19937 gen(27);
  std::uniform_real_distribution<double> u(0, 1);
  QString text;
  text.reserve(n * 60);
  for (int i = 0; i < n; ++i) {
    for (int g = 0; g < 5; ++g) {
      std::exponential_distribution<double> life(1.0 / (700 + 100 * g));
      const long long hundredths = std::llround(life(gen) * 100);
      if (g) text += '\t';
      text += QString::number(hundredths / 100) + '.' + QString::number(hundredths % 100).rightJustified(2, '0');
      text += u(gen) < 0.7 ? "\t1\t0" : "\t0\t1";
    }
    text += "\r\n";
  }
  return text;
}

// A life table of n intervals "i~": deaths and censored in each.
QString lifeTableRows(int n) {
  QString text;
  text.reserve(n * 16);
  for (int i = 0; i < n; ++i) text += QString("%1~\t%2\t%3\r\n").arg(i).arg(1 + i % 3).arg(i % 2);
  return text;
}

// What a view of `area` of a document shows, drawn as the viewer draws it
// (only what lies in the area).
QImage areaImage(QTextDocument& doc, const QRectF& area) {
  QImage img(area.size().toSize(), QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.translate(-area.topLeft());
  doc.drawContents(&p, area);
  p.end();
  return img;
}

// Where the blocks of rows wider than `width` stand in a viewer's document:
// the top of the first and the bottom of the last.
std::pair<double, double> wideRows(QTextDocument* doc, double width) {
  double top = -1, bottom = -1;
  QAbstractTextDocumentLayout* layout = doc->documentLayout();
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    int table = -1, block = 0;
    if (!ReportSteps::rowsAt(doc, b.position(), &table, &block)) continue;
    const QRectF r = layout->blockBoundingRect(b);
    if (r.width() <= width) continue;
    if (top < 0) top = r.y();
    bottom = r.bottom();
  }
  return {top, bottom};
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

  // A survival page (`page`: its action) with `rows` pasted and the columns
  // `ticked`; Kaplan-Meier on the form of one row per subject.
  void openSurvival(const QString& page, const QString& rows, const QList<int>& ticked) {
    open();
    form().dkwz(12);
    trigger(qPrintable(page));
    if (page == "kmscl") check("scfxRadioButton1", true);
    paste(rows);
    onlyTicked(ticked);
  }
  void openKaplanMeier(int rows) { openSurvival("kmscl", kaplanMeierRows(rows), {1, 2}); }

  // Clustering with its details of `n` samples named `name` 1, 2, ... (a
  // distance table of n x n distances).
  void openCluster(int n, const QString& name) {
    open();
    form().dkwz(13);
    trigger("ypjlfx");
    QString samples;
    for (int i = 1; i <= n; ++i)
      samples += QString("%1%2\t%3\t%4\r\n").arg(name).arg(i).arg((i * 37) % 101 * 0.13, 0, 'f', 2).arg(i % 17 + 0.25 * i);
    paste(samples);
    onlyTicked({1, 2, 3});
    check("jlfxCheckBox2", true);
  }

  // The turns of the event loop from a click on `action` until its report
  // is in and a few turns after (none when it never came).
  std::unique_ptr<TurnLog> turnsOfReport(const char* action) {
    QTest::qWait(20);
    auto log = std::make_unique<TurnLog>(form());
    trigger(action);
    if (!arrive(60000)) return nullptr;
    for (int i = 0; i < 10; ++i) {
      QTest::qWait(5);
      QApplication::processEvents();
    }
    log->endTurn();
    return log;
  }

  // Until the whole report is in the viewer (at most `ms`).
  bool arrive(int ms) {
    QElapsedTimer t;
    t.start();
    while (form().delivery().isArriving() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
    return !form().delivery().isArriving();
  }

  QString wholeCopy() { return QString::fromStdString(htmlcopyText(reportBody(form().currentReport()))); }

  // The viewer's text as ReportDelivery::plainText gives it (each block of rows as the
  // text of its rows) from its start until `enough` holds for it, asked
  // before and after each block of rows with the text so far and where the
  // text it has not seen yet begins: the blocks are turned into text one by
  // one, each a document of its own, and all of those of a long report take
  // half a minute, minutes on a busy machine.
  QString viewerTextUntil(const std::function<bool(const QString& text, qsizetype unseen)>& enough) {
    const QTextDocument* doc = form().jg1->document();
    const QString plain = doc->toPlainText();
    const ReportSteps* rows = form().delivery().rows();
    QString text;
    qsizetype unseen = 0;
    const auto done = [&] {
      const bool is = enough(text, unseen);
      unseen = text.size();
      return is;
    };
    for (int i = 0; i < plain.size(); ++i) {
      int table = -1, block = -1;
      if (rows && plain.at(i) == QChar::ObjectReplacementCharacter && ReportSteps::rowsAt(doc, i, &table, &block)) {
        if (done()) return text;
        text += rows->rowsPlainText(doc, table, block);
        if (done()) return text;
      } else {
        text += plain.at(i);
      }
    }
    return text;
  }
  bool viewerTextHas(const QString& part) {
    return viewerTextUntil([&](const QString& text, qsizetype unseen) {
             return text.indexOf(part, std::max<qsizetype>(0, unseen - part.size() + 1)) >= 0;
           }).contains(part);
  }

  // The shown document and the whole report set in one go, drawn at the
  // viewer's width, and their texts without line ends (the parts' seams
  // add paragraph ends only).
  // The report on show set whole in one go into `whole`, laid out as the
  // viewer's document.
  void setWhole(QTextDocument& whole) {
    QTextDocument* shown = form().jg1->document();
    whole.setDefaultFont(shown->defaultFont());
    whole.setDefaultTextOption(shown->defaultTextOption());
    whole.setDocumentMargin(shown->documentMargin());
    QTextCursor batch(&whole);
    batch.beginEditBlock();
    setReportHtml(&whole, viewerHtml(form().currentReport(), 12.0));
    batch.endEditBlock();
  }
  void checkLooksWhole(const char* name, int maxWidth = 0, int minHeight = 3000) {
    QTextDocument* shown = form().jg1->document();
    QTextDocument whole;
    setWhole(whole);
    QString a = form().delivery().plainText(), b = whole.toPlainText();
    a.remove('\n');
    b.remove('\n');
    QVERIFY2(a == b, name);
    const qreal width = shown->textWidth();
    QVERIFY2(width > 300, name);
    const QImage ia = documentImage(*shown, width, maxWidth);
    const QImage ib = documentImage(whole, width, maxWidth);
    QVERIFY2(ia.height() > minHeight, name);
    // the first pixel that differs, if any
    QPoint at(-1, -1);
    if (ia != ib && ia.size() == ib.size())
      for (int y = 0; y < ia.height() && at.y() < 0; ++y)
        for (int x = 0; x < ia.width(); ++x)
          if (ia.pixel(x, y) != ib.pixel(x, y)) {
            at = QPoint(x, y);
            break;
          }
    QVERIFY2(ia == ib, qPrintable(QString("%1: %2 x %3 against %4 x %5, first difference at %6, %7")
                                      .arg(name)
                                      .arg(ia.width())
                                      .arg(ia.height())
                                      .arg(ib.width())
                                      .arg(ib.height())
                                      .arg(at.x())
                                      .arg(at.y())));
  }

 private slots:
  void cleanup() { closeWindow(); }

  void kaplanMeierOfManyRowsLeavesTheWindowAnswering() {
    openKaplanMeier(100000);
    trigger("jsscfx");
    QCOMPARE(rec_->count(), 0);
    const QString whole = wholeCopy();
    QVERIFY(whole.count("\r\n") > 90000);

    // the viewer's own part: the report handed to it again, then at once
    // copied whole by "复制全部文本", by "全选" and Ctrl+C, its rest arriving
    // and scrolled to its end and back; the window turns its event loop all
    // the while (the copies themselves aside: they turn 100,000 rows into
    // text, which takes the time it takes)
    const std::string report = form().currentReport();
    std::string handed = report;
    auto* gaps = new TurnGaps;
    const double cpu0 = threadCpuMs();
    form().setjg(std::move(handed));
    const double handOver = threadCpuMs() - cpu0;
    QApplication::processEvents();
    double cpu = gaps->longestCpu;
    qint64 wall = gaps->longestWall;
    delete gaps;

    double copying = threadCpuMs();
    QApplication::clipboard()->clear();
    trigger("jg1_copytext");
    QVERIFY(QApplication::clipboard()->text() == whole);
    trigger("jg1_selectall");
    QApplication::clipboard()->clear();
    QTest::keyClick(form().jg1->viewport(), Qt::Key_C, Qt::ControlModifier);
    QVERIFY(QApplication::clipboard()->text() == whole);
    copying = (threadCpuMs() - copying) / 2;

    gaps = new TurnGaps;
    QVERIFY(arrive(500000));
    QScrollBar* v = form().jg1->verticalScrollBar();
    v->setValue(v->maximum());
    QApplication::processEvents();
    QVERIFY(v->maximum() > 100 * 1000);
    v->setValue(v->maximum() / 2);
    QApplication::processEvents();
    v->setValue(0);
    QApplication::processEvents();
    cpu = std::max(cpu, gaps->longestCpu);
    wall = std::max(wall, gaps->longestWall);
    delete gaps;
    qInfo("handed to the viewer in %.1f ms; longest time between two turns: %.1f ms of the window's own "
          "time, %lld ms on the clock; a copy of the whole report %.1f ms",
          handOver, cpu, wall, copying);
    QVERIFY2(handOver < 100, qPrintable(QString::number(handOver)));
    QVERIFY2(cpu < 100, qPrintable(QString::number(cpu)));

    // the selection covers the whole report
    const QTextCursor sel = form().jg1->textCursor();
    QCOMPARE(sel.selectionStart(), 0);
    QCOMPARE(sel.selectionEnd(), form().jg1->document()->characterCount() - 1);
    QApplication::clipboard()->clear();
    trigger("jg1_copy");
    QVERIFY(QApplication::clipboard()->text() == whole);
    QVERIFY(form().jg1->toPlainText().contains("已生成统计图"));
  }

  // Each survival procedure over many rows, from its click until its report
  // and chart are in: the window turns its event loop all the while (its own
  // time between two turns is 30-110 ms on a quiet machine, window_bench
  // shows it; the bound here is 250 ms, clear of a loaded machine's noise
  // and well under the 360-760 ms the window spent when it computed these
  // reports on its own thread); "全选" straight
  // after the click selects the whole report when it comes, and a copy
  // straight after the click takes the whole report.
  void survivalOfManyRowsLeavesTheWindowAnswering_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<int>("reportRows");   // rows of the copy at least
    QTest::addColumn<QString>("end");      // the end of the report's text
    QTest::addColumn<double>("stallMs");   // the longest time between two turns
    QTest::newRow("Kaplan-Meier of 100,000 subjects")
        << "kmscl" << kaplanMeierRows(100000) << QList<int>{1, 2} << 150000 << "已生成统计图" << 250.0;
    // the click reads 300,000 texts from the sheet (40-80 ms; it computed on
    // the window's thread for 0.6 s)
    QTest::newRow("life table of 100,000 intervals")
        << "smbf" << lifeTableRows(100000) << QList<int>{1, 2, 3} << 200000 << "已生成统计图" << 250.0;
    // 24 columns: setting the first rows of a table this wide and then the
    // whole of it take the viewer 20-70 ms each (it computed on the window's
    // thread for 0.7-0.8 s)
    // a table of 24 columns and some 7,000 rows: written on a thread of its
    // own as well
    QTest::newRow("five groups of 1,000 subjects")
        << "sclbj" << groupRows(1000) << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}
        << 3000 << "已生成统计图(统计图含前两组生存率图)" << 250.0;
    QTest::newRow("five groups of 20,000 subjects")
        << "sclbj" << groupRows(20000) << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}
        << 40000 << "已生成统计图(统计图含前两组生存率图)" << 250.0;
  }
  void survivalOfManyRowsLeavesTheWindowAnswering() {
    QFETCH(QString, page);
    QFETCH(QString, rows);
    QFETCH(QList<int>, ticked);
    QFETCH(int, reportRows);
    QFETCH(QString, end);
    QFETCH(double, stallMs);
    openSurvival(page, rows, ticked);
    check("scfxCheckBox1", true);

    auto* gaps = new TurnGaps;
    trigger("jsscfx");
    trigger("jg1_selectall");
    QVERIFY(arrive(500000));
    QTest::qWait(50);   // a turn after the last step, which the timer then notes
    const double cpu = gaps->longestCpu;
    const qint64 wall = gaps->longestWall;
    delete gaps;
    qInfo("longest time between two turns: %.1f ms of the window's own time, %lld ms on the clock", cpu, wall);
    QCOMPARE(rec_->count(), 0);
    QVERIFY2(cpu < stallMs, qPrintable(QString::number(cpu)));

    const QString whole = wholeCopy();
    QVERIFY(whole.count("\r\n") > reportRows);
    // (text after the tables: the document's own text ends as the viewer's)
    QVERIFY(form().jg1->toPlainText().trimmed().endsWith(end));
    const QTextCursor sel = form().jg1->textCursor();
    QCOMPARE(sel.selectionStart(), 0);
    QCOMPARE(sel.selectionEnd(), form().jg1->document()->characterCount() - 1);
    QApplication::clipboard()->clear();
    trigger("jg1_copy");
    QVERIFY(QApplication::clipboard()->text() == whole);
    // the curves on the chart tab, one point at each step's two ends
    QVERIFY(form().jgChart1Model[chart::kLine1].points.size() > static_cast<size_t>(reportRows) / 2);

    // computed again and copied at once
    trigger("jsscfx");
    QApplication::clipboard()->clear();
    trigger("jg1_copytext");
    QVERIFY(QApplication::clipboard()->text() == whole);
    QVERIFY(arrive(500000));
    QCOMPARE(rec_->count(), 0);
  }

  // A long report scrolled to its end as soon as it is in stays there: the
  // text cursor, which setting the report leaves at its end, goes back to
  // the start once the viewer has laid the report out, and moving it there
  // took the view back to the top under the user's eyes.
  void aReportScrolledToItsEndStaysThere() {
    openKaplanMeier(20000);
    trigger("jsscfx");
    QVERIFY(arrive(120000));
    QScrollBar* v = form().jg1->verticalScrollBar();
    v->setValue(v->maximum());
    const int scrolled = v->value();
    QVERIFY(scrolled > 0);
    // until the cursor has gone to the start (at most 5 s)
    QElapsedTimer t;
    t.start();
    while (form().jg1->textCursor().position() != 0 && t.elapsed() < 5000)
      QApplication::processEvents(QEventLoop::AllEvents, 10);
    QCOMPARE(form().jg1->textCursor().position(), 0);
    QApplication::processEvents();
    QCOMPARE(v->value(), scrolled);
  }

  // A report selected whole and scrolled draws only the rows in view: the
  // viewer draws a selected line a second time clipped to the selection,
  // which for a block of rows is empty, and an empty clip had the block's
  // rows drawn whole (a jump to the middle of Kaplan-Meier of 100,000
  // subjects held the window 45-70 ms, twice what it did unselected).
  void aReportSelectedWholeDrawsOnlyTheRowsInView() {
    openKaplanMeier(20000);
    trigger("jsscfx");
    QVERIFY(arrive(120000));
    QScrollBar* v = form().jg1->verticalScrollBar();
    // the rows a jump draws, the report not selected and then selected whole
    size_t drawn[2] = {0, 0};
    for (int selected = 0; selected < 2; ++selected) {
      if (selected) trigger("jg1_selectall");
      QApplication::processEvents();
      const ReportSteps* rows = form().delivery().rows();
      QVERIFY(rows);
      const size_t before = rows->rowsDrawn();
      v->setValue(v->maximum() * (selected ? 2 : 1) / 3);
      form().jg1->viewport()->repaint();
      drawn[selected] = rows->rowsDrawn() - before;
    }
    qInfo("rows drawn by a jump: %zu, selected whole %zu", drawn[0], drawn[1]);
    QVERIFY(drawn[0] > 0);
    // (the rows of the view, each block's clip rounded up to a row)
    const size_t inView = static_cast<size_t>(form().jg1->viewport()->height() / 20) + 4;
    QVERIFY2(drawn[0] <= inView, qPrintable(QString::number(drawn[0])));
    QVERIFY2(drawn[1] <= inView, qPrintable(QString::number(drawn[1])));
    QVERIFY(form().jg1->textCursor().hasSelection());
  }

  // A long report written or read on a thread of its own, or whose blocks of
  // rows are measured there, shows a screenful of its first rows while the
  // rest comes: the first text in the viewer holds the table's headings and
  // first rows, the report still arriving.
  void aLongReportShowsItsFirstRowsWhileItArrives_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("firstRow");   // the first row's text, cells joined by new lines
    QTest::newRow("five groups of 1,000 subjects")
        << "sclbj" << groupRows(1000) << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}
        << "理论死亡数5" << "1\n";
    QTest::newRow("Kaplan-Meier of 100,000 subjects")
        << "kmscl" << kaplanMeierRows(100000) << QList<int>{1, 2} << "期初例数" << "1\n";
    // computed at once, its blocks of rows measured aside
    QTest::newRow("Kaplan-Meier of 1,000 subjects")
        << "kmscl" << kaplanMeierRows(1000) << QList<int>{1, 2} << "期初例数" << "1\n";
    QTest::newRow("life table of 1,000 intervals")
        << "smbf" << lifeTableRows(1000) << QList<int>{1, 2, 3} << "有效期初例数" << "1\n";
  }
  void aLongReportShowsItsFirstRowsWhileItArrives() {
    QFETCH(QString, page);
    QFETCH(QString, rows);
    QFETCH(QList<int>, ticked);
    QFETCH(QString, heading);
    QFETCH(QString, firstRow);
    openSurvival(page, rows, ticked);
    // the viewer's first text, and whether the report was still arriving
    // then, noted when it is set
    QTextDocument* doc = form().jg1->document();
    QString first;
    bool arriving = false;
    const auto noted = connect(doc, &QTextDocument::contentsChanged, this, [&] {
      if (!first.isEmpty() || doc->isEmpty()) return;
      first = doc->toPlainText();
      arriving = form().delivery().isArriving();
    });
    trigger("jsscfx");
    QElapsedTimer t;
    t.start();
    while (first.isEmpty() && t.elapsed() < 60000) QApplication::processEvents(QEventLoop::AllEvents, 5);
    disconnect(noted);
    QVERIFY2(arriving, "the first text in the viewer is the whole report");
    QVERIFY2(first.trimmed().startsWith("生存"), qPrintable(first.left(80)));
    QVERIFY(first.contains(heading));
    QVERIFY(first.contains("\n" + firstRow));
    QVERIFY(arrive(500000));
    QCOMPARE(rec_->count(), 0);
    QVERIFY(viewerTextUntil([&](const QString& text, qsizetype) { return text.size() > first.size(); }).size() >
            first.size());
  }

  // A report of a wide and long table comes on turns of the event loop of
  // their own: its first rows are set in two steps of a few hundred cells
  // each (a screenful of 24 columns set at once held the window 15-20 ms),
  // each on a turn of its own and painted on a later one, and the blocks of
  // rows the first screenful shows are laid out on
  // turns before the one that sets the report, not while it is painted; the
  // viewer lays it out to its end in steps before the text cursor goes to its
  // start.
  void aLongReportIsSetAndPaintedOnTurnsOfTheirOwn_data() {
    QTest::addColumn<int>("subjects");
    // whether the viewer takes several turns to lay the report out (that of
    // a thousand subjects is laid out whole when it is first painted)
    QTest::addColumn<bool>("laidOutInSteps");
    // made and read for the viewer on a thread of its own; its leading rows
    // are a few (24 columns), blocks of rows follow them on the first screen
    QTest::newRow("five groups of 1,000 subjects") << 1000 << false;
    QTest::newRow("five groups of 20,000 subjects") << 20000 << true;
  }
  void aLongReportIsSetAndPaintedOnTurnsOfTheirOwn() {
    QFETCH(int, subjects);
    QFETCH(bool, laidOutInSteps);
    openSurvival("sclbj", groupRows(subjects), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    const std::unique_ptr<TurnLog> log = turnsOfReport("jsscfx");
    QVERIFY(log);
    QCOMPARE(rec_->count(), 0);
    int rowsSet = 0, reportSet = 0, cellsBefore = 0;
    for (size_t i = 0; i < log->turns.size(); ++i) {
      const TurnLog::Turn& t = log->turns[i];
      rowsSet += t.rowsSet;
      reportSet += t.reportSet;
      QVERIFY2(!(t.rowsSet && t.paintedText), qPrintable(QString("turn %1: the first rows set and painted").arg(i)));
      QVERIFY2(!t.laidOutToPaint, qPrintable(QString("turn %1: a block of rows laid out to be painted").arg(i)));
      if (t.rowsSet) {
        QVERIFY2(t.cells > cellsBefore && t.cells - cellsBefore <= 300,
                 qPrintable(QString("turn %1: %2 cells of the first rows set").arg(i).arg(t.cells - cellsBefore)));
        cellsBefore = t.cells;
      }
    }
    QCOMPARE(rowsSet, 2);
    QVERIFY(cellsBefore >= 400);   // a screenful of the table's 24 columns
    QCOMPARE(reportSet, 1);
    size_t set = 0;
    while (!log->turns[set].reportSet) ++set;
    size_t start = set + 1;
    while (start < log->turns.size() && !log->turns[start].cursorAtStart) ++start;
    QVERIFY2(start < log->turns.size(), "the text cursor never went to the start");
    // (the viewer's own steps lay out a third of this report at most)
    const int blocks = form().jg1->document()->blockCount();
    const int atOnce = log->turns[start].laidOut - log->turns[start - 1].laidOut;
    qInfo("the turn the cursor went to the start laid out %d of %d blocks", atOnce, blocks);
    if (laidOutInSteps)
      QVERIFY2(atOnce <= blocks / 2, qPrintable(QString("turn %1: the cursor went to the start, %2 of %3 blocks laid out")
                                                    .arg(start)
                                                    .arg(atOnce)
                                                    .arg(blocks)));
    QVERIFY(form().delivery().rows());
    QVERIFY(form().delivery().rows()->rowsLaidOut() > 0);
    // the blocks of rows laid out ahead on the window's turns had their
    // texts set on the thread that prepared the report
    QVERIFY(form().delivery().rows()->rowsTakenReady() > 0);
    QVERIFY(form().jg1->document()->toPlainText().trimmed().endsWith("已生成统计图(统计图含前两组生存率图)"));
  }

  // A long report computed on the click shows its first rows on a turn of
  // their own and is set whole, its blocks of rows measured aside, on
  // another: neither turn paints what it set, a later one does (the life
  // table's click turn took 13-15 ms with its first rows painted, the turn
  // setting the report 13 ms with its paint).  The viewer ends at the top of
  // the whole report.
  void aReportComputedOnTheClickIsSetAndPaintedOnTurnsOfTheirOwn_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QList<int>>("ticked");
    QTest::newRow("life table of 1,000 intervals") << "smbf" << lifeTableRows(1000) << QList<int>{1, 2, 3};
    QTest::newRow("Kaplan-Meier of 1,000 subjects") << "kmscl" << kaplanMeierRows(1000) << QList<int>{1, 2};
  }
  void aReportComputedOnTheClickIsSetAndPaintedOnTurnsOfTheirOwn() {
    QFETCH(QString, page);
    QFETCH(QString, rows);
    QFETCH(QList<int>, ticked);
    openSurvival(page, rows, ticked);
    // (computed twice, the second time logged: the first report in a new
    // window takes longer to set, whatever its size)
    trigger("jsscfx");
    QVERIFY(arrive(60000));
    const std::unique_ptr<TurnLog> log = turnsOfReport("jsscfx");
    QVERIFY(log);
    QCOMPARE(rec_->count(), 0);
    int rowsSet = 0, reportSet = 0, paintedAfter = 0;
    for (size_t i = 0; i < log->turns.size(); ++i) {
      const TurnLog::Turn& t = log->turns[i];
      QVERIFY2(!(t.rowsSet && t.paintedText), qPrintable(QString("turn %1: the first rows set and painted").arg(i)));
      rowsSet += t.rowsSet;
      reportSet += t.reportSet;
      paintedAfter += reportSet > 0 && t.paintedText;
    }
    QCOMPARE(rowsSet, 1);
    QCOMPARE(reportSet, 1);
    QVERIFY(paintedAfter >= 1);
    QVERIFY(form().jg1->updatesEnabled());
    QCOMPARE(form().jg1->verticalScrollBar()->value(), 0);
    QVERIFY(form().delivery().plainText().contains("已生成统计图"));
  }

  // A report of many cells, whose first screenful is most of it, is set on
  // the click and painted on a later turn, scroll bars and all: setting and
  // laying out a table of descriptive statistics of ten columns and painting
  // it held the window as long as both together.  The same report in the
  // end, at the top of the viewer.
  void aReportOfManyCellsIsSetAndPaintedOnTurnsOfTheirOwn_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("compute");
    QTest::newRow("descriptive statistics") << "tjljbtj" << "jsjbtjl";
    QTest::newRow("normality (the report fits the viewer)") << "ztfbjbtj" << "jsztfb";
  }
  void aReportOfManyCellsIsSetAndPaintedOnTurnsOfTheirOwn() {
    QFETCH(QString, page);
    QFETCH(QString, compute);
    open();
    trigger(qPrintable(page));
    paste(measurementRows(1000));
    onlyTicked({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    QTest::qWait(20);
    auto log = std::make_unique<TurnLog>(form());
    trigger(qPrintable(compute));
    log->endTurn();
    for (int i = 0; i < 10; ++i) {
      QTest::qWait(5);
      QApplication::processEvents();
    }
    log->endTurn();
    QCOMPARE(rec_->count(), 0);
    int set = 0, painted = 0;
    for (size_t i = 0; i < log->turns.size(); ++i) {
      const TurnLog::Turn& t = log->turns[i];
      set += t.rowsSet;
      painted += t.painted;
      QVERIFY2(!(t.rowsSet && t.painted), qPrintable(QString("turn %1: the report set and painted").arg(i)));
    }
    QCOMPARE(set, 1);
    QVERIFY(painted >= 1);
    QVERIFY(form().jg1->updatesEnabled());
    QCOMPARE(form().jg1->verticalScrollBar()->value(), 0);
    QTextDocument whole;
    setWhole(whole);
    QCOMPARE(form().delivery().plainText(), whole.toPlainText());
  }

  // A clustering's report made aside is set on a turn of its own and painted
  // on the next (its first rows on show meanwhile), and of its merge steps,
  // far below the blocks of rows of its distances, only the heading row goes
  // in with it: setting the report and its 40 leading merge steps and
  // painting it held the window for some 20 ms.
  void aClusteringsReportIsSetWithoutWhatIsOutOfSight() {
    openCluster(400, "s");
    auto log = std::make_unique<TurnLog>(form());
    QTextDocument* doc = form().jg1->document();
    int lastTableRows = -1;   // the document's last table when the report was set
    const auto noted = connect(doc, &QTextDocument::contentsChanged, this, [&] {
      if (lastTableRows >= 0 || !doc->toPlainText().contains(QChar::ObjectReplacementCharacter)) return;
      const auto tables = reportTables(doc);
      lastTableRows = tables.empty() ? 0 : tables.back()->rows();
    });
    trigger("jsjlfx");
    QVERIFY(arrive(60000));
    disconnect(noted);
    log->endTurn();
    // (the parts that follow change the document too: the first turn that
    // did is the one that set the report)
    size_t set = 0;
    while (set < log->turns.size() && !log->turns[set].reportSet) ++set;
    QVERIFY(set < log->turns.size());
    QVERIFY2(!log->turns[set].painted, "the turn that set the report painted it");
    QCOMPARE(lastTableRows, 1);
    QVERIFY(form().jg1->toPlainText().contains("聚类步骤"));
  }

  // The merge steps of a clustering come in parts after its blocks of rows,
  // each of some two thousand characters: the viewer lays a part out as it goes
  // in, and parts of 16 kB (lists of members wrapped over many lines) held
  // the window for 10-20 ms each, however short a turn was meant to be.
  // A part added below the view leaves the view unpainted (the viewer painted
  // all it showed again on every part: 3-4 ms of each of those turns); a view
  // at the report's end paints what comes into it.
  void partsAddedBelowTheViewPaintNothing_data() {
    QTest::addColumn<bool>("viewAtEnd");
    QTest::newRow("view at the top") << false;
    QTest::newRow("view at the end") << true;
  }
  void partsAddedBelowTheViewPaintNothing() {
    QFETCH(bool, viewAtEnd);
    openCluster(400, "s");
    trigger("jsjlfx");
    QTRY_VERIFY_WITH_TIMEOUT(form().delivery().rows() && form().delivery().rows()->partsFollow(), 60000);
    const ReportSteps* steps = form().delivery().rows();
    QScrollBar* v = form().jg1->verticalScrollBar();
    if (viewAtEnd) v->setValue(v->maximum());
    QApplication::processEvents();
    struct Paints : QObject {
      bool eventFilter(QObject*, QEvent* e) override {
        count += e->type() == QEvent::Paint;
        return false;
      }
      int count = 0;
    } paints;
    form().jg1->viewport()->installEventFilter(&paints);
    const size_t before = steps->partsIn();
    int largest = 0;   // characters a part brought
    const auto noted = connect(form().jg1->document(), &QTextDocument::contentsChange, this,
                               [&](int, int, int added) { largest = std::max(largest, added); });
    QVERIFY(arrive(60000));
    disconnect(noted);
    for (int i = 0; i < 5; ++i) QApplication::processEvents(QEventLoop::AllEvents, 5);
    form().jg1->viewport()->removeEventFilter(&paints);
    QCOMPARE(form().delivery().rows(), steps);
    const size_t added = steps->partsIn() - before;
    qInfo("%zu parts added, the largest of %d characters; the view painted %d times", added, largest, paints.count);
    QVERIFY(added >= 5);
    QVERIFY2(largest <= 3000, qPrintable(QString::number(largest)));
    // their texts set aside, off the window's turns (a third of what adding
    // a part cost the window)
    QVERIFY(steps->partsMadeAhead() >= 1);
    if (viewAtEnd)
      QVERIFY(paints.count >= 1);
    else
      QVERIFY2(paints.count <= 2, qPrintable(QString::number(paints.count)));
  }

  // The rank tests and the analyses of variance with their comparisons of
  // ten columns of 1,000 values: on no turn of the event loop while the
  // report arrives does the viewer take in more cells than a part holds, but
  // for one table of more (its leading tables, then the others a few at a
  // time, a part ending before a table that would take it past that), where
  // the click set both tables of a rank test, some 400 cells, at once; the
  // report looks, pixel for pixel, as the whole report set in one go and
  // holds the same text.
  void aReportOfSeveralTablesComesAPartATurn_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("compute");
    QTest::addColumn<bool>("comparisons");
    QTest::addColumn<bool>("inParts");
    QTest::newRow("descriptive statistics") << "tjljbtj" << "jsjbtjl" << false << false;
    QTest::newRow("Kruskal-Wallis") << "hzhjy" << "jszhjy" << false << true;
    QTest::newRow("Friedman") << "mzhjy" << "jszhjy" << false << true;
    QTest::newRow("one-way analysis of variance") << "wqsjsj" << "jsfcfx" << true << true;
    QTest::newRow("randomized blocks") << "sjqzsj" << "jsfcfx" << true << true;
  }
  void aReportOfSeveralTablesComesAPartATurn() {
    QFETCH(QString, page);
    QFETCH(QString, compute);
    QFETCH(bool, comparisons);
    QFETCH(bool, inParts);
    open();
    trigger(qPrintable(page));
    paste(measurementRows(1000));
    onlyTicked({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    if (comparisons)
      for (const char* box : {"lsdCheckBox1", "dunCheckBox1", "snkCheckBox1"}) check(box, true);
    QTest::qWait(20);
    CellsPerTurn cells(form().jg1->document());
    cells.watchPaint(form().jg1->viewport());
    trigger(qPrintable(compute));
    // the click sets the report's leading tables and leaves them to be
    // painted on a turn of their own (painting them as well held the
    // window for both: 11-18 ms for Kruskal-Wallis)
    const int paintedOnClick = cells.atFirstText;
    const int setOnClick = CellsPerTurn::cellsOf(form().jg1->document());
    cells.endTurn();
    qInfo("the click set %d cells%s", setOnClick, paintedOnClick >= 0 ? " and painted them" : "");
    QVERIFY2(paintedOnClick < 0, "the click set the report and painted it");
    QVERIFY(arrive(10000));
    for (int i = 0; i < 10; ++i) {
      QTest::qWait(5);
      QApplication::processEvents();
    }
    cells.endTurn();
    QCOMPARE(rec_->count(), 0);
    const int bound = std::max(static_cast<int>(ReportSteps::kCellsPerPart), CellsPerTurn::largestTable(form().jg1->document()));
    QVERIFY2(cells.most <= bound, qPrintable(QString("%1 cells on a turn").arg(cells.most)));
    // its leading tables painted before the parts after them come, whether or
    // not they fill the viewer: the first text waits for no part
    if (inParts)
      QVERIFY2(cells.atFirstText > 0 && cells.atFirstText < CellsPerTurn::cellsOf(form().jg1->document()),
               qPrintable(QString("first painted with %1 of %2 cells")
                              .arg(cells.atFirstText)
                              .arg(CellsPerTurn::cellsOf(form().jg1->document()))));
    QVERIFY(form().jg1->updatesEnabled());
    QCOMPARE(form().jg1->verticalScrollBar()->value(), 0);
    checkLooksWhole(qPrintable(page), 0, 500);
  }

  // Clustering of 1,000 samples with its details: the report (its distance
  // table of 1,000 x 1,000 distances) and the dendrogram of 1,000 names come
  // while the window goes on turning its event loop; "全选" and Ctrl+C and
  // "复制全部文本" straight after the click take the whole report.
  // The samples named in letters or in Chinese (whose rows were added as
  // parts of a table: 86 s for the whole report, turns of 300-1,000 ms).
  void clusterOfAThousandSamplesLeavesTheWindowAnswering_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("letters") << QString("s");
    QTest::newRow("Chinese") << QString("样品");
  }
  void clusterOfAThousandSamplesLeavesTheWindowAnswering() {
    QFETCH(QString, name);
    openCluster(1000, name);
    auto* gaps = new TurnGaps;
    // the click works out the distances and the top of the report and leaves
    // the rest to a thread: it neither sets the viewer's text nor paints it
    // (setting and painting the first rows held the window as long again)
    auto log = std::make_unique<TurnLog>(form());
    trigger("jsjlfx");
    QVERIFY2(!log->now.rowsSet && !log->now.reportSet, "the click set the viewer's text");
    QVERIFY2(!log->now.painted, "the click painted the viewer");
    log.reset();
    QApplication::processEvents();
    double cpu = gaps->longestCpu;
    qint64 wall = gaps->longestWall;
    delete gaps;

    // the copies straight after the click (they wait for the report to be
    // written and turn a million distances into text: left out of the turns)
    trigger("jg1_selectall");
    QApplication::clipboard()->clear();
    QTest::keyClick(form().jg1->viewport(), Qt::Key_C, Qt::ControlModifier);
    const QString copied = QApplication::clipboard()->text();
    QApplication::clipboard()->clear();
    trigger("jg1_copytext");
    QVERIFY(QApplication::clipboard()->text() == copied);
    // the whole distance table: a row of the 1,000 names, then 1,000 rows of
    // a name and 1,000 distances (the distance of a sample to itself is 0)
    const QStringList lines = copied.split("\r\n");
    qsizetype title = -1;
    for (qsizetype i = 0; i < lines.size() && title < 0; ++i)
      if (lines[i] == "类间距离") title = i;
    QVERIFY(title >= 0);
    QCOMPARE(lines[title + 1].split('\t').size(), 1001);
    QCOMPARE(lines[title + 1].split('\t')[1000], QString("1000-%1").arg(name + "1000"));
    for (int i = 1; i <= 1000; ++i) {
      const QStringList row = lines[title + 1 + i].split('\t');
      QCOMPARE(row.size(), 1001);
      QCOMPARE(row[0], QString::number(i) + "-" + name + QString::number(i));
      QCOMPARE(row[i], QString("0"));
    }
    // and the merge steps to the last, of all 1,000 samples
    QVERIFY(copied.contains(QRegularExpression("\r\n999\t1999\t[^\r\n]*\r\n")));

    gaps = new TurnGaps;
    QVERIFY(arrive(120000));
    // No table the viewer has laid out holds a thousand cells: the leading
    // rows of the distance table (a row of 1,001 names, one of 1,001
    // distances) are drawn as its other rows are, when they come into view,
    // instead of holding the window for 60 ms when the report is set.
    int largest = 0;
    for (QTextTable* t : reportTables(form().jg1->document())) largest = std::max(largest, t->rows() * t->columns());
    QVERIFY2(largest < 1000, qPrintable(QString::number(largest)));
    // the chart of 1,000 names grows past its tab
    QWidget* chart = form().findChild<QWidget*>("jgChart1");
    QVERIFY(chart && chart->parentWidget());
    QTRY_VERIFY_WITH_TIMEOUT(chart->width() > chart->parentWidget()->width() ||
                                 chart->height() > chart->parentWidget()->height(),
                             20000);
    for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 5);
    QScrollBar* v = form().jg1->verticalScrollBar();
    v->setValue(v->maximum());
    QApplication::processEvents();
    v->setValue(0);
    QApplication::processEvents();
    cpu = std::max(cpu, gaps->longestCpu);
    wall = std::max(wall, gaps->longestWall);
    delete gaps;
    qInfo("longest time between two turns: %.1f ms of the window's own time, %lld ms on the clock", cpu, wall);
    // generous: most of it is the chart library laying out an axis of 1,000
    // names (100-250 ms), the report's own turns stay under 100 ms
    QVERIFY2(cpu < 400, qPrintable(QString::number(cpu)));
    QVERIFY(viewerTextHas("1000-" + name + "1000"));
  }

  // The end of a report more than 8 million pixels high (the comparison of
  // five groups of 100,000 subjects, 279,058 table rows), scrolled through
  // its last 60,000 pixels: every view holds text or rules, at first and
  // again after the window was narrowed.  Qt's text layout takes a document
  // without a page height for one page 8,388,607 pixels high and moved the
  // tests after the long table down to that line, leaving some 34,600
  // pixels of blank paper.
  void theEndOfAVeryLongReportHasNoBlankStretch() {
    openSurvival("sclbj", groupRows(100000), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    trigger("jsscfx");
    QVERIFY(arrive(500000));
    // the viewer's layout done to the end, as it is after a few turns
    const auto settle = [&] {
      form().jg1->document()->documentLayout()->documentSize();
      for (int i = 0; i < 10; ++i) {
        QTest::qWait(10);
        QApplication::processEvents();
      }
    };
    settle();
    QScrollBar* v = form().jg1->verticalScrollBar();
    QVERIFY(v->maximum() > 8 * 1000 * 1000);
    QVERIFY(form().jg1->viewport()->height() > 200);
    const auto inked = [&] {
      const QImage img = form().jg1->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
      int dark = 0;
      for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
          if (qGray(line[x]) < 160) ++dark;
      }
      return dark;
    };
    const auto blankAt = [&] {
      for (int y = v->maximum() - 60000; y < v->maximum() + 3000; y += 3000) {
        v->setValue(std::min(y, v->maximum()));
        QApplication::processEvents();
        if (inked() <= 50) return v->value();
      }
      return -1;
    };
    int blank = blankAt();
    QVERIFY2(blank < 0, qPrintable(QString("nothing drawn at %1 of %2").arg(blank).arg(v->maximum())));
    QVERIFY(form().jg1->document()->toPlainText().trimmed().endsWith("已生成统计图(统计图含前两组生存率图)"));

    // the viewer lays the document out again in steps, and the report gets
    // its page back without holding the window
    const int width = form().jg1->viewport()->width();
    auto* gaps = new TurnGaps;
    form().resize(form().width() - 150, form().height());
    QTRY_VERIFY(form().jg1->viewport()->width() < width);
    for (int i = 0; i < 20; ++i) {
      QTest::qWait(20);
      QApplication::processEvents();
    }
    const double cpu = gaps->longestCpu;
    delete gaps;
    qInfo("longest time between two turns after narrowing: %.1f ms of the window's own time", cpu);
    QVERIFY2(cpu < 400, qPrintable(QString::number(cpu)));
    settle();
    blank = blankAt();
    QVERIFY2(blank < 0, qPrintable(QString("after narrowing, nothing drawn at %1 of %2").arg(blank).arg(v->maximum())));
  }

  // The comparison of five groups of 100,000 subjects (some 11,000 blocks of
  // rows, taller than 8 million pixels) seen at its end or halfway down,
  // and the window widened from 1280 to 1920 pixels: the viewer lays the
  // report out again at its new width in steps, not down to the view in one
  // turn of the event loop (0.13-0.17 s), and the view comes back where it
  // was: at the end, or on the same paragraph.
  void aWidenedWindowLaysALongReportOutInSteps() {
    openSurvival("sclbj", groupRows(100000), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    trigger("jsscfx");
    QVERIFY(arrive(500000));
    QTextDocument* doc = form().jg1->document();
    QScrollBar* v = form().jg1->verticalScrollBar();
    const auto settle = [&] {
      doc->documentLayout()->documentSize();
      for (int i = 0; i < 10; ++i) {
        QTest::qWait(10);
        QApplication::processEvents();
      }
    };
    settle();
    const int blocks = doc->blockCount();
    QVERIFY(blocks > 10000);
    QVERIFY(v->maximum() > 8 * 1000 * 1000);
    for (const bool atEnd : {true, false}) {
      const char* where = atEnd ? "at the end" : "halfway";
      form().resize(1280, 800);
      settle();
      v->setValue(atEnd ? v->maximum() : v->maximum() / 2);
      settle();
      const int top = form().jg1->cursorForPosition(QPoint(0, 0)).block().position();
      const int width = form().jg1->viewport()->width();
      auto change = std::make_unique<WidthChange>(form().jg1);
      auto* gaps = new TurnGaps;
      form().resize(1920, 1050);
      QTRY_VERIFY(form().jg1->viewport()->width() > width);
      // until the view is back (at most 3 s), and a few turns more
      QElapsedTimer t;
      t.start();
      const auto back = [&] {
        return form().jg1->viewport()->updatesEnabled() && v->maximum() > 8 * 1000 * 1000 &&
               (atEnd ? v->value() == v->maximum() : v->value() > v->maximum() / 4);
      };
      while (!back() && t.elapsed() < 3000) QApplication::processEvents(QEventLoop::AllEvents, 5);
      for (int i = 0; i < 10; ++i) {
        QTest::qWait(5);
        QApplication::processEvents();
      }
      const double cpu = gaps->longestCpu;
      delete gaps;
      qInfo("%s: the report laid out down to %d of %d px on the turn of the change; longest time between two "
            "turns: %.1f ms of the window's own time",
            where, change->rangeAfter, v->maximum(), cpu);
      QVERIFY2(change->changed && change->rangeAfter >= 0, where);
      QVERIFY2(change->rangeAfter < v->maximum() / 2, where);
      QVERIFY2(cpu < 250, qPrintable(QString::number(cpu)));
      change.reset();
      if (atEnd) {
        QCOMPARE(v->value(), v->maximum());
        QVERIFY(doc->toPlainText().trimmed().endsWith("已生成统计图(统计图含前两组生存率图)"));
      } else {
        QCOMPARE(form().jg1->cursorForPosition(QPoint(0, 0)).block().position(), top);
      }
      // the view holds the report's text or rules
      const QImage img = form().jg1->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
      int dark = 0;
      for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) dark += qGray(line[x]) < 160;
      }
      QVERIFY2(dark > 50, where);
    }
  }

  void aReportInPartsLooksAsTheWholeReport_data() {
    QTest::addColumn<int>("samples");    // of a clustering with its details; 0: Kaplan-Meier of 1,500
    QTest::addColumn<QString>("name");   // the samples' names
    QTest::addColumn<int>("maxWidth");   // of the pictures compared (0: the whole width)
    QTest::newRow("Kaplan-Meier of 1,500") << 0 << QString() << 0;
    // clustering of 120 samples with its details: a distance table of
    // 120 x 120 distances, its samples named in letters (blocks of rows) and
    // in Chinese (parts)
    QTest::newRow("clustering of 120 samples named in letters") << 120 << QString("s") << 0;
    QTest::newRow("clustering of 120 samples named in Chinese") << 120 << QString("样本") << 0;
    // of 300 samples: the report written off the window's thread, its
    // distance table as blocks of rows and the steps (lists of members)
    // added in parts after them
    QTest::newRow("clustering of 300 samples") << 300 << QString("s") << 1400;
  }
  void aReportInPartsLooksAsTheWholeReport() {
    QFETCH(int, samples);
    QFETCH(QString, name);
    QFETCH(int, maxWidth);
    if (samples == 0) {
      openKaplanMeier(1500);
      trigger("jsscfx");
    } else {
      openCluster(samples, name);
      trigger("jsjlfx");
      QVERIFY(form().currentReport().find("类间距离") != std::string::npos);
      // its blocks of rows measured, or its parts added, after the click
      QVERIFY(form().delivery().isArriving());
    }
    QVERIFY(arrive(60000));
    checkLooksWhole(QTest::currentDataTag(), maxWidth);
  }

  // A clustering's distance table of 1,000 x 1,000 distances, some 87,000
  // pixels wide, in a window of 1920 x 1080: paged down through, jumped into
  // and scrolled sideways, no turn takes the window longer than 250 ms of its
  // own time.  Each row in view was laid out whole (1,001 cells) when it came
  // into view, and laid out again on every paint for its fraction of a
  // pixel: 1.5-2 s a page.
  void aVeryWideTableScrollsWithoutHoldingTheWindow() {
    openCluster(1000, "样品");
    form().resize(1920, 1080);
    trigger("jsjlfx");
    QVERIFY(arrive(120000));
    for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 5);
    QTextBrowser* viewer = form().jg1;
    QScrollBar* v = viewer->verticalScrollBar();
    QScrollBar* h = viewer->horizontalScrollBar();
    const auto [top, bottom] = wideRows(viewer->document(), 20000);
    QVERIFY(top > 0 && bottom > top + 20000);
    QVERIFY(h->maximum() > 50000);
    double worst = 0;
    QString where;
    const auto turn = [&](int x, int y) {
      const double cpu = threadCpuMs();
      h->setValue(x);
      v->setValue(y);
      viewer->viewport()->repaint();
      QApplication::processEvents();
      const double ms = threadCpuMs() - cpu;
      if (ms > worst) {
        worst = ms;
        where = QString("%1, %2").arg(x).arg(y);
      }
    };
    const int page = v->pageStep();
    for (int i = 0; i < 12; ++i) turn(0, static_cast<int>(top) - page / 2 + i * page);
    for (int i = 0; i < 12; ++i)
      turn(h->maximum() * (i % 4) / 3, static_cast<int>(top + (bottom - top) * i / 12));
    for (int i = 0; i < 8; ++i) turn(i * h->pageStep(), static_cast<int>((top + bottom) / 2));
    qInfo("longest turn of the window's own: %.1f ms, at %s", worst, qPrintable(where));
    QVERIFY2(worst < 250, qPrintable(QString("%1 ms at %2").arg(worst).arg(where)));
  }

  // The distance table of 150 samples (151 columns, some 10,000 pixels wide)
  // seen in the viewer and in views of 1900 x 1000 pixels, scrolled down and
  // sideways: each view looks, pixel for pixel, as that view of the whole
  // report set in one go, drawn at once or in strips.  Its rows are laid out
  // and drawn in the columns in view.
  void aVeryWideTableScrolledLooksAsTheWholeTable() {
    openCluster(150, "样品");
    form().resize(1920, 1080);
    trigger("jsjlfx");
    QVERIFY(arrive(60000));
    for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 5);
    QTextDocument* shown = form().jg1->document();
    QTextDocument whole;
    setWhole(whole);
    const qreal width = shown->textWidth();
    whole.setTextWidth(width);
    QCOMPARE(whole.size(), shown->size());
    const auto [top, bottom] = wideRows(shown, width);
    QVERIFY(top > 0 && bottom > top + 3000);
    // views: where their left and top stand between the table's left and
    // right, top and bottom
    struct View {
      const char* name;
      double x, y;
    };
    const View views[] = {{"at the left, its head", 0, -0.02},
                          {"at the left, a third down", 0, 0.33},
                          {"sideways, a third across", 0.33, 0.5},
                          {"sideways, halfway", 0.5, 0.1},
                          {"at the right end, near the bottom", 1, 0.8}};
    const auto firstDifference = [](const QImage& a, const QImage& b) {
      if (a.size() != b.size()) return QPoint(-1, -1);
      for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
          if (a.pixel(x, y) != b.pixel(x, y)) return QPoint(x, y);
      return QPoint(-1, -1);
    };

    // the viewer scrolled there, drawn in strips across and down (as it
    // draws what a scroll by a few lines or columns shows), each strip laying
    // out rows of its own, then drawn whole
    QTextBrowser* viewer = form().jg1;
    QWidget* port = viewer->viewport();
    QScrollBar* v = viewer->verticalScrollBar();
    QScrollBar* h = viewer->horizontalScrollBar();
    QVERIFY(h->maximum() > 5000);
    const ReportSteps* rows = form().delivery().rows();
    QVERIFY(rows);
    for (const View& view : views) {
      h->setValue(static_cast<int>(view.x * h->maximum()));
      v->setValue(static_cast<int>(top + view.y * (bottom - top)));
      const QImage b = areaImage(whole, QRectF(QPointF(h->value(), v->value()), QSizeF(port->size())));
      const size_t laidOut = rows->rowsLaidOut();
      for (const bool across : {true, false}) {
        const int step = across ? 37 : 53;
        for (int at = 0; at < (across ? port->height() : port->width()); at += step) {
          const QRect strip =
              (across ? QRect(0, at, port->width(), step) : QRect(at, 0, step, port->height())).intersected(port->rect());
          QImage part(strip.size(), QImage::Format_RGB32);
          part.fill(Qt::black);
          port->render(&part, QPoint(), QRegion(strip));
          const QPoint d = firstDifference(part, b.copy(strip));
          QVERIFY2(d.x() < 0, qPrintable(QString("%1, a strip %2 at %3: first difference at %4, %5")
                                            .arg(view.name)
                                            .arg(across ? "across" : "down")
                                            .arg(at)
                                            .arg(d.x())
                                            .arg(d.y())));
        }
      }
      QVERIFY2(rows->rowsLaidOut() > laidOut + 2,
               qPrintable(QString("%1: %2 laid out").arg(view.name).arg(rows->rowsLaidOut() - laidOut)));
      const QImage a = port->grab().toImage().convertToFormat(QImage::Format_RGB32);
      const QPoint d = firstDifference(a, b);
      QVERIFY2(a == b, qPrintable(QString("%1: first difference at %2, %3").arg(view.name).arg(d.x()).arg(d.y())));
      QApplication::processEvents();
    }

    // views of 1900 x 1000 pixels of the document, wider than the viewer
    const double right = shown->size().width();
    QVERIFY(right > 8000);
    const QSizeF size(1900, 1000);
    for (const View& view : views) {
      const QRectF area(std::floor(view.x * (right - size.width())),
                        std::floor(std::min(top + view.y * (bottom - top), shown->size().height() - size.height())),
                        size.width(), size.height());
      const QImage a = areaImage(*shown, area), b = areaImage(whole, area);
      const QPoint d = firstDifference(a, b);
      QVERIFY2(a == b, qPrintable(QString("%1 (%2, %3): first difference at %4, %5")
                                       .arg(view.name)
                                       .arg(area.x())
                                       .arg(area.y())
                                       .arg(d.x())
                                       .arg(d.y())));
    }
  }

  void aNewerReportOrClearingStopsTheParts() {
    // blocks of rows (Kaplan-Meier) and parts (samples named in Chinese)
    for (const bool inParts : {false, true}) {
      const char* compute = inParts ? "jsjlfx" : "jsscfx";
      if (inParts)
        openCluster(120, "样本");
      else
        openKaplanMeier(5000);
      trigger(compute);
      QVERIFY(form().delivery().isArriving());
      form().setjg(std::string("<html><body><p>短</p></body></html>"));
      QVERIFY(!form().delivery().isArriving());
      for (int i = 0; i < 5; ++i) QApplication::processEvents();
      QCOMPARE(form().delivery().plainText(), QString("短"));
      form().jg1->grab();   // drawn without the blocks of rows of before

      trigger(compute);
      QVERIFY(form().delivery().isArriving());
      trigger("jg1_clear");
      QVERIFY(!form().delivery().isArriving());
      for (int i = 0; i < 5; ++i) QApplication::processEvents();
      QVERIFY(form().jg1->toPlainText().isEmpty());
      form().jg1->grab();

      // closing the window with parts still to come
      trigger(compute);
      QVERIFY(form().delivery().isArriving());
      closeWindow();
      for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
  }
};

QTEST_MAIN(ReportStepsTest)
#include "report_steps_test.moc"
