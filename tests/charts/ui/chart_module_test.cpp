// The chart module and the shared chart driven through the main window
// offscreen, as a user does: choose a kind, fill columns, press "生成",
// change options, copy and save.
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBoxPlotSeries>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QLegend>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QRadioButton>
#include <QScatterSeries>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QValueAxis>
#include <QXmlStreamReader>

#include "app/ui/nav_chart.h"
#include "charts/ui/chart_dialogs.h"
#include "charts/ui/chart_render.h"
#include "app/ui/sheet_model.h"
#include "charts/ui/chart_texts.h"
#include "support/window_fixture.h"

class ChartModuleTest : public WindowFixture {
  Q_OBJECT

  const chart::ChartModel& model() { return form().jgChart1Model; }
  QChart* qchart() { return form().jgChart1->chart(); }

  // Saves a picture of the window when Z_CHART_SHOTS names a folder.
  void shot(const char* name) {
    const QString dir = qEnvironmentVariable("Z_CHART_SHOTS");
    if (dir.isEmpty()) return;
    QCoreApplication::processEvents();
    form().grab().save(dir + "/" + name + ".png");
  }
  int visibleSeries() {
    int n = 0;
    for (QAbstractSeries* s : qchart()->series()) n += s->isVisible();
    return n;
  }
  void chooseKind(const char* action) {
    form().dkwz(31);
    trigger(action);
  }
  // Three columns of data with names, the first two ticked.
  void fillThree() {
    fillColumn(1, {"12", "15", "11", "18", "14", "16"}, "男");
    fillColumn(2, {"10", "13", "9", "12", "17"}, "女");
    fillColumn(3, {"一月", "二月", "三月", "四月", "五月", "六月"}, "月份");
    form().tickColumn(3, false);
  }
  void answerColour(const QColor& c) {
    chartdlg::hooks().pickColour = [c](QWidget*, const QColor&) { return std::optional<QColor>(c); };
  }

 private slots:
  void init() {
    openWindow();
    form().resize(1280, 800);
  }
  void cleanup() {
    chartdlg::hooks() = chartdlg::Hooks{};
    closeWindow();
  }

  // The frequency distribution draws its classes through the model: one bar
  // per class, touching, without outline, labelled with the class labels.
  void frequencyBarsThroughTheModel() {
    form().dkwz(1);
    trigger("psfbjbtj");
    QStringList v;
    for (int i = 1; i <= 20; ++i) v << QString::number(i * i % 17);
    fillColumn(1, v, "体重");
    form().tickColumn(2, false);
    setEdit("psEdit1", "6");
    trigger("jspsfb");
    QCOMPARE(rec_->count(), 0);
    QCOMPARE(model().title, std::string("频数分布图"));
    QVERIFY(model()[chart::kBar1].active);
    QVERIFY(!model()[chart::kBar2].active);
    QCOMPARE(model()[chart::kBar1].style.barWidth, 100);
    QCOMPARE(model().labels.size(), model()[chart::kBar1].points.size());
    QCOMPARE(form().jgChart1BarSeries1->barWidth(), 1.0);
    QCOMPARE(form().jgChart1BarSeries1->barSets().front()->pen().style(), Qt::NoPen);
    form().jgPageControl1->setCurrentIndex(1);
    shot("frequency");
  }

  // Choosing a kind brings the chart tab forward and empties the report,
  // drawing nothing.
  void choosingAKindShowsTheChartTab() {
    form().jgPageControl1->setCurrentIndex(0);
    form().dkwz(31);
    trigger("tjtzxt");
    QCOMPARE(form().jgPageControl1->currentIndex(), 1);
    QVERIFY(form().jg1->toPlainText().isEmpty());
    QVERIFY(!model().anyActive());
    QCOMPARE(rec_->count(), 0);
  }

