// The main chart on the chart tab, its series, axis labels and option panel.
#include <QBarSeries>
#include <QBarSet>
#include <QBoxPlotSeries>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QMenu>
#include <QPieSeries>
#include <QScatterSeries>
#include <QScrollArea>
#include <QScrollBar>

#include "app/ui/nav_build.h"
#include "app/ui/nav_chart.h"
#include "app/ui/nav_pages.h"
#include "app/ui/tform1.h"
#include "charts/ui/chart_render.h"

void TForm1::navBuildChart() {
  auto* chart = new QChart;
  chart->setObjectName("jgChart1Chart");
  chart->legend()->setVisible(false);
  chart->setBackgroundBrush(Qt::white);
  jgChart1 = new QChartView(chart, tjtTabSheet1);
  jgChart1->setObjectName("jgChart1");
  jgChart1->setRenderHint(QPainter::Antialiasing, false);

  // The series exist from the start, empty and not shown; a drawing
  // procedure fills the ones it needs and adds them to the chart.
  jgChart1BarSeries1 = new QBarSeries(chart);
  jgChart1BarSeries1->setObjectName("jgChart1BarSeries1");
  jgChart1BarSeries2 = new QBarSeries(chart);
  jgChart1BarSeries2->setObjectName("jgChart1BarSeries2");
  jgChart1LineSeries1 = new QLineSeries(chart);
  jgChart1LineSeries1->setObjectName("jgChart1LineSeries1");
  jgChart1LineSeries2 = new QLineSeries(chart);
  jgChart1LineSeries2->setObjectName("jgChart1LineSeries2");
  jgChart1BoxAndWhiskerSeries1 = new QBoxPlotSeries(chart);
  jgChart1BoxAndWhiskerSeries1->setObjectName("jgChart1BoxAndWhiskerSeries1");
  jgChart1BubbleSeries1 = new QScatterSeries(chart);
  jgChart1BubbleSeries1->setObjectName("jgChart1BubbleSeries1");
  jgChart1BubbleSeries2 = new QScatterSeries(chart);
  jgChart1BubbleSeries2->setObjectName("jgChart1BubbleSeries2");
  jgChart1PieSeries1 = new QPieSeries(chart);
  jgChart1PieSeries1->setObjectName("jgChart1PieSeries1");
  tjtListChartSourcelabel1 = new TListChartSource(&jgChart1Model.labels, this);
  tjtListChartSourcelabel1->setObjectName("tjtListChartSourcelabel1");

  jgChart1Renderer = new ChartRenderer(
      jgChart1,
      {jgChart1BarSeries1, jgChart1BarSeries2, jgChart1LineSeries1, jgChart1LineSeries2,
       jgChart1BoxAndWhiskerSeries1, jgChart1BubbleSeries1, jgChart1BubbleSeries2,
       jgChart1PieSeries1},
      this);

  // The chart fills its tab; a chart given a minimum size larger than the
  // tab (a dendrogram of many leaves) scrolls instead of squeezing its labels.
  auto* chartScroll = new QScrollArea(tjtTabSheet1);
  chartScroll->setObjectName("jgChart1ScrollBox1");
  chartScroll->setFrameShape(QFrame::NoFrame);
  chartScroll->setWidgetResizable(true);
  chartScroll->setWidget(jgChart1);
  auto* lay = qobject_cast<QVBoxLayout*>(tjtTabSheet1->layout());
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  lay->addWidget(chartScroll, 1);
  nav::buildChartPanel(this, tjtTabSheet1);
}

namespace {

// Keeps the option area under the chart as tall as its groups need: the
// interface font (set after the window is built, and again from the settings
// window) and a horizontal scroll bar in a narrow window both change that
// height, and a fixed height would cut off the lowest row of options.
class ChartPanelFitter : public QObject {
 public:
  ChartPanelFitter(QScrollArea* scroll, QWidget* panel)
      : QObject(scroll), scroll_(scroll), panel_(panel) {
    panel->installEventFilter(this);
    QScrollBar* bar = scroll->horizontalScrollBar();
    bar->installEventFilter(this);
    if (bar->parentWidget() && bar->parentWidget() != scroll)
      bar->parentWidget()->installEventFilter(this);
    fit();
  }

  bool eventFilter(QObject* o, QEvent* e) override {
    switch (e->type()) {
      case QEvent::LayoutRequest:
      case QEvent::FontChange:
      case QEvent::Show:
      case QEvent::Hide:
        fit();
        break;
      default:
        break;
    }
    return QObject::eventFilter(o, e);
  }

