// The compute handlers of the basic-statistics, t-test and Z-test modules,
// driven through the real main window offscreen.  Expected numbers as in the
// core tests (R: t.test, 2*pt, 2*pnorm).
#include <QAction>
#include <QBarSeries>
#include <QBarSet>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QChartView>
#include <QValueAxis>
#include <cmath>
#include <functional>
#include <memory>

#include "analyses/measurement/descriptive.h"
#include "analyses/measurement/normality.h"
#include "app/core/analysis.h"
#include "app/ui/msgbox.h"
#include "app/ui/nav_chart.h"
#include "app/ui/tform1.h"
#include "support/window_fixture.h"

class MeasurementHandlersTest : public WindowFixture {
  Q_OBJECT

 private:

 private slots:
  void init() { openWindow(); }
  void cleanup() { closeWindow(); }

  // t tests on the sheet: sub-procedure, columns, compute, report rows.
  void sheetTTests_data() {
    QTest::addColumn<QString>("sub");
    QTest::addColumn<QString>("mu");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("independent") << "dlybtjy" << ""
                                 << QStringList{"<tr><td>t</td><td colspan=\"2\">-2.2156</td></tr>",
                                                "<tr><td>t'</td><td colspan=\"2\">-2.3764</td></tr>",
                                                "<tr><td>&nbsp;</td><td>甲</td><td>C2</td></tr>"};
    // Rows where either column is empty are skipped: 5 complete pairs of the
    // worked paired example remain.
    QTest::newRow("paired") << "pdybtjy" << ""
                            << QStringList{"<tr><td>样本量</td><td>5</td><td>5</td></tr>"};
    QTest::newRow("one_sample") << "dybtjyyszl" << "5"
                                << QStringList{"<tr><td>总体均数μ</td><td>5</td><td>5</td></tr>"};
  }
  void sheetTTests() {
    QFETCH(QString, sub);
    QFETCH(QString, mu);
    QFETCH(QStringList, rows);
    form().dkwz(3);
    trigger(sub.toUtf8().constData());
    fillColumn(1, {"1", "2", "3", "4", "5"}, "甲");
    fillColumn(2, {"2", "4", "6", "8", "10", "12"});
    setEdit("tjyEdit1", mu);
    trigger("jstjy");
    QCOMPARE(rec_->count(), 0);
    expectInReport(rows);
    QCOMPARE(form().jgPageControl1->currentIndex(), 0);
  }

  void sheetTTestRefusals() {
    form().dkwz(3);
    trigger("dlybtjy");
    form().setSheetCell(5, 2, "7");   // one number only: no usable column
    form().tickColumn(5, true);
    form().tickColumn(1, false);
    form().tickColumn(2, false);
    trigger("jstjy");
    QCOMPARE(rec_->last(), QString("请选择计算列"));
    fillColumn(1, {"3", "3", "3"});
    fillColumn(2, {"4", "4"});
    trigger("jstjy");
    QCOMPARE(rec_->last(), QString("标准差=0,不能计算t检验。"));
    QVERIFY(report().isEmpty());
  }

  void typedTTest() {
    form().dkwz(3);
    trigger("dybtjy");
    setEdit("tjydybEdit1", "10");
    setEdit("tjydybEdit2", "25");
    setEdit("tjydybEdit3", "12");
    setEdit("tjydybEdit4", "5");
    trigger("jsdybtjy");
    QCOMPARE(rec_->count(), 0);
    expectInReport({"<tr><td>t</td><td>2</td></tr>", "<tr><td>P(双侧)</td><td>0.0569</td></tr>"});
    setEdit("tjydybEdit2", "1");
    trigger("jsdybtjy");
    QCOMPARE(rec_->last(), QString("样本量不能小于2"));
    QVERIFY(report().isEmpty());
    form().w<QAbstractButton>("dybtjyButton2")->click();
    QCOMPARE(editText("tjydybEdit1"), QString());
    QCOMPARE(editText("tjydybEdit4"), QString());
  }

