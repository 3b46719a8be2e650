#include "correlationinference.h"

#include "distributions.h"
#include "kappa.h"

#include <cmath>

namespace agreement {

CorrelationInference correlationInference(const RankCorrelation &correlation)
{
    CorrelationInference result;
    const double rho = correlation.rho;
    const qint64 n = correlation.n;
    if (std::isnan(rho) || n < 3)
        return result;
    // 1 - rho^2 as a product keeps its digits when rho is near 1.
    const double oneMinusSquare = (1.0 - rho) * (1.0 + rho);
    const double df = double(n - 2);
    // P(|T| >= |t|) = I_(df / (df + t^2))(df / 2, 1 / 2), and df / (df + t^2) = 1 - rho^2 here.
    result.p = oneMinusSquare <= 0.0 ? 0.0 : regularizedBeta(df * 0.5, 0.5, oneMinusSquare, rho * rho);
    if (n > 3) {
        if (std::fabs(rho) >= 1.0) {
            result.low = rho;
            result.high = rho;
        } else {
            const double z = std::atanh(rho);
            const double se = std::sqrt((1.0 + rho * rho * 0.5) / double(n - 3));
            result.low = std::tanh(z - kNormalQuantile975 * se);
            result.high = std::tanh(z + kNormalQuantile975 * se);
        }
    }
    return result;
}

} // namespace agreement
