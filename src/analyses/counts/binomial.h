#pragma once
// The binomial distribution page: probabilities of X positives among n with
// their cumulative sums, the interval of a population rate, a sample rate
// against a population rate and the comparison of two sample rates.
#include <cstdint>
#include <string>
#include <vector>

#include "app/core/analysis.h"
#include "app/core/report.h"

// The probabilities P(0..n) of a binomial distribution with their running
// sums.  Terms are formed by the ratio P(i+1)/P(i) = (n-i)/(i+1) * p/(1-p)
// outwards from the mode in extended precision and normalised by their sum,
// so any n works; terms below 1e-40 of the mode's are left out (they are 0
// at every number of decimals the program prints).
class BinomialTable {
 public:
  BinomialTable(int64_t n, long double p);
  int64_t n() const { return n_; }
  int64_t mode() const { return mode_; }
  long double P(int64_t i) const;       // P(X = i)
  long double lower(int64_t i) const;   // P(X <= i)
  long double upper(int64_t i) const;   // P(X >= i)

 private:
  int64_t n_, mode_, lo_, hi_;   // terms kept for lo_..hi_
  std::vector<long double> p_, lower_, upper_;
};

// "全部显示" lists at most this many rows; a larger n lists those that print
// as nonzero, or this many around the mode, with a note.
inline constexpr int64_t kBinomialMaxRows = 1001;

// Tab 0: pi, n and X as typed; `all` lists every row ("全部显示").
AnalysisResult binomialProbabilities(const std::string& pi, const std::string& n,
                                     const std::string& x, bool all, ReportEnv& env);

// Tab 1: the interval text for the box and the report that carries the note.
struct RateInterval {
  AnalysisResult res;
  std::string box;   // "(lower%,upper%)"
};
RateInterval binomialInterval(const std::string& level, const std::string& n,
                              const std::string& x, ReportEnv& env);

// Tab 2: pi0, n and X (count mode) or the sample rate (rate mode).
AnalysisResult binomialOneSample(const std::string& pi0, const std::string& n,
                                 const std::string& x, bool countMode, ReportEnv& env);

// Tab 3: two samples, n1 and X1, n2 and X2.
AnalysisResult binomialTwoSamples(const std::string& n1, const std::string& x1,
                                  const std::string& n2, const std::string& x2, ReportEnv& env);
