// The report tables' grid drawn with separate borders looks exactly as the
// collapsed grid: every pixel of the rendered document is the same, at narrow
// and wide viewer widths, for spanning titles, a corner covering two rows and
// two columns, cells covering rows, text wider than its column and the long
// tables of a comparison report.  Tables of another look are left alone.
// The report style sheet applied by hand (setReportHtml) gives the same
// pixels as Qt reading the original text with its style sheet, and reports
// the shortcut would not show the same keep their style sheet.
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QtTest>
#include <functional>

#include "app/core/htmlcopy.h"
#include "app/core/report.h"
#include "app/ui/report_grid.h"
#include "support/document_image.h"

namespace {

QString viewerText(const std::string& report) {
  return QString::fromStdString(viewerHtml(report, 12.0));
}

// The document as the viewer holds it, with or without the separate borders.
void load(QTextDocument& doc, const QString& html, bool separate) {
  QFont f = doc.defaultFont();
  f.setPointSize(12);
  doc.setDefaultFont(f);
  QTextCursor batch(&doc);
  batch.beginEditBlock();
  doc.setHtml(html);
  if (separate) drawGridsWithSeparateBorders(&doc);
  batch.endEditBlock();
}

QImage render(const QString& html, qreal width, bool separate) {
  QTextDocument doc;
  load(doc, html, separate);
  return documentImage(doc, width);
}

// A document set as the viewer sets a report's text: the style sheet applied
// by hand where it can be, and the separate borders.
void setAsViewer(QTextDocument& doc, const std::string& viewerText) {
  QFont f = doc.defaultFont();
  f.setPointSize(12);
  doc.setDefaultFont(f);
  QTextCursor batch(&doc);
  batch.beginEditBlock();
  setReportHtml(&doc, viewerText);
  batch.endEditBlock();
}

// The document as the viewer sets it, drawn `width` wide.
QImage renderAsViewer(const std::string& viewerText, qreal width) {
  QTextDocument doc;
  setAsViewer(doc, viewerText);
  return documentImage(doc, width);
}

// Whether each table of the document (in text order) still collapses its
// borders.
QList<bool> collapsed(const QString& html) {
  QTextDocument doc;
  load(doc, html, true);
  QList<bool> out;
  std::function<void(QTextFrame*)> walk = [&](QTextFrame* frame) {
    for (QTextFrame* child : frame->childFrames()) {
      if (auto* t = qobject_cast<QTextTable*>(child)) out << t->format().borderCollapse();
      walk(child);
    }
  };
  walk(doc.rootFrame());
  return out;
}

std::string comparisonReport() {
  ReportEnv env;
  env.font_name = "Noto Sans CJK SC";
  std::string r = env.html_head() + ReportEnv::table_open_99() + rep::title("描述性统计量", 6);
  r += rep::heading({"C1", "C2", "C3", "C4", "C5", "C6"});
  r += rep::row("样本量", std::vector<std::string>(6, "1000"));
  r += rep::row("合计", std::vector<std::string>{"99361.1", "101590.05", "103596.8", "105944.65",
                                                 "107885.23", "109688.96"});
  r += rep::row("95%CI", std::vector<std::string>{"(97.1,101.6)", "(99.2,104)", "(101.3,105.9)",
                                                  "(103.6,108.3)", "(105.6,110.1)", "(107.4,112)"});
  r += "</table><br>" + ReportEnv::table_open_99() + rep::title("方差分析", 2);
  r += rep::row("组间离均差平方和SSA", "339874.63") + rep::row("F(9,9990)", "284.7026");
  r += rep::prow(0, true) + rep::decisionRows(0);
  r += "</table><br><br>" + ReportEnv::table_open_99() + rep::title("LSD-t检验", 4);
  r += "<tr><td>分组</td><td>LSD-t</td><td>P</td><td>α=0.05</td></tr>";
  for (int a = 1; a <= 6; ++a)
    for (int b = a + 1; b <= 6; ++b)
      r += rep::row("C" + std::to_string(a) + "-C" + std::to_string(b),
                    std::vector<std::string>{"-4.3276", "0", rep::decision(0, 0.05L)});
  // a corner covering two rows and two columns, a label covering four rows
  r += "</table><br>" + ReportEnv::table_open_99();
  r += "<tr><td colspan=\"2\" rowspan=\"2\">&nbsp;</td><td colspan=\"4\">Ⅰ类错误概率-α</td></tr>";
  r += "<tr><td>0.01</td><td>0.02</td><td>0.05</td><td>0.1</td></tr>";
  for (int b = 0; b < 4; ++b) {
    r += "<tr>";
    if (b == 0) r += "<td rowspan=\"4\">Ⅱ类错误概率-β</td>";
    r += "<td>0." + std::to_string(b + 1) + "</td><td>12</td><td>9</td><td>7</td><td>5</td></tr>";
  }
  return r + rep::tail(env);
}

// The first `rows` rows of a table of `columns` columns as a report's
// beginning holds them (a title across the table, a row of headings, rows of
// numbers), closed after them.
std::string tableBeginning(int columns, int rows, const std::string& firstLabel = "") {
  ReportEnv env;
  env.font_name = "Noto Sans CJK SC";
  std::string r = env.html_head() + ReportEnv::table_open_99() + rep::title("生存率比较表", columns);
  r += "<tr>";
  for (int c = 0; c < columns; ++c) r += "<td>期初例数" + std::to_string(c + 1) + "</td>";
  r += "</tr>";
  for (int i = 0; i < rows; ++i) {
    r += "<tr>";
    for (int c = 0; c < columns; ++c) {
      const std::string cell = c == 0 && !firstLabel.empty() ? firstLabel + std::to_string(i + 1)
                               : c % 3 == 0                   ? std::to_string(1000 - i * (c + 1))
                                                              : "0." + std::to_string(1997 + (i * 7 + c) % 9);
      r += "<td>" + cell + "</td>";
    }
    r += "</tr>";
  }
  return r + "</table></body></html>";
}

// The viewer text of a beginning's rows from the `from`-th row's end to the
// `to`-th row's end (every row counted, titles and headings too).
std::string rowsOf(const std::string& viewerText, int from, int to) {
  size_t begin = 0, end = 0;
  int seen = 0;
  for (size_t at = viewerText.find("</tr>"); at != std::string::npos; at = viewerText.find("</tr>", at + 5)) {
    ++seen;
    if (seen == from) begin = at + 5;
    if (seen == to) end = at + 5;
  }
  return viewerText.substr(begin, end - begin);
}


}  // namespace

