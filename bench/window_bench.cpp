// The main window driven offscreen as a user drives it: 10 columns of 1,000
// or 100,000 rows pasted with the sheet's own paste, then for every procedure
// its page chosen, the columns it reads ticked and its compute action
// triggered; the time runs until the report viewer has painted the report.
// The survival procedures read a sheet of their own (times of two decimals,
// nearly all distinct, five groups, and a life table of as many intervals as
// rows), the clustering one of at most 1,000 samples; the binomial page lists
// n = rows and the Poisson page lambda = 1000.
//
// Besides the time to the first paint, each report gives as counters, on its
// last run: `first_paint_ms`, `first_text_ms` (the first paint with text in
// the viewer: the report's first rows), `longest_stall_ms` (the longest time
// the window went without turning its event loop, from the click until the
// report is laid out whole: a timer of 1 ms notes every turn), `whole_ms` (click until
// the whole report is in the viewer and laid out) and `rss_MB` (resident
// memory then), `scroll_ms` (the longest step of scrolling through the
// report once it is in: jumps to tenths of its length and ten pages down
// from its middle, each painted).  Window/<rows>/<name>/whole sets the same reports whole, as
// the viewer did before it added long reports in steps.
// WINDOW_BENCH_TURNS=<ms> prints each turn longer than that with its start
// and end for `perf report --time` (record with `-k CLOCK_MONOTONIC`).
//
//   build/bench/window_bench --benchmark_filter=Window/100000
#include <charconv>
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QAbstractTextDocumentLayout>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/ui/msgbox.h"
#include "app/ui/sheet_model.h"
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
  for (int r = 0; r < rows; ++r) {
    const double s = subject(gen);
    for (int c = 0; c < kCols; ++c) {
      if (c) text += '\t';
      text += dtext::fixed(100 + 2 * c + s + noise(gen), 2);
    }
    text += "\r\n";
  }
  return QString::fromStdString(text);
}

enum class Data { Measurements, Survival, Cluster };

// Survival data, one subject or interval a row: C1-C15 five groups of time
// (two decimals, nearly all distinct), death and censored (0 or 1); C16-C18
// a life table: interval "i~", deaths and censored in it.
QString survivalText(int rows) {
  std::mt19937 gen(20261213);
  std::uniform_real_distribution<double> u(0, 1);
  std::string text;
  text.reserve(static_cast<size_t>(rows) * 60);
  char buf[32];
  for (int r = 0; r < rows; ++r) {
    for (int g = 0; g < 5; ++g) {
      std::exponential_distribution<double> life(1.0 / (700 + 100 * g));
      const auto end = std::to_chars(buf, buf + sizeof buf, life(gen), std::chars_format::fixed, 2).ptr;
      const bool death = u(gen) < 0.7;
      text.append(buf, end);
      text += death ? "\t1\t0\t" : "\t0\t1\t";
    }
    text += std::to_string(r) + "~\t" + std::to_string(1 + r % 3) + "\t" + std::to_string(r % 2) + "\r\n";
  }
  return QString::fromStdString(text);
}

QString dataText(Data d, int rows) {
  switch (d) {
    case Data::Survival: return survivalText(rows);
    case Data::Cluster: {
      // the samples' names in C1, as a user gives them, and their ten values
      const QStringList lines = sheetText(std::min(rows, 1000)).split("\r\n", Qt::SkipEmptyParts);
      QString text;
      for (qsizetype i = 0; i < lines.size(); ++i) text += "样品" + QString::number(i + 1) + '\t' + lines[i] + "\r\n";
      return text;
    }
    default: return sheetText(rows);
  }
}

// One window per row count and data set, filled once through the clipboard
// and the sheet's paste action.
struct Window {
  QTemporaryDir dir;
  std::unique_ptr<zmsg::Recorder> rec;
  std::unique_ptr<TForm1> form;
  double pasteMs = 0;
  double pasteRssMB = 0;   // resident memory the paste added to the shown window
};

Window& windowFor(int rows, Data data) {
  static auto* windows = new std::map<std::pair<int, Data>, std::unique_ptr<Window>>;
  auto& w = (*windows)[{rows, data}];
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
  serveEvents();
  QApplication::clipboard()->setText(dataText(data, rows));
  w->form->setSheetCursor(1, 2);
  auto* paste = w->form->w<QAction>("apaste_grid3");
  const long rss0 = rssKb();
  const auto t0 = std::chrono::steady_clock::now();
  paste->trigger();
  serveEvents();
  w->pasteMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  w->pasteRssMB = (rssKb() - rss0) / 1024.0;
  // Then the user chooses a procedure, ticks its columns: meanwhile the
  // window works out the numbers of the pasted columns between its events.
  QElapsedTimer settle;
  settle.start();
  while (w->form->SGrid3Model->numbersAheadPending() && settle.elapsed() < 10000) serveEvents(5);
  return *w;
}

