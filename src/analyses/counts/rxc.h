#pragma once
// The R x C page's chi-square test of independence, in its three input
// layouts: a table of counts, sample sizes with event counts, and sample
// sizes with event rates in percent.
#include "analyses/counts/count_grid.h"
#include "app/core/analysis.h"
#include "app/core/report.h"

enum RxcLayout {
  kRxcCounts = 1,   // data columns are the categories
  kRxcEvents = 2,   // column 1 sample size, column 2 events
  kRxcRates = 3,    // column 1 sample size, column 2 rate in percent
};

// Computes the test on the grid as the page shows it and writes back what the
// user sees: unreadable cells as "0", the derived event / non-event columns
// of layouts 2 and 3, the totals captioned "合计" (and marked as the grid's
// totals lines; those of an earlier computation go first).  Refusals come as
// the message (the grid keeps what was written before the refusal).
AnalysisResult rxcCompute(CountGrid& g, int layout, ReportEnv& env);