class ReportGridTest : public QObject {
  Q_OBJECT

 private slots:
  void samePixelsAsTheCollapsedGrid_data() {
    QTest::addColumn<qreal>("width");
    for (qreal w : {260.0, 490.0, 800.0, 1300.0}) QTest::newRow(QByteArray::number(w).constData()) << w;
  }
  void samePixelsAsTheCollapsedGrid() {
    QFETCH(qreal, width);
    const QString html = viewerText(comparisonReport());
    QCOMPARE(collapsed(html), QList<bool>({false, false, false, false}));
    const QImage before = render(html, width, false);
    const QImage after = render(html, width, true);
    QCOMPARE(after.size(), before.size());
    QVERIFY(after == before);
  }

  void otherTablesAreLeftAlone() {
    ReportEnv env;
    // a report table with one cell of a colour of its own
    const std::string own = ReportEnv::table_open_99() +
                            "<tr><td>a</td><td style=\"background-color:#FFFF00\">b</td></tr></table>";
    const std::string plain = "<table><tr><td>x</td><td>y</td></tr></table>";
    const std::string thick = "<table border=\"2\" style=\"border-collapse:collapse\"><tr><td>c</td></tr></table>";
    const QString html = viewerText(env.html_head() + ReportEnv::table_open_99() + rep::row("P", "0.05") +
                                    "</table>" + own + plain + thick + rep::tail(env));
    QCOMPARE(collapsed(html), QList<bool>({false, true, false, true}));
    QVERIFY(render(html, 490, true) == render(html, 490, false));
  }

