#pragma once
// Rank-sum tests on the ticked columns: signed-rank tests (paired, one
// sample), the two-sample test with Mann-Whitney U, tests on graded data,
// Kruskal-Wallis H with Nemenyi comparisons and Friedman M with q
// comparisons.
#include <string>
#include <vector>

#include "app/core/analysis.h"
#include "app/core/report.h"
#include "numeric/colarr.h"

// Sub-procedure codes of the rank-sum module.
enum RankSumCode {
  kRankPaired = 1,      // paired samples (columns read row-wise)
  kRankOneSample = 2,   // one sample against a typed value
  kRankTwoSample = 3,   // two independent samples
  kRankGraded = 4,      // graded data given as frequencies
  kRankKruskal = 5,     // Kruskal-Wallis H
  kRankFriedman = 6,    // Friedman M
};

struct RankSumOptions {
  int code = kRankPaired;
  std::string testValue;         // text of the test-value box (code 2)
  bool gradedWilcoxon = true;    // two-sample Wilcoxon on graded data (code 4)
  bool gradedKruskal = false;    // Kruskal-Wallis on graded data (code 4)
  bool nemenyi = true;           // Nemenyi comparisons (code 5)
  bool qtest = true;             // q comparisons (code 6)
};

// Runs one rank-sum test.  `arr` is the ticked columns as read for the code
// (complete rows for code 1, each column's numbers otherwise); `titles` holds
// each group's title (missing or short: "C" and the column number).
// ok == false with an empty message: nothing usable to compute (no column
// with two numbers, or code 4 with no test chosen).
AnalysisResult RankSumCompute(const Tcolarr& arr, const std::vector<std::string>& titles,
                              const RankSumOptions& opt, ReportEnv& env);

// True when the computation stops silently before anything is shown (no
// ticked column with at least two numbers).
bool RankSumNothingToDo(const Tcolarr& arr);

// Whether the code warns about unticked data columns after its checks.
bool RankSumWantsColumnCheck(const RankSumOptions& opt);
