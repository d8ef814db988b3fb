#include "numeric/chisq.h"

#include <cmath>

#include "numeric/special_detail.h"

long double ChiSquareUpperTail(int k, long double x) {
  if (std::isnan(x) || k < 1 || x <= 0.0L) return 1.0L;
  if (std::isinf(x)) return 0.0L;
  long double p, q;
  znum::incompleteGamma(0.5L * k, 0.5L * x, p, q);
  if (!(q > 0.0L)) return 0.0L;
  return q > 1.0L ? 1.0L : q;
}
