#pragma once

#include "kappa.h"
#include "patient.h"
#include "quadrant.h"
#include "rankcorrelation.h"
#include "visitmeasures.h"

#include <QString>

#include <array>

// How far the nine method combinations agree with each other and with the ideal quadrants the user
// marked, and how the single measures (the program's six and the literature's six) rank the
// patients alike. Everything is judged against the median centre, as in the data analysis workbook.
namespace agreement {

inline constexpr int kCombinationPairs = kCombinationCount * (kCombinationCount - 1) / 2; // 36
inline constexpr int kProgramMeasures = 6;
inline constexpr int kMeasures = 12;
inline constexpr int kMeasurePairs = kMeasures * (kMeasures - 1) / 2; // 66

// Position of the pair (first, second), first < second, among all pairs of `count` items in the
// order (0, 1), (0, 2), ..., (0, count - 1), (1, 2), ...; -1 unless 0 <= first < second < count.
int pairIndex(int first, int second, int count);

// The measures in the order of the Spearman table: the six program measures (convergence 0 to 2,
// variability 0 to 2), then mean, sample SD, CV %, adjusted SD, HVS % and ARV. Their names are the
// column names of the batch command's CSV.
const char *measureKey(int measure);
// Measure `measure` (0 to 11) of one patient.
double measureValue(const PatientScores &scores, const VisitMeasures &visits, int measure);

struct IdealAgreement
{
    KappaStatistics statistics;
    // confusion[(i - 1) * 4 + (j - 1)]: patients marked in ideal quadrant i, in quadrant j under the
    // combination.
    std::array<qint64, 16> confusion{};
};

struct MethodAgreement
{
    qint64 patients = 0;       // classified: a patient with too few visits takes no part
    qint64 markedPatients = 0; // classified, with an ideal quadrant 1 to 4

    // Combination against combination, for the pairs c1 < c2 in pairIndex order; and each
    // combination against itself (over the patients with a quadrant under it), for the diagonal
    // of a picture.
    std::array<KappaStatistics, kCombinationPairs> combinations;
    std::array<KappaStatistics, kCombinationCount> combinationSelf;
    // Each combination against the ideal marks.
    std::array<IdealAgreement, kCombinationCount> ideal;
    // Spearman for the measure pairs A < B in pairIndex order, and each measure with itself.
    std::array<RankCorrelation, kMeasurePairs> measures;
    std::array<RankCorrelation, kMeasures> measureSelf;
    // Each program measure against the ideal marks on its own axis ("B" below the median, "W" at or
    // above it; the ideal quadrant's letter of that axis).
    std::array<KappaStatistics, kProgramMeasures> measureIdeal;

    const KappaStatistics &combinationPair(int first, int second) const;
    const RankCorrelation &measurePair(int first, int second) const;
};

// Quadrant of patient p under combination c: exactly the analysis workbook's quadrant table.
// records and scores are parallel (entry p of each is patient p); visits, when not empty, holds the
// literature's measures of every record (else they are worked out here).
MethodAgreement computeAgreement(QVector<PatientRecord> records, QVector<PatientScores> scores,
                                 PatientScores medianCenter, QVector<VisitMeasures> visits = {});

// The nine combinations against the marks, best first: by kappa (NaN last), then by agreement (NaN
// last), then by combination number.
std::array<int, kCombinationCount> rankedByIdeal(const MethodAgreement &agreement);

} // namespace agreement
