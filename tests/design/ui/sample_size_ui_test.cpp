// The four sample-size pages driven through the real main window offscreen:
// typing, the key chains that compute, the known-means / difference modes,
// refusals and the clear buttons.  Sizes: R 4.x, see
// tests/design/sample_size_test.cpp for the calls.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "support/window_fixture.h"

// Each test opens a page by its menu action, fills the boxes, and computes either by Return in the
// last input or by the page's own action. Results are read from the result boxes, where Edit5 is
// n1 and Edit6 is n2, and from the report viewer. rec_ collects the refusal messages. init and
// cleanup give each test a window of its own.
class SampleSizeUiTest : public WindowFixture {
  Q_OBJECT

  void type(const std::vector<std::pair<const char*, const char*>>& v) {
    for (const auto& [n, t] : v) setEdit(n, t);
  }
  // Return acts on the box that has the focus in real use, so the focus is set before the key is
  // sent.
  void enterIn(const char* name) {
    box(name)->setFocus();
    QTest::keyClick(box(name), Qt::Key_Return);
  }
  QWidget* focused() { return QApplication::focusWidget(); }

 private slots:
  void init() { openWindow(Decimals{}, true); }
  void cleanup() { closeWindow(); }

  // Return leads from box 1 to box 2 and on to box 4, passing over box 3, which belongs to the
  // difference mode. In box 4 it computes: means 10 and 15, SD 12 and beta 0.10 give 63.
  void oneMeanByKeysThenClear() {
    form().dkwz(22);
    trigger("dybjs");
    QCOMPARE(focused(), static_cast<QWidget*>(box("ybldybjsEdit1")));
    setCombo("ybldybjsComboBox2", "0.10");
    box("ybldybjsEdit1")->setText("10");
    QTest::keyClick(box("ybldybjsEdit1"), Qt::Key_Return);
    QCOMPARE(focused(), static_cast<QWidget*>(box("ybldybjsEdit2")));
    box("ybldybjsEdit2")->setText("15");
    QTest::keyClick(box("ybldybjsEdit2"), Qt::Key_Return);
    QCOMPARE(focused(), static_cast<QWidget*>(box("ybldybjsEdit4")));
    box("ybldybjsEdit4")->setText("12");
    QTest::keyClick(box("ybldybjsEdit4"), Qt::Key_Return);
    QCOMPARE(rec_->count(), 0);
    QCOMPARE(editText("ybldybjsEdit5"), QString("63"));
    QVERIFY(report().contains("<td>0.20</td><td>27</td><td>37</td><td>48</td><td>71</td>"));
    QVERIFY(viewerText().contains("样本量估算表(单样本均数-双侧)"));

    // a refusal empties the result box (never a size of other inputs) and
    // keeps the report, which names its own inputs
    setEdit("ybldybjsEdit4", "0");
    trigger("jsybldybjs");
    QCOMPARE(rec_->last(), QString("标准差σ应大于0"));
    QCOMPARE(editText("ybldybjsEdit5"), QString());
    QVERIFY(viewerText().contains("样本量估算表"));

    // Alpha and sides are moved off their defaults first, and beta is already at 0.10, so the
    // checks after the click show that clearing resets all three combo boxes.
    setCombo("ybldybjsComboBox1", "0.01");
    setCombo("ybldybjsComboBox3", "单侧");
    form().w<QPushButton>("ybldybjsButton2")->click();
    for (const char* n : {"ybldybjsEdit1", "ybldybjsEdit2", "ybldybjsEdit4", "ybldybjsEdit5"})
      QVERIFY2(editText(n).isEmpty(), n);
    QCOMPARE(form().w<QComboBox>("ybldybjsComboBox1")->currentText(), QString("0.05"));
    QCOMPARE(form().w<QComboBox>("ybldybjsComboBox2")->currentText(), QString("0.20"));
    QCOMPARE(form().w<QComboBox>("ybldybjsComboBox3")->currentText(), QString("双侧"));
    QVERIFY(viewerText().isEmpty());
  }

  // Switching the mode swaps the visible boxes and moves the focus to the first one in use. Down
  // and Up then step between the difference and the SD.
  void differenceModeSwitchesBoxesAndFocus() {
    form().dkwz(22);
    trigger("dybjs");
    check("ybldybjsRadioButton2", true);
    QVERIFY(box("ybldybjsEdit3")->isVisible());
    QVERIFY(!box("ybldybjsEdit1")->isVisible());
    QCOMPARE(focused(), static_cast<QWidget*>(box("ybldybjsEdit3")));
    setCombo("ybldybjsComboBox2", "0.10");
    type({{"ybldybjsEdit3", "5"}});
    QTest::keyClick(box("ybldybjsEdit3"), Qt::Key_Down);
    QCOMPARE(focused(), static_cast<QWidget*>(box("ybldybjsEdit4")));
    QTest::keyClick(box("ybldybjsEdit4"), Qt::Key_Up);
    QCOMPARE(focused(), static_cast<QWidget*>(box("ybldybjsEdit3")));
    type({{"ybldybjsEdit4", "12"}});
    trigger("jsybldybjs");
    // A difference of 5 stands for the means 10 and 15, so the size must be the same 63 as in the
    // test above.
    QCOMPARE(editText("ybldybjsEdit5"), QString("63"));
    check("ybldybjsRadioButton1", true);
    QVERIFY(!box("ybldybjsEdit3")->isVisible());
    QCOMPARE(focused(), static_cast<QWidget*>(box("ybldybjsEdit1")));
  }

