// Multiple linear regression by the normal equations of the centred data.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "analyses/relations/regression.h"
#include "analyses/relations/relcommon.h"
#include "numeric/distrib.h"
#include "numeric/matrix.h"

namespace {

// A predictor whose R² on the other predictors exceeds 1 - 1e-10 (variance
// inflation above 1e10) is taken as a linear combination of them: typed data
// carry far fewer than ten significant digits, so such a design is
// collinear and its coefficients are meaningless.
constexpr double kMaxVarianceInflation = 1e10;

}  // namespace

AnalysisResult multipleRegression(const Tcolarr& arr, const ColumnTitleFn& title_of,
                                  ReportEnv& env) {
  if (arr.empty()) return refuse("");   // nothing usable ticked: stop silently
  const int k = static_cast<int>(arr.size());
  if (k < 2) return refuse("请选择两个以上计算列");
  Tcalcarr st;
  Tcalctotal tot;
  st.resize(k);
  calcarr1(arr, k, st, tot, title_of);
  int n = 0;
  for (int g = 1; g <= k; ++g) n = std::max(n, st.valcount[g]);
  for (int g = 1; g <= k; ++g)
    if (st.valcount[g] != n) return refuse("各列行数不相等");
  const int m = k - 1;
  if (m > kGaussJordanMaxN) return refuse(kTooManyPredictors);
  const int df1 = m, df2 = n - k;
  if (df2 <= 0) return refuse(kRegressionNotComputable);

  // Deviations from the means, in extended precision (column m is Y).
  std::vector<std::vector<long double>> dev(k, std::vector<long double>(n));
  std::vector<long double> mean(k);
  for (int j = 0; j < k; ++j) {
    const std::vector<double>& v = arr[j].v;
    long double s = 0;
    for (int r = 0; r < n; ++r) s += v[r];
    mean[j] = s / n;
    for (int r = 0; r < n; ++r) dev[j][r] = v[r] - mean[j];
  }
  // A constant predictor makes the system singular.
  for (int i = 1; i <= m; ++i)
    if (st.maxval[i] == st.minval[i]) return refuse(kSingularMatrixText);

  // Cross products L (m x m), Liy and SST; sums over the rows.
  std::vector<std::vector<long double>> L(m + 1, std::vector<long double>(m + 1, 0));
  std::vector<long double> Liy(m + 1, 0);
  long double SST = 0;
  for (int i = 1; i <= m; ++i) {
    const long double* xi = dev[i - 1].data();
    for (int j = i; j <= m; ++j) {
      const long double* xj = dev[j - 1].data();
      long double s = 0;
      for (int r = 0; r < n; ++r) s += xi[r] * xj[r];
      L[i][j] = L[j][i] = s;
    }
    const long double* y = dev[m].data();
    long double s = 0;
    for (int r = 0; r < n; ++r) s += xi[r] * y[r];
    Liy[i] = s;
  }
  for (long double d : dev[m]) SST += d * d;

  // Solve on the correlation scale (unit diagonal), so that the solver's
  // pivot tolerance and the collinearity test do not depend on the units of
  // the columns; then refine the double solution in extended precision.
  std::vector<long double> scale(m + 1);
  for (int i = 1; i <= m; ++i) scale[i] = std::sqrt(L[i][i]);
  std::vector<std::vector<long double>> R(m + 1, std::vector<long double>(m + 1, 0));
  std::vector<long double> rhs(m + 1, 0);
  Matrix a(m + 1, Vector(m + 1, 0.0));
  Vector b(m + 1, 0.0);
  for (int i = 1; i <= m; ++i) {
    for (int j = 1; j <= m; ++j) {
      R[i][j] = L[i][j] / (scale[i] * scale[j]);
      a[i][j] = static_cast<double>(R[i][j]);
    }
    rhs[i] = Liy[i] / scale[i];
    b[i] = static_cast<double>(rhs[i]);
  }
  if (GaussJordanInverse(a, m, b) != GaussJordanStatus::Ok) return refuse(kSingularMatrixText);
  for (int i = 1; i <= m; ++i)
    if (!(a[i][i] < kMaxVarianceInflation)) return refuse(kSingularMatrixText);
  std::vector<long double> z(m + 1), res(m + 1);
  for (int i = 1; i <= m; ++i) z[i] = b[i];
  for (int step = 0; step < 3; ++step) {
    for (int i = 1; i <= m; ++i) {
      long double s = rhs[i];
      for (int j = 1; j <= m; ++j) s -= R[i][j] * z[j];
      res[i] = s;
    }
    for (int i = 1; i <= m; ++i) {
      long double s = 0;
      for (int j = 1; j <= m; ++j) s += a[i][j] * res[j];
      z[i] += s;
    }
  }
  std::vector<long double> coef(m + 1);
  for (int i = 1; i <= m; ++i) coef[i] = z[i] / scale[i];

  long double intercept = mean[m];
  for (int i = 1; i <= m; ++i) intercept -= coef[i] * mean[i - 1];

  // Residuals from the centred values; what a residual can be from the
  // precision of the data alone (each value and each term of the fitted
  // equation is a double of about 16 significant digits).
  long double SSE = 0, noise = 0;
  for (int r = 0; r < n; ++r) {
    long double e = dev[m][r];
    long double u = std::fabs(static_cast<long double>(arr[m].v[r])) + std::fabs(intercept);
    for (int i = 1; i <= m; ++i) {
      e -= coef[i] * dev[i - 1][r];
      u += std::fabs(coef[i] * arr[i - 1].v[r]);
    }
    SSE += e * e;
    u *= 8 * std::numeric_limits<double>::epsilon();
    noise += u * u;
  }
  // Every point on the fitted plane (or a constant Y): no residual variance.
  if (st.maxval[k] == st.minval[k] || !(SSE > noise)) return refuse(kRegressionNotComputable);
  const long double SSR = std::max<long double>(0, SST - SSE);

  const Decimals& dec = env.dec;
  const long double b0 = RoundFloat(dec.test_dec, intercept);
  const long double F = RoundFloat(dec.test_dec, (SSR / df1) / (SSE / df2));
  const long double P = RoundFloat(dec.p_dec, FUpperTailP(df1, df2, static_cast<double>(F)));
  const long double R2 = RoundFloat(dec.test_dec, SSR / SST);

  std::string eq = "Y=" + numtext(b0);
  for (int i = 1; i <= m; ++i) {
    const long double bi = RoundFloat(dec.test_dec, coef[i]);
    // a negative coefficient that rounds to 0 prints as "+0", never "-0"
    eq += (bi < 0 ? "-" : "+") + numtext(std::fabs(bi)) + "X<sub>" + std::to_string(i) + "</sub>";
  }

  const int full = k + 1;
  const int pd = dec.proc_dec;
  std::string s = env.html_head() + ReportEnv::table_open_99();
  s += rep::title("描述性统计量", full);
  std::vector<std::string> heads;
  for (int g = 1; g <= k; ++g)
    heads.push_back((g < k ? "X" + std::to_string(g) : std::string("Y")) + ":" +
                    htmlEscape(st.coltitle[g]));
  s += rep::heading(heads);
  auto rowOf = [&](const std::string& label, auto cell) {
    std::vector<std::string> cells;
    for (int g = 1; g <= k; ++g) cells.push_back(cell(g));
    return rep::row(label, cells);
  };
  s += rowOf("样本量", [&](int g) { return std::to_string(st.valcount[g]); });
  s += rowOf("合计", [&](int g) { return numtext(st.sum[g]); });
  s += rowOf("最小值", [&](int g) { return numtext(st.minval[g]); });
  s += rowOf("最大值", [&](int g) { return numtext(st.maxval[g]); });
  s += rowOf("平均数", [&](int g) { return fmtr(pd, st.mean[g]); });
  s += rowOf("离均差平方和", [&](int g) { return fmtr(pd, st.ss[g]); });
  s += rowOf("方差", [&](int g) { return fmtr(pd, st.variance[g]); });
  s += rowOf("标准差", [&](int g) { return fmtr(pd, st.sd[g]); });
  s += rep::title("多元线性回归分析", full);
  s += rep::title(eq, full);
  s += rep::title("F检验", full);
  s += rep::spanrow("自由度", std::to_string(df1) + "，" + std::to_string(df2), k);
  s += rep::spanrow("统计量F", numtext(F), k);
  s += rep::spanrow("P(双侧)", numtext(P), k);
  s += relations::verdictRows({P}, "回归方程具有统计学意义", "回归方程不具有统计学意义", k);
  s += rep::title("决定系数", full);
  s += rep::spanrow("R<sup>2</sup>", numtext(R2), k);
  s += relations::reportTail(env);
  AnalysisResult out;
  out.ok = true;
  out.html = s;
  return out;
}
