#pragma once
// Column arrays read from the data sheet: one entry per ticked column.
#include <string>
#include <vector>

// One ticked data-sheet column read as numbers.
struct TColumn {
  int col = 0;             // data-sheet column number (1 = C1)
  int n = 0;               // count of numbers (== v.size())
  int nonempty = 0;        // count of non-empty cells
  std::vector<double> v;   // the numbers in sheet order
};
using Tcolarr = std::vector<TColumn>;   // k = size()

// The same with the trimmed cell texts.
struct TColumnS {
  int col = 0;
  int n = 0;
  int nonempty = 0;
  std::vector<std::string> v;
};
using Tcolarrs = std::vector<TColumnS>;
