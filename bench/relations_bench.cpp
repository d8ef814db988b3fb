// Correlation on 100,000 pairs (with ties) and simple regression.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "analyses/relations/correlation.h"
#include "analyses/relations/regression.h"
#include "bench_support.h"

namespace {

Tcolarr pairs(int n) { return correlatedPairs(n); }

const Tcolarr& data() {
  static const Tcolarr arr = pairs(100000);
  return arr;
}

void run(benchmark::State& state, CorrMethod m) {
  ReportEnv env;
  const Tcolarr& arr = data();
  for (auto _ : state) {
    AnalysisResult r = correlation(arr, ColumnTitleFn(), m, false, env);
    if (!r.ok) state.SkipWithError("no report");
    benchmark::DoNotOptimize(r);
  }
}

}  // namespace

static void BM_Pearson100k(benchmark::State& state) { run(state, CorrMethod::Pearson); }
BENCHMARK(BM_Pearson100k)->Unit(benchmark::kMillisecond);
static void BM_Spearman100k(benchmark::State& state) { run(state, CorrMethod::Spearman); }
BENCHMARK(BM_Spearman100k)->Unit(benchmark::kMillisecond);
static void BM_Kendall100k(benchmark::State& state) { run(state, CorrMethod::Kendall); }
BENCHMARK(BM_Kendall100k)->Unit(benchmark::kMillisecond);

static void BM_Regression100k(benchmark::State& state) {
  ReportEnv env;
  for (auto _ : state) benchmark::DoNotOptimize(simpleRegression(data(), ColumnTitleFn(), false, env));
}
BENCHMARK(BM_Regression100k)->Unit(benchmark::kMillisecond);

// Multiple regression: 100,000 rows, ten predictors and Y.
static void BM_MultipleRegression100kx10(benchmark::State& state) {
  static const Tcolarr arr = [] {
    std::mt19937 gen(11);
    std::normal_distribution<double> d(0, 1);
    const int n = 100000, m = 10;
    Tcolarr a(m + 1);
    for (int j = 0; j <= m; ++j) {
      a[j].col = j + 1;
      a[j].n = a[j].nonempty = n;
      a[j].v.resize(n);
    }
    for (int r = 0; r < n; ++r) {
      double y = 0;
      for (int j = 0; j < m; ++j) {
        a[j].v[r] = std::round(d(gen) * 100) / 100;
        y += (j + 1) * 0.1 * a[j].v[r];
      }
      a[m].v[r] = std::round((y + d(gen)) * 100) / 100;
    }
    return a;
  }();
  ReportEnv env;
  for (auto _ : state) {
    AnalysisResult r = multipleRegression(arr, ColumnTitleFn(), env);
    if (!r.ok) state.SkipWithError("no report");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_MultipleRegression100kx10)->Unit(benchmark::kMillisecond);
