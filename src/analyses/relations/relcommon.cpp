/*
 * Builds the label, verdict and closing HTML for the regression reports, and the two-column
 * summary that simple regression starts from.
 */
#include "analyses/relations/relcommon.h"

namespace relations {

std::string columnLabel(const std::string& prefix, const ColumnTitleFn& title_of, int col) {
  // An unset title_of falls back to the column number, just as an empty title does.
  const std::string t = title_of ? title_of(col) : std::string();
  if (t.empty()) return prefix + ":变量C" + std::to_string(col);
  return prefix + ":" + htmlEscape(t);
}

std::string verdictRows(const std::vector<long double>& ps, const std::string& yes,
                        const std::string& no, int span) {
  std::string s;
  for (long double level : {0.05L, 0.01L}) {
    s += "<tr><td>α=" + rep::levelText(level) + "</td>";
    for (long double p : ps) {
      s += ps.size() == 1 && span > 1 ? rep::colspan(span) : std::string("<td>");
      // For example, p = 0.03 gives the yes text at 0.05 and the no text at 0.01.
      s += rep::decision(p, level) + "(" + (p > level ? no : yes) + ")</td>";
    }
    s += "</tr>";
  }
  return s;
}

std::string reportTail(ReportEnv& env) {
  std::string s = "</table><br>" + env.example_note + "<br></table></body></html>";
  // Cleared once used, so the next report with this env does not repeat the note.
  env.example_note.clear();
  return s;
}

TwoColumns summarise(const Tcolarr& arr) {
  TwoColumns t;
  Tcalctotal tot;
  t.st.resize(2);
  calcarr1(arr, 2, t.st, tot);
  // The counts may differ; simpleRegression compares them before pairing rows.
  t.nx = t.st.valcount[1];
  t.ny = t.st.valcount[2];
  return t;
}

}  // namespace relations
