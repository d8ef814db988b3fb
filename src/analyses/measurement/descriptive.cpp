/*
 * Builds one HTML table of descriptive statistics, with a row per statistic and a cell per
 * selected column. A summary pass supplies counts, sums, extremes and variances; the column loop
 * formats these and, where the harmonic mean, order or frequencies are wanted, turns the column
 * into sorted runs of distinct values with counts. Cells are gathered by row while the loop goes
 * by column, and the HTML is written afterwards from a list that leaves out rows switched off. The
 * functions on plain sorted vectors apply the same median and quartile rules.
 */
#include "analyses/measurement/descriptive.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "analyses/measurement/column_summary.h"
#include "analyses/measurement/decimal_arith.h"
#include "analyses/measurement/sorted_runs.h"
#include "analyses/measurement/means.h"
#include "numeric/arraystat.h"
#include "numeric/calcarr.h"
#include "numeric/distrib.h"

// The range must be sorted and hold at least one value. Position lo + n / 2 is the middle of an
// odd count and the upper of the two middles of an even one: for 0..3, n is 4 and positions 2 and
// 1 are averaged.
long double medianOfSorted(const std::vector<double>& s, size_t lo, size_t hi) {
  const size_t n = hi - lo + 1;
  if (n % 2 == 1) return meas::decimalValue(s[lo + n / 2]);
  return (meas::decimalValue(s[lo + n / 2]) + meas::decimalValue(s[lo + n / 2 - 1])) * 0.5L;
}

void quartilesOfSorted(const std::vector<double>& s, long double& q1, long double& q3) {
  const size_t n = s.size();
  const size_t h = n / 2;   // n/2 for even n, (n-1)/2 for odd n
  // Fewer than two values leave no half to take a median of, and h - 1 would wrap around in
  // size_t. With 7 values h is 3, so q1 is s[1] from positions 0..2 and q3 is s[5] from 4..6.
  if (h == 0) {
    q1 = q3 = n ? s[0] : 0.0;
    return;
  }
  q1 = medianOfSorted(s, 0, h - 1);
  q3 = medianOfSorted(s, n - h, n - 1);
}

namespace {

long double decimalAt(const meas::SortedRuns& r, size_t k) { return meas::decimalValue(r.nth(k)); }

// medianOfSorted of positions lo..hi of the runs' order.
long double medianOfRuns(const meas::SortedRuns& r, size_t lo, size_t hi) {
  const size_t n = hi - lo + 1;
  if (n % 2 == 1) return decimalAt(r, lo + n / 2);
  return (decimalAt(r, lo + n / 2) + decimalAt(r, lo + n / 2 - 1)) * 0.5L;
}

// Mode text of the runs: the most frequent values (count > 1) in ascending
// order, each followed by ",", then "个数" and the count.
std::string modeOfRuns(const meas::SortedRuns& r) {
  // Starting at 1 lets a column without repeats stay below 2 and return empty text. Ties are all
  // kept: 1, 1, 2, 2, 3 gives "1,2,个数2".
  uint32_t best = 1;
  for (uint32_t c : r.count) best = std::max(best, c);
  if (best < 2) return "";
  std::string text;
  for (size_t b = 0; b < r.count.size(); ++b)
    if (r.count[b] == best) text += numtext(r.value[b]) + ",";
  return text + "个数" + std::to_string(best);
}

}  // namespace

