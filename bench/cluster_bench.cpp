// Hierarchical clustering of samples: standardisation, distances, average
// linkage, the report and the dendrogram's geometry.
#include <benchmark/benchmark.h>

#include <cmath>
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

void run(benchmark::State& state, cluster::Linkage link) {
  const Data data = samples(static_cast<int>(state.range(0)), 8);
  cluster::Options o;
  o.standardisation = cluster::Standardisation::ZScore;
  o.linkage = link;
  ReportEnv env;
  for (auto _ : state) {
    cluster::Result r = cluster::analyse(data.cols, data.names, ColumnTitleFn(), o, env);
    if (!r.report.ok) state.SkipWithError("no report");
    benchmark::DoNotOptimize(r);
  }
}

}  // namespace

static void BM_ClusterAverage(benchmark::State& state) { run(state, cluster::Linkage::Average); }
BENCHMARK(BM_ClusterAverage)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
static void BM_ClusterSingle(benchmark::State& state) { run(state, cluster::Linkage::Single); }
BENCHMARK(BM_ClusterSingle)->Arg(1000)->Unit(benchmark::kMillisecond);
static void BM_ClusterComplete(benchmark::State& state) { run(state, cluster::Linkage::Complete); }
BENCHMARK(BM_ClusterComplete)->Arg(1000)->Unit(benchmark::kMillisecond);
