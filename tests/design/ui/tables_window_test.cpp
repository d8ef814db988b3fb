// The critical-value tables window opened from the menu of the real main
// window offscreen: its page, size and placement, a new window at each
// opening, the heading highlight that follows the selection, the centred
// first data row, and Ctrl+C of selected rows.
#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QStackedWidget>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "design/ui/tform4.h"
#include "support/window_fixture.h"

class TablesWindowTest : public WindowFixture {
  Q_OBJECT

  QTableView* grid(TForm4* f, const char* name) { return f->findChild<QTableView*>(name); }
  QColor headingColour(QTableView* g, Qt::Orientation o, int section) {
    return g->model()->headerData(section, o, Qt::BackgroundRole).value<QBrush>().color();
  }
  // The model row of the data row labelled `label`.
  int rowOf(QTableView* g, const QString& label) {
    for (int r = 0; r < g->model()->rowCount(); ++r)
      if (g->model()->headerData(r, Qt::Vertical).toString() == label) return r;
    return -1;
  }

 private slots:
  void init() { openWindow(Decimals{}, true); }
  void cleanup() { closeWindow(); }

  void openersInToolMenuEachOnItsPage() {
    const char* names[5] = {"kfzb", "tzb", "fzb", "zhzb", "rzb"};
    const int widths[5] = {930, 710, 900, 900, 810};
    const QList<QAction*> menu = form().toolMenu->actions();
    for (int i = 0; i < 5; ++i) {
      auto* a = form().w<QAction>(names[i]);
      QVERIFY2(a && menu.contains(a), names[i]);
      a->trigger();
      TForm4* f = form().Form4;
      QVERIFY(f && f->isVisible());
      QCOMPARE(f->jzbNotebook1->currentIndex(), i);
      QVERIFY(f->width() >= static_cast<int>(widths[i] * form().dpi_scale));
      QCOMPARE(f->height(), form().height());
      QCOMPARE(f->windowTitle(), QString("ZorbeltaV11.7"));
      QVERIFY(!f->isModal());
    }
    // each opening made its own window; closing one frees it
    QCOMPARE(form().findChildren<TForm4*>().size(), 5);
    QPointer<TForm4> last = form().Form4;
    last->close();
    QTRY_VERIFY(last.isNull());
    QVERIFY(form().Form4 == nullptr);
    QCOMPARE(form().findChildren<TForm4*>().size(), 4);
  }

  void widthFollowsTheScreenScaleAndFontTheMainWindow() {
    form().dpi_scale = 1.5L;   // a screen of 144 pixels per inch
    QFont big = form().font();
    big.setPointSize(big.pointSize() + 3);
    form().setFont(big);
    trigger("zhzb");   // its tables need less than the scaled width
    TForm4* f = form().Form4;
    QCOMPARE(f->width(), 1350);
    QCOMPARE(f->height(), form().height());
    QCOMPARE(f->font().pointSize(), big.pointSize());
  }

  void headingHighlightFollowsTheSelection() {
    trigger("tzb");
    QTableView* g = grid(form().Form4, "tzbStringGrid1");
    QVERIFY(g);
    const int r10 = rowOf(g, "10"), r11 = rowOf(g, "11");
    g->setCurrentIndex(g->model()->index(r10, 3));
    const QColor white(Qt::white);
    const QColor lit = headingColour(g, Qt::Vertical, r10);
    QVERIFY(lit != white);
    QCOMPARE(headingColour(g, Qt::Horizontal, 3), lit);
    QCOMPARE(headingColour(g, Qt::Vertical, r11), white);
    g->setCurrentIndex(g->model()->index(r11, 4));
    QCOMPARE(headingColour(g, Qt::Vertical, r10), white);
    QCOMPARE(headingColour(g, Qt::Vertical, r11), lit);
    QCOMPARE(headingColour(g, Qt::Horizontal, 3), white);
    // both heading lines of a column
    QCOMPARE(g->model()->headerData(3, Qt::Horizontal).toString(), QString("0.05\n0.025"));
  }

