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
  // into the first data cell, and the caption row and column take no typing.
  void tableGridTypingFillsDataCells_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("grid");
    QTest::newRow("R x C") << "hcl" << "SGrid1";
    QTest::newRow("R x R") << "rrpdzl" << "SGrid2";
  }
  void tableGridTypingFillsDataCells() {
    QFETCH(QString, action);
    QFETCH(QString, grid);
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
    typeAt(g, 1, 0, Qt::Key_5);
    typeAt(g, 0, 0, Qt::Key_5);
    QCOMPARE(cellText(g, 0, 1), top);
    QCOMPARE(cellText(g, 1, 0), side);
    QCOMPARE(cellText(g, 0, 0), QString());
  }

  // A disabled control keeps the style's grey text, also after the interface
  // font and colour have been applied.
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
