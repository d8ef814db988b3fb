// Timings of the numerical library: P values, quantiles, matrices, sorting.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "numeric/numeric.h"

namespace {

// Each iteration evaluates f at one point and moves on to the next, so the reported time is an
// average over the grid and not the cost of a single argument. The grid must not be empty, because
// xs[0] is read before any size is compared.
template <class F>
void runGrid(benchmark::State& state, const std::vector<double>& xs, F f) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f(xs[i]));
    // A compare and reset keeps the division of a modulo out of the timed loop; with six points i
    // runs 0 to 5 and then starts again.
    if (++i == xs.size()) i = 0;
  }
}

const std::vector<double> kStats = {0.3, 1.0, 1.96, 2.5, 3.3, 5.0};
// Probabilities strictly between 0 and 1, with both tails present: 0.005 and 0.995, 0.025 and
// 0.975.
const std::vector<double> kProbs = {0.005, 0.025, 0.05, 0.3, 0.975, 0.995};

void BM_NormalTwoTailP(benchmark::State& s) { runGrid(s, kStats, [](double x) { return NormalTwoTailP(x); }); }
void BM_StudentTwoTailP(benchmark::State& s) {
  const int df = static_cast<int>(s.range(0));
  runGrid(s, kStats, [df](double x) { return StudentTwoTailP(df, x); });
}
void BM_FUpperTailP(benchmark::State& s) {
  const double d1 = static_cast<double>(s.range(0)), d2 = static_cast<double>(s.range(1));
  runGrid(s, {0.5, 1.1, 2.0, 3.1, 5.0, 8.0}, [=](double f) { return FUpperTailP(d1, d2, f); });
}
void BM_ChiSquareUpperTail(benchmark::State& s) {
  const int k = static_cast<int>(s.range(0));
  // The points scale with k, so they stay around the mean of the distribution: k = 4 gives 2, 3.6,
  // 5, 8, 13 and 21.
  runGrid(s, {0.5 * k, 0.9 * k, 1.0 * k + 1, 1.5 * k + 2, 2.0 * k + 5, 3.0 * k + 9},
          [k](double x) { return ChiSquareUpperTail(k, x); });
}
void BM_InverseStudentT(benchmark::State& s) {
  const int df = static_cast<int>(s.range(0));
  runGrid(s, kProbs, [df](double p) { return InverseStudentT(df, p); });
}
void BM_InverseNormal(benchmark::State& s) { runGrid(s, kProbs, [](double p) { return InverseNormal(p); }); }
// Arguments are 2a and 2b (the t quantile asks for (df/2, 1/2) and (1/2, df/2)).
void BM_InverseIncompleteBeta(benchmark::State& s) {
  // Benchmark arguments are integers, so halving them here makes half-integer parameters possible:
  // {1, 20} becomes a = 0.5, b = 10.
  const double a = static_cast<double>(s.range(0)) / 2, b = static_cast<double>(s.range(1)) / 2;
  runGrid(s, kProbs, [=](double y) { return InverseIncompleteBeta(a, b, y); });
}
void BM_BinomialProbability(benchmark::State& s) {
  const int n = static_cast<int>(s.range(0));
  // n / 3 is integer division: 16 for n = 50 and 333333 for n = 1000000.
  runGrid(s, {0.1, 0.3, 0.5}, [n](double p) { return BinomialProbability(n, n / 3, p); });
}
void BM_LogGamma(benchmark::State& s) { runGrid(s, {0.5, 3.3, 17.0, 250.5}, [](double x) { return LogGamma(x); }); }

// Indices run from 1 to n, so row 0 and column 0 are allocated but stay zero. The diagonal is
// exactly 3, as (7i + 3i) % 5 is 0. The small last term makes the matrix unsymmetric: a[1][2] is
// 0.53 but a[2][1] is 0.52.
Matrix testMatrix(int n) {
  Matrix a(n + 1, Vector(n + 1, 0.0));
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) a[i][j] = 1.0 / (1 + std::abs(i - j)) + (i == j ? 2 : 0) + 0.01 * ((i * 7 + j * 3) % 5);
  return a;
}

void BM_GaussJordanInverse50(benchmark::State& state) {
  const Matrix a0 = testMatrix(50);
  Vector b0(51, 1.0);
  for (auto _ : state) {
    // Fresh copies in each iteration keep anything the call writes to its arguments out of the
    // next one; the copying is part of the measured time.
    Matrix a = a0;
    Vector b = b0;
    benchmark::DoNotOptimize(GaussJordanInverse(a, 50, b));
  }
}

