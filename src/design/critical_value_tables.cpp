/*
 * Turns the chosen rows of a table into tab-separated lines or an HTML table, in the order listed,
 * leaving out column 0.
 */
#include "design/critical_value_tables.h"

#include "app/core/report.h"

namespace cvt {

std::string rowsText(const Table& t, const std::vector<int>& rows) {
  std::string s;
  for (int r : rows) {
    // A row number outside the table is skipped without an error.
    if (r < 0 || r >= t.rows) continue;
    for (int c = 1; c < t.cols; ++c) {
      if (c > 1) s += '\t';
      s += t.cell(c, r);
    }
    s += "\r\n";
  }
  return s;
}

std::string rowsHtml(const Table& t, const std::vector<int>& rows) {
  std::string s = "<table>";
  for (int r : rows) {
    if (r < 0 || r >= t.rows) continue;
    s += "<tr>";
    for (int c = 1; c < t.cols; ++c) s += "<td>" + htmlEscape(t.cell(c, r)) + "</td>";
    s += "</tr>";
  }
  s += "</table>";
  return s;
}

}  // namespace cvt
