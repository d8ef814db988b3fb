// Geometric and harmonic means of a column.
#include "analyses/measurement/means.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace meas {

bool geometricMean(const std::vector<double>& v, long double& g) {
  if (v.empty()) return false;
  // Four products of mantissas (independent, so that the multiplications
  // overlap), each brought back near 1 every 512 factors or so, and the sum
  // of the binary exponents.  Every product rounds by at most 2^-64
  // relatively: ln of the whole product is off by at most n 2^-64, its mean
  // by 2^-64.
  long double m0 = 1.0L, m1 = 1.0L, m2 = 1.0L, m3 = 1.0L;
  long long e2 = 0;
  const size_t n = v.size();
  constexpr uint64_t kMant = 0x000FFFFFFFFFFFFFULL, kHalf = 0x3FE0000000000000ULL;
  constexpr uint64_t kMinNormal = 0x0010000000000000ULL, kInf = 0x7FF0000000000000ULL;
  size_t i = 0;
  while (i < n) {
    const size_t end = std::min(n, i + 4 * 512);
    while (i < end) {
      while (i + 4 <= end) {
        uint64_t u[4];
        std::memcpy(u, &v[i], sizeof u);
        // positive normal numbers: bits in [kMinNormal, kInf)
        bool normal = true;
        for (uint64_t x : u) normal &= x - kMinNormal < kInf - kMinNormal;
        if (!normal) break;
        e2 += static_cast<long long>((u[0] >> 52) + (u[1] >> 52) + (u[2] >> 52) + (u[3] >> 52)) -
              4 * 1022;
        double f[4];
        for (int l = 0; l < 4; ++l) {
          const uint64_t w = (u[l] & kMant) | kHalf;
          std::memcpy(&f[l], &w, sizeof w);
        }
        m0 *= f[0];
        m1 *= f[1];
        m2 *= f[2];
        m3 *= f[3];
        i += 4;
      }
      // the last values of the block, or four with a subnormal or a value
      // that fails, one at a time (m0 takes at most 2,048 factors a block)
      for (const size_t stop = std::min(i + 4, end); i < stop; ++i) {
        const double x = v[i];
        if (!(x > 0) || std::isinf(x)) return false;
        int e = 0;
        m0 *= std::frexp(x, &e);   // x = f 2^e, f in [0.5, 1)
        e2 += e;
      }
    }
    int em = 0;
    m0 = std::frexp(m0, &em);
    e2 += em;
    m1 = std::frexp(m1, &em);
    e2 += em;
    m2 = std::frexp(m2, &em);
    e2 += em;
    m3 = std::frexp(m3, &em);
    e2 += em;
  }
  int em = 0;
  const long double prod = std::frexp((m0 * m1) * (m2 * m3), &em);
  e2 += em;
  const long double lnp = std::log(prod) + static_cast<long double>(e2) * 0.693147180559945309417232121458176568L;
  g = std::exp(lnp / static_cast<long double>(n));
  return true;
}

bool harmonicMean(const std::vector<double>& v, long double& h) {
  if (v.empty()) return false;
  long double s = 0.0L, a = 0.0L;
  for (double x : v) {
    if (x == 0 || !std::isfinite(x)) return false;
    const long double r = 1.0L / static_cast<long double>(x);
    s += r;
    a += std::fabs(r);
  }
  const long double n = static_cast<long double>(v.size());
  // Each reciprocal carries the relative error of its value's binary form
  // (at most one double epsilon), the sum adds a little more.
  if (!std::isfinite(s) || std::fabs(s) <= n * DBL_EPSILON * a) return false;
  h = n / s;
  return true;
}

bool harmonicMean(const SortedRuns& runs, long double& h) {
  if (runs.n == 0) return false;
  long double s = 0.0L, a = 0.0L;
  for (size_t b = 0; b < runs.value.size(); ++b) {
    const double x = runs.value[b];
    if (x == 0 || !std::isfinite(x)) return false;
    const long double r = static_cast<long double>(runs.count[b]) / static_cast<long double>(x);
    s += r;
    a += std::fabs(r);
  }
  const long double n = static_cast<long double>(runs.n);
  // as harmonicMean of the values
  if (!std::isfinite(s) || std::fabs(s) <= n * DBL_EPSILON * a) return false;
  h = n / s;
  return true;
}

}  // namespace meas
