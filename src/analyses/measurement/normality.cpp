#include "analyses/measurement/normality.h"

#include <algorithm>
#include <cmath>

#include "analyses/measurement/column_summary.h"
#include "analyses/measurement/decimal_arith.h"
#include "app/core/parallel.h"
#include "numeric/arraystat.h"
#include "numeric/distrib.h"

AnalysisResult normalityCheck(const Tcolarr& arr, const std::vector<std::string>& names,
                              const NormalityOptions& opt, ReportEnv& env) {
  AnalysisResult res;
  if (arr.empty()) {
    res.message = "请选择计算列";
    return res;
  }
  size_t nmax = 0;
  for (const auto& c : arr) nmax = std::max(nmax, c.v.size());
  if (nmax < 4) {
    res.message = "请输入4行以上数据";
    return res;
  }
  const Decimals& dec = env.dec;
  const int k = static_cast<int>(arr.size());
  const std::vector<std::string> titles = meas::titlesFor(arr, names);
  const std::vector<meas::ColStats> st = meas::summarize(arr);
  // Sums of the third and fourth powers of the standardised deviations of
  // the decimal values, in extended precision: a mean and SD rounded to
  // double would move them by some 1e-8 for values near 1e8 typed with
  // decimals, and overflow for a spread beyond the double range.  The
  // decimals are taken a block at a time (no copy of a long column), the
  // columns side by side when they are many.
  std::vector<long double> z3s(k, 0), z4s(k, 0);
  size_t values = 0;
  for (const auto& c : arr) values += c.v.size();
  const size_t threads = values >= meas::kThreadedDecimals ? meas::kDecimalThreads : 1;
  runShared(threads, static_cast<size_t>(k), [&](size_t g) {
    const meas::ColStats& c = st[g];
    if (c.sd == 0 || c.n < 4) return;
    long double z3 = 0, z4 = 0;
    meas::forEachDecimalBlock(arr[g].v, [&](const long double* x, size_t m) {
      for (size_t i = 0; i < m; ++i) {
        const long double z = (x[i] - c.mean) / c.sd;
        z3 += z * z * z;
        z4 += z * z * z * z;
      }
    });
    z3s[g] = z3;
    z4s[g] = z4;
  });

  enum Row { N, MEAN, SD, G1, G2, Z1, P1, R1, Z2, P2, R2, D05, D10, NROWS };
  std::vector<std::vector<std::string>> cells(NROWS);
  for (int g = 0; g < k; ++g) {
    const meas::ColStats& c = st[g];
    cells[N].push_back(std::to_string(c.n));
    cells[MEAN].push_back(fmtr(dec.proc_dec, c.mean));
    cells[SD].push_back(fmtr(dec.proc_dec, c.sd));
    // No spread, or too few values for the kurtosis and the standard errors.
    if (c.sd == 0 || c.n < 4) {
      for (int r = G1; r < NROWS; ++r) cells[r].push_back("-");
      continue;
    }
    const int n = c.n;
    const long double z3 = z3s[g], z4 = z4s[g];
    const long double nn = n;
    const long double g1 = nn * z3 / ((nn - 1) * (nn - 2));
    const long double g2 = nn * (nn + 1) * z4 / ((nn - 1) * (nn - 2) * (nn - 3)) -
                           3 * (nn - 1) * (nn - 1) / ((nn - 2) * (nn - 3));
    // The factors of the standard errors are formed in extended precision:
    // 64-bit integers overflow for large n.
    const long double nl = n;
    const long double se1 =
        std::sqrt(6 * nl * (nl - 1) / ((nl - 2) * (nl + 1) * (nl + 3)));
    const long double se2 =
        std::sqrt(24 * nl * (nl - 1) * (nl - 1) / ((nl - 3) * (nl - 2) * (nl + 3) * (nl + 5)));
    const long double z1 = g1 / se1, z2 = g2 / se2;
    const long double p1 = RoundFloat(dec.p_dec, NormalTwoTailP(static_cast<double>(z1)));
    const long double p2 = RoundFloat(dec.p_dec, NormalTwoTailP(static_cast<double>(z2)));
    cells[G1].push_back(fmtr(dec.proc_dec, g1));
    cells[G2].push_back(fmtr(dec.proc_dec, g2));
    cells[Z1].push_back(fmtr(dec.test_dec, z1));
    cells[P1].push_back(numtext(p1));
    cells[R1].push_back(rep::decision(p1, 0.05L));
    cells[Z2].push_back(fmtr(dec.test_dec, z2));
    cells[P2].push_back(numtext(p2));
    cells[R2].push_back(rep::decision(p2, 0.05L));
    cells[D05].push_back(p1 > 0.05L && p2 > 0.05L ? "不拒绝H0" : "拒绝H0");
    cells[D10].push_back(p1 > 0.1L && p2 > 0.1L ? "不拒绝H0" : "拒绝H0");
  }

  std::string html = env.html_head() + ReportEnv::table_open_99() + rep::title("正态分布", k + 1) +
                     rep::heading(titles) + rep::row("样本量", cells[N]) +
                     rep::row("平均数", cells[MEAN]) + rep::row("标准差", cells[SD]);
  if (opt.skewness) html += rep::row("偏度系数", cells[G1]);
  if (opt.kurtosis) html += rep::row("峰度系数", cells[G2]);
  if (opt.test) {
    html += rep::title("矩法正态检验", k + 1) +
            rep::title("H0:γ1=0且γ2=0，即总体服从正态分布", k + 1) +
            rep::row("偏度系数z", cells[Z1]) + rep::row("偏度系数P", cells[P1]) +
            rep::row("偏度系数P值范围", cells[R1]) + rep::row("峰度系数z", cells[Z2]) +
            rep::row("峰度系数P", cells[P2]) + rep::row("峰度系数P值范围", cells[R2]) +
            rep::title("推断(Z检验)", k + 1) + rep::row("α=0.05", cells[D05]) +
            rep::row("α=0.1", cells[D10]);
  }
  html += rep::tail(env);
  res.ok = true;
  res.html = html;
  return res;
}