  // Raw bars of two columns, the width box and track bar, labels and outlines.
  void barSession() {
    chooseKind("tjttxt");
    fillThree();
    setCombo("tjttxtComboBox1", "C3");
    rec_->clear();
    trigger("jstjt");
    QCOMPARE(rec_->count(), 0);
    auto* bars = form().jgChart1BarSeries1;
    QCOMPARE(bars->count(), 2);
    QCOMPARE(bars->barSets().at(1)->at(5), 0.0);   // past the shorter column
    QCOMPARE(editText("tjttxtEdit1"), QString("40"));
    auto* ax = qobject_cast<QBarCategoryAxis*>(form().jgChart1Renderer->bottomAxis());
    QVERIFY(ax);
    QCOMPARE(ax->at(5), QString("六月"));
    QCOMPARE(qchart()->title(), QString("条形图(原始数据比较)"));
    shot("bar_raw");
    // The track bar sets the box and both widths, without a rebuild.
    form().w<QSlider>("tjttxtTrackBar1")->setValue(90);
    QCOMPARE(editText("tjttxtEdit1"), QString("90"));
    QCOMPARE(model()[chart::kBar2].style.barWidth, 90);
    QCOMPARE(bars->barWidth(), 1.0);
    // Out of range: refused, the widths stay.
    for (const char* bad : {"0", "150"}) {
      setEdit("tjttxtEdit1", bad);
      QCOMPARE(rec_->last(), QString("超出范围"));
      QCOMPARE(model()[chart::kBar1].style.barWidth, 90);
    }
    rec_->clear();
    setEdit("tjttxtEdit1", "");   // emptied: nothing happens
    QCOMPARE(rec_->count(), 0);
    // Labels and outlines follow their boxes at once.
    check("tjttxtCheckBox2", false);
    QVERIFY(!bars->isLabelsVisible());
    check("tjttxtCheckBox3", false);
    QCOMPARE(bars->barSets().front()->pen().style(), Qt::NoPen);
    // A rebuild shows the value marks again whatever the box says.
    setEdit("tjttxtEdit1", "60");
    trigger("jstjt");
    QVERIFY(bars->isLabelsVisible());
    // Three columns are refused and the chart is left empty.
    form().tickColumn(3, true);
    fillColumn(3, {"1", "2"});
    trigger("jstjt");
    QCOMPARE(rec_->last(), QString("最多选择两个计算列"));
    QVERIFY(!model().anyActive());
    QCOMPARE(visibleSeries(), 0);
  }

  void frequencyAndStatisticBars() {
    chooseKind("tjttxt");
    fillColumn(1, {"3", "1", "3", "2", "2", "3"}, "等级");
    form().tickColumn(2, false);
    // The variant's own control shows with its radio button.
    check("tjttxtRadioButton2", true);
    QVERIFY(form().w<QCheckBox>("tjttxtCheckBox1")->isVisibleTo(&form()));
    QVERIFY(!form().w<QComboBox>("tjttxtComboBox1")->isVisibleTo(&form()));
    trigger("jstjt");
    QCOMPARE(form().jgChart1BarSeries1->barSets().front()->at(2), 3.0);
    QCOMPARE(form().tjtListChartSourcelabel1->item(2).text, QString("3"));
    shot("bar_frequency");
    // Unsorting rebuilds at once: 3 comes first.
    check("tjttxtCheckBox1", false);
    QCOMPARE(form().tjtListChartSourcelabel1->item(0).text, QString("3"));
    check("tjttxtRadioButton3", true);
    fillColumn(2, {"4", "6"}, "对照");
    fillColumn(3, {"1", "9", "5"});
    setCombo("tjttxtComboBox2", "最大值");   // rebuilds
    QCOMPARE(qchart()->title(), QString("条形图(最大值)"));
    QCOMPARE(form().jgChart1BarSeries1->barSets().front()->at(1), 6.0);
    shot("bar_statistic");
  }

