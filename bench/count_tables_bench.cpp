// Timings of Cochran's Q on a large sheet and of the R x C and R x R tables
// at the largest size their up-downs allow.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "analyses/counts/cochran.h"
#include "analyses/counts/rxc.h"
#include "analyses/counts/rxr.h"
#include "app/core/sheet_read.h"
#include "app/core/sheet_store.h"

namespace {

// 10 ticked columns of 100,000 zeros and ones.
struct CochranSheet {
  static constexpr int kCols = 10, kRows = 100000;
  SheetStore sheet{kCols + 1, kRows + 2, false};
  std::vector<int> ticked;
  CochranSheet() {
    std::mt19937_64 g(7);
    std::bernoulli_distribution coin(0.4);
    for (int c = 1; c <= kCols; ++c) {
      for (int r = 0; r < kRows; ++r) sheet.setCellRaw(c, r + 2, coin(g) ? "1" : "0");
      ticked.push_back(c);
    }
  }
};

// Reading the complete rows of the ticked columns, then the test and report.
void BM_CochranQ100kx10FromSheet(benchmark::State& state) {
  static const CochranSheet s;
  for (auto _ : state) {
    const Tcolarr arr = readTickedColumns(s.sheet, s.ticked, kReadRows);
    ReportEnv env;
    const AnalysisResult r = cochranQ(arr, std::vector<std::string>(arr.size()), env);
    benchmark::DoNotOptimize(r.html.data());
  }
}
BENCHMARK(BM_CochranQ100kx10FromSheet)->Unit(benchmark::kMillisecond);

void BM_CochranQ100kx10(benchmark::State& state) {
  static const CochranSheet s;
  const Tcolarr arr = readTickedColumns(s.sheet, s.ticked, kReadRows);
  for (auto _ : state) {
    ReportEnv env;
    const AnalysisResult r = cochranQ(arr, std::vector<std::string>(arr.size()), env);
    benchmark::DoNotOptimize(r.html.data());
  }
}
BENCHMARK(BM_CochranQ100kx10)->Unit(benchmark::kMillisecond);

CountGrid randomTable(int rows, int cols) {
  std::mt19937_64 g(11);
  std::uniform_int_distribution<int> d(1, 500);
  CountGrid t(cols + 1, rows + 1);
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c) t.at(c, r) = std::to_string(d(g));
  return t;
}

// The R x C table with the grid's texts read, totals written back: 1000 x 1000.
void BM_RxcTable(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const CountGrid base = randomTable(n, n);
  for (auto _ : state) {
    CountGrid g = base;
    ReportEnv env;
    const AnalysisResult r = rxcCompute(g, kRxcCounts, env);
    benchmark::DoNotOptimize(r.html.data());
  }
}
BENCHMARK(BM_RxcTable)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_RxrTable(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const CountGrid base = randomTable(n, n);
  for (auto _ : state) {
    CountGrid g = base;
    ReportEnv env;
    const AnalysisResult r = rrCompute(g, env);
    benchmark::DoNotOptimize(r.html.data());
  }
}
BENCHMARK(BM_RxrTable)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
