#pragma once

#include <QPointF>
#include <QStringList>
#include <QtGlobal>

#include <limits>

// Data-to-pixel arithmetic of the two graphs, kept free of widgets so that it can be checked on its
// own. Every function returns finite numbers for finite arguments, whatever the data: degenerate
// ranges fall back to a unit range instead of dividing by zero.

// Text positions are whole pixels, truncated toward zero. Out-of-range or NaN coordinates would make
// the cast undefined, so they are clamped into int (NaN becomes 0).
int textCoord(double coordinate);

// text without the characters that no XML document can hold (control characters other than tab,
// line feed and carriage return; U+FFFE, U+FFFF; unpaired surrogates). An ID or name holding one
// would make an exported SVG unreadable, and on screen they show as nothing anyway.
QString xmlSafeText(const QString &text);

// The 63 colour names shared by all value graphs, built on first use.
const QStringList &graphPalette();
// Colour name of the patient at position index of a value graph; the palette wraps after 63.
QString graphColourName(int index);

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

namespace ResultGraph {

// Method number as an index into a MethodTriple, truncated toward zero; -1 unless it names method
// 0, 1 or 2.
int methodIndex(double method);

// (a + b) / 2 without overflowing for very large values of the same sign.
double midpoint(double a, double b);

// One axis of the result graph: the centre in the middle of the drawing, the farther extreme
// halfSpan pixels from it. The half-range is kept halved, so that it cannot overflow even for
// extremes near the largest double.
struct AxisScale
{
    double centre = 0.0;
    double halvedHalfRange = 0.5;
    double halfSpan = 0.0;

    // Signed pixel distance of value from the centre, larger values farther in the positive
    // direction.
    double offset(double value) const;
    // Pixels per unit, span / (2 * half-range).
    double pixelsPerUnit() const;
};

// Scale for an axis whose data run from minimum to maximum, centred on centre, drawn over span
// pixels. When every value lies on the centre the half-range is 1.
AxisScale axisScale(double minimum, double maximum, double centre, double span);

} // namespace ResultGraph
