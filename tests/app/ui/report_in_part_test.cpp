// A long report is shown in steps: its leading part at once, the elements
// after it added at the document's end a part a turn of the event loop.  The
// whole report then looks exactly as when it is set in one step (every pixel
// at narrow and wide widths, the same text), whatever reads the viewer before
// the last part sees the whole report, the leading part is never set again
// (that one turn held the window for 30-45 ms), scrolling while the parts
// come is kept, and a newer report or clearing the viewer drops a report
// still arriving.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>
#include <ctime>
#include <functional>

#include "app/core/htmlcopy.h"
#include "app/ui/report_grid.h"
#include "support/document_image.h"
#include "support/window_fixture.h"
#include "support/event_turns.h"

namespace {

// The report set in one step, as the viewer (`like`) sets a short report.
void setWhole(QTextDocument& doc, const QTextDocument& like, const std::string& report) {
  doc.setDefaultFont(like.defaultFont());
  doc.setDefaultTextOption(like.defaultTextOption());
  doc.setDocumentMargin(like.documentMargin());
  QTextCursor batch(&doc);
  batch.beginEditBlock();
  setReportHtml(&doc, viewerHtml(report, 12.0));
  batch.endEditBlock();
}

}  // namespace

class ReportInPartTest : public WindowFixture {
  Q_OBJECT

  struct LongReport {
    const char* name;
    int module;          // opened first with dkwz (0: none)
    const char* sub;
    const char* compute;
    std::function<void(ReportInPartTest&)> options;
    bool inParts;        // longer than the viewer: shown from its leading part
  };

  static std::vector<LongReport> longReports() {
    auto comparisons = [](ReportInPartTest& t) {
      t.check("lsdCheckBox1", true);
      t.check("dunCheckBox1", true);
      t.check("snkCheckBox1", true);
    };
    return {
        {"one-way with comparisons", 0, "wqsjsj", "jsfcfx", comparisons, true},
        // the note of an example's data after the last table, in the last part
        {"one-way with comparisons and a note", 0, "wqsjsj", "jsfcfx",
         [comparisons](ReportInPartTest& t) {
           comparisons(t);
           t.form().env.example_note = "&nbsp;&nbsp;三组患者治疗后的血红蛋白含量有无差别？";
         },
         true},
        {"randomized blocks", 0, "sjqzsj", "jsfcfx", comparisons, true},
        {"Friedman", 5, "mzhjy", "jszhjy", nullptr, false},
        {"descriptive", 1, "tjljbtj", "jsjbtjl", nullptr, false},
        {"Kruskal-Wallis", 5, "hzhjy", "jszhjy", nullptr, false},
    };
  }

  // A window the size of a usual one, ten columns of 40 values.
  void openWithData() {
    openWindow();
    form().resize(1280, 800);
    QApplication::processEvents();
    for (int c = 1; c <= 10; ++c) {
      QStringList v;
      for (int i = 0; i < 40; ++i) v << QString::number(10 + c + ((i * 37 + c * 11) % 23) * 0.7, 'f', 1);
      fillColumn(c, v);
    }
  }

