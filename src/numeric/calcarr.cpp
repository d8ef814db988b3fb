// Per-group summary of the ticked columns.
#include "numeric/calcarr.h"

#include <algorithm>
#include <cmath>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "numeric/arraystat.h"

void columnExtremes(const TColumn& col, int n, double& lo, double& hi) {
  lo = hi = n > 0 ? col.v[0] : 0.0;
  const double* v = col.v.data();
  int i = 1;
#if defined(__SSE2__)
  // Four lanes; min_pd(x, m) keeps m on equality (and when x is a NaN), as
  // the comparisons below do.  Equal values are the same number except 0 and
  // -0, and which of those came first the lanes cannot tell: a zero extreme
  // (or a NaN first value) is looked for again one value at a time.
  if (n >= 64) {
    __m128d mn0 = _mm_set1_pd(v[0]), mn1 = mn0, mx0 = mn0, mx1 = mn0;
    for (; i + 4 <= n; i += 4) {
      const __m128d a = _mm_loadu_pd(v + i), b = _mm_loadu_pd(v + i + 2);
      mn0 = _mm_min_pd(a, mn0);
      mn1 = _mm_min_pd(b, mn1);
      mx0 = _mm_max_pd(a, mx0);
      mx1 = _mm_max_pd(b, mx1);
    }
    double m[2], x[2];
    _mm_storeu_pd(m, _mm_min_pd(mn0, mn1));
    _mm_storeu_pd(x, _mm_max_pd(mx0, mx1));
    lo = m[0] < m[1] ? m[0] : m[1];
    hi = x[0] > x[1] ? x[0] : x[1];
    if (lo == 0 || hi == 0 || !(lo == lo)) {
      lo = hi = v[0];
      i = 1;
    }
  }
#endif
  for (; i < n; ++i) {
    const double x = v[i];
    if (x < lo) lo = x;
    if (x > hi) hi = x;
  }
}

namespace {
template <class T>
void growTo(std::vector<T>& v, std::size_t n) {
  if (v.size() < n) v.resize(n);
}
}  // namespace

void Tcalcarr::resize(int k) {
  const std::size_t n = static_cast<std::size_t>(std::max(k, 0)) + 1;
  growTo(grpflag, n); growTo(colno, n); growTo(coltitle, n); growTo(valcount, n);
  growTo(aux_int, n); growTo(sum, n); growTo(mean, n); growTo(ss, n);
  growTo(variance, n); growTo(sd, n); growTo(minval, n); growTo(maxval, n);
  growTo(aux1, n); growTo(aux2, n); growTo(aux3, n); growTo(aux4, n); growTo(aux5, n);
  growTo(aux6, n); growTo(aux7, n); growTo(aux8, n); growTo(aux9, n);
}

void calcarr1(const Tcolarr& arr, int k, Tcalcarr& stats, Tcalctotal& totals,
              const ColumnTitleFn& title_of) {
  totals.totalcount = 0;
  totals.totalsum = 0;
  k = std::min<int>(k, static_cast<int>(arr.size()));
  if (k <= 0) return;
  const std::size_t need = static_cast<std::size_t>(k) + 1;
  growTo(stats.colno, need); growTo(stats.coltitle, need); growTo(stats.valcount, need);
  growTo(stats.sum, need); growTo(stats.mean, need); growTo(stats.ss, need);
  growTo(stats.variance, need); growTo(stats.sd, need); growTo(stats.minval, need);
  growTo(stats.maxval, need);
  int totalcount = 0;
  long double totalsum = 0;
  for (int g = 1; g <= k; ++g) {
    const TColumn& col = arr[g - 1];
    const int c = col.col;
    stats.colno[g] = c;
    std::string title = title_of ? title_of(c) : std::string();
    if (title.empty()) title = "C" + std::to_string(c);
    stats.coltitle[g] = title;
    const int n = std::max(0, std::min<int>(col.n, static_cast<int>(col.v.size())));
    stats.valcount[g] = n;
    const double s = SumOfRange(col.v, 0, n - 1);
    const double m = n > 0 ? s / n : 0.0;   // MeanOfRange, without a second pass
    stats.sum[g] = s;
    stats.mean[g] = m;
    long double sd = n < 2 ? 0.0 : SampleStdDev(col.v, 0, n - 1, m);
    if (!std::isfinite(s) || !std::isfinite(sd)) {
      // A sum or a spread beyond the double range (values near 1.7e308):
      // the same figures in extended precision, which holds them.
      long double ls = 0;
      for (int i = 0; i < n; ++i) ls += col.v[i];
      const long double lm = ls / n;
      long double q = 0;
      for (int i = 0; i < n; ++i) q += (col.v[i] - lm) * (col.v[i] - lm);
      stats.sum[g] = ls;
      stats.mean[g] = lm;
      sd = n < 2 ? 0.0L : std::sqrt(q / (n - 1));
    }
    stats.sd[g] = sd;
    stats.variance[g] = sd * sd;
    stats.ss[g] = (n - 1) * stats.variance[g];
    if (n < 2) stats.ss[g] = 0;
    double lo, hi;
    columnExtremes(col, n, lo, hi);
    stats.minval[g] = lo;
    stats.maxval[g] = hi;
    totalcount += n;
    totalsum += stats.sum[g];
  }
  totals.totalcount = totalcount;
  totals.totalsum = totalsum;
}

void calcarr1(const Tcolarr& arr, int k, Tcalcarr& stats, Tcalctotal& totals) {
  calcarr1(arr, k, stats, totals, ColumnTitleFn());
}
