// Distribution functions and their inverses.
#include "numeric/distrib.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numeric/incbeta.h"
#include "numeric/special.h"
#include "numeric/special_detail.h"

namespace {

double clampResult(long double v) {
  if (std::isnan(v)) return 0.0;
  if (v > MAXNUM) return MAXNUM;
  if (v < -MAXNUM) return -MAXNUM;
  const double d = static_cast<double>(v);
  return d == 0.0 ? 0.0 : d;
}

double clampUnit(long double v) {
  if (!(v > 0.0L)) return 0.0;
  if (v >= 1.0L) return 1.0;
  return static_cast<double>(v);
}

constexpr long double kInvSqrt2 = 0.70710678118654752440084436210484904L;
constexpr long double kSqrt2Pi = 2.50662827463100050241576528481104525L;
constexpr long double kSqrtPiOver2 = 1.25331413731550025120788264240552263L;

// Upper normal tail Q(z) = P(Z > z).
long double normalUpper(long double z) { return 0.5L * std::erfc(z * kInvSqrt2); }
long double normalDensity(long double z) { return std::exp(-0.5L * z * z) / kSqrt2Pi; }

// z >= 0 with Q(z) = q, 0 < q < 0.5 (max_steps Halley steps; one step gives
// about 1e-10, two give full precision).
long double normalUpperQuantile(long double q, int max_steps = 8) {
  // Starting value (Abramowitz and Stegun 26.2.23), then Halley steps.
  const long double t = std::sqrt(-2.0L * std::log(q));
  long double z = t - (2.515517L + 0.802853L * t + 0.010328L * t * t) /
                          (1.0L + 1.432788L * t + 0.189269L * t * t + 0.001308L * t * t * t);
  if (z < 0) z = 0;
  for (int i = 0; i < max_steps; ++i) {
    const long double u = (normalUpper(z) - q) / normalDensity(z);
    const long double step = u / (1.0L - 0.5L * z * u);
    z += step;
    if (std::fabs(step) <= 1e-18L * std::fabs(z)) break;
  }
  return z;
}

// z with erf(z / sqrt 2) = c, |c| <= 0.5 (the centre of the distribution).
long double normalCentralQuantile(long double c) {
  const long double pi = PI_L;
  long double z = kSqrtPiOver2 * c * (1.0L + pi * c * c / 12.0L + 7.0L * pi * pi * c * c * c * c / 480.0L);
  for (int i = 0; i < 8; ++i) {
    const long double g = std::erf(z * kInvSqrt2) - c;
    const long double w = g / (2.0L * normalDensity(z));
    const long double step = w / (1.0L + 0.5L * z * w);
    z -= step;
    if (std::fabs(step) <= 1e-18L * std::fabs(z)) break;
  }
  return z;
}

// Student t: upper tail U(t) = P(T > t) for t >= 0 and the central
// probability C(t) = P(|T| < t), both without cancellation.
long double studentUpper(long double n, long double t) {
  const long double t2 = t * t;
  return 0.5L * RegularizedIncompleteBetaXY(0.5L * n, 0.5L, n / (n + t2), t2 / (n + t2));
}
long double studentCentral(long double n, long double t) {
  const long double t2 = t * t;
  return RegularizedIncompleteBetaXY(0.5L, 0.5L * n, t2 / (n + t2), n / (n + t2));
}

// Initial t for an upper tail q (Hill's algorithm 396).
long double studentStart(long double n, long double q) {
  const long double P = 2.0L * q;  // two-sided probability
  const long double a = 1.0L / (n - 0.5L);
  const long double b = 48.0L / (a * a);
  long double c = ((20700.0L * a / b - 98.0L) * a - 16.0L) * a + 96.36L;
  const long double d = ((94.5L / (b + c) - 3.0L) / b + 1.0L) * std::sqrt(a * PI_L / 2.0L) * n;
  const long double logdp = std::log(d) + std::log(P);
  long double y = std::exp(2.0L / n * logdp);
  if (y < 1e-30L) return std::sqrt(n) * std::exp(-logdp / n);
  if (y > 0.05L + a) {
    const long double x = -normalUpperQuantile(0.5L * P, 1);  // lower normal quantile
    y = x * x;
    if (n < 5) c += 0.3L * (n - 4.5L) * (x + 0.6L);
    c = (((0.05L * d * x - 5.0L) * x - 7.0L) * x - 2.0L) * x + b + c;
    y = (((((0.4L * y + 6.3L) * y + 36.0L) * y + 94.5L) / c - y - 3.0L) / b + 1.0L) * x;
    y = std::expm1(a * y * y);
  } else {
    y = ((1.0L / (((n + 6.0L) / (n * y) - 0.089L * d - 0.822L) * (n + 2.0L) * 3.0L) +
          0.5L / (n + 4.0L)) * y - 1.0L) * (n + 2.0L) / (n + 1.0L) + 1.0L / y;
  }
  return std::sqrt(n * y);
}

// t >= 0 with P(T > t) = q, 0 < q < 0.5.
long double studentUpperQuantile(long double n, long double q) {
  if (n == 1.0L) {
    // Cauchy. Near the centre 1 - 2q is exact while pi q loses the small
    // distance to pi / 2, so use tan(pi (1 - 2q) / 2) there.
    if (q >= 0.25L) return std::tan(0.5L * PI_L * (1.0L - 2.0L * q));
    return 1.0L / std::tan(PI_L * q);
  }
  if (n == 2.0L) {
    const long double c = 1.0L - 2.0L * q;
    return c / std::sqrt(2.0L * q * (1.0L - q));
  }
  const bool central = q >= 0.25L;
  const long double c = 1.0L - 2.0L * q;  // exact for q >= 0.25
  // ln of the density's constant: 1 / (sqrt(n) B(n/2, 1/2)).
  const long double logk = -0.5L * std::log(n) - znum::logBeta(0.5L * n, 0.5L);
  long double t = studentStart(n, q);
  if (!(t > 0) || !std::isfinite(t)) t = 1.0L;
  long double lo = 0.0L, hi = std::numeric_limits<long double>::infinity();
  for (int i = 0; i < 200; ++i) {
    long double diff;  // (upper tail at t) - q: positive when t is too small
    if (central)
      diff = 0.5L * (c - studentCentral(n, t));
    else
      diff = studentUpper(n, t) - q;
    if (diff == 0.0L) break;
    if (diff > 0) lo = t; else hi = t;
    const long double logpdf = logk - 0.5L * (n + 1.0L) * std::log1p(t * t / n);
    const long double pdf = std::exp(logpdf);
    long double next;
    bool halley = false;
    if (pdf > 0 && std::isfinite(pdf)) {
      const long double u = diff / pdf;
      const long double k = (n + 1.0L) * t / (2.0L * (n + t * t));
      long double den = 1.0L - u * k;
      halley = den > 0.5L;
      next = halley ? t + u / den : t + u;
    } else {
      next = std::numeric_limits<long double>::quiet_NaN();
    }
    if (!(next > lo && next < hi)) {
      // Outside the bracket: bisect (geometrically when the bracket is wide).
      halley = false;
      if (std::isinf(hi)) next = std::max(2.0L * t, lo * 2.0L + 1.0L);
      else if (lo > 0 && hi / lo > 4.0L) next = std::sqrt(lo * hi);
      else if (lo == 0) next = hi / 4.0L;
      else next = 0.5L * (lo + hi);
    }
    const long double step = std::fabs(next - t);
    t = next;
    if (step <= 1e-17L * t) break;
    // Halley's step converges cubically: after a relative step below 1e-6 the
    // error left is far below 1e-16, so no further evaluation is needed.
    if (halley && step <= 1e-6L * t) break;
    if (!std::isinf(hi) && (hi - lo) <= 1e-18L * hi) break;
  }
  return t;
}

// Finishes the solver from a point x (xc = 1 - x) near the root, where
// I = I_x(a, b) is known, without evaluating the incomplete beta again.
// With rho = min(x, xc), the root is x + rho t where
//   integral_0^t E = t0 = (y - I) / (rho f(x)),
// f the beta density and E(t) = f(x + rho t) / f(x)
// = (1 + rho t / x)^(a - 1) (1 - rho t / xc)^(b - 1). The caller passes
// t0 = ((y - I) / I) / k with k = rho f(x) / I, the slope it already has.
// E's power series converges for |t| < 1; its coefficients follow from
// (1 + pa v)(1 - pb v) E' = (q0 + q1 v) E by a three-term recurrence, in the
// scaled variable v = t / |t0| so that they stay in range for any a, b. The
// root of the series is found by Halley's method, accepted only for
// |t| <= 1/2 once three successive terms fall below 1e-17 of the sum (the
// tail beyond is smaller still), and when rounding in the sum cannot move
// the root by more than 1e-16 of rho. Otherwise returns false and leaves
// nx, nxc alone (the caller then evaluates the incomplete beta again).
bool seriesFinish(long double a, long double b, long double x, long double xc, long double t0l,
                  long double& nx, long double& nxc) {
  if (!(std::fabs(t0l) <= 0.4L)) return false;
  if (t0l == 0.0L) {
    nx = x;
    nxc = xc;
    return true;
  }
  const bool lower = x <= 0.5L;
  const double tau = static_cast<double>(std::fabs(t0l));   // |t0|
  const double sigma = t0l > 0 ? 1.0 : -1.0;
  // (rho / x) tau and (rho / xc) tau.
  const double pa = lower ? tau : static_cast<double>(xc / x) * tau;
  const double pb = lower ? static_cast<double>(x / xc) * tau : tau;
  const double am1 = static_cast<double>(a - 1.0L), bm1 = static_cast<double>(b - 1.0L);
  // (1 + pa v)(1 - pb v) E' = (q0 + q1 v) E gives the coefficients d_n of E
  // in v = t / |t0| by a three-term recurrence.
  const double q0 = am1 * pa - bm1 * pb, pd = pa - pb, pp = pa * pb;
  const double apb1 = static_cast<double>(a + b - 1.0L);
  constexpr int kMax = 60;
  double d[kMax + 1];
  d[0] = 1.0;
  d[1] = q0;
  int have = 1;                     // d[0..have] are known
  auto extend = [&]() {
    const int n = have;
    d[n + 1] = ((q0 - pd * n) * d[n] - pp * (apb1 - n) * d[n - 1]) / (n + 1);
    have = n + 1;
  };
  double v = sigma;   // t / tau
  for (int it = 0; it < 12; ++it) {
    // R(v) = sum d_n v^(n+1) / (n + 1) and its first two derivatives.
    double r0 = 0.0, r1 = 0.0, r2 = 0.0, abs0 = 0.0, vn = 1.0, vprev = 0.0;
    int small = 0;
    for (int n = 0;; ++n) {
      if (n > have) {
        if (n > kMax) return false;
        extend();
      }
      const double term = d[n] * vn;
      if (!std::isfinite(term)) return false;
      r1 += term;
      r0 += term * v / (n + 1);
      abs0 += std::fabs(term * v) / (n + 1);
      r2 += n * d[n] * vprev;
      small = std::fabs(term) <= 1e-17 * std::fabs(r1) ? small + 1 : 0;
      if (small == 3) break;
      vprev = vn;
      vn *= v;
    }
    // Rounding in R is about 1e-16 of the sum of its terms' sizes, which
    // moves t by that over R': keep it below 1e-16 of rho.
    if (!(r1 > 0.0) || !(tau * abs0 <= r1)) return false;
    const double g = r0 - sigma;
    double step = g / r1;
    const double den = 1.0 - 0.5 * step * r2 / r1;
    const bool halley = den > 0.5 && den < 2.0;
    if (halley) step /= den;
    v -= step;
    if (!(std::fabs(tau * v) <= 0.5)) return false;
    if (std::fabs(step) <= (halley ? 1e-6 : 1e-9) * std::fabs(v)) {
      const long double u = static_cast<long double>(tau) * v;   // t
      const long double rx = lower ? x + x * u : x + xc * u;
      const long double rxc = lower ? xc - x * u : xc - xc * u;
      if (!(rx > 0.0L && rxc > 0.0L)) return false;
      nx = rx;
      nxc = rxc;
      return true;
    }
  }
  return false;
}

// Derivative-based solver for I_x(a, b) = y with y <= 0.5; returns x and
// its complement 1 - x.
void incbetaSolve(long double a, long double b, long double y, long double& x,
                  long double& xc) {
  const long double lbeta = znum::logBeta(a, b);
  // Starting value.
  if (a >= 1.0L && b >= 1.0L) {
    const long double t = std::sqrt(-2.0L * std::log(y));
    // Upper normal quantile of y (Abramowitz and Stegun 26.2.22).
    long double s = t - (2.30753L + t * 0.27061L) / (1.0L + t * (0.99229L + t * 0.04481L));
    const long double al = (s * s - 3.0L) / 6.0L;
    const long double h = 2.0L / (1.0L / (2.0L * a - 1.0L) + 1.0L / (2.0L * b - 1.0L));
    const long double w = (s * std::sqrt(al + h) / h) -
                          (1.0L / (2.0L * b - 1.0L) - 1.0L / (2.0L * a - 1.0L)) *
                              (al + 5.0L / 6.0L - 2.0L / (3.0L * h));
    const long double e = std::exp(2.0L * w);
    x = a / (a + b * e);
    xc = b * e / (a + b * e);
  } else {
    const long double lna = std::log(a / (a + b)), lnb = std::log(b / (a + b));
    const long double t = std::exp(a * lna) / a, u = std::exp(b * lnb) / b, w = t + u;
    if (y < t / w) {
      x = std::pow(a * w * y, 1.0L / a);
      xc = 1.0L - x;
    } else {
      xc = std::pow(b * w * (1.0L - y), 1.0L / b);
      x = 1.0L - xc;
    }
  }
  if (!(x > 0.0L && x < 1.0L)) { x = 0.5L; xc = 0.5L; }
  // Newton's method on ln I against ln x (x <= 1/2) or ln(1 - x) (x > 1/2):
  // in the tails ln I is nearly linear in those variables, so the steps
  // converge from far away and keep full relative precision in x and in
  // 1 - x. A bracket [lo, hi] (with complements) guards every step.
  const long double lny = std::log(y);
  long double lo = 0.0L, lo_c = 1.0L, hi = 1.0L, hi_c = 0.0L;
  // x_a < x_b, comparing complements where both lie above 1/2.
  auto below = [](long double xa, long double xca, long double xb, long double xcb) {
    if (xa > 0.5L && xb > 0.5L) return xca > xcb;
    return xa < xb;
  };
  // Each step costs one incomplete beta; absurdly large parameters get few.
  const int max_iter = std::max(a, b) > 1e8L ? 12 : 300;
  for (int i = 0; i < max_iter; ++i) {
    const long double I = RegularizedIncompleteBetaXY(a, b, x, xc);
    long double f = I > 0.0L ? std::log(I) - lny : -std::numeric_limits<long double>::infinity();
    if (f == 0.0L) return;
    if (f < 0) { lo = x; lo_c = xc; } else { hi = x; hi_c = xc; }
    long double nx = -1.0L, nxc = -1.0L, step = 1.0L, curv = 0.0L;
    bool halley = false;
    if (std::isfinite(f)) {
      const long double lx = xc < 0.5L ? std::log1p(-xc) : std::log(x);
      const long double lxc = x < 0.5L ? std::log1p(-x) : std::log(xc);
      // ln of d I / dx divided by I.
      const long double lg = (a - 1.0L) * lx + (b - 1.0L) * lxc - lbeta - std::log(I);
      // With s the variable, g = ln I has slope g1 = k (or -k) and
      // curvature g2 = g1 * r; Halley's step is -f / g1 / (1 - f r / (2 g1)).
      const bool lower = x <= 0.5L;
      const long double e = lg + (lower ? lx : lxc);   // ln k
      if (e < 11000.0L && e > -11000.0L) {
        const long double k = std::exp(e);
        // Close to the root: finish with the density's series.
        if (seriesFinish(a, b, x, xc, (y - I) / I / k, x, xc)) return;
        const long double g1 = lower ? k : -k;
        const long double r = lower ? a - (b - 1.0L) * x / xc - k : b - (a - 1.0L) * xc / x + k;
        const long double newton = -f / g1;
        const long double den = 1.0L - f * r / (2.0L * g1);
        halley = den > 0.5L && den < 2.0L;
        step = halley ? newton / den : newton;
        curv = std::fabs(r) + 1.0L;
        if (step < 700.0L) {
          if (lower) {
            nx = x * std::exp(step);
            nxc = 1.0L - nx;
          } else {
            nxc = xc * std::exp(step);
            nx = 1.0L - nxc;
          }
        }
      }
    }
    const bool inside = nx >= 0.0L && nxc >= 0.0L && below(lo, lo_c, nx, nxc) &&
                        below(nx, nxc, hi, hi_c);
    if (!inside) {
      // Outside the bracket: bisect, geometrically in the tails.
      step = 1.0L;
      if (hi <= 0.5L) {
        nx = lo > 0.0L ? std::sqrt(lo * hi) : hi * 1e-30L;
        nxc = 1.0L - nx;
      } else if (lo >= 0.5L) {
        nxc = hi_c > 0.0L ? std::sqrt(lo_c * hi_c) : lo_c * 1e-30L;
        nx = 1.0L - nxc;
      } else {
        nx = 0.5L * (lo + hi);
        nxc = 0.5L * (lo_c + hi_c);
      }
      if (!(below(lo, lo_c, nx, nxc) && below(nx, nxc, hi, hi_c))) return;  // bracket exhausted
    }
    x = nx;
    xc = nxc;
    // Halley's steps converge cubically, Newton's quadratically: the error
    // left after a step of relative size d is about (curv d)^2 d, so these
    // bounds leave it far below the double precision of the result.
    const long double d = std::fabs(step), cd = curv * d;
    if (inside && (d <= 1e-12L || (halley ? d <= 1e-6L && cd <= 1e-6L : cd * d <= 1e-17L)))
      return;
  }
}

double factorialTable[171];
bool factorialTableReady = [] {
  long double f = 1.0L;
  factorialTable[0] = 1.0;
  for (int i = 1; i <= 170; ++i) {
    f *= i;
    factorialTable[i] = static_cast<double>(f);
  }
  return true;
}();

}  // namespace

