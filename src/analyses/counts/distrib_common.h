#pragma once
// Pieces the binomial and Poisson pages share.
#include <string>

#include "app/core/report.h"

namespace distrib {

// A confidence level that is not a proportion.
inline constexpr const char* kLevelRange = "可信度为0~1之间小数";

// The end of a page's report: "</table>", "<br>", the pending example note
// (then emptied) and the closing tags.
inline std::string closeReport(ReportEnv& env) {
  std::string s = "</table><br>" + env.example_note + "</table></body></html>";
  env.example_note.clear();
  return s;
}

}  // namespace distrib
