// The binomial page at n = 100,000, the Poisson page at lambda = 1000 and the
// batch window's 100 tables of each kind (goal: each under 50 ms).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "analyses/counts/batch.h"
#include "analyses/counts/binomial.h"
#include "analyses/counts/poisson.h"

// Times whole calls that take their parameters as text, then a batch run over a prepared set of
// tables. Inputs and the report environment are set up before each loop, so only the computation
// and its output are measured.
static void BM_BinomialN100000OneRow(benchmark::State& state) {
  ReportEnv env;
  for (auto _ : state)
    benchmark::DoNotOptimize(binomialProbabilities("0.5", "100000", "49800", false, env));
}
BENCHMARK(BM_BinomialN100000OneRow)->Unit(benchmark::kMillisecond);

static void BM_BinomialN100000AllRows(benchmark::State& state) {
  ReportEnv env;
  for (auto _ : state)
    benchmark::DoNotOptimize(binomialProbabilities("0.3", "100000", "0", true, env));
}
BENCHMARK(BM_BinomialN100000AllRows)->Unit(benchmark::kMillisecond);

static void BM_PoissonLambda1000(benchmark::State& state) {
  ReportEnv env;
  for (auto _ : state) benchmark::DoNotOptimize(poissonProbabilities(true, "1000", "", "", env));
}
BENCHMARK(BM_PoissonLambda1000)->Unit(benchmark::kMillisecond);

// 100 tables of growing size up to n near the Fisher limit.
static void BM_Batch100Tables(benchmark::State& state) {
  const auto method = static_cast<batch::Method>(state.range(0));
  // Two cells for each of rows 0 to 200; row 0 stays empty because the tables start at row 1.
  std::vector<std::string> cells(2 * 201);
  for (int g = 1; g <= 100; ++g) {
    // The total is 491 + 5g, from 496 at g = 1 to 991 at g = 100, and no count falls below 3.
    const int a = 2 * g + 1, b = 250 - g, c = 3 * g, d = 240 + g;
    cells[2 * (2 * g - 1)] = std::to_string(a);
    cells[2 * (2 * g - 1) + 1] = std::to_string(b);
    cells[2 * (2 * g)] = std::to_string(c);
    cells[2 * (2 * g) + 1] = std::to_string(d);
  }
  // Columns 2 and 3 hold the counts: column 3 of row 200 gives index 401, the last cell. The
  // lambda refers to cells, which must outlive it.
  const batch::InputCell read = [&cells](int col, int row) { return cells[2 * row + col - 2]; };
  const Decimals dec;
  for (auto _ : state) benchmark::DoNotOptimize(batch::run(method, read, dec));
}
BENCHMARK(BM_Batch100Tables)
    ->Arg(static_cast<int>(batch::Method::Independent))
    ->Arg(static_cast<int>(batch::Method::Paired))
    ->Arg(static_cast<int>(batch::Method::Fisher))
    ->Unit(benchmark::kMillisecond);
