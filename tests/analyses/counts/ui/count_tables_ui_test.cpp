// The R x C, paired 2x2 and R x R pages and Cochran's Q driven through the
// real main window offscreen, the way a user types, pastes and clears.
// Expected numbers: R (the calls are named in
// tests/analyses/counts/count_tables_test.cpp).
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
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
  // Key presses of the text's characters; those beyond ASCII come as the
  // text of a key event, as an input method delivers them.
  static void keys(QWidget* w, const QString& text) {
    for (const QChar ch : text) {
      if (ch.unicode() < 128) {
        QTest::keyClicks(w, QString(ch));
        continue;
      }
      for (const QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent e(t, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &e);
      }
    }
  }
  // Types the text into the cell at the cursor and presses Enter (with Ctrl
  // when asked), as a user does.
  static void typeCell(QTableWidget* g, const QString& text, bool ctrl = false) {
    g->setFocus();
    keys(g, text.left(1));
    QWidget* ed = QApplication::focusWidget();
    QVERIFY(ed);
    if (text.size() > 1) keys(ed, text.mid(1));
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

  // The report of either page is the test's own table alone: no table of
  // the grid above it.  The R x C captions are typed over like any cell and
  // stay in the grid; the report does not repeat them.
  void reportsAreTheTestTableAlone() {
    form().dkwz(2);
    trigger("hcl");
    clickUpDown("UpDown2", false);   // 3 rows, 2 columns
    auto* g = grid("SGrid1");
    const QStringList rows = {"Drug A", "Drug B", "Drug C"}, cols = {"Cured", "Failed"};
    for (int i = 0; i < 3; ++i) typeCaption(g, 0, i + 1, rows[i]);
    for (int j = 0; j < 2; ++j) typeCaption(g, j + 1, 0, cols[j]);
    typeCaption(g, 0, 0, "x");
    QCOMPARE(cell(g, 0, 0), QString());
    QCOMPARE(cell(g, 0, 3), rows[2]);
    QCOMPARE(cell(g, 2, 0), cols[1]);
    g->setCurrentCell(1, 1);
    for (const char* v : {"51", "49", "35", "45", "59", "15"}) typeCell(g, v);
    QCOMPARE(rec_->count(), 0);
    auto table = [this](const QList<QPair<QString, QString>>& lines) {
      QString s = QString::fromStdString(form().env.html_head() + ReportEnv::table_open_99()) +
                  "<tr><td colspan=\"2\">卡方检验</td></tr>";
      for (const auto& [label, value] : lines) s += "<tr><td>" + label + "</td><td>" + value + "</td></tr>";
      return s + "</tr></table><br><br></table></body></html>";
    };
    // chisq.test(matrix(c(51,49, 35,45, 59,15), 3, byrow = TRUE), correct =
    // FALSE): 22.8079673213232, df 2, P 1.11509745458581e-05
    const QString rxc = table({{"自由度", "2"}, {"卡方值", "22.808"}, {"P(双侧)", "0"},
                               {"α=0.05", "P<0.05"}, {"α=0.01", "P<0.01"}});
    QCOMPARE(report(), rxc);
    // the captions stay through a second computation, the report is the same
    trigger("jshcl");
    QCOMPARE(cell(g, 0, 1), rows[0]);
    QCOMPARE(cell(g, 1, 0), cols[0]);
    QCOMPARE(report(), rxc);

    // R x R: Bowker S = 9/7 + 1, df 2, P 0.318908835236087, kappa 0.694747274529237
    trigger("rrpdzl");
    auto* rr = grid("SGrid2");
    rr->setCurrentCell(1, 1);
    for (const char* v : {"10", "2", "0", "5", "20", "1", "0", "3", "15"}) typeCell(rr, v);
    QCOMPARE(rec_->count(), 0);
    QCOMPARE(report(), table({{"自由度", "2"}, {"卡方值", "2.2857"}, {"P(双侧)", "0.3189"},
                              {"α=0.05", "P>0.05"}, {"α=0.01", "P>0.01"}, {"Kappa", "0.6947"}}));
  }

  // The R x C grid: a column's right border dragged within the caption row
  // resizes the column, a row's lower border dragged within the caption
  // column resizes the row, and a double-click on a border fits the column
  // to its longest text.  A click inside a cell still just selects it.
  void rxcRowsAndColumnsResize() {
    form().dkwz(2);
    trigger("hcl");
    auto* g = grid("SGrid1");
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

  // The R x R grid: rows and columns keep their sizes and places whatever the
  // mouse does at the captions' borders, and its captions are fixed cells
  // that typing does not change.
  void rrGridIsFixed() {
    form().dkwz(2);
    trigger("rrpdzl");
    auto* g = grid("SGrid2");
    QApplication::processEvents();
    const int w1 = g->columnWidth(1), h1 = g->rowHeight(1), w2 = g->columnWidth(2);
    const int y = g->rowViewportPosition(0) + g->rowHeight(0) / 2;
    const int x = g->columnViewportPosition(1) + w1 - 1;
    drag(g, QPoint(x, y), QPoint(x + 40, y));
    const int cx = g->columnViewportPosition(0) + g->columnWidth(0) / 2;
    const int by = g->rowViewportPosition(1) + h1 - 1;
    drag(g, QPoint(cx, by), QPoint(cx, by + 20));
    g->item(0, 2)->setText("A caption far wider than the column");
    const int x2 = g->columnViewportPosition(2) + w2 - 1;
    mouse(g, QEvent::MouseButtonPress, QPoint(x2, y));
    mouse(g, QEvent::MouseButtonRelease, QPoint(x2, y));
    mouse(g, QEvent::MouseButtonDblClick, QPoint(x2, y));
    mouse(g, QEvent::MouseButtonRelease, QPoint(x2, y));
    QCOMPARE(g->columnWidth(1), w1);
    QCOMPARE(g->rowHeight(1), h1);
    QCOMPARE(g->columnWidth(2), w2);
    for (QHeaderView* h : {g->horizontalHeader(), g->verticalHeader()}) {
      QVERIFY(!h->sectionsMovable());
      for (int i = 0; i < h->count(); ++i) QCOMPARE(h->sectionResizeMode(i), QHeaderView::Fixed);
    }

    // typing on a caption opens no editor and leaves the caption as written
    trigger("rrpdzl");
    for (const QPoint at : {QPoint(0, 1), QPoint(2, 0), QPoint(0, 3)}) {
      const QString before = cell(g, at.x(), at.y());
      typeCaption(g, at.x(), at.y(), "xyz");
      QCOMPARE(cell(g, at.x(), at.y()), before);
    }
    QCOMPARE(cell(g, 0, 1), QString("变量1"));
    QCOMPARE(cell(g, 2, 0), QString("变量2"));
    // the data cells still take typing
    typeCaption(g, 2, 1, "7");
    QCOMPARE(cell(g, 2, 1), QString("7"));
  }

  // A data row or column the user captions "合计" is data: the totals lines
  // are the ones the computation added, removed before the next computation
  // (also when the user renamed them), by a layout switch and by the
  // up-downs.
  void rxcTotalsCaptionOnDataIsData() {
    form().dkwz(2);
    trigger("hcl");
    auto* g = grid("SGrid1");
    g->setCurrentCell(1, 1);
    for (const char* v : {"10", "20", "30", "15", "25", "35", "40", "5"}) typeCell(g, v);
    g->setFocus();
    QTest::keyClicks(g, "9");   // the last cell typed, not yet computed
    typeCaption(g, 0, 3, "合计");
    QCOMPARE(cell(g, 3, 3), QString("9"));
    QVERIFY(viewerText().isEmpty());
    QTest::mouseClick(form().w<QPushButton>("jshclbutton1"), Qt::LeftButton);
    QCOMPARE(rec_->count(), 0);
    // chisq.test(matrix(c(10,20,30, 15,25,35, 40,5,9), 3, byrow = TRUE),
    // correct = FALSE): 53.031185031185, df 4
    expectInReport({"<tr><td>自由度</td><td>4</td></tr>", "<tr><td>卡方值</td><td>53.0312</td></tr>"});
    auto line = [g](int r) {
      QStringList l;
      for (int c = 0; c < g->columnCount(); ++c) l << cell(g, c, r);
      return l;
    };
    const QStringList third = {"合计", "40", "5", "9", "54"}, totals = {"合计", "65", "50", "74", "189"};
    QCOMPARE(g->rowCount(), 5);
    QCOMPARE(line(3), third);
    QCOMPARE(line(4), totals);
    const QString first = report();
    // pressed again: the same grid and report
    QTest::mouseClick(form().w<QPushButton>("jshclbutton1"), Qt::LeftButton);
    QCOMPARE(g->rowCount(), 5);
    QCOMPARE(g->columnCount(), 5);
    QCOMPARE(line(3), third);
    QCOMPARE(line(4), totals);
    QCOMPARE(report(), first);
    // the added totals renamed: still removed and rebuilt
    typeCaption(g, 0, 4, "Total");
    typeCaption(g, 4, 0, "Sum");
    QCOMPARE(cell(g, 0, 4), QString("Total"));
    trigger("jshcl");
    QCOMPARE(g->rowCount(), 5);
    QCOMPARE(g->columnCount(), 5);
    QCOMPARE(line(3), third);
    QCOMPARE(line(4), totals);
    QCOMPARE(cell(g, 4, 0), QString("合计"));
    QCOMPARE(report(), first);

    // renamed totals go with a layout switch; the data row stays
    typeCaption(g, 0, 4, "Total");
    typeCaption(g, 4, 0, "Sum");
    check("hclRadioButton2", true);
    QCOMPARE(g->rowCount(), 4);
    QCOMPARE(g->columnCount(), 3);
    QCOMPARE(line(3), (QStringList{"合计", "40", "5"}));
    check("hclRadioButton1", true);
    // and with the up-down
    trigger("jshcl");
    QCOMPARE(g->rowCount(), 4 + 1);
    typeCaption(g, 0, 4, "Total");
    clickUpDown("UpDown1", true);
    QCOMPARE(editText("hclEdit1"), QString("4"));
    QCOMPARE(g->rowCount(), 5);
    QCOMPARE(g->columnCount(), 3);
    // (the up-down numbers the rows afresh)
    QCOMPARE(line(3), (QStringList{"3", "40", "5"}));
    QCOMPARE(line(4), (QStringList{"4", "", ""}));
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
