#pragma once
// The chi-square P calculator: a chi-square value and its degrees of freedom
// to the upper-tail P value.
#include <string>
#include <vector>

// The chi-square P calculator: messages to show (in order) and, when it
// computed, the P value text.
struct ChisqPResult {
  std::vector<std::string> messages;
  bool ok = false;
  std::string p;
};
ChisqPResult kfpzCompute(const std::string& chi2, const std::string& df, int p_dec);