  void prepare(const LongReport& r) {
    if (r.module) form().dkwz(r.module);
    trigger(r.sub);
    onlyTicked({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    if (r.options) r.options(*this);
  }

  QString wholeText() {
    QTextDocument doc;
    setWhole(doc, *form().jg1->document(), form().currentReport());
    return doc.toPlainText();
  }

  // Until the whole report is in (its parts come on turns of their own).
  // The viewer's document and the report set in one step hold the same text
  // and look the same to the pixel at narrow and wide widths.
  void looksWhole(const char* name) {
    QTextDocument* shown = form().jg1->document();
    QTextDocument whole;
    setWhole(whole, *shown, form().currentReport());
    const QString a = shown->toPlainText(), b = whole.toPlainText();
    qsizetype i = 0;   // the first character that differs, if any
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    QVERIFY2(a == b, qPrintable(QString("%1: \"%2\" against \"%3\"")
                                    .arg(name, a.mid(std::max<qsizetype>(i - 20, 0), 40), b.mid(std::max<qsizetype>(i - 20, 0), 40))));
    for (qreal width : {300.0, 504.0, 800.0, 1300.0}) {
      const QImage a = documentImage(*shown, width);
      const QImage b = documentImage(whole, width);
      QVERIFY2(a.height() > form().jg1->viewport()->height(), name);   // longer than the viewer
      QVERIFY2(a == b, qPrintable(QString("%1 at %2 px").arg(name).arg(width)));
    }
  }

  void settle() {
    QTRY_VERIFY_WITH_TIMEOUT(!form().delivery().isArriving(), 20000);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }

 private slots:
  void cleanup() { closeWindow(); }

  void wholeReportLooksAsWhenSetInOneStep() {
    for (const LongReport& r : longReports()) {
      openWithData();
      prepare(r);
      trigger(r.compute);
      QVERIFY2(!form().currentReport().empty(), r.name);
      QVERIFY2(form().env.example_note.empty(), r.name);
      if (r.inParts)
        QVERIFY2(form().jg1->toPlainText().size() < wholeText().size(), qPrintable(QString("%1 shown in one step").arg(r.name)));
      settle();
      looksWhole(r.name);
      if (QTest::currentTestFailed()) return;
      closeWindow();
    }
  }

  // Between the tables, text and inline elements of the body itself,
  // paragraphs, headings and small tables of their own: the parts start
  // after a table only (a document ending in a paragraph or a heading takes
  // the first text of the next part into it), and the report looks whole,
  // whatever follows the table a part starts after.
  void textBetweenTheTablesLooksWholeInParts() {
    openWithData();
    prepare(longReports()[0]);
    trigger("jsfcfx");
    settle();
    std::string report = form().currentReport();
    // (some 3 kB each: the parts, of 2 kB at least, start at different
    // places in them)
    const std::string text = "说明<b>粗体</b>与<font color=\"#808080\">灰色</font>的文字<p>一段话</p>";
    const std::string heading = "<h3>小标题</h3>又一行<br>";
    const std::string table = "<table border=\"1\"><tr><td>小表</td><td>1.5</td></tr></table>";
    const std::string between[] = {text + heading, heading + text, table + text + heading, table + table + heading};
    int added = 0;
    for (size_t at = report.find("</table>"); at != std::string::npos && added < 4;
         at = report.find("</table>", at + 1)) {
      std::string in;
      for (int i = 0; i < 24; ++i) in += between[added];
      report.insert(at + 8, in);
      at += in.size();
      ++added;
    }
    QCOMPARE(added, 4);
    form().setjg(report);
    QVERIFY(form().delivery().isArriving());
    QVERIFY(form().jg1->toPlainText().size() < wholeText().size());
    settle();
    QCOMPARE(form().jg1->toPlainText().count("小标题"), 4 * 24);
    looksWhole("tables with text between them");
  }

  // The parts after the leading one go in at the document's end, each on a
  // turn of its own: the leading part is never set again (the whole report
  // replacing it held the window for 30-45 ms in one turn), the window turns
  // its event loop in between, and the user's scrolling meanwhile stays.
  void thePartsComeAtTheEndOnTurnsOfTheirOwn() {
    openWithData();
    prepare(longReports()[0]);
    QTextDocument* doc = form().jg1->document();
    std::vector<int> changedFrom;
    connect(doc, &QTextDocument::contentsChange, this, [&](int from, int, int) { changedFrom.push_back(from); });
    // the longest time between two turns of the event loop, of the window's
    // own time, from the leading part until the whole report is in
    QTimer turns;
    turns.setInterval(1);
    double last = threadCpuMs(), longest = 0;
    int count = 0;
    connect(&turns, &QTimer::timeout, this, [&] {
      const double now = threadCpuMs();
      longest = std::max(longest, now - last);
      last = now;
      ++count;
    });
    trigger("jsfcfx");
    last = threadCpuMs();
    turns.start();
    const int leading = doc->characterCount();
    changedFrom.clear();
    QScrollBar* v = form().jg1->verticalScrollBar();
    QScrollBar* h = form().jg1->horizontalScrollBar();
    v->setValue(37);
    h->setValue(h->maximum());
    const int hWas = h->value();
    const int turnsBefore = count;
    settle();
    turns.stop();
    disconnect(doc, nullptr, this, nullptr);
    qInfo("%zu changes, longest time between two turns: %.1f ms of the window's own time", changedFrom.size(),
          longest);
    QVERIFY(!changedFrom.empty());
    for (int from : changedFrom) QVERIFY2(from >= leading - 1, qPrintable(QString("%1 of %2").arg(from).arg(leading)));
    QVERIFY(count > turnsBefore);
    const QString whole = wholeText();
    QVERIFY(leading < whole.size());
    QCOMPARE(form().jg1->toPlainText(), whole);
    QCOMPARE(v->value(), 37);
    QCOMPARE(h->value(), hWas);
    // generous: 10-20 ms on a quiet machine (the benchmark tells), the bound
    // only catches a gross regression
    QVERIFY2(longest < 150, qPrintable(QString::number(longest)));
  }

  void copyRightAfterComputingTakesTheWholeReport() {
    openWithData();
    prepare(longReports()[0]);
    trigger("jsfcfx");
    const QString whole = wholeText();
    trigger("jg1_selectall");
    QCOMPARE(form().jg1->textCursor().selection().toPlainText(), whole);
    trigger("jg1_copy");
    QCOMPARE(QApplication::clipboard()->text(),
             QString::fromStdString(htmlcopyText(reportBody(form().currentReport()))));

    // the keys: Ctrl+A then Ctrl+C straight after the report
    trigger("jsfcfx");
    QTest::keyClick(form().jg1, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(form().jg1->textCursor().selection().toPlainText(), whole);
    QApplication::clipboard()->clear();
    QTest::keyClick(form().jg1->viewport(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(),
             QString::fromStdString(htmlcopyText(reportBody(form().currentReport()))));
    QCOMPARE(form().jg1->toPlainText(), whole);
  }

  void aNewerReportOrClearingDropsTheWaitingOne() {
    openWithData();
    prepare(longReports()[0]);
    trigger("jsfcfx");
    const std::string first = form().currentReport();
    prepare(longReports()[1]);
    trigger("jsfcfx");
    QVERIFY(form().currentReport() != first);
    const QString second = wholeText();
    settle();
    QCOMPARE(form().jg1->toPlainText(), second);

    // a long report after a long one, then a short one, without a turn between
    prepare(longReports()[0]);
    trigger("jsfcfx");
    form().setjg(std::string("<html><body><p>短</p></body></html>"));
    settle();
    QCOMPARE(form().jg1->toPlainText(), QString("短"));

    prepare(longReports()[0]);
    trigger("jsfcfx");
    trigger("jg1_clear");
    settle();
    QVERIFY(form().jg1->toPlainText().isEmpty());
    QVERIFY(form().currentReport().empty());

    // closing the window with a report arriving
    trigger("jsfcfx");
    QVERIFY(form().delivery().isArriving());
    closeWindow();
    QTest::qWait(50);
  }
};

QTEST_MAIN(ReportInPartTest)
#include "report_in_part_test.moc"
