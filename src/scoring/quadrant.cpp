/*
 * Places a patient in a quadrant by judging one convergence and one variability measure against
 * their centres; combinationQuadrant picks the two methods and leaves the judging to quadrantOf.
 */
#include "quadrant.h"

#include <cmath>

quint32 quadrantOf(double convergence, double convergenceCentre, double variability,
                   double variabilityCentre)
{
    // isBetter is false for NaN, so without this check a NaN would pass for a worse value.
    if (std::isnan(convergence) || std::isnan(convergenceCentre) || std::isnan(variability)
        || std::isnan(variabilityCentre))
        return 0;
    const bool convergenceBetter = isBetter(convergence, convergenceCentre);
    const bool variabilityBetter = isBetter(variability, variabilityCentre);
    if (convergenceBetter)
        return variabilityBetter ? 3 : 2;
    return variabilityBetter ? 4 : 1;
}

quint32 combinationQuadrant(const PatientScores &patient, const PatientScores &centre, int combination)
{
    if (combination < 0 || combination >= kCombinationCount || !patient.classified)
        return 0;
    // Combination 5 gives l = 1 and m = 2.
    const std::size_t l = std::size_t(combination / 3);
    const std::size_t m = std::size_t(combination % 3);
    return quadrantOf(patient.convergence[l], centre.convergence[l], patient.variability[m],
                      centre.variability[m]);
}
