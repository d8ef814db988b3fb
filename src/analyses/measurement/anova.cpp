/*
 * Computes two analyses of variance and writes each as an HTML report. The columns are first
 * summarized into 1-based arrays of counts, means and sums of squares; from these come the mean
 * squares, F and P. Designs whose error term is zero or just rounding are refused before anything
 * is divided by it. Both analyses end in finish, which appends the post-hoc tables using the same
 * error mean square and degrees of freedom. The pending example note in the environment is shared
 * state and is used up by a successful report.
 */
#include "analyses/measurement/anova.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "analyses/measurement/column_summary.h"
#include "analyses/measurement/decimal_arith.h"
#include "app/core/parallel.h"
#include "numeric/distrib.h"

namespace anova {

namespace {

std::string it(long long v) { return std::to_string(v); }

// F = 0 means no difference at all, so P is 1 without calling the distribution. Other values are
// rounded to the report's P decimals here, so the printed P and the decision rows rest on the same
// number.
long double fP(double df1, double df2, long double f, int p_dec) {
  if (f == 0) return 1.0L;
  return RoundFloat(p_dec, FUpperTailP(df1, df2, static_cast<double>(f)));
}

// Shifts from the 1-based summary arrays to the 0-based group list the post-hoc code takes. Titles
// are copied as they stand, so they must be escaped already.
std::vector<posthoc::Group> groupsOf(const Tcalcarr& s, int k) {
  std::vector<posthoc::Group> g(k);
  for (int j = 1; j <= k; ++j) {
    g[j - 1].title = s.coltitle[j];
    g[j - 1].col = s.colno[j];
    g[j - 1].n = s.valcount[j];
    g[j - 1].mean = s.mean[j];
  }
  return g;
}

// Closes the analysis table with the pending note, adds the post-hoc tables
// and the end of the document.  The note is kept when the comparisons refuse.
AnalysisResult finish(std::string html, const Tcalcarr& s, int k, long double mse, int dfE,
                      const posthoc::Options& ph, ReportEnv& env) {
  html += "</table><br>" + env.example_note + "<br>";
  std::string msg;
  // A refusal leaves before the note is cleared, and the HTML built so far is dropped with it.
  if (!posthoc::tables(groupsOf(s, k), mse, dfE, ph, env.dec, html, msg)) return refuse(msg);
  env.example_note.clear();
  AnalysisResult r;
  r.ok = true;
  r.html = html + "</table></body></html>";
  return r;
}

}  // namespace

bool residualIsNoise(long double ss, long double count, long double maxAbs) {
  // With maxAbs = 100 a unit is about 1.4e-12, so 12 values allow a residual of roughly 2.4e-23.
  // The limit grows with the square of the data's size, as a sum of squares does.
  const long double unit = 64.0L * DBL_EPSILON * maxAbs;
  return ss <= count * unit * unit;
}

// Titles come from the user's sheet and go straight into table cells, so they are escaped once
// here, before any report code reads them.
void summarize(const Tcolarr& arr, const ColumnTitleFn& title_of, Tcalcarr& s, Tcalctotal& t) {
  meas::summarizeColumns(arr, s, t, title_of);
  for (int j = 1; j <= static_cast<int>(arr.size()); ++j) s.coltitle[j] = htmlEscape(s.coltitle[j]);
}

void summarize(const Tcolarr& arr, const meas::DecimalColumns& xs, const ColumnTitleFn& title_of,
               Tcalcarr& s, Tcalctotal& t) {
  const int k = static_cast<int>(arr.size());
  meas::summarizeColumns(arr, xs, s, t, title_of);
  for (int j = 1; j <= k; ++j) s.coltitle[j] = htmlEscape(s.coltitle[j]);
}

// Needs a summary made by summarize: the titles are inserted unchanged, and k must not exceed its
// number of columns.
std::string descriptiveRows(const Tcalcarr& s, int k, const Decimals& d) {
  // Collects one text per column, 1 to k, so that each row below has its cells in column order.
  auto each = [&](auto fn) {
    std::vector<std::string> v;
    for (int g = 1; g <= k; ++g) v.push_back(fn(g));
    return v;
  };
  std::string h = rep::title("描述性统计量", k + 1);
  h += rep::heading(each([&](int g) { return s.coltitle[g]; }));
  h += rep::row("样本量", each([&](int g) { return it(s.valcount[g]); }));
  h += rep::row("合计", each([&](int g) { return numtext(s.sum[g]); }));
  h += rep::row("最小值", each([&](int g) { return numtext(s.minval[g]); }));
  h += rep::row("最大值", each([&](int g) { return numtext(s.maxval[g]); }));
  h += rep::row("平均数", each([&](int g) { return fmtr(d.proc_dec, s.mean[g]); }));
  h += rep::row("方差", each([&](int g) { return fmtr(d.proc_dec, s.variance[g]); }));
  h += rep::row("标准差", each([&](int g) { return fmtr(d.proc_dec, s.sd[g]); }));
  return h;
}

AnalysisResult oneWay(const Tcolarr& arr, const ColumnTitleFn& title_of,
                      const posthoc::Options& ph, ReportEnv& env) {
  const int k = static_cast<int>(arr.size());
  if (k == 0) return refuse("请选择计算列");
  // A single column has nothing to be compared with; it is refused with an empty message.
  if (k < 2) return refuse("");
  Tcalcarr s;
  Tcalctotal tot;
  summarize(arr, title_of, s, tot);
  const int bigN = tot.totalcount;
  const long double T = tot.totalsum;
  const long double M = bigN > 0 ? T / bigN : 0;
  // sums of squares about the means (never negative)
  long double ssa = 0, sse = 0;
  bool anySpread = false;
  for (int j = 1; j <= k; ++j) {
    // Each squared distance of a column mean from the grand mean is weighted by the column's
    // count, so unequal sizes are allowed. For columns {1,3} and {5,7} the means are 2 and 6 and M
    // is 4, so SSA = 2*4 + 2*4 = 16.
    ssa += s.valcount[j] * (s.mean[j] - M) * (s.mean[j] - M);
    sse += s.ss[j];
    if (s.maxval[j] != s.minval[j]) anySpread = true;
  }
  // Three columns of one value each give dfE = 0. The spread test compares smallest and largest
  // values exactly, so constant columns are caught even if rounding left a tiny positive SSE.
  const int dfA = k - 1, dfE = bigN - k;
  if (dfE <= 0 || !anySpread || sse <= 0)
    return refuse("组内均方为0，不能计算方差分析。");
  // Continuing the example: SSE = 2 + 2 = 4 with dfE = 2 gives MSE = 2, and F = 16 / 2 = 8.
  const long double msa = ssa / dfA, mse = sse / dfE, f = msa / mse;
  const long double p = fP(dfA, dfE, f, env.dec.p_dec);
  const Decimals& d = env.dec;

  std::string h = env.html_head() + ReportEnv::table_open_99() + descriptiveRows(s, k, d);
  h += "</table><br>" + ReportEnv::table_open_99();
  h += "<tr><td colspan=2>方差分析</td></tr>";
  h += rep::row("观测值总数n", it(bigN));
  h += rep::row("因素水平个数g", it(k));
  h += rep::row("总合计ΣXij", fmtr(d.proc_dec, T));
  h += rep::row("总平均数", fmtr(d.proc_dec, M));
  h += rep::row("组间离均差平方和SSA", fmtr(d.proc_dec, ssa));
  h += rep::row("组内离均差平方和SSE", fmtr(d.proc_dec, sse));
  h += rep::row("组间均方MSA", fmtr(d.proc_dec, msa));
  h += rep::row("组内均方MSE", fmtr(d.proc_dec, mse));
  h += rep::row("组间自由度(g-1)", it(dfA));
  h += rep::row("组内自由度(n-g)", it(dfE));
  h += rep::row("F(" + it(dfA) + "," + it(dfE) + ")", fmtr(d.test_dec, f));
  h += rep::row("P", numtext(p));
  h += rep::decisionRows(p, 1);
  return finish(h, s, k, mse, dfE, ph, env);
}

AnalysisResult randomizedBlock(const Tcolarr& arr, const ColumnTitleFn& title_of,
                               const posthoc::Options& ph, ReportEnv& env) {
  const int k = static_cast<int>(arr.size());
  if (k == 0) return refuse("请选择计算列");
  // A block needs a value in each column, so the shortest column sets the number of blocks. The
  // formulas below expect columns of equal length.
  int n = static_cast<int>(arr[0].v.size());
  for (const auto& c : arr) n = std::min<int>(n, static_cast<int>(c.v.size()));
  if (n < 2) return refuse("");
  if (k < 2) return refuse("请选择两个及以上计算列");
  Tcalcarr s;
  Tcalctotal tot;
  const meas::DecimalColumns dv = meas::decimalColumns(arr);
  summarize(arr, dv, title_of, s, tot);
  const int bigN = tot.totalcount;
  const long double T = tot.totalsum;
  // the values as decimals (dv[j][i]: column j, block i), then the column
  // and block means in extended precision
  // The passes are taken side by side on a few threads when the values are
  // many (the columns' sums, the blocks' sums, then each sum of squares):
  // every sum is added by one thread in the same order as before.
  const size_t threads =
      static_cast<size_t>(n) * static_cast<size_t>(k) >= meas::kThreadedDecimals ? meas::kDecimalThreads : 1;
  std::vector<long double> cm(k, 0.0L), bm(n, 0.0L), colMax(k, 0.0L);
  // Tasks 0 to k-1 each take one column; the remaining ones each take a slice of the blocks. A
  // task writes just its own elements of cm, colMax or bm, so no locking is needed.
  runShared(threads, k + threads, [&](size_t t) {
    if (t < static_cast<size_t>(k)) {
      const long double* x = dv[t].data();
      long double sum = 0, big = 0;
      for (int i = 0; i < n; ++i) {
        sum += x[i];
        big = std::max(big, std::fabs(x[i]));
      }
      colMax[t] = big;
      cm[t] = sum / n;
      return;
    }
    const size_t b = t - static_cast<size_t>(k);
    // The slices meet without gap or overlap: 10 blocks on 4 threads split at 0, 2, 5, 7 and 10.
    const int from = static_cast<int>(static_cast<size_t>(n) * b / threads);
    const int to = static_cast<int>(static_cast<size_t>(n) * (b + 1) / threads);
    for (int i = from; i < to; ++i) {
      long double sum = 0;
      for (int j = 0; j < k; ++j) sum += dv[static_cast<size_t>(j)][static_cast<size_t>(i)];
      bm[i] = sum / k;
    }
  });
  long double maxAbs = 0;
  for (int j = 0; j < k; ++j) maxAbs = std::max(maxAbs, colMax[j]);
  // The mean of the column means equals the grand mean because the columns are equally long.
  long double M = 0;
  for (int j = 0; j < k; ++j) M += cm[j];
  M /= k;
  // sums of squares about the means: SST = SSA + SSB + SSE exactly in theory,
  // each part computed on its own so that none comes out negative
  long double sst = 0, ssa = 0, ssb = 0, sse = 0;
  // For columns (1,3) and (2,6) the means are 2 and 4, the block means 1.5 and 4.5, and M is 3.
  // That gives SSA = 4, SSB = 9, SSE = 1 and SST = 14.
  for (int j = 0; j < k; ++j) ssa += n * (cm[j] - M) * (cm[j] - M);
  runShared(threads, 3, [&](size_t t) {
    long double r = 0;
    if (t == 0) {
      for (int i = 0; i < n; ++i) r += k * (bm[i] - M) * (bm[i] - M);
      ssb = r;
    } else if (t == 1) {
      for (int j = 0; j < k; ++j) {
        const long double* xj = dv[j].data();
        for (int i = 0; i < n; ++i) r += (xj[i] - M) * (xj[i] - M);
      }
      sst = r;
    } else {
      for (int j = 0; j < k; ++j) {
        const long double* xj = dv[j].data();
        const long double c = cm[j];
        for (int i = 0; i < n; ++i) {
          // What is left of a value after its column and block effects are taken out; in the
          // example the first one is 1 - 2 - 1.5 + 3 = 0.5.
          const long double e = xj[i] - c - bm[i] + M;
          r += e * e;
        }
      }
      sse = r;
    }
  });
  const int dfA = k - 1, dfB = n - 1, dfE = (n - 1) * (k - 1);
  // residual spread at the level of rounding noise counts as none
  if (sst == 0 || sse <= 1e-24L * sst || residualIsNoise(sse, bigN, maxAbs))
    return refuse("误差均方为0，不能计算方差分析。");
  // MSE is divided by from here on, which the refusal above makes possible. Both F values use it
  // as their denominator.
  const long double msa = ssa / dfA, msb = ssb / dfB, mse = sse / dfE;
  const long double fa = msa / mse, fb = msb / mse;
  const long double pa = fP(dfA, dfE, fa, env.dec.p_dec);
  const long double pb = fP(dfB, dfE, fb, env.dec.p_dec);
  const Decimals& d = env.dec;

  std::string h = env.html_head() + ReportEnv::table_open_99() + descriptiveRows(s, k, d);
  h += "</table><br>" + ReportEnv::table_open_99();
  h += "<tr><td colspan=2>方差分析</td></tr>";
  h += rep::row("观测值总数n", it(bigN));
  h += rep::row("因素水平个数k", it(k));
  h += rep::row("区组个数n", it(n));
  h += rep::row("总合计ΣXij", fmtr(d.proc_dec, T));
  h += rep::row("总平均数", fmtr(d.proc_dec, M));
  h += rep::row("总离均差平方和SST", fmtr(d.proc_dec, sst));
  h += rep::row("因素水平离均差平方和SSA", fmtr(d.proc_dec, ssa));
  h += rep::row("区组离均差平方和SSB", fmtr(d.proc_dec, ssb));
  h += rep::row("误差离均差平方和SSE", fmtr(d.proc_dec, sse));
  h += rep::row("因素水平均方MSA", fmtr(d.proc_dec, msa));
  h += rep::row("区组均方MSB", fmtr(d.proc_dec, msb));
  h += rep::row("误差均方MSE", fmtr(d.proc_dec, mse));
  h += rep::row("因素水平自由度(g-1)", it(dfA));
  h += rep::row("区组自由度(n-1)", it(dfB));
  h += rep::row("误差自由度(n-1)*(g-1)", it(dfE));
  h += rep::row("因素水平F(" + it(dfA) + "," + it(dfE) + ")", fmtr(d.test_dec, fa));
  h += rep::row("P", numtext(pa));
  h += rep::decisionRows(pa, 1);
  h += rep::row("区组F(" + it(dfB) + "," + it(dfE) + ")", fmtr(d.test_dec, fb));
  h += rep::row("P", numtext(pb));
  h += rep::decisionRows(pb, 1);
  // The post-hoc comparisons concern the columns, not the blocks, and take the error term left
  // after the block effect is removed.
  return finish(h, s, k, mse, dfE, ph, env);
}

}  // namespace anova
