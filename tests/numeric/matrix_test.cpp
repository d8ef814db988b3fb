// Matrix routines: exact inverses (Hilbert matrices have a closed-form
// integer inverse), known eigenvalues, covariance from R.
#include "numeric/matrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Checks matrix inversion and solving, covariance, Jacobi eigenvalues and small elementwise
// helpers against closed forms, R results and residuals. The data here counts from 1: make
// allocates n + 1 rows and columns, and row 0 and column 0 stay zero as padding. Several routines
// overwrite their arguments, GaussJordanInverse turning a into the inverse and b into the
// solution, so tests that need the input later keep a copy first. Eigenpairs are sorted after
// JacobiEigenvalues and before they are compared with an ordered spectrum.
Matrix make(int n, std::initializer_list<std::initializer_list<double>> rows) {
  Matrix m(n + 1, Vector(n + 1, 0.0));
  int i = 1;
  for (auto& r : rows) {
    int j = 1;
    for (double v : r) m[i][j++] = v;
    ++i;
  }
  return m;
}

// After step i, r holds C(n-k+i, i), so each division comes out whole as long as the product is
// exact in a double. For binom(5, 2) r goes 1, 4, 10. With k = 0 the loop is skipped and the
// result is 1.
double binom(int n, int k) {
  double r = 1;
  for (int i = 1; i <= k; ++i) r = r * (n - k + i) / i;
  return r;
}
}  // namespace

// Each case solves and inverts in one call. The second and fourth matrices have a zero in the top
// left corner, so elimination works only if another pivot is chosen. The leading 0 in every b and
// x is the unused element 0.
TEST(GaussJordanInverse, SmallCases) {
  struct Case { Matrix a; Vector b; Matrix inv; Vector x; };
  const Case cases[] = {
      {make(2, {{2, 1}, {1, 1}}), {0, 3, 2}, make(2, {{1, -1}, {-1, 2}}), {0, 1, 1}},
      {make(2, {{0, 1}, {1, 0}}), {0, 5, 7}, make(2, {{0, 1}, {1, 0}}), {0, 7, 5}},
      {make(2, {{1, 1}, {1, 2}}), {0, 3, 5}, make(2, {{2, -1}, {-1, 1}}), {0, 1, 2}},
      {make(3, {{0, 0, 2}, {0, 3, 0}, {4, 0, 0}}), {0, 2, 3, 4},
       make(3, {{0, 0, 0.25}, {0, 1.0 / 3, 0}, {0.5, 0, 0}}), {0, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    // The table is const and the call writes its results over both arguments, so each case works
    // on copies.
    Matrix a = c.a;
    Vector b = c.b;
    ASSERT_EQ(GaussJordanInverse(a, (int)a.size() - 1, b), GaussJordanStatus::Ok);
    for (std::size_t i = 1; i < a.size(); ++i) {
      EXPECT_NEAR(b[i], c.x[i], 1e-15);
      for (std::size_t j = 1; j < a.size(); ++j) EXPECT_NEAR(a[i][j], c.inv[i][j], 1e-15);
    }
  }
}

// With every b[i] = 1, the solution of H x = b is the vector of row sums of the inverse, so one
// closed form checks both outputs.
TEST(GaussJordanInverse, HilbertMatrices) {
  for (int n : {3, 5, 8, 10}) {
    Matrix a(n + 1, Vector(n + 1, 0.0));
    Vector b(n + 1, 0.0);
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) a[i][j] = 1.0 / (i + j - 1);
      b[i] = 1.0;
    }
    ASSERT_EQ(GaussJordanInverse(a, n, b), GaussJordanStatus::Ok) << n;
    // Hilbert matrices become rapidly worse conditioned as n grows, so rounding errors are
    // magnified and the allowed relative error must grow with n.
    const double tol = n <= 5 ? 1e-9 : (n <= 8 ? 1e-4 : 1e-1);
    for (int i = 1; i <= n; ++i) {
      double rowsum = 0;
      for (int j = 1; j <= n; ++j) {
        // (H^-1)_ij = (-1)^(i+j) (i+j-1) C(n+i-1, n-j) C(n+j-1, n-i) C(i+j-2, i-1)^2
        const double c = binom(i + j - 2, i - 1);
        // For n = 3, i = 1, j = 2 this is -1 * 2 * C(3,1) * C(4,2) * 1 = -2 * 3 * 6 = -36.
        const double want = ((i + j) % 2 ? -1.0 : 1.0) * (i + j - 1) * binom(n + i - 1, n - j) *
                            binom(n + j - 1, n - i) * c * c;
        // The entries differ widely in size, so the ratio is tested rather than the difference.
        EXPECT_NEAR(a[i][j] / want, 1.0, tol) << n << " " << i << " " << j;
        rowsum += want;
      }
      EXPECT_NEAR(b[i] / rowsum, 1.0, tol);
    }
  }
}

