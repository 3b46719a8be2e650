/*
 * Computes two chi-square tests on a square table of counts stored row by row. Both reduce the
 * table to the categories in use and address it through that list, reading negative counts as 0.
 * bowkerTest compares each cell with its mirror image; stuartMaxwellTest compares row and column
 * totals by solving a linear system, once it knows that the system has a solution.
 * chiSquareSurvival turns the statistic and degrees of freedom into p, and a table that cannot be
 * tested leaves both statistic and p NaN.
 */
#include "symmetrytests.h"

#include "distributions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <vector>

namespace agreement {

namespace {

constexpr int kMaxCategories = 16;

// The categories that either rating uses.
std::vector<int> usedCategories(const qint64 *counts, int k)
{
    std::vector<int> used;
    for (int i = 0; i < k; ++i) {
        qint64 total = 0;
        // The diagonal cell enters twice, which does no harm as only total > 0 is asked. A
        // category with nothing but agreement therefore counts as used.
        for (int j = 0; j < k; ++j)
            total += std::max<qint64>(0, counts[i * k + j]) + std::max<qint64>(0, counts[j * k + i]);
        if (total > 0)
            used.push_back(i);
    }
    return used;
}

qint64 cell(const qint64 *counts, int k, int i, int j) { return std::max<qint64>(0, counts[i * k + j]); }

} // namespace

ChiSquareTest bowkerTest(const qint64 *counts, int categories)
{
    ChiSquareTest result;
    if (!counts || categories <= 0 || categories > kMaxCategories)
        return result;
    const std::vector<int> used = usedCategories(counts, categories);
    const int k = int(used.size());
    if (k < 2)
        return result;
    double statistic = 0.0;
    for (int a = 0; a < k; ++a) {
        for (int b = a + 1; b < k; ++b) {
            const qint64 upper = cell(counts, categories, used[std::size_t(a)], used[std::size_t(b)]);
            const qint64 lower = cell(counts, categories, used[std::size_t(b)], used[std::size_t(a)]);
            // Cells of 8 and 2 add 6 * 6 / 10 = 3.6; an empty pair would be 0 / 0.
            if (upper + lower > 0) {
                const double difference = double(upper - lower);
                statistic += difference * difference / double(upper + lower);
            }
        }
    }
    result.statistic = statistic;
    // Empty pairs count here too: three used categories give 3 degrees of freedom, however many
    // pairs hold disagreement.
    result.df = k * (k - 1) / 2.0;
    result.p = chiSquareSurvival(statistic, result.df);
    return result;
}

ChiSquareTest stuartMaxwellTest(const qint64 *counts, int categories)
{
    ChiSquareTest result;
    if (!counts || categories <= 0 || categories > kMaxCategories)
        return result;
    const std::vector<int> used = usedCategories(counts, categories);
    const int k = int(used.size());
    if (k < 2)
        return result;
    // Set before the checks below, so a table that fails them still reports its degrees of freedom
    // beside a NaN statistic and p.
    result.df = k - 1;

    // V is the Laplacian of the graph whose edges are the pairs with disagreement; without the
    // last category it is invertible exactly when that graph is connected (the matrix-tree
    // theorem), which whole-number counts tell without rounding.
    std::vector<int> parent(static_cast<std::size_t>(k));
    std::iota(parent.begin(), parent.end(), 0);
    // Finds the representative of x's set, pointing entries at their grandparents on the way so
    // that later searches are shorter.
    const auto root = [&parent](int x) {
        while (parent[std::size_t(x)] != x)
            x = parent[std::size_t(x)] = parent[std::size_t(parent[std::size_t(x)])];
        return x;
    };
    // Each merge of two sets takes one off. With four categories and disagreement only between 0
    // and 1 and between 2 and 3, two components remain and the test stops.
    int components = k;
    for (int a = 0; a < k; ++a) {
        for (int b = a + 1; b < k; ++b) {
            const int i = used[std::size_t(a)];
            const int j = used[std::size_t(b)];
            if (cell(counts, categories, i, j) + cell(counts, categories, j, i) == 0)
                continue;
            const int ra = root(a);
            const int rb = root(b);
            if (ra != rb) {
                parent[std::size_t(ra)] = rb;
                --components;
            }
        }
    }
    if (components != 1)
        return result;

    // In counts: n d'V^-1 d with shares equals d'V^-1 d with counts. Solved by Cholesky, V being
    // symmetric positive definite here.
    const int m = k - 1;
    std::vector<double> v(std::size_t(m * m), 0.0);
    std::vector<double> d(std::size_t(m), 0.0);
    for (int a = 0; a < m; ++a) {
        const int i = used[std::size_t(a)];
        qint64 row = 0;
        qint64 column = 0;
        // Runs over all k categories, not m: the last one has no row in the system, but its cells
        // belong to the totals of the others.
        for (int b = 0; b < k; ++b) {
            const int j = used[std::size_t(b)];
            row += cell(counts, categories, i, j);
            column += cell(counts, categories, j, i);
        }
        d[std::size_t(a)] = double(column - row);
        for (int b = 0; b < m; ++b) {
            const int j = used[std::size_t(b)];
            // For the table 5, 2 / 1, 4 the only entry is 7 + 6 - 10 = 3 and d is 6 - 7 = -1, so
            // the statistic comes to 1/3, as in bowkerTest.
            v[std::size_t(a * m + b)] = a == b ? double(row + column - 2 * cell(counts, categories, i, i))
                                               : -double(cell(counts, categories, i, j) + cell(counts, categories, j, i));
        }
    }
    // Fills the lower triangle row by row, because each entry needs the earlier columns of its own
    // row and of row j.
    std::vector<double> l(std::size_t(m * m), 0.0);
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j <= i; ++j) {
            double sum = v[std::size_t(i * m + j)];
            for (int t = 0; t < j; ++t)
                sum -= l[std::size_t(i * m + t)] * l[std::size_t(j * m + t)];
            if (i == j) {
                // Written as a negation so that a NaN pivot stops here as well; a pivot that is
                // not positive would spoil the square root and the divisions by it.
                if (!(sum > 0.0))
                    return result;
                l[std::size_t(i * m + i)] = std::sqrt(sum);
            } else {
                l[std::size_t(i * m + j)] = sum / l[std::size_t(j * m + j)];
            }
        }
    }
    // d'V^-1 d = |L^-1 d|^2.
    std::vector<double> y(std::size_t(m), 0.0);
    double statistic = 0.0;
    // Forward substitution: y[i] needs the entries before it. No backward pass follows, since the
    // squared length of y is already the statistic.
    for (int i = 0; i < m; ++i) {
        double sum = d[std::size_t(i)];
        for (int t = 0; t < i; ++t)
            sum -= l[std::size_t(i * m + t)] * y[std::size_t(t)];
        y[std::size_t(i)] = sum / l[std::size_t(i * m + i)];
        statistic += y[std::size_t(i)] * y[std::size_t(i)];
    }
    result.statistic = statistic;
    result.p = chiSquareSurvival(statistic, result.df);
    return result;
}

} // namespace agreement
