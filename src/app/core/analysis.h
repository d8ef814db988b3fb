#pragma once
// The outcome of one analysis: the finished report, or the message the user
// must see (an empty message with ok == false means "stop silently").
#include <string>

struct AnalysisResult {
  bool ok = false;
  std::string html;
  std::string message;
};
