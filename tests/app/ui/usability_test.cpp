// What a user sees of the main window's controls: typing into a table grid
// lands in its first data cell, disabled controls look disabled, option boxes
// and the chart options are not cut short, and message boxes speak Chinese.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include "support/window_fixture.h"

namespace {

QString cellText(QTableWidget* g, int row, int col) {
  auto* it = g->item(row, col);
  return it ? it->text() : QString();
}

// Types one character at the grid's cursor and commits it by moving on.
void typeAt(QTableWidget* g, int row, int col, Qt::Key key) {
  g->setCurrentCell(row, col);
  QTest::keyClick(g, key);
  g->setCurrentCell(g->rowCount() - 1, g->columnCount() - 1);
}

}  // namespace

class UsabilityTest : public WindowFixture {
  Q_OBJECT
 private slots:
  void init() { openWindow(Decimals{}, true); }
  void cleanup() { closeWindow(); }

  // The R x C and R x R grids: a freshly chosen page takes the typed number
  // into the first data cell.  The R x C captions are typed over like cells,
  // the R x R captions are fixed and take no typing; neither corner cell does.
  void tableGridTypingFillsDataCells_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<bool>("captionsTyped");
    QTest::newRow("R x C") << "hcl" << "SGrid1" << true;
    QTest::newRow("R x R") << "rrpdzl" << "SGrid2" << false;
  }
  void tableGridTypingFillsDataCells() {
    QFETCH(QString, action);
    QFETCH(QString, grid);
    QFETCH(bool, captionsTyped);
    trigger(qPrintable(action));
    auto* g = form().w<QTableWidget>(qPrintable(grid));
    QVERIFY(g);
    QCOMPARE(g->currentRow(), 1);
    QCOMPARE(g->currentColumn(), 1);
    QTest::keyClick(g, Qt::Key_7);
    g->setCurrentCell(2, 2);
    QCOMPARE(cellText(g, 1, 1), QString("7"));
    QCOMPARE(cellText(g, 0, 0), QString());

    const QString top = cellText(g, 0, 1), side = cellText(g, 1, 0);
    typeAt(g, 0, 1, Qt::Key_5);
    typeAt(g, 1, 0, Qt::Key_6);
    typeAt(g, 0, 0, Qt::Key_5);
    QCOMPARE(cellText(g, 0, 1), captionsTyped ? QString("5") : top);
    QCOMPARE(cellText(g, 1, 0), captionsTyped ? QString("6") : side);
    QCOMPARE(cellText(g, 0, 0), QString());
  }

  // A disabled control keeps the style's grey text, also after the interface
  // font and colour have been applied.
  // Boxes reached by Enter take the typed value in place of the one they
  // held (the ratio box starts at 1, the spin boxes at 4 and 2, and a second
  // computation retypes the boxes of the first): nothing is appended to it.
  void typingOverBoxesReachedByEnter_data() {
    QTest::addColumn<int>("module");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("resultBox");
    QTest::addColumn<QString>("result");
    // two means, k = 1.5 typed over the preset 1: n1 81, n2 54
    QTest::newRow("sample size, two means")
        << 22 << "lybjs" << "ybllybjsEdit1" << QStringList{"50", "55", "1.5", "10"}
        << "ybllybjsEdit6" << "54";
    // 2 decimals and 3 groups typed over the spin boxes' 4 and 2
    QTest::newRow("random samples") << 23 << "jyfbsjs" << "sjybEdit1"
                                    << QStringList{"5", "0", "1", "2", "3"} << "" << "";
    // the second run retypes every box: z = (30 - 20) / sqrt(20) = 2.2361
    QTest::newRow("Poisson count, typed twice")
        << 1 << "bsfb" << "bsfbEdit6" << QStringList{"0.002", "10000", "30"} << "" << "";
    // after each table the focus is back on a: the next table replaces it
    QTest::newRow("paired 2x2, two tables")
        << 2 << "pdzl" << "pdzlEdit1" << QStringList{"10", "5", "15", "20", "12", "8", "3", "7"}
        << "pdzlEdit9" << "30";
    QTest::newRow("2x2 cells, two tables")
        << 2 << "sgb" << "sgbgsEdit1" << QStringList{"10", "5", "15", "20", "12", "8", "3", "7"}
        << "sgbgsEdit9" << "30";
  }
  void typingOverBoxesReachedByEnter() {
    QFETCH(int, module);
    QFETCH(QString, page);
    QFETCH(QString, first);
    QFETCH(QStringList, typed);
    QFETCH(QString, resultBox);
    QFETCH(QString, result);
    form().dkwz(module);
    trigger(page.toUtf8().constData());
    if (page == "bsfb") form().w<QTabWidget>("bsfbPageControl1")->setCurrentIndex(2);
    const int runs = page == "bsfb" ? 2 : 1;
    for (int run = 0; run < runs; ++run) {
      form().w<QWidget>(first)->setFocus(Qt::TabFocusReason);
      for (const QString& t : typed) {
        QWidget* w = QApplication::focusWidget();
        QVERIFY(w);
        QTest::keyClicks(w, t);
        QTest::keyClick(w, Qt::Key_Return);
      }
    }
    QCOMPARE(rec_->count(), 0);
    if (!resultBox.isEmpty()) QCOMPARE(editText(resultBox.toUtf8().constData()), result);
    if (page == "jyfbsjs") {
      QCOMPARE(form().w<QSpinBox>("sjybEdit4")->value(), 2);
      QCOMPARE(form().w<QSpinBox>("sjybEdit5")->value(), 3);
      QVERIFY(!form().sheetCell(3, 6).isEmpty());
      QVERIFY(form().sheetCell(4, 2).isEmpty());
      QVERIFY(form().sheetCell(1, 7).isEmpty());
    }
    if (page == "bsfb") {
      QCOMPARE(editText("bsfbEdit7"), QString("10000"));
      QVERIFY(viewerText().contains("2.2361"));
    }
  }

  void disabledControlsLookDisabled() {
    form().applyInterfaceFont(form().font(), QColor(Qt::darkBlue));
    trigger("wqsjsj");
    auto* label = form().w<QLabel>("fcfxLabel1");   // disabled until Dunnett-t is ticked
    QVERIFY(label);
    QVERIFY(!label->isEnabled());
    const QPalette pal = label->palette();
    QCOMPARE(pal.color(QPalette::Active, QPalette::WindowText), QColor(Qt::darkBlue));
    QVERIFY(pal.color(QPalette::Disabled, QPalette::WindowText) != QColor(Qt::darkBlue));
    QVERIFY(pal.color(QPalette::Disabled, QPalette::ButtonText) != QColor(Qt::darkBlue));
  }

  // The clustering page's boxes show their longest entry whole, also the
  // entries the variable-clustering selector puts in.
  void optionBoxesShowWholeEntries() {
    for (const char* sel : {"ypjlfx", "bljlfx"}) {
      trigger(sel);
      QApplication::processEvents();
      for (const char* name : {"jlfxComboBox1", "jlfxComboBox2", "jlfxComboBox3"}) {
        auto* c = form().w<QComboBox>(name);
        QVERIFY2(c, name);
        const QFontMetrics fm(c->font());
        int longest = 0;
        for (int i = 0; i < c->count(); ++i)
          longest = std::max(longest, fm.horizontalAdvance(c->itemText(i)));
        QVERIFY2(c->width() >= longest + 16,
                 qPrintable(QString("%1 after %2: width %3, entry %4")
                                .arg(name, sel)
                                .arg(c->width())
                                .arg(longest)));
      }
    }
  }

  // The option groups under the chart stay whole when the interface font grows.
  void chartOptionsNotCutOff() {
    QFont big = form().font();
    big.setPointSizeF(big.pointSizeF() > 0 ? big.pointSizeF() * 1.6 : 16);
    form().applyInterfaceFont(big, QColor(Qt::black));
    form().w<QTabWidget>("jgPageControl1")->setCurrentIndex(1);
    QApplication::processEvents();
    QApplication::processEvents();
    auto* scroll = form().w<QScrollArea>("tjtjgScrollBox1");
    auto* panel = form().w<QWidget>("tjtjgPanel2");
    QVERIFY(scroll && panel);
    QVERIFY2(scroll->viewport()->height() >= panel->sizeHint().height(),
             qPrintable(QString("viewport %1, options %2")
                            .arg(scroll->viewport()->height())
                            .arg(panel->sizeHint().height())));
    for (auto* gb : panel->findChildren<QGroupBox*>()) {
      const int bottom = gb->mapTo(scroll->viewport(), QPoint(0, gb->height())).y();
      QVERIFY2(bottom <= scroll->viewport()->height(), qPrintable(gb->title()));
    }
  }

  // Message boxes offer their buttons in Chinese.
  void messageBoxButtonsInChinese() {
    QMessageBox box(QMessageBox::Question, "t", "x",
                    QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
    zmsg::captionButtons(box);
    QCOMPARE(box.button(QMessageBox::Ok)->text(), QString("确定"));
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), QString("取消"));
    QCOMPARE(box.button(QMessageBox::Yes)->text(), QString("是"));
    QCOMPARE(box.button(QMessageBox::No)->text(), QString("否"));
  }
};

QTEST_MAIN(UsabilityTest)
#include "usability_test.moc"
