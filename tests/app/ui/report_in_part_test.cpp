// A long report is shown in two steps: its leading part at once, the whole
// report on the next turn of the event loop.  The whole report then looks
// exactly as when it is set in one step (every pixel at narrow and wide
// widths, the same text), whatever reads the viewer before the second step
// sees the whole report, and a newer report or clearing the viewer drops a
// report still waiting for its second step.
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
#include <QtTest>
#include <functional>

#include "app/core/htmlcopy.h"
#include "app/ui/report_grid.h"
#include "support/document_image.h"
#include "support/window_fixture.h"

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
  };

  static std::vector<LongReport> longReports() {
    auto comparisons = [](ReportInPartTest& t) {
      t.check("lsdCheckBox1", true);
      t.check("dunCheckBox1", true);
      t.check("snkCheckBox1", true);
    };
    return {
        {"one-way with comparisons", 0, "wqsjsj", "jsfcfx", comparisons},
        {"randomized blocks", 0, "sjqzsj", "jsfcfx", comparisons},
        {"Friedman", 5, "mzhjy", "jszhjy", nullptr},
        {"descriptive", 1, "tjljbtj", "jsjbtjl", nullptr},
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

  void settle() {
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
      if (QString(r.name) == "one-way with comparisons")
        QVERIFY2(form().jg1->toPlainText().size() < wholeText().size(), "shown in one step");
      settle();
      QTextDocument* shown = form().jg1->document();
      QTextDocument whole;
      setWhole(whole, *shown, form().currentReport());
      QVERIFY2(shown->toPlainText() == whole.toPlainText(), r.name);
      for (qreal width : {300.0, 504.0, 800.0, 1300.0}) {
        const QImage a = documentImage(*shown, width);
        const QImage b = documentImage(whole, width);
        QVERIFY2(a.height() > form().jg1->viewport()->height(), r.name);   // longer than the viewer
        QVERIFY2(a == b, qPrintable(QString("%1 at %2 px").arg(r.name).arg(width)));
      }
      closeWindow();
    }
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

    // closing the window with a report waiting
    trigger("jsfcfx");
    closeWindow();
    settle();
  }
};

QTEST_MAIN(ReportInPartTest)
#include "report_in_part_test.moc"