double NormalTwoTailP(double x) {
  SetMathError(kMathOk);
  if (std::isnan(x)) return MathErrorDefault(kMathDomain, "", 1.0);
  const long double a = std::fabs(static_cast<long double>(x));
  if (a == 0) return 1.0;
  return clampUnit(std::erfc(a * kInvSqrt2));
}

double StudentTwoTailP(int df, double t) {
  SetMathError(kMathOk);
  if (df < 1) return MathErrorDefault(kMathDomain, "", 0.0);
  if (std::isnan(t)) return MathErrorDefault(kMathDomain, "", 1.0);
  if (t == 0) return 1.0;
  if (std::isinf(t)) return 0.0;
  const long double n = df;
  const long double t2 = static_cast<long double>(t) * t;
  return clampUnit(RegularizedIncompleteBetaXY(0.5L * n, 0.5L, n / (n + t2), t2 / (n + t2)));
}

double FUpperTailP(double df1, double df2, double f) {
  SetMathError(kMathOk);
  if (std::isnan(df1) || std::isnan(df2) || std::isnan(f))
    return MathErrorDefault(kMathDomain, "", 1.0);
  if (f == 0) return 1.0;
  if (df1 < 1 || df2 < 1 || f < 0 || std::isinf(df1) || std::isinf(df2))
    return MathErrorDefault(kMathDomain, "", 0.0);
  if (std::isinf(f)) return 0.0;
  const long double m = df1, n = df2, v = static_cast<long double>(f) * m;
  return clampUnit(RegularizedIncompleteBetaXY(0.5L * n, 0.5L * m, n / (n + v), v / (n + v)));
}

