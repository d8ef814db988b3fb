// Correlation and simple regression driven through the real main window
// offscreen.  Expected numbers: R (cor, cor.test, lm, confint; see
// tests/analyses/relations/*_test.cpp).
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <memory>

#include "app/ui/msgbox.h"
#include "app/ui/tform1.h"
#include "support/window_fixture.h"

class RelationsUiTest : public WindowFixture {
  Q_OBJECT

 private:
  void fill(int col, const QString& title, const QStringList& values) {
    form().setSheetCell(col, 1, title);
    for (int i = 0; i < values.size(); ++i) form().setSheetCell(col, i + 2, values[i]);
    form().tickColumn(col, true);
  }
  void fillHeightForearm() {
    fill(1, "身高", {"170", "173", "160", "155", "173", "188", "178", "183", "180", "165", "166"});
    fill(2, "前臂长", {"47", "42", "44", "41", "47", "50", "47", "46", "49", "43", "44"});
  }

 private slots:
  void init() { openWindow(Decimals{4, 4, 2}, true); }
  void cleanup() { closeWindow(); }

  void pearsonSpearmanKendall() {
    fillHeightForearm();
    form().dkwz(11);
    struct {
      const char* sel;
      const char* coef;
      const char* p;
    } rows[] = {{"perxxg", "0.8009", "0.0031"}, {"spermxg", "0.7466", "0.0083"},
                {"kderxg", "0.6098", "0.009"}};
    for (const auto& r : rows) {
      trigger(r.sel);
      trigger("jsxgfx");
      QCOMPARE(rec_->count(), 0);
      const QString t = viewerText();
      QVERIFY2(t.contains(r.coef), r.sel);
      QVERIFY2(t.contains(r.p), r.sel);
      QVERIFY(t.contains("X:身高"));
    }
    form().w<QCheckBox>("xgfxCheckBox1")->setChecked(true);
    trigger("perxxg");
    trigger("jsxgfx");
    QVERIFY(viewerText().contains("X:前臂长"));
    QVERIFY(viewerText().contains("0.8009"));
  }

  void correlationRefusals() {
    form().dkwz(11);
    trigger("perxxg");
    // nothing usable: silent
    trigger("jsxgfx");
    QCOMPARE(rec_->count(), 0);
    QVERIFY(viewerText().isEmpty());
    fill(1, "", {"1", "2", "3"});
    fill(2, "", {"4", "4", "4"});
    trigger("jsxgfx");
    QCOMPARE(rec_->last(), QString("标准差=0,不能计算相关系数。"));
    fill(2, "", {"4", "5", "6", "7"});
    trigger("jsxgfx");
    QCOMPARE(rec_->last(), QString("两列数值数量不相同"));
    QVERIFY(viewerText().isEmpty());
  }

  // Chosen from the module button and the menu actions; data typed into the
  // sheet; the compute button on the option page.
  void correlationFromItsPage() {
    QTest::mouseClick(form().w<QAbstractButton>("xgfxButton1"), Qt::LeftButton);
    trigger("kderxg");
    fill(3, "", {"1", "2", "3", "4", "5", "6", "7", "8"});
    fill(4, "", {"9.1", "7.9", "8.2", "6.0", "5.5", "5.9", "3.1", "2.2"});
    QTest::mouseClick(form().w<QAbstractButton>("jsxgfxButton1"), Qt::LeftButton);
    QCOMPARE(rec_->count(), 0);
    QString t = viewerText();
    for (const char* s : {"Kendall相关分析", "X:变量C3", "Y:变量C4", "-0.8571", "0.003",
                          "P<0.05(有显著性相关关系)"})
      QVERIFY2(t.contains(s), s);
    QVERIFY(!t.contains("置信区间"));
    // two pairs: no P value, no verdict, no interval
    form().tickColumn(3, false);
    form().tickColumn(4, false);
    fill(5, "", {"1", "2"});
    fill(6, "", {"3", "5"});
    trigger("perxxg");
    QTest::mouseClick(form().w<QAbstractButton>("jsxgfxButton1"), Qt::LeftButton);
    t = viewerText();
    QVERIFY2(t.contains("置信区间(-,-)"), qPrintable(t));
    QVERIFY(!t.contains("显著性相关关系"));
  }

  void simpleRegression() {
    const QStringList bmi = {"32.06", "31.20", "30.04", "28.93", "28.41", "27.43", "26.35",
                             "25.88", "25.20", "24.84", "24.11", "23.89", "23.23", "22.43",
                             "22.03", "21.72", "21.11", "20.72", "20.03", "19.68"};
    const QStringList lsm = {"8.37", "8.47", "7.37", "7.90", "8.10", "7.00", "5.80",
                             "5.33", "7.00", "5.80", "7.43", "4.67", "5.50", "6.30",
                             "6.20", "4.31", "5.00", "3.90", "5.13", "6.00"};
    fill(1, "BMI", bmi);
    fill(2, "LSM", lsm);
    form().dkwz(10);
    trigger("yyxxhg");
    trigger("jshgfx");
    QCOMPARE(rec_->count(), 0);
    const QString t = viewerText();
    for (const char* s : {"Y=-1.0159+0.2922X", "31.5854", "5.6201", "(0.183,0.4014)", "0.637"})
      QVERIFY2(t.contains(s), s);
    // a perfect line is refused with a message
    fill(2, "LSM", {"3", "5", "7", "9", "11", "13", "15", "17", "19", "21", "23", "25", "27", "29",
                    "31", "33", "35", "37", "39", "41"});
    fill(1, "BMI", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14",
                    "15", "16", "17", "18", "19", "20"});
    trigger("jshgfx");
    QCOMPARE(rec_->last(), QString("所有数据点都在回归直线上(残差为0)，不能进行回归方程的假设检验。"));
    QVERIFY(viewerText().isEmpty());
    // a falling line whose slope rounds to 0: "Y=10+0X"
    form().setSheetCell(1, 1, "");
    form().setSheetCell(2, 1, "");
    for (int row = 2; row <= 21; ++row) {
      form().setSheetCell(1, row, "");
      form().setSheetCell(2, row, "");
    }
    fill(1, "", {"1", "2", "3", "4", "5", "6"});
    fill(2, "", {"10.00003", "10.00001", "10.00002", "10.00000", "10.00001", "9.99999"});
    QTest::mouseClick(form().w<QAbstractButton>("jshgfcButton1"), Qt::LeftButton);
    const QString u = viewerText();
    QVERIFY2(u.contains("Y=10+0X"), qPrintable(u));
    QVERIFY(u.contains("-2.9938"));
  }
};

QTEST_MAIN(RelationsUiTest)
#include "relations_ui_test.moc"
