/*
 * Reduces a scored cohort to a median centre and an average centre, and picks which of the two is
 * in force. applyMinimumVisits sets the classified flags that both reductions filter on, so it has
 * to run before computeCentres, and the centres must be computed again when those flags change.
 * The functions per kind only hand a pointer to member to the shared loops.
 */
#include "centres.h"

#include "cconfig.h"
#include "seriesbuffer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Kind = MethodTriple PatientScores::*;

// A patient without a number for a method (a series too short for it) is left out of that
// method's centre: one such patient must not make the population's average NaN or shift its
// median. NaN values are dropped before the order is taken, as they have none.
MethodTriple medians(const QVector<PatientScores> &scores, Kind kind)
{
    MethodTriple result{{kNotANumber, kNotANumber, kNotANumber}};
    // One buffer serves all three methods: clear() keeps the reserved capacity, and medianInPlace
    // may reorder it because it holds copies, not the scores themselves.
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(scores.size()));
    for (std::size_t method = 0; method < result.size(); ++method) {
        values.clear();
        for (const PatientScores &patient : scores) {
            const double value = (patient.*kind)[method];
            if (patient.classified && !std::isnan(value))
                values.push_back(value);
        }
        // medianInPlace needs at least one value; without one the method keeps the NaN set above.
        if (!values.empty())
            result[method] = medianInPlace(values.data(), values.size());
    }
    return result;
}

// The divisor is the number of values summed, not the cohort size: 4, NaN and 8 give 12 / 2 = 6.
MethodTriple averages(const QVector<PatientScores> &scores, Kind kind)
{
    MethodTriple result{{kNotANumber, kNotANumber, kNotANumber}};
    for (std::size_t method = 0; method < result.size(); ++method) {
        double sum = 0.0;
        std::size_t count = 0;
        for (const PatientScores &patient : scores) {
            const double value = (patient.*kind)[method];
            if (patient.classified && !std::isnan(value)) {
                sum += value;
                ++count;
            }
        }
        if (count > 0)
            result[method] = sum / static_cast<double>(count);
    }
    return result;
}

} // namespace

void applyMinimumVisits(const QVector<PatientRecord> &records, QVector<PatientScores> *scores,
                        quint64 minimumVisits)
{
    // When the lists differ in length, scores past the shorter one keep the flag they had.
    const int count = std::min(records.size(), scores->size());
    for (int p = 0; p < count; ++p)
        (*scores)[p].classified = quint64(records.at(p).values.size()) >= minimumVisits;
}

MethodTriple convergenceMedians(QVector<PatientScores> scores)
{
    return medians(scores, &PatientScores::convergence);
}

MethodTriple variabilityMedians(QVector<PatientScores> scores)
{
    return medians(scores, &PatientScores::variability);
}

MethodTriple convergenceAverages(QVector<PatientScores> scores)
{
    return averages(scores, &PatientScores::convergence);
}

MethodTriple variabilityAverages(QVector<PatientScores> scores)
{
    return averages(scores, &PatientScores::variability);
}

void computeCentres(const QVector<PatientScores> &scores, PatientScores *medianCenter,
                    PatientScores *averageCenter)
{
    // Either pointer may be null to skip that centre. The centre's own classified flag is not
    // touched.
    if (medianCenter) {
        medianCenter->id.clear();
        medianCenter->convergence = convergenceMedians(scores);
        medianCenter->variability = variabilityMedians(scores);
    }
    if (averageCenter) {
        averageCenter->id.clear();
        averageCenter->convergence = convergenceAverages(scores);
        averageCenter->variability = variabilityAverages(scores);
    }
}

// Returns a reference to one of the arguments, so the result is valid only while that object
// lives.
const PatientScores &centreInForce(const PatientScores &medianCenter,
                                   const PatientScores &averageCenter)
{
    return CConfig::instance()->useMedian() == 1 ? medianCenter : averageCenter;
}
