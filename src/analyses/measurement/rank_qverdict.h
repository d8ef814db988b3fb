#pragma once
// Verdict of one q comparison of the Friedman test against the 0.05 critical
// values of the studentized range.
#include <string>

namespace rankq {
// "-" when df < 5 or the span a lies outside 2..10; else "P>0.05" when the
// critical value is at least |q|, otherwise "P<0.05".
std::string qVerdict(int df, int a, long double q);
}  // namespace rankq