struct Procedure {
  const char* name;
  const char* page;      // the sub-procedure's action
  std::vector<int> ticked;
  const char* compute;   // the compute action
  std::function<void(TForm1&, int rows)> options;
  Data data = Data::Measurements;
  int module = 0;        // opened first (0: the window's current one)
};

void check(TForm1& f, const char* name, bool on) {
  if (auto* b = f.w<QAbstractButton>(name)) b->setChecked(on);
}
void edit(TForm1& f, const char* name, const QString& text) {
  if (auto* e = f.w<QLineEdit>(name)) e->setText(text);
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
       [](TForm1& f, int) {
         check(f, "lsdCheckBox1", true);
         check(f, "dunCheckBox1", true);
         check(f, "snkCheckBox1", true);
       }},
      {"randomized_blocks", "sjqzsj", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "jsfcfx",
       [](TForm1& f, int) {
         check(f, "lsdCheckBox1", true);
         check(f, "dunCheckBox1", true);
         check(f, "snkCheckBox1", true);
       }},
      {"repeated_measures", "cfcl", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "jsfcfx",
       [](TForm1& f, int) {
         combo(f, "cfclComboBox1", "无");
         combo(f, "cfclComboBox2", "无");
         check(f, "cfcllsdCheckBox1", true);
       }},
      {"paired_signed_rank", "pdybzhjy", {1, 2}, "jszhjy", nullptr},
      {"one_sample_signed_rank", "dybzhjy", {1}, "jszhjy",
       [](TForm1& f, int) {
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
      {"Kaplan_Meier", "kmscl", {1, 2}, "jsscfx",
       [](TForm1& f, int) { check(f, "scfxRadioButton1", true); }, Data::Survival, 12},
      {"life_table", "smbf", {16, 17, 18}, "jsscfx", nullptr, Data::Survival, 12},
      {"survival_5_groups", "sclbj", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, "jsscfx",
       nullptr, Data::Survival, 12},
      {"binomial_all", "exfb", {}, "jsexfb",
       [](TForm1& f, int rows) {
         edit(f, "exfbEdit1", "0.3");
         edit(f, "exfbEdit2", QString::number(rows));
         edit(f, "exfbEdit3", "0");
         check(f, "exfbglRadioButton2", true);
       },
       Data::Measurements, 1},
      {"Poisson_1000", "bsfb", {}, "jsbsfb", [](TForm1& f, int) { edit(f, "bsfbEdit1", "1000"); },
       Data::Measurements, 1},
      {"cluster_details", "ypjlfx", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, "jsjlfx",
       [](TForm1& f, int) { check(f, "jlfxCheckBox2", true); }, Data::Cluster, 13},
  };
  return p;
}

// Notes when a widget paints, and (given the viewer's document) when it
// first paints with text in the document: a paint of the empty viewer (its
// scroll bar shown, say) is not yet the report.
struct PaintWatch : QObject {
  explicit PaintWatch(QWidget* w, const QTextDocument* doc = nullptr) : target(w), doc(doc) {
    w->installEventFilter(this);
  }
  ~PaintWatch() override { target->removeEventFilter(this); }
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == target && e->type() == QEvent::Paint) {
      painted = true;
      if (doc && !textPainted && !doc->isEmpty()) {
        textPainted = true;
        textMs = clock ? clock->nsecsElapsed() / 1e6 : 0;
      }
    }
    return false;
  }
  QWidget* target;
  const QTextDocument* doc;
  const QElapsedTimer* clock = nullptr;
  bool painted = false, textPainted = false;
  double textMs = 0;
};

// The event loop's turns: a timer of 1 ms notes the longest time between two.
struct TurnWatch : QObject {
  TurnWatch() {
    timer.setInterval(1);
    if (const char* ms = std::getenv("WINDOW_BENCH_TURNS")) {
      const std::string_view v(ms);
      std::from_chars(v.data(), v.data() + v.size(), printAbove);
    }
    connect(&timer, &QTimer::timeout, this, [this] {
      const qint64 gap = clock.elapsed();
      longest = std::max(longest, gap);
      if (printAbove > 0 && gap > printAbove) printTurn(gap);
      clock.restart();
    });
  }
  // A long turn's start and end on the clock `perf record -k CLOCK_MONOTONIC`
  // stamps its samples with, for `perf report --time start,end`.
  static void printTurn(qint64 gapMs) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const double end = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
    char line[128];
    char* p = line;
    const auto put = [&p, &line](std::string_view s) { p = std::copy(s.begin(), s.end(), p); };
    put("long turn ");
    p = std::to_chars(p, line + sizeof line, static_cast<long long>(gapMs)).ptr;
    put(" ms: --time ");
    p = std::to_chars(p, line + sizeof line, end - static_cast<double>(gapMs) / 1e3, std::chars_format::fixed, 6).ptr;
    put(",");
    p = std::to_chars(p, line + sizeof line, end, std::chars_format::fixed, 6).ptr;
    put("\n");
    std::fwrite(line, 1, static_cast<size_t>(p - line), stderr);
  }
  void start() {
    longest = 0;
    clock.start();
    timer.start();
  }
  qint64 stop() {
    timer.stop();
    return std::max(longest, clock.elapsed());
  }
  QTimer timer;
  QElapsedTimer clock;
  qint64 longest = 0;
  // WINDOW_BENCH_TURNS=<ms> prints every turn longer than that
  qint64 printAbove = 0;
};