AnalysisResult descriptiveStats(const Tcolarr& arr, const std::vector<std::string>& names,
                                const DescriptiveOptions& opt, ReportEnv& env) {
  AnalysisResult res;
  if (arr.empty()) {
    res.message = "请选择计算列";
    return res;
  }
  const int k = static_cast<int>(arr.size());
  const int pd = env.dec.proc_dec;
  Tcalcarr st;
  Tcalctotal tot;
  meas::summarizeColumns(arr, st, tot);
  const std::vector<std::string> titles = meas::titlesFor(arr, names);

  // One vector of cells per report row, in the order of the report.
  enum Row { N, SUM, MIN, MAX, MEAN, CI, GEO, HARM, TRIM, VAR, SD, RANGE, SE, CV, MED, Q1, Q3, IQR,
             MODE, NROWS };
  std::vector<std::vector<std::string>> cells(NROWS);
  meas::SortedRuns runs;   // one column's values at a time

  for (int g = 1; g <= k; ++g) {
    // The summary is indexed from 1 and arr from 0, hence arr[g - 1] beside st.mean[g].
    const std::vector<double>& v = arr[g - 1].v;
    const int n = st.valcount[g];
    const long double m = st.mean[g], s = st.sd[g];
    if (n < 1) {
      // A column without values has nothing to summarise.
      for (auto& row : cells) row.push_back("-");
      cells[N].back() = "0";
      continue;
    }
    cells[N].push_back(std::to_string(n));
    cells[SUM].push_back(fmtr(pd, st.sum[g]));
    cells[MIN].push_back(numtext(st.minval[g]));
    cells[MAX].push_back(numtext(st.maxval[g]));
    cells[MEAN].push_back(fmtr(pd, m));
    const long double se = n > 0 ? s / std::sqrt(static_cast<long double>(n)) : 0.0L;
    if (opt.ci) {
      // The interval leaves 2.5% in each tail, and fabs makes the quantile positive. One value has
      // no degrees of freedom, so t is 0 and the interval shrinks to (m,m).
      const long double t = n > 1 ? std::fabs(InverseStudentT(n - 1, 0.025)) : 0.0L;
      cells[CI].push_back("(" + fmtr(pd, m - t * se) + "," + fmtr(pd, m + t * se) + ")");
    }
    const bool needSort = opt.trimmed || opt.median || opt.quartiles || opt.mode;
    // The basic group needs the runs too, because the harmonic mean is computed from them. When
    // neither condition holds, runs may still contain an earlier column and must not be read.
    if (needSort || opt.basic) {
      // the summary's extremes are those of all of v when it took them all
      if (static_cast<size_t>(n) == v.size())
        meas::sortedRuns(v, runs, static_cast<double>(st.minval[g]), static_cast<double>(st.maxval[g]));
      else
        meas::sortedRuns(v, runs);
    }
    if (opt.basic) {
      long double gm = 0, hm = 0;
      cells[GEO].push_back(meas::geometricMean(v, gm) ? fmtr(pd, gm) : std::string("-"));
      cells[HARM].push_back(meas::harmonicMean(runs, hm) ? fmtr(pd, hm) : std::string("-"));
    }
    cells[VAR].push_back(fmtr(pd, st.variance[g]));
    cells[SD].push_back(fmtr(pd, s));
    cells[RANGE].push_back(numtext(meas::decimalDifference(static_cast<double>(st.maxval[g]),
                                                            static_cast<double>(st.minval[g]))));
    cells[SE].push_back(fmtr(pd, se));
    // A mean that is zero up to the binary rounding of the data has no
    // coefficient of variation (it would print as some 1E+18).
    const double largest = std::max(std::fabs(static_cast<double>(st.minval[g])),
                                    std::fabs(static_cast<double>(st.maxval[g])));
    // A percentage with two decimals whatever pd is: s = 2 and m = 50 give 4, and a negative mean
    // gives a negative coefficient.
    cells[CV].push_back(m == 0 || meas::sumIsZero(v, st.sum[g], largest) ? std::string("-")
                                                                          : fmtr(2, s * 100 / m));

    if (!needSort) continue;
    const size_t nv = runs.n;
    if (opt.trimmed) {
      if (n <= 2) {
        cells[TRIM].push_back("-");
      } else {
        // Below 40 values one is cut from each end, from 40 on 5% rounded down: n = 50 gives c = 2
        // and divides by 46. With n <= 2 this cut would leave nothing to average, hence the dash
        // above.
        const int c = n < 40 ? 1 : n / 20;
        const long double midSum = meas::decimalSumOfRange(runs, c, n - c);
        std::string cell = fmtr(pd, midSum / (n - 2 * c));
        if (n >= 40) cell += "(前后截5%)";
        cells[TRIM].push_back(cell);
      }
    }
    if (opt.median) cells[MED].push_back(fmtr(pd, medianOfRuns(runs, 0, nv - 1)));
    if (opt.quartiles) {
      // the halves rule of quartilesOfSorted
      const size_t h = nv / 2;
      long double q1, q3;
      if (h == 0) {
        q1 = q3 = runs.nth(0);
      } else {
        q1 = medianOfRuns(runs, 0, h - 1);
        q3 = medianOfRuns(runs, nv - h, nv - 1);
      }
      cells[Q1].push_back(fmtr(pd, q1));
      cells[Q3].push_back(fmtr(pd, q3));
      cells[IQR].push_back(fmtr(pd, q3 - q1));
    }
    if (opt.mode) cells[MODE].push_back(modeOfRuns(runs));
  }

  std::string html = env.html_head() + ReportEnv::table_open_99() +
                     rep::title("描述性统计量", k + 1) + rep::heading(titles);
  struct RowChoice { Row row; const char* label; bool on; };
  // Rows print in the order of this list; Row only selects the vector in cells. A row switched off
  // may hold fewer than k cells, so it must stay skipped.
  const RowChoice rows[] = {
      {N, "样本量", opt.basic},         {SUM, "合计", opt.basic},
      {MIN, "最小值", opt.basic},       {MAX, "最大值", opt.basic},
      {MEAN, "平均数", opt.basic},      {CI, "平均数95%CI", opt.ci},
      {GEO, "几何平均数", opt.basic},   {HARM, "调和平均数", opt.basic},
      {TRIM, "截尾均值", opt.trimmed},  {VAR, "方差", opt.basic},
      {SD, "标准差", opt.basic},        {RANGE, "极差", opt.range},
      {SE, "标准误", opt.se},           {CV, "变异系数", opt.cv},
      {MED, "中位数", opt.median},      {Q1, "下四分位数", opt.quartiles},
      {Q3, "上四分位数", opt.quartiles}, {IQR, "四分位间距", opt.quartiles},
      {MODE, "众数", opt.mode},
  };
  for (const RowChoice& r : rows)
    if (r.on) html += rep::row(r.label, cells[r.row]);
  if (opt.totals) {
    // The overall mean weights columns by their size: sums 10 of 2 values and 30 of 3 values give
    // 40 / 5 = 8, not the 7.5 between the column means.
    html += rep::spanrow("总样本量", std::to_string(tot.totalcount), k) +
            rep::spanrow("总合计", fmtr(pd, tot.totalsum), k) +
            rep::spanrow("总平均数",
                         tot.totalcount ? fmtr(pd, tot.totalsum / tot.totalcount) : std::string("-"),
                         k);
  }
  html += meas::tailNoNote();
  res.ok = true;
  res.html = html;
  return res;
}
