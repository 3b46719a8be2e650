#include "kappa.h"

#include "comparison.h"

#include <algorithm>
#include <cmath>
#include <vector>

KappaStatistics cohensKappa(const qint64 *counts, int categories)
{
    KappaStatistics result;
    if (!counts || categories <= 0)
        return result;
    const std::size_t k = std::size_t(categories);
    const auto count = [counts, k](std::size_t i, std::size_t j) {
        return std::max<qint64>(0, counts[i * k + j]);
    };

    std::vector<qint64> rows(k, 0);
    std::vector<qint64> columns(k, 0);
    qint64 n = 0;
    qint64 agreeing = 0;
    for (std::size_t i = 0; i < k; ++i) {
        for (std::size_t j = 0; j < k; ++j) {
            const qint64 c = count(i, j);
            rows[i] += c;
            columns[j] += c;
            n += c;
            if (i == j)
                agreeing += c;
        }
    }
    result.n = n;
    if (n == 0)
        return result;

    const double total = double(n);
    result.agreement = double(agreeing) / total;

    // p_e = 1 exactly when both ratings put every subject into the same single category; the
    // integer sum tells so without rounding.
    qint64 chanceSum = 0;
    for (std::size_t i = 0; i < k; ++i)
        chanceSum += rows[i] * columns[i];
    if (chanceSum == n * n)
        return result;

    const double po = result.agreement;
    double pe = 0.0;
    std::vector<double> rowShare(k);
    std::vector<double> columnShare(k);
    for (std::size_t i = 0; i < k; ++i) {
        rowShare[i] = double(rows[i]) / total;
        columnShare[i] = double(columns[i]) / total;
        pe += rowShare[i] * columnShare[i];
    }
    const double kappa = (po - pe) / (1.0 - pe);

    // Fleiss, Cohen and Everitt (1969), the variance of kappa when agreement is not only chance:
    // [sum_i p_ii ((1 - p_e) - (p_i. + p_.i)(1 - p_o))^2
    //  + (1 - p_o)^2 sum_{i != j} p_ij (p_.i + p_j.)^2 - (p_o p_e - 2 p_e + p_o)^2] / (n (1 - p_e)^4)
    double diagonalTerm = 0.0;
    double offDiagonalTerm = 0.0;
    for (std::size_t i = 0; i < k; ++i) {
        for (std::size_t j = 0; j < k; ++j) {
            const double p = double(count(i, j)) / total;
            if (i == j) {
                const double d = (1.0 - pe) - (rowShare[i] + columnShare[i]) * (1.0 - po);
                diagonalTerm += p * d * d;
            } else {
                const double s = columnShare[i] + rowShare[j];
                offDiagonalTerm += p * s * s;
            }
        }
    }
    const double last = po * pe - 2.0 * pe + po;
    const double q = 1.0 - pe;
    // The numerator is a difference of terms near 1. Where it is 0 on paper (perfect agreement, or
    // perfect disagreement over two categories) rounding leaves a trace of either sign, which would
    // give a standard error of some 1e-9 or none at all: within rounding of 0 it is 0.
    const double numerator = diagonalTerm + (1.0 - po) * (1.0 - po) * offDiagonalTerm - last * last;
    const double variance = roundForComparison(numerator) > 0.0 ? numerator / (total * q * q * q * q) : 0.0;

    result.kappa = kappa;
    result.standardError = std::sqrt(variance);
    result.low = kappa - kNormalQuantile975 * result.standardError;
    result.high = kappa + kNormalQuantile975 * result.standardError;
    return result;
}
