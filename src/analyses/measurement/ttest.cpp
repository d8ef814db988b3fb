/*
 * Computes t tests from sheet columns, from typed summary values, or from a bare t and df, and
 * turns the first two into HTML reports. The sheet path first checks the selection, reduces the
 * columns to summary statistics, then branches by mode; the paired branch goes back to the raw
 * values because it needs row-by-row differences. The typed path parses its text and checks size
 * and SD before any arithmetic. Each P comes from StudentTwoTailP and is rounded, and the decision
 * rows are built from that rounded P. Refusals return early, so a report is handed back only once
 * complete.
 */
#include "analyses/measurement/ttest.h"

#include <algorithm>
#include <cmath>

#include "analyses/measurement/column_summary.h"
#include "analyses/measurement/decimal_arith.h"
#include "app/core/sheet_numtest.h"
#include "numeric/distrib.h"

namespace {

using meas::kOutOfRange;

// The descriptive block shared by the one-sample tests: the table opening,
// title, heading, count, extremes (unrounded), mean and SD.
std::string oneSampleDescriptive(const std::vector<std::string>& titles,
                                 const std::vector<meas::ColStats>& st, int proc_dec) {
  // The caller opens the table and must close it; this returns rows only. The title spans k + 1
  // cells, one for the row label and one per column, so three columns give a span of 4. The
  // vectors are filled in the order of st, which must match titles.
  const int k = static_cast<int>(st.size());
  std::vector<std::string> n, mn, mx, m, s;
  for (const auto& c : st) {
    n.push_back(std::to_string(c.n));
    mn.push_back(numtext(c.minval));
    mx.push_back(numtext(c.maxval));
    m.push_back(fmtr(proc_dec, c.mean));
    s.push_back(fmtr(proc_dec, c.sd));
  }
  return rep::title("描述性统计量", k + 1) + rep::heading(titles) + rep::row("样本量", n) +
         rep::row("最小值", mn) + rep::row("最大值", mx) + rep::row("平均数", m) +
         rep::row("标准差", s);
}

// Descriptive block of the two-column tests (every value rounded).
std::string twoSampleDescriptive(const std::vector<std::string>& titles,
                                 const meas::ColStats& a, const meas::ColStats& b, int proc_dec) {
  // Reads titles[0] and titles[1] without a check, so it may be called only once two columns are
  // certain; tTestSheet ensures that with its k != 2 refusal. The span of 3 is the label cell plus
  // the two columns.
  return rep::title("描述性统计量", 3) + rep::heading({titles[0], titles[1]}) +
         rep::row("样本量", {std::to_string(a.n), std::to_string(b.n)}) +
         rep::row("最小值", {fmtr(proc_dec, a.minval), fmtr(proc_dec, b.minval)}) +
         rep::row("最大值", {fmtr(proc_dec, a.maxval), fmtr(proc_dec, b.maxval)}) +
         rep::row("平均数", {fmtr(proc_dec, a.mean), fmtr(proc_dec, b.mean)}) +
         rep::row("标准差", {fmtr(proc_dec, a.sd), fmtr(proc_dec, b.sd)});
}

}  // namespace

