// Data sheet timings: pasting 100,000 x 10 tab-separated values, reading ten
// ticked columns and summarising them per group, importing the same data as
// CSV and as a workbook, and the memory the filled sheet holds.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableView>
#include <cstdio>
#include <malloc.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "app/core/files/csv.h"
#include "app/core/files/xlsx.h"
#include "app/core/sheet_read.h"
#include "app/ui/grid_clip.h"
#include "app/ui/sheet_model.h"
#include "numeric/calcarr.h"
#include "bench_support.h"

namespace {

// Data rows only: the paste starts at sheet row 2, so the last filled row is kRows + 1 = 100001,
// the row the completeness checks below look at.
constexpr int kRows = 100000;
constexpr int kCols = 10;

QApplication* app() { return benchApp(); }

// 100,000 lines of ten values such as "1234.56" or "-12.50" (about 8 MB).
const std::string& tsv() {
  // Built on the first call and kept for the whole process. The fixed seed gives each run the same
  // text, so timings compare like with like.
  static std::string text;
  if (text.empty()) {
    std::mt19937 gen(12345);
    std::uniform_real_distribution<double> u(-500, 5000);
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kCols; ++c) {
        if (c) text += '\t';
        text += dtext::fixed(u(gen), 2);
      }
      text += "\r\n";
    }
  }
  return text;
}

// A data sheet holding the pasted values (rows 2.., columns 1..10).
SheetStore& filledStore() {
  // One sheet shared by the read, summary, import and export timings. The first call fills it; a
  // benchmark that writes to it must leave the values as they were.
  static SheetStore s(101, 152, true);
  static bool done = false;
  if (!done) {
    ctrlVPaste(s, {1, 2, 1, 2}, parseTabColumns(tsv()));
    done = true;
  }
  return s;
}

