/*
 * Cross-tabulates quadrants and letters into kappas and correlates the single measures by rank.
 * computeAgreement first builds one table of quadrants per patient and combination, which feeds
 * both the comparisons between combinations and those with the ideal marks. It then splits each
 * program measure at its median centre, and last hands all measures to one shared correlator.
 * pairIndex fixes the slot of each pair for the writing loops and the accessors alike, so the two
 * sides must keep using the same item counts. rankedByIdeal works on the finished result.
 */
#include "methodagreement.h"

#include "comparison.h"
#include "parallel.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace agreement {

namespace {

// The ideal quadrant's letter on one axis: 1 W/W, 2 B/W, 3 B/B, 4 W/B, convergence first.
// 0 for "B", 1 for "W", -1 for no mark.
int idealLetter(qint32 ideal, bool convergence)
{
    switch (ideal) {
    case 1:
        return 1;
    case 2:
        return convergence ? 0 : 1;
    case 3:
        return 0;
    case 4:
        return convergence ? 1 : 0;
    default:
        return -1;
    }
}

// A quadrant of 0 drops the patient from this pair only, so n can differ from pair to pair. With
// first equal to second only the diagonal fills: agreement is 1, and kappa is NaN if all those
// patients share one quadrant.
KappaStatistics quadrantKappa(const std::vector<std::array<quint8, kCombinationCount>> &table, int first,
                              int second)
{
    std::array<qint64, 16> counts{};
    for (const auto &row : table) {
        const int a = row[std::size_t(first)];
        const int b = row[std::size_t(second)];
        if (a >= 1 && a <= 4 && b >= 1 && b <= 4)
            ++counts[std::size_t((a - 1) * 4 + (b - 1))];
    }
    return cohensKappa(counts.data(), 4);
}

} // namespace

// For count = 9, the pair (1, 3) gives 1 * 16 / 2 + 1 = 9: eight pairs start with 0, and (1, 2)
// takes slot 8. The product is even for any first, so the halving is exact.
int pairIndex(int first, int second, int count)
{
    if (first < 0 || second <= first || second >= count)
        return -1;
    // Pairs before row `first`: (count - 1) + (count - 2) + ... + (count - first).
    return first * (2 * count - first - 1) / 2 + (second - first - 1);
}

const char *measureKey(int measure)
{
    // The order must match the cases of measureValue, since both are addressed by the same measure
    // number.
    static const char *const keys[kMeasures] = {
        "median_difference", "linear_least_squares", "exponential_k", "standard_deviation",
        "difference_sd_offset", "interquartile_range", "mean", "sample_sd", "cv_percent",
        "adjusted_sd", "hvs_percent", "arv"};
    return measure >= 0 && measure < kMeasures ? keys[measure] : "";
}

double measureValue(const PatientScores &scores, const VisitMeasures &visits, int measure)
{
    switch (measure) {
    case 0:
    case 1:
    case 2:
        return scores.convergence[std::size_t(measure)];
    case 3:
    case 4:
    case 5:
        return scores.variability[std::size_t(measure - 3)];
    case 6:
        return visits.mean;
    case 7:
        return visits.sampleSd;
    case 8:
        return visits.cvPercent;
    case 9:
        return visits.adjustedSd;
    case 10:
        return visits.hvsPercent;
    case 11:
        return visits.arv;
    default:
        return kNotANumber;
    }
}

// The order of the arguments does not matter, because kappa and its standard error stay the same
// when the two ratings are swapped. Indices out of range give a shared empty result whose
// statistics are NaN; otherwise the reference points into this object and lives no longer than it
// does.
const KappaStatistics &MethodAgreement::combinationPair(int first, int second) const
{
    static const KappaStatistics none;
    if (first == second && first >= 0 && first < kCombinationCount)
        return combinationSelf[std::size_t(first)];
    const int index = pairIndex(std::min(first, second), std::max(first, second), kCombinationCount);
    return index < 0 ? none : combinations[std::size_t(index)];
}

const RankCorrelation &MethodAgreement::measurePair(int first, int second) const
{
    static const RankCorrelation none;
    // The diagonal has its own array because pairIndex rejects equal indices.
    if (first == second && first >= 0 && first < kMeasures)
        return measureSelf[std::size_t(first)];
    const int index = pairIndex(std::min(first, second), std::max(first, second), kMeasures);
    return index < 0 ? none : measures[std::size_t(index)];
}

