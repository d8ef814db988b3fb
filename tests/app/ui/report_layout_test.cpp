// How every report of the compute actions is laid out in the result viewer, at
// viewer widths from a narrow pane to a wide window: no number, P text ("P<0.01")
// or interval ("(3.79,4.85)", "0.4084-0.9117") is broken across lines, every
// one of them stands inside its table cell (a column is never narrower than its
// widest number), a heading is broken only between its words, and a table
// wider than the viewer can be scrolled to sideways as a whole.
//
// Read from the laid-out document itself: the line of each character and its
// place on the line (QTextLayout), the cell each block stands in.
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <QtTest>

#include "app/core/report.h"
#include "support/report_cases.h"

namespace {

constexpr int kViewerWidths[] = {300, 504, 800, 1300};

// The texts that must stand whole on one line.
const QRegularExpression& wholeTexts() {
  static const QString num = "-?[0-9]+(?:\\.[0-9]+)?(?:[eE][-+]?[0-9]+)?";
  static const QRegularExpression re(
      "[(（\\[]\\s*" + num + "\\s*[,，~]\\s*" + num + "\\s*[)）\\]]"   // (3.79,4.85)
      "|P\\s*[<>=≤≥]\\s*" + num +                                       // P<0.01
      "|" + num + "(?:[-~]" + num + ")?");                              // 0.6047, 0.41-0.91
  return re;
}

// A cell's words: what lies between blanks (and between the members of a
// list of numbers, which may wrap after their commas).
const QRegularExpression& words() {
  static const QRegularExpression re("[^\\s\\x{00A0}\\x{2028}\\x{200B}]+");
  return re;
}

constexpr qreal kTolerance = 0.5;

}  // namespace

class ReportLayoutTest : public ReportDriver {
  Q_OBJECT

  // Every fault of the laid-out report, each named with the text concerned.
  static QStringList faults(QTextBrowser* viewer) {
    QStringList found;
    QTextDocument* doc = viewer->document();
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    layout->blockBoundingRect(doc->lastBlock());   // the whole report laid out
    const QSizeF size = layout->documentSize();

    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
      const QTextLayout* tl = b.layout();
      const QString text = b.text();
      if (!tl || text.isEmpty()) continue;
      QTextCursor at(b);
      QTextTable* table = at.currentTable();
      const bool inCell = table != nullptr;
      const bool ownColumn = inCell && table->cellAt(at).columnSpan() == 1;
      // Whole texts in one line and, in a table, inside their cell.
      auto whole = [&](const QRegularExpression& re, const char* what) {
        for (auto it = re.globalMatch(text); it.hasNext();) {
          const auto m = it.next();
          const int s = m.capturedStart(), e = m.capturedEnd();
          const QTextLine first = tl->lineForTextPosition(s);
          const QTextLine last = tl->lineForTextPosition(e - 1);
          if (!first.isValid() || first.lineNumber() != last.lineNumber()) {
            found << QString("%1 \"%2\" broken across lines in \"%3\"").arg(what, m.captured(), text);
            continue;
          }
          if (!inCell) continue;
          const qreal x0 = first.cursorToX(s), x1 = first.cursorToX(e);
          if (std::min(x0, x1) < first.x() - kTolerance ||
              std::max(x0, x1) > first.x() + first.width() + kTolerance)
            found << QString("%1 \"%2\" wider than its column (%3 of %4 px) in \"%5\"")
                         .arg(what, m.captured())
                         .arg(std::abs(x1 - x0), 0, 'f', 1)
                         .arg(first.width(), 0, 'f', 1)
                         .arg(text);
        }
      };
      whole(wholeTexts(), "number");
      // A heading (or any text of one column) is broken between words only.
      if (ownColumn) whole(words(), "word");
    }

