#pragma once

#include <QtGlobal>

#include <limits>

// Cohen's kappa of two ratings of the same subjects over k categories, with its large-sample
// standard error under the alternative (Fleiss, Cohen and Everitt, 1969) and the 95% interval
// kappa +- 1.959964 * SE. Every statistic is NaN where it is undefined.
struct KappaStatistics
{
    qint64 n = 0;                                               // subjects rated by both
    double agreement = std::numeric_limits<double>::quiet_NaN(); // p_o; NaN when n = 0
    double kappa = std::numeric_limits<double>::quiet_NaN();     // NaN when n = 0 or p_e = 1
    double standardError = std::numeric_limits<double>::quiet_NaN();
    double low = std::numeric_limits<double>::quiet_NaN();
    double high = std::numeric_limits<double>::quiet_NaN();
};

// The normal quantile of the two-sided 95% interval.
inline constexpr double kNormalQuantile975 = 1.959964;

// counts holds the k x k table row by row: counts[i * k + j] subjects put in category i by the
// first rating and in j by the second. Negative counts are taken as 0.
KappaStatistics cohensKappa(const qint64 *counts, int categories);
