// Regularized incomplete beta function: a power series and two continued
// fractions, evaluated in long double with x and 1 - x carried separately.
#include "numeric/incbeta.h"

#include <cmath>
#include <limits>

#include "numeric/special.h"
#include "numeric/special_detail.h"

namespace {

constexpr long double kEps = 1.0842021724855044340e-19L;   // 2^-63
constexpr long double kBig = 1.8446744073709551616e19L;     // 2^64
constexpr long double kBigInv = 5.42101086242752217e-20L;   // 2^-64

int fractionLimit(long double a, long double b) {
  // The fractions need about sqrt(a + b) terms near the mean; never unbounded.
  return 500 + static_cast<int>(20.0L * std::sqrt(std::min(a + b, 2.5e7L)));
}

// ln x and ln(1 - x) from the pair (x, xc = 1 - x), each from the smaller one.
long double logOf(long double x, long double xc) {
  return xc < 0.5L ? std::log1p(-xc) : std::log(x);
}

// Power series for I_x(a, b), including its prefactor; meant for b x <= 1.
long double powerSeries(long double a, long double b, long double x) {
  const long double ai = 1.0L / a;
  long double u = (1.0L - b) * x;
  long double v = u / (a + 1.0L);
  const long double t1 = v;
  long double t = u;
  long double n = 2.0L;
  long double s = 0.0L;
  const long double z = kEps * ai;
  for (int it = 0; it < 100000 && std::fabs(v) > z; ++it) {
    u = (n - b) * x / n;
    t *= u;
    v = t / (a + n);
    s += v;
    n += 1.0L;
  }
  s += t1;
  s += ai;
  if (s <= 0) return 0.0L;
  const long double e = a * std::log(x) - znum::logBeta(a, b) + std::log(s);
  if (e < -11390.0L) return 0.0L;
  return std::exp(e);
}

// The two continued fractions share one evaluation: the coefficient
// numerators k2 and k6 start and step differently (+1 or -1 per term).
struct FractionTerms {
  long double k2, k6;    // starting values
  long double d2, d6;    // steps per term
};

long double continuedFraction(long double a, long double x, const FractionTerms& t,
                              int limit, bool* converged) {
  long double k1 = a, k2 = t.k2, k3 = a, k4 = a + 1.0L, k5 = 1.0L, k6 = t.k6,
              k7 = a + 1.0L, k8 = a + 2.0L;
  long double pkm2 = 0.0L, qkm2 = 1.0L, pkm1 = 1.0L, qkm1 = 1.0L, ans = 1.0L, r = 1.0L;
  const long double thresh = 3.0L * kEps;
  for (int n = 0; n < limit; ++n) {
    long double xk = -(x * k1 * k2) / (k3 * k4);
    long double pk = pkm1 + pkm2 * xk;
    long double qk = qkm1 + qkm2 * xk;
    pkm2 = pkm1; pkm1 = pk; qkm2 = qkm1; qkm1 = qk;
    xk = (x * k5 * k6) / (k7 * k8);
    pk = pkm1 + pkm2 * xk;
    qk = qkm1 + qkm2 * xk;
    pkm2 = pkm1; pkm1 = pk; qkm2 = qkm1; qkm1 = qk;
    if (qk != 0.0L) r = pk / qk;
    long double err;
    if (r != 0.0L) {
      err = std::fabs((ans - r) / r);
      ans = r;
    } else {
      err = 1.0L;
    }
    if (err < thresh) { if (converged) *converged = true; return ans; }
    k1 += 1.0L; k2 += t.d2; k3 += 2.0L; k4 += 2.0L;
    k5 += 1.0L; k6 += t.d6; k7 += 2.0L; k8 += 2.0L;
    if (std::fabs(qk) + std::fabs(pk) > kBig) {
      pkm2 *= kBigInv; pkm1 *= kBigInv; qkm2 *= kBigInv; qkm1 *= kBigInv;
    }
    if (std::fabs(qk) < kBigInv || std::fabs(pk) < kBigInv) {
      pkm2 *= kBig; pkm1 *= kBig; qkm2 *= kBig; qkm1 *= kBig;
    }
  }
  if (converged) *converged = false;
  return ans;
}

// Continued fraction 1 (argument x).
long double fraction1(long double a, long double b, long double x, bool* converged) {
  return continuedFraction(a, x, {a + b, b - 1.0L, 1.0L, -1.0L}, fractionLimit(a, b), converged);
}

// Continued fraction 2 (argument z = x / (1 - x)).
long double fraction2(long double a, long double b, long double z, bool* converged) {
  return continuedFraction(a, z, {b - 1.0L, a + b, -1.0L, 1.0L}, fractionLimit(a, b), converged);
}

// Asymptotic expansion of I_x(a, b) for large a and b <= 1 (DiDonato and
// Morris): with t = a + (b - 1)/2 and u = -t ln x, I_x(a, b) is a series in
// the incomplete gamma Q(b, u) and its recurrence. Sets ok to false when the
// series does not settle (the caller then uses the continued fraction).
long double largeASeries(long double a, long double b, long double x, long double xc, bool& ok) {
  ok = false;
  const long double bm1 = b - 1.0L;
  const long double t = a + 0.5L * bm1;
  const long double lx = logOf(x, xc);
  const long double u = -t * lx;
  if (!(u > 0.0L) || u > 5000.0L) return 0.0L;
  long double p_gam, q_gam;
  znum::incompleteGamma(b, u, p_gam, q_gam);
  // h = u^b e^-u / Gamma(b); prefix = h Gamma(a+b) / (Gamma(a) t^b).
  const long double lgb = znum::logGammaL(b);
  const long double lh = b * std::log(u) - u - lgb;
  const long double lratio = lgb - znum::logBeta(a, b) - b * std::log(t);
  const long double h = std::exp(lh);
  const long double prefix = std::exp(lh + lratio);
  if (!(h > 0.0L) || !(prefix > 0.0L)) return 0.0L;
  // 1 / (2k + 1)!
  static const long double* inv_odd_fact = [] {
    static long double f[64];
    long double v = 1.0L;
    for (int k = 0; k < 64; ++k) {
      if (k > 0) v /= (2.0L * k) * (2.0L * k + 1.0L);
      f[k] = v;
    }
    return f;
  }();
  long double pn[40];
  pn[0] = 1.0L;
  long double j = q_gam / h;
  long double sum = prefix * j;
  const long double lx2 = (0.5L * lx) * (0.5L * lx);
  long double lxp = 1.0L;
  const long double t4 = 4.0L * t * t;
  long double b2n = b;
  for (int n = 1; n < 40; ++n) {
    long double acc = 0.0L;
    for (int m = 1; m < n; ++m) acc += (m * b - n) * pn[n - m] * inv_odd_fact[m];
    pn[n] = acc / n + bm1 * inv_odd_fact[n];
    j = (b2n * (b2n + 1.0L) * j + (u + b2n + 1.0L) * lxp) / t4;
    lxp *= lx2;
    b2n += 2.0L;
    const long double r = prefix * pn[n] * j;
    sum += r;
    if (std::fabs(r) <= 1e-20L * std::fabs(sum)) {
      ok = std::isfinite(sum);
      return sum;
    }
  }
  return sum;
}

// ln(x^a xc^b / B(a, b)). For large a and b the terms a ln x, b ln xc and
// ln B(a, b) are huge and nearly cancel (1e-12 lost at a = b = 1e7), so they
// are taken relative to the mean x0 = a / (a + b): with x = x0 (1 + d1) and
// xc = y0 (1 + d2) the sum is a d1 + b d2 + a (ln(1 + d1) - d1)
// + b (ln(1 + d2) - d2) + ln sqrt(a b / (2 pi (a + b))) plus Stirling
// remainders, all of them small.
long double logBetaPrefix(long double a, long double b, long double x, long double xc) {
  if (a < 10.0L || b < 10.0L)
    return a * logOf(x, xc) + b * logOf(xc, x) - znum::logBeta(a, b);
  long double x0, y0;
  if (a <= b) {
    x0 = a / (a + b);
    y0 = 1.0L - x0;
  } else {
    y0 = b / (a + b);
    x0 = 1.0L - y0;
  }
  const long double d1 = (x - x0) / x0, d2 = (xc - y0) / y0;
  return a * d1 + b * d2 + a * znum::log1pmx(d1) + b * znum::log1pmx(d2) +
         0.5L * std::log(a / (a + b) * b) - LS2PI - znum::stirlingCorrection(a) -
         znum::stirlingCorrection(b) + znum::stirlingCorrection(a + b);
}

// I_x(a, b) (complement = false) or 1 - I_x(a, b) (complement = true) for
// 0 < x < 1, xc = 1 - x, a, b > 0 finite.
long double ibetaCore(long double a, long double b, long double x, long double xc,
                      bool complement) {
  // Large a with small b (the Student t for 30 or more degrees of freedom):
  // an asymptotic series is much faster than the fractions there.
  if (!(b * x <= 1.0L && x <= 0.95L) && !(a * xc <= 1.0L && xc <= 0.95L)) {
    bool ok = false;
    if ((a >= 15.0L && b <= 1.0L) || (a >= 500.0L && b <= 10.0L) || (a >= 2e4L && b <= 50.0L)) {
      const long double t = largeASeries(a, b, x, xc, ok);
      if (ok && (!complement || t < 0.9L)) return complement ? 1.0L - t : t;
    } else if ((b >= 15.0L && a <= 1.0L) || (b >= 500.0L && a <= 10.0L) || (b >= 2e4L && a <= 50.0L)) {
      const long double t = largeASeries(b, a, xc, x, ok);   // 1 - I_x(a, b)
      if (ok && (complement || t < 0.9L)) return complement ? t : 1.0L - t;
    }
  }
  // One parameter huge, the other small: -(a + (b - 1)/2) ln X tends to a
  // gamma variate of shape b, with an error of order b^2 / a^2.
  if (a >= 1e7L && b <= 5.0L && a >= 1e5L * b) {
    const long double u = -(a + 0.5L * (b - 1.0L)) * logOf(x, xc);
    long double p = 0, q = 1;
    if (u > 0) znum::incompleteGamma(b, u, p, q);
    return complement ? p : q;
  }
  if (b >= 1e7L && a <= 5.0L && b >= 1e5L * a) {
    const long double u = -(b + 0.5L * (a - 1.0L)) * logOf(xc, x);
    long double p = 0, q = 1;
    if (u > 0) znum::incompleteGamma(a, u, p, q);
    return complement ? q : p;
  }
  if (b * x <= 1.0L && x <= 0.95L) {
    const long double t = powerSeries(a, b, x);
    return complement ? 1.0L - t : t;
  }
  if (a * xc <= 1.0L && xc <= 0.95L) {
    const long double t = powerSeries(b, a, xc);   // 1 - I_x(a, b)
    return complement ? t : 1.0L - t;
  }
  bool swapped = false;
  if (x > a / (a + b)) {
    swapped = true;
    std::swap(a, b);
    std::swap(x, xc);
  }
  long double t;
  if (swapped && b * x <= 1.0L && x <= 0.95L) {
    t = powerSeries(a, b, x);
  } else {
    bool converged = true;
    const long double yv = x * (a + b - 2.0L) - (a - 1.0L);
    long double w;
    if (yv < 0.0L)
      w = fraction1(a, b, x, &converged);
    else
      w = fraction2(a, b, x / xc, &converged) / xc;
    if (!converged) SetMathError(kMathPrecision);
    if (w <= 0.0L) {
      t = 0.0L;
    } else {
      const long double e = logBetaPrefix(a, b, x, xc) + std::log(w / a);
      t = e < -11390.0L ? 0.0L : std::exp(e);
    }
  }
  if (t > 1.0L) t = 1.0L;
  // t is I_x(a, b) of the (possibly swapped) problem.
  if (swapped != complement) return 1.0L - t;
  return t;
}

double clampUnit(long double v) {
  if (!(v > 0.0L)) return 0.0;
  if (v >= 1.0L) return 1.0;
  return static_cast<double>(v);
}

}  // namespace