double InverseNormal(double p) {
  SetMathError(kMathOk);
  if (std::isnan(p)) return MathErrorDefault(kMathDomain, "", 0.0);
  if (p <= 0) return MathErrorDefault(kMathDomain, "", -MAXNUM);
  if (p >= 1) return MathErrorDefault(kMathDomain, "", MAXNUM);
  if (p == 0.5) return 0.0;
  if (p > 0.25 && p < 0.75) {
    const long double c = 2.0L * (static_cast<long double>(p) - 0.5L);
    return clampResult(normalCentralQuantile(c));
  }
  if (p < 0.5) return clampResult(-normalUpperQuantile(p));
  return clampResult(normalUpperQuantile(1.0L - static_cast<long double>(p)));
}

double InverseStudentT(int df, double p) {
  SetMathError(kMathOk);
  if (std::isnan(p) || df < 1 || p < 0 || p > 1) return MathErrorDefault(kMathDomain, "", 0.0);
  if (p == 0.5) return 0.0;
  if (p == 0) return -MAXNUM;
  if (p == 1) return MAXNUM;
  const long double q = p < 0.5 ? static_cast<long double>(p) : 1.0L - static_cast<long double>(p);
  const long double t = studentUpperQuantile(static_cast<long double>(df), q);
  if (std::isnan(t)) return 0.0;
  return clampResult(p < 0.5 ? -t : t);
}

