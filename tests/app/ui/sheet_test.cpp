// The data sheet on the main window: layout, typing rules, keys, clipboard,
// the column chooser and its window, reading ticked columns, files.
#include <fstream>
#include <functional>
#include <map>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include "app/core/sheet_store.h"
#include "app/core/zip_fixture.h"
#include "app/ui/grid_clip.h"
#include "app/ui/msgbox.h"
#include "app/ui/sheet_model.h"
#include "app/ui/sheet_view.h"
#include "app/ui/tform1.h"
#include "app/ui/xzjsl_form.h"
#include "numeric/colarr.h"

using Items = std::vector<ColumnChooser::Item>;

// Drives the main window's data sheet through the same handlers, keys and menus a user would, and
// checks the cells, the column chooser and saved files. Each test builds its own TForm1 on a
// settings file that init() has just restored, after a message recorder that therefore outlives
// the form. Cells are named by store position (col, row): row 0 and column 0 are the headers, row
// 1 holds the variable names and data starts at row 2. The helpers turn these into model indexes,
// which start one lower. Chooser state is compared as whole lists, so a stray, missing or doubled
// item fails as well.
class SheetTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  // Path of the settings file given to every form here; a test that opens a second form gives it
  // the same file.
  QString ini_;

  // Types `text` into store cell (col, row) the way the editor commits it.
  static void type(TForm1& f, int col, int row, const QString& text) {
    // The model has no index for the header row and column, so store (3, 10) becomes index(9, 2).
    // Going through setData with EditRole brings in the typing rules, gap marks and automatic
    // ticks, that the tests rely on.
    f.SGrid3Model->setData(f.SGrid3Model->index(row - 1, col - 1), text, Qt::EditRole);
  }
  // The corners may come in any order, since QItemSelection sorts them; only the cursor depends on
  // which one is second. A drag from (6, 8) to (5, 7) selects columns 5 to 6 and rows 7 to 8 and
  // leaves the cursor on (5, 7).
  static void select(TForm1& f, int c1, int r1, int c2, int r2) {
    // drag from (c1, r1) to (c2, r2): the cursor ends on the second cell
    auto* m = f.SGrid3Model;
    auto* sm = f.SGrid3->selectionModel();
    sm->clearSelection();
    // NoUpdate moves the cursor without touching the selection, and the select() that follows
    // leaves the cursor alone, so the two are set independently.
    sm->setCurrentIndex(m->index(r2 - 1, c2 - 1), QItemSelectionModel::NoUpdate);
    sm->select(QItemSelection(m->index(r1 - 1, c1 - 1), m->index(r2 - 1, c2 - 1)),
               QItemSelectionModel::ClearAndSelect);
  }
  // Gives the column number and tick of each item in chooser order, so one comparison covers the
  // list's length, order and ticks.
  static Items chooserItems(TForm1& f) { return f.xzjslChooser->items(); }

 private slots:
  // Qt Test calls this before every test function, so settings changed by one test do not reach
  // the next.
  void init() {
    ini_ = dir_.filePath("quobel.ini");
    // QFile::copy does not overwrite, so the copy left by the previous test has to go first.
    QFile::remove(ini_);
    QVERIFY(QFile::copy(QString(Z_SOURCE_DIR) + "/src/app/quobel.ini", ini_));
    // The copy takes over the source file's permissions; in a read-only source tree it could not
    // be written or replaced without this.
    QFile::setPermissions(ini_, QFile::ReadOwner | QFile::WriteOwner);
  }

  void layoutAndHeaders() {
    zmsg::Recorder rec;
    TForm1 f(ini_);
    auto* page = f.w<QWidget>("mainNotebook1Page0");
    QVERIFY(page);
    QVERIFY(page->isAncestorOf(f.SGrid3));
    QCOMPARE(f.SGrid3->objectName(), QString("SGrid3"));
    // Both counts include the headers: 100 columns plus the fixed one, and 150 data rows plus the
    // header row and the names row.
    QCOMPARE(f.sheetColCount(), 101);
    QCOMPARE(f.sheetRowCount(), 152);
    auto* m = f.SGrid3Model;
    // Sections are model positions, so vertical section 0 is the names row and section 1, store
    // row 2, carries the number 1. The last data row is section 150, store row 151.
    const struct {
      Qt::Orientation o;
      int section;
      const char* text;
    } heads[] = {{Qt::Horizontal, 0, "C1"}, {Qt::Horizontal, 99, "C100"},
                 {Qt::Vertical, 0, "变量"},  {Qt::Vertical, 1, "1"},
                 {Qt::Vertical, 150, "150"}};
    for (const auto& h : heads)
      QCOMPARE(m->headerData(h.section, h.o, Qt::DisplayRole).toString(), QString(h.text));
    QCOMPARE(f.SGrid3->horizontalHeader()->sectionSize(5), 70);
    // names row: pale blue, centred
    QCOMPARE(m->data(m->index(0, 2), Qt::BackgroundRole).value<QBrush>().color(),
             QColor(222, 238, 252));
    // menus
    QCOMPARE(f.fileMenu->actions().first()->objectName(), QString("import"));
    QCOMPARE(f.fileMenu->actions().at(1)->text(), QString("另存为..."));
    QStringList edit;
    for (auto* a : f.editMenu->actions()) edit << (a->isSeparator() ? "-" : a->text());
    QCOMPARE(edit, (QStringList{"全选", "-", "剪切", "复制", "粘贴", "-", "删除", "清空"}));
    QVERIFY(f.w<QAction>("afont_grid3"));
    // A fresh sheet offers four columns with the first two ticked; the tests that restore or clear
    // the chooser expect this same list.
    QCOMPARE(chooserItems(f), (Items{{1, true}, {2, true}, {3, false}, {4, false}}));
    QCOMPARE(f.xzjslCheck1->itemCount(), 4);
  }

  void typingMarksGapsTicksAndPaintsNegativesRed() {
    zmsg::Recorder rec;
    TForm1 f(ini_);
    // Puts the chooser back to its starting list, in which C3 is unticked, so the tick found below
    // must come from the typing.
    f.ahyjslExecute();
    type(f, 3, 10, "5");
    // A value in row 10 marks the empty data cells above it, rows 2 to 9, as missing. Row 11,
    // below the value, stays empty.
    for (int r = 2; r <= 9; ++r) QCOMPARE(f.sheetCell(3, r), QString("*"));
    QCOMPARE(f.sheetCell(3, 11), QString());
    QVERIFY(f.xzjslChooser->isTicked(3));
    // The check list shows the chooser's state and is refreshed before it is read. Its items count
    // from 0, so item 2 is C3.
    f.xzjslCheck1->refresh();
    QVERIFY(f.xzjslCheck1->itemTicked(2));
    type(f, 5, 1, "身高");   // names row: no tick, no marks
    QVERIFY(!f.xzjslChooser->isTicked(5));
    QCOMPARE(f.sheetCell(5, 2), QString());
    auto* m = f.SGrid3Model;
    // Red needs a whole negative number: spaces around it are allowed, but a lone minus sign, a
    // minus before a letter, the missing mark and zero keep the normal colour.
    const struct {
      const char* text;
      bool red;
    } cases[] = {{"-0.5", true}, {" -2 ", true}, {"-", false}, {"-x", false}, {"*", false},
                 {"0", false}};
    for (const auto& c : cases) {
      type(f, 7, 4, c.text);
      // index(3, 6) is store cell (7, 4), the one just typed. An invalid value means that no
      // special colour is given, which counts as not red.
      const auto v = m->data(m->index(3, 6), Qt::ForegroundRole);
      QCOMPARE(v.isValid() && v.value<QBrush>().color() == QColor(Qt::red), c.red);
    }
    // unticking by hand does not survive new data in the column
    f.xzjslCheck1->setItemTicked(2, false);
    // Unticking in the list reaches the chooser at once, without a refresh.
    QVERIFY(!f.xzjslChooser->isTicked(3));
    type(f, 3, 12, "6");
    QVERIFY(f.xzjslChooser->isTicked(3));
  }

  void keysMoveAndGrow() {
    zmsg::Recorder rec;
    TForm1 f(ini_);
    auto* v = f.SGrid3;
    // Each case gives a start cell, a key and the cell and sheet size expected after it. Plain
    // Down on row 151 and plain Right on column 100 add a row or a column and step into it, while
    // the Ctrl jumps stop at the existing edge: Ctrl+End lands on (100, 151) and the size stays
    // 152 by 101.
    const struct {
      int fromCol, fromRow;
      Qt::Key key;
      Qt::KeyboardModifiers mods;
      int col, row, rows, cols;
    } cases[] = {
        {3, 151, Qt::Key_Down, Qt::NoModifier, 3, 152, 153, 101},
        {3, 10, Qt::Key_Down, Qt::ControlModifier, 3, 151, 152, 101},
        {4, 20, Qt::Key_Home, Qt::ControlModifier, 1, 1, 152, 101},
        {4, 20, Qt::Key_Up, Qt::ControlModifier, 4, 1, 152, 101},
        {4, 20, Qt::Key_Left, Qt::ControlModifier, 1, 20, 152, 101},
        {4, 20, Qt::Key_Right, Qt::ControlModifier, 100, 20, 152, 101},
        {4, 20, Qt::Key_End, Qt::ControlModifier, 100, 151, 152, 101},
        {100, 5, Qt::Key_Right, Qt::NoModifier, 101, 5, 152, 102},
    };
    for (const auto& c : cases) {
      // Growth from one case would move the edges for the next, so both counts are put back before
      // the cursor is placed.
      f.setSheetRowCountKeepingData(152);
      f.SGrid3Model->setColCountAll(101);
      v->setCursorCell(c.fromCol, c.fromRow);
      QTest::keyClick(v, c.key, c.mods);
      QCOMPARE(v->cursorCol(), c.col);
      QCOMPARE(v->cursorRow(), c.row);
      QCOMPARE(f.sheetRowCount(), c.rows);
      QCOMPARE(f.sheetColCount(), c.cols);
    }
  }

  void enterMovesDownAndHeadersFollowTheCursor() {
    zmsg::Recorder rec;
    TForm1 f(ini_);
    f.show();
    // The in-place editor and the keyboard focus need a window that is really on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    auto* v = f.SGrid3;
    v->setCursorCell(2, 5);
    v->setFocus();
    QTest::keyClick(v, Qt::Key_Minus, Qt::NoModifier);   // any key starts the editor
    // The editor is looked for under the viewport, where item views put their editors, and is
    // waited for because it may appear only after further events.
    QTRY_VERIFY(v->viewport()->findChild<QLineEdit*>());
    auto* editor = v->viewport()->findChild<QLineEdit*>();
    QTest::keyClick(editor, Qt::Key_7);
    QTest::keyClick(editor, Qt::Key_Return);   // the delegate commits on the next event
    // The result is -7 and not 7, which shows that the key that opened the editor also became its
    // first character.
    QTRY_COMPARE(f.sheetCell(2, 5), QString("-7"));
    QCOMPARE(v->cursorRow(), 6);
    QCOMPARE(v->cursorCol(), 2);
    QCOMPARE(f.sheetCell(2, 2), QString("*"));
    auto* m = f.SGrid3Model;
    // The header of the cursor's column and row takes the button colour. With the cursor on (2, 6)
    // these are horizontal section 1 and vertical section 5.
    const QColor face = QApplication::palette().color(QPalette::Button);
    QCOMPARE(m->headerData(1, Qt::Horizontal, Qt::BackgroundRole).value<QBrush>().color(), face);
    QCOMPARE(m->headerData(0, Qt::Horizontal, Qt::BackgroundRole).value<QBrush>().color(),
             QColor(Qt::white));
    QCOMPARE(m->headerData(5, Qt::Vertical, Qt::BackgroundRole).value<QBrush>().color(), face);
    QCOMPARE(m->headerData(0, Qt::Vertical, Qt::BackgroundRole).value<QBrush>().color(),
             QColor(222, 238, 252));
    // One step right moves the highlight from section 1 to section 2, and the section left behind
    // must turn white again.
    QTest::keyClick(v, Qt::Key_Right);
    QCOMPARE(m->headerData(2, Qt::Horizontal, Qt::BackgroundRole).value<QBrush>().color(), face);
    QCOMPARE(m->headerData(1, Qt::Horizontal, Qt::BackgroundRole).value<QBrush>().color(),
             QColor(Qt::white));
  }

  void clipboardCommands() {
    zmsg::Recorder rec;
    TForm1 f(ini_);
    auto* cb = QGuiApplication::clipboard();
    // copy
    type(f, 1, 2, "1");
    type(f, 2, 2, "2");
    type(f, 1, 3, "3");
    select(f, 1, 2, 2, 3);
    f.acopy_grid3Execute();
    // The empty cell (2, 3) still gives a field, hence the tab after the 3, and every line ends in
    // CR LF, the last one too.
    QCOMPARE(cb->text(), QString("1\t2\r\n3\t\r\n"));
    // menu paste at (1,10): the empty cell stays in its column
    f.SGrid3->setCursorCell(1, 10);
    f.apaste_grid3Execute();
    QCOMPARE(f.sheetCell(1, 10), QString("1"));
    QCOMPARE(f.sheetCell(2, 10), QString("2"));
    QCOMPARE(f.sheetCell(1, 11), QString("3"));
    QCOMPARE(f.sheetCell(2, 11), QString());
    // Ctrl+V on a block dragged from bottom-right to top-left starts top-left
    cb->setText("a\tb\r\nc\td\r\n");
    select(f, 6, 8, 5, 7);
    QTest::keyClick(f.SGrid3, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(f.sheetCell(5, 7), QString("a"));
    QCOMPARE(f.sheetCell(6, 8), QString("d"));
    // The line end that closes the clipboard text must not count as a further row: the two lines
    // fill rows 7 and 8 and row 9 stays empty.
    QCOMPARE(f.sheetCell(6, 9), QString());
    // one column cycled
    cb->setText("A\r\nB\r\n");
    // Two lines go into a selection of six rows, so they repeat three times over rows 2 to 7; row
    // 8 lies outside the selection and stays empty.
    select(f, 8, 2, 8, 7);
    QTest::keyClick(f.SGrid3, Qt::Key_V, Qt::ControlModifier);
    QStringList col8;
    for (int r = 2; r <= 8; ++r) col8 << f.sheetCell(8, r);
    QCOMPARE(col8, (QStringList{"A", "B", "A", "B", "A", "B", ""}));
    // past the right edge: the sheet grows
    cb->setText("1\t2\t3\r\n");
    select(f, 100, 2, 100, 2);
    QTest::keyClick(f.SGrid3, Qt::Key_V, Qt::ControlModifier);
    // Three fields from column 100 reach column 102, and with the fixed column that makes 103.
    QCOMPARE(f.sheetColCount(), 103);
    QCOMPARE(f.sheetCell(102, 2), QString("3"));
    // Delete: C8 loses its data, its marks go and it is unticked
    QVERIFY(f.xzjslChooser->isTicked(8));
    // Rows 2 to 7 hold everything C8 has, so deleting them leaves the column without data, which
    // is what takes its tick away.
    select(f, 8, 2, 8, 7);
    QTest::keyClick(f.SGrid3, Qt::Key_Delete);
    QCOMPARE(f.sheetCell(8, 2), QString());
    QVERIFY(!f.xzjslChooser->isTicked(8));
    // Ctrl+C: the same text, and the cells as an HTML table
    type(f, 9, 1, "a<b");
    select(f, 9, 1, 9, 2);
    QTest::keyClick(f.SGrid3, Qt::Key_C, Qt::ControlModifier);
    // The second selected row is empty and gives an empty line in the text and an empty table cell
    // in the HTML. Only the HTML form escapes the less-than sign.
    QCOMPARE(cb->text(), QString("a<b\r\n\r\n"));
    QCOMPARE(cb->mimeData()->html(), QString("<table><tr><td>a&lt;b</td></tr><tr><td></td></tr></table>"));
    // cut
    select(f, 5, 7, 5, 7);
    f.acut_grid3Execute();
    QCOMPARE(cb->text(), QString("a\r\n"));
    QCOMPARE(f.sheetCell(5, 7), QString("*"));   // "c" below keeps the gap marked
  }

  // A long paste leaves the numbers of its columns to be worked out between
  // the window's events, a slice a turn, so that the paste is not held up by
  // them and the next analysis finds them kept.
  void aLongPasteIsReadAheadBetweenEvents() {
    zmsg::Recorder rec;
    TForm1 f(ini_);
    // Three times the store's read-ahead threshold makes all three pasted columns long ones. The
    // first holds fractions, the second small whole numbers and the third only text.
    const int rows = static_cast<int>(SheetStore::kAheadRows) * 3;
    std::string text;
    for (int r = 0; r < rows; ++r) text += std::to_string(r) + ".5\t" + std::to_string(r % 7) + "\tx\r\n";
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    f.SGrid3->setCursorCell(1, 2);
    f.apaste_grid3Execute();
    SheetStore& s = f.SGrid3Model->store();
    // Asked with a budget of 0, the store answers true while columns are still waiting. This has
    // to be checked before any events run, as they would start the work.
    QVERIFY(s.prepareNumbersAhead(0));   // not on the paste's turn
    int turns = 0;
    QElapsedTimer clock;
    clock.start();
    // The time limit turns work that never finishes into a failed check below instead of a test
    // that hangs.
    while (f.SGrid3Model->numbersAheadPending() && clock.elapsed() < 20000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      ++turns;
    }
    QVERIFY(!f.SGrid3Model->numbersAheadPending());
    QVERIFY(!s.prepareNumbersAhead(0));   // every long column kept
    QVERIFY2(turns >= 3, "the numbers were worked out on one turn");
    const SheetStore::ColumnNumbers& n = s.numbers(1);
    // The arrays are indexed by store row. The paste fills rows 2 to rows + 1, so they need rows +
    // 2 entries, and the last one holds the last line's value, rows - 1 + 0.5.
    QCOMPARE(n.kind.size(), static_cast<size_t>(rows + 2));
    QCOMPARE(n.value[rows + 1], rows - 1 + 0.5);
    QCOMPARE(int(s.numbers(3).kind[5]), int(SheetStore::kCellText));
  }

  void otherGridsKeepSizeAndChooser() {
    zmsg::Recorder rec;
    TForm1 f(ini_);
    // The counts include the header row and column, so this grid has four data columns and three
    // data rows.
    StringGridModel m(5, 4, StringGridModel::Kind::Plain);
    QTableView v;
    v.setModel(&m);
    m.setCellText(1, 0, "A");
    QCOMPARE(m.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QString("A"));
    v.setCurrentIndex(m.index(1, 2));   // store (3, 2)
    QGuiApplication::clipboard()->setText("1\t2\t3\r\n4\t5\t6\r\n7\t8\t9\r\n");
    // Pasting 3 by 3 at (3, 2) leaves room for only two columns and two rows. This kind of grid
    // does not grow, so the fields 3 and 6 and the whole third line are dropped.
    f.StringGridPasteFromClipboard(&v);
    QCOMPARE(m.colCountAll(), 5);
    QCOMPARE(m.rowCountAll(), 4);
    QCOMPARE(m.cellText(3, 2), QString("1"));
    QCOMPARE(m.cellText(4, 3), QString("5"));
    // C4 gets data and a tick in the data sheet. The deletion below covers column 4 of the other
    // grid, so a chooser update sent by the wrong grid would show up here.
    type(f, 4, 2, "x");
    const Items before = chooserItems(f);
    v.selectionModel()->select(QItemSelection(m.index(0, 0), m.index(2, 3)),
                               QItemSelectionModel::ClearAndSelect);
    v.selectionModel()->setCurrentIndex(m.index(2, 3), QItemSelectionModel::NoUpdate);
    f.StringGridDelSelectText(&v);
    QCOMPARE(m.cellText(3, 2), QString());
    QCOMPARE(chooserItems(f), before);
    QCOMPARE(f.StringGridSelectText(&v), QString("\t\t\t\r\n\t\t\t\r\n\t\t\t\r\n"));
  }

  // These two tables expose their fixed row and column through the model, so index(r, c) is the
  // cell itself, with no shift by one as in the data sheet.
  void tableGridMenusOfTheCalculatorPages() {
    zmsg::Recorder rec;
    TForm1 f(ini_);
    auto* cb = QGuiApplication::clipboard();
    const struct {
      const char* grid;
      const char* menu;
      int first;
    } grids[] = {{"SGrid1", "hclPopupMenu1", 21}, {"SGrid2", "rrPopupMenu1", 27}};
    for (const auto& g : grids) {
      auto* v = f.w<QTableView>(g.grid);
      QVERIFY(v);
      auto* menu = v->findChild<QMenu*>(g.menu);
      QVERIFY2(menu, g.menu);
      QStringList captions;
      for (auto* a : menu->actions())
        if (!a->isSeparator()) captions << a->text();
      QCOMPARE(captions, (QStringList{"全选", "剪切", "复制", "粘贴", "清除", "清空"}));
      // Items are numbered on from the grid's first one, in menu order without the separators: for
      // SGrid1, item(3) is MenuItem24, the paste command.
      auto item = [&](int k) { return menu->findChild<QAction*>(QString("MenuItem%1").arg(g.first + k)); };
      for (int k = 0; k < 6; ++k) QVERIFY(item(k));
      auto* m = v->model();
      auto cell = [&](int c, int r) { return m->data(m->index(r, c)).toString(); };
      const QString caption = cell(0, 1);   // fixed column: never written
      type(f, 3, 5, "7");                    // data sheet: C3 ticked
      // C3 is ticked in the data sheet while the commands below fill and empty column 3 of this
      // table; the list saved here must come out unchanged.
      const Items before = chooserItems(f);

      // paste at (1,1): an empty field keeps its column; the table grows to
      // take a line wider than it
      v->setCurrentIndex(m->index(1, 1));
      cb->setText("1\t\t3\t4\t5\t6\r\n7\t8\r\n");
      item(3)->trigger();
      QCOMPARE(cell(1, 1), QString("1"));
      QCOMPARE(cell(2, 1), QString(""));
      QCOMPARE(cell(3, 1), QString("3"));
      QCOMPARE(cell(2, 2), QString("8"));
      // The first line has six fields and starts in column 1, so it ends in column 6 and the model
      // needs seven columns with the fixed one.
      QCOMPARE(m->columnCount(), 7);
      QCOMPARE(cell(6, 1), QString("6"));
      QCOMPARE(cell(0, 1), caption);
      // copy a block, Ctrl+V it elsewhere
      v->selectionModel()->setCurrentIndex(m->index(2, 2), QItemSelectionModel::NoUpdate);
      v->selectionModel()->select(QItemSelection(m->index(1, 1), m->index(2, 2)),
                                  QItemSelectionModel::ClearAndSelect);
      item(2)->trigger();
      QCOMPARE(cb->text(), QString("1\t\r\n7\t8\r\n"));
      v->setCurrentIndex(m->index(2, 2));
      v->setFocus();
      QTest::keyClick(v, Qt::Key_V, Qt::ControlModifier);
      // The copied block starts at (1, 1) and is pasted at (2, 2), so its 1 moves to (2, 2) and
      // its 8 to (3, 3). The 7 lands on (2, 3), where the cut below finds it.
      QCOMPARE(cell(2, 2), QString("1"));
      QCOMPARE(cell(3, 3), QString("8"));
      // cut: copied, then emptied; the data sheet's chooser is not touched
      v->selectionModel()->setCurrentIndex(m->index(3, 3), QItemSelectionModel::NoUpdate);
      v->selectionModel()->select(QItemSelection(m->index(3, 2), m->index(3, 3)),
                                  QItemSelectionModel::ClearAndSelect);
      item(1)->trigger();
      QCOMPARE(cb->text(), QString("7\t8\r\n"));
      QCOMPARE(cell(2, 3), QString(""));
      QCOMPARE(chooserItems(f), before);
      // select all keeps out of the fixed row and column; clear empties the rest
      item(0)->trigger();
      // One line end per selected row: the count is one less than the row count because the fixed
      // row is left out.
      QCOMPARE(f.StringGridSelectText(v).count('\n'), m->rowCount() - 1);
      item(5)->trigger();
      for (int r = 1; r < m->rowCount(); ++r)
        for (int c = 1; c < m->columnCount(); ++c) QCOMPARE(cell(c, r), QString());
      QCOMPARE(cell(0, 1), caption);
      QCOMPARE(chooserItems(f), before);
    }
  }

  void clearAllRestoresChooser() {
    zmsg::Recorder rec;
    TForm1 f(ini_);
    // This also marks rows 2 to 19 of C9 as missing and lengthens the chooser to nine items.
    // Clearing has to undo both, not just remove the typed value.
    type(f, 9, 20, "1");
    type(f, 2, 1, "n");
    // Section 3 is C4; clearing restores the column widths along with the data.
    f.SGrid3->horizontalHeader()->resizeSection(3, 150);
    f.aclear_grid3Execute();
    QCOMPARE(f.sheetCell(9, 20), QString());
    QCOMPARE(f.sheetCell(9, 2), QString());
    QCOMPARE(f.sheetCell(2, 1), QString());
    QCOMPARE(f.sheetRowCount(), 152);
    QCOMPARE(f.sheetColCount(), 101);
    QCOMPARE(f.SGrid3->horizontalHeader()->sectionSize(3), 70);
    QCOMPARE(chooserItems(f), (Items{{1, true}, {2, true}, {3, false}, {4, false}}));
  }

  void chooserWindow() {
    zmsg::Recorder rec;
    TForm1 f(ini_);
    f.ahyjslExecute();
    type(f, 2, 1, "身高");
    f.tickColumn(3);
    f.tickColumn(2, false);   // C1 and C3 ticked
    f.axzjslExecute();
    auto* win = f.xzjslform1;
    QVERIFY(win && win->isVisible());
    // The window lists every sheet column, not just the items the chooser holds at the moment, and
    // shows a variable name in brackets after the column label.
    QCOMPARE(win->xzjslCheckListBox1->count(), 100);
    QCOMPARE(win->xzjslCheckListBox1->item(1)->text(), QString("C2(身高)"));
    QCOMPARE(win->xzjslCheckListBox1->item(0)->checkState(), Qt::Checked);
    QCOMPARE(win->xzjslCheckListBox1->item(2)->checkState(), Qt::Checked);
    QCOMPARE(win->xzjslCheckListBox1->item(1)->checkState(), Qt::Unchecked);
    // "取消" after a change leaves the chooser
    win->xzjslCheckListBox1->item(5)->setCheckState(Qt::Checked);
    const Items before = chooserItems(f);
    QTest::mouseClick(win->xzjslButton2, Qt::LeftButton);
    QVERIFY(!win->isVisible());
    QCOMPARE(chooserItems(f), before);
    // "确定" without change: exactly C1 and C3
    f.axzjslExecute();
    // The window is fetched again after reopening, so the test does not depend on the old object
    // being used again.
    win = f.xzjslform1;
    QTest::mouseClick(win->xzjslButton1, Qt::LeftButton);
    // Confirming cuts the list down to the ticked columns, so the unticked C2 and C4 are no longer
    // in it at all.
    QCOMPARE(chooserItems(f), (Items{{1, true}, {3, true}}));
    // typing into other columns afterwards ticks the right items, once
    type(f, 2, 2, "4");
    // Data in C6 extends the list up to that column, with C4 and C5 added unticked; C2 goes back
    // between C1 and C3, and C3, already listed, is not added twice.
    type(f, 6, 2, "5");
    type(f, 3, 2, "6");
    QCOMPARE(chooserItems(f),
             (Items{{1, true}, {2, true}, {3, true}, {4, false}, {5, false}, {6, true}}));
    f.xzjslCheck1->refresh();
    QCOMPARE(f.xzjslCheck1->itemCount(), 6);
    QCOMPARE(f.xzjslCheck1->itemText(5), QString("C6"));
    // "还原"
    f.w<QAction>("ahyjsl")->trigger();
    QCOMPARE(chooserItems(f), (Items{{1, true}, {2, true}, {3, false}, {4, false}}));
  }

  void readingTickedColumns() {
    zmsg::Recorder rec;
    TForm1 f(ini_);
    // The columns start in row 2 and differ in length: C1 has a missing mark in its third cell,
    // and C2 has text in its second cell and nothing beside the 4.
    const char* c1[] = {"1", "2", "*", "4"};
    const char* c2[] = {"5", "abc", "7"};
    for (int i = 0; i < 4; ++i) type(f, 1, 2 + i, c1[i]);
    for (int i = 0; i < 3; ++i) type(f, 2, 2 + i, c2[i]);
    int n = 0;
    // Mode 1 leaves out unusable cells column by column: C1 gives 1, 2, 4 and C2 gives 5, 7, so
    // the columns may end up with different lengths.
    Tcolarr a = f.grid3toarr(1, 0, 0, &n);
    QCOMPARE(int(a.size()), 2);
    QCOMPARE(n, 3);
    QCOMPARE(a[0].v, (std::vector<double>{1, 2, 4}));
    QCOMPARE(a[1].v, (std::vector<double>{5, 7}));
    // Mode 2 keeps only the rows in which every ticked column has a number. The pairs are (1, 5),
    // (2, abc), (*, 7) and (4, empty), so just the first row remains.
    a = f.grid3toarr(2, 0, 0, &n);
    QCOMPARE(n, 1);
    QCOMPARE(a[1].v, (std::vector<double>{5}));
    // The text reader keeps abc, which the numeric one leaves out.
    Tcolarrs t = f.grid3toarrs(1);
    QCOMPARE(t[1].v, (std::vector<std::string>{"5", "abc", "7"}));
    // checkcheck: three numeric columns, two ticked
    type(f, 3, 2, "9");
    // Typing the 9 has ticked C3, so the tick is removed to leave a data column that is not
    // chosen.
    f.tickColumn(3, false);
    rec.clear();
    f.checkcheck();
    QCOMPARE(rec.count(), 1);
    QCOMPARE(rec.last(), QString("提示：表中数据列多于选择列，将对选择列进行分析。"));
    f.tickColumn(3, true);
    f.checkcheck();
    // With all three columns ticked no new message comes; the count stays at the one from before.
    QCOMPARE(rec.count(), 1);
  }

  // The handlers' direct cell text reads exactly as the QString route, a
  // malformed byte included.
  void cellTextReadDirectlyMatchesTheQStringRoute() {
    zmsg::Recorder rec;
    TForm1 f(ini_);
    // The explicit length keeps the zero byte inside the third-last kind of text; without it the
    // string would end at the a.
    const std::string texts[] = {"", "12.5", " x ", "中文", std::string("a\0b", 3), "bad\xff\xfe byte",
                                 "\xef\xbb\xbfmark"};
    int r = 2;
    // The bytes go straight into the store, because typing would pass them through a QString and
    // replace the malformed ones before they got there.
    for (const auto& t : texts) f.SGrid3Model->edit([&](SheetStore& s) { s.setCell(1, r++, t); });
    // The loop also takes in the names row above the seven texts and two rows below them, so cells
    // that were never written are compared too.
    for (int row = 1; row <= r + 1; ++row)
      QCOMPARE(f.sheetText(1, row), f.sheetCell(1, row).toStdString());
    QCOMPARE(f.sheetText(1, 3), std::string("12.5"));
  }

  void rowCountHooks() {
    zmsg::Recorder rec;
    TForm1 f(ini_);
    // Both are callable members that the form must have filled in; calling an empty one would
    // fail, so they are checked first.
    QVERIFY(f.setSheetRowCount);
    QVERIFY(f.sheetRowsWithData);
    QCOMPARE(f.sheetRowsWithData(), 0);
    f.setSheetCell(2, 300, "1");   // outside the sheet: it grows
    // The answer is a row count and not a row number: data in row 300 gives 301, the header row
    // included.
    QCOMPARE(f.sheetRowsWithData(), 301);
    f.setSheetRowCount(52);
    QCOMPARE(f.sheetRowCount(), 301);   // never cuts data rows
    QCOMPARE(f.sheetCell(2, 300), QString("1"));
    f.aclear_grid3Execute();
    f.setSheetRowCount(52);
    QCOMPARE(f.sheetRowCount(), 52);
    // The model's own rowCount() leaves out the header row, hence 51 for a sheet of 52.
    QCOMPARE(f.SGrid3Model->rowCount(), 51);
  }

  void notebookPageEnablesSheetActions() {
    zmsg::Recorder rec;
    TForm1 f(ini_);
    // Page 0 holds the sheet, so the paste command must be disabled on another page and come back
    // on return.
    f.mainNotebook1->setCurrentIndex(1);
    QVERIFY(!f.w<QAction>("apaste_grid3")->isEnabled());
    f.mainNotebook1->setCurrentIndex(0);
    QVERIFY(f.w<QAction>("apaste_grid3")->isEnabled());
  }

  void filesThroughTheWindow() {
    zmsg::Recorder rec;
    TForm1 f(ini_);
    type(f, 1, 1, "身高");
    type(f, 2, 1, "体重");
    type(f, 1, 2, "170");
    type(f, 2, 2, "65");
    for (const char* ext : {".xlsx", ".csv", ".xml"}) {
      const QString path = dir_.filePath(QString("data") + ext);
      QFile::remove(path);
      rec.clear();
      QVERIFY(f.saveSheetFile(path));
      QVERIFY(QFile::exists(path));
      TForm1 g(ini_);
      // The old value lies outside the imported data; finding it gone shows that an import
      // replaces the sheet instead of merging into it.
      type(g, 9, 9, "old");
      QVERIFY(g.importSheetFile(path));
      QCOMPARE(g.sheetCell(1, 1), QString("身高"));
      QCOMPARE(g.sheetCell(2, 2), QString("65"));
      QCOMPARE(g.sheetCell(9, 9), QString());
      QVERIFY(g.xzjslChooser->isTicked(2));
      // an existing file: Cancel keeps it, OK overwrites it
      const auto size = QFileInfo(path).size();
      // The value also adds missing marks in the rows above it, so the overwritten file must
      // differ in size from the first one.
      type(f, 3, 40, "more");
      rec.answer = QMessageBox::Cancel;
      rec.clear();
      QVERIFY(!f.saveSheetFile(path));
      QCOMPARE(rec.last(), QString("文件已存在，是否覆盖？"));
      QCOMPARE(QFileInfo(path).size(), size);
      rec.answer = QMessageBox::Ok;
      QVERIFY(f.saveSheetFile(path));
      QVERIFY(QFileInfo(path).size() != size);
      // C3 is emptied again so that the next format starts with the same two columns.
      f.SGrid3Model->setCellText(3, 40, "");
      f.SGrid3Model->edit([](SheetStore& s) { s.clearColumn(3, 2); });
    }
    // unreadable files: a message, the sheet unchanged
    QFile junk(dir_.filePath("junk.xlsx"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a zip at all");
    junk.close();
    QFile trunc(dir_.filePath("trunc.csv"));
    QVERIFY(trunc.open(QIODevice::WriteOnly));
    trunc.write("a,\"b\r\n1");
    trunc.close();
    QFile empty(dir_.filePath("empty.csv"));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    // In order: not a zip archive, a quoted field that never closes, a file that does not exist,
    // an .xls file that was never written, and a file of zero bytes. Each must give exactly one
    // message with some text in it.
    for (const QString& bad : {dir_.filePath("junk.xlsx"), dir_.filePath("trunc.csv"),
                               dir_.filePath("missing.xml"), dir_.filePath("data.xls"),
                               dir_.filePath("empty.csv")}) {
      rec.clear();
      QVERIFY(!f.importSheetFile(bad));
      QCOMPARE(rec.count(), 1);
      QVERIFY(!rec.last().isEmpty());
      QCOMPARE(f.sheetCell(1, 1), QString("身高"));
      QCOMPARE(f.sheetCell(2, 2), QString("65"));
    }
  }

  void wideAndHostileFilesThroughTheWindow() {
    zmsg::Recorder rec;
    TForm1 f(ini_);
    type(f, 1, 1, "身高");
    type(f, 1, 2, "170");
    // A workbook of a few hundred bytes with one cell at the far corner is
    // refused for its range; the sheet and the chooser stay as they were.
    const QString far = dir_.filePath("far.xlsx");
    makeWorkbook(far.toStdString(),
                 "<worksheet><sheetData><row r=\"1048575\"><c r=\"XFD1048575\"><v>1</v></c>"
                 "</row></sheetData></worksheet>");
    const Items before = chooserItems(f);
    const int cols = f.SGrid3Model->columnCount(), rows = f.SGrid3Model->rowCount();
    rec.clear();
    QVERIFY(!f.importSheetFile(far));
    QCOMPARE(rec.count(), 1);
    QVERIFY(rec.last().contains("数据范围"));
    QCOMPARE(f.sheetCell(1, 2), QString("170"));
    QCOMPARE(chooserItems(f), before);
    QCOMPARE(f.SGrid3Model->columnCount(), cols);
    QCOMPARE(f.SGrid3Model->rowCount(), rows);

    // Two lines of 16,384 fields: the widest sheet opens, every column is
    // listed once in the chooser and in its window, and the file comes back.
    QString line;
    // Values repeat every 97 columns, so a shifted column shows up as a wrong number: column 16384
    // holds 88.
    for (int j = 1; j <= 16384; ++j) line += (j > 1 ? "," : "") + QString::number(j % 97);
    const QString wide = dir_.filePath("wide.csv");
    QFile out(wide);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write((line + "\r\n" + line + "\r\n").toUtf8());
    out.close();
    rec.clear();
    QVERIFY(f.importSheetFile(wide));
    // only the question about the typed data, agreed to
    QCOMPARE(rec.count(), 1);
    QVERIFY(rec.last().contains("尚未保存"));
    QCOMPARE(f.xzjslCheck1->itemCount(), 16384);
    QCOMPARE(f.xzjslCheck1->itemText(16383), QString("C16384"));
    QVERIFY(f.xzjslCheck1->itemTicked(16383));
    // Items count from 0, so item 500 is C501. One tick fewer leaves 16383.
    f.xzjslCheck1->setItemTicked(500, false);
    QVERIFY(!f.xzjslChooser->isTicked(501));
    QCOMPARE(f.xzjslChooser->tickedColumns().size(), size_t{16383});
    f.w<QAction>("axzjsl")->trigger();
    auto* win = f.findChild<Txzjslform1*>();
    QVERIFY(win);
    QCOMPARE(win->xzjslCheckListBox1->count(), 16384);
    QCOMPARE(win->xzjslCheckListBox1->item(500)->checkState(), Qt::Unchecked);
    QCOMPARE(win->xzjslCheckListBox1->item(16383)->checkState(), Qt::Checked);
    win->close();
    const QString back = dir_.filePath("wide_back.csv");
    // Saving over an existing file asks a question first, so the target is removed.
    QFile::remove(back);
    QVERIFY(f.saveSheetFile(back));
    TForm1 g(ini_);
    QVERIFY(g.importSheetFile(back));
    // Row 1 took the file's first line as names; row 2, the second line, is checked at the last
    // column to show that the full width was saved and read back.
    QCOMPARE(g.sheetCell(16384, 2), QString::number(16384 % 97));
    QCOMPARE(g.sheetCell(1, 1), QString("1"));
  }

  // Files of every hostile kind imported through the window: each is
  // refused with one message naming what it passed, and the sheet, its size
  // and the chooser stay as they were.
  void hostileFilesOfEveryKindLeaveTheSheet() {
    zmsg::Recorder rec;
    TForm1 f(ini_);
    type(f, 1, 1, "身高");
    type(f, 1, 2, "170");
    std::string deep;
    for (int k = 0; k < 200; ++k) deep += "<a>";
    std::map<std::string, std::string> members = {
        {"xl/workbook.xml", "<workbook><sheets><sheet name=\"a\" sheetId=\"1\"/></sheets></workbook>"},
        {"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                                     "</sheetData></worksheet>"}};
    // The two workbook parts are well formed by themselves; the 10001 empty members bring the
    // archive to 10003, so the number of members is what gets it refused.
    for (int k = 0; k < 10001; ++k) members["m/" + std::to_string(k)] = "";
    std::string lastRows;
    // The loop includes its upper bound and so writes 1048577 lines, one more than a worksheet can
    // have.
    for (int r = 0; r <= 1048576; ++r) lastRows += "1\r\n";
    const struct {
      const char* name;
      std::function<void(const std::string&)> make;
      const char* says;
    } cases[] = {
        {"deep.xml",
         [&](const std::string& p) {
           std::ofstream(p, std::ios::binary) << "<CONFIG><grid version=\"3\">" << deep;
         },
         "嵌套超过64层"},
        {"half_gb18030.csv",
         [](const std::string& p) { std::ofstream(p, std::ios::binary) << "a,\xB8\xDF\r\nb,\xB8"; },
         "不是文本"},
        {"members.xlsx", [&](const std::string& p) { makeZip(p, members); }, "超过10000个"},
        {"rows.csv", [&](const std::string& p) { std::ofstream(p, std::ios::binary) << lastRows; },
         "行数太多"},
    };
    for (const auto& c : cases) {
      const QString path = dir_.filePath(c.name);
      c.make(path.toStdString());
      // Taken anew for each file, so a change made by one refused import is blamed on that file.
      const Items before = chooserItems(f);
      const int cols = f.SGrid3Model->columnCount(), rows = f.SGrid3Model->rowCount();
      rec.clear();
      QVERIFY2(!f.importSheetFile(path), c.name);
      QCOMPARE(rec.count(), 1);
      QVERIFY2(rec.last().contains(QString::fromUtf8(c.says)), qPrintable(rec.last()));
      QCOMPARE(f.sheetCell(1, 1), QString("身高"));
      QCOMPARE(f.sheetCell(1, 2), QString("170"));
      QCOMPARE(chooserItems(f), before);
      QCOMPARE(f.SGrid3Model->columnCount(), cols);
      QCOMPARE(f.SGrid3Model->rowCount(), rows);
    }
  }
};

// Supplies a main() with a QApplication, which the widgets need, and runs every private slot as a
// test.
QTEST_MAIN(SheetTest)
#include "sheet_test.moc"
