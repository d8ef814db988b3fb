// Data-sheet files under hostile and wide input.  Each hostile file (far
// cells, wide rows, entity expansion, parts that inflate without end, huge
// shared strings) is read in a child process of its own, so that its time
// and its peak resident memory are its own: goal under 1 s and 300 MB each.
// Then the widest legitimate sheet: a CSV of 2 data rows x 16,384 columns opened
// through the real main window until the sheet and the chooser are shown
// (goal 0.5 s), and ticking and reading 1,000 of its columns (goal 50 ms).
// Last, 100,000 x 10 values imported from a CSV file and from a workbook.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "app/core/sheet_files.h"
#include "app/core/sheet_read.h"
#include "app/core/zip_fixture.h"
#include "app/ui/msgbox.h"
#include "app/ui/sheet_model.h"
#include "app/ui/sheet_view.h"
#include "app/ui/tform1.h"
#include "bench_support.h"

namespace {

namespace fs = std::filesystem;

std::string tmp(const std::string& name) { return zipTestPath("zfiles_bench_", name); }

std::string sheetOf(const std::string& rows) {
  return "<worksheet><sheetData>" + rows + "</sheetData></worksheet>";
}

const char* kBomb =
    "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
    "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
    "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
    "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>";

// Builds the hostile file of kind `k` and returns its path.
std::string hostileFile(int k) {
  const std::string path = tmp("hostile" + std::to_string(k) + (k == 5 ? ".xml" : ".xlsx"));
  switch (k) {
    case 0:   // one far cell
      makeWorkbook(path, sheetOf("<row r=\"1048575\"><c r=\"XFD1048575\"><v>1</v></c></row>"));
      break;
    case 1: {   // 3,000 rows ending at column XFD
      std::string rows;
      for (int r = 1; r <= 3000; ++r)
        rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"XFD" + std::to_string(r) +
                "\"><v>2</v></c></row>";
      makeWorkbook(path, sheetOf(rows));
      break;
    }
    case 2: {   // entity expansion in the shared strings
      std::string many;
      for (int i = 0; i < 2000; ++i) many += "<si><t>&d;</t></si>";
      makeWorkbook(path, sheetOf("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"),
                   std::string(kBomb) + "<sst>" + many + "</sst>");
      break;
    }
    case 3: {   // a worksheet that inflates to 2 GiB
      std::string big = "<worksheet><sheetData>";
      big.append(size_t{2} << 30, ' ');
      big += "</sheetData></worksheet>";
      makeWorkbook(path, big);
      break;
    }
    case 4: {   // shared strings that inflate to 1 GiB
      std::string sst = "<sst><si><t>";
      sst.append(size_t{1} << 30, 'x');
      sst += "</t></si></sst>";
      makeWorkbook(path, sheetOf("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"), sst);
      break;
    }
    case 5:   // the sheet's own XML: a far cell
      std::ofstream(path) << "<?xml version=\"1.0\"?><CONFIG><grid version=\"3\"><content><cells>"
                             "<cell1 column=\"16383\" row=\"1048575\" text=\"x\"/></cells>"
                             "</content></grid></CONFIG>";
      break;
  }
  return path;
}

const char* kNames[] = {"far_cell", "wide_rows", "entities", "part_2GiB", "strings_1GiB", "xml_far_cell"};

void BM_HostileFile(benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  state.SetLabel(kNames[k]);
  const std::string path = hostileFile(k);
  state.counters["file_KB"] = fs::file_size(path) / 1024.0;
  for (auto _ : state) {
    int fds[2];
    if (pipe(fds) != 0) state.SkipWithError("pipe");
    const pid_t pid = fork();
    if (pid == 0) {   // the child reads the file and reports time and peak memory
      close(fds[0]);
      const auto t0 = std::chrono::steady_clock::now();
      FileColumns fc;
      std::string err;
      const bool ok = k == 5 ? readXmlFile(path, fc, err) : readXlsxFile(path, fc, err);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      rusage ru{};
      getrusage(RUSAGE_SELF, &ru);
      const double out[3] = {ms, ru.ru_maxrss / 1024.0, ok ? 1.0 : 0.0};
      if (write(fds[1], out, sizeof out) != sizeof out) _exit(1);
      _exit(0);
    }
    close(fds[1]);
    double in[3] = {0, 0, 0};
    if (read(fds[0], in, sizeof in) != sizeof in) state.SkipWithError("child failed");
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    state.SetIterationTime(in[0] / 1000.0);
    state.counters["peak_RSS_MB"] = in[1];
    state.counters["refused"] = in[2] == 0 ? 1 : 0;
  }
  fs::remove(path);
}
BENCHMARK(BM_HostileFile)->DenseRange(0, 5)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

QApplication* app() { return benchApp(); }

std::string wideCsv() {
  const std::string path = tmp("wide.csv");
  std::string line;
  for (int j = 1; j <= kMaxSheetCols; ++j) line += (j > 1 ? "," : "") + std::to_string(j % 997) + ".5";
  // the names line and two data rows
  std::ofstream(path, std::ios::binary) << line << "\r\n" << line << "\r\n" << line << "\r\n";
  return path;
}

// The real main window opens the CSV; timed until the window has painted the
// sheet and the chooser.
void BM_OpenWideCsvInTheWindow(benchmark::State& state) {
  app();
  const std::string csv = wideCsv();
  const QString ini = QString::fromStdString(tmp("quobel.ini"));
  QFile::remove(ini);
  QFile::copy(QString(Z_SOURCE_DIR) + "/src/app/quobel.ini", ini);
  zmsg::Recorder answers;   // no modal box may wait for a user here
  for (auto _ : state) {
    state.PauseTiming();
    auto f = std::make_unique<TForm1>(ini);
    f->show();
    QApplication::processEvents();
    state.ResumeTiming();
    if (!f->importSheetFile(QString::fromStdString(csv))) state.SkipWithError("import failed");
    f->repaint();
    QApplication::processEvents();
    state.PauseTiming();
    if (f->xzjslCheck1->itemCount() != kMaxSheetCols) state.SkipWithError("chooser incomplete");
    f.reset();
    state.ResumeTiming();
  }
  fs::remove(csv);
}
BENCHMARK(BM_OpenWideCsvInTheWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

// Ticking 1,000 of the 16,384 columns and reading them.
void BM_TickAndRead1000WideColumns(benchmark::State& state) {
  const std::string csv = wideCsv();
  FileColumns fc;
  std::string err;
  if (!readCsvFile(csv, fc, err)) state.SkipWithError(err.c_str());
  SheetStore s(101, 152, true);
  ColumnChooser chooser;
  s.chooser = &chooser;
  loadCellsIntoSheet(s, std::move(fc));
  for (auto _ : state) {
    for (int c = 1; c <= kMaxSheetCols; ++c) chooser.untick(c);
    for (int c = 1; c <= kMaxSheetCols; c += 16) chooser.tick(c);
    int n = 0;
    Tcolarr a = readTickedColumns(s, chooser.tickedColumns(), 1, 0, 0, &n);
    if (a.size() != 1024u) {
      state.SkipWithError("wrong shape");
      break;
    }
    benchmark::DoNotOptimize(a);
  }
  fs::remove(csv);
}
BENCHMARK(BM_TickAndRead1000WideColumns)->Unit(benchmark::kMillisecond);

// 100,000 rows x 10 columns of two-decimal values (and a names row): read
// from a CSV file and from a workbook into the sheet.  Goal for the
// workbook: under 0.5 s.
std::string dataCsv() {
  static std::string path;
  if (path.empty()) {
    path = tmp("data_100k.csv");
    std::ofstream out(path, std::ios::binary);
    std::mt19937_64 g(5);
    std::normal_distribution<double> d(100, 15);
    for (int c = 1; c <= 10; ++c) out << (c > 1 ? "," : "") << "x" << c;
    out << "\r\n";
    char buf[32];
    for (int r = 0; r < 100000; ++r) {
      for (int c = 0; c < 10; ++c) {
        std::snprintf(buf, sizeof buf, "%s%.2f", c ? "," : "", d(g));
        out << buf;
      }
      out << "\r\n";
    }
  }
  return path;
}

void importData(benchmark::State& state, bool xlsx) {
  std::string path = dataCsv(), err;
  if (xlsx) {
    FileColumns fc;
    if (!readCsvFile(path, fc, err)) state.SkipWithError(err.c_str());
    SheetStore s(101, 152, true);
    loadCellsIntoSheet(s, std::move(fc));
    path = tmp("data_100k.xlsx");
    if (!writeXlsxFile(s, path, err)) state.SkipWithError(err.c_str());
  }
  state.counters["file_MB"] = fs::file_size(path) / 1e6;
  for (auto _ : state) {
    FileColumns fc;
    const bool ok = xlsx ? readXlsxFile(path, fc, err) : readCsvFile(path, fc, err);
    if (!ok) {
      state.SkipWithError(err.c_str());
      break;
    }
    SheetStore s(101, 152, true);
    ColumnChooser chooser;
    s.chooser = &chooser;
    loadCellsIntoSheet(s, std::move(fc));
    if (s.cell(10, 100001).empty()) state.SkipWithError("import incomplete");
  }
  if (xlsx) fs::remove(path);
}
void BM_ImportCsv100kx10(benchmark::State& state) { importData(state, false); }
void BM_ImportXlsx100kx10(benchmark::State& state) { importData(state, true); }
BENCHMARK(BM_ImportCsv100kx10)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ImportXlsx100kx10)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
