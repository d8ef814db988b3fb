#pragma once
// Per-group summary of the ticked columns.
#include <functional>
#include <string>
#include <vector>

#include "numeric/colarr.h"

// One entry per group in each array, indexed by group number 1..k
// (entry 0 unused). Call resize(k) before use.
struct Tcalcarr {
  std::vector<int> grpflag;            // marker a procedure sets itself
  std::vector<int> colno;              // data-sheet column number   (calcarr1)
  std::vector<std::string> coltitle;   // group title                (calcarr1)
  std::vector<int> valcount;           // number of values n         (calcarr1)
  std::vector<int> aux_int;            // spare
  std::vector<long double> sum;        // sum of the values          (calcarr1)
  std::vector<long double> mean;       // mean                       (calcarr1)
  std::vector<long double> ss;         // (n-1) * variance           (calcarr1)
  std::vector<long double> variance;   // sd * sd                    (calcarr1)
  std::vector<long double> sd;         // sample sd, 0 when n < 2    (calcarr1)
  std::vector<long double> minval;     // smallest value             (calcarr1)
  std::vector<long double> maxval;     // largest value              (calcarr1)
  std::vector<long double> aux1, aux2, aux3, aux4, aux5, aux6, aux7, aux8, aux9;  // spare

  // Sizes every array to k + 1 entries (existing entries kept).
  void resize(int k);
};

struct Tcalctotal {
  int totalcount = 0;        // sum of valcount over the groups
  long double totalsum = 0;  // sum of sum over the groups, in group order
};

// Title source: the variable name (data-sheet row 1) of sheet column c, or ""
// when that cell is empty.
using ColumnTitleFn = std::function<std::string(int col)>;

// The smallest and largest of the first n values of a column in one pass
// (the first of equal extremes wins); 0 and 0 without values.
void columnExtremes(const TColumn& col, int n, double& lo, double& hi);

// Fills stats entries 1..k (group g = arr[g-1]) of colno, coltitle, valcount,
// sum, mean, ss, variance, sd, minval, maxval and both totals. Title: the
// text title_of(col) returns, or "C" + col when it is empty (a blank-only
// text is kept). k is cut to arr.size(); k <= 0 writes nothing and sets the
// totals to 0. Arrays shorter than k + 1 are grown; other fields untouched.
// A group with no values gets n = 0 and zero sum, mean, sd, min and max.
void calcarr1(const Tcolarr& arr, int k, Tcalcarr& stats, Tcalctotal& totals,
              const ColumnTitleFn& title_of);
// The same with every title "C" + column number.
void calcarr1(const Tcolarr& arr, int k, Tcalcarr& stats, Tcalctotal& totals);
