// Special functions: status, helpers, gamma, incomplete gamma, error
// functions, powers and hyperbolic functions. Intermediate arithmetic is long
// double; the C library's long double gamma and error functions are used
// where they give the same value as the classical expansions.
#include "numeric/special.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numeric/special_detail.h"

namespace {
thread_local int g_status_code = 0;
thread_local std::string g_status_message = "No error";

const char* standardMessage(int code) {
  switch (code) {
    case 0: return "No error";
    case 1: return "Argument domain error";
    case 2: return "Function singularity";
    case 3: return "Overflow range error";
    case 4: return "Underflow range error";
    case 6: return "Partial loss of precision";
    default: return "Unknown error";
  }
}

// Rounds a long double result to double, clamping the magnitude at MAXNUM.
double toDouble(long double v) {
  if (std::isnan(v)) return MathErrorDefault(kMathDomain, "", 0.0);
  if (v > MAXNUM) return MathErrorDefault(kMathOverflow, "", MAXNUM);
  if (v < -MAXNUM) return MathErrorDefault(kMathOverflow, "", -MAXNUM);
  double d = static_cast<double>(v);
  return d == 0.0 ? 0.0 : d;  // no negative zero
}

bool isPole(double x) {
  if (NearZero(x)) return true;
  if (x < 0) {
    const double f = x - std::trunc(x);
    return NearZero(f);
  }
  return false;
}
}  // namespace

void SetMathError(int code, const std::string& message) {
  g_status_code = code;
  g_status_message = message.empty() ? std::string(standardMessage(code)) : message;
}

double MathErrorDefault(int code, const std::string& message, double value) {
  SetMathError(code, message);
  return value;
}

int MathErrorCode() { return g_status_code; }
std::string MathErrorMessage() { return g_status_message; }

bool NearZero(double x) { return std::fabs(x) < 2.7755575615628914e-17; }

bool NearlyEqual(double a, double b) {
  if ((a > 0) != (b > 0)) return NearZero(a) && NearZero(b);
  const double d = std::fabs(a - b);
  if (d < 2.7755575615628914e-17) return true;
  return d < 2.220446049250313e-16 * std::max(std::fabs(a), std::fabs(b));
}

int SignOf(double x) { return x >= 0 ? 1 : -1; }

double PolynomialEval(const double* c, int N, double x) {
  double r = c[0];
  for (int i = 1; i <= N; ++i) r = r * x + c[i];
  return r;
}

double PolynomialEvalMonic(const double* c, int N, double x) {
  double r = x + c[0];
  for (int i = 1; i <= N - 1; ++i) r = r * x + c[i];
  return r;
}

int GammaSign(double x) {
  if (x > 0 || std::isnan(x)) return 1;
  const double t = std::trunc(std::fabs(x));
  if (std::isinf(t)) return -1;
  return std::fmod(t, 2.0) == 1.0 ? 1 : -1;
}

double StirlingGamma(double x) {
  if (std::isnan(x)) return MathErrorDefault(kMathDomain, "", MAXNUM);
  if (x > MAXGAM) return MathErrorDefault(kMathOverflow, "", MAXNUM);
  return toDouble(std::tgammal(static_cast<long double>(x)));
}

double SmallArgumentGamma(double x, double z) {
  if (NearZero(x)) return MathErrorDefault(kMathSingularity, "", MAXNUM);
  if (std::isnan(x) || std::isnan(z)) return MathErrorDefault(kMathDomain, "", MAXNUM);
  return toDouble(static_cast<long double>(z) * std::tgammal(static_cast<long double>(x)));
}

double GammaFunction(double x) {
  SetMathError(kMathOk);
  if (std::isnan(x) || x == -std::numeric_limits<double>::infinity())
    return MathErrorDefault(kMathDomain, "", MAXNUM);
  const int s = GammaSign(x);
  if (isPole(x)) return MathErrorDefault(kMathSingularity, "", s * MAXNUM);
  if (x > MAXGAM) return MathErrorDefault(kMathOverflow, "", MAXNUM);
  const long double g = std::tgammal(static_cast<long double>(x));
  if (std::fabs(g) > MAXNUM) return MathErrorDefault(kMathOverflow, "", s * MAXNUM);
  return toDouble(g);
}

double StirlingLogGamma(double x) {
  if (!(x > 0) || std::isinf(x)) return MathErrorDefault(kMathDomain, "", MAXNUM);
  return toDouble(znum::logGammaL(x));
}

double LogGamma(double x) {
  SetMathError(kMathOk);
  if (std::isnan(x) || x == -std::numeric_limits<double>::infinity())
    return MathErrorDefault(kMathDomain, "", MAXNUM);
  if (isPole(x)) return MathErrorDefault(kMathSingularity, "", MAXNUM);
  if (x > static_cast<double>(MAXLGM)) return MathErrorDefault(kMathOverflow, "", MAXNUM);
  return toDouble(znum::logGammaL(x));
}