  void tToP() {
    form().dkwz(3);
    trigger("tjypz");
    setEdit("tjypzEdit1", "-2.064");
    setEdit("tjypzEdit2", "24");
    trigger("jstjypz");
    QCOMPARE(editText("tjypzEdit3"), QString("0.05"));
    // Every refusal empties the P box: it never shows the P of other inputs.
    struct {
      const char* t;
      const char* df;
      const char* message;
    } refusals[] = {{"", "24", "请输入t值"}, {"2", "0", "自由度不能小于1"}, {"2", "x", "请输入自由度"}};
    for (const auto& r : refusals) {
      setEdit("tjypzEdit1", "-2.064");
      setEdit("tjypzEdit2", "24");
      trigger("jstjypz");
      QCOMPARE(editText("tjypzEdit3"), QString("0.05"));
      setEdit("tjypzEdit1", r.t);
      setEdit("tjypzEdit2", r.df);
      trigger("jstjypz");
      QCOMPARE(rec_->last(), QString(r.message));
      QCOMPARE(editText("tjypzEdit3"), QString());
    }
    form().w<QAbstractButton>("dybtjyButton4")->click();
    QCOMPARE(editText("tjypzEdit2"), QString());
    QCOMPARE(editText("tjypzEdit3"), QString());
  }

  void sheetZTests() {
    form().dkwz(4);
    trigger("dybyszlzjy");
    fillColumn(1, {"5.1", "4.9", "5.6", "5.8", "6.0", "5.4"});
    form().tickColumn(2, false);
    setEdit("zjyEdit1", "5");
    setEdit("zjyEdit2", "0.4");
    trigger("jszjy");
    QCOMPARE(rec_->count(), 0);
    expectInReport({"<tr><td>z</td><td>2.8577</td></tr>", "<tr><td>P(双侧)</td><td>0.0043</td></tr>"});
    trigger("dlybyszlzjy");
    trigger("jszjy");
    QCOMPARE(rec_->last(), QString("请选择两个计算列"));
    // Worked example: 1..5 against 2, 4, ..., 12 (R: z = -2.376354,
    // 2*pnorm(-2.376354) = 0.017485), with the small-sample warning.
    for (int r = 2; r <= 7; ++r) form().setSheetCell(1, r, "");
    fillColumn(1, {"1", "2", "3", "4", "5"});
    fillColumn(2, {"2", "4", "6", "8", "10", "12"});
    const int before = rec_->count();
    trigger("jszjy");
    QCOMPARE(rec_->count(), before);
    expectInReport({"样本数较少请参考t检验", "<tr><td>z</td><td colspan=\"2\">-2.3764</td></tr>",
                    "<tr><td>P(双侧)</td><td colspan=\"2\">0.0175</td></tr>",
                    "<tr><td>α=0.05</td><td colspan=\"2\">P<0.05</td></tr>"});
  }

  void typedZTests() {
    form().dkwz(4);
    trigger("dlybzjy");
    const char* boxes[] = {"zjydlybEdit1", "zjydlybEdit2", "zjydlybEdit3",
                           "zjydlybEdit4", "zjydlybEdit5", "zjydlybEdit6"};
    const char* values[] = {"50", "10", "5", "50", "12", "5"};
    for (int i = 0; i < 6; ++i) setEdit(boxes[i], values[i]);
    trigger("jsdlybzjy");
    expectInReport({"<tr><td>z</td><td colspan=\"2\">-2</td></tr>",
                    "<tr><td>P(双侧)</td><td colspan=\"2\">0.0455</td></tr>"});
    form().w<QAbstractButton>("dlybzjyButton2")->click();
    QCOMPARE(editText("zjydlybEdit6"), QString());
    QVERIFY(report().isEmpty());
    trigger("dybzjy");
    setEdit("zjydybEdit1", "100");
    setEdit("zjydybEdit2", "-15");
    setEdit("zjydybEdit3", "36");
    setEdit("zjydybEdit4", "105");
    trigger("jsdybzjy");
    QCOMPARE(rec_->last(), QString("标准差不能为负数"));
  }

