#pragma once
// Cochran's Q test: k related proportions, one ticked sheet column per
// condition and one complete sheet row per subject, each cell 1 or 0.
#include <string>
#include <vector>

#include "app/core/analysis.h"
#include "app/core/report.h"
#include "numeric/colarr.h"

// `arr` holds the complete rows of the ticked columns (the row-wise reading);
// names[g] is the name cell of arr[g] ("" gives "C" and the column number).
// Nothing usable (no column or fewer than two rows) stops without a message.
AnalysisResult cochranQ(const Tcolarr& arr, const std::vector<std::string>& names,
                        ReportEnv& env);
