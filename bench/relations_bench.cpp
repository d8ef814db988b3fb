// Correlation on 100,000 pairs (with ties) and simple regression.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>

#include "analyses/relations/correlation.h"
#include "analyses/relations/regression.h"
#include "bench_support.h"

namespace {

Tcolarr pairs(int n) { return correlatedPairs(n); }

// Built on the first call and then shared, so that the three correlations and the simple
// regression all work on the same pairs.
const Tcolarr& data() {
  static const Tcolarr arr = pairs(100000);
  return arr;
}

void run(benchmark::State& state, CorrMethod m) {
  ReportEnv env;
  // Fetched ahead of the loop, so that generating the pairs is not timed here.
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
  // The library may call this function several times while it settles the iteration count; the
  // static keeps the data from being generated again on each call.
  static const Tcolarr arr = [] {
    std::mt19937 gen(11);
    std::normal_distribution<double> d(0, 1);
    const int n = 100000, m = 10;
    Tcolarr a(m + 1);
    // The bound is inclusive: columns 0 to 9 are the predictors and column 10 is Y.
    for (int j = 0; j <= m; ++j) {
      a[j].col = j + 1;
      a[j].n = a[j].nonempty = n;
      a[j].v.resize(n);
    }
    for (int r = 0; r < n; ++r) {
      double y = 0;
      for (int j = 0; j < m; ++j) {
        a[j].v[r] = std::round(d(gen) * 100) / 100;
        // Y is summed from the rounded predictors with weights 0.1, 0.2 up to 1.0, so a row of all
        // ones gives 5.5 before the noise is added.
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

// SciPy's lstsq with the F test and R's lm.fit with the F test on data of the
// same kind and size (100,000 rows, ten two-decimal predictors), timed in
// the same run through /usr/bin/python3 and Rscript (best of several runs;
// skipped when either is missing).
namespace {

// The keys are the names the scripts print, "SciPy" and "R", and the values are milliseconds.
std::map<std::string, double> regressionPeers() {
  std::map<std::string, double> t;
  auto read = [&t](const std::string& cmd) {
    for (const auto& [name, ms] : readPeerTimings(cmd)) t[name] = ms;
  };
  // The shell passes the script in single quotes, so its text must not contain one; the Python
  // code uses double quotes throughout. The F test has 10 and 99989 degrees of freedom.
  read(R"(/usr/bin/python3 -c '
import time, numpy as np
from scipy import linalg, stats
rng = np.random.default_rng(11)
n, m = 100000, 10
X = np.round(rng.normal(0, 1, (n, m)) * 100) / 100
y = np.round((X @ (np.arange(1, m + 1) * 0.1) + rng.normal(0, 1, n)) * 100) / 100
def fit():
    A = np.column_stack([np.ones(n), X])
    b, sse, rank, sv = linalg.lstsq(A, y)
    sst = ((y - y.mean()) ** 2).sum()
    F = ((sst - sse) / m) / (sse / (n - m - 1))
    return stats.f.sf(F, m, n - m - 1)
best = 1e9
for _ in range(7):
    t0 = time.perf_counter(); fit(); best = min(best, time.perf_counter() - t0)
print("SciPy", best * 1000)
' 2>/dev/null)");
  // The raw string leaves \n for R to interpret. With sep empty, the space inside "R " is what
  // parts the name from the number.
  read(R"(Rscript -e '
set.seed(11); n <- 100000; m <- 10
X <- round(matrix(rnorm(n * m), n) * 100) / 100
y <- round((X %*% ((1:m) * 0.1) + rnorm(n)) * 100) / 100
fit <- function() {
  f <- lm.fit(cbind(1, X), y)
  sse <- sum(f$residuals^2); sst <- sum((y - mean(y))^2)
  F <- ((sst - sse) / m) / (sse / (n - m - 1)); pf(F, m, n - m - 1, lower.tail = FALSE)
}
b <- Inf; for (r in 1:7) b <- min(b, system.time(fit())[["elapsed"]])
cat("R ", b * 1000, "\n", sep = "")' 2>/dev/null)");
  return t;
}

// The first peer benchmark to run starts both scripts and waits for them; the other only looks up
// its stored time.
void BM_MultipleRegressionPeer(benchmark::State& state, const std::string& name) {
  static const std::map<std::string, double> times = regressionPeers();
  const auto it = times.find(name);
  if (it == times.end()) {
    state.SkipWithError("peer not available");
    return;
  }
  // No fitting happens in this loop: it hands over the stored time in seconds, so 12 ms becomes
  // 0.012. This relies on UseManualTime at registration, without which the empty loop itself would
  // be timed.
  for (auto _ : state) state.SetIterationTime(it->second / 1000.0);
}

// Runs during static initialization and only registers; no script starts until a peer benchmark is
// run. Each string must match a name printed by its script, or the lookup fails and the entry is
// skipped. One iteration is enough, as repeats would report the same stored number.
const bool peersRegistered = [] {
  for (const char* peer : {"SciPy", "R"})
    benchmark::RegisterBenchmark((std::string("BM_MultipleRegression100kx10Peer/") + peer).c_str(),
                                 BM_MultipleRegressionPeer, std::string(peer))
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
