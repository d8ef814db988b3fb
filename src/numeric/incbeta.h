#pragma once
// Regularized incomplete beta function I_x(a, b) and its pieces.
// See special.h for the library's conventions (status, defaults, no NaN).

// I_x(a, b). a <= 0, b <= 0, x < 0 or NaN -> 0 (status 1); x > 1 -> 1
// (status 1); x = 0 -> 0; x = 1 -> 1. Accurate to about 1e-14 relative for
// any a, b up to 1e7.
double RegularizedIncompleteBeta(double a, double b, double x);
// The same with x and y = 1 - x given separately (y carries full precision
// when x is close to 1). Requires x + y == 1 up to rounding.
long double RegularizedIncompleteBetaXY(long double a, long double b,
                                        long double x, long double y);
// Complement 1 - I_x(a, b) computed without cancellation (same arguments).
long double RegularizedIncompleteBetaComplementXY(long double a, long double b,
                                                  long double x, long double y);
// I_x(a, b) by the power series (meant for small b*x, x <= 0.95).
double BetaPowerSeries(double a, double b, double x);
// The two continued-fraction expansions of the incomplete beta (the value of
// the fraction only, without the x^a (1-x)^b / (a B(a,b)) factor). Fraction 2
// uses the argument z = x / (1 - x). They stop on an exact zero denominator
// test, never earlier; running out of iterations sets status 6.
double BetaContinuedFraction1(double a, double b, double x);
double BetaContinuedFraction2(double a, double b, double x);
