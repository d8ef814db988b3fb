#pragma once
// Sample-size estimation for one mean, one rate, two means and two rates
// from the type I error alpha, the type II error beta and the expected
// effect, with a report table repeating the estimate over alpha and beta
// each taken from 0.20, 0.10, 0.05 and 0.01.
#include <string>

#include "app/core/analysis.h"
#include "app/core/report.h"

enum class SizeDesign { OneMean = 1, OneRate = 2, TwoMeans = 3, TwoRates = 4 };

// The texts of one page's boxes.
struct SizeInput {
  SizeDesign design = SizeDesign::OneMean;
  std::string alpha, beta, sides;   // the three lists ("0.05", "0.20", "双侧")
  bool knownMeans = true;           // mean pages: the two means, else the difference
  std::string first, second;        // mu0 / mu1, pi0 / pi1 (%), mu1 / mu2, p1 / p2 (%)
  std::string delta;                // the difference (mean pages, difference mode)
  std::string sigma;                // mean pages
  std::string ratio;                // k = n1 / n2 (two-sample pages)
};

struct SizeResult {
  AnalysisResult res;
  long long n1 = 0;   // n of the one-sample pages, n1 of the two-sample pages
  long long n2 = 0;   // n2 of the two-sample pages
};

SizeResult sampleSize(const SizeInput& in, const ReportEnv& env);

// Smallest integer not below x, taking x within a relative 1e-9 of an
// integer as that integer (50 x 1.1 gives 55, not 56).
long double ceilSize(long double x);
