#include "analyses/counts/rxc.h"

#include <string>
#include <vector>

namespace {

using counts::addTotalsColumn;
using counts::addTotalsRow;
using counts::cellNumber;

// Pearson's chi-square of the observed counts obs[i][j] with row totals
// rowTot[i], column totals colTot[j] and grand total n; the report, or the
// refusal when a row or column total is 0.
AnalysisResult chiReport(const std::vector<std::vector<long double>>& obs,
                         const std::vector<long double>& rowTot,
                         const std::vector<long double>& colTot, long double n, int df,
                         bool plainCountTexts, ReportEnv& env) {
  long double chi = 0;
  int k1 = 0, k5 = 0;
  for (size_t i = 0; i < obs.size(); ++i)
    for (size_t j = 0; j < colTot.size(); ++j) {
      if (rowTot[i] * colTot[j] == 0) return refuse("被除数为0");
      // expected count R * C / N without forming R * C
      const long double e = rowTot[i] * (colTot[j] / n);
      if (e < 1) ++k1;
      if (e < 5) ++k5;
      const long double d = obs[i][j] - e;
      chi += d * (d / e);
    }
  chi = RoundFloat(env.dec.test_dec, chi);
  const long double p = kf2p(df, chi, env.dec.p_dec);

  std::string s = env.html_head() + ReportEnv::table_open_99();
  s += rep::title("卡方检验", 2);
  s += rep::row("自由度", std::to_string(df));
  s += rep::row("卡方值", numtext(chi));
  s += rep::row("P(双侧)", numtext(p));
  s += rep::decisionRows(p);
  if (k5 > 0) {
    const std::string gap = plainCountTexts ? "" : " ";
    s += "<tr>" + rep::colspan(2);
    if (k1 > 0) s += std::to_string(k1) + "个理论频数小于1<br>" + gap;
    s += std::to_string(k5) + "个理论频数小于5<br>" + gap;
    s += "行乘列卡方检验时，要求不能有20%以上的单元格理论频数小于5，或者不能有任意一个单元格"
         "理论频数小于1，否则容易出现偏差。";
  }
  s += "</tr>" + rep::tail(env);
  return AnalysisResult{true, s, {}};
}

}  // namespace

AnalysisResult rxcCompute(CountGrid& g, int layout, ReportEnv& env) {
  counts::stripTotals(g);
  // the two input columns of layouts 2 and 3 exist whatever the grid was
  if (layout != kRxcCounts && g.cols() < 3) g.resize(3, g.rows());
  const int r = g.rows() - 1;
  const int inCols = layout == kRxcCounts ? g.cols() - 1 : 2;
  const auto v = counts::cleanDataCells(g, g.cols() - 1, r);
  // one row or one category column leaves nothing to compare (df 0)
  if (r < 2 || inCols < 2) return refuse("行数和列数都不能小于2");
  for (int i = 0; i < r; ++i)
    for (int j = 0; j < inCols; ++j)
      if (v[i][j] < 0) return refuse("列联表的数值不能为负数");

  std::vector<std::vector<long double>> obs(r);
  std::vector<long double> rowTot(r), colTot;
  long double n = 0;

  if (layout == kRxcCounts) {
    const int c = inCols;
    addTotalsColumn(g);
    addTotalsRow(g);
    colTot.assign(c, 0);
    for (int i = 0; i < r; ++i) {
      obs[i].assign(v[i].begin(), v[i].begin() + c);
      for (int j = 0; j < c; ++j) {
        rowTot[i] += v[i][j];
        colTot[j] += v[i][j];
      }
      g.at(c + 1, i + 1) = cellNumber(rowTot[i]);
      n += rowTot[i];
    }
    for (int j = 0; j < c; ++j) g.at(j + 1, r + 1) = cellNumber(colTot[j]);
    g.at(c + 1, r + 1) = cellNumber(n);
    return chiReport(obs, rowTot, colTot, n, (r - 1) * (c - 1), false, env);
  }

  if (layout == kRxcEvents) {
    g.resize(4, g.rows());
    g.at(3, 0) = "未发生数";
    for (int i = 0; i < r; ++i)
      if (v[i][1] > v[i][0]) return refuse("第" + std::to_string(i + 1) + "行发生数大于样本数");
    addTotalsRow(g);
    long double tEvents = 0, tNon = 0;
    for (int i = 0; i < r; ++i) {
      const long double non = v[i][0] - v[i][1];
      g.at(3, i + 1) = cellNumber(non);
      obs[i] = {v[i][1], non};
      rowTot[i] = v[i][0];
      n += v[i][0];
      tEvents += v[i][1];
      tNon += non;
    }
    g.at(1, r + 1) = cellNumber(n);
    g.at(2, r + 1) = cellNumber(tEvents);
    g.at(3, r + 1) = cellNumber(tNon);
    colTot = {tEvents, tNon};
    return chiReport(obs, rowTot, colTot, n, r - 1, true, env);
  }

  // layout 3: rates in percent
  for (int i = 0; i < r; ++i)
    if (v[i][1] > 100) return refuse("发生率大于100");
  g.resize(5, g.rows());
  g.at(3, 0) = "发生数";
  g.at(4, 0) = "未发生数";
  addTotalsRow(g);
  long double tEvents = 0;
  for (int i = 0; i < r; ++i) {
    // whole events, halves up, from the product taken to 15 digits (8.15 %
    // of 1000 is 81.5 events, not the 81.4999... of its binary value)
    const long double events = RoundFloat(0, RoundFloat(10, v[i][0] * v[i][1] / 100));
    const long double non = v[i][0] - events;
    g.at(3, i + 1) = cellNumber(events);
    g.at(4, i + 1) = cellNumber(non);
    obs[i] = {events, non};
    rowTot[i] = v[i][0];
    n += v[i][0];
    tEvents += events;
  }
  g.at(3, r + 1) = cellNumber(tEvents);
  g.at(1, r + 1) = cellNumber(n);
  g.at(4, r + 1) = cellNumber(n - tEvents);
  colTot = {tEvents, n - tEvents};
  return chiReport(obs, rowTot, colTot, n, r - 1, false, env);
}
