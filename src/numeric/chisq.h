#pragma once
// Chi-square upper tail probability P(X >= x) for X ~ chi-square(k), from the
// regularized upper incomplete gamma Q(k/2, x/2), accurate to about 1e-15
// relative. x <= 0 gives 1; k < 1 or a NaN x give 1 as well; +inf gives 0.
long double ChiSquareUpperTail(int k, long double x);
