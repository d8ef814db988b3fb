#pragma once
// Simple linear regression of Y (second column) on X (first column): the
// least-squares line, its F and t tests, the slope's 95% interval and R².
#include "app/core/analysis.h"
#include "app/core/report.h"
#include "numeric/calcarr.h"
#include "numeric/colarr.h"

// arr: the ticked columns (column mode); title_of: the variable-name cell of
// a sheet column ("" when empty); swap: exchange X and Y first.
// ok == false with an empty message: nothing usable was ticked (stop silently).
AnalysisResult simpleRegression(const Tcolarr& arr, const ColumnTitleFn& title_of, bool swap,
                                ReportEnv& env);

// Multiple linear regression of the last column (Y) on the others (X1 ..
// Xm): the equation, the overall F test and R².  Refusals: fewer than two
// columns, unequal counts, more than 50 predictors, no residual degrees of
// freedom (n <= k), a singular or nearly singular system of normal
// equations ("Singular matrix."), and a residual sum of squares that is 0
// within the precision of the data.
AnalysisResult multipleRegression(const Tcolarr& arr, const ColumnTitleFn& title_of,
                                  ReportEnv& env);

// Texts of the refusals above that the program words itself.
inline constexpr const char* kRegressionNotComputable = "不满足计算条件，不能计算回归分析";
inline constexpr const char* kTooManyPredictors = "自变量(X列)不能超过50个，请减少计算列。";