// A singular matrix is reported and a, b stay as they were; so are bad sizes
// and more than 50 unknowns.
TEST(GaussJordanInverse, FailuresAreReported) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case { Matrix a; int n; GaussJordanStatus want; };
  // In the 3 by 3 case rows 1 and 3 add up to twice row 2. A NaN entry is expected to count as
  // singular. Size 3 is refused for storage that holds only 2 unknowns, and the 51 case is all
  // zeros yet must give TooLarge, so the size limit takes precedence over singularity.
  const Case cases[] = {
      {make(2, {{1, 1}, {1, 1}}), 2, GaussJordanStatus::Singular},
      {make(2, {{0, 0}, {0, 0}}), 2, GaussJordanStatus::Singular},
      {make(3, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}), 3, GaussJordanStatus::Singular},
      {make(2, {{1, 2}, {0.1, 0.2}}), 2, GaussJordanStatus::Singular},
      {make(2, {{1, nan}, {0, 1}}), 2, GaussJordanStatus::Singular},
      {make(2, {{1, 0}, {0, 1}}), 3, GaussJordanStatus::BadSize},
      {make(2, {{1, 0}, {0, 1}}), 0, GaussJordanStatus::BadSize},
      {make(51, {}), 51, GaussJordanStatus::TooLarge},
  };
  for (const Case& c : cases) {
    Matrix a = c.a;
    Vector b(c.a.size(), 1.0);
    const Matrix a0 = a;
    const Vector b0 = b;
    EXPECT_EQ(GaussJordanInverse(a, c.n, b), c.want);
    // The matrices are compared entry by entry because NaN is unequal to itself, so comparing them
    // whole would fail on the NaN case even when nothing changed. Starting from 0 covers the
    // padding too.
    for (std::size_t i = 0; i < a.size(); ++i)
      for (std::size_t j = 0; j < a[i].size(); ++j)
        EXPECT_TRUE(a[i][j] == a0[i][j] || (std::isnan(a[i][j]) && std::isnan(a0[i][j])));
    EXPECT_EQ(b, b0);
  }
  EXPECT_STREQ(kSingularMatrixText, "Singular matrix.");
}

// Fifty is the largest size accepted; the case above shows 51 being refused. The matrix has 3 on
// the diagonal and 1/2 beside it, falling off with distance.
TEST(GaussJordanInverse, FiftyUnknowns) {
  const int n = 50;
  Matrix a(n + 1, Vector(n + 1, 0.0));
  Vector b(n + 1, 0.0);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) a[i][j] = 1.0 / (1 + std::abs(i - j)) + (i == j ? 2 : 0);
    b[i] = i;
  }
  const Matrix a0 = a;
  const Vector b0 = b;
  ASSERT_EQ(GaussJordanInverse(a, n, b), GaussJordanStatus::Ok);
  for (int i = 1; i <= n; ++i) {
    double bx = 0;
    for (int j = 1; j <= n; ++j) {
      double s = 0;
      // Multiplying the saved original by the computed inverse must give the identity, which needs
      // no closed form for the inverse.
      for (int k = 1; k <= n; ++k) s += a0[i][k] * a[k][j];
      EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-13);
      bx += a0[i][j] * b[j];
    }
    EXPECT_NEAR(bx, b0[i], 1e-12);
  }
}

