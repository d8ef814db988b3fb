// Random samples written into the real data sheet offscreen: the shape of
// the written block, the chooser, the refusals that keep the sheet, and the
// question before data are replaced.
#include <QMessageBox>
#include <QSpinBox>
#include <QTest>

#include "app/core/sheet_numtest.h"
#include "app/core/sheet_store.h"
#include "app/ui/sheet_model.h"
#include "support/window_fixture.h"

// Each test fills the option strip, triggers the menu actions by name and reads the cells back
// from the sheet. Row 1 holds the column names and data begin in row 2, so n values end in row n +
// 1. rec_ records the message boxes and supplies the answer to a question; a count of 0 means the
// run raised none. init and cleanup give each test a window of its own.
class RandomUiTest : public WindowFixture {
  Q_OBJECT

  void strip(const char* n, const char* p1, const char* p2, int d, int g) {
    setEdit("sjybEdit1", n);
    setEdit("sjybEdit2", p1);
    // A null p2 leaves the second parameter box alone, for laws that have only one parameter.
    if (p2) setEdit("sjybEdit3", p2);
    form().w<QSpinBox>("sjybEdit4")->setValue(d);
    form().w<QSpinBox>("sjybEdit5")->setValue(g);
  }
  SheetStore& store() { return form().SGrid3Model->store(); }
  std::vector<int> ticked() { return form().tickedColumns(); }

 private slots:
  void init() { openWindow(Decimals{}, true); }
  void cleanup() { closeWindow(); }

  // Five values in three groups must fill columns 1 to 3, rows 2 to 6. The name row stays empty,
  // and the written columns end up ticked in the chooser, ready for use.
  void uniformBlockAndChooser() {
    form().dkwz(23);
    trigger("jyfbsjs");
    strip("5", "0", "1", 2, 3);
    const int rowsBefore = form().sheetRowCount();
    trigger("jssjyb");
    QCOMPARE(rec_->count(), 0);
    QCOMPARE(ticked(), (std::vector<int>{1, 2, 3}));
    QCOMPARE(static_cast<int>(form().xzjslChooser->items().size()), 3);
    for (int c = 1; c <= 3; ++c)
      for (int r = 2; r <= 6; ++r) {
        const std::string t = form().sheetCell(c, r).toStdString();
        // Starting at -1, outside the range, makes the next check fail if no value is stored.
        double v = -1;
        QVERIFY2(isNumberText(t, &v), t.c_str());
        QVERIFY(v >= 0 && v <= 1);
        const auto dot = t.find('.');
        QVERIFY(dot == std::string::npos || t.size() - dot - 1 <= 2);
      }
    QCOMPARE(store().lastUsedRow(), 6);
    QCOMPARE(store().lastUsedCol(), 3);
    QVERIFY(form().sheetCell(1, 1).isEmpty());
    QCOMPARE(form().sheetRowCount(), rowsBefore);   // a small n keeps the rows
  }

  void poissonWholeNumbersAndGrowth() {
    form().dkwz(23);
    trigger("bsfbsjs");
    QVERIFY(!form().w<QWidget>("sjybEdit3")->isVisible());
    const int rows = form().sheetRowCount();
    // More values than the sheet has rows, so the run has to grow it. The data take rows 2 to n +
    // 1 and the row numbers start at 0, which makes n + 2 rows.
    const int n = rows + 50;
    strip(QByteArray::number(n).constData(), "15", nullptr, 4, 2);
    trigger("jssjyb");
    QCOMPARE(rec_->count(), 0);
    QCOMPARE(form().sheetRowCount(), n + 2);
    // Looks at every 37th row of the second group. The strip asks for 4 decimals, but the texts
    // must still parse as integers.
    for (int r = 2; r < n + 2; r += 37) {
      const QString t = form().sheetCell(2, r);
      bool ok = false;
      t.toInt(&ok);
      QVERIFY2(ok, qPrintable(t));
    }
    // the group count beyond the sheet's columns grows it
    const int cols = form().sheetColCount();
    trigger("jyfbsjs");
    strip("3", "1", "2", 0, 1);
    // A QSpinBox cuts a value down to its maximum, so the maximum is raised before a group count
    // beyond the sheet's columns is set.
    form().w<QSpinBox>("sjybEdit5")->setMaximum(1000);
    form().w<QSpinBox>("sjybEdit5")->setValue(cols + 5);
    // The sheet still holds the Poisson values, so this run asks before it replaces them.
    rec_->answer = QMessageBox::Yes;
    trigger("jssjyb");
    QCOMPARE(form().sheetColCount(), cols + 6);
    // The last of the three values in the last group: column cols + 5, row 4.
    QVERIFY(!form().sheetCell(cols + 5, 4).isEmpty());
    QCOMPARE(static_cast<int>(ticked().size()), cols + 5);
  }

  void refusalsKeepTheSheet() {
    fillColumn(1, {"1", "2", "3"}, "x");
    form().dkwz(23);
    struct C {
      const char* sub;
      const char *n, *p1, *p2;
      const char* message;
    } cases[] = {
        {"kffbsjs", "10", "0", nullptr, "自由度应为大于0的正整数"},
        {"ffbsjs", "10", "1", "3", "自由度应为大于1的正整数"},
        {"bsfbsjs", "10", "0", nullptr, "平均数应大于0"},
        {"jyfbsjs", "10", "5", "1", "最大值小于最小值，请修改。"},
        {"ztfbsjs", "", "0", "1", "请输入有效样本数"},
    };
    for (const auto& c : cases) {
      trigger(c.sub);
      strip(c.n, c.p1, c.p2, 2, 2);
      // Cleared for each case, so a count of 1 shows that the refusal came alone, without the
      // question about replacing data.
      rec_->clear();
      trigger("jssjyb");
      QCOMPARE(rec_->last(), QString(c.message));
      QCOMPARE(rec_->count(), 1);
      QCOMPARE(form().sheetCell(1, 1), QString("x"));
      QCOMPARE(form().sheetCell(1, 4), QString("3"));
    }
    // declining the question keeps the data; agreeing replaces all of it
    trigger("tfbsjs");
    strip("20", "3", nullptr, 3, 2);
    rec_->clear();
    rec_->answer = QMessageBox::No;
    trigger("jssjyb");
    QCOMPARE(rec_->count(), 1);
    QCOMPARE(form().sheetCell(1, 1), QString("x"));
    QCOMPARE(form().sheetCell(1, 2), QString("1"));
    rec_->answer = QMessageBox::Yes;
    trigger("jssjyb");
    // The name goes along with the old values. The 20 new ones end in row 21.
    QVERIFY(form().sheetCell(1, 1).isEmpty());
    QCOMPARE(store().lastUsedRow(), 21);
  }

  // Return in the groups box, the last of the strip, starts the draw and puts the focus back on
  // the sample count for the next entry.
  void enterInGroupsRuns() {
    form().dkwz(23);
    trigger("ztfbsjs");
    strip("30", "100", "15", 1, 2);
    auto* g = form().w<QSpinBox>("sjybEdit5");
    g->setFocus();
    QTest::keyClick(g, Qt::Key_Return);
    QCOMPARE(rec_->count(), 0);
    QCOMPARE(store().lastUsedRow(), 31);
    QCOMPARE(store().lastUsedCol(), 2);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(box("sjybEdit1")));
  }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(RandomUiTest)
#include "random_ui_test.moc"