  void lineSession() {
    chooseKind("tjtzxt");
    fillThree();
    setCombo("tjtzxtComboBox1", "C3");   // rebuilds: nothing ticked yet is fine too
    rec_->clear();
    trigger("jstjt");
    QCOMPARE(rec_->count(), 0);
    QCOMPARE(form().jgChart1LineSeries1->count(), 6);
    QCOMPARE(form().jgChart1LineSeries2->count(), 6);
    QCOMPARE(form().jgChart1LineSeries1->name(), QString("男"));
    setEdit("tjtzxtEdit1", "3");
    QCOMPARE(form().jgChart1LineSeries1->pen().width(), 3);
    setEdit("tjtzxtEdit1", "11");
    QCOMPARE(rec_->last(), QString("超出范围"));
    QCOMPARE(form().jgChart1LineSeries1->pen().width(), 3);
    check("tjtzxtCheckBox1", false);
    QVERIFY(!form().jgChart1LineSeries1->pointsVisible());
    check("tjtzxtCheckBox1", true);
    check("tjttlRadioButton3", true);   // legend on top
    shot("line");
    form().jgChart1->grab();
    QCOMPARE(form().jgChart1Renderer->drawnMarks().size(), 12u);   // both lines' values
    check("tjtzxtCheckBox2", false);
    form().jgChart1->grab();
    QVERIFY(form().jgChart1Renderer->drawnMarks().empty());
  }

  void boxSession() {
    chooseKind("tjtxst");
    fillColumn(1, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, "A组");
    fillColumn(2, {"10", "11", "12", "13", "14", "15", "16", "17", "60"}, "B组");
    answerColour(Qt::red);
    form().w<QPushButton>("tjtboxColorButton2")->click();   // before any chart: kept
    trigger("jstjt");
    QCOMPARE(rec_->count(), 0);
    auto* box = form().jgChart1BoxAndWhiskerSeries1;
    QCOMPARE(box->count(), 2);
    QCOMPARE(box->boxSets().at(1)->at(QBoxSet::UpperExtreme), 24.0);
    QCOMPARE(box->boxSets().at(0)->at(QBoxSet::LowerQuartile), 2.5);
    int redMedians = 0;
    for (QAbstractSeries* s : qchart()->series())
      if (auto* l = qobject_cast<QLineSeries*>(s)) redMedians += l->pen().color() == QColor(Qt::red);
    QCOMPARE(redMedians, 2);
    answerColour(QColor(255, 255, 200));
    form().w<QPushButton>("tjtboxColorButton3")->click();
    QCOMPARE(box->brush().color(), QColor(255, 255, 200));
    check("tjtwgyCheckBox1", true);
    QVERIFY(form().jgChart1Renderer->leftAxis()->isGridLineVisible());
    shot("box");
  }

  void scatterSession() {
    chooseKind("tjtsdt");
    fillThree();
    trigger("jstjt");
    QCOMPARE(rec_->count(), 0);
    QCOMPARE(form().jgChart1BubbleSeries1->count(), 6);
    QCOMPARE(form().jgChart1BubbleSeries2->count(), 6);
    check("tjttlRadioButton2", true);
    shot("scatter");
    // XY: one series of (C1, C2) points.
    check("tjtsdtRadioButton2", true);
    QCOMPARE(form().jgChart1BubbleSeries1->at(0), QPointF(12, 10));
    QVERIFY(form().w<QWidget>("tjtsdtFloatSpinEdit1")->isEnabled());
    QVERIFY(!form().w<QWidget>("tjtsdtComboBox1")->isEnabled());
    shot("scatter_xy");
    // Bubbles sized by C3: only the rows with a number there are drawn.
    fillColumn(3, {"1", "", "0.5", "x", "2", "1"});
    form().tickColumn(3, false);
    check("tjtsdtRadioButton3", true);
    QVERIFY(!form().w<QWidget>("tjtsdtFloatSpinEdit1")->isEnabled());
    QVERIFY(form().w<QWidget>("tjtsdtComboBox1")->isEnabled());
    QCOMPARE(model()[chart::kBubble1].points.size(), size_t(4));
    check("tjtjgtlCheckBox1", true);
    shot("bubble");
    // Three columns: refused.
    form().tickColumn(3, true);
    check("tjtsdtRadioButton1", true);
    QCOMPARE(rec_->last(), QString("请选择不超过2个计算列"));
  }