    // Every table can be scrolled to as a whole.
    const qreal reach = viewer->viewport()->width() + viewer->horizontalScrollBar()->maximum();
    if (size.width() > reach + 1)
      found << QString("document %1 px wide, the viewer reaches %2 px").arg(size.width()).arg(reach);
    for (QTextFrame* f : doc->rootFrame()->childFrames()) {
      const qreal right = layout->frameBoundingRect(f).right() - f->frameFormat().rightMargin();
      if (right > reach + 1)
        found << QString("a table reaches %1 px, the viewer %2 px").arg(right).arg(reach);
    }
    return found;
  }

  // The report of `c` at viewer width `w`.
  void showAt(const ReportCase& c, int w) {
    form().jg1->setFixedWidth(w);
    QApplication::processEvents();
    QCOMPARE(form().jg1->width(), w);
    trigger(c.compute);
    form().delivery().finish();
    QApplication::processEvents();
  }

 private slots:
  void cleanup() { closeWindow(); }

  void everyReportKeepsNumbersWholeAtEveryWidth() {
    QStringList all;
    qsizetype reported = 0;
    for (const ReportCase& c : reportCases()) {
      openWindow(Decimals{4, 4, 2});
      form().resize(1900, 1000);
      if (c.module) form().dkwz(c.module);
      if (*c.sub) trigger(c.sub);
      c.fill(*this);
      if (QTest::currentTestFailed()) return;
      for (int w : kViewerWidths) {
        showAt(c, w);
        if (QTest::currentTestFailed()) return;
        if (report().isEmpty()) {
          all << QString("%1: no report (%2)").arg(c.name, rec_->last());
          break;
        }
        const QStringList f = faults(form().jg1);
        for (int i = 0; i < std::min<qsizetype>(f.size(), 3); ++i)
          all << QString("%1 at %2 px: %3").arg(c.name).arg(w).arg(f[i]);
        if (f.size() > 3) all << QString("%1 at %2 px: %3 more").arg(c.name).arg(w).arg(f.size() - 3);
        for (const QString& line : all.mid(reported)) qInfo().noquote() << line;
        reported = all.size();
      }
      closeWindow();
    }
    QVERIFY2(all.isEmpty(), qPrintable(QString("%1 faults, listed above").arg(all.size())));
  }

  // A value across narrow columns stays whole (the first column's long
  // heading makes the table wider than the viewer, its other columns as
  // narrow as their texts); a note across the columns wraps.
  void valuesAcrossNarrowColumnsStayWhole() {
    openWindow();
    form().resize(1900, 1000);
    form().jg1->setFixedWidth(300);
    QApplication::processEvents();
    const std::string note = "通过莫奇来球形度检验，组内效应检验不需要校正结果，使用假设球形度的结果。";
    form().setjg(form().env.html_head() + ReportEnv::table_open_99() +
                 "<tr><td>主体内效应主体内效应主体内效应主体内效应</td><td>1</td><td>2</td></tr>" +
                 "<tr><td>P</td><td colspan=\"2\">0.012345</td></tr></table>" + ReportEnv::table_open_99() +
                 rep::title(note, 2) + rep::row("n", "10") + "</table></body></html>");
    const QStringList f = faults(form().jg1);
    QVERIFY2(f.isEmpty(), qPrintable(f.join('\n')));
    const QTextBlock noteBlock = form().jg1->document()->find(QString::fromStdString(note)).block();
    QVERIFY(noteBlock.isValid() && noteBlock.layout()->lineCount() > 1);
  }

  // The members of the clusters of 200 samples wrap after their commas: the
  // table of merge steps fits a viewer of 800 pixels instead of being several
  // thousand pixels wide.
  void listsOfMembersWrapInsteadOfWideningTheTable() {
    for (const ReportCase& c : reportCases()) {
      if (QString(c.name) != "cluster_200_samples") continue;
      openWindow(Decimals{4, 4, 2});
      form().resize(1900, 1000);
      form().dkwz(c.module);
      trigger(c.sub);
      c.fill(*this);
      for (int w : {800, 1300}) {
        showAt(c, w);
        QVERIFY(!report().isEmpty());
        QCOMPARE(form().jg1->horizontalScrollBar()->maximum(), 0);
        const QTextBlock last = form().jg1->document()->find(QRegularExpression("^[0-9,\\x{200B}]{400,}$")).block();
        QVERIFY2(last.isValid() && last.layout()->lineCount() > 1, "the longest list wraps");
      }
      return;
    }
    QFAIL("no clustering of 200 samples among the reports");
  }
};

QTEST_MAIN(ReportLayoutTest)
#include "report_layout_test.moc"