AnalysisResult tTestSheet(int mode, const Tcolarr& arr, const std::vector<std::string>& names,
                          const std::string& mu0Text, ReportEnv& env) {
  const Decimals& dec = env.dec;
  // Only the longest column has to reach 2 values here, so columns of 5 and 1 values pass. The
  // branches below must therefore cope with short columns themselves.
  int nmax = 0;
  for (const auto& c : arr) nmax = std::max(nmax, static_cast<int>(c.v.size()));
  if (arr.empty() || nmax < 2) return refuse("请选择计算列");
  // The empty message makes the form's handler stay silent instead of showing a box.
  if (mode != kTOneSample && mode != kTPaired && mode != kTIndependent) return refuse("");

  const std::vector<std::string> titles = meas::titlesFor(arr, names);
  const std::vector<meas::ColStats> st = meas::summarize(arr);
  const int k = static_cast<int>(arr.size());
  std::string html = env.html_head();

  if (mode == kTOneSample) {
    // An empty box is told apart from unreadable text, so each gets its own message.
    if (mu0Text.empty()) return refuse("请输入检验值");
    long double mu0 = 0;
    if (!readNumber(mu0Text, mu0)) return refuse("请输入有效检验值");
    std::vector<std::string> df, mu, tt, pp, d05, d01;
    for (const auto& c : st) {
      df.push_back(c.n > 0 ? std::to_string(c.n - 1) : std::string("-"));
      mu.push_back(numtext(mu0));
      // With no spread the t would divide by zero. Such a column gets dashes in all four result
      // rows, which keeps every row as long as the heading while the other columns are still
      // tested.
      if (c.sd == 0) {
        tt.push_back("-");
        pp.push_back("-");
        d05.push_back("-");
        d01.push_back("-");
        continue;
      }
      // Mean 5.2, mu0 5, SD 0.5 and n 25 give 0.2 / (0.5 / 5) = 2, with 24 degrees of freedom. One
      // column with a t that is not finite refuses the whole report, not just its own cell.
      const long double t = (c.mean - mu0) / (c.sd / std::sqrt(static_cast<long double>(c.n)));
      if (!std::isfinite(t)) return refuse(kOutOfRange);
      const long double tr = RoundFloat(dec.test_dec, t);
      // P of the t as printed.
      const long double p =
          RoundFloat(dec.p_dec, StudentTwoTailP(c.n - 1, static_cast<double>(tr)));
      tt.push_back(numtext(tr));
      pp.push_back(numtext(p));
      // The decision uses the rounded P, so it agrees with the P shown in the row above.
      d05.push_back(rep::decision(p, 0.05L));
      d01.push_back(rep::decision(p, 0.01L));
    }
    html += ReportEnv::table_open_99() + oneSampleDescriptive(titles, st, dec.proc_dec) +
            rep::title("单样本t检验", k + 1) + rep::heading(titles) + rep::row("自由度", df) +
            rep::row("总体均数μ", mu) + rep::row("t", tt) + rep::row("P(双侧)", pp) +
            rep::row("α=0.05", d05) + rep::row("α=0.01", d01);
    html += rep::tail(env);
    return AnalysisResult{true, html, ""};
  }

  if (k != 2) return refuse("请选择两个计算列");
  const meas::ColStats& a = st[0];
  const meas::ColStats& b = st[1];

  if (mode == kTPaired) {
    if (a.sd == 0 && b.sd == 0) return refuse("标准差=0,不能计算t检验。");
    // Pairs are matched by index, so x1[i] and x2[i] must come from the same sheet row. The
    // minimum keeps the index inside both columns.
    const int n = std::min(a.n, b.n);
    const auto& x1 = arr[0].v;
    const auto& x2 = arr[1].v;
    // The differences of the decimal numbers in the sheet (1.1 - 1.0 and
    // 3.3 - 3.2 are both 0.1, not 0.1 +- 4e-16), their mean, then their
    // standard deviation from the deviations about that mean (two passes:
    // never negative under the root).
    std::vector<long double> d(n);
    long double sd_sum = 0;
    bool allEqual = true;
    for (int i = 0; i < n; ++i) {
      d[i] = meas::decimalDifference(x1[i], x2[i]);
      sd_sum += d[i];
      if (d[i] != d[0]) allEqual = false;
    }
    // Differences 1, 2 and 3 give mean_d 2, ssd 2 and s_d sqrt(2 / 2) = 1, so t is 2 / (1 /
    // sqrt(3)), about 3.46, with df 2.
    const long double mean_d = sd_sum / n;
    long double ssd = 0;
    for (int i = 0; i < n; ++i) {
      const long double e = d[i] - mean_d;
      ssd += e * e;
    }
    // Equal differences have no spread whatever the rounding of the mean.
    const long double s_d = allEqual ? 0.0L : std::sqrt(ssd / (n - 1));
    // Written as a negation so that NaN is refused as well as zero. It also catches a constant
    // shift between the columns, such as 1, 2, 3 against 2, 3, 4, and a single pair, where
    // allEqual avoids the division by n - 1 = 0.
    if (!(s_d > 0)) return refuse("两列不能完全相同。");
    const int df = n - 1;
    const long double t = mean_d / (s_d / std::sqrt(static_cast<long double>(n)));
    const long double p =
        RoundFloat(dec.p_dec, StudentTwoTailP(df, static_cast<double>(std::fabs(t))));
    html += ReportEnv::table_open_99() + twoSampleDescriptive(titles, a, b, dec.proc_dec) +
            rep::title("配对样本t检验", 3) + rep::spanrow("自由度", std::to_string(df), 2) +
            rep::spanrow("t", fmtr(dec.test_dec, t), 2) + rep::prow(p, true, 2) +
            rep::decisionRows(p, 2);
    html += rep::tail(env);
    return AnalysisResult{true, html, ""};
  }

  // Two independent samples.
  if (a.n < 1 || b.n < 1) return refuse("请选择两个计算列");
  if (a.sd == 0 && b.sd == 0) return refuse("标准差=0,不能计算t检验。");
  // Held as long double so that 1 / n1 and the products below are not done in integer arithmetic.
  const long double n1 = a.n, n2 = b.n;
  const int df = a.n + b.n - 2;
  // The variances are weighted by their degrees of freedom. Sizes 3 and 5 with SDs 1 and 2 give (2
  // * 1 + 4 * 4) / 6 = 3, with df 6.
  const long double pooled =
      ((n1 - 1) * a.sd * a.sd + (n2 - 1) * b.sd * b.sd) / (n1 + n2 - 2);
  const long double t = (a.mean - b.mean) / std::sqrt((1 / n1 + 1 / n2) * pooled);
  const long double p =
      RoundFloat(dec.p_dec, StudentTwoTailP(df, static_cast<double>(std::fabs(t))));
  // a1 and a2 are the squared standard errors of the two means, kept apart instead of pooled. For
  // sizes 3 and 5 with SDs 1 and 2 they are 1/3 and 0.8, and v comes to about 5.96.
  const long double a1 = a.sd * a.sd / n1, a2 = b.sd * b.sd / n2;
  const long double t2 = (a.mean - b.mean) / std::sqrt(a1 + a2);
  // A single value has no variance term (and no 0/0 in the denominator).
  const long double v = (a1 + a2) * (a1 + a2) /
                        ((a.n > 1 ? a1 * a1 / (n1 - 1) : 0) + (b.n > 1 ? a2 * a2 / (n2 - 1) : 0));
  // The approximate degrees of freedom are fractional; they are rounded to a whole number, 5.96 to
  // 6, and that same number is both printed and used for p2.
  const int df2 = static_cast<int>(RoundFloat(0, v));
  const long double p2 =
      RoundFloat(dec.p_dec, StudentTwoTailP(df2, static_cast<double>(std::fabs(t2))));
  html += ReportEnv::table_open_99() + twoSampleDescriptive(titles, a, b, dec.proc_dec) +
          rep::title("独立样本t检验", 3) + rep::spanrow("自由度", std::to_string(df), 2) +
          rep::spanrow("t", fmtr(dec.test_dec, t), 2) + rep::prow(p, true, 2) +
          rep::decisionRows(p, 2) + rep::title("t'检验(Satterthwaite近似法)", 3) +
          rep::spanrow("自由度", std::to_string(df2), 2) +
          rep::spanrow("t'", fmtr(dec.test_dec, t2), 2) + rep::prow(p2, true, 2) +
          rep::decisionRows(p2, 2);
  html += rep::tail(env);
  return AnalysisResult{true, html, ""};
}

