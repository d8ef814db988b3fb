// The main window driven offscreen as a user drives it: 10 columns of 1,000
// or 100,000 rows pasted with the sheet's own paste, then for every procedure
// its page chosen, the columns it reads ticked and its compute action
// triggered; the time runs until the report viewer has painted the report.
//
//   build/bench/window_bench --benchmark_filter=Window/100000
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/ui/msgbox.h"
#include "app/ui/tform1.h"
#include "bench_support.h"

namespace {

constexpr int kCols = 10;

QApplication* app() { return benchApp(); }

// `rows` lines of ten values with two decimals; column j is centred on
// 100 + 2j, so that the groups differ and the paired differences are mostly
// non-zero, with ties as measured data have them.
QString sheetText(int rows) {
  std::mt19937 gen(20261212);
  std::normal_distribution<double> subject(0, 10), noise(0, 5);
  std::string text;
  text.reserve(static_cast<size_t>(rows) * kCols * 8);
  char buf[32];
  for (int r = 0; r < rows; ++r) {
    const double s = subject(gen);
    for (int c = 0; c < kCols; ++c) {
      std::snprintf(buf, sizeof buf, "%.2f", 100 + 2 * c + s + noise(gen));
      if (c) text += '\t';
      text += buf;
    }
    text += "\r\n";
  }
  return QString::fromStdString(text);
}

// One window per row count, filled once through the clipboard and the sheet's
// paste action.
struct Window {
  QTemporaryDir dir;
  std::unique_ptr<zmsg::Recorder> rec;
  std::unique_ptr<TForm1> form;
  double pasteMs = 0;
  double pasteRssMB = 0;   // resident memory the paste added to the shown window
};

Window& windowFor(int rows) {
  static auto* windows = new std::map<int, std::unique_ptr<Window>>;
  auto& w = (*windows)[rows];
  if (w) return *w;
  app();
  w = std::make_unique<Window>();
  const QString ini = w->dir.filePath("quobel.ini");
  QFile::copy(QString(Z_SOURCE_DIR) + "/src/app/quobel.ini", ini);
  QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner);
  w->rec = std::make_unique<zmsg::Recorder>();
  w->form = std::make_unique<TForm1>(ini);
  w->form->resize(1280, 800);
  w->form->show();
  QApplication::processEvents();
  QApplication::clipboard()->setText(sheetText(rows));
  w->form->setSheetCursor(1, 2);
  auto* paste = w->form->w<QAction>("apaste_grid3");
  const long rss0 = rssKb();
  const auto t0 = std::chrono::steady_clock::now();
  paste->trigger();
  QApplication::processEvents();
  w->pasteMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  w->pasteRssMB = (rssKb() - rss0) / 1024.0;
  return *w;
}

struct Procedure {
  const char* name;
  const char* page;      // the sub-procedure's action
  std::vector<int> ticked;
  const char* compute;   // the compute action
  std::function<void(TForm1&)> options;
};

void check(TForm1& f, const char* name, bool on) {
  if (auto* b = f.w<QAbstractButton>(name)) b->setChecked(on);
}
void combo(TForm1& f, const char* name, const QString& text) {
  if (auto* c = f.w<QComboBox>(name)) {
    const int i = c->findText(text);
    if (i >= 0) c->setCurrentIndex(i);
  }
}