  void descriptiveAndNormality() {
    form().dkwz(1);
    trigger("tjljbtj");
    fillColumn(1, {"2", "4", "4", "5"}, "体重");
    form().tickColumn(2, false);
    form().w<QCheckBox>("mszsCheckBox1")->setChecked(false);
    trigger("jsjbtjl");
    expectInReport({"<tr><td>&nbsp;</td><td>体重</td></tr>", "<tr><td>平均数</td><td>3.75</td></tr>"});
    QVERIFY(!report().contains("众数"));
    trigger("ztfbjbtj");
    trigger("jsztfb");
    expectInReport({"<tr><td colspan=\"2\">正态分布</td></tr>", "<tr><td>样本量</td><td>4</td></tr>"});
    form().setSheetCell(1, 5, "");
    trigger("jsztfb");
    QCOMPARE(rec_->last(), QString("请输入4行以上数据"));
  }

  // The descriptive statistics and the normality check of many values are
  // worked out on a thread of their own: the click returns before the report
  // comes, and the report that comes is the one the analysis writes at once
  // from the same columns and names, the result tab in front.
  void manyValuesComeFromAThreadOfTheirOwn() {
    form().dkwz(1);
    const int rows = 40000;   // three columns: 120,000 values
    for (int c = 1; c <= 3; ++c) {
      QStringList v;
      for (int i = 0; i < rows; ++i)
        v << QString::number(20 + 2 * c + (i * (7 + c)) % 97 * 0.1 + (i % 13) * 0.01, 'f', 2);
      fillColumn(c, v, QString("组%1").arg(c));
    }
    const std::vector<std::string> names = {"组1", "组2", "组3"};
    struct Case {
      const char* page;
      const char* compute;
      std::function<AnalysisResult()> direct;
    };
    const Case cases[] = {
        {"tjljbtj", "jsjbtjl", [&] { return descriptiveStats(form().grid3toarr(1), names, {}, form().env); }},
        {"ztfbjbtj", "jsztfb", [&] { return normalityCheck(form().grid3toarr(1), names, {}, form().env); }},
    };
    for (const char* name : {"msjbCheckBox1", "mszxqjCheckBox1", "msjwjzCheckBox1", "msjcCheckBox1", "msbzwCheckBox1",
                             "msbyxsCheckBox1", "mszwsCheckBox1", "mssfwCheckBox1", "mszsCheckBox1", "mszybCheckBox1",
                             "ztpdCheckBox1", "ztfdCheckBox1", "ztjfCheckBox1"})
      check(name, true);
    for (const Case& c : cases) {
      trigger(c.page);
      onlyTicked({1, 2, 3});
      form().jgPageControl1->setCurrentIndex(1);
      trigger(c.compute);
      QVERIFY2(form().delivery().isArriving(), c.page);
      QTRY_VERIFY_WITH_TIMEOUT(!form().delivery().isArriving(), 60000);
      QVERIFY2(rec_->count() == 0, qPrintable(rec_->last()));
      const AnalysisResult direct = c.direct();
      QVERIFY2(direct.ok, c.page);
      QVERIFY2(report().toStdString() == direct.html, c.page);
      QVERIFY(report().contains("组3"));
      QCOMPARE(form().jgPageControl1->currentIndex(), 0);
    }
  }

