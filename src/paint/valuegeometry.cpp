#include "valuegeometry.h"

#include <algorithm>
#include <cmath>

namespace ValueGraph {

ValueRange fittedRange(double minimum, double maximum)
{
    ValueRange range;
    if (!(minimum <= maximum))
        return range;
    const double low = std::clamp(minimum, -kLargestValue, kLargestValue);
    const double high = std::clamp(maximum, -kLargestValue, kLargestValue);
    range.bottom = std::floor(low / 10.0) * 10.0;
    range.top = std::ceil(high / 10.0) * 10.0;
    if (range.top <= range.bottom)
        range.top = range.bottom + 10.0;
    return range;
}

double valueStep(double height, const ValueRange &range)
{
    return (height - 150.0) / (range.top - range.bottom);
}

double indexStep(double width, double maxCount)
{
    return (width - 75.0) / (maxCount >= 1.0 ? maxCount : 1.0);
}

namespace {

// The first of 1, 2, 5, 10, 20, 50, ... times unit that is at least needed.
double niceMultiple(double unit, double needed)
{
    if (!(needed > unit) || !std::isfinite(needed))
        return unit;
    const double magnitude = std::pow(10.0, std::floor(std::log10(needed / unit)));
    for (double multiple : {1.0, 2.0, 5.0, 10.0})
        if (unit * magnitude * multiple >= needed)
            return unit * magnitude * multiple;
    return unit * magnitude * 10.0;
}

} // namespace

double labelStep(double yStep, double lineHeight)
{
    if (!(yStep > 0) || !std::isfinite(yStep))
        return 10.0;
    return niceMultiple(10.0, (lineHeight + 2.0) / yStep);
}

double gridStep(double yStep, double labels)
{
    return yStep * 10.0 >= 3.0 ? 10.0 : labels;
}

int indexLabelStride(double xStep, double labelWidth)
{
    if (!(xStep > 0) || !std::isfinite(xStep))
        return 1;
    const double stride = niceMultiple(1.0, (labelWidth + 6.0) / xStep);
    return stride < 1e9 ? static_cast<int>(stride) : 1000000000;
}

QPointF seriesPoint(int index, double value, double xStep, double yStep, double axisY,
                    const ValueRange &range)
{
    const double kept = std::clamp(value, range.bottom, range.top);
    return QPointF(60.0 + index * xStep, axisY - (kept - range.bottom) * yStep);
}

} // namespace ValueGraph