// Registered first, so the process has not yet freed memory it could reuse.
void BM_SheetMemory(benchmark::State& state) {
  // Generates the text before the first reading, so that its own megabytes are not counted as
  // growth of the sheet.
  tsv();
  for (auto _ : state) {
    const long before = rssKb();
    const size_t heapBefore = mallinfo2().uordblks;
    auto s = std::make_unique<SheetStore>(101, 152, true);
    ctrlVPaste(*s, {1, 2, 1, 2}, parseTabColumns(tsv()));
    const long after = rssKb();
    // Bytes the allocator has handed out, whereas the resident figure below can also include pages
    // that parsing used and freed but the process still holds.
    state.counters["sheet_heap_MB"] = (mallinfo2().uordblks - heapBefore) / 1048576.0;
    state.counters["rss_growth_MB"] = (after - before) / 1024.0;
    state.counters["process_rss_MB"] = after / 1024.0;
    benchmark::DoNotOptimize(s->rowCount());
  }
}
// A single pass, because a second could reuse memory released by the first and show too little
// growth.
BENCHMARK(BM_SheetMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PasteTsvIntoSheet(benchmark::State& state) {
  app();
  // Converted once outside the loop, so the change from UTF-8 to QString is not timed.
  const QString text = QString::fromStdString(tsv());
  state.counters["MB"] = tsv().size() / 1e6;
  for (auto _ : state) {
    state.PauseTiming();
    auto model = std::make_unique<StringGridModel>(101, 152, StringGridModel::Kind::DataSheet);
    ColumnChooser chooser;
    // The store keeps a pointer to this local chooser, so the model is reset below while the
    // chooser still exists.
    model->store().chooser = &chooser;
    QTableView view;
    view.setModel(model.get());
    // Model indexes count from 0 while cell() counts from 1: index(1, 0) is column 1, row 2.
    view.setCurrentIndex(model->index(1, 0));   // C1, first data row
    state.ResumeTiming();
    gridclip::pasteCtrlV(&view, text);
    benchmark::DoNotOptimize(model->rowCountAll());
    // The check and the teardown of view and model stay out of the measured time.
    state.PauseTiming();
    if (model->store().cell(10, kRows + 1).empty()) state.SkipWithError("paste incomplete");
    // Detaches the view first, so it never refers to a deleted model.
    view.setModel(nullptr);
    model.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PasteTsvIntoSheet)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Grid3toarrTenColumns(benchmark::State& state) {
  const SheetStore& s = filledStore();
  const std::vector<int> ticked = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const int mode = static_cast<int>(state.range(0));
  for (auto _ : state) {
    int n = 0;
    // Nothing writes to the sheet between passes, so this times repeated reads of unchanged
    // columns.
    Tcolarr a = readTickedColumns(s, ticked, mode, 0, 0, &n);
    if (n != kRows || a.size() != 10u) state.SkipWithError("wrong shape");
    benchmark::DoNotOptimize(a);
  }
}
BENCHMARK(BM_Grid3toarrTenColumns)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The first read after a change: `changed` of the ten columns had a cell
// rewritten (with the same text) since the last read.
void BM_ReadTickedAfterChange(benchmark::State& state) {
  SheetStore& s = filledStore();
  const std::vector<int> ticked = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const int changed = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    // Argument 1 rewrites row 2 of column 1 only, argument 10 does so in all ten columns. The
    // std::string copy keeps the text independent of the cell being overwritten.
    for (int c = 1; c <= changed; ++c) s.setCell(c, 2, std::string(s.cell(c, 2)));
    state.ResumeTiming();
    int n = 0;
    Tcolarr a = readTickedColumns(s, ticked, 1, 0, 0, &n);
    if (n != kRows || a.size() != 10u) state.SkipWithError("wrong shape");
    benchmark::DoNotOptimize(a);
  }
}
BENCHMARK(BM_ReadTickedAfterChange)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// The per-group summary of the ten columns read column-wise.
void BM_Calcarr1TenColumns(benchmark::State& state) {
  int n = 0;
  // Read once before the loop, so only calcarr1 is timed.
  const Tcolarr a = readTickedColumns(filledStore(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 1, 0, 0, &n);
  for (auto _ : state) {
    Tcalcarr st;
    Tcalctotal tot;
    calcarr1(a, static_cast<int>(a.size()), st, tot);
    // Every value must be counted: 100,000 x 10 = 1,000,000.
    if (tot.totalcount != kRows * kCols) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(st.sd[10]);
  }
}
BENCHMARK(BM_Calcarr1TenColumns)->Unit(benchmark::kMillisecond);



std::string tmpFile(const char* name) {
  return (std::filesystem::temp_directory_path() / name).string();
}

// Writes the shared sheet to a temporary file untimed, then times reading it back into a new
// sheet, so both formats carry the same cells.
void importBench(benchmark::State& state, bool xlsx) {
  const std::string path = tmpFile(xlsx ? "sheet_bench.xlsx" : "sheet_bench.csv");
  std::string err;
  const bool ok = xlsx ? writeXlsxFile(filledStore(), path, err)
                       : writeCsvFile(filledStore(), path, err);
  if (!ok) {
    state.SkipWithError(err.c_str());
    return;
  }
  // Millions of bytes here, unlike the memory counters above, which divide by 1,048,576.
  state.counters["file_MB"] = std::filesystem::file_size(path) / 1e6;
  for (auto _ : state) {
    SheetStore s(101, 152, true);
    // Declared inside the loop because loadCellsIntoSheet is handed it by std::move; each pass
    // needs a fresh one.
    FileColumns t;
    if (!(xlsx ? readXlsxFile(path, t, err) : readCsvFile(path, t, err))) {
      state.SkipWithError(err.c_str());
      break;
    }
    loadCellsIntoSheet(s, std::move(t));
    if (s.cell(10, kRows + 1).empty()) state.SkipWithError("import incomplete");
    benchmark::DoNotOptimize(s.rowCount());
  }
  // A failed read leaves the loop by break, so the file is removed in that case too.
  std::filesystem::remove(path);
}

void BM_ImportCsv(benchmark::State& state) { importBench(state, false); }
void BM_ImportXlsx(benchmark::State& state) { importBench(state, true); }
BENCHMARK(BM_ImportCsv)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportXlsx)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportXlsx(benchmark::State& state) {
  const std::string path = tmpFile("sheet_bench_out.xlsx");
  for (auto _ : state) {
    std::string err;
    if (!writeXlsxFile(filledStore(), path, err)) state.SkipWithError(err.c_str());
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_ExportXlsx)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
