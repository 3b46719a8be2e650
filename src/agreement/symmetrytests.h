#pragma once

#include <QtGlobal>

#include <limits>

// Is the disagreement between two ratings of a k x k table systematic? Both tests run over the
// categories that either rating uses (a category empty on both sides carries no information);
// with fewer than two such categories there is nothing to test and every figure is NaN.
namespace agreement {

struct ChiSquareTest
{
    double statistic = std::numeric_limits<double>::quiet_NaN();
    double df = std::numeric_limits<double>::quiet_NaN();
    double p = std::numeric_limits<double>::quiet_NaN();
};

// Bowker (1948): symmetry, n_ij = n_ji for all i != j. sum over i < j of
// (n_ij - n_ji)^2 / (n_ij + n_ji), a pair with both cells empty adding 0; df = k (k - 1) / 2.
ChiSquareTest bowkerTest(const qint64 *counts, int categories);

// Stuart (1955) and Maxwell (1970): marginal homogeneity, n_i. = n_.i. d' V^-1 d over the first
// k - 1 categories, d_i = n_.i - n_i., V_ii = n_i. + n_.i - 2 n_ii, V_ij = -(n_ij + n_ji); df =
// k - 1. NaN when V is singular, which is exactly when the categories do not all hang together
// through cells of disagreement (perfect agreement among them).
ChiSquareTest stuartMaxwellTest(const qint64 *counts, int categories);

} // namespace agreement
