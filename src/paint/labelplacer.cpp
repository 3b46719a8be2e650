#include "labelplacer.h"

#include <algorithm>
#include <cmath>

namespace ResultGraph {

namespace {

// Up to this many points a question checks each of them.
constexpr size_t kFewPoints = 256;
// The summed-area table gets no more cells than this along a side: a drawing larger than any
// screen or page is counted in coarser cells.
constexpr double kMostCells = 4096;

bool finite(const QRectF &rect)
{
    return std::isfinite(rect.left()) && std::isfinite(rect.top()) && std::isfinite(rect.right())
        && std::isfinite(rect.bottom());
}

bool finite(const QPointF &point)
{
    return std::isfinite(point.x()) && std::isfinite(point.y());
}

// Rounding of coordinates well inside the range of int, by conversion: std::floor and its kin
// cost a call each on processors without SSE 4.1, and the placement rounds eight times a point.
double truncated(double v)
{
    return static_cast<double>(static_cast<int>(v));
}

double floored(double v)
{
    const double t = truncated(v);
    return t > v ? t - 1 : t;
}

double ceiled(double v)
{
    const double t = truncated(v);
    return t < v ? t + 1 : t;
}

// Anchors this far out lie outside any drawing; their labels are not placed.
constexpr double kFarthest = 1e9;

} // namespace

PointCover::PointCover(const QRectF &bounds, const std::vector<QPointF> &points, double pointRadius)
    : area(bounds), radius(std::isfinite(pointRadius) ? std::max(pointRadius, 0.0) : 0.0)
{
    // Points farther outside than their radius cannot reach into the area.
    const QRectF reach = area.adjusted(-radius, -radius, radius, radius);
    std::vector<QPointF> inside;
    inside.reserve(points.size());
    for (const QPointF &point : points)
        if (finite(point) && reach.contains(point))
            inside.push_back(point);
    if (inside.size() <= kFewPoints || !(area.width() > 0) || !(area.height() > 0)) {
        few = std::move(inside);
        return;
    }

    counted = true;
    scale = 1.0 / std::max({1.0, area.width() / kMostCells, area.height() / kMostCells});
    const int columns = std::max(1, static_cast<int>(std::ceil(area.width() * scale)));
    const int rows = std::max(1, static_cast<int>(std::ceil(area.height() * scale)));
    std::vector<QPoint> cells;
    cells.reserve(inside.size());
    for (const QPointF &point : inside)
        cells.emplace_back(
            std::clamp(static_cast<int>(std::floor((point.x() - area.left()) * scale)), 0, columns - 1),
            std::clamp(static_cast<int>(std::floor((point.y() - area.top()) * scale)), 0, rows - 1));
    fine.build(cells, columns, rows, 0);
    coarse.build(cells, (columns + 3) / 4, (rows + 3) / 4, 2);
}

void PointCover::Bitmap::build(const std::vector<QPoint> &cells, int columnCount, int rowCount,
                               int shift)
{
    columns = columnCount;
    rows = rowCount;
    words = (columns + 63) / 64;
    bits.assign(static_cast<size_t>(words) * static_cast<size_t>(rows), 0);
    for (const QPoint &cell : cells) {
        const int column = cell.x() >> shift;
        const int row = cell.y() >> shift;
        bits[static_cast<size_t>(row) * words + static_cast<size_t>(column / 64)] |=
            quint64(1) << (column % 64);
    }
}

bool PointCover::Bitmap::any(int left, int top, int right, int bottom) const
{
    if (right <= left || bottom <= top)
        return false;
    const int firstWord = left / 64;
    const int lastWord = (right - 1) / 64;
    const quint64 firstMask = ~quint64(0) << (left % 64);
    const quint64 lastMask = ~quint64(0) >> (63 - (right - 1) % 64);
    const quint64 *line = bits.data() + static_cast<size_t>(top) * words;
    for (int row = top; row < bottom; ++row, line += words) {
        if (firstWord == lastWord) {
            if (line[firstWord] & firstMask & lastMask)
                return true;
            continue;
        }
        if (line[firstWord] & firstMask)
            return true;
        for (int word = firstWord + 1; word < lastWord; ++word)
            if (line[word])
                return true;
        if (line[lastWord] & lastMask)
            return true;
    }
    return false;
}

bool PointCover::covers(const QRectF &rect) const
{
    if (!finite(rect))
        return true;
    if (!counted) {
        for (const QPointF &point : few)
            if (point.x() + radius > rect.left() && point.x() - radius < rect.right()
                && point.y() + radius > rect.top() && point.y() - radius < rect.bottom())
                return true;
        return false;
    }
    // The rectangle's reach in fine cells, clamped to the bitmap; in whole cells below by
    // truncation, which for the positive numbers left after clamping is the floor.
    const double left = std::max(0.0, (rect.left() - radius - area.left()) * scale);
    const double top = std::max(0.0, (rect.top() - radius - area.top()) * scale);
    const double right = std::min(double(fine.columns) - 0.5, (rect.right() + radius - area.left()) * scale);
    const double bottom = std::min(double(fine.rows) - 0.5, (rect.bottom() + radius - area.top()) * scale);
    if (!(right >= left) || !(bottom >= top))
        return false;
    const int x0 = static_cast<int>(left);
    const int y0 = static_cast<int>(top);
    const int x1 = static_cast<int>(right) + 1;
    const int y1 = static_cast<int>(bottom) + 1;
    // The coarse cells wholly inside the reach: a point in one of them lies in it.
    const int ceilLeft = x0 + (x0 < left ? 1 : 0);
    const int ceilTop = y0 + (y0 < top ? 1 : 0);
    if (coarse.any((ceilLeft + 3) >> 2, (ceilTop + 3) >> 2, (x1 - 1) >> 2, (y1 - 1) >> 2))
        return true;
    // The fine cells that could hold a point whose square reaches into rect; points on the
    // clamped edge cells count as if anywhere in them, so the answer errs towards covered.
    return fine.any(x0, y0, x1, y1);
}

bool PointCover::surrounded(const QPointF &point) const
{
    if (!counted || !finite(point))
        return false;
    const double x = (point.x() - area.left()) * scale;
    const double y = (point.y() - area.top()) * scale;
    if (!(x >= 0 && y >= 0 && x < fine.columns && y < fine.rows))
        return false;
    const int column = static_cast<int>(x) >> 2;
    const int row = static_cast<int>(y) >> 2;
    // The coarse cells (columns, rows from the point's) that lie inside the box of a label of a
    // few letters at each of the eight positions, in their order.
    static const int spots[kLabelPositions][4] = {{2, 5, -1, 2}, {2, 5, -3, -1}, {2, 5, 2, 4},
                                                  {-4, -1, -1, 2}, {-4, -1, -3, -1}, {-4, -1, 2, 4},
                                                  {-1, 2, -4, -2}, {-1, 2, 3, 5}};
    for (const auto &spot : spots) {
        const int left = column + spot[0];
        const int right = column + spot[1];
        const int top = row + spot[2];
        const int bottom = row + spot[3];
        if (left < 0 || top < 0 || right > coarse.columns || bottom > coarse.rows
            || !coarse.any(left, top, right, bottom))
            return false;
    }
    return true;
}

LabelPlacer::LabelPlacer(const QRectF &bounds, const std::vector<QPointF> &points,
                         double dotRadius, double labelAscent, double labelDescent, double labelGap)
    : area(bounds),
      cover(bounds, points, dotRadius),
      pointRadius(dotRadius),
      ascent(labelAscent),
      descent(labelDescent),
      gap(std::max(labelGap, 0.0))
{
    if (area.width() > 0 && area.height() > 0 && finite(area)) {
        bucketSize = std::max({32.0, area.width() / 256.0, area.height() / 256.0});
        bucketColumns = std::max(1, static_cast<int>(std::ceil(area.width() / bucketSize)));
        bucketRows = std::max(1, static_cast<int>(std::ceil(area.height() / bucketSize)));
    }
    buckets.resize(static_cast<size_t>(bucketColumns) * static_cast<size_t>(bucketRows));
}

void LabelPlacer::bucketRange(const QRectF &rect, int *left, int *top, int *right,
                              int *bottom) const
{
    const auto index = [this](double offset, int count) {
        return static_cast<int>(std::clamp(std::floor(offset / bucketSize), 0.0, count - 1.0));
    };
    *left = index(rect.left() - area.left(), bucketColumns);
    *right = index(rect.right() - area.left(), bucketColumns);
    *top = index(rect.top() - area.top(), bucketRows);
    *bottom = index(rect.bottom() - area.top(), bucketRows);
}

void LabelPlacer::addObstacle(const QRectF &rect)
{
    if (rect.isEmpty() || !finite(rect) || !rect.intersects(area))
        return;
    take(rect);
}

void LabelPlacer::take(const QRectF &rect)
{
    const int index = taken.size();
    taken.append(rect);
    int left, top, right, bottom;
    bucketRange(rect, &left, &top, &right, &bottom);
    for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column)
            buckets[static_cast<size_t>(row) * bucketColumns + column].push_back(index);
}

