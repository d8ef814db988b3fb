// The binomial and Poisson pages driven through the real main window
// offscreen: key chains, tabs, radio buttons, clear buttons, the stored
// limits grid.  Expected numbers: R (see binomial_test.cpp and
// poisson_test.cpp for the calls).
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include "support/window_fixture.h"

// Each test opens a page through its menu action, fills the boxes by key presses or directly, and
// reads back the report, the result boxes, the focus or the last recorded message. Steps within a
// test build on each other, because later ones reuse the texts, tab and radio choice left by
// earlier ones, so reordering them changes what is being checked.
class DistribUiTest : public WindowFixture {
  Q_OBJECT

 private:
  QWidget* focused() { return QApplication::focusWidget(); }
  // Types the texts box after box, each ended by Enter, from the focused box.
  void typeChain(const QStringList& values) {
    for (const QString& v : values) {
      QWidget* at = focused();
      QVERIFY(at);
      QTest::keyClicks(at, v);
      QTest::keyClick(at, Qt::Key_Return);
    }
  }
  void tab(const char* control, int index) {
    auto* t = form().w<QTabWidget>(control);
    QVERIFY(t);
    t->setCurrentIndex(index);
  }
  void click(const char* name) {
    auto* b = form().w<QAbstractButton>(name);
    QVERIFY2(b, name);
    // click() fires the button without a mouse event and so does not focus it; the focus checks
    // after a clear therefore see where the page itself put the focus.
    b->click();
  }

 private slots:
  // Qt Test runs init before and cleanup after each test slot, so every test has its own window.
  void init() { openWindow(Decimals{4, 4, 2}, true); }
  void cleanup() { closeWindow(); }

  void binomialProbabilitiesByTheKeyboard() {
    form().dkwz(1);
    trigger("exfb");
    QCOMPARE(form().jbtj_mode, 4);
    QCOMPARE(form().statusText(0), QString("二项分布"));
    QCOMPARE(form().statusText(1),
             QString("在每次试验中只有两种互相对立的结果；每次试验是独立的,与其它各次试验结果无关；"
                     "结果事件发生的概率在整个系列试验中保持不变"));
    QCOMPARE(focused(), static_cast<QWidget*>(box("exfbEdit1")));
    // Probability 0.5, 2 trials, 1 positive: P(1)=0.5, and both P(0)+P(1) and P(1)+P(2) are 0.75.
    typeChain({"0.5", "2", "1"});
    QCOMPARE(rec_->count(), 0);
    expectInReport({"<td colspan=\"4\">二项分布概率</td>",
                    "<tr><td>1</td><td>0.5</td><td>0.75</td><td>0.75</td></tr>"});
    // By default only the row of the entered count is listed.
    QVERIFY(!report().contains("<tr><td>0</td>"));
    // Up goes back one box; Down forward
    QTest::keyClick(box("exfbEdit3"), Qt::Key_Up);
    QCOMPARE(focused(), static_cast<QWidget*>(box("exfbEdit2")));
    QTest::keyClick(box("exfbEdit2"), Qt::Key_Down);
    QCOMPARE(focused(), static_cast<QWidget*>(box("exfbEdit3")));
    // "全部显示": every row
    check("exfbglRadioButton2", true);
    trigger("jsexfb");
    // The last two columns accumulate from opposite ends: row 0 has 0.25 up to it and 1 from it
    // upwards, row 2 the reverse.
    expectInReport({"<tr><td>0</td><td>0.25</td><td>0.25</td><td>1</td></tr>",
                    "<tr><td>2</td><td>0.25</td><td>1</td><td>0.25</td></tr>"});
    // a refusal keeps the report
    setEdit("exfbEdit3", "3");
    trigger("jsexfb");
    QCOMPARE(rec_->last(), QString("阳性数应该小于等于样本数"));
    QVERIFY(report().contains("<tr><td>2</td><td>0.25</td>"));
    click("exfbqcButton1");
    QVERIFY(editText("exfbEdit1").isEmpty() && editText("exfbEdit3").isEmpty());
    QVERIFY(report().isEmpty());
    QCOMPARE(focused(), static_cast<QWidget*>(box("exfbEdit1")));
  }