  // Every report with the head style sheet: the sheet applied by hand (cells
  // centred by an attribute, the sheet left out) and the grids redrawn look
  // exactly as Qt shows the original text.
  void styleSheetAppliedByHandLooksTheSame_data() {
    QTest::addColumn<QString>("report");
    QTest::addColumn<bool>("byHand");
    ReportEnv env;
    const std::string head = env.html_head(), tail = rep::tail(env);
    const std::string t = ReportEnv::table_open_99();
    QTest::newRow("comparison report") << QString::fromStdString(comparisonReport()) << true;
    // a stray end tag, as some reports have, and text around the tables
    QTest::newRow("stray end tag") << QString::fromStdString(
        head + "说明<br>" + t + rep::row("P", "0.05") + "</table><br><br></table>后记" + tail) << true;
    // a line break inside a cell, a plain table beside the report tables
    QTest::newRow("plain table beside") << QString::fromStdString(
        head + t + "<tr><td>一<br>二</td><td colspan=2>3</td></tr></table>" +
        "<table><tr><td>左</td><td>x</td></tr></table>" + t + rep::row("n", "10") + "</table>" + tail) << true;
    // a report table with a colour of its own keeps its collapsed grid,
    // which shows the cells' border colour from the sheet: read with the sheet
    QTest::newRow("coloured report table") << QString::fromStdString(
        head + "<table bgcolor=\"#FFFF00\" style=\"width:99%\" cellpadding=\"4\" cellspacing=\"0\" "
        "class=\"table_style\"><tr><td>a</td><td>b</td></tr></table>" + tail) << true;
    // lists of numbers, which wrap after their commas in cells that do not
    // wrap otherwise
    QTest::newRow("lists of numbers") << QString::fromStdString(
        head + t + rep::row("众数", std::vector<std::string>{"4.5,6.1,7.25,个数3", "12"}) +
        rep::row("样品", std::vector<std::string>{"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20", "0.6047"}) +
        "</table>" + tail) << true;
    // what the shortcut leaves to the style sheet
    QTest::newRow("no style sheet") << QString::fromStdString(
        "<html><body>" + t + rep::row("P", "0.05") + "</table></body></html>") << false;
    // the steps of a clustering: the members to the left, their lists
    // wrapping after the commas once they hold three numbers or more
    QTest::newRow("cells aligned left") << QString::fromStdString(
        head + t + "<tr><td>步骤</td><td>包含的样品编号</td></tr>"
        "<tr><td>1</td><td style=\"text-align:left;\">315,613</td></tr>"
        "<tr><td>2</td><td style=\"text-align:left\">1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,"
        "23,24,25,26,27,28,29,30,31,32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47,48,49,50</td></tr>"
        "<tr><td>3</td><td style=\"text-align:left;\">7,8,9</td></tr></table>" + tail) << true;
    QTest::newRow("cell with a style of its own") << QString::fromStdString(
        head + t + "<tr><td style=\"text-align:right\">a</td><td>b</td></tr></table>" + tail) << false;
    QTest::newRow("cell aligned twice") << QString::fromStdString(
        head + t + "<tr><td style=\"text-align:left;text-align:left\">a</td><td>b</td></tr></table>" + tail)
        << false;
    QTest::newRow("cell with a style and more") << QString::fromStdString(
        head + t + "<tr><td style=\"text-align:left;color:red\">a</td><td>b</td></tr></table>" + tail) << false;
    QTest::newRow("cell aligned by attribute") << QString::fromStdString(
        head + t + "<tr><td align=\"left\">a</td><td>b</td></tr></table>" + tail) << false;
    QTest::newRow("row with a colour") << QString::fromStdString(
        head + t + "<tr bgcolor=\"#FFFF00\"><td>a</td><td>b</td></tr></table>" + tail) << false;
    QTest::newRow("table inside a report table") << QString::fromStdString(
        head + t + "<tr><td>a</td><td><table border=\"1\"><tr><td>左边</td><td>x</td></tr></table></td></tr>"
        "</table>" + tail) << false;
    QTest::newRow("cell without a row") << QString::fromStdString(
        head + t + "<td>a</td><td>b</td></table>" + tail) << false;
    QTest::newRow("class on another element") << QString::fromStdString(
        head + "<p class=\"table_style\">段落</p>" + t + rep::row("P", "0.05") + "</table>" + tail) << false;
    QTest::newRow("comment") << QString::fromStdString(
        head + "<!-- <td> -->" + t + rep::row("P", "0.05") + "</table>" + tail) << false;
    QTest::newRow("a second style block") << QString::fromStdString(
        head + "<style>td{color:red}</style>" + t + rep::row("P", "0.05") + "</table>" + tail) << false;
  }
  void styleSheetAppliedByHandLooksTheSame() {
    QFETCH(QString, report);
    QFETCH(bool, byHand);
    const std::string text = viewerHtml(report.toStdString(), 12.0);
    std::string applied = text;
    QCOMPARE(applyReportStyleSheet(applied), byHand);
    if (!byHand) QCOMPARE(applied, text);
    else QVERIFY(applied.find("<style>") == std::string::npos);
    for (qreal width : {260.0, 490.0, 1300.0}) {
      const QImage before = render(QString::fromStdString(text), width, false);
      const QImage after = renderAsViewer(text, width);
      QCOMPARE(after.size(), before.size());
      QVERIFY2(after == before, QByteArray::number(width).constData());
    }
  }

