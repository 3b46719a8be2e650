#include "ticks.h"

#include <algorithm>
#include <cmath>

namespace ResultGraph {

Ticks niceTicks(double low, double high, int maxCount)
{
    Ticks ticks;
    if (!(high > low) || !std::isfinite(low) || !std::isfinite(high) || maxCount < 1)
        return ticks;
    double raw = (high - low) / maxCount;
    if (!std::isfinite(raw))
        raw = high / maxCount - low / maxCount;
    if (!(raw > 0.0) || !std::isfinite(raw))
        return ticks;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10.0 * magnitude;
    // The range is a difference of two doubles and carries their rounding: a step that misses
    // it by that little still fits.
    for (double multiple : {1.0, 2.0, 5.0}) {
        if (multiple * magnitude >= raw * (1.0 - 1e-9)) {
            step = multiple * magnitude;
            break;
        }
    }
    if (!(step > 0.0) || !std::isfinite(step))
        return ticks;
    const double first = std::ceil(low / step);
    const double last = std::floor(high / step);
    ticks.step = step;
    // The step is at least the range over maxCount, so no more than maxCount + 1 ticks fit; the
    // bound only guards against rounding at the ends.
    for (double k = first; k <= last && ticks.values.size() <= maxCount + 1; k += 1.0)
        ticks.values.append(k * step);
    return ticks;
}

QString tickText(double value, double step)
{
    int precision = 6;
    if (step > 0.0 && std::isfinite(step) && std::isfinite(value) && value != 0.0) {
        const double needed = std::floor(std::log10(std::max(std::fabs(value), step)))
            - std::floor(std::log10(step)) + 1.0;
        precision = static_cast<int>(std::clamp(needed, 6.0, 17.0));
    }
    return QString::number(value, 'g', precision);
}
} // namespace ResultGraph
