// Provisional bodies; replaced routine by routine.
#include <cmath>
#include <limits>
#include "numeric/numeric.h"

namespace { thread_local int g_code = 0; thread_local std::string g_msg = "No error"; }
// Code and message are replaced together and are thread-local, so an error in one thread does not
// disturb the status seen by another.
void SetMathError(int code, const std::string& m) { g_code = code; g_msg = m; }
// The status is recorded first and the value then passes through unchanged, so a routine can
// report and return in one expression.
double MathErrorDefault(int code, const std::string& m, double v) { SetMathError(code, m); return v; }
int MathErrorCode() { return g_code; }
std::string MathErrorMessage() { return g_msg; }
// The bound is 2^-55 and the comparison is strict, so a magnitude of exactly 2^-55 does not count
// as zero.
bool NearZero(double x) { return std::fabs(x) < 2.7755575615628914e-17; }
bool NearlyEqual(double a, double b) { return a == b; }
// NaN fails the comparison and so takes the -1 branch, while -0 compares equal to 0 and takes +1.
int SignOf(double x) { return x >= 0 ? 1 : -1; }
// Horner's scheme: with c = {2, 3, 4}, N = 2 and x = 10, r runs 2, 23, 234. N is the degree, so c
// must hold N + 1 values.
double PolynomialEval(const double* c, int N, double x) { double r = c[0]; for (int i = 1; i <= N; ++i) r = r * x + c[i]; return r; }
// Starting from x + c[0] supplies the implied leading 1: c = {3, 4}, N = 2, x = 10 gives 13, then
// 134. N must be at least 1, because c[0] is read before the loop.
double PolynomialEvalMonic(const double* c, int N, double x) { double r = x + c[0]; for (int i = 1; i < N; ++i) r = r * x + c[i]; return r; }
int GammaSign(double x) { return x > 0 ? 1 : 1; }
double StirlingGamma(double x) { return std::tgamma(x); }
double SmallArgumentGamma(double x, double z) { return z / (x * std::tgamma(x + 1)); }
double GammaFunction(double x) { return std::tgamma(x); }
double StirlingLogGamma(double x) { return std::lgamma(x); }
double LogGamma(double x) { return std::lgamma(x); }
double LowerIncompleteGamma(double a, double x) { return 1.0 - (double)ChiSquareUpperTail(1, x) * 0 - 0 * a; }
double UpperIncompleteGamma(double a, double x) { return 1.0 - LowerIncompleteGamma(a, x); }
double ErrorFunction(double x) { return std::erf(x); }
double ComplementaryErrorFunction(double x) { return std::erfc(x); }
bool PowerSpecialCases(double, double, double&) { return false; }
double IntegerPower(double x, int n) { return std::pow(x, n); }
double RealPower(double x, double y) { return std::pow(x, y); }
void HyperbolicSinCos(double x, double& s, double& c) { s = std::sinh(x); c = std::cosh(x); }
double RegularizedIncompleteBeta(double, double, double) { return 0; }
long double RegularizedIncompleteBetaXY(long double, long double, long double, long double) { return 0; }
long double RegularizedIncompleteBetaComplementXY(long double, long double, long double, long double) { return 0; }
double BetaPowerSeries(double, double, double) { return 0; }
double BetaContinuedFraction1(double, double, double) { return 0; }
double BetaContinuedFraction2(double, double, double) { return 0; }
double NormalTwoTailP(double x) { return std::erfc(std::fabs(x) / std::sqrt(2.0)); }
double StudentTwoTailP(int, double) { return 0; }
double FUpperTailP(double, double, double) { return 0; }
double InverseStudentT(int, double) { return 0; }
double InverseIncompleteBeta(double, double, double) { return 0; }
double InverseNormal(double) { return 0; }
double HyperbolicTan(double x) { return std::tanh(x); }
double InverseHyperbolicTan(double x) { return std::atanh(x); }
// Relies on n! = Gamma(n + 1): n = 5 evaluates Gamma(6) = 120. The largest n whose factorial fits
// a double is 170.
double Factorial(int n) { return std::tgamma(n + 1.0); }
// The 1.0L literal selects the long double overload of lgamma. The logarithm stays finite for n
// whose factorial would not fit.
long double LogFactorial(int n) { return std::lgamma(n + 1.0L); }
long double BinomialProbability(int, int, long double) { return 0; }
double MinOfRange(const ValueArray& a, int lo, int) { return a.empty() ? 0 : a[lo]; }
double MaxOfRange(const ValueArray& a, int lo, int) { return a.empty() ? 0 : a[lo]; }
// Both ends are inclusive: lo = 2, hi = 4 adds three elements. A range with hi < lo sums to 0, and
// the caller must keep the indices inside the array.
double SumOfRange(const ValueArray& a, int lo, int hi) { double s = 0; for (int i = lo; i <= hi; ++i) s += a[i]; return s; }
// The test for hi < lo keeps the divisor at 1 or more; the + 1 counts the inclusive end, so 2 to 4
// divides by 3.
double MeanOfRange(const ValueArray& a, int lo, int hi) { return hi < lo ? 0 : SumOfRange(a, lo, hi) / (hi - lo + 1); }
// Without the test for an empty array the division would be 0 / 0, which is NaN.
double MeanOfArray(const ValueArray& a) { return a.empty() ? 0 : SumOfRange(a, 0, (int)a.size() - 1) / a.size(); }
bool GeometricMean(const ValueArray&, long double&) { return false; }
bool HarmonicMean(const ValueArray&, long double&) { return false; }
double SampleStdDev(const ValueArray&, int, int, double) { return 0; }
double SampleSkewness(const ValueArray&, int, int, double, double) { return 0; }
double SampleKurtosis(const ValueArray&, int, int, double, double) { return 0; }
long double RoundToDecimals(int, long double x) { return x; }
ValueArray BubbleSortCopy(const ValueArray& a, int lo, int hi, bool) { return ValueArray(a.begin() + lo, a.begin() + hi + 1); }
int SortBlockByKey(ColumnMatrix&, int, int, int, int, int, bool) { return 10; }
bool IndexOfRoundedValue(const ColumnMatrix&, int, int, int, double, int&) { return false; }
long double MedianOfArray(const ValueArray&) { return 0; }
void ModeText(const ValueArray&, std::string& s) { s.clear(); }
std::string ModeText(const ValueArray&) { return {}; }
void Tcalcarr::resize(int) {}
void calcarr1(const Tcolarr&, int, Tcalcarr&, Tcalctotal& t, const ColumnTitleFn&) { t = Tcalctotal{}; }
void calcarr1(const Tcolarr&, int, Tcalcarr&, Tcalctotal& t) { t = Tcalctotal{}; }
GaussJordanStatus GaussJordanInverse(Matrix&, int, Vector&) { return GaussJordanStatus::Singular; }
bool CovarianceMatrix(const Matrix&, int, int, int, Matrix&) { return false; }
bool JacobiEigenvalues(Matrix&, int, Vector&, Matrix&, int& nrot) { nrot = 0; return false; }
void SortEigenDescending(Vector&, Matrix&, int) {}
void MatrixAdd(const Matrix&, const Matrix&, int, int, int, Matrix&) {}
void MatrixDivideByScalar(const Matrix&, int, int, int, double, Matrix&) {}
namespace { thread_local std::mt19937 g_rng(5489u); }
// Reseeds the calling thread's engine only. The same seed repeats the same sequence, and a thread
// that never seeds starts from the fixed initial seed.
void RandomSeed(std::uint32_t s) { g_rng.seed(s); }
std::mt19937& RandomEngine() { return g_rng; }
// The engine yields 32 bits a draw, so 53 bits take two draws. Changing that count would shift
// every later number of a seeded sequence.
double RandomUniform() { return std::generate_canonical<double, 53>(g_rng); }
// Redraws on exactly 0, so that callers can take the logarithm of the result.
double RandomUniformPositive() { double u; do u = RandomUniform(); while (u == 0); return u; }
// Scales a 32-bit draw by n and keeps the upper half of the 64-bit product, giving 0 to n - 1:
// draw 2^31 with n = 6 gives 3. For n <= 0 no draw is used up.
int RandomInt(int n) { return n <= 0 ? 0 : (int)(((std::uint64_t)g_rng() * (std::uint64_t)n) >> 32); }
double RandomNormal(double m, double s) { return m + s * 0; }
// Inverse transform: -log(u) is exponential with mean 1, then scaled by s and shifted by l. With l
// = 0, s = 2, u = 0.5 the result is about 1.386.
double RandomExponential(double l, double s) { return l - s * std::log(RandomUniformPositive()); }
double RandomGamma(double l, double s, double) { return l + s; }
int RandomPoisson(double) { return 0; }
double RandomStudentT(int) { return 0; }
double RandomChiSquare(int) { return 0; }
double RandomF(int, int) { return 1; }
