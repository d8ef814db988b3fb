#pragma once
// The R x R page: the same subjects classified twice into k categories.
// Bowker's symmetry chi-square over the off-diagonal pairs of cells and
// Cohen's kappa for the agreement of the two classifications.
#include "analyses/counts/count_grid.h"
#include "app/core/analysis.h"
#include "app/core/report.h"

// Computes on the square grid (captions in row 0 and column 0).  Sets
// unreadable data cells to "0" and writes the row, column and grand totals
// into a totals column and row captioned "合计"; the totals lines of an
// earlier computation take the fresh totals.
AnalysisResult rrCompute(CountGrid& g, ReportEnv& env);
