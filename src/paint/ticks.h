#pragma once

#include <QString>
#include <QVector>

namespace ResultGraph {

// Tick values of an axis between low and high: multiples of a step of 1, 2 or 5 times a power
// of ten, as many as fit in maxCount and at least one where the range allows. Empty for a range
// that is empty or not finite.
struct Ticks
{
    QVector<double> values;
    double step = 0.0;
};
Ticks niceTicks(double low, double high, int maxCount);

// A tick value written with enough significant digits (at least 6) that neighbouring ticks
// step apart do not read the same.
QString tickText(double value, double step);

} // namespace ResultGraph
