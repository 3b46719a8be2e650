#pragma once

#include <QPointF>
#include <QtGlobal>

#include <limits>

// Data-to-pixel arithmetic of the value graph. Every function returns finite numbers for finite
// arguments, whatever the data.

namespace ValueGraph {

// Largest value held by the value graph's maximum: the largest multiple of ten that an unsigned
// 64-bit integer can hold, so that the top grid line 10 * bands never overflows.
inline constexpr quint64 kMaxValueLimit = (std::numeric_limits<quint64>::max() / 10) * 10;

// value truncated toward zero to an unsigned integer; 0 for NaN and anything below 1, and
// kMaxValueLimit for anything above it.
quint64 truncatedValue(double value);

// Number of 10 mmol/mol bands below the top grid line: ceil(maxValue / 10).
quint64 bandCount(quint64 maxValue);

// Pixels per mmol/mol for a drawing of the given height, with the top grid line 30 pixels below
// the top edge. Fewer than one band (every value below 1 mmol/mol, or none at all) is scaled as
// one band.
double valueStep(double height, quint64 bands);

// Pixels between consecutive measurement indices; a count below 1 (no patient with a value) is
// taken as 1.
double indexStep(double width, double maxCount);

// Every stride-th band gets a grid line and a label. 1 unless the bands are thinner than a pixel
// (a value far outside any HbA1c range), where drawing every band would only stall the program.
quint64 gridStride(quint64 bands, double height);

// Position of the value at measurement index `index` of a series.
QPointF seriesPoint(int index, double value, double xStep, double yStep, double axisY);

} // namespace ValueGraph
