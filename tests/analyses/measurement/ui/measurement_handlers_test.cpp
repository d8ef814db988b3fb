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
#include <memory>

#include "app/ui/msgbox.h"
#include "app/ui/nav_chart.h"
#include "app/ui/tform1.h"

class MeasurementHandlersTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  std::unique_ptr<zmsg::Recorder> rec_;
  std::unique_ptr<TForm1> f_;

  TForm1& form() { return *f_; }
  void trigger(const char* name) {
    auto* a = form().w<QAction>(name);
    QVERIFY2(a, name);
    a->trigger();
  }
  void setEdit(const char* name, const QString& text) {
    auto* e = form().w<QLineEdit>(name);
    QVERIFY2(e, name);
    e->setText(text);
  }
  QString editText(const char* name) {
    auto* e = form().w<QLineEdit>(name);
    return e ? e->text() : QString("<missing>");
  }
  void fillColumn(int col, const QStringList& values, const QString& name = QString()) {
    if (!name.isEmpty()) form().setSheetCell(col, 1, name);
    for (int i = 0; i < values.size(); ++i) form().setSheetCell(col, i + 2, values[i]);
    form().tickColumn(col, true);
  }
  QString report() { return QString::fromStdString(form().currentReport()); }
  void expectInReport(const QStringList& rows) {
    const QString r = report();
    for (const auto& row : rows) QVERIFY2(r.contains(row), qPrintable("missing " + row));
  }

 private slots:
  void init() {
    QVERIFY(dir_.isValid());
    const QString ini = dir_.filePath("quobel.ini");
    QFile::remove(ini);
    QVERIFY(QFile::copy(QString(Z_SOURCE_DIR) + "/src/app/quobel.ini", ini));
    QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner);
    rec_ = std::make_unique<zmsg::Recorder>();
    f_ = std::make_unique<TForm1>(ini);
    form().show();
    form().env.dec = Decimals{};
    rec_->clear();
  }
  void cleanup() {
    f_.reset();
    rec_.reset();
  }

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
    setEdit("tjypzEdit1", "");
    trigger("jstjypz");
    QCOMPARE(rec_->last(), QString("请输入t值"));
    QCOMPARE(editText("tjypzEdit3"), QString("0.05"));   // kept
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
    // A refusal leaves the chart as it was.
    setEdit("psEdit1", "1");
    trigger("jspsfb");
    QCOMPARE(rec_->last(), QString("请输入组数"));
    QCOMPARE(form().tjtListChartSourcelabel1->count(), 5);
  }
};

QTEST_MAIN(MeasurementHandlersTest)
#include "measurement_handlers_test.moc"