  void pieSession() {
    chooseKind("tjtbt");
    fillColumn(1, {"30", "20", "50"}, "构成");
    fillColumn(3, {"甲", "乙", "丙"});
    onlyTicked({1});
    QVERIFY(!form().w<QComboBox>("tjtbtComboBox2")->isEnabled());
    setCombo("tjtbtComboBox1", "名称和百分数");   // enables the names and rebuilds
    QVERIFY(form().w<QComboBox>("tjtbtComboBox2")->isEnabled());
    setCombo("tjtbtComboBox2", "C3");
    QCOMPARE(rec_->count(), 0);
    auto* pie = form().jgChart1PieSeries1;
    QCOMPARE(pie->count(), 3);
    QCOMPARE(pie->slices().at(2)->label(), QString("丙 50.00%"));
    QVERIFY(pie->slices().at(0)->isLabelVisible());
    check("tjtbtCheckBox1", false);
    QVERIFY(!pie->slices().at(0)->isLabelVisible());
    check("tjtbtCheckBox1", true);
    check("tjttlRadioButton5", true);
    shot("pie");
    // A negative value has no share.
    fillColumn(1, {"30", "-20", "50"});
    trigger("jstjt");
    QCOMPARE(rec_->last(), QString("饼图的数据不能为负数"));
    QCOMPARE(visibleSeries(), 0);
    // the refused chart is empty, without the pie's title
    QVERIFY(qchart()->title().trimmed().isEmpty());
  }

  // A pie's slices reach the series in one addition, not one at a time (each
  // addition to a shown series lays out every slice and the legend again).
  void pieSlicesAreAddedAtOnce() {
    chooseKind("tjtbt");
    QStringList v;
    for (int i = 1; i <= 60; ++i) v << QString::number(i);
    fillColumn(1, v, "构成");
    onlyTicked({1});
    int additions = 0;
    connect(form().jgChart1PieSeries1, &QPieSeries::added, this, [&additions] { ++additions; });
    trigger("jstjt");
    QCOMPARE(rec_->count(), 0);
    QCOMPARE(form().jgChart1PieSeries1->count(), 60);
    QCOMPARE(additions, 1);
  }

  // The options of the chart tab change the drawn chart and outlive rebuilds.
  void chartOptionsSurviveRebuilds() {
    chooseKind("tjtzxt");
    fillThree();
    trigger("jstjt");
    chartdlg::hooks().askText = [](QWidget*, const QString& caption, const QString&) {
      return caption == "图形标题" ? QString("我的图") : caption == "X轴标题" ? QString("月份") : QString("人数");
    };
    QFont big("Sans", 16);
    big.setBold(true);
    chartdlg::hooks().pickFont = [big](QWidget*, const QFont&) { return std::optional<QFont>(big); };
    form().w<QPushButton>("tjttitleButton1")->click();
    QCOMPARE(qchart()->title(), QString("我的图"));
    form().w<QPushButton>("tjtchartfontButton1")->click();
    form().w<QPushButton>("tjtbottomtitleButton1")->click();
    form().w<QPushButton>("tjtlefttitleButton1")->click();
    form().w<QPushButton>("tjtchartfontButton3")->click();
    answerColour(QColor(240, 240, 255));
    form().w<QPushButton>("chart1ColorButton2")->click();
    check("jgchart1CheckBox1", true);
    check("tjttlRadioButton4", true);
    trigger("jstjt");   // rebuild: the builder's title, the user's options
    QCOMPARE(qchart()->title(), QString("折线图"));
    QCOMPARE(qchart()->titleFont().pointSize(), 16);
    QCOMPARE(form().jgChart1Renderer->bottomAxis()->titleText(), QString("月份"));
    QCOMPARE(form().jgChart1Renderer->leftAxis()->titleText(), QString("人数"));
    QVERIFY(form().jgChart1Renderer->leftAxis()->titleFont().bold());
    QCOMPARE(qchart()->plotAreaBackgroundBrush().color(), QColor(240, 240, 255));
    QVERIFY(form().jgChart1->renderHints() & QPainter::Antialiasing);
    {
      // the legend below the plot area, naming the two lines
      const QRectF box = form().jgChart1Renderer->ownLegendRect();
      QVERIFY(!box.isEmpty());
      QVERIFY(box.top() >= qchart()->plotArea().bottom());
      QCOMPARE(form().jgChart1Renderer->legendTexts(), (QStringList{"男", "女"}));
    }
    shot("options");
    check("tjttlRadioButton1", true);
    QVERIFY(form().jgChart1Renderer->ownLegendRect().isEmpty());
    // A cancelled title box empties the title.
    chartdlg::hooks().askText = [](QWidget*, const QString&, const QString&) { return QString(); };
    form().w<QPushButton>("tjttitleButton1")->click();
    QCOMPARE(qchart()->title(), QString());
  }