  // Rows added to the end of a report table without reading them as HTML
  // (the first rows of a long report come in two steps): the document looks,
  // pixel for pixel, and reads as the same rows set at once, for a wide table
  // of numbers and a narrow one with Chinese labels, at a narrow and a wide
  // viewer.
  void rowsAddedLookAsRowsSetAtOnce_data() {
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("firstStep");   // rows of the first step, titles and headings counted
    QTest::addColumn<QString>("label");
    QTest::newRow("24 columns of numbers") << 24 << 20 << 10 << QString();
    QTest::newRow("4 columns, labels in Chinese") << 4 << 30 << 3 << QString("第");
    QTest::newRow("a row at a time") << 6 << 3 << 4 << QString();
  }
  void rowsAddedLookAsRowsSetAtOnce() {
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(int, firstStep);
    QFETCH(QString, label);
    const std::string whole = viewerHtml(tableBeginning(columns, rows, label.toStdString()), 12.0);
    const std::string first = viewerHtml(tableBeginning(columns, firstStep - 2, label.toStdString()), 12.0);
    QTextDocument once, steps;
    setAsViewer(once, whole);
    setAsViewer(steps, first);
    QVERIFY(appendRowsLikeTheLast(&steps, rowsOf(whole, firstStep, rows + 2)));
    QCOMPARE(steps.toPlainText(), once.toPlainText());
    for (qreal width : {490.0, 1300.0}) {
      const QImage a = documentImage(steps, width);
      const QImage b = documentImage(once, width);
      QCOMPARE(a.size(), b.size());
      QVERIFY2(a == b, QByteArray::number(width).constData());
    }
  }

  // Rows or documents that are not so are refused, the document left as it
  // was.
  void rowsNotLikeTheLastAreRefused_data() {
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("after");   // what follows the table in the document
    QTest::newRow("an entity") << "<tr><td>1</td><td>&nbsp;</td><td>3</td></tr>" << "";
    QTest::newRow("a cell too few") << "<tr><td>1</td><td>2</td></tr>" << "";
    QTest::newRow("a cell too many") << "<tr><td>1</td><td>2</td><td>3</td><td>4</td></tr>" << "";
    QTest::newRow("a cell across columns") << "<tr><td colspan=\"2\">1</td><td>3</td></tr>" << "";
    QTest::newRow("bold text") << "<tr><td><b>1</b></td><td>2</td><td>3</td></tr>" << "";
    QTest::newRow("text with a space") << "<tr><td>1 2</td><td>2</td><td>3</td></tr>" << "";
    QTest::newRow("text between rows") << "<tr><td>1</td><td>2</td><td>3</td></tr>x" << "";
    QTest::newRow("no rows") << "" << "";
    QTest::newRow("text after the table") << "<tr><td>1</td><td>2</td><td>3</td></tr>" << "后记";
  }
  void rowsNotLikeTheLastAreRefused() {
    QFETCH(QString, rows);
    QFETCH(QString, after);
    const std::string text = viewerHtml(tableBeginning(3, 2), 12.0);
    std::string withAfter = text;
    withAfter.insert(withAfter.rfind("</body>"), after.toStdString());
    QTextDocument doc;
    setAsViewer(doc, withAfter);
    const QString before = doc.toPlainText();
    const int columnsBefore = reportTables(&doc).back()->rows();
    QVERIFY(!appendRowsLikeTheLast(&doc, rows.toStdString()));
    QCOMPARE(doc.toPlainText(), before);
    QCOMPARE(reportTables(&doc).back()->rows(), columnsBefore);
  }
};

QTEST_MAIN(ReportGridTest)
#include "report_grid_test.moc"
