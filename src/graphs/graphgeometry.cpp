/*
 * Turns patient values into pixel positions for two kinds of graph, and pixels back into values,
 * and also cleans text, names colours and places labels. For the result plane, fullAxisView
 * derives the whole extent from the data, zoomedView and pannedView derive new views from it, and
 * pixelOf and valueAt convert between values and pixels under a view. Ranges and centres are
 * halved before they are subtracted, so differences of huge doubles stay finite; unhalved doubles
 * them again at the end. Apart from the palette, which is built once, state is held only by
 * LabelSpace, whose grid remembers each label taken, so the order of its calls decides which
 * labels win.
 */
#include "graphgeometry.h"

#include "quadrant.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

int textCoord(double coordinate)
{
    // std::clamp would hand NaN straight through, as its comparisons are false for it, and the
    // cast below would then be undefined.
    if (std::isnan(coordinate))
        return 0;
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    // Both int limits are exact as doubles, so the clamped value always fits; 12.9 gives 12 and
    // -12.9 gives -12.
    return static_cast<int>(std::clamp(coordinate, lowest, highest));
}

namespace {

bool isXmlCharacter(char32_t code)
{
    // The gap between 0xD7FF and 0xE000 is the surrogate range, so half of a pair never passes on
    // its own.
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF)
        || (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

} // namespace

QString xmlSafeText(const QString &text)
{
    const int size = text.size();
    int i = 0;
    // Nearly every text passes unchanged; copy only when something has to go.
    for (; i < size; ++i) {
        const QChar c = text.at(i);
        // Stops at a surrogate even if it belongs to a valid pair; the second loop looks at the
        // neighbour and decides.
        if (c.isSurrogate() || !isXmlCharacter(c.unicode()))
            break;
    }
    if (i == size)
        return text;
    QString kept = text.left(i);
    for (; i < size; ++i) {
        const QChar c = text.at(i);
        // A high surrogate directly followed by a low one encodes a code point from U+10000 up,
        // all of which XML allows, so the pair is kept whole. A half without its partner matches
        // neither branch and is dropped.
        if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            kept.append(c).append(text.at(i + 1));
            // Steps over the low half just copied; otherwise the next round would see it as
            // unpaired.
            ++i;
        } else if (!c.isSurrogate() && isXmlCharacter(c.unicode())) {
            kept.append(c);
        }
    }
    return kept;
}

const QStringList &graphPalette()
{
    // Initialised on the first call and alive until the program ends, so callers may hold on to
    // the reference.
    static const QStringList palette{
        "#000000", "#00FF00", "#0000FF", "#FF0000", "#01FFFE", "#FFA6FE", "#FFDB66", "#006401",
        "#010067", "#95003A", "#007DB5", "#FF00F6", "#E85EBE", "#774D00", "#90FB92", "#0076FF",
        "#D5FF00", "#FF937E", "#6A826C", "#FF029D", "#FE8900", "#7A4782", "#7E2DD2", "#85A900",
        "#FF0056", "#A42400", "#00AE7E", "#683D3B", "#BDC6FF", "#263400", "#BDD393", "#00B917",
        "#9E008E", "#001544", "#C28C9F", "#FF74A3", "#01D0FF", "#004754", "#E56FFE", "#788231",
        "#0E4CA1", "#91D0CB", "#BE9970", "#968AE8", "#BB8800", "#43002C", "#DEFF74", "#00FFC6",
        "#FFE502", "#620E00", "#008F9C", "#98FF52", "#7544B1", "#B500FF", "#00FF78", "#FF6E41",
        "#005F39", "#6B6882", "#5FAD4E", "#A75740", "#A5FFD2", "#FFB167", "#009BFF"};
    return palette;
}

QString graphColourName(int index)
{
    const QStringList &palette = graphPalette();
    const int size = palette.size();
    // The remainder of a negative number is negative in C++, hence the second round: -1 gives -1,
    // then 62, the last colour, while 63 wraps to 0.
    return palette.at(((index % size) + size) % size);
}

