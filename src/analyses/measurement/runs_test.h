#pragma once
// Runs test: whether the order of the values of each ticked column is
// random, from the number of runs of two kinds of values.
#include <string>
#include <vector>

#include "app/core/analysis.h"
#include "app/core/report.h"
#include "numeric/colarr.h"

// Cut point of numeric columns.
enum RunsCut {
  kRunsCutMean = 1,     // at the column's mean
  kRunsCutMedian = 2,   // at the column's median
  kRunsCutValue = 3,    // at a typed value
};

// Columns holding two categories (any texts), read as texts.  `names[i]` is
// the name cell (sheet row 1) of arr[i]; an empty name gives "C" and the
// column number.
AnalysisResult RunsTestCategories(const Tcolarrs& arr, const std::vector<std::string>& names,
                                  ReportEnv& env);

// Numeric columns split at a cut point into values at or below it and values
// above it.  `cutText` is the typed cut (used with kRunsCutValue).
AnalysisResult RunsTestNumbers(const Tcolarr& arr, const std::vector<std::string>& names,
                               int cut, const std::string& cutText, ReportEnv& env);
