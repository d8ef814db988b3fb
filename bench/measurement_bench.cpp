// Timings of the measurement procedures on large inputs.
#include <benchmark/benchmark.h>

#include "numeric/decimal_text.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "analyses/measurement/descriptive.h"
#include "analyses/measurement/frequency.h"
#include "analyses/measurement/normality.h"
#include "analyses/measurement/ttest.h"
#include "app/core/sheet_read.h"
#include "app/core/sheet_store.h"

namespace {

std::vector<double> normalValues(int n, unsigned seed, double mean, double sd) {
  std::mt19937_64 g(seed);
  std::normal_distribution<double> d(mean, sd);
  std::vector<double> v(n);
  for (auto& x : v) x = d(g);
  return v;
}

std::string cellText(double x) {
  return dtext::fixed(x, 2);
}

// Descriptive statistics of 10 columns x 100,000 rows: reading the ticked
// sheet columns, then the whole report.
void BM_DescriptiveFromSheet(benchmark::State& state) {
  const int cols = 10, rows = 100000;
  SheetStore sheet(cols + 1, rows + 2, false);
  std::vector<int> ticked;
  for (int c = 1; c <= cols; ++c) {
    const auto v = normalValues(rows, c, 50, 10);
    for (int r = 0; r < rows; ++r) sheet.setCellRaw(c, r + 2, cellText(v[r]));
    ticked.push_back(c);
  }
  for (auto _ : state) {
    const Tcolarr arr = readTickedColumns(sheet, ticked, kReadColumns);
    ReportEnv env;
    AnalysisResult r = descriptiveStats(arr, std::vector<std::string>(arr.size()), {}, env);
    benchmark::DoNotOptimize(r.html.data());
  }
}
BENCHMARK(BM_DescriptiveFromSheet)->Unit(benchmark::kMillisecond);

// The descriptive report alone (every option on) of 10 columns x 100,000
// two-decimal values, as the columns come from the sheet; `value(c, rows)`
// draws column c's values before they are typed.
template <class Value>
void descriptiveReport(benchmark::State& state, Value value) {
  const int cols = 10, rows = 100000;
  Tcolarr arr(cols);
  for (int c = 0; c < cols; ++c) {
    arr[c].col = c + 1;
    arr[c].v = value(c, rows);
    for (auto& x : arr[c].v) {
      long double t = 0;
      dtext::toLongDouble(cellText(x), t);
      x = static_cast<double>(t);
    }
    arr[c].n = arr[c].nonempty = rows;
  }
  const std::vector<std::string> names(cols);
  for (auto _ : state) {
    ReportEnv env;
    AnalysisResult r = descriptiveStats(arr, names, {}, env);
    benchmark::DoNotOptimize(r.html.data());
  }
}

void BM_DescriptiveStats(benchmark::State& state) {
  descriptiveReport(state, [](int c, int rows) { return normalValues(rows, 40 + c, 100, 15); });
}
BENCHMARK(BM_DescriptiveStats)->Unit(benchmark::kMillisecond);

// The same over a wide range (two decimals from -500 to 5000): far more
// distinct values than rows, so the values are sorted as doubles.
void BM_DescriptiveStatsWideRange(benchmark::State& state) {
  descriptiveReport(state, [](int c, int rows) {
    std::mt19937_64 g(60 + c);
    std::uniform_real_distribution<double> u(-500, 5000);
    std::vector<double> v(rows);
    for (auto& x : v) x = u(g);
    return v;
  });
}
BENCHMARK(BM_DescriptiveStatsWideRange)->Unit(benchmark::kMillisecond);

Tcolarr twoColumns(int n) {
  Tcolarr arr(2);
  for (int i = 0; i < 2; ++i) {
    arr[i].col = i + 1;
    arr[i].v = normalValues(n, 100 + i, 50 + i, 10);
    arr[i].n = arr[i].nonempty = n;
  }
  return arr;
}

// Independent t test of two columns of 1,000,000 values (summaries, both
// statistics, P values and the report).
void BM_IndependentT(benchmark::State& state) {
  const Tcolarr arr = twoColumns(1000000);
  for (auto _ : state) {
    ReportEnv env;
    AnalysisResult r = tTestSheet(kTIndependent, arr, {"", ""}, "", env);
    benchmark::DoNotOptimize(r.html.data());
  }
}
BENCHMARK(BM_IndependentT)->Unit(benchmark::kMillisecond);

// The same test including the reading of the two sheet columns.
void BM_IndependentTFromSheet(benchmark::State& state) {
  const int rows = 1000000;
  SheetStore sheet(3, rows + 2, false);
  const Tcolarr src = twoColumns(rows);
  for (int c = 0; c < 2; ++c)
    for (int r = 0; r < rows; ++r) sheet.setCellRaw(c + 1, r + 2, cellText(src[c].v[r]));
  for (auto _ : state) {
    const Tcolarr arr = readTickedColumns(sheet, {1, 2}, kReadColumns);
    ReportEnv env;
    AnalysisResult r = tTestSheet(kTIndependent, arr, {"", ""}, "", env);
    benchmark::DoNotOptimize(r.html.data());
  }
}
BENCHMARK(BM_IndependentTFromSheet)->Unit(benchmark::kMillisecond);

// Frequency distribution of 1,000,000 values in 10 classes, with the
// standard-deviation table and the chart data.
void BM_Frequency(benchmark::State& state) {
  Tcolarr arr(1);
  arr[0].col = 1;
  arr[0].v = normalValues(1000000, 7, 100, 15);
  for (auto& x : arr[0].v) x = static_cast<long long>(x * 100) / 100.0;   // two decimals
  arr[0].n = arr[0].nonempty = 1000000;
  FrequencyOptions o;
  o.sdTable = true;
  for (auto _ : state) {
    ReportEnv env;
    FrequencyResult r = frequencyDistribution(arr, {""}, o, env);
    benchmark::DoNotOptimize(r.result.html.data());
  }
}
BENCHMARK(BM_Frequency)->Unit(benchmark::kMillisecond);

// Whole-number data (ages 0..99) by class width 1: every value lies on a
// class limit, the case where values are compared at 10 decimals.
void BM_FrequencyWholeNumbersOnLimits(benchmark::State& state) {
  Tcolarr arr(1);
  arr[0].col = 1;
  std::mt19937_64 g(11);
  arr[0].v.resize(1000000);
  for (auto& x : arr[0].v) x = static_cast<double>(g() % 100);
  arr[0].n = arr[0].nonempty = 1000000;
  FrequencyOptions o;
  o.byCount = false;
  o.widthText = "1";
  for (auto _ : state) {
    ReportEnv env;
    FrequencyResult r = frequencyDistribution(arr, {""}, o, env);
    benchmark::DoNotOptimize(r.result.html.data());
  }
}
BENCHMARK(BM_FrequencyWholeNumbersOnLimits)->Unit(benchmark::kMillisecond);

// Paired t test of 1,000,000 rows of two-decimal values.
void BM_PairedT(benchmark::State& state) {
  Tcolarr arr = twoColumns(1000000);
  for (auto& c : arr)
    for (auto& x : c.v) x = static_cast<long long>(x * 100) / 100.0;
  for (auto _ : state) {
    ReportEnv env;
    AnalysisResult r = tTestSheet(kTPaired, arr, {"", ""}, "", env);
    benchmark::DoNotOptimize(r.html.data());
  }
}
BENCHMARK(BM_PairedT)->Unit(benchmark::kMillisecond);

// The moment test of normality on 10 columns x 100,000 two-decimal values.
void BM_Normality(benchmark::State& state) {
  Tcolarr arr(10);
  for (int c = 0; c < 10; ++c) {
    arr[c].col = c + 1;
    arr[c].v = normalValues(100000, 60 + c, 100, 15);
    for (auto& x : arr[c].v) {
      long double t = 0;
      dtext::toLongDouble(cellText(x), t);
      x = static_cast<double>(t);
    }
    arr[c].n = arr[c].nonempty = 100000;
  }
  for (auto _ : state) {
    ReportEnv env;
    AnalysisResult r = normalityCheck(arr, std::vector<std::string>(10), {}, env);
    benchmark::DoNotOptimize(r.html.data());
  }
}
BENCHMARK(BM_Normality)->Unit(benchmark::kMillisecond);

}  // namespace
