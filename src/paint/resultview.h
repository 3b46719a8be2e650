#pragma once

#include <QPointF>

// The result graph's view of the convergence (x) / variability (y) plane: the part shown, and the
// data-to-pixel arithmetic of a drawing showing it. Every function returns finite numbers for
// finite arguments, whatever the data: degenerate ranges fall back to a unit range instead of
// dividing by zero.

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

} // namespace ResultGraph