  // Save in each format: the file holds the chart; the question about an
  // existing file comes once; other extensions write nothing.
  // Charts drawn one after another by different procedures: survival curves,
  // a wide dendrogram, then a box plot.  Each shows its own axis titles (not
  // the survival curves' 生存率) and the box plot fits its tab again.
  void chartsOfDifferentProceduresDoNotInheritTitlesOrWidth() {
    form().dkwz(12);
    trigger("sclbj");
    form().scfxsltoolButton1Click();
    QCOMPARE(QString::fromStdString(model().left.title), QString("生存率"));
    form().dkwz(13);
    trigger("ypjlfx");
    form().jlfxsltoolButton1Click();
    QCoreApplication::processEvents();
    QVERIFY(!model().left.titleVisible || model().left.title != "生存率");
    QVERIFY(!model().bottom.titleVisible || model().bottom.title != "时间");
    QVERIFY(form().jgChart1->minimumWidth() > 0);   // 31 leaves: the chart scrolls
    form().SGrid3Model->edit([](SheetStore& s) { s.clearCells(); });
    fillThree();
    chooseKind("tjtxst");
    trigger("jstjt");
    QCoreApplication::processEvents();
    QVERIFY(form().jgChart1->minimumWidth() <= form().jgChart1->parentWidget()->width());
    QCOMPARE(form().jgChart1->width(), form().jgChart1->parentWidget()->width());
    QVERIFY(!model().left.titleVisible || model().left.title != "生存率");
  }