namespace ValueGraph {

quint64 truncatedValue(double value)
{
    // Written as a negated comparison so that NaN also ends here.
    if (!(value >= 1.0))
        return 0;
    // As a double the limit rounds up to 2^64. The largest double below that is 2^64 - 2048, which
    // is under the limit and fits the cast, so whatever passes this test converts safely.
    if (value >= static_cast<double>(kMaxValueLimit))
        return kMaxValueLimit;
    return static_cast<quint64>(value);
}

quint64 bandCount(quint64 maxValue)
{
    // Rounds up without adding 9 first, which could overflow near the top of the range: 41 gives 4
    // + 1 = 5, 40 gives 4.
    return maxValue / 10 + (maxValue % 10 != 0 ? 1 : 0);
}

double valueStep(double height, quint64 bands)
{
    const double scaleBands = static_cast<double>(std::max<quint64>(bands, 1));
    // At height 650 with 5 bands, 500 pixels cover 50 units, so one unit is 10 pixels. The result
    // is negative for heights below 150.
    return (height - 150.0) / (10.0 * scaleBands);
}

double indexStep(double width, double maxCount)
{
    // seriesPoint starts at x = 60, so a point at index maxCount lands 15 pixels from the right
    // edge: width 675 and count 6 give steps of 100 and a last x of 660. The comparison also turns
    // a NaN count into 1.
    return (width - 75.0) / (maxCount >= 1.0 ? maxCount : 1.0);
}

quint64 gridStride(quint64 bands, double height)
{
    // The whole pixel rows available for grid lines, at least one even when the drawing is too
    // low.
    const double rows = std::max(1.0, std::floor(height - 150.0));
    if (static_cast<double>(bands) <= rows)
        return 1;
    // With 2000 bands on 500 rows every 4th band is drawn, so lines stay at least about a pixel
    // apart.
    const double stride = std::ceil(static_cast<double>(bands) / rows);
    // The limit rounds to 2^64 as a double, and casting a stride that large would be undefined.
    if (stride >= static_cast<double>(std::numeric_limits<quint64>::max()))
        return std::max<quint64>(bands, 1);
    return std::max<quint64>(static_cast<quint64>(stride), 1);
}

QPointF seriesPoint(int index, double value, double xStep, double yStep, double axisY)
{
    // Pixel y grows downwards, so larger values are subtracted from the axis position.
    return QPointF(60.0 + index * xStep, axisY - value * yStep);
}

} // namespace ValueGraph

