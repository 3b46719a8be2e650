#pragma once

#include <QPointF>
#include <QRectF>
#include <QVector>

#include <vector>

namespace ResultGraph {

// Where a label goes beside its point, tried in this order: to the right on the point's line
// (where the label has always stood), then above and below to the right, the same three to the
// left, then centred above and below.
enum class LabelPosition { East, NorthEast, SouthEast, West, NorthWest, SouthWest, North, South };
inline constexpr int kLabelPositions = 8;

// The points of a drawing, to tell quickly whether a rectangle would cover one. Each point is a
// square of half-side pointRadius about its position. Up to a few hundred points are checked one by
// one; more are marked in a bitmap of the pixels that hold one, so that a question reads a few
// words a row, and the answer errs only towards "covered" (by less than a pixel). A second,
// coarser bitmap answers first for rectangles that hold a whole coarse cell with a point in it,
// as those in the thick of many points do: it is small enough to stay in the processor's cache.
class PointCover
{
public:
    PointCover(const QRectF &bounds, const std::vector<QPointF> &points, double pointRadius);

    bool covers(const QRectF &rect) const;

    // Whether, among many points, the spots next to point in each of the eight directions a
    // label could take hold points: a quick sign, short of asking for each position, that no
    // label of a few letters fits beside it. False while the points are few.
    bool surrounded(const QPointF &point) const;

private:
    struct Bitmap
    {
        int columns = 0;
        int rows = 0;
        int words = 0;
        std::vector<quint64> bits;

        void build(const std::vector<QPoint> &cells, int columnCount, int rowCount, int shift);
        // Whether a cell in columns left to right - 1 and rows top to bottom - 1 holds a point;
        // the range lies within the bitmap.
        bool any(int left, int top, int right, int bottom) const;
    };

    QRectF area;
    double radius;
    // Fine cells per drawing unit.
    double scale = 1.0;
    std::vector<QPointF> few;
    bool counted = false;
    Bitmap fine;
    Bitmap coarse;
};

// Greedy placement of the labels of points: a label goes at the first position around its point
// where its box lies inside the area and overlaps no label placed before, no obstacle (the
// graph's own texts) and no point; a label that fits nowhere is left out. Labels and obstacles
// are kept in buckets of the area, so a question looks only at its neighbourhood.
class LabelPlacer
{
public:
    // Labels are labelAscent + labelDescent high, with their baseline labelAscent below the box's
    // top; points are squares of half-side dotRadius. Label boxes keep labelGap clear of one
    // another and of obstacles.
    LabelPlacer(const QRectF &bounds, const std::vector<QPointF> &points, double dotRadius,
                double labelAscent, double labelDescent, double labelGap = 1.0);

    void addObstacle(const QRectF &rect);

    // The box of a label width wide at position beside a point at anchor, its left edge and
    // baseline on whole pixels.
    QRectF box(const QPointF &anchor, double width, LabelPosition position) const;

    // Whether a label of width would fit at some position beside anchor; takes nothing. A label
    // that does not fit at some width fits at no greater width either.
    bool fits(const QPointF &anchor, double width) const;
    // See PointCover::surrounded.
    bool surrounded(const QPointF &anchor) const { return cover.surrounded(anchor); }
    // Places a label of width beside anchor at the first position that fits and returns its box;
    // an empty box when none fits.
    QRectF place(const QPointF &anchor, double width);

    // Where the text of a label with this box is drawn: its left end on the baseline.
    QPointF textOrigin(const QRectF &box) const;

    const QVector<QRectF> &placed() const { return labels; }

private:
    bool isFree(const QRectF &rect) const;
    void take(const QRectF &rect);
    void bucketRange(const QRectF &rect, int *left, int *top, int *right, int *bottom) const;
    // The boxes of a label of width at the positions around anchor, in their order.
    void candidates(const QPointF &anchor, double width, double *lefts, double *tops) const;

    QRectF area;
    PointCover cover;
    double pointRadius;
    double ascent;
    double descent;
    double gap;
    double bucketSize = 32.0;
    int bucketColumns = 1;
    int bucketRows = 1;
    std::vector<std::vector<int>> buckets;
    QVector<QRectF> taken;
    QVector<QRectF> labels;
};

// Places a label of widths[i] beside points[i], in order, as LabelPlacer does: entry i of the
// result is label i's box, empty when it was left out.
QVector<QRectF> placeLabels(const QRectF &area, const std::vector<QPointF> &points,
                            const QVector<double> &widths, const QVector<QRectF> &obstacles,
                            double pointRadius, double ascent, double descent);

} // namespace ResultGraph
