// The chi-square pages driven through the real main window offscreen: the
// three 2x2 input tabs, the Fisher page and the chi-square P calculator.
// Expected numbers: R (see tests/analyses/counts/*_test.cpp for the calls).
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <memory>

#include "app/ui/msgbox.h"
#include "app/ui/tform1.h"
#include "support/window_fixture.h"

class CountsUiTest : public WindowFixture {
  Q_OBJECT

 private:
  void type(const std::vector<std::pair<const char*, const char*>>& v) {
    for (const auto& [n, t] : v) {
      QVERIFY2(box(n), n);
      box(n)->setText(t);
    }
  }

 private slots:
  void init() { openWindow(Decimals{4, 4, 2}, true); }
  void cleanup() { closeWindow(); }

  void cellsTabByEnterKey() {
    form().dkwz(2);
    trigger("sgb");
    type({{"sgbgsEdit1", "12"}, {"sgbgsEdit2", "8"}, {"sgbgsEdit4", "5"}, {"sgbgsEdit5", "15"}});
    box("sgbgsEdit5")->setFocus();
    QTest::keyClick(box("sgbgsEdit5"), Qt::Key_Return);
    QCOMPARE(rec_->count(), 0);
    QCOMPARE(box("sgbgsEdit9")->text(), QString("40"));
    QCOMPARE(box("sgbgsEdit7")->text(), QString("17"));
    const QString r = viewerText();
    for (const char* s : {"5.0128", "3.6829", "Ta=8.5", "0.0536", "0.0268", "1.1656-17.3729"})
      QVERIFY2(r.contains(s), s);
    QVERIFY(r.indexOf("5.0128") < r.indexOf("3.6829"));   // plain first
    // clear button
    form().w<QPushButton>("qcsgbgsbutton1")->click();
    QVERIFY(box("sgbgsEdit1")->text().isEmpty());
    QVERIFY(box("sgbgsEdit9")->text().isEmpty());
    QVERIFY(viewerText().isEmpty());
  }

  void cellsTabRefusals() {
    form().dkwz(2);
    trigger("sgb");
    type({{"sgbgsEdit1", "0"}, {"sgbgsEdit2", "0"}, {"sgbgsEdit4", "0"}, {"sgbgsEdit5", "0"}});
    trigger("jssgbgs");
    QCOMPARE(rec_->last(), QString("四格表的数值不能全为0"));
    QVERIFY(viewerText().isEmpty());
    type({{"sgbgsEdit1", "-2"}});
    trigger("jssgbgs");
    QCOMPARE(rec_->last(), QString("四格表的数值不能为负数"));
  }

  // A cells box that holds no number computes nothing and leaves the report
  // of the last calculation in the viewer.
  void cellsTabBadBoxKeepsReport() {
    form().dkwz(2);
    trigger("sgb");
    type({{"sgbgsEdit1", "12"}, {"sgbgsEdit2", "8"}, {"sgbgsEdit4", "5"}, {"sgbgsEdit5", "15"}});
    trigger("jssgbgs");
    const QString before = viewerText();
    QVERIFY(before.contains("5.0128"));
    for (const char* bad : {"x", "", "1e"}) {
      type({{"sgbgsEdit2", bad}});
      trigger("jssgbgs");
      QCOMPARE(viewerText(), before);
    }
    // cells that are numbers but refused: the viewer is emptied for the message
    type({{"sgbgsEdit1", "-1"}, {"sgbgsEdit2", "8"}});
    trigger("jssgbgs");
    QCOMPARE(rec_->last(), QString("四格表的数值不能为负数"));
    QVERIFY(viewerText().isEmpty());
  }

  void eventAndRateTabs() {
    form().dkwz(2);
    trigger("sgb");
    form().w<QTabWidget>("kfPageControl1")->setCurrentIndex(1);
    type({{"fssgsEdit1", "50"}, {"fssgsEdit2", "20"}, {"fssgsEdit4", "40"}, {"fssgsEdit5", "10"}});
    trigger("jsfssgs");
    QCOMPARE(box("fssgsEdit3")->text(), QString("30"));
    QCOMPARE(box("fssgsEdit9")->text(), QString("60"));
    QVERIFY(viewerText().contains("2.25"));
    type({{"fssgsEdit2", "51"}});
    trigger("jsfssgs");
    QCOMPARE(rec_->last(), QString("发生数大于样本数"));
    QVERIFY(viewerText().isEmpty());

    form().w<QTabWidget>("kfPageControl1")->setCurrentIndex(2);
    type({{"fslgsEdit1", "25"}, {"fslgsEdit2", "50"}, {"fslgsEdit5", "30"}, {"fslgsEdit6", "10"}});
    trigger("jsfslgs");
    QCOMPARE(box("fslgsEdit3")->text(), QString("13"));
    QCOMPARE(box("fslgsEdit8")->text(), QString("27"));
    QVERIFY(viewerText().contains("11.6611"));
    type({{"fslgsEdit6", "101"}});
    trigger("jsfslgs");
    QCOMPARE(rec_->last(), QString("发生率大于100"));
  }

