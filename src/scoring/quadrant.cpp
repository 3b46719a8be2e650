#include "quadrant.h"

#include <cmath>

quint32 quadrantOf(double convergence, double convergenceCentre, double variability,
                   double variabilityCentre)
{
    if (std::isnan(convergence) || std::isnan(convergenceCentre) || std::isnan(variability)
        || std::isnan(variabilityCentre))
        return 0;
    const bool convergenceBetter = isBetter(convergence, convergenceCentre);
    const bool variabilityBetter = isBetter(variability, variabilityCentre);
    if (convergenceBetter)
        return variabilityBetter ? 3 : 2;
    return variabilityBetter ? 4 : 1;
}
