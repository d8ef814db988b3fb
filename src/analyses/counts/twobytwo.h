#pragma once
// The two-by-two chi-square report and its three input formats.
//
// Cells: a (row 1 events), b (row 1 non-events), c (row 2 events),
// d (row 2 non-events).
#include <string>
#include <utility>
#include <vector>

#include "app/core/analysis.h"
#include "app/core/report.h"

// The odds ratio (rounded to test_dec) and its 95% interval as text
// "low-high"; "-" when the interval does not exist (a*d = 0).
struct Torrec {
  long double orval = 0;
  std::string orci;
};

// Odds ratio a*d/(b*c) and its interval exp(ln OR -+ 1.96 s),
// s = sqrt(1/a + 1/b + 1/c + 1/d).  Requires b*c != 0.
Torrec jsor(long double a, long double b, long double c, long double d, int test_dec);

// Pearson's chi-square of the table, (ad - bc)^2 n / (r1 r2 c1 c2), or with
// Yates' correction (|ad - bc| - n/2)^2 n / (r1 r2 c1 c2); unrounded.
long double chi2x2(long double a, long double b, long double c, long double d, bool yates);
// The smallest expected count, min(c1, c2) * min(r1, r2) / n.
long double minExpected2x2(long double a, long double b, long double c, long double d);

// Tables at or above this size get no Fisher rows in the report.
inline constexpr long double kTwoByTwoFisherLimit = 1015;

// The report of the table: expected counts, the advice branch, the plain and
// the Yates-corrected chi-square, Fisher's probabilities and the odds ratio.
// Refuses negative cells and an all-zero table with a message.
AnalysisResult sgbkf(long double a, long double b, long double c, long double d, ReportEnv& env);

// One input format's outcome: the report (or message) and the read-only
// boxes to fill, as (objectName, text).
struct TwoByTwoForm {
  AnalysisResult res;
  std::vector<std::pair<std::string, std::string>> boxes;
};

// Cells typed as a, b, c, d.
TwoByTwoForm sgbgsCompute(const std::string& a, const std::string& b, const std::string& c,
                          const std::string& d, ReportEnv& env);
// Sample sizes and event counts: N1, x1 (row 1), N2, x2 (row 2).
TwoByTwoForm fssgsCompute(const std::string& N1, const std::string& x1, const std::string& N2,
                          const std::string& x2, ReportEnv& env);
// Sample sizes and event rates in percent: N1, p1, N2, p2.
TwoByTwoForm fslgsCompute(const std::string& N1, const std::string& p1, const std::string& N2,
                          const std::string& p2, ReportEnv& env);
