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

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

#include "app/ui/msgbox.h"
#include "app/ui/tform1.h"
#include "charts/chart_builder.h"
#include "charts/ui/chart_export.h"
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
    serveEvents();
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
    serveEvents();
    QImage img(v.view->size(), QImage::Format_RGB32);
    QPainter p(&img);
    v.view->render(&p);
    p.end();
    benchmark::DoNotOptimize(img.bits());
  }
  v.view->resize(1000, 650);
}
BENCHMARK(BM_Scatter100000Resize)->Unit(benchmark::kMillisecond)->MinTime(2);

// ---- the main window ---------------------------------------------------------
// The chart module driven as a user drives it, offscreen: the columns pasted
// once into the sheet, a chart kind and mode chosen, the columns ticked, then
// "生成" pressed; the time runs until the chart on its tab has painted.
//
//   build/bench/charts_bench --benchmark_filter=ChartWindow/100000

// Notes when a widget paints.
struct PaintWatch : QObject {
  explicit PaintWatch(QWidget* w) : target(w) { w->installEventFilter(this); }
  ~PaintWatch() override { target->removeEventFilter(this); }
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == target && e->type() == QEvent::Paint) painted = true;
    return false;
  }
  QWidget* target;
  bool painted = false;
};

// Three columns of `rows` values with two decimals (normal, mean 50, sd 10;
// the third, the bubble sizes, between 0.1 and 1).
QString sheetText(int rows) {
  std::mt19937 gen(20261213);
  std::normal_distribution<double> normal(50, 10);
  std::uniform_real_distribution<double> size(0.1, 1);
  QString text;
  text.reserve(rows * 20);
  for (int r = 0; r < rows; ++r) {
    text += QString::number(std::round(normal(gen) * 100) / 100, 'f', 2) + '\t' +
            QString::number(std::round(normal(gen) * 100) / 100, 'f', 2) + '\t' +
            QString::number(std::round(size(gen) * 100) / 100, 'f', 2) + "\r\n";
  }
  return text;
}

// The main window's size: 1280 x 755, or CHARTS_BENCH_WINDOW ("1920x1080").
QSize windowSize() {
  const QStringList wh = qEnvironmentVariable("CHARTS_BENCH_WINDOW").split('x');
  if (wh.size() == 2 && wh[0].toInt() > 300 && wh[1].toInt() > 300) return {wh[0].toInt(), wh[1].toInt()};
  return {1280, 755};
}

struct ChartWindow {
  QTemporaryDir dir;
  std::unique_ptr<zmsg::Recorder> rec;
  std::unique_ptr<TForm1> form;
};

ChartWindow& chartWindowFor(int rows) {
  static auto* windows = new std::map<int, std::unique_ptr<ChartWindow>>;
  auto& w = (*windows)[rows];
  if (w) return *w;
  app();
  w = std::make_unique<ChartWindow>();
  const QString ini = w->dir.filePath("quobel.ini");
  QFile::copy(QString(Z_SOURCE_DIR) + "/src/app/quobel.ini", ini);
  QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner);
  w->rec = std::make_unique<zmsg::Recorder>();
  w->form = std::make_unique<TForm1>(ini);
  w->form->resize(windowSize());
  w->form->show();
  serveEvents();
  QApplication::clipboard()->setText(sheetText(rows));
  w->form->setSheetCursor(1, 2);
  w->form->w<QAction>("apaste_grid3")->trigger();
  serveEvents();
  return *w;
}

struct ChartCase {
  const char* name;
  const char* kind;          // the chart kind's action
  std::vector<int> ticked;
  std::function<void(TForm1&)> options;
};

void checkBox(TForm1& f, const char* name, bool on) {
  if (auto* b = f.w<QAbstractButton>(name)) b->setChecked(on);
}

