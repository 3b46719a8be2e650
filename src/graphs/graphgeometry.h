#pragma once

#include "patient.h"

#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

#include <array>
#include <limits>
#include <vector>

class QLocale;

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
    double offset(double value) const
    {
        return (value * 0.5 - centre * 0.5) / halvedHalfRange * halfSpan;
    }
    // Pixels per unit, span / (2 * half-range).
    double pixelsPerUnit() const;
};

// What one axis of the result graph shows: the value at the middle of the drawing and the range
// shown on either side of it, kept halved as in AxisScale.
struct AxisView
{
    double centre = 0.0;
    double halvedHalfRange = 0.5;

    bool operator==(const AxisView &other) const
    {
        return centre == other.centre && halvedHalfRange == other.halvedHalfRange;
    }
    bool operator!=(const AxisView &other) const { return !(*this == other); }
};

// The full extent of an axis whose data run from minimum to maximum: centred on centre, the
// farther extreme at the end of the span. When every value lies on the centre the half-range is 1.
AxisView fullAxisView(double minimum, double maximum, double centre);

// Scale of an axis drawn over span pixels.
AxisScale axisScale(const AxisView &view, double span);

// Scale for an axis whose data run from minimum to maximum, centred on centre, drawn over span
// pixels: the full extent.
AxisScale axisScale(double minimum, double maximum, double centre, double span);

// The part of the convergence (x) / variability (y) plane that a drawing shows.
struct PlaneView
{
    AxisView x;
    AxisView y;

    bool operator==(const PlaneView &other) const { return x == other.x && y == other.y; }
    bool operator!=(const PlaneView &other) const { return !(*this == other); }
};

// Zooming in stops at this magnification of the full extent.
inline constexpr double kMaxZoom = 1e6;

// The pixel spans of the two axes in a drawing of the given size: the farthest patient of the
// full extent lies 30 pixels from the left or right edge and 40 from the top or bottom.
double xSpan(double width);
double ySpan(double height);

// Where a value pair lies in a drawing of the given size showing view; the middle of the drawing
// shows the view's centre.
QPointF pixelOf(const PlaneView &view, double width, double height, double convergence,
                double variability);

// The value pair shown at pixel (the inverse of pixelOf).
QPointF valueAt(const PlaneView &view, double width, double height, const QPointF &pixel);

// view magnified by factor (above 1 zooms in, below 1 out) about the pixel anchor of a drawing
// of the given size, so that the value under anchor stays under it. The view never grows past
// full (reaching it gives full itself) and never shrinks below full / kMaxZoom.
PlaneView zoomedView(const PlaneView &view, const PlaneView &full, const QPointF &anchor,
                     double width, double height, double factor);

// view moved with a drag of delta pixels: what lay under the mouse stays under it. The view's
// centre stays within the full extent, so the data can never be dragged out of sight.
PlaneView pannedView(const PlaneView &view, const PlaneView &full, const QPointF &delta,
                     double width, double height);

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

// The part of quadrant (1 "W/W" upper right, 2 "B/W" upper left, 3 "B/B" lower left, 4 "W/B"
// lower right) that lies inside a drawing of the given size whose centre crossing is at
// centrePixel; empty when none of it does. Its centre is where the quadrant's label goes, which in
// the full view is a quarter point of the drawing.
QRectF quadrantRegion(int quadrant, const QPointF &centrePixel, double width, double height);

// Patients per quadrant, judged as the analysis workbook judges them (combinationQuadrant) against
// the centres: entry 1 to 4 the quadrants, entry 0 the patients left out for want of a value or
// because they are not classified (too few visits), who are also counted in notClassified. A
// method index outside 0 to 2 leaves everyone out.
struct QuadrantCounts
{
    std::array<qint64, 5> counts{{0, 0, 0, 0, 0}};
    qint64 notClassified = 0;

    qint64 placed() const { return counts[1] + counts[2] + counts[3] + counts[4]; }
    qint64 leftOut() const { return counts[0]; }
};
QuadrantCounts quadrantCounts(const QVector<PatientScores> &scores, int convergenceMethod,
                              int variabilityMethod, double convergenceCentre,
                              double variabilityCentre);

// "12,503 · 25.0 %" in locale: the count, and its share of placed with one decimal, through
// format ("%1 · %2 %"). Without anybody placed there is no share, and only the count is written.
QString countText(qint64 count, qint64 placed, const QLocale &locale, const QString &format);

// Up to this many points every label is drawn; above it only those that overlap no earlier one,
// and the points are drawn small and translucent.
inline constexpr int kAllLabelsLimit = 200;

// The space taken by the labels drawn so far, as whole cells of a grid over a drawing, to tell
// whether a new label would overlap one of them. A label touching a taken cell is refused, so
// two labels taken never overlap (one may be refused for a near miss). Parts of a label outside
// the drawing take no space.
class LabelSpace
{
public:
    LabelSpace(double width, double height, double cellSize = 4.0);

    bool isFree(const QRectF &rect) const;
    void take(const QRectF &rect);
    // Takes rect when it is free; tells whether it did.
    bool tryTake(const QRectF &rect);

private:
    bool cellRange(const QRectF &rect, int *left, int *top, int *right, int *bottom) const;

    double cell;
    int columns;
    int rows;
    std::vector<unsigned char> taken;
};

// Which of the labels, in order, are drawn in a drawing of the given size: all of them when there
// are at most allLimit, otherwise each that lies inside the drawing and overlaps none chosen
// before it.
QVector<bool> chooseLabels(const QVector<QRectF> &labels, double width, double height,
                           int allLimit = kAllLabelsLimit);

} // namespace ResultGraph
