#pragma once
// The outcome of one analysis: the finished report, or the message the user
// must see (an empty message with ok == false means "stop silently").
#include <string>

struct AnalysisResult {
  bool ok = false;
  std::string html;
  std::string message;
};

// A refusal with the message the user must see ("" stops silently).
inline AnalysisResult refuse(const std::string& msg) { return AnalysisResult{false, {}, msg}; }