const std::vector<ChartCase>& chartCases() {
  static const std::vector<ChartCase> c = {
      {"bar_raw", "tjttxt", {1}, [](TForm1& f) { checkBox(f, "tjttxtRadioButton1", true); }},
      {"bar_raw_two", "tjttxt", {1, 2}, [](TForm1& f) { checkBox(f, "tjttxtRadioButton1", true); }},
      {"bar_frequency", "tjttxt", {1}, [](TForm1& f) { checkBox(f, "tjttxtRadioButton2", true); }},
      {"bar_statistic", "tjttxt", {1, 2, 3}, [](TForm1& f) { checkBox(f, "tjttxtRadioButton3", true); }},
      {"line", "tjtzxt", {1}, nullptr},
      {"line_two", "tjtzxt", {1, 2}, nullptr},
      {"box", "tjtxst", {1, 2, 3}, nullptr},
      {"scatter", "tjtsdt", {1, 2}, [](TForm1& f) { checkBox(f, "tjtsdtRadioButton1", true); }},
      {"scatter_xy", "tjtsdt", {1, 2}, [](TForm1& f) { checkBox(f, "tjtsdtRadioButton2", true); }},
      {"bubble", "tjtsdt", {1, 2}, [](TForm1& f) { checkBox(f, "tjtsdtRadioButton3", true); }},
      {"pie", "tjtbt", {3}, nullptr},
  };
  return c;
}

// Pressing "生成" until the chart has painted; with `resize`, the chart drawn
// once and then the window's width changed by 100 pixels, until it has
// painted again.  With CHARTS_BENCH_SHOTS naming a folder, the chart is kept
// there as PNG and SVG, and the whole window as PNG.
void BM_ChartWindow(benchmark::State& state, const ChartCase& c, int rows, bool resize) {
  ChartWindow& w = chartWindowFor(rows);
  TForm1& f = *w.form;
  f.dkwz(31);
  f.w<QAction>(c.kind)->trigger();
  for (int col : f.tickedColumns()) f.tickColumn(col, false);
  for (int col : c.ticked) f.tickColumn(col, true);
  if (c.options) c.options(f);
  serveEvents();
  w.rec->clear();
  auto* compute = f.w<QAction>("jstjt");
  PaintWatch watch(f.jgChart1->viewport());
  auto waitPaint = [&] {
    QElapsedTimer wait;
    wait.start();
    while (!watch.painted && wait.elapsed() < 20000) serveEvents();
    return watch.painted;
  };
  if (resize) {
    watch.painted = false;
    compute->trigger();
    waitPaint();
  }
  int step = 0;
  for (auto _ : state) {
    watch.painted = false;
    if (resize) f.resize(windowSize().width() - 100 * (++step % 2), windowSize().height());
    else compute->trigger();
    if (!waitPaint()) {
      state.SkipWithError("the chart did not paint");
      break;
    }
  }
  f.resize(windowSize());
  serveEvents();
  if (const char* dir = std::getenv("CHARTS_BENCH_SHOTS")) {
    const QString base = QString("%1/%2_%3").arg(dir).arg(rows).arg(c.name);
    f.jgChart1->grab().save(base + ".png");
    f.grab().save(base + "_window.png");
    chartio::writeChart(f.jgChart1, base + ".svg", chartio::Format::Svg);
  }
  if (w.rec->count() > 0) state.SetLabel(("message: " + w.rec->last()).toStdString());
}

const bool chartWindowRegistered = [] {
  for (int rows : {1000, 100000})
    for (const auto& c : chartCases()) {
      if (rows > 1000 && std::string(c.name) == "pie") continue;   // a pie of 100,000 slices is no chart
      benchmark::RegisterBenchmark(("ChartWindow/" + std::to_string(rows) + "/" + c.name).c_str(),
                                   BM_ChartWindow, c, rows, false)
          ->Unit(benchmark::kMillisecond)
          ->MinTime(0.3);
      benchmark::RegisterBenchmark(("ChartWindowResize/" + std::to_string(rows) + "/" + c.name).c_str(),
                                   BM_ChartWindow, c, rows, true)
          ->Unit(benchmark::kMillisecond)
          ->MinTime(0.3);
    }
  return true;
}();

}  // namespace