  // A chart of another procedure does not borrow the chart module's words:
  // the dendrogram and the frequency histogram show no axis title and no
  // legend entry of an earlier chart, the survival curves their own; back in
  // the chart module its own titles are there again.
  void proceduresDrawWithTheirOwnWords() {
    QVERIFY(QFile::exists(QString(Z_SOURCE_DIR) + "/src/app/quobel.ini"));
    chooseKind("tjttxt");
    fillThree();
    check("tjttlRadioButton2", true);   // legend at the top right
    trigger("jstjt");
    chartdlg::hooks().askText = [](QWidget*, const QString& caption, const QString&) {
      return caption == "X轴标题" ? QString("随访时间") : QString("血红蛋白(g/L)");
    };
    form().w<QPushButton>("tjtbottomtitleButton1")->click();
    form().w<QPushButton>("tjtlefttitleButton1")->click();
    QCoreApplication::processEvents();
    QChartView* v = form().jgChart1;
    QCOMPARE(textsEqual(v, "随访时间").size(), 1);
    QCOMPARE(textsEqual(v, "男").size(), 1);   // the legend names the columns
    const QStringList borrowed = {"随访时间", "血红蛋白(g/L)", "男", "女", "第一组", "第二组", "时间", "生存率"};
    auto expectNone = [&](const char* what) {
      QCoreApplication::processEvents();
      for (const QString& t : borrowed)
        QVERIFY2(textsEqual(v, t).isEmpty(), qPrintable(QString(what) + " shows " + t));
    };
    // survival comparison: its own axis titles and legend
    form().dkwz(12);
    trigger("sclbj");
    form().scfxsltoolButton1Click();
    QCoreApplication::processEvents();
    QCOMPARE(textsEqual(v, "生存率").size(), 1);
    QCOMPARE(textsEqual(v, "第一组").size(), 1);
    QVERIFY(textsEqual(v, "随访时间").isEmpty());
    // the dendrogram after the curves, in both layouts
    form().dkwz(13);
    trigger("ypjlfx");
    for (bool vertical : {true, false}) {
      check("jlfxCheckBox1", vertical);
      form().jlfxsltoolButton1Click();
      QCOMPARE(qchart()->title(), QString("聚类分析"));
      expectNone("dendrogram");
    }
    shot("dendrogram_after_curves");
    // the frequency histogram
    form().dkwz(1);
    trigger("psfbjbtj");
    fillColumn(1, {"1", "2", "2", "3", "3", "3", "4", "5"}, "体重");
    onlyTicked({1});
    setEdit("psEdit1", "4");
    trigger("jspsfb");
    QCOMPARE(qchart()->title(), QString("频数分布图"));
    expectNone("histogram");
    // the chart module again: the user's titles are back
    fillThree();
    chooseKind("tjttxt");
    trigger("jstjt");
    QCoreApplication::processEvents();
    QCOMPARE(textsEqual(v, "随访时间").size(), 1);
    QCOMPARE(textsEqual(v, "血红蛋白(g/L)").size(), 1);
  }

