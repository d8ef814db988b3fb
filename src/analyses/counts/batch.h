#pragma once
// Many two-by-two tables at once: the input grid holds two rows per table
// (a, b over c, d) and each table fills three rows of the result grid (its
// cells, its margins and, in the "合计" row, its results).
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "app/core/report.h"

namespace batch {

enum class Method {
  Independent,   // chi-square with Fisher's two-sided P
  Paired,        // McNemar with kappa
  Fisher,        // Fisher's exact test, two- and one-sided
};

inline constexpr int kInputRows = 200;    // data rows of the input grid (100 tables)
inline constexpr int kResultRows = 300;   // data rows of the result grid
inline constexpr int kResultCols = 9;

// Titles of result columns 5 to 8 for a method.
std::array<std::string, 4> titles(Method m);

// The range text of a rounded P: "p>0.05", "p=0.05", "0.01<p<0.05",
// "p=0.01" or "p<0.01".
std::string rangeText(long double p);

// Result columns 5 to 8 of one table.
using Results = std::array<std::string, 4>;
// Independent samples: the chi-square (corrected when 1 <= min T < 5, none
// with "n<40" or "T<1" when n < 40 or min T < 1), its P and range, Fisher's
// two-sided P (tables with n < 1015).
Results jssgbkf(long double a, long double b, long double c, long double d, const Decimals& dec);
// Paired samples: McNemar's chi-square (corrected when b + c < 40), its P
// and range, Cohen's kappa.
Results jspdzlkf(long double a, long double b, long double c, long double d, const Decimals& dec);
// Fisher's exact test: two-sided P and range, one-sided P and range
// (tables with n < 1015).
Results jsqqglkf(long double a, long double b, long double c, long double d, const Decimals& dec);

// An input cell: its text by (column, data row), columns 2 and 3, rows 1 to
// kInputRows.
using InputCell = std::function<std::string(int col, int row)>;

struct Cell {
  int col, row;   // grid column, data row from 1
  std::string text;
};

// One press of a compute button.
struct Run {
  std::array<std::string, 4> titles;
  std::vector<Cell> input;   // texts written into the input grid ("0" into empty cells)
  // result rows 1..3k: 9 cells each (the result grid is emptied first)
  std::vector<std::array<std::string, kResultCols>> rows;
  std::string message;       // shown in a message box when not empty
  std::string status;        // the status line afterwards
  int tables = 0;            // tables computed
};

Run run(Method m, const InputCell& cell, const Decimals& dec);

}  // namespace batch
