#pragma once
// The paired 2x2 page: McNemar's test of the discordant pairs b and c, plain
// and continuity-corrected, Cohen's kappa and the paired odds ratio b / c.
#include <string>
#include <utility>
#include <vector>

#include "app/core/analysis.h"
#include "app/core/report.h"

struct PairedForm {
  // The report, or the message; with unreadable input both a message and a
  // report without rows (which takes the pending example note).
  AnalysisResult res;
  // Read-only totals boxes to fill, as (objectName, text).
  std::vector<std::pair<std::string, std::string>> boxes;
};

// a: both positive, b: first positive only, c: second positive only,
// d: both negative.
PairedForm pdzlCompute(const std::string& a, const std::string& b, const std::string& c,
                       const std::string& d, ReportEnv& env);