  // Every chart kind in every mode, at the window's default size and
  // maximised, with the user's titles set: the titles show whole, inside the
  // picture, no text is cut to "...", and the marks stay inside the chart.
  // Then the survival curves of two and four groups and the dendrogram in
  // both layouts, each after a chart with titles.  (Z_CHART_SHOTS=<folder>
  // keeps a picture of each.)
  void everyKindAndModeShowsItsTitlesWhole() {
    chartdlg::hooks().askText = [](QWidget*, const QString& caption, const QString&) {
      return caption == "图形标题" ? QString("两组患者8周血红蛋白变化比较")
             : caption == "X轴标题" ? QString("时间(周)")
                                    : QString("血红蛋白(g/L)");
    };
    QStringList a, b, weeks, sizes;
    for (int i = 1; i <= 8; ++i) {
      a << QString::number(110 + i * 1.5);
      b << QString::number(108 + (i % 3));
      weeks << QString("第%1周").arg(i);
      sizes << QString::number(0.1 + 0.05 * i);
    }
    struct Kind {
      const char* name;
      const char* action;
      QList<int> cols;
      std::function<void()> options;
      bool axes;
    };
    auto radio = [this](const char* n) { return [this, n] { check(n, true); }; };
    const Kind kinds[] = {
        {"bar_raw_number", "tjttxt", {1}, [this] { check("tjttxtRadioButton1", true); setCombo("tjttxtComboBox1", "序号"); }, true},
        {"bar_raw_text", "tjttxt", {1, 2}, [this] { setCombo("tjttxtComboBox1", "C3"); }, true},
        {"bar_raw_none", "tjttxt", {1}, [this] { setCombo("tjttxtComboBox1", "无"); }, true},
        {"bar_frequency", "tjttxt", {2}, radio("tjttxtRadioButton2"), true},
        {"bar_statistic", "tjttxt", {1, 2}, radio("tjttxtRadioButton3"), true},
        {"line_number", "tjtzxt", {1, 2}, [this] { setCombo("tjtzxtComboBox1", "序号"); }, true},
        {"line_text", "tjtzxt", {1}, [this] { setCombo("tjtzxtComboBox1", "C3"); }, true},
        {"box", "tjtxst", {1, 2}, nullptr, true},
        {"scatter", "tjtsdt", {1, 2}, radio("tjtsdtRadioButton1"), true},
        {"scatter_xy", "tjtsdt", {1, 2}, radio("tjtsdtRadioButton2"), true},
        {"bubble", "tjtsdt", {1, 2}, [this] { check("tjtsdtRadioButton3", true); setCombo("tjtsdtComboBox1", "C4"); }, true},
        {"pie", "tjtbt", {1}, nullptr, false},
    };
    QChartView* v = form().jgChart1;
    for (const QSize size : {QSize(1280, 755), QSize(1920, 1080)}) {
      form().resize(size);
      QCoreApplication::processEvents();
      const QString tag = QString("%1x%2_").arg(size.width()).arg(size.height());
      for (const Kind& k : kinds) {
        form().SGrid3Model->edit([](SheetStore& s) { s.clearCells(); });
        fillColumn(1, a, "治疗组");
        fillColumn(2, b, "对照组");
        fillColumn(3, weeks, "周次");
        fillColumn(4, sizes, "大小");
        chooseKind(k.action);
        onlyTicked(k.cols);
        check("tjttlRadioButton2", true);
        if (k.options) k.options();
        rec_->clear();
        trigger("jstjt");
        QVERIFY2(rec_->count() == 0, k.name);
        form().w<QPushButton>("tjttitleButton1")->click();
        form().w<QPushButton>("tjtbottomtitleButton1")->click();
        form().w<QPushButton>("tjtlefttitleButton1")->click();
        QCoreApplication::processEvents();
        QTest::qWait(20);
        const QRect inside = v->rect();
        QStringList titles = {"两组患者8周血红蛋白变化比较"};
        if (k.axes) titles << "时间(周)" << "血红蛋白(g/L)";
        for (const QString& t : titles) {
          const QList<ShownText> found = textsEqual(v, t);
          QVERIFY2(found.size() == 1, qPrintable(tag + k.name + ": " + t));
          QVERIFY2(inside.contains(found[0].rect.toAlignedRect()), qPrintable(tag + k.name + ": " + t));
        }
        for (const ShownText& t : shownTexts(v))
          QVERIFY2(!t.text.contains("...") && !t.text.contains(QChar(0x2026)) && !t.text.contains("e+") &&
                       !t.text.contains(QChar(0xFFFD)),
                   qPrintable(tag + k.name + ": " + t.text));
        v->grab();
        for (const auto& [t, r] : form().jgChart1Renderer->drawnMarks())
          QVERIFY2(inside.contains(r.toAlignedRect()), qPrintable(tag + k.name + ": " + t));
        shot(qPrintable(tag + k.name));
      }
      // survival curves of two and of four groups, after the chart above
      form().dkwz(12);
      trigger("sclbj");
      form().scfxsltoolButton1Click();
      QCoreApplication::processEvents();
      QCOMPARE(textsEqual(v, "时间").size(), 1);
      QCOMPARE(textsEqual(v, "第一组").size(), 1);
      QVERIFY(textsEqual(v, "时间(周)").isEmpty());
      shot(qPrintable(tag + "survival_2"));
      for (int c = 1; c <= 6; ++c)
        for (int r = 1; r <= 40; ++r) form().setSheetCell(c + 6, r, form().sheetCell(c, r));
      onlyTicked({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
      rec_->clear();
      trigger("jsscfx");
      QCoreApplication::processEvents();
      QCOMPARE(rec_->count(), 0);
      QCOMPARE(textsEqual(v, "第二组").size(), 1);
      QVERIFY(textsEqual(v, "血红蛋白(g/L)").isEmpty());
      shot(qPrintable(tag + "survival_4"));
      form().dkwz(13);
      trigger("ypjlfx");
      for (bool vertical : {true, false}) {
        check("jlfxCheckBox1", vertical);
        form().jlfxsltoolButton1Click();
        QCoreApplication::processEvents();
        for (const char* t : {"时间", "生存率", "第一组", "时间(周)", "治疗组"})
          QVERIFY2(textsEqual(v, t).isEmpty(), t);
        shot(qPrintable(tag + (vertical ? "dendrogram_vertical" : "dendrogram_horizontal")));
      }
    }
  }

  void saveEachFormat() {
    chooseKind("tjttxt");
    fillThree();
    setCombo("tjttxtComboBox1", "C3");
    trigger("jstjt");
    form().jgPageControl1->setCurrentIndex(1);
    QCoreApplication::processEvents();
    const QSize viewSize = form().jgChart1->size();
    QString next;
    QString filter;
    bool filterOk = true;
    chartdlg::hooks().saveName = [&](QWidget*, const QString& f, QString* chosen) -> QString {
      filterOk = filterOk && f.contains("SVG矢量图(*.svg)") && f.contains("JPEG图片(*.jpg *.jpeg)");
      if (chosen) *chosen = filter;
      return next;
    };
    auto save = [&](const QString& name) {
      next = dir_.filePath(name);
      trigger("save_tjtjg");
      return next;
    };
    rec_->clear();
    QImage png(save("c.png"));
    QCOMPARE(png.size(), viewSize);
    QVERIFY(filterOk);
    QVERIFY(!QImage(save("c.bmp")).isNull());
    QCOMPARE(QImageReader(save("c.JPG")).format(), QByteArray("jpeg"));   // capitals too
    QVERIFY(!QImage(save("c.jpeg")).isNull());
    {
      QFile svg(save("c.svg"));
      QVERIFY(svg.open(QIODevice::ReadOnly));
      QXmlStreamReader xml(&svg);
      QString texts;
      while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isCharacters()) texts += xml.text();
      }
      QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
      QVERIFY(texts.contains("条形图(原始数据比较)"));
      QVERIFY(texts.contains("三月"));
    }
    QCOMPARE(rec_->count(), 0);
    QVERIFY(!QFile::exists(save("c.gif")));
    QCOMPARE(rec_->count(), 0);
    // A name without extension takes the chosen type's.
    filter = "PNG图片(*.png)";
    save("plain");
    QVERIFY(QFile::exists(dir_.filePath("plain.png")));
    filter.clear();
    // An existing file: asked once; Cancel keeps it, OK replaces it.
    QFile old(dir_.filePath("c.bmp"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("keep");
    old.close();
    rec_->answer = QMessageBox::Cancel;
    save("c.bmp");
    QCOMPARE(rec_->texts, QStringList{"文件已存在，是否覆盖？"});
    QCOMPARE(QFileInfo(dir_.filePath("c.bmp")).size(), qint64(4));
    rec_->clear();
    rec_->answer = QMessageBox::Ok;
    save("c.bmp");
    QCOMPARE(rec_->count(), 1);
    QVERIFY(!QImage(dir_.filePath("c.bmp")).isNull());
    // Cancelling the dialog does nothing.
    rec_->clear();
    next.clear();
    trigger("save_tjtjg");
    QCOMPARE(rec_->count(), 0);
  }

  void copyPutsThePictureOnTheClipboard() {
    chooseKind("tjttxt");
    fillThree();
    trigger("jstjt");
    form().jgPageControl1->setCurrentIndex(1);
    QCoreApplication::processEvents();
    QGuiApplication::clipboard()->clear();
    trigger("copy_tjtjg");
    const QImage img = QGuiApplication::clipboard()->image();
    QCOMPARE(img.size(), form().jgChart1->size());
  }
};

QTEST_MAIN(ChartModuleTest)
#include "chart_module_test.moc"
