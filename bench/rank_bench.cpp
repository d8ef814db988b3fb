// Rank-sum tests on large columns: Kruskal-Wallis on 10 groups of 100,000
// values and the two-sample test on two columns of 1,000,000 values.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "analyses/measurement/ranksum.h"

namespace {

Tcolarr randomColumns(int k, int n, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::normal_distribution<double> nd(50.0, 10.0);
  Tcolarr a;
  for (int g = 0; g < k; ++g) {
    TColumn c;
    c.col = g + 1;
    c.n = c.nonempty = n;
    c.v.resize(n);
    // one decimal, so that many values tie
    for (auto& x : c.v) x = std::round(nd(rng) * 10 + g) / 10;
    a.push_back(std::move(c));
  }
  return a;
}

// k columns of n continuous values: no ties at all.
Tcolarr distinctColumns(int k, int n, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(0, 1);
  Tcolarr a(k);
  for (int g = 0; g < k; ++g) {
    a[g].col = g + 1;
    a[g].n = a[g].nonempty = n;
    a[g].v.resize(n);
    for (auto& x : a[g].v) x = u(rng);
  }
  return a;
}

void run(benchmark::State& st, const Tcolarr& a, const RankSumOptions& o) {
  for (auto _ : st) {
    ReportEnv env;
    auto r = RankSumCompute(a, {}, o, env);
    benchmark::DoNotOptimize(r);
  }
}

void BM_KruskalWallis10x100k(benchmark::State& st) {
  RankSumOptions o;
  o.code = kRankKruskal;
  run(st, randomColumns(10, 100000, 1), o);
}
BENCHMARK(BM_KruskalWallis10x100k)->Unit(benchmark::kMillisecond);

// many groups of continuous values (no ties): a whole sheet of ticked columns
void BM_KruskalWallis100x10kDistinct(benchmark::State& st) {
  RankSumOptions o;
  o.code = kRankKruskal;
  o.nemenyi = false;
  run(st, distinctColumns(100, 10000, 4), o);
}
BENCHMARK(BM_KruskalWallis100x10kDistinct)->Unit(benchmark::kMillisecond);

void BM_TwoSample2x1M(benchmark::State& st) {
  RankSumOptions o;
  o.code = kRankTwoSample;
  run(st, randomColumns(2, 1000000, 2), o);
}
BENCHMARK(BM_TwoSample2x1M)->Unit(benchmark::kMillisecond);

// continuous values: no ties at all
void BM_TwoSample2x1MDistinct(benchmark::State& st) {
  RankSumOptions o;
  o.code = kRankTwoSample;
  run(st, distinctColumns(2, 1000000, 3), o);
}
BENCHMARK(BM_TwoSample2x1MDistinct)->Unit(benchmark::kMillisecond);

}  // namespace

// Friedman's test on 100,000 blocks of 10 treatments (one-decimal values).
void BM_Friedman10x100k(benchmark::State& st) {
  RankSumOptions o;
  o.code = kRankFriedman;
  run(st, randomColumns(10, 100000, 5), o);
}
BENCHMARK(BM_Friedman10x100k)->Unit(benchmark::kMillisecond);

// The paired signed-rank test on two columns of 1,000,000 one-decimal values.
void BM_PairedSignedRank2x1M(benchmark::State& st) {
  RankSumOptions o;
  o.code = kRankPaired;
  run(st, randomColumns(2, 1000000, 6), o);
}
BENCHMARK(BM_PairedSignedRank2x1M)->Unit(benchmark::kMillisecond);