  void fisherPage() {
    form().dkwz(2);
    trigger("qqgl");
    type({{"fisherEdit1", "19"}, {"fisherEdit2", "1"}, {"fisherEdit4", "14"}, {"fisherEdit5", "6"}});
    trigger("jszjgl");
    QCOMPARE(rec_->count(), 0);
    QVERIFY(viewerText().contains("0.0915"));
    QVERIFY(viewerText().contains("0.0457"));
    QCOMPARE(box("fisherEdit9")->text(), QString("40"));
    type({{"fisherEdit2", "x"}});
    trigger("jszjgl");
    QCOMPARE(rec_->last(), QString("请输入有效整数"));
    QCOMPARE(box("fisherEdit9")->text(), QString("40"));   // margins keep their texts
    form().w<QPushButton>("qcfisherbutton1")->click();
    QVERIFY(box("fisherEdit1")->text().isEmpty());
    QVERIFY(box("fisherEdit9")->text().isEmpty());
  }

  // Typed key by key as a user would: Enter walks the boxes and computes in
  // the last one.
  void typedWithTheKeyboard() {
    QTest::mouseClick(form().w<QAbstractButton>("kfjyButton1"), Qt::LeftButton);
    trigger("sgb");
    QLineEdit* e = box("sgbgsEdit1");
    e->setFocus();
    for (const char* v : {"1", "9", "11", "3"}) {
      QWidget* at = QApplication::focusWidget();
      QVERIFY(at);
      QTest::keyClicks(at, v);
      QTest::keyClick(at, Qt::Key_Return);
    }
    // n = 24 < 40: Fisher advice, no chi-square statistic; focus back in the first box
    QCOMPARE(rec_->count(), 0);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(box("sgbgsEdit1")));
    QString r = viewerText();
    for (const char* s : {"n=24，n<40", "请使用Fisher精确检验法检验", "0.0028", "0.0014", "0.0303",
                          "0.0027-0.3437"})
      QVERIFY2(r.contains(s), s);
    QVERIFY(!r.contains("卡方值"));

    // Fisher page: Enter in the last box computes; the page then focuses its first box
    trigger("qqgl");
    box("fisherEdit1")->setFocus();
    for (const char* v : {"12", "8", "5", "15"}) {
      QWidget* at = QApplication::focusWidget();
      QTest::keyClicks(at, v);
      QTest::keyClick(at, Qt::Key_Return);
    }
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(box("fisherEdit1")));
    r = viewerText();
    QVERIFY(r.contains("Fisher精确检验"));
    QVERIFY(r.indexOf("0.0536") < r.indexOf("0.0268"));   // two-sided row first
    QCOMPARE(box("fisherEdit3")->text(), QString("20"));
    QCOMPARE(box("fisherEdit7")->text(), QString("17"));
    // N = 1016: the refusal line, margins written
    type({{"fisherEdit1", "988"}});
    trigger("jszjgl");
    QVERIFY(viewerText().contains("Fisher‘s不适合样本量大的计算"));
    QCOMPARE(box("fisherEdit9")->text(), QString("1016"));
    type({{"fisherEdit1", "-3"}});
    trigger("jszjgl");
    QCOMPARE(rec_->last(), QString("四格表的数值不能为负数"));

    // chi-square P: Enter in the degrees of freedom computes
    rec_->clear();
    trigger("pzjsq");
    box("kfpzEdit1")->setFocus();
    QTest::keyClicks(box("kfpzEdit1"), "5.0128");
    QTest::keyClick(box("kfpzEdit1"), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(box("kfpzEdit2")));
    QTest::keyClicks(box("kfpzEdit2"), "1");
    QTest::keyClick(box("kfpzEdit2"), Qt::Key_Return);
    QCOMPARE(box("kfpzEdit3")->text(), QString("0.0252"));
    QCOMPARE(rec_->count(), 0);
  }

  void chiSquareP() {
    form().dkwz(2);
    trigger("pzjsq");
    type({{"kfpzEdit1", "3.841459"}, {"kfpzEdit2", "1"}});
    trigger("jskfpz");
    QCOMPARE(box("kfpzEdit3")->text(), QString("0.05"));
    type({{"kfpzEdit1", "-1"}});
    trigger("jskfpz");
    QCOMPARE(rec_->last(), QString("卡方值不能为负数"));
    QCOMPARE(box("kfpzEdit3")->text(), QString());   // never the P of other inputs
    type({{"kfpzEdit1", ""}, {"kfpzEdit2", "0"}});
    rec_->clear();
    trigger("jskfpz");
    QCOMPARE(rec_->texts, QStringList{"请输入卡方值"});
  }
};

QTEST_MAIN(CountsUiTest)
#include "counts_ui_test.moc"