namespace ResultGraph {

int methodIndex(double method)
{
    // The open bounds match truncation toward zero: -0.5 becomes 0 and 2.9 becomes 2, while -1, 3
    // and NaN are refused.
    if (!(method > -1.0 && method < 3.0))
        return -1;
    return static_cast<int>(method);
}

double midpoint(double a, double b)
{
    const double sum = a + b;
    if (std::isfinite(sum))
        return sum * 0.5;
    // Reached when the sum overflows: 1e308 and 1e308 would add up to a finite value, but 1.5e308
    // twice would not, so each is halved first.
    return a * 0.5 + b * 0.5;
}

double AxisScale::pixelsPerUnit() const
{
    // The slope of offset: a half-range of 10 is stored as 5, and over a halfSpan of 100 that
    // gives 100 / 5 * 0.5 = 10 pixels per unit.
    return halfSpan / halvedHalfRange * 0.5;
}

AxisView fullAxisView(double minimum, double maximum, double centre)
{
    AxisView view;
    view.centre = centre;
    // For data from 2 to 10 around centre 4 the halved distances are 3 and 1; the larger wins, so
    // the axis shows 6 on either side, from -2 to 10.
    const double halved = std::max(std::fabs(maximum * 0.5 - centre * 0.5),
                                   std::fabs(centre * 0.5 - minimum * 0.5));
    // The half-range is a divisor in offset and in zoomedView, so it must stay above zero and
    // finite.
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
    // Inverts AxisScale::offset but leaves the result halved; callers pass it through unhalved,
    // directly or by way of keptInside.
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
    // Zero or negative for drawings 60 pixels wide or narrower; valueAt, zoomedView and pannedView
    // check for this before dividing by half of it.
    return width - 60.0;
}

double ySpan(double height)
{
    return height - 80.0;
}

QPointF pixelOf(const PlaneView &view, double width, double height, double convergence,
                double variability)
{
    return QPointF(width * 0.5 + axisScale(view.x, xSpan(width)).offset(convergence),
                   height * 0.5 - axisScale(view.y, ySpan(height)).offset(variability));
}

QPointF valueAt(const PlaneView &view, double width, double height, const QPointF &pixel)
{
    // Without a positive span there is nothing to divide by, and the axis answers with its centre.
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
    // Returns full itself rather than a near copy, so comparing the view with full by == works.
    // The tolerance absorbs rounding left over from zooming in and back out again.
    if (!(magnification > 1.0 + 1e-9))
        return full;
    const double kept = std::min(magnification, kMaxZoom);

    auto zoomAxis = [kept](const AxisView &axis, const AxisView &fullAxis, double offset,
                           double halfSpan) {
        const double ratio = offset / halfSpan;
        // The value under the anchor, halved. The new centre is chosen so that this value keeps
        // the same ratio. From centre 0 and half-range 10, doubling at ratio 0.5 gives half-range
        // 5 and centre 2.5, and the anchor shows 5 before and after.
        const double anchorHalved = axis.centre * 0.5 + ratio * axis.halvedHalfRange;
        AxisView zoomed;
        zoomed.halvedHalfRange = fullAxis.halvedHalfRange / kept;
        // Near the ends of the full extent the clamp takes precedence over the anchor, so the
        // value under it may shift.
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
    // Dragging right brings lower values to the middle, hence the minus; pixel y grows downwards,
    // so dragging down raises the y centre. With half-range 10 over 200 pixels, 20 pixels move the
    // centre by 1.
    panned.x.centre = keptInside(halvedValueAt(view.x, -delta.x(), xHalf), full.x);
    panned.y.centre = keptInside(halvedValueAt(view.y, delta.y(), yHalf), full.y);
    return panned;
}

Ticks niceTicks(double low, double high, int maxCount)
{
    Ticks ticks;
    if (!(high > low) || !std::isfinite(low) || !std::isfinite(high) || maxCount < 1)
        return ticks;
    double raw = (high - low) / maxCount;
    // The difference of two huge limits can overflow although each share of it is finite.
    if (!std::isfinite(raw))
        raw = high / maxCount - low / maxCount;
    if (!(raw > 0.0) || !std::isfinite(raw))
        return ticks;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    // Used when 1, 2 and 5 are all too small. From 0 to 47 with at most 6 ticks, raw is 7.83 and
    // magnitude 1, so the step is 10 and the ticks run from 0 to 40.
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
    // Ticks are counted in whole steps and multiplied out, so rounding does not build up from tick
    // to tick.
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
        // Counts the digits from the leading one of value down to that of step: 1234567 with step
        // 1 needs 6 - 0 + 1 = 7, where 6 digits would lose the last. Beyond 17 a double has no
        // more digits to tell values apart.
        const double needed = std::floor(std::log10(std::max(std::fabs(value), step)))
            - std::floor(std::log10(step)) + 1.0;
        precision = static_cast<int>(std::clamp(needed, 6.0, 17.0));
    }
    return QString::number(value, 'g', precision);
}

QRectF quadrantRegion(int quadrant, const QPointF &centrePixel, double width, double height)
{
    if (std::isnan(centrePixel.x()) || std::isnan(centrePixel.y()) || !(width > 0.0)
        || !(height > 0.0))
        return QRectF();
    // A centre crossing outside the drawing is pulled to its edge. With width 400 and a crossing
    // at x = 500, quadrants 1 and 4 shrink to no width and come back empty, while 2 and 3 span the
    // full width.
    const double x = std::clamp(centrePixel.x(), 0.0, width);
    const double y = std::clamp(centrePixel.y(), 0.0, height);
    QRectF region;
    switch (quadrant) {
    case 1:
        region = QRectF(QPointF(x, 0.0), QPointF(width, y));
        break;
    case 2:
        region = QRectF(QPointF(0.0, 0.0), QPointF(x, y));
        break;
    case 3:
        region = QRectF(QPointF(0.0, y), QPointF(x, height));
        break;
    case 4:
        region = QRectF(QPointF(x, y), QPointF(width, height));
        break;
    default:
        return QRectF();
    }
    return region.width() > 0.0 && region.height() > 0.0 ? region : QRectF();
}

QuadrantCounts quadrantCounts(const QVector<PatientScores> &scores, int convergenceMethod,
                              int variabilityMethod, double convergenceCentre,
                              double variabilityCentre)
{
    QuadrantCounts counts;
    for (const PatientScores &patient : scores)
        counts.notClassified += patient.classified ? 0 : 1;
    const bool methods = convergenceMethod >= 0 && convergenceMethod <= 2
        && variabilityMethod >= 0 && variabilityMethod <= 2;
    // Everyone goes to entry 0, but notClassified has already been counted, so it is right here
    // too.
    if (!methods) {
        counts.counts[0] = scores.size();
        return counts;
    }
    // The judgement of the analysis workbook: the combination of the two methods shown, against
    // a centre that holds the two centres shown.
    PatientScores centre;
    // The other slots of this centre keep their defaults; the combination number below must
    // therefore name the same two methods. Convergence method 2 with variability method 1 is 3 * 2
    // + 1 = 7.
    centre.convergence[static_cast<size_t>(convergenceMethod)] = convergenceCentre;
    centre.variability[static_cast<size_t>(variabilityMethod)] = variabilityCentre;
    const int combination = 3 * convergenceMethod + variabilityMethod;
    for (const PatientScores &patient : scores) {
        const quint32 quadrant = combinationQuadrant(patient, centre, combination);
        // A result above 4 is counted as left out, which also keeps the index inside the array.
        ++counts.counts[quadrant <= 4 ? quadrant : 0];
    }
    return counts;
}

QString countText(qint64 count, qint64 placed, const QLocale &locale, const QString &format)
{
    const QString number = locale.toString(static_cast<qlonglong>(count));
    if (placed <= 0)
        return number;
    const double share = 100.0 * static_cast<double>(count) / static_cast<double>(placed);
    // Both texts are filled in by one arg call, so nothing inside the first can be taken for a
    // placeholder of the second.
    return format.arg(number, locale.toString(share, 'f', 1));
}

LabelSpace::LabelSpace(double width, double height, double cellSize)
    : cell(cellSize > 0.0 && std::isfinite(cellSize) ? cellSize : 4.0)
{
    // A drawing larger than any screen or page gets no finer grid than this.
    constexpr double most = 1 << 14;
    // Rounds up so that a partly covered last cell counts: width 10 with cells of 4 gives 3
    // columns.
    columns = width > 0.0 ? static_cast<int>(std::ceil(std::min(width / cell, most))) : 0;
    rows = height > 0.0 ? static_cast<int>(std::ceil(std::min(height / cell, most))) : 0;
    // One byte per cell, row after row; the cell at row and column sits at row * columns + column.
    taken.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), 0);
}

