#include "analyses/counts/rxr.h"

#include <algorithm>
#include <string>
#include <vector>

AnalysisResult rrCompute(CountGrid& g, ReportEnv& env) {
  using counts::cellNumber;
  // the totals lines of an earlier computation are built afresh
  counts::stripTotals(g);
  if (g.rows() < 1 || g.cols() < 1) g.resize(std::max(g.cols(), 1), std::max(g.rows(), 1));
  counts::addTotalsColumn(g);
  counts::addTotalsRow(g);
  const int k = std::min(g.rows(), g.cols()) - 2;
  const auto v = counts::cleanDataCells(g, k, k);
  for (int i = 0; i < k; ++i)
    for (int j = 0; j < k; ++j)
      if (v[i][j] < 0) return refuse("列联表的数值不能为负数");

  std::vector<long double> rowTot(k, 0), colTot(k, 0);
  long double n = 0, diag = 0;
  for (int i = 0; i < k; ++i) {
    for (int j = 0; j < k; ++j) {
      rowTot[i] += v[i][j];
      colTot[j] += v[i][j];
    }
    diag += v[i][i];
  }
  for (int i = 0; i < k; ++i) {
    g.at(k + 1, i + 1) = cellNumber(rowTot[i]);
    g.at(i + 1, k + 1) = cellNumber(colTot[i]);
    n += rowTot[i];
  }
  g.at(k + 1, k + 1) = cellNumber(n);

  // Bowker: pairs of cells mirrored about the diagonal; empty pairs are left
  // out of the statistic and of its degrees of freedom
  long double s = 0;
  long long used = 0;
  for (int i = 0; i < k; ++i)
    for (int j = i + 1; j < k; ++j) {
      const long double x = v[j][i], y = v[i][j];
      if (x + y == 0) continue;
      const long double d = x - y;
      s += d * (d / (x + y));
      ++used;
    }
  s = RoundFloat(env.dec.test_dec, s);
  const int df = static_cast<int>(used);

  std::string r = env.html_head() + ReportEnv::table_open_99();
  r += rep::title("卡方检验", 2);
  r += rep::row("自由度", std::to_string(df));
  r += rep::row("卡方值", numtext(s));
  if (df > 0) {
    const long double p = kf2p(df, s, env.dec.p_dec);
    r += rep::row("P(双侧)", numtext(p));
    r += rep::decisionRows(p);
  }
  // kappa = (Po - Pe) / (1 - Pe) with both fractions over N²
  long double t = 0;
  for (int i = 0; i < k; ++i) t += rowTot[i] * colTot[i];
  const long double den = n * n - t;
  if (n != 0 && den != 0)
    r += rep::row("Kappa", numtext(RoundFloat(env.dec.test_dec, (n * diag - t) / den)));
  r += "</tr>" + rep::tail(env);
  return AnalysisResult{true, r, {}};
}
