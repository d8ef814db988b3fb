// Dense matrix routines: Gauss-Jordan inverse, covariance, Jacobi eigenvalues.
#include "numeric/matrix.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Inverts matrices, builds covariances and finds eigenvalues of symmetric matrices, with n by n
// arguments indexed 1..n. This size check guards the routines that fill or rework such arguments.
// CovarianceMatrix passes the means from CovarianceMean to CovarianceRows for all rows at once,
// while CovarianceRowShares splits the same rows for threads. JacobiEigenvalues leaves its results
// unordered, so SortEigenDescending runs after it on the same d and v.
bool squareAtLeast(const Matrix& m, int n) {
  if (static_cast<int>(m.size()) < n + 1) return false;
  for (int i = 1; i <= n; ++i)
    if (static_cast<int>(m[i].size()) < n + 1) return false;
  return true;
}

}  // namespace

GaussJordanStatus GaussJordanInverse(Matrix& a, int n, Vector& b) {
  if (n < 1) return GaussJordanStatus::BadSize;
  if (n > kGaussJordanMaxN) return GaussJordanStatus::TooLarge;
  if (!squareAtLeast(a, n) || static_cast<int>(b.size()) < n + 1) return GaussJordanStatus::BadSize;

  // Work on a copy (rows 0..n-1, flat) so that a failure
  // leaves a and b untouched.
  const int N = n;
  std::vector<double> w(static_cast<std::size_t>(N) * N);
  std::vector<double> r(N);
  std::vector<double*> row(N);
  double scale = 0.0;
  for (int i = 0; i < N; ++i) {
    row[i] = &w[static_cast<std::size_t>(i) * N];
    for (int j = 0; j < N; ++j) {
      const double x = a[i + 1][j + 1];
      if (!std::isfinite(x)) return GaussJordanStatus::Singular;
      row[i][j] = x;
      scale = std::max(scale, std::fabs(row[i][j]));
    }
    if (!std::isfinite(b[i + 1])) return GaussJordanStatus::Singular;
    r[i] = b[i + 1];
  }
  if (scale == 0.0) return GaussJordanStatus::Singular;
  // A pivot this small relative to the largest entry means the matrix is
  // singular to working precision.
  const double tol = N * 2.220446049250313e-16 * scale;

  // ipiv marks the columns already used as pivots and, as each pivot row is moved to its column's
  // index, the finished rows too. indxr and indxc record the exchanges.
  std::vector<int> ipiv(N, 0), indxr(N, 0), indxc(N, 0);
  for (int i = 0; i < N; ++i) {
    // Full pivoting; among equal magnitudes the last in row order wins.
    double big = -1.0;
    int irow = -1, icol = -1;
    for (int j = 0; j < N; ++j) {
      if (ipiv[j] == 1) continue;
      const double* rj = row[j];
      for (int k = 0; k < N; ++k) {
        if (ipiv[k] == 0) {
          const double m = std::fabs(rj[k]);
          if (m >= big) { big = m; irow = j; icol = k; }
        } else if (ipiv[k] > 1) {
          return GaussJordanStatus::Singular;
        }
      }
    }
    // For n = 2 and a largest entry of 4, tol is about 1.8e-15. The indices stay -1 when every
    // candidate is NaN, as comparisons with NaN fail.
    if (irow < 0 || icol < 0 || big <= tol) return GaussJordanStatus::Singular;
    ++ipiv[icol];
    if (irow != icol) {
      std::swap(row[irow], row[icol]);
      std::swap(r[irow], r[icol]);
    }
    indxr[i] = irow;
    indxc[i] = icol;
    double* pr = row[icol];
    const double pivinv = 1.0 / pr[icol];
    // The inverse grows in the matrix's own place: a 1 put here before the scaling becomes
    // 1/pivot. For the 1 by 1 matrix 4 with b = 8, the slot ends as 0.25 and r as 2.
    pr[icol] = 1.0;
    for (int l = 0; l < N; ++l) pr[l] *= pivinv;
    r[icol] *= pivinv;
    for (int ll = 0; ll < N; ++ll) {
      if (ll == icol) continue;
      double* q = row[ll];
      const double f = q[icol];
      if (f == 0.0) continue;
      // Cleared first, so that the subtraction leaves -f/pivot, the inverse's entry, rather than
      // cancelling to zero.
      q[icol] = 0.0;
      for (int l = 0; l < N; ++l) q[l] -= pr[l] * f;
      r[ll] -= r[icol] * f;
    }
  }
  // Rows exchanged during elimination show up as exchanged columns of the inverse, so columns are
  // swapped back, last exchange first. r is already in order.
  for (int l = N - 1; l >= 0; --l) {
    if (indxr[l] != indxc[l])
      for (int k = 0; k < N; ++k) std::swap(row[k][indxr[l]], row[k][indxc[l]]);
  }
  // Elimination can overflow even from finite input, so everything is checked before a and b are
  // written.
  for (int i = 0; i < N; ++i) {
    for (int j = 0; j < N; ++j)
      if (!std::isfinite(row[i][j])) return GaussJordanStatus::Singular;
    if (!std::isfinite(r[i])) return GaussJordanStatus::Singular;
  }
  for (int i = 0; i < N; ++i) {
    for (int j = 0; j < N; ++j) a[i + 1][j + 1] = row[i][j];
    b[i + 1] = r[i];
  }
  return GaussJordanStatus::Ok;
}

