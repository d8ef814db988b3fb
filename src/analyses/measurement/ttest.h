#pragma once
// t tests: on the ticked data-sheet columns (one sample against a population
// mean, paired samples, two independent samples with the pooled and the
// Satterthwaite t), on typed summary values, and the t-to-P calculator.
#include <string>
#include <vector>

#include "app/core/analysis.h"
#include "app/core/report.h"
#include "numeric/colarr.h"

// Sub-procedure codes of the t-test module that read the data sheet.
enum TTestMode { kTOneSample = 2, kTPaired = 3, kTIndependent = 4 };

// `arr` as read from the sheet (row mode for the paired test, column mode
// otherwise); `names` the name cells (sheet row 1) of the columns of `arr`;
// `mu0Text` the typed population mean (one-sample test only).
// Any other mode gives ok == false with an empty message.
AnalysisResult tTestSheet(int mode, const Tcolarr& arr, const std::vector<std::string>& names,
                          const std::string& mu0Text, ReportEnv& env);

// One-sample t test from typed values (population mean, sample size, sample
// mean, sample standard deviation).
AnalysisResult tTestTyped(const std::string& mu0, const std::string& n, const std::string& mean,
                          const std::string& sd, ReportEnv& env);

// t and degrees of freedom to the two-sided P, as the text of the P box.
struct TtoPResult {
  bool ok = false;
  std::string text;      // the P value when ok
  std::string message;   // the refusal otherwise
};
TtoPResult tToP(const std::string& t, const std::string& df, int p_dec);
