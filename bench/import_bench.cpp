// Importing a CSV of 100,000 rows x 10 columns and printing its descriptive
// report, as a whole process (start, read, sheet, report, exit), against a
// process that only reads the same file and parses its numbers into doubles
// with fast_float: the least any importer has to do.  Both children are this
// program started again; the figures are wall time and peak resident memory,
// and BM_ImportOverFastFloat runs the two in turn and gives the ratio of the
// pair medians.
//
//   build/bench/import_bench
//
// Either child alone (e.g. under farm-bench):
//   env IMPORT_BENCH_CHILD=import|fastfloat IMPORT_BENCH_FILE=file.csv build/bench/import_bench
#include <benchmark/benchmark.h>

#include "numeric/decimal_text.h"
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#if __has_include(<fast_float/fast_float.h>)
#include <fast_float/fast_float.h>
#define HAVE_FAST_FLOAT 1
#endif

#include "analyses/measurement/descriptive.h"
#include "app/core/files/csv.h"
#include "app/core/sheet_read.h"
#include "app/core/sheet_store.h"

namespace {

constexpr int kRows = 100000;
constexpr int kCols = 10;

// The file: a names line, then two-decimal values.
const std::string& csvPath() {
  static std::string path;
  if (path.empty()) {
    path = (std::filesystem::temp_directory_path() /
            ("import_bench_" + std::to_string(getpid()) + ".csv"))
               .string();
    std::ofstream out(path, std::ios::binary);
    std::mt19937_64 g(5);
    std::normal_distribution<double> d(100, 15);
    for (int c = 1; c <= kCols; ++c) out << (c > 1 ? "," : "") << "x" << c;
    out << "\r\n";
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kCols; ++c) {
        out << (c ? "," : "") << dtext::fixed(d(g), 2);
      }
      out << "\r\n";
    }
    std::atexit([] { std::filesystem::remove(csvPath()); });
  }
  return path;
}

// ---- the two children --------------------------------------------------------

int importChild(const char* path) {
  FileColumns cells;
  std::string err;
  if (!readCsvFile(path, cells, err)) {
    std::fprintf(stderr, "%s\n", err.c_str());
    return 1;
  }
  SheetStore sheet(11, 152, true);
  ColumnChooser chooser;
  sheet.chooser = &chooser;
  loadCellsIntoSheet(sheet, std::move(cells));
  const Tcolarr arr = readTickedColumns(sheet, chooser.tickedColumns(), kReadColumns);
  std::vector<std::string> names;
  for (const auto& c : arr) names.emplace_back(sheet.cell(c.col, 1));
  ReportEnv env;
  const AnalysisResult r = descriptiveStats(arr, names, DescriptiveOptions{}, env);
  std::fwrite(r.html.data(), 1, r.html.size(), stdout);
  std::fflush(stdout);
  return r.ok ? 0 : 1;
}

// The yardstick, kept as lean as a reader can be: the file comes in with one
// read call into a buffer that is never cleared first, and fast_float turns
// every field after the names line into a double.
int fastFloatChild(const char* path) {
#ifdef HAVE_FAST_FLOAT
  const int fd = open(path, O_RDONLY);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) return 1;
  const size_t size = static_cast<size_t>(st.st_size);
  std::unique_ptr<char[]> text(new char[size]);
  if (read(fd, text.get(), size) != static_cast<ssize_t>(size)) return 1;
  close(fd);
  const char* p = text.get();
  const char* end = p + size;
  while (p < end && *p != '\n') ++p;   // the names line
  std::vector<double> values;
  values.reserve(static_cast<size_t>(kRows) * kCols);
  while (p < end) {
    if (*p == ',' || *p == '\r' || *p == '\n') {
      ++p;
      continue;
    }
    double v;
    const auto res = fast_float::from_chars(p, end, v);
    if (res.ec != std::errc()) return 1;
    values.push_back(v);
    p = res.ptr;
  }
  double sum = 0;
  for (double v : values) sum += v;
  std::printf("%zu %.17g\n", values.size(), sum);
  std::fflush(stdout);
  return 0;
#else
  (void)path;
  return 2;
#endif
}

// A child started before the benchmark library sees the command line.
const bool childRun = [] {
  const char* mode = std::getenv("IMPORT_BENCH_CHILD");
  const char* path = std::getenv("IMPORT_BENCH_FILE");
  if (!mode || !path) return false;
  std::_Exit(std::string(mode) == "import" ? importChild(path) : fastFloatChild(path));
}();

// ---- the parent ---------------------------------------------------------------

struct ChildRun {
  double ms = 0;
  long maxRssKb = 0;
  int status = -1;
};

ChildRun runChild(const char* mode) {
  const std::string path = csvPath();
  ChildRun out;
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("IMPORT_BENCH_CHILD", mode, 1);
    setenv("IMPORT_BENCH_FILE", path.c_str(), 1);
    if (!std::freopen("/dev/null", "w", stdout)) _exit(3);
    execl("/proc/self/exe", "import_bench", static_cast<char*>(nullptr));
    _exit(4);
  }
  int status = 0;
  rusage ru{};
  wait4(pid, &status, 0, &ru);
  out.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  out.maxRssKb = ru.ru_maxrss;
  out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

void BM_Process(benchmark::State& state, const char* mode) {
  csvPath();
  long rss = 0;
  for (auto _ : state) {
    const ChildRun r = runChild(mode);
    if (r.status != 0) {
      state.SkipWithError(r.status == 2 ? "fast_float not available" : "child failed");
      return;
    }
    state.SetIterationTime(r.ms / 1000.0);
    rss = r.maxRssKb;
  }
  state.counters["peak_rss_MB"] = static_cast<double>(rss) / 1024.0;
}

// The two processes in turn, A B A B ...: the ratio of import to yardstick,
// pair by pair, so that a drift of the machine's speed does not move it.
void BM_ImportOverFastFloat(benchmark::State& state) {
  csvPath();
  std::vector<double> a, b, ratio;
  for (auto _ : state) {
    const ChildRun ra = runChild("import");
    const ChildRun rb = runChild("fastfloat");
    if (ra.status != 0 || rb.status != 0) {
      state.SkipWithError(rb.status == 2 ? "fast_float not available" : "child failed");
      return;
    }
    a.push_back(ra.ms);
    b.push_back(rb.ms);
    ratio.push_back(ra.ms / rb.ms);
    state.SetIterationTime((ra.ms + rb.ms) / 1000.0);
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  state.counters["import_ms"] = median(a);
  state.counters["fastfloat_ms"] = median(b);
  state.counters["ratio"] = median(ratio);
}

void BM_ImportCsvAndDescriptiveReport(benchmark::State& s) { BM_Process(s, "import"); }
void BM_FastFloatParseOnly(benchmark::State& s) { BM_Process(s, "fastfloat"); }
BENCHMARK(BM_ImportCsvAndDescriptiveReport)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FastFloatParseOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ImportOverFastFloat)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