double InverseIncompleteBeta(double a, double b, double y) {
  SetMathError(kMathOk);
  if (std::isnan(a) || std::isnan(b) || std::isnan(y) || !(a > 0) || !(b > 0) ||
      std::isinf(a) || std::isinf(b))
    return MathErrorDefault(kMathDomain, "", 0.0);
  if (y <= 0) return 0.0;
  if (y >= 1) return 1.0;
  long double x, xc;
  if (y <= 0.5) {
    incbetaSolve(a, b, y, x, xc);
    return clampUnit(x);
  }
  incbetaSolve(b, a, 1.0L - static_cast<long double>(y), xc, x);
  return clampUnit(x);
}

double HyperbolicTan(double x) {
  SetMathError(kMathOk);
  if (std::isnan(x)) return MathErrorDefault(kMathDomain, "", 0.0);
  if (x > MAXLOG) return MathErrorDefault(kMathOverflow, "", 1.0);
  if (x < MINLOG) return MathErrorDefault(kMathOverflow, "", -1.0);
  return clampResult(std::tanh(static_cast<long double>(x)));
}

double InverseHyperbolicTan(double x) {
  SetMathError(kMathOk);
  if (std::isnan(x)) return MathErrorDefault(kMathDomain, "", 0.0);
  if (x < -1 || x > 1) return MathErrorDefault(kMathDomain, "", SignOf(x) * MAXNUM);
  if (x == -1) return MathErrorDefault(kMathSingularity, "", -MAXNUM);
  if (x == 1) return MathErrorDefault(kMathSingularity, "", MAXNUM);
  return clampResult(std::atanh(static_cast<long double>(x)));
}

