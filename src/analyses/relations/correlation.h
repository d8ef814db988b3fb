#pragma once
// Correlation of two data-sheet columns: Pearson's r, Spearman's rank
// correlation and Kendall's tau-b, with the two-sided test and (for the
// first two) the 95% interval of the population coefficient by Fisher's z.
#include <cstdint>
#include <string>
#include <vector>

#include "app/core/analysis.h"
#include "app/core/report.h"
#include "numeric/calcarr.h"
#include "numeric/colarr.h"

enum class CorrMethod { Pearson = 1, Spearman = 2, Kendall = 3 };

// arr: the ticked columns (column mode); title_of: the variable-name cell of
// a sheet column ("" when empty); swap: exchange X and Y first.
// ok == false with an empty message: nothing usable was ticked (stop silently).
AnalysisResult correlation(const Tcolarr& arr, const ColumnTitleFn& title_of, CorrMethod method,
                           bool swap, ReportEnv& env);

namespace relations {

// Average ranks (1-based) in data order; values equal after rounding to 10
// decimals share the mean of their positions.  O(n log n).
std::vector<long double> averageRanks(const std::vector<double>& v);

// Sum of t(t - 1)/2 over the groups of values equal after rounding to 10
// decimals.
long double tieTerm(const std::vector<double>& v);

// Concordant and discordant pair counts (exact comparisons; a pair tied in x
// or in y counts in neither).  O(n log n).
struct PairCounts {
  int64_t concordant = 0;
  int64_t discordant = 0;
};
PairCounts kendallCounts(const std::vector<double>& x, const std::vector<double>& y);

}  // namespace relations