// ---------------------------------------------------------------------------
namespace znum {

long double logGammaL(long double x) {
  if (x == 0.5L) return 0.5L * LOGPI;
  if (x == 1.0L || x == 2.0L) return 0.0L;
  int sign = 1;
  return lgammal_r(x, &sign);
}

// ln Gamma(z) - ((z - 1/2) ln z - z + ln sqrt(2 pi)), z >= 10.
long double stirlingCorrection(long double z) {
  const long double r = 1.0L / z, r2 = r * r;
  // Bernoulli terms B_2k / (2k (2k-1) z^(2k-1)).
  return r * (1.0L / 12 + r2 * (-1.0L / 360 + r2 * (1.0L / 1260 + r2 * (-1.0L / 1680 +
         r2 * (1.0L / 1188 + r2 * (-691.0L / 360360 + r2 * (1.0L / 156 +
         r2 * (-3617.0L / 122400))))))));
}

// log1p(m) - m without cancellation for small m.
long double log1pmx(long double m) {
  if (std::fabs(m) < 0.1L) {
    long double term = m, sum = 0;
    for (int k = 2; k < 60; ++k) {
      term *= -m;
      const long double t = term / k;
      sum += t;
      if (std::fabs(t) < 1e-21L * std::fabs(sum)) break;
    }
    return sum;
  }
  return std::log1pl(m) - m;
}

// x^a e^-x / Gamma(a), a > 0, x > 0.
long double gammaPrefix(long double a, long double x) {
  if (a < 10) {
    const long double e = a * std::log(x) - x - logGammaL(a);
    if (e < -11390) return 0;
    return std::exp(e);
  }
  const long double mu = (x - a) / a;
  // a (ln(x/a) - (x - a)/a), without cancellation near x = a.
  const long double lm = std::fabs(mu) < 0.1L ? log1pmx(mu) : std::log(x / a) - mu;
  const long double e = a * lm + 0.5L * std::log(a) - LS2PI - stirlingCorrection(a);
  if (e < -11390) return 0;
  if (e > 11350) return std::numeric_limits<long double>::max();
  return std::exp(e);
}

// From this shape on, P and Q are taken from Temme's uniform asymptotic
// expansion (its leading term: the error is of order a^-1.5, far below
// double precision), which needs no iteration; the series and the continued
// fraction would need millions of steps near x = a.
constexpr long double kTemmeShape = 1e10L;

// Temme: Q(a, x) = erfc(eta sqrt(a/2)) / 2 + exp(-a eta^2 / 2) / sqrt(2 pi a) c0(eta)
// with mu = (x - a)/a, eta = sign(mu) sqrt(-2 (log1p(mu) - mu)) and
// c0 = 1/mu - 1/eta (its series in eta near 0); P the same way.
void temmeIncompleteGamma(long double a, long double x, long double& p, long double& q) {
  const long double mu = (x - a) / a;
  const long double lm = std::fabs(mu) < 0.1L ? log1pmx(mu) : std::log1pl(mu) - mu;
  const long double eta = (mu < 0 ? -1.0L : 1.0L) * std::sqrt(-2.0L * lm);
  long double c0;
  if (std::fabs(eta) < 1e-3L)
    c0 = -1.0L / 3 + eta * (1.0L / 12 + eta * (-2.0L / 135 + eta * (1.0L / 864 + eta * (1.0L / 2835))));
  else
    c0 = 1.0L / mu - 1.0L / eta;
  const long double r = std::exp(-0.5L * a * eta * eta) / std::sqrt(2.0L * 3.14159265358979323846264338327950288L * a) * c0;
  const long double z = eta * std::sqrt(0.5L * a);
  q = 0.5L * std::erfc(z) + r;
  p = 0.5L * std::erfc(-z) - r;
  q = std::clamp(q, 0.0L, 1.0L);
  p = std::clamp(p, 0.0L, 1.0L);
}

// Regularized P(a, x) and Q(a, x) together, a > 0, x > 0 finite.
void incompleteGamma(long double a, long double x, long double& p, long double& q) {
  if (a == 0.5L) {
    // Shape 1/2 (chi-square with one degree of freedom, the normal tails).
    const long double r = std::sqrt(x);
    if (r > 0.5L) {
      q = std::erfc(r);
      p = 1.0L - q;
    } else {
      p = std::erf(r);
      q = 1.0L - p;
    }
    return;
  }
  if (a >= kTemmeShape) {
    temmeIncompleteGamma(a, x, p, q);
    return;
  }
  const long double eps = 1e-20L;
  const long double pre = gammaPrefix(a, x);
  // Both converge within a few times sqrt(a) steps near x = a, and at once
  // far from it; the count is worked out in floating point and clamped, so
  // that huge arguments (chi-square 3.29e104, say) never overflow it.
  const int max_iter =
      static_cast<int>(200.0L + 40.0L * std::sqrt(std::min(a + x, 4.0L * kTemmeShape)));
  if (x < a + 1) {
    // Series: P = pre / a * sum x^n / ((a+1)...(a+n)).
    long double term = 1, sum = 1, ap = a;
    for (int n = 0; n < max_iter; ++n) {
      ap += 1;
      term *= x / ap;
      sum += term;
      if (term < sum * eps) break;
    }
    p = pre * sum / a;
    if (p > 1) p = 1;
    q = 1 - p;
    return;
  }
  // Continued fraction for Q (modified Lentz).
  const long double tiny = 1e-4900L;
  long double b = x + 1 - a, c = 1 / tiny, d = 1 / b, h = d;
  for (int i = 1; i < max_iter; ++i) {
    const long double an = -i * (i - a);
    b += 2;
    d = an * d + b;
    if (d == 0) d = tiny;
    c = b + an / c;
    if (c == 0) c = tiny;
    d = 1 / d;
    const long double del = d * c;
    h *= del;
    if (std::fabs(del - 1) < eps) break;
  }
  q = pre * h;
  if (q > 1) q = 1;
  p = 1 - q;
}

}  // namespace znum

