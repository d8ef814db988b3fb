#pragma once
// Variance-homogeneity tests of the ticked columns: the F test of two
// variances, Bartlett's test and Levene's test.
#include "app/core/analysis.h"
#include "app/core/report.h"
#include "numeric/calcarr.h"
#include "numeric/colarr.h"

namespace homog {

enum Mode { kFTest = 1, kBartlett = 2, kLevene = 3 };

// Runs the test `mode` (1 F test, 2 Bartlett, 3 Levene) on the columns read
// column-wise.  `title_of` gives a column's name cell (may be empty or null).
// Refusals come back as the Chinese message; an unknown mode gives ok=false
// with no message.  The pending example note is taken only by a finished
// report.
AnalysisResult run(int mode, const Tcolarr& arr, const ColumnTitleFn& title_of, ReportEnv& env);

}  // namespace homog
