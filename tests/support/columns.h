#pragma once
// A column as the sheet readers return it: its sheet column number and its
// values, every cell a number.
#include <utility>
#include <vector>

#include "numeric/colarr.h"

inline TColumn dataColumn(int col, std::vector<double> v) {
  TColumn c;
  c.col = col;
  c.n = c.nonempty = static_cast<int>(v.size());
  c.v = std::move(v);
  return c;
}
