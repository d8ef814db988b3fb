#pragma once
// Distribution functions and their inverses (P values and quantiles).
// See special.h for the library's conventions (status, defaults, no NaN).

// P(|Z| >= |x|), Z standard normal. x = 0 -> 1; NaN -> 1 (status 1); +-inf -> 0.
double NormalTwoTailP(double x);
// P(|T| >= |t|), T Student with df degrees of freedom. df < 1 -> 0
// (status 1); t = 0 -> 1; NaN t -> 1 (status 1); +-inf -> 0.
double StudentTwoTailP(int df, double t);
// P(F >= f), F with df1 and df2 degrees of freedom (whole numbers).
// f = 0 -> 1 (a regression with no relationship); df1 < 1, df2 < 1, f < 0
// -> 0 (status 1); NaN argument -> 1 (status 1); f = +inf -> 0.
double FUpperTailP(double df1, double df2, double f);
// t with P(T <= t) = p. df < 1, p < 0, p > 1 or NaN -> 0 (status 1);
// p = 0.5 -> 0; p = 0 -> -MAXNUM; p = 1 -> +MAXNUM. Never NaN.
double InverseStudentT(int df, double p);
// x in [0, 1] with I_x(a, b) = y. y <= 0 -> 0; y >= 1 -> 1; a <= 0, b <= 0
// or NaN -> 0 (status 1). Accurate to about 1e-14 relative.
double InverseIncompleteBeta(double a, double b, double y);
// z with P(Z <= z) = p. p <= 0 -> -MAXNUM and p >= 1 -> +MAXNUM (status 1);
// NaN -> 0 (status 1).
double InverseNormal(double p);
// tanh x; |x| beyond the hyperbolic range -> +-1 (status 3); NaN -> 0 (status 1).
double HyperbolicTan(double x);
// artanh x. |x| > 1 -> SignOf(x)*MAXNUM (status 1); x = -1 -> -MAXNUM and
// x = 1 -> +MAXNUM (status 2); NaN -> 0 (status 1).
double InverseHyperbolicTan(double x);
// n!. n < 0 -> 1 (status 1); n > 170 -> MAXNUM (status 3).
double Factorial(int n);
// ln(n!) for n >= 0 (exact table/log-gamma); n < 0 -> 0 (status 1).
long double LogFactorial(int n);
// C(n, k) p^k (1 - p)^(n - k), computed through log-gamma so that n up to
// 1e6 and beyond is right. 0^0 = 1 (k = 0 with p = 0 gives 1). k < 0,
// k > n, p outside [0, 1] or NaN -> 0 (status 1).
long double BinomialProbability(int n, int k, long double p);
