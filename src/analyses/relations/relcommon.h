#pragma once
// Pieces shared by the correlation and regression reports.
#include <string>

#include "app/core/report.h"
#include "numeric/calcarr.h"
#include "numeric/colarr.h"

namespace relations {

// "X:" + the column's title, or "X:变量C" + the column number when the title
// cell is empty (prefix "X" or "Y").
std::string columnLabel(const std::string& prefix, const ColumnTitleFn& title_of, int col);

// Decision rows at 0.05 and 0.01 with the verdict in parentheses; a P equal
// to the level counts as significant.  One cell per P value given, or one
// cell spanning `span` columns when a single P is given.
std::string verdictRows(const std::vector<long double>& ps, const std::string& yes,
                        const std::string& no, int span);

// "</table>", "<br>", the pending example note (emptied), "<br>", and the end.
std::string reportTail(ReportEnv& env);

// Summary of the two columns (groups 1 and 2).
struct TwoColumns {
  Tcalcarr st;
  int nx = 0, ny = 0;
};
TwoColumns summarise(const Tcolarr& arr);

}  // namespace relations