bool LabelPlacer::isFree(const QRectF &rect) const
{
    // Inside the area (which holds only finite boxes), then clear of the points, then of the
    // labels and obstacles.
    if (!(rect.left() >= area.left() && rect.right() <= area.right() && rect.top() >= area.top()
          && rect.bottom() <= area.bottom())
        || cover.covers(rect))
        return false;
    const QRectF clearance = rect.adjusted(-gap, -gap, gap, gap);
    int left, top, right, bottom;
    bucketRange(clearance, &left, &top, &right, &bottom);
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            for (int index : buckets[static_cast<size_t>(row) * bucketColumns + column])
                if (taken.at(index).intersects(clearance))
                    return false;
        }
    }
    return true;
}

void LabelPlacer::candidates(const QPointF &anchor, double width, double *lefts,
                             double *tops) const
{
    // Far enough from the point that its square stays clear of the box; on whole pixels, as
    // every text is placed, rounding away from the point.
    const double side = pointRadius + 2;
    const double x = anchor.x();
    const double y = anchor.y();
    const double east = truncated(x + 4);
    const double eastSide = truncated(x + side);
    const double west = floored(x - 4 - width);
    const double westSide = floored(x - side - width);
    const double middle = truncated(x - width * 0.5);
    const double line = truncated(y + 4) - ascent;
    const double above = floored(y - side - descent) - ascent;
    const double below = ceiled(y + side + ascent) - ascent;
    const double l[kLabelPositions] = {east, eastSide, eastSide, west, westSide, westSide, middle, middle};
    const double t[kLabelPositions] = {line, above, below, line, above, below, above, below};
    std::copy(l, l + kLabelPositions, lefts);
    std::copy(t, t + kLabelPositions, tops);
}

