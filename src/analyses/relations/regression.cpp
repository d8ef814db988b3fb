#include "analyses/relations/regression.h"

#include <cmath>
#include <limits>

#include "analyses/relations/relcommon.h"
#include "numeric/distrib.h"

AnalysisResult simpleRegression(const Tcolarr& arrIn, const ColumnTitleFn& title_of, bool swap,
                                ReportEnv& env) {
  AnalysisResult res;
  if (arrIn.empty()) return res;   // nothing usable ticked: stop silently
  if (arrIn.size() != 2) {
    res.message = "请选择两个计算列";
    return res;
  }
  Tcolarr arr = arrIn;
  if (swap) std::swap(arr[0], arr[1]);
  const relations::TwoColumns tc = relations::summarise(arr);
  const Tcalcarr& st = tc.st;
  if (tc.nx != tc.ny) {
    res.message = "两列数值数量不相同";
    return res;
  }
  const int n = tc.nx;
  if (st.maxval[1] == st.minval[1] || !(st.ss[1] > 0)) {
    res.message = "X的数值全部相同，不能计算回归方程。";
    return res;
  }
  if (n < 3) {
    res.message = "样本量太少(n=2)，残差自由度为0，不能进行回归方程的假设检验。";
    return res;
  }
  const std::vector<double>& xv = arr[0].v;
  const std::vector<double>& yv = arr[1].v;
  // Means and sums of squares in extended precision from the values
  // themselves, and residuals from the centred values: data far from the
  // origin (1000000.1, 1000000.2, ...) keep their small residuals exact.
  long double mx = 0, my = 0;
  for (int i = 0; i < n; ++i) {
    mx += xv[i];
    my += yv[i];
  }
  mx /= n;
  my /= n;
  long double SP = 0, SSx = 0;
  for (int i = 0; i < n; ++i) {
    SP += (xv[i] - mx) * (yv[i] - my);
    SSx += (xv[i] - mx) * (xv[i] - mx);
  }
  const long double b = SP / SSx;
  const long double a = my - mx * b;
  // SSR = sum (yhat - ybar)^2 = b^2 SSx; SSE = sum (y - yhat)^2
  const long double SSR = b * b * SSx;
  long double SSE = 0, noise = 0;
  for (int i = 0; i < n; ++i) {
    const long double e = (yv[i] - my) - b * (xv[i] - mx);
    SSE += e * e;
    // what a residual can be from the data's own precision: the values are
    // doubles (about 16 significant digits) and so is each term of the line
    const long double u = 8 * std::numeric_limits<double>::epsilon() *
                          (std::fabs(static_cast<long double>(yv[i])) + std::fabs(a) +
                           std::fabs(b * xv[i]));
    noise += u * u;
  }
  // Every point on the line (within the precision of the data): the residual
  // mean square is noise and F would be astronomically large.
  if (st.maxval[2] == st.minval[2] || SSE <= noise) {
    res.message = "所有数据点都在回归直线上(残差为0)，不能进行回归方程的假设检验。";
    return res;
  }
  const int df = n - 2;
  const long double MSR = SSR, MSE = SSE / df;
  const Decimals& dec = env.dec;
  const long double F = RoundFloat(dec.test_dec, MSR / MSE);
  const long double PF = RoundFloat(dec.p_dec, FUpperTailP(1, df, static_cast<double>(F)));
  const long double SEb = std::sqrt(SSE / df) / std::sqrt(SSx);
  const long double t = RoundFloat(dec.test_dec, b / SEb);
  const long double Pt = RoundFloat(dec.p_dec, StudentTwoTailP(df, static_cast<double>(t)));
  const long double q = std::fabs(InverseStudentT(df, 0.025));
  const long double lower = RoundFloat(dec.test_dec, b - q * SEb);
  const long double upper = RoundFloat(dec.test_dec, b + q * SEb);
  const long double R2 = RoundFloat(dec.test_dec, SSR / (SSE + SSR));
  const long double ar = RoundFloat(dec.test_dec, a), br = RoundFloat(dec.test_dec, b);

  const int pd = dec.proc_dec;
  using relations::columnLabel;
  std::string s = env.html_head() + ReportEnv::table_open_99();
  s += rep::title("描述性统计量", 3);
  s += rep::heading({columnLabel("X", title_of, arr[0].col), columnLabel("Y", title_of, arr[1].col)});
  s += rep::row("样本量", {std::to_string(st.valcount[1]), std::to_string(st.valcount[2])});
  auto two = [&](const std::string& label, const std::vector<long double>& f) {
    return rep::row(label, {fmtr(pd, f[1]), fmtr(pd, f[2])});
  };
  s += two("合计", st.sum);
  s += two("最小值", st.minval);
  s += two("最大值", st.maxval);
  s += two("平均数", st.mean);
  s += two("离均差平方和", st.ss);
  s += two("方差", st.variance);
  s += two("标准差", st.sd);
  s += rep::title("一元线性回归分析", 3);
  s += rep::spanrow("a", numtext(ar), 2);
  s += rep::spanrow("b", numtext(br), 2);
  if (b != 0) {
    // a slope that rounds to 0 prints as "+0", never glued to the intercept
    const std::string bt = numtext(br);
    s += rep::spanrow("回归方程", "Y=" + numtext(ar) + (bt[0] == '-' ? "" : "+") + bt + "X", 2);
  }
  s += rep::title("回归方程的假设检验", 3);
  s += rep::title("H0:β1=0,线性关系不显著", 3);
  s += rep::row("H0:", std::vector<std::string>{"F检验", "t检验"});
  s += rep::row("自由度", {"1，" + std::to_string(df), std::to_string(df)});
  s += rep::row("统计量", {numtext(F), numtext(t)});
  s += rep::row("P(双侧)", {numtext(PF), numtext(Pt)});
  s += relations::verdictRows({PF, Pt}, "线性关系显著", "线性关系不显著", 1);
  s += rep::title("总体回归系数β的95%置信区间(" + numtext(lower) + "," + numtext(upper) + ")", 3);
  s += rep::title("决定系数", 3);
  s += rep::spanrow("R<sup>2</sup>", numtext(R2), 2);
  s += relations::reportTail(env);
  res.ok = true;
  res.html = s;
  return res;
}