TEST(CovarianceMatrix, MatchesR) {
  // R: cov(cbind(c(1,2,3), c(2,4,6)))
  const Matrix data = {{}, {0, 1, 2, 3}, {0, 2, 4, 6}};
  Matrix c(3, Vector(3, 0.0));
  ASSERT_TRUE(CovarianceMatrix(data, 1, 3, 2, c));
  EXPECT_NEAR(c[1][1], 1, 1e-15);
  EXPECT_NEAR(c[2][2], 4, 1e-15);
  EXPECT_NEAR(c[1][2], 2, 1e-15);
  EXPECT_NEAR(c[2][1], 2, 1e-15);
  // R: cov(c(1e9+1,1e9+3,1e9+8), c(5,1,2)) = -4, var(first) = 13
  const Matrix d2 = {{}, {1e9 + 1, 1e9 + 3, 1e9 + 8}, {5, 1, 2}};
  ASSERT_TRUE(CovarianceMatrix(d2, 0, 2, 2, c));
  EXPECT_NEAR(c[1][2], -4, 1e-12);
  EXPECT_NEAR(c[1][1], 13, 1e-12);
  // A refused call must leave the output matrix as it was. A single observation has no sample
  // variance, since n - 1 is 0.
  const Matrix before = c;
  EXPECT_FALSE(CovarianceMatrix(d2, 1, 1, 2, c));   // one observation
  EXPECT_FALSE(CovarianceMatrix(d2, 0, 5, 2, c));   // past the data
  EXPECT_EQ(c, before);
}

// The covariance matrix taken in parts, as threads share it out: whatever
// the number of shares, every row of the matrix is dealt to one share and
// the shares fill the whole matrix.  R: cov(x) of the five columns below.
TEST(CovarianceMatrix, RowsDealtToSharesMatchR) {
  const Matrix data = {{},
                       {2.1, 3.4, 1.9, 5.0, 4.2, 3.3},
                       {7, 6.5, 8.1, 5.9, 6.2, 7.7},
                       {0.5, 0.9, 0.4, 1.6, 1.1, 0.8},
                       {10, 12, 9, 15, 14, 11},
                       {3, 3.5, 2, 4, 5, 1}};
  const double r[5][5] = {
      {1.42166666666666663, -0.83399999999999985, 0.51033333333333342, 2.70333333333333359, 0.98833333333333351},
      {-0.83399999999999985, 0.74799999999999967, -0.31199999999999994, -1.79999999999999960, -1.07999999999999985},
      {0.51033333333333342, -0.31199999999999994, 0.18966666666666671, 0.97666666666666679, 0.36166666666666669},
      {2.70333333333333359, -1.79999999999999960, 0.97666666666666679, 5.36666666666666625, 2.41666666666666652},
      {0.98833333333333351, -1.07999999999999985, 0.36166666666666669, 2.41666666666666652, 2.04166666666666652}};
  // These pointers refer to the storage of data, which must stay alive and unresized while they
  // are used. Entry 0 is the padding.
  std::vector<const double*> cols(6, nullptr);
  std::vector<long double> mean(6, 0.0L);
  // The means are ready before any share is processed, because CovarianceRows takes them as input.
  for (int i = 1; i <= 5; ++i) {
    cols[i] = data[i].data();
    mean[i] = CovarianceMean(cols[i], 0, 5);
  }
  // Eight parts for five rows must give five shares, not some empty ones.
  for (int parts : {1, 2, 3, 4, 5, 8}) {
    SCOPED_TRACE(parts);
    const auto shares = CovarianceRowShares(5, parts);
    EXPECT_EQ(static_cast<int>(shares.size()), std::min(parts, 5));
    // Filling with NaN makes an entry that no share writes fail the comparison below.
    Matrix c(6, Vector(6, std::numeric_limits<double>::quiet_NaN()));
    for (const auto& rows : shares) CovarianceRows(cols, 0, 5, 5, mean, rows, c);
    for (int i = 1; i <= 5; ++i)
      for (int j = 1; j <= 5; ++j) EXPECT_NEAR(c[i][j], r[i - 1][j - 1], 1e-14) << i << "," << j;
  }
}