namespace znum {

namespace {
long double logBetaUncached(long double a, long double b);
}

// ln B(a, b); the inverse functions and the series ask for the same pair
// several times in a row, so the last pair is remembered.
long double logBeta(long double a, long double b) {
  thread_local long double last_a = -1, last_b = -1, last_v = 0;
  if (a == last_a && b == last_b) return last_v;
  const long double v = logBetaUncached(a, b);
  last_a = a;
  last_b = b;
  last_v = v;
  return v;
}

namespace {
long double logBetaUncached(long double a, long double b) {
  if (a < b) std::swap(a, b);   // a >= b
  if (a < 10.0L) return logGammaL(a) + logGammaL(b) - logGammaL(a + b);
  const long double s = a + b;
  if (b < 10.0L) {
    // ln Gamma(a) - ln Gamma(a + b) by Stirling's series, no cancellation.
    const long double d = -(a - 0.5L) * std::log1p(b / a) - b * std::log(s) + b +
                          stirlingCorrection(a) - stirlingCorrection(s);
    return logGammaL(b) + d;
  }
  return LS2PI - (a - 0.5L) * std::log1p(b / a) - (b - 0.5L) * std::log1p(a / b) -
         0.5L * std::log(s) + stirlingCorrection(a) + stirlingCorrection(b) -
         stirlingCorrection(s);
}
}  // namespace

}  // namespace znum