MethodAgreement computeAgreement(QVector<PatientRecord> records, QVector<PatientScores> scores,
                                 PatientScores medianCenter, QVector<VisitMeasures> visits)
{
    MethodAgreement result;
    // Surplus entries of the longer list are ignored.
    const int patients = std::min(records.size(), scores.size());
    // A list that is too short is replaced as a whole, not topped up, because visits.at(p) is read
    // for each patient further down.
    if (visits.size() < patients)
        visits = visitMeasures(records);
    // A patient that is not classified (too few visits) is left out of every count below.
    for (int p = 0; p < patients; ++p)
        result.patients += scores.at(p).classified ? 1 : 0;

    std::vector<std::array<quint8, kCombinationCount>> quadrants(static_cast<std::size_t>(patients));
    for (int p = 0; p < patients; ++p) {
        for (int c = 0; c < kCombinationCount; ++c) {
            const quint32 q = combinationQuadrant(scores.at(p), medianCenter, c);
            // Anything above 4 becomes 0, the code for no quadrant that the tables below skip.
            quadrants[std::size_t(p)][std::size_t(c)] = q <= 4 ? quint8(q) : 0;
        }
        const qint32 mark = records.at(p).idealKvadrant;
        if (mark >= 1 && mark <= 4 && scores.at(p).classified)
            ++result.markedPatients;
    }

    // Only c1 < c2 is computed, which fills each slot of combinations once.
    for (int c1 = 0; c1 < kCombinationCount; ++c1) {
        result.combinationSelf[std::size_t(c1)] = quadrantKappa(quadrants, c1, c1);
        for (int c2 = c1 + 1; c2 < kCombinationCount; ++c2)
            result.combinations[std::size_t(pairIndex(c1, c2, kCombinationCount))] = quadrantKappa(quadrants, c1, c2);
    }

    for (int c = 0; c < kCombinationCount; ++c) {
        IdealAgreement &ideal = result.ideal[std::size_t(c)];
        for (int p = 0; p < patients; ++p) {
            const qint32 mark = records.at(p).idealKvadrant;
            const int q = quadrants[std::size_t(p)][std::size_t(c)];
            // Rows are the ideal mark and columns the combination's quadrant; a patient lacking
            // either one is not counted.
            if (mark >= 1 && mark <= 4 && q >= 1 && q <= 4)
                ++ideal.confusion[std::size_t((mark - 1) * 4 + (q - 1))];
        }
        ideal.statistics = cohensKappa(ideal.confusion.data(), 4);
    }

    for (int measure = 0; measure < kProgramMeasures; ++measure) {
        const bool convergence = measure < 3;
        // Measures 0 to 2 index the convergence methods and 3 to 5 the variability methods, so
        // measure 4 reads variability[1].
        const std::size_t method = std::size_t(measure % 3);
        const double centre = convergence ? medianCenter.convergence[method] : medianCenter.variability[method];
        std::array<qint64, 4> counts{}; // ideal letter i, own letter j; 0 "B", 1 "W"
        // Without a centre the table stays empty, and cohensKappa then returns n = 0 with NaN
        // statistics.
        if (!std::isnan(centre)) {
            for (int p = 0; p < patients; ++p) {
                const int wanted = idealLetter(records.at(p).idealKvadrant, convergence);
                const double value = convergence ? scores.at(p).convergence[method] : scores.at(p).variability[method];
                if (wanted < 0 || std::isnan(value) || !scores.at(p).classified)
                    continue;
                // A value that does not beat the centre, a tie included, counts as "W".
                const int own = isBetter(value, centre) ? 0 : 1;
                ++counts[std::size_t(wanted * 2 + own)];
            }
        }
        result.measureIdeal[std::size_t(measure)] = cohensKappa(counts.data(), 2);
    }

    // One column per measure with one row per patient. Unclassified patients keep their row as
    // NaN, so row p means the same patient in every column.
    std::vector<std::vector<double>> columns(kMeasures, std::vector<double>(std::size_t(patients)));
    for (int p = 0; p < patients; ++p) {
        const bool classified = scores.at(p).classified;
        for (int measure = 0; measure < kMeasures; ++measure)
            columns[std::size_t(measure)][std::size_t(p)] =
                classified ? measureValue(scores.at(p), visits.at(p), measure) : kNotANumber;
    }
    const RankCorrelator correlator(std::move(columns));
    // The pairs first, then each measure with itself; every item writes its own entry.
    forEachItem(kMeasurePairs + kMeasures, patients >= kParallelFrom, [&](int item) {
        // Items 0 to 65 are pairs and 66 to 77 the measures with themselves; item 70, for example,
        // is measure 4.
        if (item >= kMeasurePairs) {
            const int a = item - kMeasurePairs;
            result.measureSelf[std::size_t(a)] = correlator.correlate(a, a);
            return;
        }
        // Inverts pairIndex: a rises until the last pair starting with it reaches the item, then b
        // is the offset from that row's first pair. For item 15, row 0 ends at 10 and row 1 at 20,
        // so a = 1; row 1 starts at 11, so b = 2 + 4 = 6.
        int a = 0;
        while (pairIndex(a, kMeasures - 1, kMeasures) < item)
            ++a;
        const int b = a + 1 + (item - pairIndex(a, a + 1, kMeasures));
        result.measures[std::size_t(item)] = correlator.correlate(a, b);
    });
    return result;
}

std::array<int, kCombinationCount> rankedByIdeal(const MethodAgreement &agreement)
{
    std::array<int, kCombinationCount> order{};
    for (int c = 0; c < kCombinationCount; ++c)
        order[std::size_t(c)] = c;
    // Larger first, NaN after every number; kappas equal on paper are a tie.
    const auto before = [](double a, double b) {
        // A number precedes NaN, and two NaNs tie.
        if (std::isnan(a) || std::isnan(b))
            return !std::isnan(a) && std::isnan(b);
        // Rounding each side, instead of allowing a tolerance on the difference, keeps ties
        // transitive, which the sort requires of its ordering.
        return roundForComparison(a) > roundForComparison(b);
    };
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        const KappaStatistics &a = agreement.ideal[std::size_t(x)].statistics;
        const KappaStatistics &b = agreement.ideal[std::size_t(y)].statistics;
        if (before(a.kappa, b.kappa))
            return true;
        // The reverse test tells a tie from a loss; only a tie in kappa goes on to agreement.
        if (before(b.kappa, a.kappa))
            return false;
        if (before(a.agreement, b.agreement))
            return true;
        if (before(b.agreement, a.agreement))
            return false;
        return x < y;
    });
    return order;
}

} // namespace agreement