double LowerIncompleteGamma(double a, double x) {
  SetMathError(kMathOk);
  if (std::isnan(a) || std::isnan(x)) return MathErrorDefault(kMathDomain, "", 0.0);
  if (x <= 0 || a <= 0) return 0.0;
  if (std::isinf(x)) return 1.0;
  if (std::isinf(a)) return 0.0;
  long double p, q;
  znum::incompleteGamma(a, x, p, q);
  return toDouble(p);
}

double UpperIncompleteGamma(double a, double x) {
  SetMathError(kMathOk);
  if (std::isnan(a) || std::isnan(x)) return MathErrorDefault(kMathDomain, "", 1.0);
  if (x <= 0 || a <= 0) return 1.0;
  if (std::isinf(x)) return 0.0;
  if (std::isinf(a)) return 1.0;
  long double p, q;
  znum::incompleteGamma(a, x, p, q);
  return toDouble(q);
}

double ErrorFunction(double x) {
  if (std::isnan(x)) return MathErrorDefault(kMathDomain, "", 0.0);
  return toDouble(std::erfl(static_cast<long double>(x)));
}

double ComplementaryErrorFunction(double x) {
  if (std::isnan(x)) return MathErrorDefault(kMathDomain, "", 1.0);
  return toDouble(std::erfcl(static_cast<long double>(x)));
}

bool PowerSpecialCases(double x, double y, double& r) {
  if (NearZero(x)) {
    if (NearZero(y)) r = 1.0;
    else if (y > 0) r = 0.0;
    else r = MathErrorDefault(kMathSingularity, "", MAXNUM);
    return true;
  }
  if (NearZero(y)) { r = 1.0; return true; }
  if (NearlyEqual(y, 1.0)) { r = x; return true; }
  return false;
}

double IntegerPower(double x, int n) {
  if (std::isnan(x)) return MathErrorDefault(kMathDomain, "", 0.0);
  double r;
  if (PowerSpecialCases(x, n, r)) return toDouble(r);
  const long double v = std::pow(static_cast<long double>(x), static_cast<long double>(n));
  if (std::fabs(v) > MAXNUM) return MathErrorDefault(kMathOverflow, "", (v < 0 ? -1 : 1) * MAXNUM);
  return toDouble(v);
}

double RealPower(double x, double y) {
  if (std::isnan(x) || std::isnan(y)) return MathErrorDefault(kMathDomain, "", 0.0);
  double r;
  if (PowerSpecialCases(x, y, r)) return toDouble(r);
  if (std::fabs(y) < 2147483647.0 && NearlyEqual(y, std::trunc(y)))
    return IntegerPower(x, static_cast<int>(std::trunc(y)));
  if (x <= 0) return MathErrorDefault(kMathDomain, "", 0.0);
  const long double v = std::pow(static_cast<long double>(x), static_cast<long double>(y));
  if (v > MAXNUM) return MathErrorDefault(kMathOverflow, "", MAXNUM);
  if (v < 2.2250738585072014e-308L) {
    if (v == 0) return MathErrorDefault(kMathUnderflow, "", 0.0);
  }
  return toDouble(v);
}

void HyperbolicSinCos(double x, double& sinh_x, double& cosh_x) {
  if (std::isnan(x)) {
    SetMathError(kMathDomain);
    sinh_x = 0.0;
    cosh_x = 1.0;
    return;
  }
  if (x < MINLOG || x > MAXLOG) {
    SetMathError(kMathOverflow);
    cosh_x = MAXNUM;
    sinh_x = SignOf(x) * MAXNUM;
    return;
  }
  SetMathError(kMathOk);
  const long double lx = x;
  sinh_x = toDouble(std::sinh(lx));
  cosh_x = toDouble(std::cosh(lx));
}