  void frequencyChart() {
    form().dkwz(1);
    trigger("psfbjbtj");
    QStringList v;
    for (int i = 1; i <= 10; ++i) v << QString::number(i);
    fillColumn(1, v);
    form().tickColumn(2, false);
    setEdit("psEdit1", "5");
    form().w<QRadioButton>("psRadioButton1")->setChecked(true);
    form().w<QRadioButton>("psRadioButton4")->setChecked(true);
    form().jgPageControl1->setCurrentIndex(1);
    trigger("jspsfb");
    QCOMPARE(rec_->count(), 0);
    expectInReport({"<tr><td>8.2～10</td><td>9.1</td><td>2</td><td>10</td><td>20</td><td>100</td></tr>"});
    QCOMPARE(form().jgPageControl1->currentIndex(), 1);   // the chart tab stays in front
    QVERIFY(form().tabMarked(0));
    auto* bars = form().jgChart1BarSeries1;
    QCOMPARE(bars->count(), 1);
    QCOMPARE(bars->barSets().front()->count(), 5);
    QCOMPARE(bars->barSets().front()->at(4), 20.0);   // percentages
    QVERIFY(bars->isVisible());
    QCOMPARE(form().tjtListChartSourcelabel1->count(), 5);
    QCOMPARE(form().tjtListChartSourcelabel1->item(4).text, QString("8.2～10"));
    QVERIFY(!form().w<QCheckBox>("tjttxtCheckBox3")->isChecked());
    // The count axis has round ticks from 0 over the tallest bar.
    QValueAxis* ay = nullptr;
    for (QAbstractAxis* a : form().jgChart1->chart()->axes(Qt::Vertical))
      if (a->objectName() == "jgChart1LeftAxis") ay = qobject_cast<QValueAxis*>(a);
    QVERIFY(ay);
    QCOMPARE(ay->min(), 0.0);
    QVERIFY(ay->max() >= 20.0 && ay->max() == std::floor(ay->max()));
    // A refusal leaves the chart as it was.
    setEdit("psEdit1", "1");
    trigger("jspsfb");
    QCOMPARE(rec_->last(), QString("请输入组数"));
    QCOMPARE(form().tjtListChartSourcelabel1->count(), 5);
  }
  // Paired t on decimal data typed into the sheet: equal differences (all
  // 0.1) are refused, one more pair gives t = 5 (R: t.test(c(1.1,2.2,3.3,4.5),
  // c(1.0,2.1,3.2,4.3), paired=TRUE): t=5, P=0.015392).
  void pairedDecimalSession() {
    form().dkwz(3);
    trigger("pdybtjy");
    fillColumn(1, {"1.1", "2.2", "3.3"}, "治疗前");
    fillColumn(2, {"1.0", "2.1", "3.2"}, "治疗后");
    trigger("jstjy");
    QCOMPARE(rec_->last(), QString("两列不能完全相同。"));
    QVERIFY(report().isEmpty());
    form().setSheetCell(1, 5, "4.5");
    form().setSheetCell(2, 5, "4.3");
    form().setSheetCell(2, 6, "9");   // no partner in the first column: skipped
    const int before = rec_->count();
    trigger("jstjy");
    QCOMPARE(rec_->count(), before);
    expectInReport({"<tr><td>&nbsp;</td><td>治疗前</td><td>治疗后</td></tr>",
                    "<tr><td>样本量</td><td>4</td><td>4</td></tr>",
                    "<tr><td>t</td><td colspan=\"2\">5</td></tr>",
                    "<tr><td>P(双侧)</td><td colspan=\"2\">0.0154</td></tr>",
                    "<tr><td>α=0.05</td><td colspan=\"2\">P<0.05</td></tr>",
                    "<tr><td>α=0.01</td><td colspan=\"2\">P>0.01</td></tr>"});
  }