 private:
  void fit() {
    QScrollBar* bar = scroll_->horizontalScrollBar();
    const int extra = bar->isVisibleTo(scroll_) ? bar->sizeHint().height() : 0;
    const int h = panel_->sizeHint().height() + 4 + extra;
    if (scroll_->height() != h || scroll_->minimumHeight() != h) scroll_->setFixedHeight(h);
  }

  QScrollArea* scroll_;
  QWidget* panel_;
};

}  // namespace

namespace nav {

void buildChartPanel(TForm1* f, QWidget* tab) {
  using namespace navb;
  // The option groups sit in two rows under the chart; a narrow window
  // scrolls them instead of growing.
  auto* scroll = new QScrollArea(tab);
  scroll->setObjectName("tjtjgScrollBox1");
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* panel = new QWidget(scroll);
  panel->setObjectName("tjtjgPanel2");
  auto* h = new QGridLayout(panel);
  h->setContentsMargins(4, 2, 4, 4);
  h->setHorizontalSpacing(6);
  h->setVerticalSpacing(2);
  int slot = 0;
  auto colourButton = [](QWidget* p, const QString& name, const QString& caption) {
    auto* b = button(p, name, caption);
    b->setProperty("color", QColor(Qt::white));
    b->setStyleSheet("QPushButton{border-left:14px solid #ffffff;padding:3px 4px;}");
    return b;
  };
  auto group = [panel, h, &slot](const QString& title) {
    auto* gb = new QGroupBox(title, panel);
    auto* g = new QGridLayout(gb);
    g->setContentsMargins(6, 2, 6, 4);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(2);
    h->addWidget(gb, slot / 2, slot % 2);
    ++slot;
    return std::make_pair(gb, g);
  };
  {
    auto [gb, g] = group("图表区");
    g->addWidget(button(gb, "tjttitleButton1", "统计图标题"), 0, 0);
    g->addWidget(button(gb, "tjtchartfontButton1", "字体"), 1, 0);
    g->addWidget(check(gb, "jgchart1CheckBox1", "抗锯齿", false), 2, 0);
    g->addWidget(colourButton(gb, "chart1ColorButton1", "图表区颜色"), 0, 1);
    g->addWidget(colourButton(gb, "chart1ColorButton2", "绘图区颜色"), 1, 1);
  }
  {
    auto [gb, g] = group("坐标轴");
    g->addWidget(button(gb, "tjtbottomtitleButton1", "X轴标题"), 0, 0);
    g->addWidget(button(gb, "tjtlefttitleButton1", "Y轴标题"), 1, 0);
    g->addWidget(button(gb, "tjtchartfontButton3", "标题字体"), 2, 0);
    g->addWidget(check(gb, "tjtwgxCheckBox1", "X轴网格", false), 0, 1);
    g->addWidget(check(gb, "tjtwgyCheckBox1", "Y轴网格", false), 1, 1);
    g->addWidget(button(gb, "tjtchartfontButton2", "刻度字体"), 2, 1);
  }
  {
    auto [gb, g] = group("图例");
    g->addWidget(radio(gb, "tjttlRadioButton1", "无", true), 0, 0);
    g->addWidget(radio(gb, "tjttlRadioButton2", "右上", false), 1, 0);
    g->addWidget(radio(gb, "tjttlRadioButton3", "靠上", false), 2, 0);
    g->addWidget(radio(gb, "tjttlRadioButton4", "靠下", false), 0, 1);
    g->addWidget(radio(gb, "tjttlRadioButton5", "靠右", false), 1, 1);
    g->addWidget(check(gb, "tjtjgtlCheckBox1", "内部", false), 2, 1);
  }
  {
    auto [gb, g] = group("操作");
    auto* save = action(f, "save_tjtjg", "保存");
    auto* copy = action(f, "copy_tjtjg", "复制");
    g->addWidget(actButton(gb, "jgtjtButton2", save), 0, 0);
    g->addWidget(actButton(gb, "jgtjtButton1", copy), 1, 0);
    g->setRowStretch(2, 1);
    auto* menu = new QMenu(f->jgChart1);
    menu->setObjectName("tjtPopupMenu1");
    menu->addAction(save);
    menu->addAction(copy);
    f->jgChart1->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(f->jgChart1, &QWidget::customContextMenuRequested, menu,
                     [menu, f](const QPoint& p) { menu->popup(f->jgChart1->mapToGlobal(p)); });
  }
  h->setColumnStretch(2, 1);
  scroll->setWidget(panel);
  new ChartPanelFitter(scroll, panel);
  tab->layout()->addWidget(scroll);
}

}  // namespace nav
