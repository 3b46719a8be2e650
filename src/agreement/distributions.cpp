/*
 * Reduces test statistics to tail probabilities through incomplete gamma and beta functions. The
 * chi-square tail goes through the gamma pair and Student's t through the beta function, while the
 * normal tail needs only erfc. The public functions filter out NaN, out-of-domain arguments and
 * end points before calling the helpers, which take logarithms and divide without checks. Nothing
 * is kept between calls.
 */
#include "distributions.h"

#include <cmath>
#include <limits>

namespace agreement {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Smaller than the gap between 1 and its neighbouring doubles, so the fraction loops stop early
// only when a step is exactly 1.
constexpr double kEpsilon = 1e-16;
// Keeps a denominator of the modified Lentz method off zero.
constexpr double kTiny = 1e-300;
// Bounds the loops; on reaching it the value so far is returned without any signal.
constexpr int kIterations = 100000;

// P(a, x) by its series, for x < a + 1 (Press et al., Numerical Recipes, 3rd ed., 6.2.5).
double gammaSeries(double a, double x)
{
    // For a = 1, x = 1 the terms are 1, 1/2, 1/6, ..., summing to e - 1; the factor e^-1 below
    // makes that 0.632.
    double term = 1.0 / a;
    double sum = term;
    double ap = a;
    for (int i = 0; i < kIterations; ++i) {
        ap += 1.0;
        term *= x / ap;
        sum += term;
        if (std::fabs(term) < std::fabs(sum) * kEpsilon)
            break;
    }
    // Summed as logarithms because x^a and Gamma(a) would each overflow for large a.
    return sum * std::exp(-x + a * std::log(x) - std::lgamma(a));
}

// Q(a, x) by its continued fraction, for x >= a + 1 (Numerical Recipes 6.2.7, modified Lentz).
double gammaFraction(double a, double x)
{
    double b = x + 1.0 - a;
    // Stands for infinity, so that an / c vanishes in the first round and c becomes b.
    double c = 1.0 / kTiny;
    double d = 1.0 / b;
    double h = d;
    for (int i = 1; i < kIterations; ++i) {
        const double an = -i * (i - a);
        b += 2.0;
        d = an * d + b;
        if (std::fabs(d) < kTiny)
            d = kTiny;
        c = b + an / c;
        if (std::fabs(c) < kTiny)
            c = kTiny;
        d = 1.0 / d;
        const double step = d * c;
        h *= step;
        if (std::fabs(step - 1.0) < kEpsilon)
            break;
    }
    return std::exp(-x + a * std::log(x) - std::lgamma(a)) * h;
}

// The continued fraction of the incomplete beta function (Numerical Recipes 6.4.5, modified Lentz).
double betaFraction(double a, double b, double x)
{
    const double qab = a + b;
    const double qap = a + 1.0;
    const double qam = a - 1.0;
    double c = 1.0;
    double d = 1.0 - qab * x / qap;
    if (std::fabs(d) < kTiny)
        d = kTiny;
    d = 1.0 / d;
    double h = d;
    for (int m = 1; m < kIterations; ++m) {
        const double m2 = 2.0 * m;
        double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
        d = 1.0 + aa * d;
        if (std::fabs(d) < kTiny)
            d = kTiny;
        c = 1.0 + aa / c;
        if (std::fabs(c) < kTiny)
            c = kTiny;
        d = 1.0 / d;
        h *= d * c;
        // Each round applies two coefficients, and convergence is judged after this second one.
        aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
        d = 1.0 + aa * d;
        if (std::fabs(d) < kTiny)
            d = kTiny;
        c = 1.0 + aa / c;
        if (std::fabs(c) < kTiny)
            c = kTiny;
        d = 1.0 / d;
        const double step = d * c;
        h *= step;
        if (std::fabs(step - 1.0) < kEpsilon)
            break;
    }
    return h;
}

} // namespace

double regularizedGammaP(double a, double x)
{
    if (std::isnan(a) || std::isnan(x) || a <= 0.0 || x < 0.0)
        return kNaN;
    if (x == 0.0)
        return 0.0;
    if (std::isinf(x))
        return 1.0;
    return x < a + 1.0 ? gammaSeries(a, x) : 1.0 - gammaFraction(a, x);
}

double regularizedGammaQ(double a, double x)
{
    if (std::isnan(a) || std::isnan(x) || a <= 0.0 || x < 0.0)
        return kNaN;
    if (x == 0.0)
        return 1.0;
    if (std::isinf(x))
        return 0.0;
    // For large x the small tail comes straight from the fraction; forming it as 1 - P would
    // cancel its digits.
    return x < a + 1.0 ? 1.0 - gammaSeries(a, x) : gammaFraction(a, x);
}

double regularizedBeta(double a, double b, double x, double y)
{
    if (std::isnan(a) || std::isnan(b) || std::isnan(x) || std::isnan(y) || a <= 0.0 || b <= 0.0 || x < 0.0
        || y < 0.0 || x > 1.0 || y > 1.0)
        return kNaN;
    if (x == 0.0)
        return 0.0;
    if (y == 0.0)
        return 1.0;
    // The fraction converges fast on the side of the mean's far tail; the other side by symmetry,
    // I_x(a, b) = 1 - I_y(b, a).
    const double front =
        std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) + a * std::log(x) + b * std::log(y));
    // With a = 2, b = 0.5 (t = 2, df = 4) the limit is 3 / 4.5 = 0.667, so x = 0.5 takes this
    // direct branch.
    if (x < (a + 1.0) / (a + b + 2.0))
        return front * betaFraction(a, b, x) / a;
    return 1.0 - front * betaFraction(b, a, y) / b;
}

double normalTwoSidedP(double z)
{
    if (std::isnan(z))
        return kNaN;
    return std::erfc(std::fabs(z) / std::sqrt(2.0));
}

double chiSquareSurvival(double x, double df)
{
    if (std::isnan(x) || std::isnan(df) || df <= 0.0)
        return kNaN;
    if (x <= 0.0)
        return 1.0;
    return regularizedGammaQ(df * 0.5, x * 0.5);
}

double studentTwoSidedP(double t, double df)
{
    if (std::isnan(t) || std::isnan(df) || df <= 0.0)
        return kNaN;
    // An infinite t would make t2 / (df + t2) NaN below.
    if (std::isinf(t))
        return 0.0;
    // P(|T| >= |t|) = I_(df / (df + t^2))(df / 2, 1 / 2).
    const double t2 = t * t;
    // Both shares are divided out separately, since 1 - x would lose digits when t is small and x
    // is near 1.
    return regularizedBeta(df * 0.5, 0.5, df / (df + t2), t2 / (df + t2));
}

} // namespace agreement