double Factorial(int n) {
  SetMathError(kMathOk);
  if (n < 0) return MathErrorDefault(kMathDomain, "", 1.0);
  if (n > 170) return MathErrorDefault(kMathOverflow, "", MAXNUM);
  return factorialTable[n];
}

long double LogFactorial(int n) {
  if (n < 0) return MathErrorDefault(kMathDomain, "", 0.0);
  return znum::logGammaL(n + 1.0L);
}

long double BinomialProbability(int n, int k, long double p) {
  SetMathError(kMathOk);
  if (std::isnan(p) || n < 0 || k < 0 || k > n || p < 0 || p > 1)
    return MathErrorDefault(kMathDomain, "", 0.0);
  if (p == 0) return k == 0 ? 1.0L : 0.0L;
  if (p == 1) return k == n ? 1.0L : 0.0L;
  if (n == 0) return 1.0L;
  const long double nn = n, kk = k;
  long double logc;
  if (k == 0 || k == n) logc = 0.0L;
  else logc = -std::log(nn + 1.0L) - znum::logBeta(kk + 1.0L, nn - kk + 1.0L);
  const long double e = logc + (k > 0 ? kk * std::log(p) : 0.0L) +
                        (n - k > 0 ? (nn - kk) * std::log1p(-p) : 0.0L);
  if (e < -11390.0L) return 0.0L;
  const long double r = std::exp(e);
  return r > 1.0L ? 1.0L : r;
}
