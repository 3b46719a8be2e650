#pragma once

#include <QtGlobal>

// The one rule by which a patient is judged against a centre: lower is better for every method,
// and a value equal to the centre is worse. Any comparison with NaN is false.
inline bool isBetter(double value, double centre) { return value < centre; }
inline bool isWorse(double value, double centre) { return value >= centre; }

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
