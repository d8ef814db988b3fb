// Copying reports out of the result viewer, over every report the compute
// actions produce: "复制全部文本", Ctrl+C and "复制" after "全选", and the
// plain text of "复制表格" all give the same text, without any tag or entity,
// one line per table row with its cells separated by tabs.
//
// The rows are checked against the viewer's own reading of the report (its
// document tables), not against the converter.  A new report joins by one
// line in reportCases() (support/report_cases.h).
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QMimeData>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QtTest>
#include <functional>

#include "support/report_cases.h"

class ReportCopyTest : public ReportDriver {
  Q_OBJECT

 private:
  // The rows of the viewer's document tables, each as its non-empty cells
  // joined by tabs, compared without blanks, "^", "，" and no-break spaces
  // (the copy writes superscripts with "^" and reads "&nbsp; " as "，").
  static QString norm(QString s) {
    s.remove(QChar(0x00A0));
    s.remove(QChar(0x2028));
    s.remove(QChar(0x200B));   // the marks that let a list of numbers wrap
    s.remove(QChar(0x2060));
    s.remove(QChar('^'));
    s.remove(QString("，"));
    s.remove(QRegularExpression("\\s"));
    return s;
  }
  static QStringList documentRows(QTextDocument* doc) {
    QStringList rows;
    std::function<void(QTextFrame*)> walk = [&](QTextFrame* frame) {
      for (auto it = frame->begin(); !it.atEnd(); ++it) {
        QTextFrame* child = it.currentFrame();
        if (!child) continue;
        if (auto* t = qobject_cast<QTextTable*>(child)) {
          for (int r = 0; r < t->rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < t->columns(); ++c) {
              const QTextTableCell cell = t->cellAt(r, c);
              if (cell.row() != r || cell.column() != c) continue;   // covered by a span
              QTextCursor cur = cell.firstCursorPosition();
              cur.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
              const QString text = norm(cur.selectedText());
              if (!text.isEmpty()) cells << text;
            }
            if (!cells.isEmpty()) rows << cells.join('\t');
          }
        } else {
          walk(child);
        }
      }
    };
    walk(doc->rootFrame());
    return rows;
  }

  QString clipText() { return QGuiApplication::clipboard()->text(); }

  void checkCopy(const char* name) {
    const QByteArray tag = QByteArray("report ") + name;
    QVERIFY2(!report().isEmpty(), tag + ": no report (" + rec_->last().toUtf8() + ")");
    QGuiApplication::clipboard()->clear();
    trigger("jg1_copytext");
    const QString all = clipText();
    QVERIFY2(!all.isEmpty(), tag + ": empty copy of " + report().toUtf8());

    // no markup left
    static const QRegularExpression markup("<[A-Za-z/!]|&[A-Za-z]+;|&#[0-9]+;|&#[xX][0-9A-Fa-f]+;");
    const auto m = markup.match(all);
    QVERIFY2(!m.hasMatch(), tag + ": markup in the copy near " +
                                all.mid(std::max<qsizetype>(0, m.capturedStart() - 30), 80).toUtf8());

    // every table row of the report is one line, its cells tab-separated
    QStringList lines;
    for (const QString& l : all.split("\r\n")) {
      QStringList cells;
      for (const QString& c : l.split('\t'))
        if (!norm(c).isEmpty()) cells << norm(c);
      if (!cells.isEmpty()) lines << cells.join('\t');
    }
    const QStringList rows = documentRows(form().jg1->document());
    QVERIFY2(!rows.isEmpty(), tag + ": no table in the report");
    int at = 0;
    for (const QString& row : rows) {
      while (at < lines.size() && lines[at] != row) ++at;
      QVERIFY2(at < lines.size(), tag + ": row missing or out of order in the copy: " + row.toUtf8() +
                                      "\n--- copy ---\n" + all.toUtf8());
      ++at;
    }
    QVERIFY2(!all.contains("\r\n\r\n"), tag + ": empty line in the copy");

    // Ctrl+C and "复制" after "全选" copy the same text
    trigger("jg1_selectall");
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(form().jg1->viewport(), Qt::Key_C, Qt::ControlModifier);
    QVERIFY2(clipText() == all, tag + ": Ctrl+C differs");
    QGuiApplication::clipboard()->clear();
    trigger("jg1_copy");
    QVERIFY2(clipText() == all, tag + ": 复制 differs");

    // "复制表格": the report as HTML, and as text the same rows
    QGuiApplication::clipboard()->clear();
    trigger("jg1_copygrid");
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    QVERIFY2(mime && mime->hasHtml() && mime->html().contains("<table"), tag);
    QVERIFY2(mime->text() == all, tag + ": 复制表格 text differs:\n" + mime->text().toUtf8());
  }

 private slots:
  void cleanup() { closeWindow(); }

  void everyReportCopiesAsTabSeparatedRows() {
    for (const ReportCase& c : reportCases()) {
      openWindow(Decimals{4, 4, 2});
      if (c.module) form().dkwz(c.module);
      if (*c.sub) trigger(c.sub);
      c.fill(*this);
      trigger(c.compute);
      checkCopy(c.name);
      if (QTest::currentTestFailed()) return;
      closeWindow();
    }
  }
};

QTEST_MAIN(ReportCopyTest)
#include "report_copy_test.moc"
