#pragma once

#include "rankcorrelation.h"

#include <limits>

namespace agreement {

// The interval and the test of a Spearman correlation over n subjects.
struct CorrelationInference
{
    // Fisher's z = atanh(rho) with the standard error of Bonett and Wright (2000),
    // sqrt((1 + rho^2 / 2) / (n - 3)): tanh(z +- 1.959964 SE). Needs n > 3.
    double low = std::numeric_limits<double>::quiet_NaN();
    double high = std::numeric_limits<double>::quiet_NaN();
    // rho = 0 against t = rho sqrt((n - 2) / (1 - rho^2)) with n - 2 degrees of freedom, two-sided,
    // as scipy's spearmanr. Needs n > 2.
    double p = std::numeric_limits<double>::quiet_NaN();
};

CorrelationInference correlationInference(const RankCorrelation &correlation);

} // namespace agreement
