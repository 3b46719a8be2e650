/*
 * Turns values and measurement indices into pixels of the value graph, leaving fixed margins of
 * 150 pixels in height and 75 in width. The result of bandCount feeds both valueStep and
 * gridStride.
 */
#include "valuegeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ValueGraph {

quint64 truncatedValue(double value)
{
    if (!(value >= 1.0))
        return 0;
    // As a double the limit rounds to 2^64, so whatever passes this test fits the cast below.
    if (value >= static_cast<double>(kMaxValueLimit))
        return kMaxValueLimit;
    return static_cast<quint64>(value);
}

quint64 bandCount(quint64 maxValue)
{
    return maxValue / 10 + (maxValue % 10 != 0 ? 1 : 0);
}

double valueStep(double height, quint64 bands)
{
    const double scaleBands = static_cast<double>(std::max<quint64>(bands, 1));
    return (height - 150.0) / (10.0 * scaleBands);
}

double indexStep(double width, double maxCount)
{
    return (width - 75.0) / (maxCount >= 1.0 ? maxCount : 1.0);
}

quint64 gridStride(quint64 bands, double height)
{
    const double rows = std::max(1.0, std::floor(height - 150.0));
    if (static_cast<double>(bands) <= rows)
        return 1;
    // 1000 bands on 300 pixel rows give a stride of 4.
    const double stride = std::ceil(static_cast<double>(bands) / rows);
    if (stride >= static_cast<double>(std::numeric_limits<quint64>::max()))
        return std::max<quint64>(bands, 1);
    return std::max<quint64>(static_cast<quint64>(stride), 1);
}

QPointF seriesPoint(int index, double value, double xStep, double yStep, double axisY)
{
    return QPointF(60.0 + index * xStep, axisY - value * yStep);
}

} // namespace ValueGraph