  void binomialIntervalAndRates() {
    trigger("exfb");
    tab("exfbPageControl1", 1);
    QCOMPARE(focused(), static_cast<QWidget*>(box("exfbEdit4")));
    typeChain({"10", "1"});
    // 1 of 10 gives 0.1 ± 1.96*sqrt(0.1*0.9/10) = 0.1 ± 0.186. The lower limit is shown below
    // zero, not cut off at 0%.
    QCOMPARE(editText("exfbEdit6"), QString("(-8.6%,28.6%)"));
    setCombo("exfbComboBox1", "1.2");
    trigger("jsexfb");
    QCOMPARE(rec_->last(), QString("可信度为0~1之间小数"));
    QVERIFY(editText("exfbEdit6").isEmpty());   // not the interval at 0.95
    click("exfbqcButton2");
    QCOMPARE(form().w<QComboBox>("exfbComboBox1")->currentText(), QString("0.95"));
    QVERIFY(editText("exfbEdit6").isEmpty());
    QCOMPARE(focused(), static_cast<QWidget*>(box("exfbEdit4")));

    // tab 2: the rate mode relabels the box
    tab("exfbPageControl1", 2);
    QCOMPARE(focused(), static_cast<QWidget*>(box("exfbEdit7")));
    check("exfbyblRadioButton2", true);
    QCOMPARE(form().w<QLabel>("exfbyblLabel3")->text(), QString("样本阳性概率"));
    // The chain starts at whatever holds the focus, so it is set by hand after the radio button
    // was switched.
    box("exfbEdit7")->setFocus();
    typeChain({"0.4", "50", "0.3"});
    // z = (0.3-0.4)/sqrt(0.4*0.6/50) = -0.1/0.0693 = -1.4434.
    expectInReport({"<tr><td>样本阳性概率</td><td>0.3</td></tr>",
                    "<tr><td>z</td><td>-1.4434</td></tr>"});
    // Switching back changes the label but leaves the 0.3 in the box, which the next calculation
    // then reads as a count.
    check("exfbyblRadioButton1", true);
    QCOMPARE(form().w<QLabel>("exfbyblLabel3")->text(), QString("样本阳性数"));
    trigger("jsexfb");
    QCOMPARE(rec_->last(), QString("请输入有效样本阳性数"));   // 0.3 is no count
    // The count is made valid first, so that the refusal below can only come from the probability
    // of 1, an excluded end of the range.
    setEdit("exfbEdit9", "15");
    setEdit("exfbEdit7", "1");
    trigger("jsexfb");
    QCOMPARE(rec_->last(), QString("总体阳性概率应大于0且小于1"));
    click("exfbqcButton3");
    QVERIFY(report().isEmpty());
    QVERIFY(form().w<QRadioButton>("exfbyblRadioButton1")->isChecked());

    // tab 3 by the keyboard
    tab("exfbPageControl1", 3);
    QCOMPARE(focused(), static_cast<QWidget*>(box("exfbEdit10")));
    typeChain({"100", "30", "120", "22"});
    // Rates 0.3 and 22/120 = 0.1833 with the pooled rate 52/220: z = 0.1167/0.0575 = 2.0281.
    expectInReport({"<tr><td>z</td><td>2.0281</td></tr>", "<tr><td>P(双侧)</td><td>0.0426</td></tr>",
                    "<tr><td>α=0.05</td><td>P<0.05</td></tr>"});
    QTest::keyClick(box("exfbEdit13"), Qt::Key_Up);
    QCOMPARE(focused(), static_cast<QWidget*>(box("exfbEdit12")));
    click("exfbqcButton4");
    QVERIFY(editText("exfbEdit10").isEmpty() && editText("exfbEdit13").isEmpty());
  }

  void poissonProbabilitiesAndRadios() {
    form().dkwz(1);
    trigger("bsfb");
    QCOMPARE(form().jbtj_mode, 5);
    QCOMPARE(form().statusText(0), QString("Poisson分布"));
    QCOMPARE(form().statusText(1),
             QString("Poisson分布主要用于描述在单位时间（空间）中稀有事件的发生数。"));
    QVERIFY(box("bsfbEdit1")->isEnabled());
    // The radio button decides which boxes can be used: the single box 1, or the pair 2 and 3. The
    // other choice is disabled.
    QVERIFY(!box("bsfbEdit2")->isEnabled() && !box("bsfbEdit3")->isEnabled());
    QCOMPARE(focused(), static_cast<QWidget*>(box("bsfbEdit1")));
    typeChain({"1"});
    // With mean 1, P(0) = 1/e = 0.3679. The table ends in an open row, 13~, instead of running on
    // without limit.
    expectInReport({"<tr><td>0</td><td>0.367879441171</td><td>0.367879441171</td>"
                    "<td>1.000000000000</td></tr>",
                    "<tr><td>13~</td>"});
    check("bsfbglRadioButton2", true);
    QVERIFY(!box("bsfbEdit1")->isEnabled());
    QVERIFY(box("bsfbEdit2")->isEnabled() && box("bsfbEdit3")->isEnabled());
    box("bsfbEdit2")->setFocus();
    // The product is 1000.2, too large a mean for this method, so the user is sent to the normal
    // distribution.
    typeChain({"0.5001", "2000"});
    QCOMPARE(rec_->last(), QString("请按正态分布计算，本方法不适用。"));
    QVERIFY(report().contains("<tr><td>13~</td>"));   // the previous report stays
    click("exfbqcButton5");
    QVERIFY(editText("bsfbEdit2").isEmpty() && editText("bsfbEdit3").isEmpty());
    QVERIFY(report().isEmpty());
  }

