#pragma once

// Tail probabilities of the reference distributions of the agreement's tests. Each is NaN for an
// argument that is NaN or outside the distribution's domain.
namespace agreement {

// Two-sided p-value of a standard normal statistic: P(|Z| >= |z|).
double normalTwoSidedP(double z);

// Upper tail of the chi-square distribution with df > 0 degrees of freedom: P(X >= x).
double chiSquareSurvival(double x, double df);

// Two-sided p-value of Student's t with df > 0 degrees of freedom: P(|T| >= |t|).
double studentTwoSidedP(double t, double df);

// The regularized incomplete gamma functions P(a, x) and Q(a, x) = 1 - P(a, x), a > 0, x >= 0.
double regularizedGammaP(double a, double x);
double regularizedGammaQ(double a, double x);

// The regularized incomplete beta function I_x(a, b), a, b > 0, 0 <= x <= 1. y is 1 - x, given
// separately so that a caller who knows it exactly loses no digits near x = 1.
double regularizedBeta(double a, double b, double x, double y);

} // namespace agreement
