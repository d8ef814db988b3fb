#pragma once
// Columns shared by the sorting and the means tests.
#include <vector>

// Two-decimal values 50.00 to 149.72 (each about ten times) in a scrambled
// order, plus `offset` on every tenth value; the same columns in the Python
// references of the tests: r = 5000 + (i*7919) % 9973 (+ offset*100), x = r / 100.
inline std::vector<double> scrambledDecimals(int n, double offset = 0) {
  std::vector<double> v(n);
  for (int i = 0; i < n; ++i)
    v[i] = (5000 + (static_cast<long long>(i) * 7919) % 9973 + (i % 10 == 0 ? offset * 100 : 0)) /
           100.0;
  return v;
}
