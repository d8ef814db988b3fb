// Timings of the analysis of variance on large inputs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "analyses/measurement/anova.h"
#include "analyses/measurement/anova_rm.h"
#include "analyses/measurement/homogeneity.h"

namespace {

// Groups of normal values; with `cents`, the values as typed with two
// decimals (the doubles of 50.37 and the like), as a sheet gives them.
Tcolarr groups(int k, int n, unsigned seed, bool cents = false) {
  std::mt19937 gen(seed);
  std::normal_distribution<double> z(50.0, 10.0);
  Tcolarr a(k);
  for (int j = 0; j < k; ++j) {
    a[j].col = j + 1;
    a[j].v.resize(n);
    for (auto& x : a[j].v) x = z(gen) + 0.01 * j;
    if (cents)
      for (auto& x : a[j].v) x = std::nearbyint(x * 100) / 100;
    a[j].n = a[j].nonempty = n;
  }
  return a;
}

}  // namespace

// One-way analysis with the LSD, Dunnett and SNK tables: 10 groups x 100,000.
static void BM_OneWayAllComparisons10x100k(benchmark::State& state) {
  const Tcolarr a = groups(10, 100000, 1);
  posthoc::Options ph;
  ph.lsd = ph.dunnett = ph.snk = true;
  ph.control = "C1";
  for (auto _ : state) {
    ReportEnv env;
    auto r = anova::oneWay(a, nullptr, ph, env);
    benchmark::DoNotOptimize(r.html.data());
  }
}
BENCHMARK(BM_OneWayAllComparisons10x100k)->Unit(benchmark::kMillisecond);

// Randomized blocks on the same size (100,000 blocks of 10).
static void BM_RandomizedBlock10x100k(benchmark::State& state) {
  const Tcolarr a = groups(10, 100000, 2);
  posthoc::Options ph;
  ph.lsd = ph.dunnett = ph.snk = true;
  for (auto _ : state) {
    ReportEnv env;
    auto r = anova::randomizedBlock(a, nullptr, ph, env);
    benchmark::DoNotOptimize(r.html.data());
  }
}
BENCHMARK(BM_RandomizedBlock10x100k)->Unit(benchmark::kMillisecond);

// Levene's test on 10 groups x 100,000.
static void BM_Levene10x100k(benchmark::State& state) {
  const Tcolarr a = groups(10, 100000, 3);
  for (auto _ : state) {
    ReportEnv env;
    auto r = homog::run(homog::kLevene, a, nullptr, env);
    benchmark::DoNotOptimize(r.html.data());
  }
}
BENCHMARK(BM_Levene10x100k)->Unit(benchmark::kMillisecond);

// Repeated measures: 10,000 subjects x 10 time points, with and without two
// groups of subjects.
static void BM_RepeatedMeasures10kx10(benchmark::State& state) {
  anova::RepeatedInput in;
  in.meas = groups(10, 10000, 4);
  if (state.range(0)) {
    for (int i = 0; i < 10000; ++i) in.groups.push_back(i % 2 ? "b" : "a");
    in.groupName = "组别";
    in.lsd = true;
  }
  for (auto _ : state) {
    ReportEnv env;
    auto r = anova::repeatedMeasures(in, env);
    benchmark::DoNotOptimize(r.html.data());
  }
}
BENCHMARK(BM_RepeatedMeasures10kx10)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same procedures on two-decimal values (10 x 100,000).
static void BM_TwoDecimals10x100k(benchmark::State& state) {
  const Tcolarr a = groups(10, 100000, 5, true);
  posthoc::Options ph;
  ph.lsd = ph.dunnett = ph.snk = true;
  ph.control = "C1";
  for (auto _ : state) {
    ReportEnv env;
    AnalysisResult r;
    switch (state.range(0)) {
      case 0: r = anova::oneWay(a, nullptr, ph, env); break;
      case 1: r = anova::randomizedBlock(a, nullptr, ph, env); break;
      default: r = homog::run(homog::kLevene, a, nullptr, env); break;
    }
    benchmark::DoNotOptimize(r.html.data());
  }
}
BENCHMARK(BM_TwoDecimals10x100k)->ArgName("oneway_blocks_levene")->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond);

// Repeated measures on 100,000 subjects x 10 time points of two-decimal
// values, without groups.
static void BM_RepeatedMeasures100kx10(benchmark::State& state) {
  anova::RepeatedInput in;
  in.meas = groups(10, 100000, 6, true);
  for (auto _ : state) {
    ReportEnv env;
    auto r = anova::repeatedMeasures(in, env);
    benchmark::DoNotOptimize(r.html.data());
  }
}
BENCHMARK(BM_RepeatedMeasures100kx10)->Unit(benchmark::kMillisecond);
