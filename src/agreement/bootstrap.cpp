/*
 * Draws random tables that resemble an observed one and turns them into percentile intervals of
 * the plain and the weighted kappa. bootstrapKappa seeds one RandomStream and, for each replicate,
 * lets multinomial spread the n subjects over the cells; that calls binomial cell by cell, which
 * picks inversion or rejection by the expected number of successes. Every draw advances the
 * stream's state, so the order of the calls decides the result for a given seed. The kappas are
 * collected, sorted and read off by percentileOfSorted.
 */
#include "bootstrap.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace agreement {

namespace {

// The fixed tables in bootstrapKappa hold 16 cells, 4 x 4, so a larger limit needs larger arrays.
constexpr int kMaxCategories = 4;

quint64 splitMix64(quint64 *state)
{
    quint64 z = (*state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

quint64 rotateLeft(quint64 x, int k) { return (x << k) | (x >> (64 - k)); }

// log k! - ((k + 1/2) log(k + 1) - (k + 1) + log(2 pi) / 2), the tail of Stirling's series.
double stirlingTail(double k)
{
    static const double small[10] = {0.08106146679532733,  0.04134069595540946,  0.027677925684997717,
                                     0.02079067210376584,  0.01664469118982126,  0.013876128823072875,
                                     0.011896709945893313, 0.010411265261973668, 0.00925546218270945,
                                     0.008330563433359472};
    // k is a whole number from 0 up, so it can index the table; the series below is accurate
    // enough only for larger k.
    if (k <= 9)
        return small[int(k)];
    const double square = (k + 1) * (k + 1);
    return (1.0 / 12 - (1.0 / 360 - 1.0 / 1260 / square) / square) / (k + 1);
}

// The number of successes is the number of geometric waiting times that fit into n trials.
qint64 binomialByInversion(RandomStream &random, qint64 n, double p)
{
    const double logFailure = std::log1p(-p);
    const double trials = double(n);
    double waited = 0.0;
    qint64 successes = 0;
    for (;;) {
        // The wait until the next success: with p = 0.5 and a uniform value of 0.3, log 0.3 / log
        // 0.5 = 1.74, so the success comes on the 2nd trial. p must be above 0, or the division is
        // by zero; binomial sees to that.
        waited += std::ceil(std::log(random.uniform()) / logFailure);
        if (waited > trials)
            return successes;
        ++successes;
    }
}

// Hormann (1993), algorithm BTRS, for n p >= 10 and p <= 1/2.
qint64 binomialByRejection(RandomStream &random, qint64 count, double p)
{
    const double n = double(count);
    const double spq = std::sqrt(n * p * (1.0 - p));
    const double b = 1.15 + 2.53 * spq;
    const double a = -0.0873 + 0.0248 * b + 0.01 * p;
    const double c = n * p + 0.5;
    const double vr = 0.92 - 4.2 / b;
    const double r = p / (1.0 - p);
    const double alpha = (2.83 + 5.1 / b) * spq;
    const double m = std::floor((n + 1.0) * p);
    // m is the most likely count. Its part of the log ratio is the same for every attempt, so it
    // is computed once.
    const double modeTerm = (m + 0.5) * std::log((m + 1.0) / (r * (n - m + 1.0))) + stirlingTail(m) + stirlingTail(n - m);
    for (;;) {
        const double u = random.uniform() - 0.5;
        double v = random.uniform();
        const double us = 0.5 - std::fabs(u);
        const double k = std::floor((2.0 * a / us + b) * u + c);
        if (k < 0.0 || k > n)
            continue;
        // Accepts most proposals of the central region without taking a logarithm; the rest go
        // through the full test below.
        if (us >= 0.07 && v <= vr)
            return qint64(k);
        v = std::log(v * alpha / (a / (us * us) + b));
        // log f(k) / f(m) through Stirling's formula with its tail, exact to rounding.
        const double bound = modeTerm + (n + 1.0) * std::log((n - m + 1.0) / (n - k + 1.0))
            + (k + 0.5) * std::log(r * (n - k + 1.0) / (k + 1.0)) - stirlingTail(k) - stirlingTail(n - k);
        if (v <= bound)
            return qint64(k);
    }
}

struct Replicate
{
    double kappa;
    double weighted;
};

} // namespace

RandomStream::RandomStream(quint64 seed, quint64 stream)
{
    // The multiplier is odd, so different streams of one seed start from different states; the + 1
    // keeps stream 0 from being the bare seed. The four words then come out distinct, so the state
    // is never all zero, which the generator could not leave.
    quint64 state = seed ^ (0xD1B54A32D192ED03ull * (stream + 1));
    for (quint64 &word : m_state)
        word = splitMix64(&state);
}

quint64 RandomStream::next()
{
    const quint64 result = rotateLeft(m_state[1] * 5, 7) * 9;
    // Taken before m_state[1] changes. The updates below read words that earlier ones have just
    // changed, so their order matters.
    const quint64 t = m_state[1] << 17;
    m_state[2] ^= m_state[0];
    m_state[3] ^= m_state[1];
    m_state[1] ^= m_state[2];
    m_state[0] ^= m_state[3];
    m_state[2] ^= t;
    m_state[3] = rotateLeft(m_state[3], 45);
    return result;
}

// Uses the top 53 bits; the added half keeps the value above 0, so its logarithm is finite.
double RandomStream::uniform() { return (double(next() >> 11) + 0.5) * 0x1.0p-53; }

qint64 binomial(RandomStream &random, qint64 n, qint64 successes, qint64 population)
{
    if (n <= 0 || successes <= 0 || population <= 0)
        return 0;
    if (successes >= population)
        return n;
    // The rejection method wants p <= 1/2; the failures of the complement are the successes.
    if (successes > population - successes)
        return n - binomial(random, n, population - successes, population);
    // At most 1/2 here. For n = 50 and 8 of 10, the call above draws with 2 of 10: p = 0.2, mean
    // 10, hence rejection, and the result is 50 minus that draw.
    const double p = double(successes) / double(population);
    if (double(n) * p < 10.0)
        return binomialByInversion(random, n, p);
    return binomialByRejection(random, n, p);
}

void multinomial(RandomStream &random, qint64 n, const qint64 *weights, int cells, qint64 *out)
{
    qint64 population = 0;
    for (int i = 0; i < cells; ++i)
        population += std::max<qint64>(0, weights[i]);
    qint64 left = n;
    for (int i = 0; i < cells; ++i) {
        const qint64 weight = std::max<qint64>(0, weights[i]);
        // Given the cells drawn so far, cell i takes a binomial share of the subjects left, its
        // probability its weight among the weights left: exact in whole numbers.
        const qint64 drawn = left > 0 && weight > 0 ? binomial(random, left, weight, population) : 0;
        out[i] = drawn;
        // With weights 5, 3, 2 the shares are 5/10, 3/5 and 2/2: the last cell with a weight takes
        // whoever is left, so the counts add up to n.
        left -= drawn;
        population -= weight;
    }
}

double percentileOfSorted(const std::vector<double> &sorted, double q)
{
    if (sorted.empty() || std::isnan(q))
        return std::numeric_limits<double>::quiet_NaN();
    // 2000 values at q = 0.025 give position 49.975: 97.5 % of the way from sorted[49] to
    // sorted[50]. At q = 1 both neighbours are the last value.
    const double position = (double(sorted.size()) - 1.0) * std::clamp(q, 0.0, 1.0);
    const std::size_t below = std::size_t(std::floor(position));
    const std::size_t above = std::min(sorted.size() - 1, below + 1);
    const double share = position - double(below);
    // numpy's form of the interpolation, so that equal neighbours give exactly their value.
    const double lower = sorted[below];
    const double upper = sorted[above];
    return lower + (upper - lower) * share;
}

KappaBootstrap bootstrapKappa(const qint64 *counts, int categories, const int *doubledWeights, int replicates,
                              quint64 seed, quint64 stream)
{
    KappaBootstrap result;
    if (!counts || categories <= 0 || categories > kMaxCategories || replicates <= 0)
        return result;
    const int k = categories;
    const int cells = k * k;
    std::array<qint64, 16> table{};
    qint64 n = 0;
    for (int i = 0; i < cells; ++i) {
        table[std::size_t(i)] = std::max<qint64>(0, counts[i]);
        n += table[std::size_t(i)];
    }
    if (n == 0)
        return result;

    RandomStream random(seed, stream);
    std::vector<double> plain;
    std::vector<double> weighted;
    plain.reserve(std::size_t(replicates));
    if (doubledWeights)
        weighted.reserve(std::size_t(replicates));
    std::array<qint64, 16> draw{};
    // Every draw again holds n subjects, so n^2 serves for all replicates.
    const qint64 nn = n * n;
    for (int b = 0; b < replicates; ++b) {
        multinomial(random, n, table.data(), cells, draw.data());
        std::array<qint64, kMaxCategories> rows{};
        std::array<qint64, kMaxCategories> columns{};
        qint64 diagonal = 0;
        for (int i = 0; i < k; ++i) {
            for (int j = 0; j < k; ++j) {
                const qint64 c = draw[std::size_t(i * k + j)];
                rows[std::size_t(i)] += c;
                columns[std::size_t(j)] += c;
                if (i == j)
                    diagonal += c;
            }
        }
        // Whole numbers, as the estimate's own: kappa = (n d - e) / (n^2 - e), e = sum n_i. n_.i.
        qint64 chance = 0;
        for (int i = 0; i < k; ++i)
            chance += rows[std::size_t(i)] * columns[std::size_t(i)];
        // Equal only when all subjects fall into one diagonal cell, where kappa is 0 / 0. For the
        // table 40, 10, 5, 45: chance = 50 * 45 + 50 * 55 = 5000, and kappa = (8500 - 5000) /
        // (10000 - 5000) = 0.7.
        if (chance != nn)
            plain.push_back(double(n * diagonal - chance) / double(nn - chance));
        if (doubledWeights) {
            qint64 observed = 0;
            qint64 expected = 0;
            for (int i = 0; i < k; ++i) {
                for (int j = 0; j < k; ++j) {
                    const qint64 w = doubledWeights[i * k + j];
                    observed += w * draw[std::size_t(i * k + j)];
                    expected += w * rows[std::size_t(i)] * columns[std::size_t(j)];
                }
            }
            // The weights are doubled, so full agreement counts 2 and n^2 becomes 2 n^2; the
            // factor cancels in the quotient. This part draws no random numbers, so the plain
            // kappa's interval is the same with or without weights.
            if (expected != 2 * nn)
                weighted.push_back(double(n * observed - expected) / double(2 * nn - expected));
        }
    }
    const auto interval = [](std::vector<double> &values) {
        BootstrapInterval i;
        std::sort(values.begin(), values.end());
        i.replicates = int(values.size());
        i.low = percentileOfSorted(values, 0.025);
        i.high = percentileOfSorted(values, 0.975);
        return i;
    };
    result.kappa = interval(plain);
    if (doubledWeights)
        result.weighted = interval(weighted);
    return result;
}

} // namespace agreement
