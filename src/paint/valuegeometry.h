#pragma once

#include <QPointF>

// Data-to-pixel arithmetic of the value graph. Every function returns finite numbers for finite
// arguments, whatever the data.

namespace ValueGraph {

// The value axis fitted to the data on the 10 mmol/mol grid: from the multiple of ten at or below
// the smallest value to the one at or above the largest, at least one band of ten. Values beyond
// a million million mmol/mol (no HbA1c, a misread column) are taken as that much, so that the
// range stays finite.
struct ValueRange
{
    double bottom = 0;
    double top = 10;

    bool operator==(const ValueRange &other) const
    {
        return bottom == other.bottom && top == other.top;
    }
};
inline constexpr double kLargestValue = 1e12;
ValueRange fittedRange(double minimum, double maximum);

// Pixels per mmol/mol for a drawing of the given height: the range's top 30 pixels below the top
// edge, its bottom on the index axis 120 pixels above the bottom edge.
double valueStep(double height, const ValueRange &range);

// Pixels between consecutive measurement indices; a count below 1 (no patient with a value) is
// taken as 1.
double indexStep(double width, double maxCount);

// The step between labelled values: 10, 20, 50, 100, ... mmol/mol, the smallest at which labels
// lineHeight pixels high stand apart.
double labelStep(double yStep, double lineHeight);

// The step between grid lines: every 10 mmol/mol, unless they would crowd closer than 3 pixels;
// then at the labels' step.
double gridStep(double yStep, double labels);

// Every stride-th index is labelled: 1, 2, 5, 10, 20, ... the smallest at which labels
// labelWidth pixels wide keep 6 pixels apart.
int indexLabelStride(double xStep, double labelWidth);

// Position of value at measurement index `index`: x from 60 by xStep, y up from the axis at
// axisY for the range's bottom. Values beyond the range are kept at its edge.
QPointF seriesPoint(int index, double value, double xStep, double yStep, double axisY,
                    const ValueRange &range);

} // namespace ValueGraph
