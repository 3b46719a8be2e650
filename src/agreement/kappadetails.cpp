#include "kappadetails.h"

#include "distributions.h"

#include <algorithm>
#include <cmath>

namespace agreement {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int kMaxCategories = 4;

struct Margins
{
    qint64 n = 0;
    std::array<qint64, kMaxCategories> rows{};
    std::array<qint64, kMaxCategories> columns{};
    bool offDiagonalEmpty = true;
};

Margins marginsOf(const qint64 *counts, int k)
{
    Margins m;
    for (int i = 0; i < k; ++i) {
        for (int j = 0; j < k; ++j) {
            const qint64 c = std::max<qint64>(0, counts[i * k + j]);
            m.rows[std::size_t(i)] += c;
            m.columns[std::size_t(j)] += c;
            m.n += c;
            if (i != j && c > 0)
                m.offDiagonalEmpty = false;
        }
    }
    return m;
}

// The influence of a cell under independence, 2n (w_ij - w_i. - w_.j) with w_i. = sum_l p_.l w_il
// and w_.j = sum_l p_l. w_lj: a whole number. The variance under kappa_w = 0 is the variance of
// this over the cells of the independence table, so it is exactly 0 when the influence is the
// same on every cell that table fills (either rating puts everyone into one category, say).
bool nullInfluenceConstant(const Margins &m, const int *w, int k)
{
    bool first = true;
    qint64 value = 0;
    for (int i = 0; i < k; ++i) {
        if (m.rows[std::size_t(i)] == 0)
            continue;
        for (int j = 0; j < k; ++j) {
            if (m.columns[std::size_t(j)] == 0)
                continue;
            qint64 rowWeight = 0;
            qint64 columnWeight = 0;
            for (int l = 0; l < k; ++l) {
                rowWeight += m.columns[std::size_t(l)] * w[i * k + l];
                columnWeight += m.rows[std::size_t(l)] * w[l * k + j];
            }
            const qint64 g = m.n * w[i * k + j] - rowWeight - columnWeight;
            if (first) {
                value = g;
                first = false;
            } else if (g != value) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

const DoubledWeights &quadrantDoubledWeights()
{
    // Quadrants 1 W/W, 2 B/W, 3 B/B, 4 W/B.
    static const DoubledWeights weights = {
        2, 1, 0, 1, //
        1, 2, 1, 0, //
        0, 1, 2, 1, //
        1, 0, 1, 2, //
    };
    return weights;
}

double quadrantAgreementWeight(int first, int second)
{
    if (first < 1 || first > 4 || second < 1 || second > 4)
        return kNaN;
    return quadrantDoubledWeights()[std::size_t((first - 1) * 4 + (second - 1))] * 0.5;
}

WeightedKappa weightedKappa(const qint64 *counts, const int *doubledWeights, int categories)
{
    WeightedKappa result;
    if (!counts || !doubledWeights || categories <= 0 || categories > kMaxCategories)
        return result;
    const int k = categories;
    const Margins m = marginsOf(counts, k);
    result.n = m.n;
    if (m.n == 0)
        return result;

    // In whole numbers: 2n p_o = sum w2_ij n_ij, 2n^2 p_e = sum w2_ij n_i. n_.j. Exact while
    // 2n^2 stays below 2^63, for up to two billion subjects.
    qint64 observed = 0;
    qint64 expected = 0;
    for (int i = 0; i < k; ++i) {
        for (int j = 0; j < k; ++j) {
            const qint64 w = doubledWeights[i * k + j];
            observed += w * std::max<qint64>(0, counts[i * k + j]);
            expected += w * m.rows[std::size_t(i)] * m.columns[std::size_t(j)];
        }
    }
    const double n = double(m.n);
    result.agreement = double(observed) / (2.0 * n);
    result.chance = double(expected) / (2.0 * n * n);
    const qint64 denominator = 2 * m.n * m.n - expected;
    if (denominator == 0)
        return result;
    const double kappa = double(m.n * observed - expected) / double(denominator);
    result.kappa = kappa;

    std::array<double, kMaxCategories> rowShare{};
    std::array<double, kMaxCategories> columnShare{};
    for (int i = 0; i < k; ++i) {
        rowShare[std::size_t(i)] = double(m.rows[std::size_t(i)]) / n;
        columnShare[std::size_t(i)] = double(m.columns[std::size_t(i)]) / n;
    }
    std::array<double, kMaxCategories> rowWeight{};    // w_i. = sum_j p_.j w_ij
    std::array<double, kMaxCategories> columnWeight{}; // w_.j = sum_i p_i. w_ij
    for (int i = 0; i < k; ++i) {
        for (int j = 0; j < k; ++j) {
            const double w = doubledWeights[i * k + j] * 0.5;
            rowWeight[std::size_t(i)] += columnShare[std::size_t(j)] * w;
            columnWeight[std::size_t(j)] += rowShare[std::size_t(i)] * w;
        }
    }

    // Fleiss, Cohen and Everitt (1969): both variances are the variance of a cell's influence,
    // under the observed table and under independence; taken about their mean in two passes, so
    // that they never come out below 0.
    const double pe = result.chance;
    const double scale = n * (1.0 - pe) * (1.0 - pe);
    const auto influence = [&](int i, int j) {
        return doubledWeights[i * k + j] * 0.5 - (rowWeight[std::size_t(i)] + columnWeight[std::size_t(j)]) * (1.0 - kappa);
    };
    const auto nullInfluence = [&](int i, int j) {
        return doubledWeights[i * k + j] * 0.5 - (rowWeight[std::size_t(i)] + columnWeight[std::size_t(j)]);
    };
    double mean = 0.0;
    double nullMean = 0.0;
    for (int i = 0; i < k; ++i) {
        for (int j = 0; j < k; ++j) {
            const double p = double(std::max<qint64>(0, counts[i * k + j])) / n;
            const double q = rowShare[std::size_t(i)] * columnShare[std::size_t(j)];
            mean += p * influence(i, j);
            nullMean += q * nullInfluence(i, j);
        }
    }
    double variance = 0.0;
    double nullVariance = 0.0;
    for (int i = 0; i < k; ++i) {
        for (int j = 0; j < k; ++j) {
            const double p = double(std::max<qint64>(0, counts[i * k + j])) / n;
            const double q = rowShare[std::size_t(i)] * columnShare[std::size_t(j)];
            const double d = influence(i, j) - mean;
            const double d0 = nullInfluence(i, j) - nullMean;
            variance += p * d * d;
            nullVariance += q * d0 * d0;
        }
    }
    // Perfect agreement has no spread at all; rounding would leave a few units in the last place.
    result.standardError = m.offDiagonalEmpty ? 0.0 : std::sqrt(variance / scale);
    result.nullStandardError = nullInfluenceConstant(m, doubledWeights, k) ? 0.0 : std::sqrt(nullVariance / scale);
    result.low = kappa - kNormalQuantile975 * result.standardError;
    result.high = kappa + kNormalQuantile975 * result.standardError;
    return result;
}

WeightedKappa quadrantWeightedKappa(const std::array<qint64, 16> &counts)
{
    return weightedKappa(counts.data(), quadrantDoubledWeights().data(), 4);
}

KappaTest kappaTest(const qint64 *counts, int categories, double kappa)
{
    KappaTest result;
    if (!counts || categories <= 0 || categories > kMaxCategories)
        return result;
    std::array<int, 16> identity{};
    for (int i = 0; i < categories; ++i)
        identity[std::size_t(i * categories + i)] = 2;
    const WeightedKappa plain = weightedKappa(counts, identity.data(), categories);
    result.nullStandardError = plain.nullStandardError;
    if (std::isnan(kappa) || !(result.nullStandardError > 0.0))
        return result;
    result.z = kappa / result.nullStandardError;
    result.p = normalTwoSidedP(result.z);
    return result;
}

double pabak(double agreement, int categories)
{
    if (std::isnan(agreement) || categories < 2)
        return kNaN;
    return (categories * agreement - 1.0) / (categories - 1.0);
}

CategoryTable categoryTable(const qint64 *counts, int categories, int category)
{
    CategoryTable t;
    if (!counts || categories <= 0 || categories > kMaxCategories || category < 0 || category >= categories)
        return t;
    const Margins m = marginsOf(counts, categories);
    const qint64 both = std::max<qint64>(0, counts[category * categories + category]);
    t.a = both;
    t.b = m.rows[std::size_t(category)] - both;
    t.c = m.columns[std::size_t(category)] - both;
    t.d = m.n - t.a - t.b - t.c;
    if (m.n == 0)
        return t;
    t.prevalenceIndex = double(t.a - t.d) / double(m.n);
    t.biasIndex = double(t.b - t.c) / double(m.n);
    return t;
}

} // namespace agreement
