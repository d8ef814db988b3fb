// Study-design tools: random samples written into the data sheet through
// the real compute action, the draw alone, and opening the critical-value
// tables window.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>
#include <QTemporaryDir>

#include "app/ui/msgbox.h"
#include "app/ui/tform1.h"
#include "design/random_sample.h"
#include "design/ui/tform4.h"
#include "bench_support.h"

namespace {

QApplication* app() { return benchApp(); }

// The main window on a fresh settings file; questions answered Yes.  Like
// the application, it lives until the process ends.
TForm1& window() {
  static TForm1* f = nullptr;
  if (!f) {
    app();
    auto* dir = new QTemporaryDir;
    new zmsg::Recorder(QMessageBox::Yes);
    f = new TForm1(dir->filePath("quobel.ini"));
    f->show();
    serveEvents();
  }
  return *f;
}

// 100,000 normal values x 10 columns, 4 decimals, into the data sheet
// (checks, draw, formatting, emptying the sheet, writing, the chooser).
void BM_RandomSamplesIntoSheet(benchmark::State& state) {
  TForm1& f = window();
  f.dkwz(23);
  if (auto* a = f.w<QAction>("ztfbsjs")) a->trigger();
  f.w<QLineEdit>("sjybEdit1")->setText("100000");
  f.w<QLineEdit>("sjybEdit2")->setText("30");
  f.w<QLineEdit>("sjybEdit3")->setText("5");
  f.w<QSpinBox>("sjybEdit4")->setValue(4);
  f.w<QSpinBox>("sjybEdit5")->setValue(10);
  for (auto _ : state) {
    f.jssjybExecute();
    serveEvents();
  }
}
BENCHMARK(BM_RandomSamplesIntoSheet)->Unit(benchmark::kMillisecond)->Iterations(10);

// The draw and text of the same 1,000,000 values alone.
void BM_RandomDrawOnly(benchmark::State& state) {
  RandomRequest r{2, "100000", "30", "5", "4", "10"};
  const RandomPlan p = checkRandomRequest(r);
  std::vector<std::vector<std::string>> cols;
  for (auto _ : state) {
    drawRandomColumns(p, 7, cols);
    benchmark::DoNotOptimize(cols.data());
  }
}
BENCHMARK(BM_RandomDrawOnly)->Unit(benchmark::kMillisecond)->Iterations(10);

// Opening the tables window on each of its pages: building all eight grids,
// showing the window and painting it once.
void BM_TablesWindowOpens(benchmark::State& state) {
  TForm1& f = window();
  const char* openers[5] = {"kfzb", "tzb", "fzb", "zhzb", "rzb"};
  int i = 0;
  for (auto _ : state) {
    f.w<QAction>(openers[i++ % 5])->trigger();
    TForm4* w = f.Form4;
    w->repaint();
    serveEvents();
    state.PauseTiming();
    delete w;
    serveEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TablesWindowOpens)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
