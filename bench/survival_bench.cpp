// Survival analysis from the data sheet to the report and the curve data:
// Kaplan-Meier of 100,000 raw rows (times in whole days, and times of two
// decimals, nearly all distinct), and the log-rank and Breslow comparison
// of five groups of 100,000 subjects each (summarised layout, one row per
// subject).
#include <benchmark/benchmark.h>

#include "bench_support.h"

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "analyses/relations/survival.h"
#include "app/core/sheet_read.h"
#include "app/core/sheet_store.h"

namespace {

constexpr int kRows = 100000;

std::string text(double v) {
  return dtext::general(v, 6);
}

// Times in days (up to ten years, so many ties) with about 30% censored.
const SheetStore& rawSheet() {
  static SheetStore s = [] {
    SheetStore st(4, kRows + 2, false);
    std::mt19937 gen(5);
    std::exponential_distribution<double> life(1.0 / 900);
    std::uniform_real_distribution<double> u(0, 1);
    for (int r = 0; r < kRows; ++r) {
      const double t = std::min(3650.0, std::ceil(life(gen)));
      st.setCellRaw(1, r + 2, text(t));
      st.setCellRaw(2, r + 2, u(gen) < 0.7 ? "1" : "0");
    }
    return st;
  }();
  return s;
}

// The same with times of two decimals: nearly every time distinct, so the
// report has about 100,000 rows per table.
const SheetStore& distinctSheet() {
  static SheetStore s = [] {
    SheetStore st(4, kRows + 2, false);
    std::mt19937 gen(3);
    std::exponential_distribution<double> life(1.0 / 900);
    std::uniform_real_distribution<double> u(0, 1);
    for (int r = 0; r < kRows; ++r) {
      st.setCellRaw(1, r + 2, text(std::round(life(gen) * 100) / 100));
      st.setCellRaw(2, r + 2, u(gen) < 0.7 ? "1" : "0");
    }
    return st;
  }();
  return s;
}

const SheetStore& groupSheet() {
  static SheetStore s = [] {
    SheetStore st(16, kRows + 2, false);
    std::mt19937 gen(9);
    std::uniform_real_distribution<double> u(0, 1);
    for (int g = 0; g < 5; ++g) {
      std::exponential_distribution<double> life(1.0 / (700 + 100 * g));
      for (int r = 0; r < kRows; ++r) {
        const double t = std::min(3650.0, std::ceil(life(gen)));
        const bool death = u(gen) < 0.7;
        st.setCellRaw(3 * g + 1, r + 2, text(t));
        st.setCellRaw(3 * g + 2, r + 2, death ? "1" : "0");
        st.setCellRaw(3 * g + 3, r + 2, death ? "0" : "1");
      }
    }
    return st;
  }();
  return s;
}

auto cellOf(const SheetStore& s) {
  return [&s](int c, int r) { return std::string(s.cell(c, r)); };
}

}  // namespace

static void kaplanMeierFromSheet(benchmark::State& state, const SheetStore& sheet) {
  ReportEnv env;
  size_t rows = 0;
  for (auto _ : state) {
    const Tcolarr arr = readTickedColumns(sheet, {1, 2}, kReadColumns);
    if (!survival::nonNumericCell(arr, 2, {}, cellOf(sheet), sheet.rowCount() - 1).empty())
      state.SkipWithError("text in the sheet");
    const survival::Result r = survival::kaplanMeier(arr, false, true, env);
    if (!r.ok) state.SkipWithError("no report");
    rows = r.chart.curves[0].points.size();
    benchmark::DoNotOptimize(r);
  }
  state.counters["curve_points"] = static_cast<double>(rows);
}

static void BM_KaplanMeierRaw100k(benchmark::State& state) {
  kaplanMeierFromSheet(state, rawSheet());
}
BENCHMARK(BM_KaplanMeierRaw100k)->Unit(benchmark::kMillisecond);
static void BM_KaplanMeierRaw100kDistinctTimes(benchmark::State& state) {
  kaplanMeierFromSheet(state, distinctSheet());
}
BENCHMARK(BM_KaplanMeierRaw100kDistinctTimes)->Unit(benchmark::kMillisecond);

static void BM_CompareFiveGroups100k(benchmark::State& state) {
  const SheetStore& sheet = groupSheet();
  ReportEnv env;
  std::vector<int> ticked;
  for (int c = 1; c <= 15; ++c) ticked.push_back(c);
  for (auto _ : state) {
    const Tcolarr arr = readTickedColumns(sheet, ticked, kReadColumns);
    if (!survival::nonNumericCell(arr, 0, {}, cellOf(sheet), sheet.rowCount() - 1).empty())
      state.SkipWithError("text in the sheet");
    const survival::Result r = survival::compareGroups(arr, true, env);
    if (!r.ok) state.SkipWithError("no report");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_CompareFiveGroups100k)->Unit(benchmark::kMillisecond);

// The sheet reading alone, for comparison with the two above.
static void BM_ReadFifteenColumns100k(benchmark::State& state) {
  const SheetStore& sheet = groupSheet();
  std::vector<int> ticked;
  for (int c = 1; c <= 15; ++c) ticked.push_back(c);
  for (auto _ : state) benchmark::DoNotOptimize(readTickedColumns(sheet, ticked, kReadColumns));
}
BENCHMARK(BM_ReadFifteenColumns100k)->Unit(benchmark::kMillisecond);

// R's survfit + summary (the survival package) on 100,000 subjects of the
// same kind (two-decimal times, nearly all distinct, about 30% censored),
// timed in the same run through Rscript (best of several runs; skipped
// when R or the package is missing).
namespace {

double rSurvfitMs() {
  static const double ms = [] {
    double t = -1;
    const char* cmd = R"(Rscript -e '
suppressMessages(library(survival))
set.seed(3); n <- 100000
t <- round(rexp(n, 1 / 900) * 100) / 100; s <- as.integer(runif(n) < 0.7)
b <- Inf
for (r in 1:5) b <- min(b, system.time(summary(survfit(Surv(t, s) ~ 1), censored = TRUE))[["elapsed"]])
cat(b * 1000, "\n", sep = "")' 2>/dev/null)";
    const auto r = readPeerTimings(cmd);
    if (auto it = r.find(""); it != r.end()) t = it->second;
    return t;
  }();
  return ms;
}

void BM_KaplanMeierDistinctTimesPeerR(benchmark::State& state) {
  const double ms = rSurvfitMs();
  if (ms < 0) {
    state.SkipWithError("R with the survival package not available");
    return;
  }
  for (auto _ : state) state.SetIterationTime(ms / 1000.0);
}
BENCHMARK(BM_KaplanMeierDistinctTimesPeerR)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
