#include "numeric/chisq.h"

#include <cmath>

namespace {
// Regularized upper incomplete gamma Q(a, x), series for x < a + 1 and
// Lentz continued fraction otherwise, in extended precision.
long double upperGammaQ(long double a, long double x) {
  const long double eps = 1e-19L;
  const long double lga = std::lgamma(a);
  if (x < a + 1.0L) {
    long double ap = a, sum = 1.0L / a, del = sum;
    for (int n = 0; n < 100000; ++n) {
      ap += 1.0L;
      del *= x / ap;
      sum += del;
      if (std::fabs(del) < std::fabs(sum) * eps) break;
    }
    const long double p = sum * std::exp(-x + a * std::log(x) - lga);
    return 1.0L - p;
  }
  const long double tiny = 1e-4900L;
  long double b = x + 1.0L - a, c = 1.0L / tiny, d = 1.0L / b, h = d;
  for (int i = 1; i < 100000; ++i) {
    const long double an = -i * (i - a);
    b += 2.0L;
    d = an * d + b;
    if (std::fabs(d) < tiny) d = tiny;
    c = b + an / c;
    if (std::fabs(c) < tiny) c = tiny;
    d = 1.0L / d;
    const long double del = d * c;
    h *= del;
    if (std::fabs(del - 1.0L) < eps) break;
  }
  return std::exp(-x + a * std::log(x) - lga) * h;
}
}  // namespace

long double ChiSquareUpperTail(int k, long double x) {
  if (std::isnan(x) || k < 1 || x <= 0.0L) return 1.0L;
  if (std::isinf(x)) return 0.0L;
  return upperGammaQ(k / 2.0L, x / 2.0L);
}
