/*
 * Builds the HTML tables of pairwise mean comparisons from group sizes, means and the error mean
 * square. tables() runs the requested tests in turn and appends their markup to one string; for
 * Dunnett it first has controlColumn() turn the control text into a column number. In each test a
 * pair's standard error is formed first, then the statistic is rounded, and the P value or table
 * verdict is taken from that rounded figure. Pairs with no positive standard error keep "-" cells.
 */
#include "analyses/measurement/posthoc.h"

#include <climits>
#include <cmath>
#include <cstdlib>

#include "analyses/measurement/critical_tables.h"
#include "numeric/arraystat.h"
#include "numeric/distrib.h"

namespace posthoc {

namespace {

std::string cells(const std::vector<std::string>& v) {
  std::string s = "<tr>";
  for (const auto& c : v) s += "<td>" + c + "</td>";
  return s + "</tr>";
}

// P of a rounded t with dfE degrees of freedom, rounded; "-" cells when the
// standard error is 0 (no variation to compare against).
long double tP(int dfE, long double t, const Decimals& d) {
  return RoundFloat(d.p_dec, StudentTwoTailP(dfE, static_cast<double>(t)));
}

}  // namespace

int controlColumn(const std::string& text) {
  // the first character is the column letter; the rest must be a whole number
  size_t start = 1;
  if (text.empty()) return -1;
  // Skips the UTF-8 continuation bytes (10xxxxxx) too, so a multi-byte first letter counts as one
  // character.
  if (static_cast<unsigned char>(text[0]) >= 0x80) {   // a non-ASCII first character
    start = 1;
    while (start < text.size() && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
      ++start;
  }
  std::string rest = text.substr(start);
  size_t b = 0, e = rest.size();
  while (b < e && static_cast<unsigned char>(rest[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(rest[e - 1]) <= 32) --e;
  rest = rest.substr(b, e - b);
  if (rest.empty()) return -1;
  size_t i = 0;
  if (rest[0] == '+' || rest[0] == '-') i = 1;
  if (i == rest.size()) return -1;
  long long v = 0;
  for (; i < rest.size(); ++i) {
    if (rest[i] < '0' || rest[i] > '9') return -1;
    v = v * 10 + (rest[i] - '0');
    // Checked after each digit, so v stays small enough that the next multiplication by 10 cannot
    // overflow.
    if (v > INT_MAX) return -1;
  }
  // A signed number is accepted: "C-3" gives -3, which tables() rejects along with the -1 of
  // unreadable text.
  if (rest[0] == '-') v = -v;
  return static_cast<int>(v);
}

std::string lsdTable(const std::vector<Group>& g, long double mse, int dfE, const Decimals& d) {
  std::string h = ReportEnv::table_open_99();
  h += "<tr><td colspan=\"4\">LSD-t检验</td></tr>";
  h += cells({"分组", "LSD-t", "P", "α=0.05"});
  const int k = static_cast<int>(g.size());
  for (int i = 0; i < k; ++i) {
    for (int j = 0; j < k; ++j) {
      if (i == j) continue;
      // With n = 10 in both groups and mse = 5 this is sqrt(0.2 * 5) = 1, so means 7 and 4.5 give
      // t = 2.5.
      const long double se = std::sqrt((1.0L / g[i].n + 1.0L / g[j].n) * mse);
      std::string tt = "-", pp = "-", verdict = "-";
      if (se > 0) {
        const long double t = RoundFloat(d.test_dec, (g[i].mean - g[j].mean) / se);
        const long double p = tP(dfE, t, d);
        tt = numtext(t);
        pp = numtext(p);
        verdict = rep::decision(p, 0.05L);
      }
      h += cells({g[i].title + "-" + g[j].title, tt, pp, verdict});
    }
  }
  return h + "</table><br>";
}

bool dunnettTable(const std::vector<Group>& g, long double mse, int dfE, int controlCol,
                  const Decimals& d, std::string& html) {
  const int k = static_cast<int>(g.size());
  int c = -1;
  // The first group with the control column wins; its index c may differ from the column number.
  for (int i = 0; i < k && c < 0; ++i)
    if (g[i].col == controlCol) c = i;
  if (c < 0) return false;
  std::string h = ReportEnv::table_open_99();
  h += "<tr><td colspan=\"6\">Dunnett-t检验</td></tr>";
  h += cells({"分组", "Dunnett-t", "t分布p", "α=0.05", "查表法"});
  for (int i = 0; i < k; ++i) {
    if (i == c) continue;
    const long double se = std::sqrt((1.0L / g[i].n + 1.0L / g[c].n) * mse);
    std::string tt = "-", pp = "-", verdict = "-", table = "-";
    if (se > 0) {
      const long double t = RoundFloat(d.test_dec, (g[i].mean - g[c].mean) / se);
      const long double p = tP(dfE, t, d);
      tt = numtext(t);
      pp = numtext(p);
      verdict = rep::decision(p, 0.05L);
      // k - 1 is the number of comparisons with the control: 4 groups pass 3.
      table = CriticalTableLookup(crit::dunGrid1(), crit::kDunLastRow, dfE, k - 1, t);
    }
    h += cells({g[i].title + "-" + g[c].title, tt, pp, verdict, table});
  }
  h += "<tr><td colspan=\"6\">查表法为Dunnett-t检验专用表，t分布p及范围为参考</td></tr>";
  html += h + "</table><br>";
  return true;
}

std::string snkTable(const std::vector<Group>& g, long double mse, int dfE, const Decimals& d) {
  const int k = static_cast<int>(g.size());
  // rank the groups by mean (stable: equal means keep group order)
  ColumnMatrix block(2, std::vector<double>(k + 1, 0.0));
  // Slot 0 of each column is padding, as the ranks run from 1 to k. Row 0 carries the 1-based
  // group number along with its mean, hence the - 1 when it is used to index g.
  for (int i = 1; i <= k; ++i) {
    block[0][i] = i;
    block[1][i] = static_cast<double>(g[i - 1].mean);
  }
  SortBlockByKey(block, 0, 1, 1, k, 1, true);
  std::string h = ReportEnv::table_open_99();
  h += "<tr><td colspan=\"6\">SNK-q检验</td></tr>";
  h += "<tr><td colspan=\"6\">自由度=" + std::to_string(dfE) + "</td></tr>";
  h += cells({"分组", "a", "SNK-q", "α=0.05"});
  for (int s = 1; s < k; ++s) {
    for (int t = s + 1; t <= k; ++t) {
      const Group& a = g[static_cast<int>(block[0][s]) - 1];
      const Group& b = g[static_cast<int>(block[0][t]) - 1];
      // Number of ranked means the pair covers, both ends included: ranks 2 and 4 give 3.
      const int span = t - s + 1;
      // The q statistic halves the variance, so for equal data q is sqrt(2) times the LSD |t|.
      const long double se = std::sqrt((1.0L / a.n + 1.0L / b.n) * mse / 2);
      std::string qq = "-", verdict = "-";
      if (se > 0) {
        const long double q = RoundFloat(d.test_dec, std::fabs(a.mean - b.mean) / se);
        qq = numtext(q);
        verdict = CriticalTableLookup(crit::snkGrid1(), crit::kSnkLastRow, dfE, span - 1, q);
      }
      h += cells({a.title + "-" + b.title, std::to_string(span), qq, verdict});
    }
  }
  return h + "</table><br>";
}

bool tables(const std::vector<Group>& g, long double mse, int dfE, const Options& o,
            const Decimals& d, std::string& html, std::string& message) {
  if (o.lsd) html += lsdTable(g, mse, dfE, d);
  if (o.dunnett) {
    const int col = controlColumn(o.control);
    // The negative check must come first, so no column lookup is tried with an unreadable control.
    // On failure html may already hold the LSD table, and SNK is not run.
    if (col < 0 || !dunnettTable(g, mse, dfE, col, d, html)) {
      message = "请选择有效对照组";
      return false;
    }
  }
  if (o.snk) html += snkTable(g, mse, dfE, d);
  return true;
}

}  // namespace posthoc
