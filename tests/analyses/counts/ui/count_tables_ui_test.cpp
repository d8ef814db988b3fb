// The R x C, paired 2x2 and R x R pages and Cochran's Q driven through the
// real main window offscreen, the way a user types, pastes and clears.
// Expected numbers: R (the calls are named in
// tests/analyses/counts/count_tables_test.cpp).
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include "app/ui/nav_build.h"
#include "support/window_fixture.h"

class CountTablesUiTest : public WindowFixture {
  Q_OBJECT

 private:
  QTableWidget* grid(const char* name) { return form().w<QTableWidget>(name); }
  static QString cell(QTableWidget* g, int c, int r) {
    auto* it = g->item(r, c);
    return it ? it->text() : QString();
  }
  // Types the text into the cell at the cursor and presses Enter (with Ctrl
  // when asked), as a user does.
  static void typeCell(QTableWidget* g, const QString& text, bool ctrl = false) {
    g->setFocus();
    QTest::keyClicks(g, text.left(1));
    QWidget* ed = QApplication::focusWidget();
    QVERIFY(ed);
    if (text.size() > 1) QTest::keyClicks(ed, text.mid(1));
    QTest::keyClick(ed, Qt::Key_Return, ctrl ? Qt::ControlModifier : Qt::NoModifier);
  }
  QPoint cursor(QTableWidget* g) { return QPoint(g->currentColumn(), g->currentRow()); }
  // Types a caption into cell (c, r) as into any cell: start typing, Enter.
  static void typeCaption(QTableWidget* g, int c, int r, const QString& text) {
    g->setCurrentCell(r, c);
    typeCell(g, text);
  }
  // The left mouse button on the grid's cells, at a point of its viewport.
  static void mouse(QTableWidget* g, QEvent::Type t, QPoint p) {
    const Qt::MouseButton b = t == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(t, p, g->viewport()->mapToGlobal(p), b, held, Qt::NoModifier);
    QApplication::sendEvent(g->viewport(), &e);
  }
  static void drag(QTableWidget* g, QPoint from, QPoint to) {
    mouse(g, QEvent::MouseButtonPress, from);
    mouse(g, QEvent::MouseMove, (from + to) / 2);
    mouse(g, QEvent::MouseMove, to);
    mouse(g, QEvent::MouseButtonRelease, to);
  }
  void clickUpDown(const char* name, bool up) {
    auto* u = form().w<TUpDown>(name);
    QVERIFY2(u, name);
    auto buttons = u->findChildren<QAbstractButton*>();
    QCOMPARE(buttons.size(), 2);
    buttons[up ? 0 : 1]->click();
  }

 private slots:
  void init() { openWindow(Decimals{4, 4, 2}, true); }
  void cleanup() { closeWindow(); }

