// The batch window of two-by-two tables driven as a user would: opened from
// the chi-square module, tables typed with Enter or pasted, the three compute
// buttons, the grid actions and their shortcuts, closing.
// Expected numbers: R (see tests/analyses/counts/batch_test.cpp).
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "analyses/counts/ui/tform6.h"
#include "support/window_fixture.h"

class BatchUiTest : public WindowFixture {
  Q_OBJECT

 private:
  TForm6* openBatch() {
    const auto before = form().findChildren<TForm6*>();
    trigger("pljs");
    for (auto* w : form().findChildren<TForm6*>())
      if (!before.contains(w)) return w;
    return nullptr;
  }
  // A user's typing: the first key opens the cell editor, the rest go to it,
  // Enter ends it.
  static void typeCell(QTableWidget* g, const QString& text) {
    QTest::keyClick(g, text.at(0).toLatin1());
    QLineEdit* editor = nullptr;
    for (auto* e : g->findChildren<QLineEdit*>())
      if (e->isVisible()) editor = e;
    QVERIFY(editor);
    QTest::keyClicks(editor, text.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
  }
  static QString title(TForm6* w, int col) {
    return w->StringGrid2->horizontalHeaderItem(col)->text();
  }
  static bool activate(QWidget* w) {
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
  }

 private slots:
  void init() { openWindow(Decimals{4, 4, 2}, true); }
  void cleanup() {
    for (auto* w : form().findChildren<TForm6*>()) delete w;
    closeWindow();
  }

  void eachOpeningIsANewWindow() {
    form().dkwz(2);
    TForm6* a = openBatch();
    TForm6* b = openBatch();
    QVERIFY(a && b && a != b);
    QCOMPARE(form().kfjy_mode, 9);
    QCOMPARE(form().submenu_pos[2], 9);
    QVERIFY(a->isVisible() && b->isVisible());
    QVERIFY(!a->isModal() && QApplication::activeModalWidget() == nullptr);
    QCOMPARE(a->windowTitle(), QString("ZorbeltaV11.7"));
    QCOMPARE(a->inputCell(0, 1), QString("1"));
    QCOMPARE(a->inputCell(1, 1), QString("1"));
    QCOMPARE(a->inputCell(1, 2), QString("2"));
    QCOMPARE(a->inputCell(0, 199), QString("100"));
    QCOMPARE(a->inputCell(0, 200), QString(""));
    QCOMPARE(a->StringGrid1->currentColumn(), 2);
    QCOMPARE(a->StringGrid1->currentRow(), 0);
    // the compute buttons work on their own window
    a->setInputCell(2, 1, "12");
    a->setInputCell(3, 1, "8");
    a->setInputCell(2, 2, "5");
    a->setInputCell(3, 2, "15");
    a->pljsButton1->click();
    QCOMPARE(a->resultCell(5, 3), QString("5.0128"));
    QCOMPARE(b->resultCell(5, 3), QString(""));
    // the menus of the two grids, and a disabled compute action greys its button
    auto captions = [](QMenu* m) {
      QStringList out;
      for (QAction* x : m->actions()) out << (x->isSeparator() ? "|" : x->text());
      return out;
    };
    QCOMPARE(captions(a->PopupMenu1),
             (QStringList{"全选", "|", "剪切", "复制", "粘贴", "|", "清除", "清空"}));
    QCOMPARE(captions(a->PopupMenu2), (QStringList{"全选", "|", "复制", "|", "清除", "清空"}));
    auto* act = form().w<QAction>("jsplqqgl");
    act->setEnabled(false);
    QVERIFY(!a->pljsButton3->isEnabled());
    QCOMPARE(a->pljsButton3->palette().color(QPalette::Disabled, QPalette::ButtonText),
             QColor(0xC0, 0xC0, 0xC0));
    act->setEnabled(true);
    QVERIFY(a->pljsButton3->isEnabled());
    // closing frees the window
    QPointer<TForm6> gone = b;
    b->Button5->click();
    QTRY_VERIFY(gone.isNull());
    QVERIFY(form().batchWindow() != gone.data());
  }

  void typedWithEnterAndComputedThreeWays() {
    TForm6* w = openBatch();
    QVERIFY(w);
    QVERIFY(activate(w));
    w->StringGrid1->setFocus();
    for (const char* v : {"1", "9", "11", "3"}) typeCell(w->StringGrid1, v);
    QCOMPARE(w->StringGrid1->currentRow(), 2);   // on to table 2, column 2
    QCOMPARE(w->StringGrid1->currentColumn(), 2);
    QCOMPARE(w->inputCell(2, 2), QString("11"));
    QCOMPARE(w->inputCell(3, 2), QString("3"));

    w->pljsButton3->click();
    QCOMPARE(rec_->count(), 0);
    QCOMPARE(title(w, 5), QString("双侧P值"));
    QCOMPARE(title(w, 8), QString("单侧P值范围"));
    // fisher.test: 0.002759 two-sided, 0.001380 one-sided
    QStringList got;
    for (int c = 0; c < 9; ++c) got << w->resultCell(c, 3);
    QCOMPARE(got, (QStringList{"", "合计", "12", "12", "24", "0.0028", "p<0.01", "0.0014", "p<0.01"}));
    QCOMPARE(w->resultCell(0, 1), QString("1"));
    QCOMPARE(w->resultCell(4, 1), QString("10"));
    QCOMPARE(w->statusText(), QString("计算完成"));

    w->pljsButton1->click();
    QCOMPARE(title(w, 5), QString("卡方值"));
    QCOMPARE(title(w, 8), QString("Fisher"));
    QCOMPARE(w->resultCell(5, 3), QString("n<40"));
    QCOMPARE(w->resultCell(6, 3), QString(""));
    QCOMPARE(w->resultCell(8, 3), QString("0.0028"));

    w->pljsButton2->click();
    QCOMPARE(title(w, 8), QString("Kappa"));
    // McNemar (|9 - 11| - 1)^2 / 20 = 0.05, pchisq 0.8231; kappa -0.6667
    QCOMPARE(w->resultCell(5, 3), QString("0.05(校正)"));
    QCOMPARE(w->resultCell(6, 3), QString("0.8231"));
    QCOMPARE(w->resultCell(7, 3), QString("p>0.05"));
    QCOMPARE(w->resultCell(8, 3), QString("-0.6667"));
  }

  void pastedTablesAndRefusals() {
    TForm6* w = openBatch();
    QVERIFY(w);
    QApplication::clipboard()->setText("12\t8\r\n5\t\r\n1\t9\r\n11\t3\r\n");
    // pasted on the label column, the table lands in the two value columns
    w->StringGrid1->setCurrentCell(0, 0);
    w->apaste1Execute();
    QCOMPARE(w->inputCell(0, 1), QString("1"));
    QCOMPARE(w->inputCell(2, 1), QString("12"));
    QCOMPARE(w->inputCell(3, 4), QString("3"));
    QCOMPARE(w->inputCell(3, 2), QString(""));
    w->pljsButton1->click();
    QCOMPARE(w->inputCell(3, 2), QString("0"));   // the empty cell now reads 0
    QCOMPARE(w->resultCell(4, 2), QString("5"));
    QCOMPARE(w->resultCell(0, 4), QString("2"));
    QCOMPARE(w->resultCell(8, 6), QString("0.0028"));

    // text that is no number: a message naming the table, tables before it kept
    w->setInputCell(3, 3, "9a");
    w->pljsButton1->click();
    QCOMPARE(rec_->last(), QString("第2组数据中有非数值：“9a”"));
    QCOMPARE(w->statusText(), QString("已计算1组；第2组数据有误，计算停止"));
    QVERIFY(!w->resultCell(5, 3).isEmpty());
    QCOMPARE(w->resultCell(0, 4), QString(""));

    // 清空 keeps the table numbers and labels; the next run is refused
    w->aclear1Execute();
    QCOMPARE(w->inputCell(2, 1), QString(""));
    QCOMPARE(w->inputCell(3, 3), QString(""));
    QCOMPARE(w->inputCell(0, 3), QString("2"));
    QCOMPARE(w->inputCell(1, 3), QString("1"));
    w->pljsButton2->click();
    QCOMPARE(rec_->last(), QString("请从第一个单元格开始输入数据。"));
    QCOMPARE(w->resultCell(0, 1), QString(""));   // results emptied
    QVERIFY(w->statusText() != QString("正在计算，请稍后..."));
  }

  void shortcutsActOnTheirOwnGrid() {
    TForm6* w = openBatch();
    QVERIFY(w);
    QVERIFY(activate(w));
    w->setInputCell(2, 1, "1");
    w->setInputCell(3, 1, "9");
    w->setInputCell(2, 2, "11");
    w->setInputCell(3, 2, "3");
    w->pljsButton3->click();

    // Ctrl+A and Ctrl+C in the result grid: its own cells
    w->StringGrid2->setFocus();
    QTest::keyClick(w->StringGrid2, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(w->StringGrid2->selectedRanges().size(), 1);
    QCOMPARE(w->StringGrid2->selectedRanges()[0].rowCount(), 300);
    QCOMPARE(w->StringGrid2->selectedRanges()[0].columnCount(), 9);
    QVERIFY(w->StringGrid1->selectedRanges().size() <= 1);
    QVERIFY(w->StringGrid1->selectedRanges().isEmpty() ||
            w->StringGrid1->selectedRanges()[0].rowCount() == 1);
    w->StringGrid2->setCurrentCell(2, 5);
    w->StringGrid2->setRangeSelected(QTableWidgetSelectionRange(2, 5, 2, 6), true);
    QTest::keyClick(w->StringGrid2, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QString("0.0028\tp<0.01\r\n"));
    // Ctrl+D empties the result grid's selection, not the input grid's
    QTest::keyClick(w->StringGrid2, Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(w->resultCell(5, 3), QString(""));
    QCOMPARE(w->inputCell(2, 1), QString("1"));

    // Ctrl+E in the input grid: its value columns emptied, results kept
    w->StringGrid1->setFocus();
    QTest::keyClick(w->StringGrid1, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(w->inputCell(2, 1), QString(""));
    QCOMPARE(w->inputCell(0, 1), QString("1"));
    QCOMPARE(w->resultCell(7, 3), QString("0.0014"));
    // Ctrl+V in the input grid pastes there
    QApplication::clipboard()->setText("4\t6\r\n");
    w->StringGrid1->setCurrentCell(0, 2);
    QTest::keyClick(w->StringGrid1, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w->inputCell(2, 1), QString("4"));
    QCOMPARE(w->inputCell(3, 1), QString("6"));
    QCOMPARE(w->resultCell(2, 1), QString("1"));
  }
};

QTEST_MAIN(BatchUiTest)
#include "batch_ui_test.moc"
