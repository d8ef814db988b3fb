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

  // Cross products of the deviations from the means, L (m x m), Liy and SST,
  // in one pass over the columns as they are: a block of rows at a time,
  // its deviations (in Doubles) in a small buffer, the products of a block
  // summed in Doubles four at a time and the blocks' sums in extended
  // precision.  The data carry far fewer digits than the Doubles, and a
  // block's sum is good to about 1e-15 of its terms' size.  Column m is Y.
  std::vector<long double> mean(k);
  for (int j = 0; j < k; ++j) {
    const std::vector<double>& v = arr[j].v;
    long double s = 0;
    for (int r = 0; r < n; ++r) s += v[r];
    mean[j] = s / n;
  }
  // A constant predictor makes the system singular.
  for (int i = 1; i <= m; ++i)
    if (st.maxval[i] == st.minval[i]) return refuse(kSingularMatrixText);

  constexpr int kBlock = 256;
  // The deviations of a block in extended precision, for the residuals.
  std::vector<long double> dev(static_cast<size_t>(k) * kBlock);
  auto devOf = [&](int j) { return dev.data() + static_cast<size_t>(j) * kBlock; };
  auto deviations = [&](int r0, int nb) {
    for (int j = 0; j < k; ++j) {
      const double* v = arr[j].v.data() + r0;
      long double* d = devOf(j);
      const long double mj = mean[j];
      for (int r = 0; r < nb; ++r) d[r] = v[r] - mj;
    }
  };
  // The pairs (a, b), a <= b, of columns.
  std::vector<std::pair<int, int>> pairs;
  for (int a = 0; a < k; ++a)
    for (int b = a; b < k; ++b) pairs.emplace_back(a, b);
  std::vector<long double> cross(pairs.size(), 0);
  {
    std::vector<double> dd(static_cast<size_t>(k) * kBlock, 0.0);
    std::vector<double> md(k);
    for (int j = 0; j < k; ++j) md[j] = static_cast<double>(mean[j]);
    for (int r0 = 0; r0 < n; r0 += kBlock) {
      const int nb = std::min(kBlock, n - r0);
      for (int j = 0; j < k; ++j) {
        const double* v = arr[j].v.data() + r0;
        double* d = dd.data() + static_cast<size_t>(j) * kBlock;
        const double mj = md[j];
        for (int r = 0; r < nb; ++r) d[r] = v[r] - mj;
        // a short last block: the rest of the buffer adds nothing
        for (int r = nb; r < kBlock; ++r) d[r] = 0;
      }
      for (size_t p = 0; p < pairs.size(); ++p) {
        const double* x = dd.data() + static_cast<size_t>(pairs[p].first) * kBlock;
        const double* y = dd.data() + static_cast<size_t>(pairs[p].second) * kBlock;
        double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
        for (int r = 0; r < kBlock; r += 4) {
          s0 += x[r] * y[r];
          s1 += x[r + 1] * y[r + 1];
          s2 += x[r + 2] * y[r + 2];
          s3 += x[r + 3] * y[r + 3];
        }
        cross[p] += static_cast<long double>((s0 + s1) + (s2 + s3));
      }
    }
  }
  auto crossOf = [&](int a, int b) {
    // pairs (a, b) in order: row a starts after a rows of k, k - 1, ...
    const size_t start = static_cast<size_t>(a) * k - static_cast<size_t>(a) * (a - 1) / 2;
    return cross[start + (b - a)];
  };
  std::vector<std::vector<long double>> L(m + 1, std::vector<long double>(m + 1, 0));
  std::vector<long double> Liy(m + 1, 0);
  for (int i = 1; i <= m; ++i) {
    for (int j = i; j <= m; ++j) L[i][j] = L[j][i] = crossOf(i - 1, j - 1);
    Liy[i] = crossOf(i - 1, m);
  }
  const long double SST = crossOf(m, m);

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

  // Residuals from the centred values, a block of rows at a time; what a
  // residual can be from the precision of the data alone (each value and
  // each term of the fitted equation is a double of about 16 significant
  // digits).
  long double SSE = 0, noise = 0;
  {
    std::vector<long double> e(kBlock), u(kBlock);
    const long double unit = 8 * std::numeric_limits<double>::epsilon();
    for (int r0 = 0; r0 < n; r0 += kBlock) {
      const int nb = std::min(kBlock, n - r0);
      deviations(r0, nb);
      const long double* dy = devOf(m);
      const double* y = arr[m].v.data() + r0;
      for (int r = 0; r < nb; ++r) {
        e[r] = dy[r];
        u[r] = std::fabs(static_cast<long double>(y[r])) + std::fabs(intercept);
      }
      for (int i = 1; i <= m; ++i) {
        const long double* dx = devOf(i - 1);
        const double* x = arr[i - 1].v.data() + r0;
        const long double ci = coef[i];
        for (int r = 0; r < nb; ++r) {
          e[r] -= ci * dx[r];
          u[r] += std::fabs(ci * x[r]);
        }
      }
      for (int r = 0; r < nb; ++r) {
        SSE += e[r] * e[r];
        const long double w = u[r] * unit;
        noise += w * w;
      }
    }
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