  void oneRateByEnter() {
    form().dkwz(22);
    trigger("dybl");
    type({{"ybldyblEdit1", "60"}, {"ybldyblEdit2", "70"}});
    // The second rate is the last input of this page, so Return computes there. The focus then
    // goes to the result box.
    enterIn("ybldyblEdit2");
    QCOMPARE(editText("ybldyblEdit5"), QString("189"));
    QCOMPARE(focused(), static_cast<QWidget*>(box("ybldyblEdit5")));
    QVERIFY(viewerText().contains("样本量估算表(单样本率-双侧)"));
  }

  // The chain runs from the means to the ratio in box 7 and only then to the SD in box 4, where
  // Return computes both sizes.
  void twoMeansChainAndCells() {
    form().dkwz(22);
    trigger("lybjs");
    QCOMPARE(focused(), static_cast<QWidget*>(box("ybllybjsEdit1")));
    box("ybllybjsEdit1")->setText("50");
    QTest::keyClick(box("ybllybjsEdit1"), Qt::Key_Return);
    box("ybllybjsEdit2")->setText("55");
    QTest::keyClick(box("ybllybjsEdit2"), Qt::Key_Return);
    QCOMPARE(focused(), static_cast<QWidget*>(box("ybllybjsEdit7")));
    box("ybllybjsEdit7")->setText("1.5");
    QTest::keyClick(box("ybllybjsEdit7"), Qt::Key_Return);
    QCOMPARE(focused(), static_cast<QWidget*>(box("ybllybjsEdit4")));
    box("ybllybjsEdit4")->setText("10");
    QTest::keyClick(box("ybllybjsEdit4"), Qt::Key_Return);
    QCOMPARE(editText("ybllybjsEdit5"), QString("81"));
    QCOMPARE(editText("ybllybjsEdit6"), QString("54"));
    QVERIFY(report().contains("<td>81+54</td>"));
    // the ceiling of n2 x k: 50 x 1.1 = 55
    type({{"ybllybjsEdit2", "50"}, {"ybllybjsEdit1", "55"}, {"ybllybjsEdit4", "9"},
          {"ybllybjsEdit7", "1.1"}});
    // The action computes from the boxes as they stand, with no key chain, and must replace the
    // former 81 and 54.
    trigger("jsybllybjs");
    QCOMPARE(editText("ybllybjsEdit6"), QString("50"));
    QCOMPARE(editText("ybllybjsEdit5"), QString("55"));
    form().w<QPushButton>("ybllybjsButton2")->click();
    // Clearing sets the ratio to 1 instead of emptying it, since a valid ratio is needed for the
    // next run.
    QCOMPARE(editText("ybllybjsEdit7"), QString("1"));
    QVERIFY(editText("ybllybjsEdit5").isEmpty());
    QVERIFY(editText("ybllybjsEdit1").isEmpty());
  }

  // This page has no SD, so the ratio box is the last input and Return computes there. The test
  // never types a ratio; the equal sizes of 167 show that the page starts with 1.
  void twoRatesEnterInRatioComputes() {
    form().dkwz(22);
    trigger("lybl");
    type({{"ybllyblEdit1", "35"}, {"ybllyblEdit2", "50"}});
    enterIn("ybllyblEdit7");
    QCOMPARE(editText("ybllyblEdit5"), QString("167"));
    QCOMPARE(editText("ybllyblEdit6"), QString("167"));
    // Up in the ratio box leads back to the second rate, the reverse of the entry order.
    QTest::keyClick(box("ybllyblEdit7"), Qt::Key_Up);
    QCOMPARE(focused(), static_cast<QWidget*>(box("ybllyblEdit2")));
    // The value lies outside 0 to 1, so the next run is refused while sizes from the earlier one
    // still stand in both boxes.
    setCombo("ybllyblComboBox1", "1.5");
    trigger("jsybllybl");
    QCOMPARE(rec_->last(), QString("α应为0与1之间的小数"));
    // neither size of the previous α is left beside the refused one
    QCOMPARE(editText("ybllyblEdit5"), QString());
    QCOMPARE(editText("ybllyblEdit6"), QString());
  }
};

// Supplies main with a QApplication, which the widgets need. The moc output follows because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(SampleSizeUiTest)
#include "sample_size_ui_test.moc"
