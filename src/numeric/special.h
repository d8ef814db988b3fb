#pragma once
// Special functions of the numerical library: library status, constants,
// tolerance tests, polynomial evaluation, gamma and log-gamma, the regularized
// incomplete gamma integrals, the error functions, powers, hyperbolic sin/cos.
//
// Conventions of the whole library (special.h, incbeta.h, distrib.h):
//  - arguments and results are double ("Double"); "Extended" values are
//    long double;
//  - nothing throws and nothing is shown to the user: an argument outside the
//    domain gives a fixed default value and sets the library status (below);
//  - a NaN argument gives the routine's domain default; no routine returns
//    NaN or an infinity and no routine loops without bound.
#include <string>

// ---- library status --------------------------------------------------------
// Codes: 0 "No error", 1 "Argument domain error", 2 "Function singularity",
// 3 "Overflow range error", 4 "Underflow range error",
// 6 "Partial loss of precision".  Per thread; nothing reads it but tests.
enum MathStatus { kMathOk = 0, kMathDomain = 1, kMathSingularity = 2,
                  kMathOverflow = 3, kMathUnderflow = 4, kMathPrecision = 6 };
// Stores code and message (empty message -> the code's standard message).
void SetMathError(int code, const std::string& message = std::string());
// SetMathError(code, message) and returns value.
double MathErrorDefault(int code, const std::string& message, double value);
int MathErrorCode();                 // last status code
std::string MathErrorMessage();      // last status message

// ---- constants -------------------------------------------------------------
constexpr long double MACHEP = 2.220446049250313080847e-16L;   // 2^-52
constexpr double MAXNUM = 1.797693134862315e308;               // largest result
constexpr long double MINLOG = -708.3964185322641L;
constexpr long double MAXLOG = 709.782712893384L;
constexpr long double MAXGAM = 171.624376956302L;
constexpr long double MAXLGM = 2.556348e305L;
constexpr long double PI_L = 3.14159265358979323846264338327950288L;
constexpr long double LOGPI = 1.14472988584940017414342735135305871L;
constexpr long double LS2PI = 0.91893853320467274178032973640561764L;
constexpr long double SQTPI = 2.50662827463100050241576528481104525L;
constexpr long double BIG = 4.503599627370496e15L;                // 2^52

// ---- tests and helpers -----------------------------------------------------
bool NearZero(double x);                  // |x| < 2^-55; false for NaN
bool NearlyEqual(double a, double b);     // equal within 2^-52 relative
int SignOf(double x);                     // +1 for x >= 0 (and -0), -1 for x < 0 or NaN
// c[0]*x^N + ... + c[N]  (N + 1 coefficients, highest power first)
double PolynomialEval(const double* c, int N, double x);
// x^N + c[0]*x^(N-1) + ... + c[N-1]  (leading 1 implied, N coefficients)
double PolynomialEvalMonic(const double* c, int N, double x);

// ---- gamma -----------------------------------------------------------------
int GammaSign(double x);   // +1 for x > 0; else +1 when trunc(|x|) is odd, -1 when even
double StirlingGamma(double x);              // Gamma(x) for large x (x > 13)
double SmallArgumentGamma(double x, double z);  // z * Gamma(x) for small |x|; NearZero(x) -> MAXNUM (status 2)
// Gamma(x). Pole (NearZero(x) or non-positive integer) -> GammaSign(x)*MAXNUM
// (status 2); x > MAXGAM -> MAXNUM (status 3); NaN -> MAXNUM (status 1);
// very negative non-integers underflow to 0.
double GammaFunction(double x);
double StirlingLogGamma(double x);           // ln Gamma(x) for large x
// ln|Gamma(x)|. Poles -> MAXNUM (status 2); x > MAXLGM or +inf -> MAXNUM
// (status 3); NaN or -inf -> MAXNUM (status 1).
double LogGamma(double x);

// ---- incomplete gamma and error functions ---------------------------------
// Regularized lower incomplete gamma P(a, x). x <= 0 or a <= 0 -> 0;
// x = +inf -> 1; NaN argument -> 0 (status 1).
double LowerIncompleteGamma(double a, double x);
// Regularized upper incomplete gamma Q(a, x) = 1 - P(a, x), computed without
// cancellation. x <= 0 or a <= 0 -> 1; x = +inf -> 0; NaN argument -> 1 (status 1).
double UpperIncompleteGamma(double a, double x);
double ErrorFunction(double x);              // erf x; NaN -> 0 (status 1)
double ComplementaryErrorFunction(double x); // erfc x; NaN -> 1 (status 1)

// ---- powers ----------------------------------------------------------------
// Special cases of x^y: NearZero(x): r = 1 if NearZero(y), 0 if y > 0, MAXNUM
// (status 2) otherwise; NearZero(y): r = 1; NearlyEqual(y, 1): r = x.
// Returns true when r was set.
bool PowerSpecialCases(double x, double y, double& r);
// x^n by repeated squaring; an overflow gives SignOf*MAXNUM (status 3).
double IntegerPower(double x, int n);
// x^y. Integral y -> IntegerPower; otherwise x <= 0 -> 0 (status 1),
// underflow -> 0 (status 4), overflow -> MAXNUM (status 3).
double RealPower(double x, double y);

// ---- hyperbolic ------------------------------------------------------------
// sinh and cosh; |x| beyond MINLOG/MAXLOG: sinh = SignOf(x)*MAXNUM,
// cosh = MAXNUM (status 3). NaN -> 0 and 1 (status 1).
void HyperbolicSinCos(double x, double& sinh_x, double& cosh_x);
