#pragma once

#include "comparison.h"
#include "patient.h"

#include <QtGlobal>

// The one rule by which a patient is judged against a centre: lower is better for every method,
// and a value equal to the centre is worse, both compared as roundForComparison gives them, so
// that a value equal to the centre on paper is equal to it. Any comparison with NaN is false.
inline bool isBetter(double value, double centre)
{
    return roundForComparison(value) < roundForComparison(centre);
}
inline bool isWorse(double value, double centre)
{
    return roundForComparison(value) >= roundForComparison(centre);
}

// Three-way standing of a value against its centre, for display: better below, worse above, and
// level when equal or when either side is NaN (neither can be said).
enum class Standing { Better, Worse, Level };
inline Standing standingOf(double value, double centre)
{
    if (isBetter(value, centre))
        return Standing::Better;
    if (isBetter(centre, value))
        return Standing::Worse;
    return Standing::Level;
}

// Quadrant of a patient: 1 "W/W", 2 "B/W", 3 "B/B", 4 "W/B" (convergence first);
// 0 when any of the four numbers is NaN.
quint32 quadrantOf(double convergence, double convergenceCentre, double variability,
                   double variabilityCentre);

// The nine combinations of one convergence method l and one variability method m, numbered
// c = 3 * l + m.
inline constexpr int kCombinationCount = 9;

// Quadrant of a patient under combination c against centre (the analysis workbook's and the
// method agreement's quadrant table): 1 to 4, or 0 when the patient has none (a NaN, or not
// classified) or c is not 0 to 8.
quint32 combinationQuadrant(const PatientScores &patient, const PatientScores &centre, int combination);