  // A 3 x 2 table typed cell by cell: Enter walks the rows, Enter on the last
  // cell computes; totals appear in the grid and the cursor goes home.
  void rxcTypedWithEnter() {
    form().dkwz(2);
    trigger("hcl");
    clickUpDown("UpDown2", false);   // 3 -> 2 columns
    QCOMPARE(editText("hclEdit2"), QString("2"));
    auto* g = grid("SGrid1");
    QCOMPARE(g->columnCount(), 3);
    QCOMPARE(cell(g, 1, 0), QString("变量1"));
    QCOMPARE(cell(g, 2, 0), QString("变量2"));
    g->setCurrentCell(1, 1);
    for (const char* v : {"51", "49", "35", "45", "59"}) typeCell(g, v);
    QCOMPARE(cursor(g), QPoint(2, 3));
    QVERIFY(viewerText().isEmpty());
    typeCell(g, "15");
    QCOMPARE(rec_->count(), 0);
    // chisq.test: 22.8079673213232, df 2
    const QString r = viewerText();
    QVERIFY2(r.contains("22.808"), qPrintable(r));
    QVERIFY(r.contains("P<0.01"));
    QCOMPARE(g->columnCount(), 4);
    QCOMPARE(g->rowCount(), 5);
    QCOMPARE(cell(g, 3, 0), QString("合计"));
    QCOMPARE(cell(g, 0, 4), QString("合计"));
    QCOMPARE(cell(g, 3, 4), QString("254"));
    QCOMPARE(cell(g, 1, 4), QString("145"));
    QCOMPARE(cursor(g), QPoint(1, 1));
    // computing again keeps one set of totals
    trigger("jshcl");
    QCOMPARE(g->columnCount(), 4);
    QCOMPARE(g->rowCount(), 5);
    QCOMPARE(cell(g, 3, 4), QString("254"));

    // a further column and row for the table: what was typed stays, the
    // totals go, the new cells are empty
    clickUpDown("UpDown2", true);
    QCOMPARE(g->columnCount(), 4);
    QCOMPARE(g->rowCount(), 4);
    QCOMPARE(cell(g, 3, 0), QString("变量3"));
    clickUpDown("UpDown1", true);
    QCOMPARE(g->rowCount(), 5);
    QCOMPARE(cell(g, 0, 4), QString("4"));
    const char* kept[3][3] = {{"51", "49", ""}, {"35", "45", ""}, {"59", "15", ""}};
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 3; ++c) QCOMPARE(cell(g, c, r), QString(kept[r - 1][c - 1]));
    for (int c = 1; c <= 3; ++c) QCOMPARE(cell(g, c, 4), QString());
  }

  // Ctrl+Enter starts the next row; a move past the last row stays on it.
  void rxcEnterMoves_data() {
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<QPoint>("to");
    QTest::newRow("enter mid row") << QPoint(1, 1) << false << QPoint(2, 1);
    QTest::newRow("enter end of row") << QPoint(3, 1) << false << QPoint(1, 2);
    QTest::newRow("ctrl two before last") << QPoint(1, 1) << true << QPoint(1, 2);
    QTest::newRow("ctrl one before last") << QPoint(2, 1) << true << QPoint(3, 1);
    QTest::newRow("ctrl on last column") << QPoint(3, 1) << true << QPoint(1, 3);
    QTest::newRow("ctrl on last column of row before last") << QPoint(3, 2) << true << QPoint(1, 3);
  }
  void rxcEnterMoves() {
    QFETCH(QPoint, from);
    QFETCH(bool, ctrl);
    QFETCH(QPoint, to);
    trigger("hcl");
    auto* g = grid("SGrid1");
    g->setFocus();
    g->setCurrentCell(from.y(), from.x());
    QTest::keyClick(g, Qt::Key_Return, ctrl ? Qt::ControlModifier : Qt::NoModifier);
    QCOMPARE(cursor(g), to);
    QVERIFY(viewerText().isEmpty());
  }

  void rxcResizeLayoutsAndClear() {
    trigger("hcl");
    auto* g = grid("SGrid1");
    g->setCurrentCell(1, 1);
    for (const char* v : {"10", "20", "30", "40", "50", "60", "70", "80", "90"}) typeCell(g, v);
    QCOMPARE(g->columnCount(), 5);   // computed: totals column and row
    QVERIFY(viewerText().contains("卡方值"));

    // layout 3 drops the totals, keeps two data columns and locks the count
    check("hclRadioButton3", true);
    QCOMPARE(g->columnCount(), 3);
    QCOMPARE(g->rowCount(), 4);
    QCOMPARE(cell(g, 1, 0), QString("样本数"));
    QCOMPARE(cell(g, 2, 0), QString("%"));
    QCOMPARE(cell(g, 2, 2), QString("50"));
    QCOMPARE(editText("hclEdit2"), QString("2"));
    QVERIFY(!box("hclEdit2")->isEnabled());
    QVERIFY(!form().w<QWidget>("UpDown2")->isEnabled());
    // a rate above 100 is refused
    g->item(1, 2)->setText("120");
    trigger("jshcl");
    QCOMPARE(rec_->last(), QString("发生率大于100"));
    QVERIFY(viewerText().isEmpty());
    // layout 2: events above the sample size
    check("hclRadioButton2", true);
    QCOMPARE(cell(g, 2, 0), QString("发生数"));
    trigger("jshcl");
    QCOMPARE(rec_->last(), QString("第1行发生数大于样本数"));
    QCOMPARE(cell(g, 3, 0), QString("未发生数"));

    // back to the table of counts: count unlocked, captions rewritten
    check("hclRadioButton1", true);
    QVERIFY(box("hclEdit2")->isEnabled());
    QCOMPARE(cell(g, 1, 0), QString("变量1"));

    // the row up-down keeps the typed data, numbers the rows, adds an empty one
    QStringList before;
    for (int r = 1; r <= 3; ++r) before << cell(g, 1, r) + "/" + cell(g, 2, r);
    clickUpDown("UpDown1", true);
    QCOMPARE(editText("hclEdit1"), QString("4"));
    QCOMPARE(g->rowCount(), 5);
    for (int r = 1; r <= 4; ++r) QCOMPARE(cell(g, 0, r), QString::number(r));
    for (int r = 1; r <= 3; ++r) QCOMPARE(cell(g, 1, r) + "/" + cell(g, 2, r), before[r - 1]);
    QCOMPARE(cell(g, 1, 4), QString());
    // below 2 the up-down writes 2
    setEdit("hclEdit1", "1");
    clickUpDown("UpDown1", false);
    QCOMPARE(editText("hclEdit1"), QString("2"));
    QCOMPARE(g->rowCount(), 3);

    // clear: the typed counts decide the size, report cleared
    g->item(1, 1)->setText("5");
    trigger("jshcl");
    setEdit("hclEdit1", "3");
    setEdit("hclEdit2", "4");
    form().w<QPushButton>("qchclbutton1")->click();
    QVERIFY(viewerText().isEmpty());
    QCOMPARE(g->rowCount(), 4);
    QCOMPARE(g->columnCount(), 5);
    QCOMPARE(cell(g, 4, 0), QString("变量4"));
    QCOMPARE(cell(g, 0, 3), QString("3"));
    QCOMPARE(cell(g, 1, 1), QString());
    QCOMPARE(cursor(g), QPoint(1, 1));
    // a count that is no number
    setEdit("hclEdit1", "x");
    form().w<QPushButton>("qchclbutton1")->click();
    QCOMPARE(rec_->last(), QString("请输入有效整数"));
  }

  // A table pasted into the grid, an unreadable cell, a one-row table.
  void rxcPastedAndRefused() {
    trigger("hcl");
    auto* g = grid("SGrid1");
    g->setFocus();
    g->setCurrentCell(1, 1);
    QGuiApplication::clipboard()->setText("0\t0\t0\r\n3\tx\t5\r\n6\t7\t8\r\n");
    QTest::keyClick(g, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(cell(g, 2, 2), QString("x"));
    trigger("jshcl");
    QCOMPARE(rec_->last(), QString("被除数为0"));
    QCOMPARE(cell(g, 2, 2), QString("0"));
    QVERIFY(viewerText().isEmpty());
    setEdit("hclEdit1", "1");
    form().w<QPushButton>("qchclbutton1")->click();
    QCOMPARE(g->rowCount(), 2);
    trigger("jshcl");
    QCOMPARE(rec_->last(), QString("行数和列数都不能小于2"));
  }

  // A pasted table larger than the grid is taken whole: the grid grows, the
  // counts beside it follow, totals of an earlier computation go first, and
  // the computation sees every pasted cell.
  void pastedTableLargerThanTheGridIsTakenWhole() {
    // chisq.test(matrix(c(20,15,10, 12,18,25, 30,22,14, 8,16,24), 4, byrow = TRUE))
    //   X-squared = 21.65859199, df = 6
    trigger("hcl");
    auto* g = grid("SGrid1");
    g->setFocus();
    g->setCurrentCell(1, 1);
    for (const char* v : {"1", "2", "3", "4", "5", "6", "7", "8", "9"}) typeCell(g, v);
    QCOMPARE(cell(g, 0, 4), QString("合计"));
    g->setCurrentCell(1, 1);
    QGuiApplication::clipboard()->setText("20\t15\t10\r\n12\t18\t25\r\n30\t22\t14\r\n8\t16\t24\r\n");
    QTest::keyClick(g, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(g->rowCount(), 5);
    QCOMPARE(g->columnCount(), 4);
    QCOMPARE(editText("hclEdit1"), QString("4"));
    QCOMPARE(editText("hclEdit2"), QString("3"));
    QCOMPARE(cell(g, 0, 4), QString("4"));
    QCOMPARE(cell(g, 3, 4), QString("24"));
    trigger("jshcl");
    QVERIFY2(viewerText().contains("21.6586"), qPrintable(viewerText()));

    // wider than the grid from the second column on: columns are added
    g->setCurrentCell(1, 2);
    QGuiApplication::clipboard()->setText("1\t2\t3\t4\r\n");
    form().w<QAction>("MenuItem24")->trigger();
    QCOMPARE(g->columnCount(), 6);
    QCOMPARE(editText("hclEdit2"), QString("5"));
    QCOMPARE(cell(g, 5, 0), QString("变量5"));
    QCOMPARE(cell(g, 5, 1), QString("4"));

    // R x R: a 4 x 4 table into the computed 3 x 3 grid
    // mcnemar.test(matrix(c(10,2,1,1, 5,20,1,2, 2,3,15,2, 1,1,4,12), 4, byrow = TRUE))
    //   McNemar's chi-squared = 3.619047619, df = 6
    trigger("rrpdzl");
    auto* r = grid("SGrid2");
    r->setFocus();
    r->setCurrentCell(1, 1);
    for (const char* v : {"1", "2", "3", "4", "5", "6", "7", "8", "9"}) typeCell(r, v);
    QCOMPARE(cell(r, 4, 0), QString("合计"));
    r->setCurrentCell(1, 1);
    QGuiApplication::clipboard()->setText(
        "10\t2\t1\t1\r\n5\t20\t1\t2\r\n2\t3\t15\t2\r\n1\t1\t4\t12\r\n");
    QTest::keyClick(r, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(r->rowCount(), 5);
    QCOMPARE(r->columnCount(), 5);
    QCOMPARE(editText("rrEdit1"), QString("4"));
    QCOMPARE(cell(r, 4, 0), QString("变量4"));
    QCOMPARE(cell(r, 4, 4), QString("12"));
    trigger("jsrrpdzl");
    QVERIFY2(viewerText().contains("3.619"), qPrintable(viewerText()));
  }

  // Layouts 2 and 3 keep their two input columns; only rows are added.
  void pasteInTwoColumnLayoutAddsRowsOnly() {
    trigger("hcl");
    check("hclRadioButton2", true);
    auto* g = grid("SGrid1");
    g->setFocus();
    g->setCurrentCell(1, 1);
    QGuiApplication::clipboard()->setText("50\t10\t9\r\n40\t25\r\n60\t30\r\n70\t20\r\n");
    QTest::keyClick(g, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(g->rowCount(), 5);
    QCOMPARE(g->columnCount(), 3);
    QCOMPARE(editText("hclEdit1"), QString("4"));
    QCOMPARE(editText("hclEdit2"), QString("2"));
    QCOMPARE(cell(g, 2, 4), QString("20"));
  }

  // Delete empties the selection, Ctrl+X cuts it; negative numbers are red.
  void gridKeysAndPainting() {
    trigger("rrpdzl");
    auto* g = grid("SGrid2");
    g->setFocus();
    g->setCurrentCell(1, 1);
    QGuiApplication::clipboard()->setText("1\t2\t3\r\n4\t-5\t6\r\n");
    QTest::keyClick(g, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(cell(g, 2, 2), QString("-5"));
    g->show();
    QApplication::processEvents();
    const QRect rc = g->visualItemRect(g->item(2, 2));
    const QImage img = g->viewport()->grab(rc).toImage();
    bool red = false;
    for (int y = 0; y < img.height() && !red; ++y)
      for (int x = 0; x < img.width() && !red; ++x) {
        const QColor c = img.pixelColor(x, y);
        red = c.red() > 180 && c.green() < 90 && c.blue() < 90;
      }
    QVERIFY(red);
    g->setCurrentCell(1, 1);
    QTest::keyClick(g, Qt::Key_Delete);
    QCOMPARE(cell(g, 1, 1), QString());
    QCOMPARE(cell(g, 2, 1), QString("2"));
    g->setRangeSelected(QTableWidgetSelectionRange(2, 1, 2, 2), true);
    g->setCurrentCell(2, 2, QItemSelectionModel::NoUpdate);
    QTest::keyClick(g, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("4\t-5\r\n"));
    QCOMPARE(cell(g, 1, 2), QString());
    QCOMPARE(cell(g, 2, 2), QString());
    QCOMPARE(cell(g, 3, 2), QString("6"));
  }

  // The row and column captions are typed over like any cell, and name the
  // rows and columns of the table that opens the report; the corner cell
  // takes no text.  Markup typed into a caption is shown as text.
  void typedCaptionsNameTheReport() {
    form().dkwz(2);
    trigger("hcl");
    clickUpDown("UpDown2", false);   // 3 rows, 2 columns
    auto* g = grid("SGrid1");
    const QStringList rows = {"Drug A", "Drug B", "Drug <C>"}, cols = {"Cured", "Failed"};
    for (int i = 0; i < 3; ++i) typeCaption(g, 0, i + 1, rows[i]);
    for (int j = 0; j < 2; ++j) typeCaption(g, j + 1, 0, cols[j]);
    typeCaption(g, 0, 0, "x");
    QCOMPARE(cell(g, 0, 0), QString());
    QCOMPARE(cell(g, 0, 3), rows[2]);
    QCOMPARE(cell(g, 2, 0), cols[1]);
    g->setCurrentCell(1, 1);
    for (const char* v : {"51", "49", "35", "45", "59", "15"}) typeCell(g, v);
    QCOMPARE(rec_->count(), 0);
    // chisq.test: 22.8079673213232, df 2
    QVERIFY(viewerText().contains("22.808"));
    expectInReport({"<tr><td></td><td>Cured</td><td>Failed</td><td>合计</td></tr>",
                    "<tr><td>Drug A</td><td>51</td><td>49</td><td>100</td></tr>",
                    "<tr><td>Drug &lt;C&gt;</td><td>59</td><td>15</td><td>74</td></tr>",
                    "<tr><td>合计</td><td>145</td><td>109</td><td>254</td></tr>"});
    QVERIFY(viewerText().contains("Drug <C>"));
    // the captions stay through a second computation
    trigger("jshcl");
    QCOMPARE(cell(g, 0, 1), rows[0]);
    QCOMPARE(cell(g, 1, 0), cols[0]);
    expectInReport({"<td>Drug A</td>", "<td>Cured</td>"});

    // the R x R table: both ways of one classification
    trigger("rrpdzl");
    auto* rr = grid("SGrid2");
    const QStringList k = {"neg", "pos", "strong"};
    for (int i = 0; i < 3; ++i) {
      typeCaption(rr, 0, i + 1, "A " + k[i]);
      typeCaption(rr, i + 1, 0, "B " + k[i]);
    }
    rr->setCurrentCell(1, 1);
    for (const char* v : {"10", "2", "0", "5", "20", "1", "0", "3", "15"}) typeCell(rr, v);
    QVERIFY(viewerText().contains("2.2857"));
    expectInReport({"<tr><td></td><td>B neg</td><td>B pos</td><td>B strong</td><td>合计</td></tr>",
                    "<tr><td>A pos</td><td>5</td><td>20</td><td>1</td><td>26</td></tr>",
                    "<tr><td>合计</td><td>15</td><td>25</td><td>16</td><td>56</td></tr>"});
  }

  // Both grids: a column's right border dragged within the caption row
  // resizes the column, a row's lower border dragged within the caption
  // column resizes the row, and a double-click on a border fits the column
  // to its longest text.  A click inside a cell still just selects it.
  void gridRowsAndColumnsResize() {
    form().dkwz(2);
    for (const char* sel : {"hcl", "rrpdzl"}) {
      trigger(sel);
      auto* g = grid(QString(sel) == "hcl" ? "SGrid1" : "SGrid2");
      QApplication::processEvents();
      const int y = g->rowViewportPosition(0) + g->rowHeight(0) / 2;
      const int w1 = g->columnWidth(1);
      const int x = g->columnViewportPosition(1) + w1 - 1;
      drag(g, QPoint(x, y), QPoint(x + 40, y));
      QCOMPARE(g->columnWidth(1), w1 + 40);
      const int h1 = g->rowHeight(1);
      const int cx = g->columnViewportPosition(0) + g->columnWidth(0) / 2;
      const int by = g->rowViewportPosition(1) + h1 - 1;
      drag(g, QPoint(cx, by), QPoint(cx, by + 20));
      QCOMPARE(g->rowHeight(1), h1 + 20);
      // narrowed, a column keeps a few pixels
      const int x2 = g->columnViewportPosition(2) + g->columnWidth(2) - 1;
      drag(g, QPoint(x2, y), QPoint(x2 - 500, y));
      QVERIFY2(g->columnWidth(2) >= 8 && g->columnWidth(2) < 40, qPrintable(QString::number(g->columnWidth(2))));
      const QString longName = "A caption far wider than the column";
      g->item(0, 2)->setText(longName);
      const int x3 = g->columnViewportPosition(2) + g->columnWidth(2) - 1;
      mouse(g, QEvent::MouseButtonPress, QPoint(x3, y));
      mouse(g, QEvent::MouseButtonRelease, QPoint(x3, y));
      mouse(g, QEvent::MouseButtonDblClick, QPoint(x3, y));
      mouse(g, QEvent::MouseButtonRelease, QPoint(x3, y));
      QVERIFY(g->columnWidth(2) >= g->fontMetrics().horizontalAdvance(longName));
      QCOMPARE(g->columnWidth(1), w1 + 40);
      // inside a data cell nothing is resized and the cell is selected
      const int wBefore = g->columnWidth(1);
      const QPoint inCell(g->columnViewportPosition(1) + 20, g->rowViewportPosition(2) + 5);
      mouse(g, QEvent::MouseButtonPress, inCell);
      mouse(g, QEvent::MouseButtonRelease, inCell);
      QCOMPARE(g->columnWidth(1), wBefore);
      QCOMPARE(cursor(g), QPoint(1, 2));
    }
  }

  void rrTypedUpDownAndClear() {
    form().dkwz(2);
    trigger("rrpdzl");
    auto* g = grid("SGrid2");
    g->setCurrentCell(1, 1);
    for (const char* v : {"10", "2", "0", "5", "20", "1", "0", "3", "15"}) typeCell(g, v);
    QCOMPARE(rec_->count(), 0);
    // Bowker 2.2857 with df 2, kappa 0.6947
    const QString r = viewerText();
    QVERIFY2(r.contains("2.2857"), qPrintable(r));
    QVERIFY(r.contains("0.6947"));
    QCOMPARE(g->rowCount(), 5);
    QCOMPARE(cell(g, 4, 4), QString("56"));
    trigger("jsrrpdzl");
    QCOMPARE(g->rowCount(), 5);
    QCOMPARE(g->columnCount(), 5);

    // a fourth category: the table stays, the totals go, the new line is empty
    clickUpDown("rrUpDown1", true);
    QCOMPARE(editText("rrEdit1"), QString("4"));
    QCOMPARE(g->rowCount(), 5);
    QCOMPARE(g->columnCount(), 5);
    QCOMPARE(cell(g, 4, 0), QString("变量4"));
    QCOMPARE(cell(g, 0, 4), QString("变量4"));
    QCOMPARE(cell(g, 1, 1), QString("10"));
    QCOMPARE(cell(g, 3, 3), QString("15"));
    QCOMPARE(cell(g, 4, 4), QString());
    QCOMPARE(cell(g, 4, 1), QString());

    setEdit("rrEdit1", "1");
    form().w<QPushButton>("qcrrButton1")->click();
    QCOMPARE(g->rowCount(), 2);
    QCOMPARE(g->columnCount(), 2);
    QCOMPARE(cell(g, 1, 0), QString("变量1"));
    g->item(1, 1)->setText("7");
    trigger("jsrrpdzl");
    QVERIFY(viewerText().contains("自由度"));
    QVERIFY(!viewerText().contains("P(双侧)"));
    QVERIFY(!viewerText().contains("Kappa"));
  }

  void pairedPage() {
    form().dkwz(2);
    trigger("pdzl");
    QWidget* at = QApplication::focusWidget();
    QCOMPARE(at, static_cast<QWidget*>(box("pdzlEdit1")));
    for (const char* v : {"10", "20", "5", "15"}) {
      at = QApplication::focusWidget();
      QTest::keyClicks(at, v);
      QTest::keyClick(at, Qt::Key_Return);
    }
    QCOMPARE(rec_->count(), 0);
    QCOMPARE(editText("pdzlEdit9"), QString("50"));
    QCOMPARE(editText("pdzlEdit8"), QString("35"));
    const QString r = viewerText();
    for (const char* s : {"7.84", "0.0051", "(b+c)<40，*建议取校正值", "0.0741", "1.5012-10.6578"})
      QVERIFY2(r.contains(s), s);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(box("pdzlEdit1")));

    // an empty box: message, a report without rows that takes the note
    form().env.example_note = "<p>示例说明</p>";
    setEdit("pdzlEdit5", "");
    trigger("jspdzl");
    QCOMPARE(rec_->last(), QString("请输入有效数值"));
    QVERIFY(viewerText().contains("示例说明"));
    QVERIFY(!viewerText().contains("卡方值"));
    QVERIFY(form().env.example_note.empty());
    QCOMPARE(editText("pdzlEdit9"), QString("50"));

    setEdit("pdzlEdit2", "0");
    setEdit("pdzlEdit4", "0");
    setEdit("pdzlEdit5", "3");
    trigger("jspdzl");
    // no discordant pairs: "-" for the statistics and the ratio
    expectInReport({"<td>卡方值</td><td>-</td>", "<td>OR (OR=b/c)</td><td>-</td>",
                    "<td>OR 95% CI：</td><td>-</td>"});

    form().w<QPushButton>("qcpdzlbutton1")->click();
    for (const char* n : {"pdzlEdit1", "pdzlEdit2", "pdzlEdit4", "pdzlEdit5", "pdzlEdit9"})
      QVERIFY2(editText(n).isEmpty(), n);
    QVERIFY(viewerText().isEmpty());
  }

  void cochranOnTheSheet() {
    form().dkwz(6);
    trigger("eflkklqjy");
    fillColumn(1, {"1", "1", "1", "0", "1"}, "甲");
    fillColumn(2, {"1", "0", "1", "1", ""});
    fillColumn(3, {"0", "0", "1", "0", "1"});
    onlyTicked({1, 2, 3});
    trigger("jskklqjy");
    QCOMPARE(rec_->count(), 0);
    // the fifth row is incomplete and left out: Q 2.6667, P 0.2636
    expectInReport({"<td>甲</td><td>C2</td><td>C3</td>", "<td colspan=\"3\">4</td>",
                    "<td colspan=\"3\">2.6667</td>", "<td colspan=\"3\">0.2636</td>"});

    form().setSheetCell(2, 3, "2");
    trigger("jskklqjy");
    QCOMPARE(rec_->last(), QString("只能输入1和0，请检查数据"));
    onlyTicked({1});
    trigger("jskklqjy");
    QCOMPARE(rec_->last(), QString("选择计算列过少"));
    for (int r = 2; r <= 6; ++r) {
      form().setSheetCell(2, r, "1");
      form().setSheetCell(3, r, "1");
      form().setSheetCell(1, r, "1");
    }
    onlyTicked({1, 2, 3});
    trigger("jskklqjy");
    QCOMPARE(rec_->last(), QString("每一行的数据全为1或全为0，Cochran Q值无法计算"));
  }
};

QTEST_MAIN(CountTablesUiTest)
#include "count_tables_ui_test.moc"