TEST(JacobiEigenvalues, KnownSpectra) {
  {
    Matrix a = make(2, {{2, 1}, {1, 2}});
    Matrix v(3, Vector(3, 0.0));
    Vector d(3, 0.0);
    int nrot = -1;
    ASSERT_TRUE(JacobiEigenvalues(a, 2, d, v, nrot));
    EXPECT_EQ(nrot, 1);
    SortEigenDescending(d, v, 2);
    EXPECT_NEAR(d[1], 3, 1e-15);
    EXPECT_NEAR(d[2], 1, 1e-15);
    // An eigenvector's sign is arbitrary, so only the size of one component and the relation
    // between the two are tested: equal for eigenvalue 3, opposite for eigenvalue 1.
    EXPECT_NEAR(std::fabs(v[1][1]), std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(v[1][1], v[2][1], 1e-15);
    EXPECT_NEAR(v[1][2], -v[2][2], 1e-15);
    EXPECT_EQ(a[2][1], 1);  // lower triangle unchanged
  }
  {
    Matrix a = make(3, {{4, 0, 0}, {0, 1, 0}, {0, 0, 2}});
    // The 9s prove that the routine itself sets v to the identity, even when no rotation is
    // needed.
    Matrix v(4, Vector(4, 9.0));
    Vector d(4, 0.0);
    int nrot = -1;
    ASSERT_TRUE(JacobiEigenvalues(a, 3, d, v, nrot));
    EXPECT_EQ(nrot, 0);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) EXPECT_EQ(v[i][j], i == j ? 1 : 0);
    EXPECT_EQ(d[1], 4);
    EXPECT_EQ(d[2], 1);
  }
  // Tridiagonal (2, -1): eigenvalues 2 - 2 cos(k pi / (n + 1)).
  for (int n : {5, 20, 50, 100}) {
    Matrix a(n + 1, Vector(n + 1, 0.0));
    for (int i = 1; i <= n; ++i) {
      a[i][i] = 2;
      if (i < n) a[i][i + 1] = a[i + 1][i] = -1;
    }
    const Matrix a0 = a;
    Matrix v(n + 1, Vector(n + 1, 0.0));
    Vector d(n + 1, 0.0);
    int nrot = 0;
    ASSERT_TRUE(JacobiEigenvalues(a, n, d, v, nrot)) << n;
    SortEigenDescending(d, v, n);
    for (int k = 1; k <= n; ++k) {
      // The formula rises with its index while d is sorted downwards, so the index is reversed.
      // For n = 5, k = 1 it gives 2 - 2 cos(5 pi / 6), about 3.732.
      const double want = 2 - 2 * std::cos((n + 1 - k) * M_PI / (n + 1));
      EXPECT_NEAR(d[k], want, 1e-13) << n << " " << k;
      // A v_k = d_k v_k
      for (int i = 1; i <= n; ++i) {
        double s = 0;
        for (int j = 1; j <= n; ++j) s += a0[i][j] * v[j][k];
        EXPECT_NEAR(s, d[k] * v[i][k], 1e-12);
      }
    }
  }
}

TEST(JacobiEigenvalues, SortAndHelpers) {
  Vector d = {0, 1, 3, 3};
  Matrix v = make(3, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
  // Columns of v must move together with their eigenvalues, or the pairs would no longer match.
  SortEigenDescending(d, v, 3);
  EXPECT_EQ(d, (Vector{0, 3, 3, 1}));
  // The third entry is taken first for position 1.
  EXPECT_EQ(v[1][1], 3);
  EXPECT_EQ(v[1][2], 2);
  EXPECT_EQ(v[1][3], 1);

  Matrix a = make(2, {{1, 2}, {3, 4}});
  Matrix b = make(2, {{10, 20}, {30, 40}});
  // The output is also the first operand, so adding in place has to work.
  MatrixAdd(a, b, 1, 2, 2, a);
  EXPECT_EQ(a, make(2, {{11, 22}, {33, 44}}));
  Matrix c = make(2, {{7, 7}, {7, 7}});
  // Division by zero must leave the output untouched, hence the 7s.
  MatrixDivideByScalar(a, 1, 2, 2, 0.0, c);
  EXPECT_EQ(c, make(2, {{7, 7}, {7, 7}}));
  MatrixDivideByScalar(a, 1, 2, 2, 11.0, c);
  EXPECT_EQ(c, make(2, {{1, 2}, {3, 4}}));
  MatrixAdd(a, b, 1, 9, 9, c);   // out-of-range rows/columns are skipped
  EXPECT_EQ(c[2][2], 84);
}