const std::vector<Procedure>& procedures() {
  static const std::vector<Procedure> p = {
      {"descriptive", "tjljbtj", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "jsjbtjl", nullptr},
      {"frequency", "psfbjbtj", {1}, "jspsfb", nullptr},
      {"normality", "ztfbjbtj", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "jsztfb", nullptr},
      {"paired_t", "pdybtjy", {1, 2}, "jstjy", nullptr},
      {"independent_t", "dlybtjy", {1, 2}, "jstjy", nullptr},
      {"F_test", "fjy", {1, 2}, "jsfcqxjy", nullptr},
      {"Bartlett", "bartlett", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "jsfcqxjy", nullptr},
      {"Levene", "Levene", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "jsfcqxjy", nullptr},
      {"oneway_3comparisons", "wqsjsj", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "jsfcfx",
       [](TForm1& f) {
         check(f, "lsdCheckBox1", true);
         check(f, "dunCheckBox1", true);
         check(f, "snkCheckBox1", true);
       }},
      {"randomized_blocks", "sjqzsj", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "jsfcfx",
       [](TForm1& f) {
         check(f, "lsdCheckBox1", true);
         check(f, "dunCheckBox1", true);
         check(f, "snkCheckBox1", true);
       }},
      {"repeated_measures", "cfcl", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "jsfcfx",
       [](TForm1& f) {
         combo(f, "cfclComboBox1", "无");
         combo(f, "cfclComboBox2", "无");
         check(f, "cfcllsdCheckBox1", true);
       }},
      {"paired_signed_rank", "pdybzhjy", {1, 2}, "jszhjy", nullptr},
      {"one_sample_signed_rank", "dybzhjy", {1}, "jszhjy",
       [](TForm1& f) {
         if (auto* e = f.w<QLineEdit>("zhjyEdit1")) e->setText("100");
       }},
      {"two_sample_rank_sum", "dlybzhjy", {1, 2}, "jszhjy", nullptr},
      {"Kruskal_Wallis", "hzhjy", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "jszhjy", nullptr},
      {"Friedman", "mzhjy", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "jszhjy", nullptr},
      {"runs_numeric", "szblycjy", {1}, "jsycjy", nullptr},
      {"Pearson", "perxxg", {1, 2}, "jsxgfx", nullptr},
      {"Spearman", "spermxg", {1, 2}, "jsxgfx", nullptr},
      {"Kendall", "kderxg", {1, 2}, "jsxgfx", nullptr},
      {"linear_regression", "yyxxhg", {1, 2}, "jshgfx", nullptr},
  };
  return p;
}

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

void BM_Window(benchmark::State& state, const Procedure& p, int rows) {
  Window& w = windowFor(rows);
  TForm1& f = *w.form;
  auto* page = f.w<QAction>(p.page);
  auto* compute = f.w<QAction>(p.compute);
  if (!page || !compute) {
    state.SkipWithError("procedure not in this window");
    return;
  }
  page->trigger();
  for (int c : f.tickedColumns()) f.tickColumn(c, false);
  for (int c : p.ticked) f.tickColumn(c, true);
  if (p.options) p.options(f);
  QApplication::processEvents();
  w.rec->clear();
  PaintWatch watch(f.jg1->viewport());
  for (auto _ : state) {
    watch.painted = false;
    compute->trigger();
    // until the viewer has laid the report out and painted it
    QElapsedTimer wait;
    wait.start();
    while (!watch.painted && wait.elapsed() < 2000) QApplication::processEvents();
    if (!watch.painted) {
      state.SkipWithError("the viewer did not paint the report");
      break;
    }
  }
  // WINDOW_BENCH_SHOTS=<folder> keeps a picture of every report as shown,
  // taken once the viewer has laid the rest of a long report out
  if (const char* dir = std::getenv("WINDOW_BENCH_SHOTS")) {
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300) QApplication::processEvents(QEventLoop::AllEvents, 20);
    f.jg1->grab().save(QString("%1/%2_%3.png").arg(dir).arg(rows).arg(p.name));
  }
  if (w.rec->count() > 0) state.SetLabel(("message: " + w.rec->last()).toStdString());
  else if (f.currentReport().empty()) state.SetLabel("no report");
  state.counters["paste_ms"] = w.pasteMs;
  state.counters["paste_rss_MB"] = w.pasteRssMB;
}

const bool registered = [] {
  for (int rows : {1000, 100000})
    for (const auto& p : procedures())
      benchmark::RegisterBenchmark(("Window/" + std::to_string(rows) + "/" + p.name).c_str(),
                                   BM_Window, p, rows)
          ->Unit(benchmark::kMillisecond)
          ->MinTime(0.2);
  return true;
}();

}  // namespace