bool LabelSpace::cellRange(const QRectF &rect, int *left, int *top, int *right, int *bottom) const
{
    // The right and bottom ends are exclusive: with cells of 4, a label from 3 to 8 covers columns
    // 0 and 1 and leaves column 2 to its neighbour. Bounds stay doubles until they are cut to the
    // grid, so far-off coordinates never overflow an int.
    const double x0 = std::floor(rect.left() / cell);
    const double y0 = std::floor(rect.top() / cell);
    const double x1 = std::ceil(rect.right() / cell) - 1.0;
    const double y1 = std::ceil(rect.bottom() / cell) - 1.0;
    if (x1 < 0.0 || y1 < 0.0 || x0 >= columns || y0 >= rows)
        return false;
    *left = static_cast<int>(std::max(x0, 0.0));
    *top = static_cast<int>(std::max(y0, 0.0));
    *right = static_cast<int>(std::min(x1, columns - 1.0));
    *bottom = static_cast<int>(std::min(y1, rows - 1.0));
    return *left <= *right && *top <= *bottom;
}

namespace {

bool usable(const QRectF &rect)
{
    return rect.width() > 0.0 && rect.height() > 0.0 && std::isfinite(rect.left())
        && std::isfinite(rect.top()) && std::isfinite(rect.right()) && std::isfinite(rect.bottom());
}

} // namespace

bool LabelSpace::isFree(const QRectF &rect) const
{
    // An empty or non-finite rectangle counts as not free, so tryTake refuses it.
    if (!usable(rect))
        return false;
    int left, top, right, bottom;
    // Entirely outside the grid there is no cell to clash with.
    if (!cellRange(rect, &left, &top, &right, &bottom))
        return true;
    for (int row = top; row <= bottom; ++row) {
        const unsigned char *line = taken.data() + static_cast<size_t>(row) * columns;
        for (int column = left; column <= right; ++column)
            if (line[column])
                return false;
    }
    return true;
}

void LabelSpace::take(const QRectF &rect)
{
    if (!usable(rect))
        return;
    int left, top, right, bottom;
    if (!cellRange(rect, &left, &top, &right, &bottom))
        return;
    for (int row = top; row <= bottom; ++row) {
        unsigned char *line = taken.data() + static_cast<size_t>(row) * columns;
        // std::fill excludes its end, while right is the last cell covered, hence the + 1.
        std::fill(line + left, line + right + 1, static_cast<unsigned char>(1));
    }
}

bool LabelSpace::tryTake(const QRectF &rect)
{
    // A refused label leaves the grid untouched and so cannot block later ones.
    if (!isFree(rect))
        return false;
    take(rect);
    return true;
}

QVector<bool> chooseLabels(const QVector<QRectF> &labels, double width, double height,
                           int allLimit)
{
    // With few labels neither overlap nor the drawing's edge is checked.
    if (labels.size() <= allLimit)
        return QVector<bool>(labels.size(), true);
    QVector<bool> chosen(labels.size(), false);
    LabelSpace space(width, height);
    const QRectF drawing(0.0, 0.0, width, height);
    // The containment test comes first, so a label cut by the edge is dropped without taking space
    // from those after it.
    for (int i = 0; i < labels.size(); ++i)
        chosen[i] = drawing.contains(labels.at(i)) && space.tryTake(labels.at(i));
    return chosen;
}

} // namespace ResultGraph
