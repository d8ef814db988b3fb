// The computation alone of five tests against SciPy's, both measured in the
// same run on data of the same kind and size: two-decimal normal values,
// 2 x 1,000,000 for the independent t test, 10 x 100,000 for the one-way
// analysis of variance, 100,000 pairs (two and three decimals, many ties)
// for the Pearson, Spearman and Kendall coefficients.  Ours includes the
// report; SciPy's entries time scipy.stats in a python3 child process (best
// of several runs) and are skipped when python3 or SciPy is missing.
//
//   build/bench/scipy_compare_bench
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>

#include "analyses/measurement/anova.h"
#include "analyses/measurement/ttest.h"
#include "analyses/relations/correlation.h"
#include "bench_support.h"

namespace {

Tcolarr normalColumns(int k, int n, unsigned seed, double shift) {
  std::mt19937_64 g(seed);
  std::normal_distribution<double> d(50, 10);
  Tcolarr a(k);
  for (int j = 0; j < k; ++j) {
    a[j].col = j + 1;
    a[j].v.resize(n);
    for (auto& x : a[j].v) x = std::round((d(g) + shift * j) * 100) / 100;
    a[j].n = a[j].nonempty = n;
  }
  return a;
}

Tcolarr pairs(int n) { return correlatedPairs(n); }

void BM_IndependentT_2x1000000(benchmark::State& state) {
  const Tcolarr a = normalColumns(2, 1000000, 1, 0.5);
  for (auto _ : state) {
    ReportEnv env;
    AnalysisResult r = tTestSheet(kTIndependent, a, {"", ""}, "", env);
    benchmark::DoNotOptimize(r.html.data());
  }
}
BENCHMARK(BM_IndependentT_2x1000000)->Unit(benchmark::kMillisecond);

void BM_OneWay_10x100000(benchmark::State& state) {
  const Tcolarr a = normalColumns(10, 100000, 2, 0.01);
  posthoc::Options none;
  for (auto _ : state) {
    ReportEnv env;
    AnalysisResult r = anova::oneWay(a, nullptr, none, env);
    benchmark::DoNotOptimize(r.html.data());
  }
}
BENCHMARK(BM_OneWay_10x100000)->Unit(benchmark::kMillisecond);

void correlationOf(benchmark::State& state, CorrMethod m) {
  static const Tcolarr arr = pairs(100000);
  for (auto _ : state) {
    ReportEnv env;
    AnalysisResult r = correlation(arr, ColumnTitleFn(), m, false, env);
    if (!r.ok) state.SkipWithError("no report");
    benchmark::DoNotOptimize(r.html.data());
  }
}
void BM_Pearson_100000(benchmark::State& s) { correlationOf(s, CorrMethod::Pearson); }
void BM_Spearman_100000(benchmark::State& s) { correlationOf(s, CorrMethod::Spearman); }
void BM_Kendall_100000(benchmark::State& s) { correlationOf(s, CorrMethod::Kendall); }
BENCHMARK(BM_Pearson_100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Spearman_100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kendall_100000)->Unit(benchmark::kMillisecond);

// SciPy's times in milliseconds by test name, measured once.
const std::map<std::string, double>& scipyTimes() {
  static const std::map<std::string, double> times = [] {
    std::map<std::string, double> t;
    const char* script = R"PY(
import time, numpy as np
from scipy import stats
rng = np.random.default_rng(1)
def best(f, reps=7):
    b = 1e9
    for _ in range(reps):
        t0 = time.perf_counter(); f(); b = min(b, time.perf_counter() - t0)
    return b * 1000
a = np.round(rng.normal(50, 10, (2, 1000000)) * 100) / 100
print("IndependentT_2x1000000", best(lambda: stats.ttest_ind(a[0], a[1])))
g = np.round(rng.normal(50, 10, (10, 100000)) * 100) / 100
print("OneWay_10x100000", best(lambda: stats.f_oneway(*g)))
x = rng.normal(0, 1, 100000)
u = np.round(x * 100) / 100
v = np.round((0.6 * x + 0.8 * rng.normal(0, 1, 100000)) * 1000) / 1000
print("Pearson_100000", best(lambda: stats.pearsonr(u, v)))
print("Spearman_100000", best(lambda: stats.spearmanr(u, v)))
print("Kendall_100000", best(lambda: stats.kendalltau(u, v)))
)PY";
    const std::string cmd = "/usr/bin/python3 -c '" + std::string(script) + "' 2>/dev/null";
    for (const auto& [name, ms] : readPeerTimings(cmd)) t[name] = ms;
    return t;
  }();
  return times;
}

void BM_SciPy(benchmark::State& state, const std::string& name) {
  const auto& t = scipyTimes();
  const auto it = t.find(name);
  if (it == t.end()) {
    state.SkipWithError("python3 with SciPy not available");
    return;
  }
  for (auto _ : state) state.SetIterationTime(it->second / 1000.0);
}

const bool registered = [] {
  for (const char* n : {"IndependentT_2x1000000", "OneWay_10x100000", "Pearson_100000",
                        "Spearman_100000", "Kendall_100000"})
    benchmark::RegisterBenchmark((std::string("SciPy/") + n).c_str(), BM_SciPy, std::string(n))
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
