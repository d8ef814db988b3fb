// Charts: building the chart model from columns and drawing it on a chart
// view offscreen (the rebuild and one full paint of the view), for the
// largest charts the module makes: a box plot of 50 columns of 100,000
// values, a scatter plot of 100,000 points, a bar chart of 50 statistics;
// and a resize of the large scatter chart's view.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBarSeries>
#include <QBoxPlotSeries>
#include <QChart>
#include <QChartView>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QPieSeries>
#include <QScatterSeries>
#include <random>

#include "charts/chart_builder.h"
#include "charts/ui/chart_render.h"
#include "bench_support.h"

namespace {

QApplication* app() { return benchApp(); }

// A chart view like the main window's, 1000 x 650 pixels, with its renderer.
struct View {
  QChartView* view;
  ChartRenderer* renderer;
};
View& view() {
  static View* v = nullptr;
  if (!v) {
    app();
    auto* c = new QChart;
    auto* qv = new QChartView(c);
    std::array<QAbstractSeries*, chart::kSeriesCount> s = {
        new QBarSeries(c),     new QBarSeries(c),     new QLineSeries(c),    new QLineSeries(c),
        new QBoxPlotSeries(c), new QScatterSeries(c), new QScatterSeries(c), new QPieSeries(c)};
    qv->resize(1000, 650);
    qv->show();
    v = new View{qv, new ChartRenderer(qv, s, qv)};
    QApplication::processEvents();
  }
  return *v;
}

Tcolarr columns(int k, int n, unsigned seed) {
  std::mt19937 gen(seed);
  std::normal_distribution<double> normal(50, 10);
  Tcolarr cols(static_cast<size_t>(k));
  for (int c = 0; c < k; ++c) {
    TColumn& col = cols[static_cast<size_t>(c)];
    col.col = c + 1;
    col.v.resize(static_cast<size_t>(n));
    for (double& x : col.v) x = std::round(normal(gen) * 100) / 100;
    col.n = col.nonempty = n;
  }
  return cols;
}

// Builds the model, rebuilds the chart and paints the view once.
void buildAndDraw(benchmark::State& state, chart::BuildInput& in) {
  View& v = view();
  QImage img(v.view->size(), QImage::Format_RGB32);
  chart::ChartModel m;
  for (auto _ : state) {
    const std::string msg = chart::buildChart(in, m);
    if (!msg.empty()) state.SkipWithError(msg.c_str());
    v.renderer->render(m);
    QPainter p(&img);
    v.view->render(&p);
    p.end();
    benchmark::DoNotOptimize(img.bits());
  }
}

void BM_BoxPlot50x100000(benchmark::State& state) {
  chart::BuildInput in;
  in.kind = chart::kBoxChart;
  in.columns = columns(50, 100000, 1);
  buildAndDraw(state, in);
}
BENCHMARK(BM_BoxPlot50x100000)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_Scatter100000(benchmark::State& state) {
  chart::BuildInput in;
  in.kind = chart::kScatterChart;
  in.scatter.variant = chart::ScatterVariant::XY;
  in.columns = columns(2, 100000, 2);
  buildAndDraw(state, in);
}
BENCHMARK(BM_Scatter100000)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_BarChart50Statistics(benchmark::State& state) {
  chart::BuildInput in;
  in.kind = chart::kBarChart;
  in.bar.variant = chart::BarVariant::Statistic;
  in.bar.statistic = "中位数";
  in.columns = columns(50, 1000, 3);
  buildAndDraw(state, in);
}
BENCHMARK(BM_BarChart50Statistics)->Unit(benchmark::kMillisecond)->MinTime(1);

// Raw values of one column of 100,000 as bars and as a line with marks.
void BM_RawBars100000(benchmark::State& state) {
  chart::BuildInput in;
  in.kind = chart::kBarChart;
  in.columns = columns(1, 100000, 4);
  buildAndDraw(state, in);
}
BENCHMARK(BM_RawBars100000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Line100000(benchmark::State& state) {
  chart::BuildInput in;
  in.kind = chart::kLineChart;
  in.columns = columns(2, 100000, 5);
  buildAndDraw(state, in);
}
BENCHMARK(BM_Line100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The scatter chart of 100,000 points resized and painted again (what a
// user dragging the window's edge waits for at each step).
void BM_Scatter100000Resize(benchmark::State& state) {
  View& v = view();
  chart::BuildInput in;
  in.kind = chart::kScatterChart;
  in.scatter.variant = chart::ScatterVariant::XY;
  in.columns = columns(2, 100000, 2);
  chart::ChartModel m;
  chart::buildChart(in, m);
  v.renderer->render(m);
  int step = 0;
  for (auto _ : state) {
    v.view->resize(900 + (step++ % 2) * 100, 650);
    QApplication::processEvents();
    QImage img(v.view->size(), QImage::Format_RGB32);
    QPainter p(&img);
    v.view->render(&p);
    p.end();
    benchmark::DoNotOptimize(img.bits());
  }
  v.view->resize(1000, 650);
}
BENCHMARK(BM_Scatter100000Resize)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