// The boxes are checked in order, so the message names the first bad one. The size and SD check
// must stay ahead of the division by s and by the root of n. P is taken from the unrounded t here,
// while the one-sample sheet test takes it from the rounded t.
AnalysisResult tTestTyped(const std::string& mu0s, const std::string& ns,
                          const std::string& means, const std::string& sds, ReportEnv& env) {
  long double mu0 = 0, mean = 0, s = 0;
  int n = 0;
  if (!readNumber(mu0s, mu0)) return refuse("请输入有效总体均数");
  if (!readInteger(ns, n)) return refuse("请输入有效样本量");
  if (!readNumber(means, mean)) return refuse("请输入有效样本均数");
  if (!readNumber(sds, s)) return refuse("请输入有效样本标准差");
  if (const char* why = meas::typedSizeSdRefusal(n, s)) return refuse(why);
  const Decimals& dec = env.dec;
  const int df = static_cast<int>(n - 1);
  const long double t = (mean - mu0) / (s / std::sqrt(static_cast<long double>(n)));
  if (!std::isfinite(t)) return refuse(kOutOfRange);
  const long double p = RoundFloat(dec.p_dec, StudentTwoTailP(df, static_cast<double>(t)));
  std::string html = env.html_head() + "<br>" + ReportEnv::table_open_99() +
                     rep::title("单样本t检验", 2) + rep::row("自由度", std::to_string(df)) +
                     rep::row("总体均数", numtext(mu0)) + rep::row("样本量", std::to_string(n)) +
                     rep::row("样本均数", numtext(mean)) + rep::row("样本标准差", numtext(s)) +
                     rep::row("t", fmtr(dec.test_dec, t)) + rep::prow(p, true) +
                     rep::decisionRows(p) + rep::tail(env);
  return AnalysisResult{true, html, ""};
}

// Nothing throws or shows a message here: ok stays false until every check has passed, and the
// caller displays message. When both inputs are unreadable, only the one about t is reported. The
// sign of t may be either, as P is two-sided.
TtoPResult tToP(const std::string& ts, const std::string& dfs, int p_dec) {
  TtoPResult r;
  long double t = 0;
  int df = 0;
  if (!readNumber(ts, t)) {
    r.message = "请输入t值";
    return r;
  }
  if (!readInteger(dfs, df)) {
    r.message = "请输入自由度";
    return r;
  }
  if (df < 1) {
    r.message = "自由度不能小于1";
    return r;
  }
  r.ok = true;
  r.text = numtext(RoundFloat(p_dec, StudentTwoTailP(static_cast<int>(df), static_cast<double>(t))));
  return r;
}
