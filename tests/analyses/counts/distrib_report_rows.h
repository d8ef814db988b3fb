#pragma once
// Helpers shared by the tests of the binomial and Poisson pages.

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "app/core/report.h"

namespace distrib_test {

inline ReportEnv envWith(int test_dec = 4, int p_dec = 4) {
  ReportEnv e;
  e.dec = Decimals{test_dec, p_dec, 2};
  return e;
}

// The data rows of a probability report: the four cells of each row after
// the header.
inline std::vector<std::vector<std::string>> dataRows(const std::string& html) {
  std::vector<std::vector<std::string>> rows;
  const std::regex row("<tr><td>([^<]*)</td><td>([^<]*)</td><td>([^<]*)</td><td>([^<]*)</td></tr>");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), row); it != std::sregex_iterator();
       ++it) {
    if ((*it)[1] == "阳性数(X)") continue;
    rows.push_back({(*it)[1], (*it)[2], (*it)[3], (*it)[4]});
  }
  return rows;
}

inline bool near(long double got, long double want, long double rel) {
  return std::fabs(got - want) <= rel * std::fabs(want);
}

}  // namespace distrib_test
