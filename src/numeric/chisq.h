#pragma once
// Chi-square upper tail probability P(X >= x) for X ~ chi-square(k), from the
// regularized upper incomplete gamma Q(k/2, x/2), accurate to about 1e-15
// relative. x <= 0 gives 1; k < 1 or a NaN x give 1 as well; +inf gives 0.
long double ChiSquareUpperTail(int k, long double x);
// The series S = 1 + sum_j x^j / ((k + 2)(k + 4)...(k + 2j)) with x = z^2,
// summed to full long double precision (a relative stopping rule, so small
// x keep all their digits), so that (x/2)^(k/2) S e^(-x/2) / Gamma(k/2 + 1)
// is the lower tail P(k/2, x/2). k < 0 or a NaN argument gives 1; a sum
// beyond the long double range gives the largest long double.
long double ChiSquareSeries(long double z, long double k);
// ln Gamma(x) for x > 0, to full long double precision (the four-term
// Stirling series is not used: its error of 2e-5 at 1.5 would bias the
// tails). x <= 0 or NaN gives 0, +inf gives the largest long double.
long double LogGammaApprox(long double x);
