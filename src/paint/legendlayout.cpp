#include "legendlayout.h"

namespace LegendLayout {

namespace {

constexpr double kRow = 30;
constexpr double kSquare = 20;
constexpr double kLeft = 20;

} // namespace

Layout layOut(const QVector<double> &widths, double width, double top, double height,
              const std::function<double(int)> &moreWidth)
{
    Layout layout;
    double u = kLeft;
    double v = top;
    const auto fitsBelow = [&](double row) { return row + kSquare <= height; };
    for (int m = 0; m < widths.size(); ++m) {
        const double w = widths.at(m);
        if (u + 25 + w + 15 >= width) {
            u = kLeft;
            v += kRow;
        }
        if (!fitsBelow(v)) {
            layout.more = widths.size() - m;
            break;
        }
        Placed placed;
        placed.index = m;
        placed.square = QPointF(u, v);
        placed.text = QPointF(u + 25, v + 15);
        layout.entries.append(placed);
        u += 25 + w + 15;
    }
    if (layout.more == 0)
        return layout;

    // The closing text after the last entry drawn, on its row; entries give way to it from the
    // end until it fits, and it opens a row of its own only where the last one has no entries.
    while (true) {
        const double end = layout.entries.isEmpty()
            ? kLeft
            : layout.entries.last().text.x() + widths.at(layout.entries.last().index) + 15;
        const double row = layout.entries.isEmpty() ? top : layout.entries.last().square.y();
        if (layout.entries.isEmpty() || end + moreWidth(layout.more) < width) {
            layout.moreText = QPointF(layout.entries.isEmpty() ? kLeft : end, row + 15);
            layout.moreShown = fitsBelow(row);
            return layout;
        }
        layout.entries.removeLast();
        ++layout.more;
    }
}

} // namespace LegendLayout
