#pragma once
// Z tests: on the ticked data-sheet columns (one sample against a population
// mean with an optional population SD, two independent samples) and on typed
// summary values.
#include <string>
#include <vector>

#include "app/core/analysis.h"
#include "app/core/report.h"
#include "numeric/colarr.h"

// Sub-procedure codes of the Z-test module that read the data sheet.
enum ZTestMode { kZOneSample = 2, kZIndependent = 4 };

// `arr` in column mode; `names` the name cells of its columns; `mu0Text` and
// `sigmaText` the typed population mean and SD (one-sample test only; an
// empty SD means "not known").  Any other mode: ok == false, empty message.
AnalysisResult zTestSheet(int mode, const Tcolarr& arr, const std::vector<std::string>& names,
                          const std::string& mu0Text, const std::string& sigmaText,
                          ReportEnv& env);

// One-sample Z test from typed values: population mean, population SD,
// sample size, sample mean.
AnalysisResult zTestTypedOne(const std::string& mu0, const std::string& sigma,
                             const std::string& n, const std::string& mean, ReportEnv& env);

// Two-sample Z test from typed values: n1, m1, s1, n2, m2, s2.
AnalysisResult zTestTypedTwo(const std::string& n1, const std::string& m1, const std::string& s1,
                             const std::string& n2, const std::string& m2, const std::string& s2,
                             ReportEnv& env);
