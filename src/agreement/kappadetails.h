#pragma once

#include "kappa.h"

#include <QtGlobal>

#include <array>
#include <limits>

// What a methods section reports beside Cohen's kappa: the weighted kappa of the quadrants, the
// prevalence-adjusted kappa, the test of kappa = 0, and the prevalence and bias of each quadrant.
// Every statistic is NaN where it is undefined.
namespace agreement {

// Agreement weights are given doubled, as whole numbers (2 for full agreement, 1 for half, 0 for
// none), so that the weighted sums of counts are exact.
using DoubledWeights = std::array<int, 16>;

// The quadrants' axis weights: 1 for the same quadrant, 0.5 when the two share the letter of one
// axis (1-2 and 3-4 the variability letter, 1-4 and 2-3 the convergence letter), 0 for opposite
// quadrants (1-3, 2-4). Row i - 1, column j - 1 for quadrants i and j.
const DoubledWeights &quadrantDoubledWeights();
// The same for a single weight, quadrants 1 to 4; NaN outside them.
double quadrantAgreementWeight(int first, int second);

// Weighted kappa (Cohen, 1968) of a 4 x 4 table with its large-sample standard error after
// Fleiss, Cohen and Everitt (1969), under the alternative (standardError) and under kappa_w = 0
// (nullStandardError), and the interval kappa_w +- 1.959964 SE.
struct WeightedKappa
{
    qint64 n = 0;
    double agreement = std::numeric_limits<double>::quiet_NaN(); // weighted p_o
    double chance = std::numeric_limits<double>::quiet_NaN();    // weighted p_e
    double kappa = std::numeric_limits<double>::quiet_NaN();
    double standardError = std::numeric_limits<double>::quiet_NaN();
    double nullStandardError = std::numeric_limits<double>::quiet_NaN();
    double low = std::numeric_limits<double>::quiet_NaN();
    double high = std::numeric_limits<double>::quiet_NaN();
};

// counts holds the k x k table row by row (k = 2 or 4 here, at most 4), weights the doubled
// agreement weights row by row with 2 on the diagonal. Negative counts are taken as 0.
WeightedKappa weightedKappa(const qint64 *counts, const int *doubledWeights, int categories);
WeightedKappa quadrantWeightedKappa(const std::array<qint64, 16> &counts);

// The z test of kappa = 0 for plain kappa: z = kappa / SE_0 with the standard error under the null
// hypothesis (Fleiss, Cohen and Everitt, 1969), and its two-sided normal p-value. SE_0 is 0, and z
// and p NaN, when either rating puts every subject into one category (kappa is then 0 by
// construction).
struct KappaTest
{
    double nullStandardError = std::numeric_limits<double>::quiet_NaN();
    double z = std::numeric_limits<double>::quiet_NaN();
    double p = std::numeric_limits<double>::quiet_NaN();
};
KappaTest kappaTest(const qint64 *counts, int categories, double kappa);

// The prevalence-adjusted bias-adjusted kappa (Byrt, Bishop and Carlin, 1993) for k categories:
// (k p_o - 1) / (k - 1).
double pabak(double agreement, int categories);

// One category against all others in a k x k table (rows the first rating): the 2 x 2 table
// a (both say q), b (first q, second not), c (first not, second q), d (neither), and its
// prevalence index (a - d) / n and bias index (b - c) / n (Byrt, Bishop and Carlin, 1993).
struct CategoryTable
{
    qint64 a = 0;
    qint64 b = 0;
    qint64 c = 0;
    qint64 d = 0;
    double prevalenceIndex = std::numeric_limits<double>::quiet_NaN();
    double biasIndex = std::numeric_limits<double>::quiet_NaN();
};
CategoryTable categoryTable(const qint64 *counts, int categories, int category);

} // namespace agreement