  void poissonIntervalReadsTheHiddenGrid() {
    trigger("bsfb");
    auto* grid = form().w<QTableWidget>("bsGrid1");
    QVERIFY(grid);
    QVERIFY(!grid->isVisible());
    // Row 0 is the heading and count n sits in row n+1, so 52 rows cover counts 0 to 50. Count 10
    // is read from row 11, whose lower limit at 0.95 is 4.7.
    QCOMPARE(grid->rowCount(), 52);
    QCOMPARE(grid->columnCount(), 5);
    QCOMPARE(grid->item(0, 0)->text(), QString("Possion"));
    QCOMPARE(grid->item(11, 1)->text(), QString("4.7"));
    QCOMPARE(grid->item(17, 1)->text(), QString("9.1"));
    tab("bsfbPageControl1", 1);
    QCOMPARE(focused(), static_cast<QWidget*>(box("bsfbEdit4")));
    typeChain({"10"});
    QCOMPARE(editText("bsfbEdit5"), QString("(4.7,18.4)"));
    QCOMPARE(form().w<QLabel>("bssmLabel1")->text(), QString("查表法"));
    // 51 is the first count past the grid, so the normal approximation takes over: 51 ±
    // 1.96*sqrt(51) = 51 ± 13.9972.
    setEdit("bsfbEdit4", "51");
    trigger("jsbsfb");
    QCOMPARE(editText("bsfbEdit5"), QString("(37.0028,64.9972)"));
    QCOMPARE(form().w<QLabel>("bssmLabel1")->text(), QString("正态近似法"));
    setEdit("bsfbEdit4", "-3");
    trigger("jsbsfb");
    QCOMPARE(rec_->last(), QString("总体均数不能为负数"));
    // the interval of other inputs is not left beside the new ones
    QCOMPARE(editText("bsfbEdit5"), QString());
    QVERIFY(form().w<QLabel>("bssmLabel1")->text().isEmpty());
    setCombo("bsfbComboBox1", "0.99");
    setEdit("bsfbEdit4", "10");
    trigger("jsbsfb");
    // Still the grid: the approximation at 0.99 would give about (1.9,18.1) for a count of 10.
    QCOMPARE(editText("bsfbEdit5"), QString("(3.7,21.3)"));
    click("exfbqcButton6");
    QCOMPARE(form().w<QComboBox>("bsfbComboBox1")->currentText(), QString("0.95"));
    QVERIFY(editText("bsfbEdit5").isEmpty());
    // Trimmed because a label holding only blanks also counts as cleared here.
    QVERIFY(form().w<QLabel>("bssmLabel1")->text().trimmed().isEmpty());
  }

  void poissonCountsByTheKeyboard() {
    trigger("bsfb");
    tab("bsfbPageControl1", 2);
    QCOMPARE(focused(), static_cast<QWidget*>(box("bsfbEdit6")));
    typeChain({"0.002", "10000", "30"});
    // Expected count 0.002*10000 = 20, so z = (30-20)/sqrt(20) = 2.2361.
    expectInReport({"<tr><td>z</td><td>2.2361</td></tr>", "<tr><td>P(双侧)</td><td>0.0253</td></tr>"});
    click("exfbqcButton7");
    QVERIFY(editText("bsfbEdit8").isEmpty());
    tab("bsfbPageControl1", 3);
    QCOMPARE(focused(), static_cast<QWidget*>(box("bsfbEdit9")));
    typeChain({"1", "5", "1", "5"});
    // Two equal samples, 5 events in 1 unit each, give no difference: z is 0 and P is 1.
    expectInReport({"<tr><td>z</td><td>0</td></tr>", "<tr><td>P(双侧)</td><td>1</td></tr>"});
    setEdit("bsfbEdit11", "0");
    trigger("jsbsfb");
    QCOMPARE(rec_->last(), QString("观察单位数应大于0"));
    click("bsfbqcButton8");
    QVERIFY(editText("bsfbEdit9").isEmpty() && editText("bsfbEdit12").isEmpty());
    QCOMPARE(focused(), static_cast<QWidget*>(box("bsfbEdit9")));
  }

  void exampleNoteGoesWithTheNextReport() {
    trigger("bsfb");
    form().env.example_note = "<p>例题</p>";
    setEdit("bsfbEdit1", "-1");
    trigger("jsbsfb");
    // A refused calculation must not use up the note; it waits for the next report that is really
    // written.
    QCOMPARE(form().env.example_note, std::string("<p>例题</p>"));
    setEdit("bsfbEdit1", "2");
    trigger("jsbsfb");
    QVERIFY(report().endsWith("</table><br><p>例题</p></table></body></html>"));
    // The report takes the note with it, so a later one does not repeat it.
    QVERIFY(form().env.example_note.empty());
  }
};

QTEST_MAIN(DistribUiTest)
#include "distrib_ui_test.moc"
