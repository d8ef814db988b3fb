// Hierarchical clustering of samples: standardisation, distances, average,
// single and complete linkage, the report and the dendrogram's geometry, at
// 1,000, 5,000 and 10,000 samples of 8 variables, with the peak memory of
// each run
// (peak_MB, the process's resident peak since the run began).  SciPy's
// pdist + linkage and R's hclust(dist(scale(x))) on data of the same kind
// and size are timed in the same run through /usr/bin/python3 and Rscript
// (best of a few runs; skipped when either is missing).
#include <benchmark/benchmark.h>

#include "bench_support.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "analyses/relations/cluster.h"

namespace {

struct Data {
  Tcolarr cols;
  std::vector<std::string> names;
};

Data samples(int n, int k) {
  std::mt19937 gen(3);
  std::normal_distribution<double> d(0, 1);
  Data out;
  out.cols.resize(k);
  for (int j = 0; j < k; ++j) {
    out.cols[j].col = j + 2;
    out.cols[j].n = out.cols[j].nonempty = n;
    out.cols[j].v.resize(n);
    // two decimals, as typed data, around a few centres
    for (int i = 0; i < n; ++i)
      out.cols[j].v[i] = std::round((d(gen) + 3 * (i % 5) + j) * 100) / 100;
  }
  for (int i = 0; i < n; ++i) out.names.push_back("样品" + std::to_string(i + 1));
  return out;
}

// The resident peak of the process in KB, and its reset to the present size.
long peakKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void run(benchmark::State& state, cluster::Linkage link) {
  const Data data = samples(static_cast<int>(state.range(0)), 8);
  cluster::Options o;
  o.standardisation = cluster::Standardisation::ZScore;
  o.linkage = link;
  ReportEnv env;
  long peak = 0;
  for (auto _ : state) {
    resetPeak();
    {
      cluster::Result r = cluster::analyse(data.cols, data.names, ColumnTitleFn(), o, env);
      if (!r.report.ok) state.SkipWithError("no report");
      benchmark::DoNotOptimize(r);
    }
    peak = std::max(peak, peakKb());
  }
  state.counters["peak_MB"] = peak / 1024.0;
}

// The peers' times in ms by name, measured once.
std::map<std::string, double> peerTimes() {
  std::map<std::string, double> t;
  auto read = [&t](const std::string& cmd) {
    for (const auto& [name, ms] : readPeerTimings(cmd)) t[name] = ms;
  };
  read(R"(/usr/bin/python3 -c '
import time, numpy as np
from scipy.spatial.distance import pdist
from scipy.cluster.hierarchy import linkage
for n, reps in ((1000, 5), (5000, 3), (10000, 2)):
    rng = np.random.default_rng(3)
    x = np.round((rng.normal(0, 1, (n, 8)) + 3 * (np.arange(n) % 5)[:, None] + np.arange(8)) * 100) / 100
    b = 1e9
    for _ in range(reps):
        t0 = time.perf_counter()
        z = (x - x.mean(0)) / x.std(0, ddof=1)
        linkage(pdist(z), "average")
        b = min(b, time.perf_counter() - t0)
    print("SciPy/%d" % n, b * 1000)
' 2>/dev/null)");
  read(R"(Rscript -e '
for (n in c(1000, 5000, 10000)) {
  set.seed(3)
  x <- round((matrix(rnorm(n * 8), n) + 3 * ((0:(n - 1)) %% 5) + rep(0:7, each = n)) * 100) / 100
  b <- Inf
  for (r in 1:2) b <- min(b, system.time(hclust(dist(scale(x)), "average"))[["elapsed"]])
  cat("R/", n, " ", b * 1000, "\n", sep = "")
}' 2>/dev/null)");
  return t;
}

void BM_Peer(benchmark::State& state, const std::string& name) {
  static const std::map<std::string, double> times = peerTimes();
  const auto it = times.find(name);
  if (it == times.end()) {
    state.SkipWithError("peer not available");
    return;
  }
  for (auto _ : state) state.SetIterationTime(it->second / 1000.0);
}

const bool registered = [] {
  for (const char* peer : {"SciPy", "R"})
    for (int n : {1000, 5000, 10000}) {
      const std::string name = std::string(peer) + "/" + std::to_string(n);
      benchmark::RegisterBenchmark(("BM_ClusterAveragePeer/" + name).c_str(), BM_Peer, name)
          ->UseManualTime()
          ->Iterations(1)
          ->Unit(benchmark::kMillisecond);
    }
  return true;
}();

}  // namespace

static void BM_ClusterAverage(benchmark::State& state) { run(state, cluster::Linkage::Average); }
BENCHMARK(BM_ClusterAverage)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClusterAverage)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
static void BM_ClusterSingle(benchmark::State& state) { run(state, cluster::Linkage::Single); }
BENCHMARK(BM_ClusterSingle)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClusterSingle)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
static void BM_ClusterComplete(benchmark::State& state) { run(state, cluster::Linkage::Complete); }
BENCHMARK(BM_ClusterComplete)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClusterComplete)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
