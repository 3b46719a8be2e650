#pragma once

#include <QPointF>
#include <QVector>

#include <functional>

// Where the entries of a value graph's legend go: each a 20-pixel square and its text, in rows 30
// pixels apart from the left, as many as the drawing holds; the rest are counted and named by a
// closing "… and N more".
namespace LegendLayout {

struct Placed
{
    int index = 0;
    // The square's top left corner, and where the text starts on its baseline.
    QPointF square;
    QPointF text;
};

struct Layout
{
    QVector<Placed> entries;
    // How many entries were left out, and where the closing text goes when any were (and there
    // is a row for it).
    int more = 0;
    bool moreShown = false;
    QPointF moreText;
};

// Lays out entries whose texts are widths[i] wide in a drawing width wide whose legend rows run
// from top down to the bottom edge at height. A row starts at x = 20; an entry takes its square, 5
// pixels, its text and 15 pixels; a new row begins before an entry that would reach the right edge
// (the first entry included). A row is drawn only when its squares end above the bottom edge.
// When entries are left out, the last row ends with the closing text (moreWidth(n) wide for n
// left out), giving up its last entries as far as that needs.
Layout layOut(const QVector<double> &widths, double width, double top, double height,
              const std::function<double(int)> &moreWidth);

} // namespace LegendLayout
