#pragma once
// Internal helpers of the numerical library (long double kernels).
namespace znum {
long double logGammaL(long double x);            // ln|Gamma(x)|
long double stirlingCorrection(long double z);   // Stirling remainder, z >= 10
long double log1pmx(long double m);              // log1p(m) - m
long double gammaPrefix(long double a, long double x);  // x^a e^-x / Gamma(a)
void incompleteGamma(long double a, long double x, long double& p, long double& q);
long double logBeta(long double a, long double b);      // ln B(a, b)
}  // namespace znum
