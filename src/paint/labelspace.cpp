/*
 * Turns label rectangles into ranges of grid cells and keeps one byte per cell, row after row,
 * non-zero once taken. The query and the marking share the same conversion, so both agree on which
 * cells a rectangle touches. Choosing labels feeds them through one grid in list order, so an
 * earlier label wins over a later one.
 */
#include "labelspace.h"

#include <algorithm>
#include <cmath>

namespace ResultGraph {

LabelSpace::LabelSpace(double width, double height, double cellSize)
    : cell(cellSize > 0.0 && std::isfinite(cellSize) ? cellSize : 4.0)
{
    // A drawing larger than any screen or page gets no finer grid than this.
    constexpr double most = 1 << 14;
    // The cap is applied before the cast, so even an infinite width gives a valid int; zero,
    // negative or NaN gives no columns.
    columns = width > 0.0 ? static_cast<int>(std::ceil(std::min(width / cell, most))) : 0;
    rows = height > 0.0 ? static_cast<int>(std::ceil(std::min(height / cell, most))) : 0;
    taken.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), 0);
}

bool LabelSpace::cellRange(const QRectF &rect, int *left, int *top, int *right, int *bottom) const
{
    const double x0 = std::floor(rect.left() / cell);
    const double y0 = std::floor(rect.top() / cell);
    // The right and bottom edges are exclusive: with cells of 4, a rectangle from 4 to 8 covers
    // just cell 1, so labels may abut on a cell border.
    const double x1 = std::ceil(rect.right() / cell) - 1.0;
    const double y1 = std::ceil(rect.bottom() / cell) - 1.0;
    if (x1 < 0.0 || y1 < 0.0 || x0 >= columns || y0 >= rows)
        return false;
    *left = static_cast<int>(std::max(x0, 0.0));
    *top = static_cast<int>(std::max(y0, 0.0));
    *right = static_cast<int>(std::min(x1, columns - 1.0));
    *bottom = static_cast<int>(std::min(y1, rows - 1.0));
    // Without columns or rows the clamped end is -1, which this turns into "no cells".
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
    // An unusable rectangle is never free, whereas a usable one wholly off the grid is.
    if (!usable(rect))
        return false;
    int left, top, right, bottom;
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
        std::fill(line + left, line + right + 1, static_cast<unsigned char>(1));
    }
}

bool LabelSpace::tryTake(const QRectF &rect)
{
    if (!isFree(rect))
        return false;
    take(rect);
    return true;
}

QVector<bool> chooseLabels(const QVector<QRectF> &labels, double width, double height,
                           int allLimit)
{
    if (labels.size() <= allLimit)
        return QVector<bool>(labels.size(), true);
    QVector<bool> chosen(labels.size(), false);
    LabelSpace space(width, height);
    const QRectF drawing(0.0, 0.0, width, height);
    // The containment test comes first, so a label reaching outside is dropped without taking
    // cells from later ones.
    for (int i = 0; i < labels.size(); ++i)
        chosen[i] = drawing.contains(labels.at(i)) && space.tryTake(labels.at(i));
    return chosen;
}

} // namespace ResultGraph