long double CovarianceMean(const double* x, int lo, int hi) {
  long double s = 0.0L;
  for (int t = lo; t <= hi; ++t) s += x[t];
  return s / (hi - lo + 1);
}

void CovarianceRows(const std::vector<const double*>& data, int lo, int hi, int m,
                    const std::vector<long double>& mean,
                    const std::vector<int>& rows, Matrix& c) {
  const long double cnt = hi - lo + 1;
  auto store = [&](int i, int j, long double s) {
    // Needs at least two observations. The values 1, 2, 3 have mean 2 and squared deviations
    // summing to 2, so their variance is 2/2 = 1.
    const double v = static_cast<double>(s / (cnt - 1));
    c[j][i] = v;
    c[i][j] = v;
  };
  for (int i : rows) {
    const double* a = data[i];
    const long double ma = mean[i];
    int j = i;
    // two columns at a time: two independent sums (each added in the same
    // order as alone) that the processor overlaps
    for (; j + 1 <= m; j += 2) {
      const double* b = data[j];
      const double* d = data[j + 1];
      const long double mb = mean[j], md = mean[j + 1];
      long double s = 0.0L, u = 0.0L;
      for (int t = lo; t <= hi; ++t) {
        const long double x = a[t] - ma;
        s += x * (b[t] - mb);
        u += x * (d[t] - md);
      }
      store(i, j, s);
      store(i, j + 1, u);
    }
    for (; j <= m; ++j) {
      const double* b = data[j];
      const long double mb = mean[j];
      long double s = 0.0L;
      for (int t = lo; t <= hi; ++t) s += (a[t] - ma) * (b[t] - mb);
      store(i, j, s);
    }
  }
}

std::vector<std::vector<int>> CovarianceRowShares(int m, int parts) {
  std::vector<std::vector<int>> share(static_cast<size_t>(std::max(1, std::min(parts, m))));
  // dealt out there and back (1 2 3 3 2 1 1 2 ...): long and short rows mix
  const int p = static_cast<int>(share.size());
  for (int i = 1; i <= m; ++i) {
    // With m = 6 and 3 shares the rows fall as 1 and 6, 2 and 5, 3 and 4. Row i has m - i + 1
    // entries, so each share gets 7.
    const int r = (i - 1) % (2 * p);
    share[static_cast<size_t>(r < p ? r : 2 * p - 1 - r)].push_back(i);
  }
  return share;
}

bool CovarianceMatrix(const Matrix& data, int lo, int hi, int m, Matrix& c) {
  if (m < 1 || lo < 0 || hi - lo < 1) return false;
  if (static_cast<int>(data.size()) < m + 1 || !squareAtLeast(c, m)) return false;
  for (int i = 1; i <= m; ++i)
    if (static_cast<int>(data[i].size()) < hi + 1) return false;
  std::vector<const double*> cols(m + 1, nullptr);
  std::vector<long double> mean(m + 1, 0.0L);
  for (int i = 1; i <= m; ++i) {
    cols[i] = data[i].data();
    mean[i] = CovarianceMean(cols[i], lo, hi);
  }
  std::vector<int> rows(m);
  for (int i = 1; i <= m; ++i) rows[i - 1] = i;
  CovarianceRows(cols, lo, hi, m, mean, rows, c);
  return true;
}

