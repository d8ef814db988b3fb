#pragma once
// Analysis of variance of the ticked columns: one-way (completely randomized
// design, columns read column-wise) and randomized blocks (columns read
// row-wise, every complete row a block), each followed by the post-hoc
// comparisons chosen on the option page.
#include <string>
#include <vector>

#include "analyses/measurement/column_summary.h"
#include "analyses/measurement/decimal_arith.h"
#include "analyses/measurement/posthoc.h"
#include "app/core/analysis.h"
#include "app/core/report.h"
#include "numeric/calcarr.h"
#include "numeric/colarr.h"

namespace anova {

// One-way analysis of variance; `arr` as read in column mode.
AnalysisResult oneWay(const Tcolarr& arr, const ColumnTitleFn& title_of,
                      const posthoc::Options& ph, ReportEnv& env);

// Randomized-block analysis; `arr` as read in row mode (equal lengths).
AnalysisResult randomizedBlock(const Tcolarr& arr, const ColumnTitleFn& title_of,
                               const posthoc::Options& ph, ReportEnv& env);

// The descriptive table shared by the three designs (title, heading and rows,
// no table tags).  Titles are HTML-escaped here.
std::string descriptiveRows(const Tcalcarr& s, int k, const Decimals& d);

// True when a residual sum of squares `ss` over `count` values no larger in
// magnitude than `maxAbs` is no more than the rounding the data carry as
// double-precision numbers (about 64 units in the last place of the largest
// value per value): additive data entered as decimals leave such a residual
// and must count as having none, else an F from rounding noise is printed.
bool residualIsNoise(long double ss, long double count, long double maxAbs);

// calcarr1 with HTML-safe titles.
void summarize(const Tcolarr& arr, const ColumnTitleFn& title_of, Tcalcarr& s, Tcalctotal& t);
// The same from the decimal values `xs` of `arr` (meas::decimalColumns).
void summarize(const Tcolarr& arr, const meas::DecimalColumns& xs, const ColumnTitleFn& title_of,
               Tcalcarr& s, Tcalctotal& t);

}  // namespace anova