long double RegularizedIncompleteBetaXY(long double a, long double b, long double x,
                                        long double y) {
  if (std::isnan(a) || std::isnan(b) || std::isnan(x) || std::isnan(y) || a <= 0 || b <= 0 ||
      x < 0)
    return MathErrorDefault(kMathDomain, "", 0.0);
  if (x > 1) return MathErrorDefault(kMathDomain, "", 1.0);
  // x may round to 1 while y = 1 - x is still positive (a tiny t or F):
  // y then carries the value, so only y decides the upper end.
  if (x == 0) return 0.0L;
  if (y <= 0) return 1.0L;
  if (std::isinf(a)) return 0.0L;
  if (std::isinf(b)) return 1.0L;
  return ibetaCore(a, b, x, y, false);
}

long double RegularizedIncompleteBetaComplementXY(long double a, long double b, long double x,
                                                  long double y) {
  if (std::isnan(a) || std::isnan(b) || std::isnan(x) || std::isnan(y) || a <= 0 || b <= 0 ||
      x < 0)
    return MathErrorDefault(kMathDomain, "", 1.0);
  if (x > 1) return MathErrorDefault(kMathDomain, "", 0.0);
  if (x == 0) return 1.0L;
  if (y <= 0) return 0.0L;
  if (std::isinf(a)) return 1.0L;
  if (std::isinf(b)) return 0.0L;
  return ibetaCore(a, b, x, y, true);
}

