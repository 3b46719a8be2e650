/*
 * Turns agreement values and widget sizes into colours, rectangles and positions without painting
 * anything. heatmapLayout fixes the grid, and cellAt reads a point back through that same layout,
 * so both need the same count. NaN gets a neutral answer: grey as a colour, the middle as a
 * position.
 */
#include "agreementgeometry.h"

#include <algorithm>
#include <cmath>

namespace AgreementGeometry {

namespace {

// Halfway from 247 to 33 gives 140.
int blend(int from, int to, double share) { return int(std::lround(from + (to - from) * share)); }

} // namespace

QColor divergingColour(double value)
{
    if (std::isnan(value))
        return QColor(0xD9, 0xD9, 0xD9);
    const double v = std::clamp(value, -1.0, 1.0);
    const QColor white(0xF7, 0xF7, 0xF7);
    const QColor end = v < 0 ? QColor(0xB2, 0x18, 0x2B) : QColor(0x21, 0x66, 0xAC);
    const double share = std::fabs(v);
    return QColor(blend(white.red(), end.red(), share), blend(white.green(), end.green(), share),
                  blend(white.blue(), end.blue(), share));
}

QColor textColourOn(const QColor &background)
{
    // The end blue comes to about 89 and takes white text; the near-white middle takes black.
    const double luminance = 0.299 * background.red() + 0.587 * background.green() + 0.114 * background.blue();
    return luminance < 140 ? QColor(Qt::white) : QColor(Qt::black);
}

HeatmapLayout heatmapLayout(double width, double height, int count, double rowLabelWidth,
                            double columnLabelHeight, double titleHeight, double footerHeight)
{
    const auto finite = [](double v) { return std::isfinite(v) ? std::max(0.0, v) : 0.0; };
    width = finite(width);
    height = finite(height);
    const int cells = std::max(1, count);
    const double left = kMargin + finite(rowLabelWidth) + 4.0;
    const double top = kMargin + finite(titleHeight) + finite(columnLabelHeight) + 4.0;
    const double availableWidth = width - left - kLegendGap - kLegendBarWidth - kLegendLabelWidth - kMargin;
    const double availableHeight = height - top - finite(footerHeight) - kMargin;
    HeatmapLayout layout;
    // The tighter direction sets the square cells: with 258 by 190 pixels free and 4 cells a side,
    // each is 47.5. The minimum of 1 keeps the cell positive when the labels use up all the room,
    // and the grid then runs past the area.
    layout.cell = std::max(1.0, std::min(availableWidth, availableHeight) / cells);
    layout.grid = QRectF(left, top, layout.cell * cells, layout.cell * cells);
    layout.legend = QRectF(layout.grid.right() + kLegendGap, top, kLegendBarWidth, layout.grid.height());
    return layout;
}

int cellAt(const HeatmapLayout &layout, int count, QPointF point)
{
    if (count <= 0 || layout.cell <= 0 || !layout.grid.contains(point))
        return -1;
    // contains accepts the far edges too: 40 pixels into a grid of four 10-pixel cells would give
    // column 4, so it is held at 3.
    const int column = std::min(count - 1, int((point.x() - layout.grid.left()) / layout.cell));
    const int row = std::min(count - 1, int((point.y() - layout.grid.top()) / layout.cell));
    if (row < 0 || column < 0)
        return -1;
    return row * count + column;
}

double axisX(double value, double left, double right)
{
    if (std::isnan(value))
        return (left + right) * 0.5;
    const double v = std::clamp(value, -1.0, 1.0);
    // On an axis from 0 to 200, the value 0.5 lands at 150.
    return left + (v + 1.0) * 0.5 * (right - left);
}

} // namespace AgreementGeometry
