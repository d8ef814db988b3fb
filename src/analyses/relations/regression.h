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
