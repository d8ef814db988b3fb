/*
 * Computes the chi-square upper tail through the incomplete gamma function, sums a related
 * lower-tail series term by term, and takes ln Gamma from a shared routine; NaN and out-of-range
 * arguments get fixed results before any computing.
 */
#include "numeric/chisq.h"

#include <cmath>
#include <limits>

#include "numeric/special_detail.h"

long double ChiSquareUpperTail(int k, long double x) {
  if (std::isnan(x) || k < 1 || x <= 0.0L) return 1.0L;
  if (std::isinf(x)) return 0.0L;
  long double p, q;
  znum::incompleteGamma(0.5L * k, 0.5L * x, p, q);
  if (!(q > 0.0L)) return 0.0L;
  return q > 1.0L ? 1.0L : q;
}

long double ChiSquareSeries(long double z, long double k) {
  constexpr long double kMax = std::numeric_limits<long double>::max();
  if (std::isnan(z) || std::isnan(k) || k < 0.0L) return 1.0L;
  const long double x = z * z;
  if (std::isinf(x)) return kMax;
  long double s = 1.0L, t = 1.0L;
  // The terms grow until k + 2j passes x, then fall geometrically.
  const long double limit = 1000.0L + x;
  for (long double j = 1.0L; j <= limit; j += 1.0L) {
    // Builds each term from the one before: x = 2 and k = 2 give 0.5, then 2 * 0.5 / 6 = 0.1667.
    t = x * t / (k + 2.0L * j);
    s += t;
    if (s > kMax / 2) return kMax;
    if (k + 2.0L * j > x && t <= 1e-21L * s) break;
  }
  return s;
}

long double LogGammaApprox(long double x) {
  if (std::isnan(x) || x <= 0.0L) return 0.0L;
  if (std::isinf(x)) return std::numeric_limits<long double>::max();
  return znum::logGammaL(x);
}