  // Frequency by class width: typing the width selects its radio button;
  // 0.1 .. 1.0 by 0.1 puts one value in each of the first eight classes and
  // two in the closed last class.
  void frequencyByWidthSession() {
    form().dkwz(1);
    trigger("psfbjbtj");
    QStringList v;
    for (int i = 1; i <= 10; ++i) v << (i < 10 ? QString("0.%1").arg(i) : QString("1.0"));
    fillColumn(1, v, "浓度");
    form().tickColumn(2, false);
    auto* width = form().w<QLineEdit>("psEdit2");
    QVERIFY(width);
    QTest::keyClicks(width, "0.1");
    QVERIFY(form().w<QRadioButton>("psRadioButton2")->isChecked());
    form().w<QCheckBox>("psCheckBox1")->setChecked(true);
    trigger("jspsfb");
    QCOMPARE(rec_->count(), 0);
    expectInReport({"<tr><td colspan=\"6\">频数分布表(浓度)</td></tr>",
                    "<tr><td>0.1～</td><td>0.15</td><td>1</td><td>1</td><td>10</td><td>10</td></tr>",
                    "<tr><td>0.8～</td><td>0.85</td><td>1</td><td>8</td><td>10</td><td>80</td></tr>",
                    "<tr><td>0.9～1</td><td>0.95</td><td>2</td><td>10</td><td>20</td><td>100</td></tr>",
                    "<tr><td colspan=\"5\">标准差计算表(浓度)</td></tr>",
                    "<tr><td>0.9～1</td><td>0.95</td><td>2</td><td>1.9</td><td>1.81</td></tr>",
                    "已生成统计图，可以从统计图-条形图修改颜色属性。"});
    auto* bars = form().jgChart1BarSeries1;
    QCOMPARE(bars->barSets().front()->count(), 9);
    QCOMPARE(bars->barSets().front()->at(0), 1.0);
    QCOMPARE(bars->barSets().front()->at(8), 2.0);
    // A width so small that it would make millions of classes is refused.
    width->setText("0.0000001");
    trigger("jspsfb");
    QCOMPARE(rec_->last(), QString("组距过小，组数不能超过1000"));
  }

  // Descriptive statistics of two columns of different lengths with all
  // boxes ticked, and a column whose mean is zero.
  // R: x <- c(2,4,4,5): mean 3.75, sd 1.258306, cv 33.55484, var 1.583333;
  // pooled with c(-0.1,-0.2,0.3): 7 values, sum 15, mean 2.142857.
  void descriptiveSession() {
    form().dkwz(1);
    trigger("tjljbtj");
    fillColumn(1, {"2", "4", "4", "5"}, "体重");
    fillColumn(3, {"-0.1", "-0.2", "0.3"});
    form().tickColumn(2, false);
    trigger("jsjbtjl");
    QCOMPARE(rec_->count(), 0);
    expectInReport({"<tr><td colspan=\"3\">描述性统计量</td></tr>",
                    "<tr><td>&nbsp;</td><td>体重</td><td>C3</td></tr>",
                    "<tr><td>样本量</td><td>4</td><td>3</td></tr>",
                    "<tr><td>方差</td><td>1.58</td><td>0.07</td></tr>",
                    "<tr><td>变异系数</td><td>33.55</td><td>-</td></tr>",
                    "<tr><td>众数</td><td>4,个数2</td><td></td></tr>",
                    "<tr><td>总样本量</td><td colspan=\"2\">7</td></tr>",
                    "<tr><td>总平均数</td><td colspan=\"2\">2.14</td></tr>"});
    // Nothing ticked holds two numbers: the message, and the viewer stays empty.
    form().tickColumn(1, false);
    form().tickColumn(3, false);
    trigger("jsjbtjl");
    QCOMPARE(rec_->last(), QString("请选择计算列"));
    QVERIFY(report().isEmpty());
  }

  // Normality without the test section; one-sample Z without sigma.
  void normalityAndZWithoutSigma() {
    form().dkwz(1);
    trigger("ztfbjbtj");
    fillColumn(1, {"5.1", "4.9", "5.6", "5.8", "6.0", "5.4"});
    form().tickColumn(2, false);
    form().w<QCheckBox>("ztjfCheckBox1")->setChecked(false);
    trigger("jsztfb");
    QVERIFY(report().contains("偏度系数"));
    QVERIFY(!report().contains("矩法正态检验"));
    form().dkwz(4);
    trigger("dybyszlzjy");
    setEdit("zjyEdit1", "5");
    setEdit("zjyEdit2", "");
    trigger("jszjy");
    expectInReport({"<tr><td>总体标准差σ</td><td>-</td></tr>",
                    "<tr><td>z</td><td>小样本建议使用t检验<br>t=2.7351</td></tr>"});
    QVERIFY(!report().contains("P(双侧)"));
  }
};

QTEST_MAIN(MeasurementHandlersTest)
#include "measurement_handlers_test.moc"
