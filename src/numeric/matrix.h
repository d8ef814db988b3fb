#pragma once
// Dense matrix routines. A Matrix is std::vector<std::vector<double>>,
// first index the row. GaussJordanInverse, JacobiEigenvalues and
// SortEigenDescending use indices 1..n in both dimensions (entry 0 unused,
// each dimension sized n + 1 by the caller); vectors are indexed 1..n too.
// No routine shows a message: they return a status and the caller shows
// the message text below where the program shows it.
#include <vector>

using Matrix = std::vector<std::vector<double>>;
using Vector = std::vector<double>;

// Message texts for the callers to show.
inline constexpr const char* kSingularMatrixText = "Singular matrix.";
inline constexpr const char* kJacobiNoConvergenceText = " 50 iterations should never happen";
inline constexpr int kGaussJordanMaxN = 50;

enum class GaussJordanStatus {
  Ok = 0,        // a holds the inverse, b the solution of a x = b
  Singular = 1,  // singular or numerically singular (relative pivot tolerance),
                 // or a non-finite entry; a and b unchanged
  TooLarge = 2,  // n > 50; a and b unchanged
  BadSize = 3,   // n < 1 or a/b smaller than (n+1) x (n+1) / n+1; unchanged
};

// Gauss-Jordan elimination with full pivoting: a (1..n x 1..n) becomes its
// inverse and b (1..n) the solution of a x = b. On any failure a and b are
// left as they were.
GaussJordanStatus GaussJordanInverse(Matrix& a, int n, Vector& b);

// c[j][i] = sample covariance (divisor count - 1) of variables i and j,
// i, j = 1..m, over observations lo..hi of data[variable][observation].
// Fewer than two observations or arrays too small: c untouched, false.
bool CovarianceMatrix(const Matrix& data, int lo, int hi, int m, Matrix& c);
// Its work in parts, for threads that share it out: the mean of one
// variable's observations x[lo..hi] (in extended precision), and the entries
// c[i][j] and c[j][i], j = i..m, of the given rows i about those means
// (mean[1..m]), variable i's observations at data[i].  Each entry belongs to
// one row, so rows handed to different threads fill c together; the sizes
// are the caller's to check.
long double CovarianceMean(const double* x, int lo, int hi);
void CovarianceRows(const std::vector<const double*>& data, int lo, int hi, int m,
                    const std::vector<long double>& mean, const std::vector<int>& rows, Matrix& c);
// Rows 1..m dealt out to `parts` shares (fewer when m is smaller) that carry
// about the same number of entries each.
std::vector<std::vector<int>> CovarianceRowShares(int m, int parts);

// Cyclic Jacobi with threshold for a symmetric a (1..n): d := eigenvalues,
// v := eigenvectors as columns, nrot := rotations. Only the strict upper
// triangle of a is overwritten. Returns false when 50 sweeps did not
// converge (d, v, nrot hold the last values; the caller shows
// kJacobiNoConvergenceText) or when the sizes are wrong (nothing written).
bool JacobiEigenvalues(Matrix& a, int n, Vector& d, Matrix& v, int& nrot);

// Eigenvalues into descending order, columns of v (rows 1..n) moved with
// them; among equal values the last is taken first.
void SortEigenDescending(Vector& d, Matrix& v, int n);

// c[i][j] = a[i][j] + b[i][j], rows 1..m, columns lo..hi. c may be a or b.
void MatrixAdd(const Matrix& a, const Matrix& b, int lo, int hi, int m, Matrix& c);
// c[i][j] = a[i][j] / x over the same rows and columns; x = 0 leaves c unchanged.
void MatrixDivideByScalar(const Matrix& a, int lo, int hi, int m, double x, Matrix& c);
