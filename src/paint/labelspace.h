#pragma once

#include <QRectF>
#include <QVector>

#include <vector>

namespace ResultGraph {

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
