#pragma once
// Helpers shared by the numeric tests.
#include <cmath>

inline long double relErr(long double got, long double want) {
  if (want == 0) return std::fabs(got);
  return std::fabs((got - want) / want);
}