void BM_JacobiEigenvalues50(benchmark::State& state) {
  Matrix a0 = testMatrix(50);
  // Jacobi's method needs a symmetric matrix, so the upper triangle is mirrored onto the lower:
  // a0[2][1] changes from 0.52 to 0.53.
  for (int i = 1; i <= 50; ++i)
    for (int j = 1; j < i; ++j) a0[i][j] = a0[j][i];
  for (auto _ : state) {
    Matrix a = a0, v(51, Vector(51, 0.0));
    Vector d(51, 0.0);
    int nrot = 0;
    benchmark::DoNotOptimize(JacobiEigenvalues(a, 50, d, v, nrot));
  }
}

// The seed is fixed, so every call with the same n returns the same values. Rounding to two
// decimals leaves at most 200,001 distinct values between -1000 and 1000, so a million draws must
// contain ties.
std::vector<double> randomValues(std::size_t n) {
  std::mt19937 g(1);
  std::uniform_real_distribution<double> u(-1000, 1000);
  std::vector<double> v(n);
  for (double& x : v) x = std::round(u(g) * 100) / 100;
  return v;
}

void BM_SortCopy1e6(benchmark::State& state) {
  const auto v = randomValues(1000000);
  for (auto _ : state) benchmark::DoNotOptimize(BubbleSortCopy(v, 0, 999999, true));
}
void BM_Median1e6(benchmark::State& state) {
  const auto v = randomValues(1000000);
  for (auto _ : state) benchmark::DoNotOptimize(MedianOfArray(v));
}
void BM_ModeText1e6(benchmark::State& state) {
  const auto v = randomValues(1000000);
  for (auto _ : state) benchmark::DoNotOptimize(ModeText(v));
}
void BM_SortBlockByKey1e6(benchmark::State& state) {
  const auto v = randomValues(1000000);
  ColumnMatrix m0 = {v, randomValues(1000000)};
  for (auto _ : state) {
    // The sort gets its own copy, otherwise every iteration after the first could start from
    // sorted data.
    ColumnMatrix m = m0;
    benchmark::DoNotOptimize(SortBlockByKey(m, 0, 0, 1, 999999, 0, true));
  }
}
void BM_Calcarr1_10x1e5(benchmark::State& state) {
  Tcolarr arr;
  for (int c = 1; c <= 10; ++c) {
    TColumn col;
    col.col = c;
    col.v = randomValues(100000);
    col.n = col.nonempty = 100000;
    arr.push_back(std::move(col));
  }
  for (auto _ : state) {
    // The results are built anew each time, with one slot per column, so that nothing adds up
    // across iterations.
    Tcalcarr st;
    st.resize(10);
    Tcalctotal tot;
    calcarr1(arr, 10, st, tot);
    benchmark::DoNotOptimize(tot.totalsum);
  }
}

}  // namespace

BENCHMARK(BM_NormalTwoTailP);
// Each Arg registers a separate run and arrives as range(0), here the degrees of freedom.
BENCHMARK(BM_StudentTwoTailP)->Arg(1)->Arg(5)->Arg(30)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_FUpperTailP)->Args({3, 20})->Args({20, 10000})->Args({10, 100})->Args({1000, 1000})->Args({30, 1000000});
BENCHMARK(BM_ChiSquareUpperTail)->Arg(1)->Arg(4)->Arg(30)->Arg(300);
BENCHMARK(BM_InverseStudentT)->Arg(1)->Arg(5)->Arg(30)->Arg(100)->Arg(1000)->Arg(100000);
BENCHMARK(BM_InverseNormal);
BENCHMARK(BM_InverseIncompleteBeta)
    ->Args({4, 6})->Args({1, 20})->Args({20, 20})->Args({200, 3})->Args({400, 6})->Args({1, 1})->Args({3, 60})
    ->Args({2000, 2000});
BENCHMARK(BM_BinomialProbability)->Arg(50)->Arg(1000000);
BENCHMARK(BM_LogGamma);
BENCHMARK(BM_GaussJordanInverse50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JacobiEigenvalues50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortCopy1e6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Median1e6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModeText1e6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortBlockByKey1e6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Calcarr1_10x1e5)->Unit(benchmark::kMillisecond);
