#pragma once
// Random variates for the random-sample page. One MT19937 generator per
// thread; seed it with RandomSeed for a repeatable sequence. Uniforms have
// full 53-bit resolution.
#include <cstdint>
#include <random>

void RandomSeed(std::uint32_t seed);
std::mt19937& RandomEngine();
// Uniform on [0, 1), 53 random bits.
double RandomUniform();
// Uniform on (0, 1), never 0.
double RandomUniformPositive();
// Integer draw in 0..n-1 (upper 32 bits of draw * n); n <= 0 -> 0.
int RandomInt(int n);
// Normal variate by the polar method.
double RandomNormal(double mean, double sd);

// Invalid parameters (listed per routine) give a quiet NaN, as the page that
// calls these checks its inputs before; every other result is finite.
// location - scale * ln U. scale = 0 or a NaN/infinite argument -> NaN.
double RandomExponential(double location, double scale);
// location + scale * X, X gamma of the given shape (shape 1: exponential,
// < 1: Ahrens-Dieter, > 1: Cheng). shape <= 0 or a non-finite argument -> NaN.
double RandomGamma(double location, double scale, double shape);
// Poisson variate; lambda <= 0 or NaN -> 0; exact for every lambda (no
// early end); lambda above 1e15 gives INT_MAX and results are capped there.
int RandomPoisson(double lambda);
// Student t with df degrees of freedom; df < 1 -> NaN.
double RandomStudentT(int df);
// Chi-square (gamma of shape df/2, scale 2); df < 1 -> NaN.
double RandomChiSquare(int df);
// F (chi2(df1)/df1) / (chi2(df2)/df2); df1 < 1 or df2 < 1 -> NaN.
double RandomF(int df1, int df2);
