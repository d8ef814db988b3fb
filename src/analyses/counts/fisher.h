#pragma once
// Fisher's exact test of a two-by-two table of counts under fixed margins.
//
// Cells: a and b the first row (events, non-events), c and d the second row.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/core/analysis.h"
#include "app/core/report.h"

// The one-sided and the two-sided probability.
struct Tfisherrec {
  long double onesided = 0;
  long double twosided = 0;
};

// Probability of the table (a, b, c, d) among all tables with its margins,
// formed from logarithms of factorials (no overflow at any size).  Negative
// cells give 0.
long double qqglpz(int64_t a, int64_t b, int64_t c, int64_t d);

// One-sided: tables at least as far from independence on the observed side
// (a*d - b*c of the same sign and at least as large) and not more probable
// than the observed one; two-sided: the same over |a*d - b*c|.  A table's
// probability counts as equal to the observed one within a relative 1e-7,
// so mirror tables always count together.  Negative cells, and cells above
// 2^31 (no caller comes near), give 0 and 0.
Tfisherrec fisher(int64_t a, int64_t b, int64_t c, int64_t d);

// The Fisher page: the four boxes as typed (a, b, c, d).
struct FisherPageResult {
  AnalysisResult res;   // html: the report (also on refusal: it carries a pending note)
  // read-only boxes to fill: (objectName, text); empty when they keep their texts
  std::vector<std::pair<std::string, std::string>> boxes;
};

// Largest table the Fisher page computes.
inline constexpr int64_t kFisherPageMaxN = 1015;

FisherPageResult fisherPage(const std::string& a, const std::string& b, const std::string& c,
                            const std::string& d, ReportEnv& env);