bool JacobiEigenvalues(Matrix& a, int n, Vector& d, Matrix& v, int& nrot) {
  if (n < 1 || !squareAtLeast(a, n) || !squareAtLeast(v, n) || static_cast<int>(d.size()) < n + 1)
    return false;
  // The lower triangle is not tested because it is never read.
  for (int p = 1; p <= n; ++p)
    for (int q = p; q <= n; ++q)
      if (!std::isfinite(a[p][q])) return false;
  // b holds the diagonal as it stood when the sweep began and z sums the sweep's changes.
  // Rebuilding d from them after each sweep limits accumulated rounding.
  std::vector<double> b(n + 1), z(n + 1, 0.0);
  for (int p = 1; p <= n; ++p) {
    for (int q = 1; q <= n; ++q) v[p][q] = 0.0;
    v[p][p] = 1.0;
    b[p] = d[p] = a[p][p];
  }
  nrot = 0;
  // Equals c*g - s*h and c*h + s*g, written as corrections to the old values, since 1 - s*tau = c.
  auto rotate = [](double& g_ref, double& h_ref, double s, double tau) {
    const double g = g_ref, h = h_ref;
    g_ref = g - s * (h + g * tau);
    h_ref = h + s * (g - h * tau);
  };
  for (int sweep = 1; sweep <= 50; ++sweep) {
    double sm = 0.0;
    for (int p = 1; p <= n - 1; ++p)
      for (int q = p + 1; q <= n; ++q) sm += std::fabs(a[p][q]);
    if (sm == 0.0) return true;
    // The first three sweeps pass over small elements: n = 3 with sm = 9 gives a threshold of 0.2.
    // Later ones rotate on any nonzero element.
    const double thr = sweep < 4 ? 0.2 * sm / (static_cast<double>(n) * n) : 0.0;
    for (int p = 1; p <= n - 1; ++p) {
      for (int q = p + 1; q <= n; ++q) {
        const double g = 100.0 * std::fabs(a[p][q]);
        // From the fifth sweep, an element that changes neither diagonal value even at 100 times
        // its size is zeroed without a rotation, which helps sm reach exactly 0.
        if (sweep > 4 && std::fabs(d[p]) + g == std::fabs(d[p]) &&
            std::fabs(d[q]) + g == std::fabs(d[q])) {
          a[p][q] = 0.0;
        } else if (std::fabs(a[p][q]) > thr) {
          double h = d[q] - d[p];
          double t;
          // For huge theta the root below approaches 1/(2 theta) = a[p][q]/h; using that directly
          // avoids overflow in theta squared.
          if (std::fabs(h) + g == std::fabs(h)) {
            t = a[p][q] / h;
          } else {
            const double theta = 0.5 * h / a[p][q];
            // The smaller root of t^2 + 2 theta t - 1 = 0 keeps the rotation within 45 degrees.
            // For a matrix with 2 on the diagonal and 1 off it, theta = 0 and t = 1, so d becomes
            // 1 and 3.
            t = 1.0 / (std::fabs(theta) + std::sqrt(1.0 + theta * theta));
            if (theta < 0.0) t = -t;
          }
          const double c = 1.0 / std::sqrt(1 + t * t);
          const double s = t * c;
          const double tau = s / (1.0 + c);
          h = t * a[p][q];
          z[p] -= h;
          z[q] += h;
          d[p] -= h;
          d[q] += h;
          a[p][q] = 0.0;
          // Index order changes from loop to loop so that every access to a stays above the
          // diagonal.
          for (int j = 1; j <= p - 1; ++j) rotate(a[j][p], a[j][q], s, tau);
          for (int j = p + 1; j <= q - 1; ++j) rotate(a[p][j], a[j][q], s, tau);
          for (int j = q + 1; j <= n; ++j) rotate(a[p][j], a[q][j], s, tau);
          for (int j = 1; j <= n; ++j) rotate(v[j][p], v[j][q], s, tau);
          ++nrot;
        }
      }
    }
    for (int p = 1; p <= n; ++p) {
      b[p] += z[p];
      d[p] = b[p];
      z[p] = 0.0;
    }
  }
  return false;
}

// Selection sort: place i takes the largest remaining value, and whole columns are exchanged so
// that column i still belongs to d[i]. Sizes too small leave both unchanged.
void SortEigenDescending(Vector& d, Matrix& v, int n) {
  if (n < 1 || static_cast<int>(d.size()) < n + 1 || !squareAtLeast(v, n)) return;
  for (int i = 1; i < n; ++i) {
    int k = i;
    double p = d[i];
    for (int j = i + 1; j <= n; ++j)
      if (d[j] >= p) { k = j; p = d[j]; }
    if (k != i) {
      d[k] = d[i];
      d[i] = p;
      for (int j = 1; j <= n; ++j) std::swap(v[j][i], v[j][k]);
    }
  }
}

// Sizes are clipped without any report: a missing row ends the work, a short row ends that row
// alone, and a negative lo starts at 0.
void MatrixAdd(const Matrix& a, const Matrix& b, int lo, int hi, int m, Matrix& c) {
  for (int i = 1; i <= m; ++i) {
    if (i >= static_cast<int>(a.size()) || i >= static_cast<int>(b.size()) ||
        i >= static_cast<int>(c.size()))
      break;
    for (int j = std::max(lo, 0); j <= hi; ++j) {
      if (j >= static_cast<int>(a[i].size()) || j >= static_cast<int>(b[i].size()) ||
          j >= static_cast<int>(c[i].size()))
        break;
      c[i][j] = a[i][j] + b[i][j];
    }
  }
}

void MatrixDivideByScalar(const Matrix& a, int lo, int hi, int m, double x, Matrix& c) {
  if (x == 0.0 || std::isnan(x)) return;
  for (int i = 1; i <= m; ++i) {
    if (i >= static_cast<int>(a.size()) || i >= static_cast<int>(c.size())) break;
    for (int j = std::max(lo, 0); j <= hi; ++j) {
      if (j >= static_cast<int>(a[i].size()) || j >= static_cast<int>(c[i].size())) break;
      c[i][j] = a[i][j] / x;
    }
  }
}
