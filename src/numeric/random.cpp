// Random variates from a seedable MT19937 with full-resolution uniforms.
#include "numeric/random.h"

#include <climits>
#include <cmath>
#include <limits>

#include "numeric/special_detail.h"

namespace {
// Draws variates by transforming the output of one generator per thread. RandomUniform combines
// two engine outputs, and RandomUniformPositive filters out 0 for code that takes logarithms. The
// gamma sampler feeds chi-square, which feeds Student t and F. Rejection loops use a varying
// number of draws, so reordering calls changes a seeded sequence. RandomSeed affects the calling
// thread alone; an unseeded thread starts from 5489.
thread_local std::mt19937 g_engine(5489u);
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kE = 2.718281828459045;
constexpr double kLn4 = 1.3862943611198906;
constexpr double kOnePlusLn45 = 2.504077396776274;

double gammaShape(double a) {
  // a < 1: Ahrens and Dieter's rejection method.
  if (a < 1.0) {
    // Total weight of an envelope that is x^(a-1) below 1 and e^-x above. For a = 0.5 it is about
    // 1.184, so p <= 1 picks the lower part about 84 percent of the time.
    const double b = 1.0 + a / kE;
    for (;;) {
      const double p = b * RandomUniformPositive();
      if (p > 1.0) {
        const double x = -std::log((b - p) / a);
        if (RandomUniformPositive() <= std::pow(x, a - 1.0)) return x;
      } else {
        const double x = std::pow(p, 1.0 / a);
        if (RandomUniformPositive() <= std::exp(-x)) return x;
      }
    }
  }
  // a > 1: Cheng's rejection method.
  const double d = 1.0 / std::sqrt(2.0 * a - 1.0);
  const double c1 = a - kLn4;
  const double c2 = a + std::sqrt(2.0 * a - 1.0);
  for (;;) {
    const double u1 = RandomUniformPositive();
    const double u2 = RandomUniformPositive();
    const double v = d * std::log(u1 / (1.0 - u1));
    const double x = a * std::exp(v);
    const double z = u1 * u1 * u2;
    const double r = c1 + c2 * v - x;
    // The first test implies the second, because ln z <= 4.5 z - (1 + ln 4.5); it just saves a
    // logarithm.
    if (r + kOnePlusLn45 - 4.5 * z >= 0.0 || r >= std::log(z)) return x;
  }
}

// Poisson by transformed rejection (Hoermann's PTRS), lambda >= 10.
long long poissonLarge(double lam) {
  const double slam = std::sqrt(lam);
  const double loglam = std::log(lam);
  const double b = 0.931 + 2.53 * slam;
  const double a = -0.059 + 0.02483 * b;
  const double invalpha = 1.1239 + 1.1328 / (b - 3.4);
  const double vr = 0.9277 - 3.6224 / (b - 2.0);
  for (;;) {
    const double u = RandomUniform() - 0.5;
    const double v = RandomUniformPositive();
    // Distance from u to the nearer end of its range. At u = -0.5 it is 0 and kd becomes minus
    // infinity, which the kd < 0 test rejects.
    const double us = 0.5 - std::fabs(u);
    const double kd = std::floor((2.0 * a / us + b) * u + lam + 0.43);
    if (us >= 0.07 && v <= vr) return static_cast<long long>(kd);
    if (kd < 0.0 || (us < 0.013 && v > us)) continue;
    const double lhs = std::log(v) + std::log(invalpha) - std::log(a / (us * us) + b);
    const double rhs = -lam + kd * loglam - static_cast<double>(znum::logGammaL(kd + 1.0L));
    if (lhs <= rhs) return static_cast<long long>(kd);
  }
}
}  // namespace

void RandomSeed(std::uint32_t seed) { g_engine.seed(seed); }

std::mt19937& RandomEngine() { return g_engine; }

double RandomUniform() {
  const std::uint64_t hi = g_engine() >> 5;  // 27 bits
  const std::uint64_t lo = g_engine() >> 6;  // 26 bits
  return static_cast<double>((hi << 26) | lo) * (1.0 / 9007199254740992.0);
}

double RandomUniformPositive() {
  for (int i = 0; i < 64; ++i) {
    const double u = RandomUniform();
    if (u > 0.0) return u;
  }
  return 1.0 / 9007199254740992.0;
}

int RandomInt(int n) {
  if (n <= 0) return 0;
  // With n = 6, a draw of 2^31 gives 3 and the largest draw gives 5. The product of two 32-bit
  // values fits in 64 bits.
  return static_cast<int>((static_cast<std::uint64_t>(g_engine()) * static_cast<std::uint64_t>(n)) >> 32);
}

double RandomNormal(double mean, double sd) {
  double u, s;
  do {
    u = 2.0 * RandomUniform() - 1.0;
    const double v = 2.0 * RandomUniform() - 1.0;
    // The point must lie inside the unit circle but not at its centre, where the logarithm and the
    // division by s would fail.
    s = u * u + v * v;
  } while (s >= 1.0 || s == 0.0);
  return std::sqrt(-2.0 * std::log(s) / s) * u * sd + mean;
}

double RandomExponential(double location, double scale) {
  if (scale == 0.0 || !std::isfinite(scale) || !std::isfinite(location)) return kNaN;
  return location - scale * std::log(RandomUniformPositive());
}

double RandomGamma(double location, double scale, double shape) {
  if (!(shape > 0.0) || !std::isfinite(shape) || !std::isfinite(scale) || !std::isfinite(location))
    return kNaN;
  if (shape == 1.0) return RandomExponential(location, scale);
  const double r = location + scale * gammaShape(shape);
  return std::isfinite(r) ? r : kNaN;
}

int RandomPoisson(double lambda) {
  if (!(lambda > 0.0)) return 0;
  if (lambda > 1e15) return INT_MAX;
  if (lambda < 10.0) {
    // Uniforms are multiplied until the product falls to e^-lambda. For lambda = 1 the limit is
    // 0.368; draws of 0.8, 0.6 and 0.5 give 0.8, 0.48 and 0.24, so k is 3 and the result 2.
    const double limit = std::exp(-lambda);
    double p = 1.0;
    int k = 0;
    do {
      ++k;
      p *= RandomUniform();
    } while (p > limit);
    return k - 1;
  }
  const long long k = poissonLarge(lambda);
  return k > INT_MAX ? INT_MAX : static_cast<int>(k);
}

double RandomChiSquare(int df) {
  if (df < 1) return kNaN;
  return RandomGamma(0.0, 2.0, df * 0.5);
}

double RandomStudentT(int df) {
  if (df < 1) return kNaN;
  double q;
  do q = RandomChiSquare(df); while (!(q > 0.0));
  const double z = RandomNormal(0.0, 1.0);
  return z / std::sqrt(q / df);
}

double RandomF(int df1, int df2) {
  if (df1 < 1 || df2 < 1) return kNaN;
  const double c1 = RandomChiSquare(df1);
  double c2;
  // Redrawn until positive because it is the denominator; c1 may be 0.
  do c2 = RandomChiSquare(df2); while (!(c2 > 0.0));
  return (c1 / df1) / (c2 / df2);
}