double RegularizedIncompleteBeta(double a, double b, double x) {
  SetMathError(kMathOk);
  return clampUnit(RegularizedIncompleteBetaXY(a, b, x, 1.0L - static_cast<long double>(x)));
}

double BetaPowerSeries(double a, double b, double x) {
  if (!(a > 0) || !(b > 0) || !(x > 0) || x >= 1 || std::isinf(a) || std::isinf(b))
    return MathErrorDefault(kMathDomain, "", 0.0);
  return clampUnit(powerSeries(a, b, x));
}

double BetaContinuedFraction1(double a, double b, double x) {
  if (!(a > 0) || !(b > 0) || !(x > 0) || x >= 1 || std::isinf(a) || std::isinf(b))
    return MathErrorDefault(kMathDomain, "", 0.0);
  bool ok = true;
  const long double v = fraction1(a, b, x, &ok);
  if (!ok) SetMathError(kMathPrecision);
  return std::isfinite(static_cast<double>(v)) ? static_cast<double>(v) : 0.0;
}

double BetaContinuedFraction2(double a, double b, double x) {
  if (!(a > 0) || !(b > 0) || !(x > 0) || x >= 1 || std::isinf(a) || std::isinf(b))
    return MathErrorDefault(kMathDomain, "", 0.0);
  bool ok = true;
  const long double xl = x;
  const long double v = fraction2(a, b, xl / (1.0L - xl), &ok);
  if (!ok) SetMathError(kMathPrecision);
  return std::isfinite(static_cast<double>(v)) ? static_cast<double>(v) : 0.0;
}
