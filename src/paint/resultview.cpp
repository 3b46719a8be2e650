/*
 * Converts between values of the convergence/variability plane and pixels, and derives the views
 * that zooming and panning lead to. Centres and ranges are combined as halves, since the
 * difference of two finite doubles can overflow while the difference of their halves cannot.
 * fullAxisView gives the extent of an axis, axisScale adds the pixel span, and pixelOf and valueAt
 * apply the same mapping in opposite directions. zoomedView and pannedView keep no state: they
 * return a new view whose centre keptInside has clamped, or one of the views they were given.
 */
#include "resultview.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ResultGraph {

int methodIndex(double method)
{
    // The bounds are open because of the truncation: -0.5 gives 0 and 2.9 gives 2. NaN fails the
    // test and gives -1.
    if (!(method > -1.0 && method < 3.0))
        return -1;
    return static_cast<int>(method);
}

double midpoint(double a, double b)
{
    const double sum = a + b;
    if (std::isfinite(sum))
        return sum * 0.5;
    // Two values of 1e308 sum to infinity, so here each is halved before adding.
    return a * 0.5 + b * 0.5;
}

double AxisScale::pixelsPerUnit() const
{
    // The half-range is twice halvedHalfRange, hence the last factor: 200 pixels over a halved
    // half-range of 5 are 20 pixels per unit.
    return halfSpan / halvedHalfRange * 0.5;
}

AxisView fullAxisView(double minimum, double maximum, double centre)
{
    AxisView view;
    view.centre = centre;
    // The farther extreme decides: data from 0 to 10 around 4 give halves of 3 and 2, so the axis
    // runs from -2 to 10.
    const double halved = std::max(std::fabs(maximum * 0.5 - centre * 0.5),
                                   std::fabs(centre * 0.5 - minimum * 0.5));
    // The result is a divisor in every scale, so zero must not pass.
    view.halvedHalfRange = (halved > 0.0 && std::isfinite(halved)) ? halved : 0.5;
    return view;
}

AxisScale axisScale(const AxisView &view, double span)
{
    AxisScale scale;
    scale.centre = view.centre;
    scale.halvedHalfRange = view.halvedHalfRange;
    scale.halfSpan = span * 0.5;
    return scale;
}

AxisScale axisScale(double minimum, double maximum, double centre, double span)
{
    return axisScale(fullAxisView(minimum, maximum, centre), span);
}

namespace {

constexpr double kLargest = std::numeric_limits<double>::max();

// 2 * halved, kept among the finite doubles.
double unhalved(double halved)
{
    return std::clamp(halved * 2.0, -kLargest, kLargest);
}

// The value shown offset pixels from the middle of an axis of halfSpan pixels (halfSpan > 0).
double halvedValueAt(const AxisView &view, double offset, double halfSpan)
{
    // Inverts AxisScale::offset but leaves the value halved; callers double it through unhalved or
    // keptInside.
    return view.centre * 0.5 + offset / halfSpan * view.halvedHalfRange;
}

// halvedCentre kept where the view still overlaps the full extent.
double keptInside(double halvedCentre, const AxisView &full)
{
    const double low = full.centre * 0.5 - full.halvedHalfRange;
    const double high = full.centre * 0.5 + full.halvedHalfRange;
    return unhalved(std::clamp(halvedCentre, low, high));
}

} // namespace

double xSpan(double width)
{
    // Negative for drawings narrower than 60 pixels, so functions that divide by the span test it
    // first.
    return width - 60.0;
}

double ySpan(double height)
{
    return height - 80.0;
}

QPointF pixelOf(const PlaneView &view, double width, double height, double convergence,
                double variability)
{
    // Pixel rows grow downward while variability grows upward, so the y offset is subtracted.
    return QPointF(width * 0.5 + axisScale(view.x, xSpan(width)).offset(convergence),
                   height * 0.5 - axisScale(view.y, ySpan(height)).offset(variability));
}

QPointF valueAt(const PlaneView &view, double width, double height, const QPointF &pixel)
{
    const double xHalf = xSpan(width) * 0.5;
    const double yHalf = ySpan(height) * 0.5;
    const double x = xHalf > 0.0 ? unhalved(halvedValueAt(view.x, pixel.x() - width * 0.5, xHalf))
                                 : view.x.centre;
    const double y = yHalf > 0.0 ? unhalved(halvedValueAt(view.y, height * 0.5 - pixel.y(), yHalf))
                                 : view.y.centre;
    return QPointF(x, y);
}

PlaneView zoomedView(const PlaneView &view, const PlaneView &full, const QPointF &anchor,
                     double width, double height, double factor)
{
    const double xHalf = xSpan(width) * 0.5;
    const double yHalf = ySpan(height) * 0.5;
    if (!(xHalf > 0.0) || !(yHalf > 0.0) || !(factor > 0.0) || !std::isfinite(factor)
        || !std::isfinite(anchor.x()) || !std::isfinite(anchor.y()))
        return view;
    // Both axes are magnified alike, so the magnification of one stands for both; deciding on
    // one number keeps the two from reaching the full extent at different steps.
    const double magnification = full.x.halvedHalfRange / view.x.halvedHalfRange * factor;
    // The tolerance absorbs rounding: at magnification 2, a factor of 0.5 lands on about 1 and
    // gives full, including its centre.
    if (!(magnification > 1.0 + 1e-9))
        return full;
    const double kept = std::min(magnification, kMaxZoom);

    auto zoomAxis = [kept](const AxisView &axis, const AxisView &fullAxis, double offset,
                           double halfSpan) {
        // Where the anchor lies between the middle (0) and the end of the span (1 or -1). At ratio
        // 0.5 in a view of -10 to 10 the anchor is 5; magnified twice, the centre becomes 2.5 and
        // the half-range 5, and 2.5 + 0.5 * 5 is 5 again.
        const double ratio = offset / halfSpan;
        const double anchorHalved = axis.centre * 0.5 + ratio * axis.halvedHalfRange;
        AxisView zoomed;
        zoomed.halvedHalfRange = fullAxis.halvedHalfRange / kept;
        // The clamp outranks the anchor: near the edge of the full extent the value under the
        // mouse may shift.
        zoomed.centre = keptInside(anchorHalved - ratio * zoomed.halvedHalfRange, fullAxis);
        return zoomed;
    };
    PlaneView zoomed;
    zoomed.x = zoomAxis(view.x, full.x, anchor.x() - width * 0.5, xHalf);
    zoomed.y = zoomAxis(view.y, full.y, height * 0.5 - anchor.y(), yHalf);
    return zoomed;
}

PlaneView pannedView(const PlaneView &view, const PlaneView &full, const QPointF &delta,
                     double width, double height)
{
    const double xHalf = xSpan(width) * 0.5;
    const double yHalf = ySpan(height) * 0.5;
    if (!(xHalf > 0.0) || !(yHalf > 0.0) || !std::isfinite(delta.x()) || !std::isfinite(delta.y()))
        return view;
    PlaneView panned = view;
    // After a drag to the right the middle shows what lay to its left, hence the minus; y needs
    // none because its pixels run against its values.
    panned.x.centre = keptInside(halvedValueAt(view.x, -delta.x(), xHalf), full.x);
    panned.y.centre = keptInside(halvedValueAt(view.y, delta.y(), yHalf), full.y);
    return panned;
}
} // namespace ResultGraph