// The report in, the user scrolls through it: the viewer set at tenths of
// its length and paged down from its middle, each step painted.  The longest
// step, in ms.
double scrollThrough(TForm1& f) {
  QScrollBar* v = f.jg1->verticalScrollBar();
  double longest = 0;
  const auto step = [&](int value) {
    QElapsedTimer t;
    t.start();
    v->setValue(value);
    f.jg1->viewport()->repaint();
    serveEvents();
    longest = std::max(longest, t.nsecsElapsed() / 1e6);
  };
  for (int i = 0; i <= 10; ++i) step(static_cast<int>(static_cast<long long>(v->maximum()) * i / 10));
  step(v->maximum() / 2);
  for (int i = 0; i < 10; ++i) step(std::min(v->maximum(), v->value() + v->pageStep()));
  v->setValue(0);
  serveEvents();
  return longest;
}

void BM_Window(benchmark::State& state, const Procedure& p, int rows, bool whole) {
  Window& w = windowFor(rows, p.data);
  TForm1& f = *w.form;
  f.delivery().setInSteps(!whole);
  if (p.module) f.dkwz(p.module);
  auto* page = f.w<QAction>(p.page);
  auto* compute = f.w<QAction>(p.compute);
  if (!page || !compute) {
    state.SkipWithError("procedure not in this window");
    return;
  }
  page->trigger();
  for (int c : f.tickedColumns()) f.tickColumn(c, false);
  for (int c : p.ticked) f.tickColumn(c, true);
  if (p.options) p.options(f, rows);
  f.jgPageControl1->setCurrentIndex(0);
  serveEvents();
  w.rec->clear();
  PaintWatch watch(f.jg1->viewport(), f.jg1->document());
  TurnWatch turns;
  QElapsedTimer clock;
  watch.clock = &clock;
  double firstPaint = 0;
  for (auto _ : state) {
    f.clearjg();
    serveEvents();
    watch.painted = watch.textPainted = false;
    turns.start();
    clock.start();
    compute->trigger();
    // until the viewer has laid the report out and painted it (a message
    // ends the wait when no report came with it: one that came is painted
    // on a later turn)
    while (!watch.painted && (w.rec->count() == 0 || !f.jg1->document()->isEmpty()) &&
           clock.elapsed() < 300000)
      serveEvents();
    firstPaint = clock.nsecsElapsed() / 1e6;
    if (!watch.painted) {
      state.SkipWithError(w.rec->count() ? ("message: " + w.rec->last()).toStdString().c_str()
                                         : "the viewer did not paint the report");
      break;
    }
    state.PauseTiming();
    // the rest of the report: until it is all in and the viewer's layout
    // has stopped growing for 100 ms.  The growth is read from the scroll
    // bars, which follow the layout as the viewer does it in steps: asking
    // the layout for its size would lay the rest out at once and charge that
    // to the window as a stall of its own.
    const auto laidOut = [&f] {
      return std::make_pair(f.jg1->verticalScrollBar()->maximum(), f.jg1->horizontalScrollBar()->maximum());
    };
    auto size = laidOut();
    double whole = clock.nsecsElapsed() / 1e6;
    QElapsedTimer still;
    still.start();
    while (f.delivery().isArriving() || still.elapsed() < 100) {
      serveEvents(5);
      if (laidOut() != size || f.delivery().isArriving()) {
        size = laidOut();
        whole = clock.nsecsElapsed() / 1e6;
        still.restart();
      }
    }
    state.counters["longest_stall_ms"] = static_cast<double>(turns.stop());
    state.counters["whole_ms"] = whole;
    state.counters["scroll_ms"] = scrollThrough(f);
    state.counters["rss_MB"] = rssKb() / 1024.0;
    state.counters["first_paint_ms"] = firstPaint;
    // the first paint with the report's text (0: none before it was whole)
    state.counters["first_text_ms"] = watch.textPainted ? watch.textMs : 0;
    state.ResumeTiming();
  }
  // WINDOW_BENCH_SHOTS=<folder> keeps a picture of every report as shown,
  // taken once the viewer has laid the rest of a long report out
  if (const char* dir = std::getenv("WINDOW_BENCH_SHOTS")) {
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300) serveEvents(20);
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
      for (bool whole : {false, true})
        benchmark::RegisterBenchmark(
            ("Window/" + std::to_string(rows) + "/" + p.name + (whole ? "/whole" : "")).c_str(), BM_Window,
            p, rows, whole)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(rows > 1000 || whole ? 1 : 5);
  return true;
}();

}  // namespace
