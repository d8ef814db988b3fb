#pragma once
// The Poisson distribution page: probabilities of a count for a mean lambda
// with their cumulative sums, the interval of a population mean count, a
// count against a population rate and the comparison of two counts.
#include <functional>
#include <string>
#include <vector>

#include "app/core/analysis.h"
#include "app/core/report.h"

// Largest mean the probability table is computed for.
inline constexpr long double kPoissonMaxLambda = 1000;

// P(X = 0, 1, ...) for a mean lambda (0 <= lambda <= 1000) by the recurrence
// P(X) = P(X - 1) * lambda / X from P(0) = e^-lambda in extended precision,
// carried past the mean until the terms fall below 1e-45, with the running
// sums from both ends.
class PoissonTable {
 public:
  explicit PoissonTable(long double lambda);
  long double P(int x) const;       // P(X = x)
  long double lower(int x) const;   // P(X <= x)
  long double upper(int x) const;   // P(X >= x)
  int size() const { return static_cast<int>(p_.size()); }

 private:
  std::vector<long double> p_, lower_, upper_;
};

// Tab 0: lambda typed (`byLambda`), or pi and n with lambda = n * pi.
AnalysisResult poissonProbabilities(bool byLambda, const std::string& lambda,
                                    const std::string& pi, const std::string& n, ReportEnv& env);

// The stored limits of the textbook table: counts 0 to 50, the lower and
// upper 95% and 99% limits as texts with one decimal.  Cell (row, col) of the
// lookup grid: row 0 the headings, row k + 1 the count k; column 0 the count,
// 1 and 2 the 95% limits, 3 and 4 the 99% limits.
inline constexpr int kPoissonGridRows = 52, kPoissonGridCols = 5;
std::string poissonLimitCell(int row, int col);

// Tab 1: the interval text, the method text and the report with the note.
// `grid` reads a cell of the lookup grid (as poissonLimitCell numbers them).
struct CountInterval {
  AnalysisResult res;
  std::string box;      // "(lower,upper)"
  std::string method;   // "查表法" or "正态近似法"
};
using GridCell = std::function<std::string(int row, int col)>;
CountInterval poissonInterval(const std::string& level, const std::string& x, const GridCell& grid,
                              ReportEnv& env);

// Tab 2: pi, n and the count X.
AnalysisResult poissonOneSample(const std::string& pi, const std::string& n, const std::string& x,
                                ReportEnv& env);

// Tab 3: observation units and counts of two samples.
AnalysisResult poissonTwoSamples(const std::string& n1, const std::string& x1,
                                 const std::string& n2, const std::string& x2, ReportEnv& env);
