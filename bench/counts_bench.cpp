// Fisher's exact test at the largest table the Fisher page computes (N = 1015).
#include <benchmark/benchmark.h>

#include "analyses/counts/fisher.h"
#include "analyses/counts/twobytwo.h"

// Times the bare Fisher function on balanced and skewed counts, then two report-producing calls on
// nearly the same table. Each result goes through DoNotOptimize so the call cannot be dropped as
// unused.
static void BM_FisherN1015Balanced(benchmark::State& state) {
  // margins near N/2: the longest enumeration
  for (auto _ : state) benchmark::DoNotOptimize(fisher(250, 257, 260, 248));
}
BENCHMARK(BM_FisherN1015Balanced)->Unit(benchmark::kMicrosecond);

// Both smaller margins are 25, so only 26 tables share these margins, against 506 for the balanced
// counts above.
static void BM_FisherN1015Skewed(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(fisher(985, 5, 5, 20));
}
BENCHMARK(BM_FisherN1015Skewed)->Unit(benchmark::kMicrosecond);

static void BM_FisherPageN1015(benchmark::State& state) {
  ReportEnv env;
  for (auto _ : state) benchmark::DoNotOptimize(fisherPage("250", "257", "260", "248", env));
}
BENCHMARK(BM_FisherPageN1015)->Unit(benchmark::kMicrosecond);

static void BM_TwoByTwoReportN1014(benchmark::State& state) {
  ReportEnv env;
  for (auto _ : state) benchmark::DoNotOptimize(sgbkf(250, 257, 260, 247, env));
}
BENCHMARK(BM_TwoByTwoReportN1014)->Unit(benchmark::kMicrosecond);
