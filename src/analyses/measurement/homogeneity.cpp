/*
 * Tests whether columns have equal variances and returns an HTML report or a refusal message. The
 * entry point converts the columns to decimal values once, summarises them into a structure
 * indexed from 1, and hands both or just the summary to the chosen test. The tests round their
 * statistic first and derive P from the rounded figure, so the printed pair belongs together.
 * Refusals are decided before any HTML is built, because finishing a report uses up the pending
 * example note in the environment.
 */
#include "analyses/measurement/homogeneity.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "analyses/measurement/decimal_arith.h"
#include "numeric/chisq.h"
#include "numeric/distrib.h"

namespace homog {

namespace {

// A column without spread.  A constant column is caught by its extremes so
// that the rounding left in a computed variance cannot pass for spread.
bool noSpread(const Tcalcarr& s, int g) {
  return s.maxval[g] == s.minval[g] || s.variance[g] == 0;
}

// Closes the report and empties the note, so a second call would print none. Call it once, after
// the last point where a test can still refuse.
std::string tailOf(ReportEnv& env) {
  std::string s = "</table><br>" + env.example_note + "<br></table></body></html>";
  env.example_note.clear();
  return s;
}

std::string fTest(const Tcalcarr& s, ReportEnv& env) {
  const Decimals& d = env.dec;
  // larger variance on top, ties keep column 1 on top
  int top = 1, bottom = 2;
  // Keeps F at 1 or above, so the upper tail is the one to double. Variances 4 and 9 swap the
  // columns and give F = 2.25, with column 2 supplying df1; the degrees of freedom must follow the
  // swap.
  if (s.variance[1] < s.variance[2]) std::swap(top, bottom);
  // The divisor is nonzero because the caller has already refused columns without spread.
  const long double fRaw = s.variance[top] / s.variance[bottom];
  const int df1 = s.valcount[top] - 1, df2 = s.valcount[bottom] - 1;
  const long double f = RoundFloat(d.test_dec, fRaw);
  long double p2 = 2.0L * FUpperTailP(df1, df2, static_cast<double>(f));
  // Doubling can pass 1 when F is close to 1 and the degrees of freedom differ: a tail of 0.53
  // would give 1.06.
  if (p2 > 1) p2 = 1;
  const long double p = RoundFloat(d.p_dec, p2);

  auto both = [&](auto fn) { return std::vector<std::string>{fn(1), fn(2)}; };
  std::string h = env.html_head() + ReportEnv::table_open_99();
  h += rep::title("描述性统计量", 3);
  h += rep::heading(both([&](int g) { return htmlEscape(s.coltitle[g]); }));
  h += rep::row("样本量", both([&](int g) { return std::to_string(s.valcount[g]); }));
  h += rep::row("最小值", both([&](int g) { return fmtr(d.proc_dec, s.minval[g]); }));
  h += rep::row("最大值", both([&](int g) { return fmtr(d.proc_dec, s.maxval[g]); }));
  h += rep::row("平均数", both([&](int g) { return fmtr(d.proc_dec, s.mean[g]); }));
  h += rep::row("方差", both([&](int g) { return fmtr(d.proc_dec, s.variance[g]); }));
  h += rep::row("标准差",
                both([&](int g) { return fmtr(d.proc_dec, std::sqrt(s.variance[g])); }));
  h += rep::title("F检验(方差比检验)", 3);
  h += rep::heading(both([&](int g) { return htmlEscape(s.coltitle[g]); }));
  // Listed by column like the rows above, not as numerator and denominator, so a swap does not
  // show here.
  h += rep::row("自由度", both([&](int g) { return std::to_string(s.valcount[g] - 1); }));
  h += rep::spanrow("F", numtext(f), 2);
  h += rep::spanrow("P", numtext(p), 2);
  h += rep::decisionRows(p, 2, {0.1L, 0.05L});
  return h + tailOf(env);
}

// Descriptive part shared by Bartlett's and Levene's reports.
std::string groupTable(const Tcalcarr& s, int k, const Decimals& d) {
  auto each = [&](auto fn) {
    std::vector<std::string> v;
    for (int g = 1; g <= k; ++g) v.push_back(fn(g));
    return v;
  };
  // Yields rows only; the caller must have opened the table. The title spans k + 1 cells, the
  // label column and k data columns.
  std::string h = rep::title("描述性统计量", k + 1);
  h += rep::heading(each([&](int g) { return htmlEscape(s.coltitle[g]); }));
  h += rep::row("样本量", each([&](int g) { return std::to_string(s.valcount[g]); }));
  h += rep::row("最小值", each([&](int g) { return numtext(s.minval[g]); }));
  h += rep::row("最大值", each([&](int g) { return numtext(s.maxval[g]); }));
  h += rep::row("平均数", each([&](int g) { return fmtr(d.proc_dec, s.mean[g]); }));
  h += rep::row("方差", each([&](int g) { return fmtr(d.proc_dec, s.variance[g]); }));
  h += rep::row("标准差", each([&](int g) { return fmtr(d.proc_dec, s.sd[g]); }));
  return h;
}

std::string zeroVarianceText(int g) {
  return "第" + std::to_string(g) + "选择列的方差为0，不能计算。";
}

AnalysisResult bartlett(const Tcalcarr& s, int k, ReportEnv& env) {
  const Decimals& d = env.dec;
  long double sumNu = 0, sumNuVar = 0, sumInvNu = 0;
  for (int g = 1; g <= k; ++g) {
    const int nu = s.valcount[g] - 1;
    sumNu += nu;
    sumNuVar += nu * s.variance[g];
    // A single-value column has nu = 0 and makes this sum infinite, but its equal extremes cause a
    // refusal in the second loop before the sum is used.
    sumInvNu += 1.0L / nu;
  }
  const long double sp2 = sumNuVar / sumNu;
  long double m = 0;
  for (int g = 1; g <= k; ++g) {
    if (noSpread(s, g)) return refuse(zeroVarianceText(g));
    // Each term compares the pooled variance with the column's own, weighted by nu; equal
    // variances sum to 0. Variances 2 and 8 with nu = 4 each give sp2 = 5 and m = 4 ln 2.5 + 4 ln
    // 0.625, about 1.785.
    m += (s.valcount[g] - 1) * std::log(sp2 / s.variance[g]);
  }
  // Small-sample correction; k must be at least 2 or the divisor is 0. In the example c = 1 + (0.5
  // - 0.125) / 3 = 1.125, so chi2 is about 1.587 before rounding.
  const long double c = 1 + (sumInvNu - 1 / sumNu) / (3.0L * (k - 1));
  const long double chi2 = RoundFloat(d.test_dec, m / c);
  const long double p = RoundFloat(d.p_dec, kf2p(k - 1, chi2, d.p_dec));

  AnalysisResult r;
  r.ok = true;
  r.html = env.html_head() + ReportEnv::table_open_99() + groupTable(s, k, d);
  r.html += rep::title("Bartlett检验", k + 1);
  r.html += rep::title("近似卡方检验", k + 1);
  r.html += rep::spanrow("卡方值", numtext(chi2), k);
  r.html += rep::spanrow("自由度", std::to_string(k - 1), k);
  r.html += rep::spanrow("P", numtext(p), k);
  r.html += rep::decisionRows(p, k, {0.1L, 0.05L});
  r.html += tailOf(env);
  return r;
}

AnalysisResult levene(const Tcolarr& arr, const meas::DecimalColumns& xs, const Tcalcarr& s,
                      int k, int bigN, ReportEnv& env) {
  const Decimals& d = env.dec;
  const char* kBadData = "计算出错，请检查数据合理性。";
  // absolute deviations from each column's own mean (taken in extended
  // precision, so that equal deviations come out equal), formed again where
  // they are needed rather than kept
  auto deviation = [&](int g, int j) { return std::fabs(xs[g - 1][j] - s.mean[g]); };
  long double zsum = 0, zsq = 0, maxAbs = 0;
  for (int g = 1; g <= k; ++g) {
    const TColumn& c = arr[g - 1];
    const int n = s.valcount[g];
    long double big = maxAbs, sum = zsum, sq = zsq;
    // The largest raw value, not the largest deviation: it sets the scale of the rounding noise
    // tested further down.
    big = std::max<long double>(big, meas::largestMagnitude(c.v.data(), static_cast<size_t>(n)));
    for (int j = 0; j < n; ++j) {
      const long double z = deviation(g, j);
      sum += z;
      sq += z * z;
    }
    maxAbs = big;
    zsum = sum;
    zsq = sq;
  }
  // The mean over all deviations, so bigN has to equal the sum of the column counts.
  const long double zbar = zsum / bigN;
  long double ssw = 0, ssb = 0;
  for (int g = 1; g <= k; ++g) {
    if (noSpread(s, g)) return refuse(zeroVarianceText(g));
    const int n = s.valcount[g];
    long double zg = 0;
    for (int j = 0; j < n; ++j) zg += deviation(g, j);
    zg /= n;
    long double w = ssw;
    for (int j = 0; j < n; ++j) {
      const long double z = deviation(g, j);
      w += (z - zg) * (z - zg);
    }
    ssw = w;
    // Columns 1, 2, 3 and 2, 6, 10 have mean deviations 2/3 and 8/3 around zbar = 5/3, so ssb = 3
    // + 3 = 6. With ssw = 11.33 on 4 degrees of freedom, F is about 2.12.
    ssb += n * (zg - zbar) * (zg - zbar);
  }
  if (bigN - k <= 0) return refuse(kBadData);
  // a within-group spread at the level of rounding noise counts as none
  // (two values per column give equal deviations); the data carry about one
  // unit in the last place of their largest value as double numbers
  const long double unit = 64.0L * DBL_EPSILON * maxAbs;
  // The first limit is relative to the deviations, the second to the size of the data, which
  // matters for large values lying close together. With maxAbs = 1e6 and bigN = 10, unit is about
  // 1.4e-8 and an ssw up to about 2e-15 is refused. This also keeps msw from being 0 as a divisor.
  if (ssw <= 1e-24L * zsq || ssw <= bigN * unit * unit) return refuse(kBadData);
  const long double msb = ssb / (k - 1), msw = ssw / (bigN - k);
  const long double f = RoundFloat(d.test_dec, msb / msw);
  // F can round to 0, for instance 0.00004 at four decimals; P is then 1 without calling the tail
  // function.
  const long double p =
      f == 0 ? 1.0L : RoundFloat(d.p_dec, FUpperTailP(k - 1, bigN - k, static_cast<double>(f)));

  AnalysisResult r;
  r.ok = true;
  r.html = env.html_head() + ReportEnv::table_open_99() + groupTable(s, k, d);
  r.html += rep::title("Levene检验", k + 1);
  r.html += rep::title("近似F检验", k + 1);
  r.html += rep::spanrow("F", numtext(f), k);
  r.html += rep::spanrow(
      "自由度", "组间:" + std::to_string(k - 1) + "," + "组内:" + std::to_string(bigN - k), k);
  r.html += rep::spanrow("P", numtext(p), k);
  r.html += rep::decisionRows(p, k, {0.1L, 0.05L});
  r.html += tailOf(env);
  return r;
}

}  // namespace

AnalysisResult run(int mode, const Tcolarr& arr, const ColumnTitleFn& title_of, ReportEnv& env) {
  const int k = static_cast<int>(arr.size());
  if (k == 0) return refuse("请选择计算列");
  Tcalcarr s;
  Tcalctotal tot;
  // The summary and Levene's deviations share these values, so each deviation is taken from a mean
  // of the same numbers.
  const meas::DecimalColumns xs = meas::decimalColumns(arr);
  meas::summarizeColumns(arr, xs, s, tot, title_of);
  switch (mode) {
    case kFTest: {
      // The count is checked first because the next line reads column 2 of the summary.
      if (k != 2) return refuse("请选择两个计算列");
      if (noSpread(s, 1) || noSpread(s, 2)) return refuse("方差=0,不能计算F检验。");
      AnalysisResult r;
      r.ok = true;
      r.html = fTest(s, env);
      return r;
    }
    case kBartlett:
      if (k < 2) return refuse("请选择两个及以上计算列");
      return bartlett(s, k, env);
    case kLevene:
      if (k < 2) return refuse("请选择两个及以上计算列");
      return levene(arr, xs, s, k, tot.totalcount, env);
    default:
      return AnalysisResult{};
  }
}

}  // namespace homog