QRectF LabelPlacer::box(const QPointF &anchor, double width, LabelPosition position) const
{
    if (!(std::fabs(anchor.x()) < kFarthest && std::fabs(anchor.y()) < kFarthest && width > 0
          && width < kFarthest))
        return QRectF();
    double lefts[kLabelPositions];
    double tops[kLabelPositions];
    candidates(anchor, width, lefts, tops);
    const int p = static_cast<int>(position);
    return QRectF(lefts[p], tops[p], width, ascent + descent);
}

bool LabelPlacer::fits(const QPointF &anchor, double width) const
{
    if (!(std::fabs(anchor.x()) < kFarthest && std::fabs(anchor.y()) < kFarthest && width > 0
          && width < kFarthest))
        return false;
    double lefts[kLabelPositions];
    double tops[kLabelPositions];
    candidates(anchor, width, lefts, tops);
    const double height = ascent + descent;
    for (int p = 0; p < kLabelPositions; ++p)
        if (isFree(QRectF(lefts[p], tops[p], width, height)))
            return true;
    return false;
}

QRectF LabelPlacer::place(const QPointF &anchor, double width)
{
    if (!(std::fabs(anchor.x()) < kFarthest && std::fabs(anchor.y()) < kFarthest && width > 0
          && width < kFarthest))
        return QRectF();
    double lefts[kLabelPositions];
    double tops[kLabelPositions];
    candidates(anchor, width, lefts, tops);
    const double height = ascent + descent;
    for (int p = 0; p < kLabelPositions; ++p) {
        const QRectF candidate(lefts[p], tops[p], width, height);
        if (isFree(candidate)) {
            take(candidate);
            labels.append(candidate);
            return candidate;
        }
    }
    return QRectF();
}

QPointF LabelPlacer::textOrigin(const QRectF &box) const
{
    return QPointF(box.left(), box.top() + ascent);
}

QVector<QRectF> placeLabels(const QRectF &area, const std::vector<QPointF> &points,
                            const QVector<double> &widths, const QVector<QRectF> &obstacles,
                            double pointRadius, double ascent, double descent)
{
    LabelPlacer placer(area, points, pointRadius, ascent, descent);
    for (const QRectF &obstacle : obstacles)
        placer.addObstacle(obstacle);
    QVector<QRectF> boxes;
    boxes.reserve(widths.size());
    for (int i = 0; i < widths.size() && static_cast<size_t>(i) < points.size(); ++i)
        boxes.append(placer.place(points[static_cast<size_t>(i)], widths.at(i)));
    return boxes;
}

} // namespace ResultGraph