  void firstDataRowCentredInOneHeadingGrids() {
    trigger("kfzb");
    QTableView* g = grid(form().Form4, "kfzbStringGrid1");
    auto align = [g](int r) { return g->model()->index(r, 4).data(Qt::TextAlignmentRole).toInt(); };
    QCOMPARE(align(0), int(Qt::AlignCenter));
    QVERIFY(align(1) & Qt::AlignRight);
    QCOMPARE(g->model()->index(0, 0).data().toString(), QString("……"));
    QCOMPARE(g->model()->index(1, 12).data().toString(), QString("10.60 "));
  }

  void ctrlCCopiesTheSelectedRows() {
    trigger("tzb");
    QTableView* g = grid(form().Form4, "tzbStringGrid1");
    g->setFocus();
    g->setCurrentIndex(g->model()->index(rowOf(g, "1"), 2));
    QTest::keyClick(g, Qt::Key_C, Qt::ControlModifier);
    const QMimeData* m = QApplication::clipboard()->mimeData();
    QCOMPARE(m->text(), QString("1\t3.078\t6.314\t12.706\t31.821\t63.657\t127.321\t318.309\r\n"));
    QVERIFY(m->html().contains("<td>318.309</td>"));

    // a range of rows in the rank-sum grid, row numbers included
    trigger("zhzb");
    TForm4* f = form().Form4;
    QTableView* rs = grid(f, "zhzbStringGrid2");
    rs->selectRow(0);
    rs->selectionModel()->select(rs->model()->index(1, 0),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
    TForm4::copySelectedRows(rs);
    const QStringList lines = QApplication::clipboard()->text().split("\r\n");
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], QString("1\t\t\t\t3-13\t3-15\t3-17\t4-18\t4-20\t4-22\t4-24\t5-25"));
    QVERIFY(lines[1].startsWith("2\t"));
  }

  // Each page opens wide enough to show every column of its tables on a
  // screen 1920 pixels wide, the F tables with their columns narrowed to fit
  // it; the window stays on the screen.
  void opensWideEnoughForItsTables() {
    const QRect screen = form().screen()->availableGeometry();
    QCOMPARE(screen.width(), 1920);
    const char* names[5] = {"kfzb", "tzb", "fzb", "zhzb", "rzb"};
    for (int i = 0; i < 5; ++i) {
      trigger(names[i]);
      TForm4* f = form().Form4;
      QVERIFY(QTest::qWaitForWindowExposed(f));
      QCoreApplication::processEvents();
      QVERIFY2(screen.contains(f->frameGeometry()), names[i]);
      QWidget* page = f->jzbNotebook1->currentWidget();
      for (QTableView* g : page->findChildren<QTableView*>()) {
        // bring the grid's tab to the front
        for (QWidget* w = g; w && w != page; w = w->parentWidget())
          if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
            tabs->setCurrentWidget(w);
        QCoreApplication::processEvents();
        const bool whole = g->horizontalHeader()->length() <= g->viewport()->width();
        QVERIFY2(whole, qPrintable(g->objectName() + " needs sideways scrolling"));
        // the narrowed columns still hold their texts
        for (int c = 0; c < g->model()->columnCount(); ++c)
          for (int r = 0; r < g->model()->rowCount(); ++r)
            QVERIFY(g->fontMetrics().horizontalAdvance(g->model()->index(r, c).data().toString()) + 8 <=
                    g->columnWidth(c));
      }
      // the designed column widths stay where the table fits
      if (QString(names[i]) == "tzb")
        QCOMPARE(f->findChild<QTableView*>("tzbStringGrid1")->columnWidth(3), 75);
      if (QString(names[i]) == "kfzb") QVERIFY(f->width() > 930);
      f->close();
    }
  }
};

// A screen of 1920 x 1080 instead of the offscreen platform's 800 x 600.
int main(int argc, char** argv) {
  QTemporaryDir dir;
  const QString conf = dir.filePath("screen.json");
  QFile f(conf);
  if (!f.open(QIODevice::WriteOnly)) return 2;
  f.write(R"({"screens":[{"name":"s","x":0,"y":0,"width":1920,"height":1080,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
  f.close();
  qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + conf).toUtf8());
  QApplication app(argc, argv);
  TablesWindowTest t;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&t, argc, argv);
}
#include "tables_window_test.moc"
