#pragma once

#include <QtGlobal>

#include <limits>
#include <vector>

// Percentile bootstrap intervals of kappa. Resampling the n subjects of a k x k table with
// replacement draws the table's counts from the multinomial distribution over its cells with the
// observed shares, so a replicate costs a few binomial draws whatever n is.
namespace agreement {

// The seed of every bootstrap of the program. Each table draws from a stream of its own, derived
// from the seed and the table's place, so that the intervals do not depend on how many threads
// compute them, nor in which order.
inline constexpr quint64 kBootstrapSeed = 1960;
inline constexpr int kDefaultBootstrapReplicates = 2000;

// xoshiro256** (Blackman and Vigna, 2018), seeded through SplitMix64: the same numbers on every
// platform.
class RandomStream
{
public:
    RandomStream(quint64 seed, quint64 stream);
    quint64 next();
    // Uniform on the open interval (0, 1), a multiple of 2^-53 plus 2^-54.
    double uniform();

private:
    quint64 m_state[4];
};

// A binomial draw of n trials with success probability successes / population (0 <= successes <=
// population, population > 0): inversion through geometric waiting times below a mean of 10,
// else Hormann's (1993) transformed rejection with squeeze (BTRS).
qint64 binomial(RandomStream &random, qint64 n, qint64 successes, qint64 population);

// Draws n subjects over `cells` cells with the probabilities weights[i] / sum(weights), by
// conditional binomials; out receives the counts.
void multinomial(RandomStream &random, qint64 n, const qint64 *weights, int cells, qint64 *out);

// The 2.5 % and 97.5 % percentiles of the replicates, interpolated linearly between order
// statistics (position (B - 1) q), as numpy's percentile; replicates where the statistic is
// undefined are left out, and with none left both bounds are NaN.
struct BootstrapInterval
{
    double low = std::numeric_limits<double>::quiet_NaN();
    double high = std::numeric_limits<double>::quiet_NaN();
    int replicates = 0; // those with a defined statistic
};

// Bootstrap intervals of Cohen's kappa and, when doubledWeights is given (2 for full agreement,
// row by row), of the weighted kappa of the same replicates, from `replicates` resamples of the
// k x k table (k at most 4). Nothing is drawn when n is 0 or replicates is 0.
struct KappaBootstrap
{
    BootstrapInterval kappa;
    BootstrapInterval weighted;
};
KappaBootstrap bootstrapKappa(const qint64 *counts, int categories, const int *doubledWeights, int replicates,
                              quint64 seed, quint64 stream);

// Percentile q (0 to 1) of sorted values, as numpy's default ("linear").
double percentileOfSorted(const std::vector<double> &sorted, double q);

} // namespace agreement
