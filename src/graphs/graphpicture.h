#pragma once

#include <QPixmap>
#include <QSize>

#include <functional>

class QPainter;
class QWidget;

// A widget's graph kept as a picture, so that a repaint copies pixels instead of drawing every
// patient again. The picture is redrawn only when the widget's size or device pixel ratio changes,
// or after invalidate(): the graphs' data never change once they are built, but a drawing for
// another device (the SVG page) leaves the graph's per-drawing state sized for that device.
class GraphPicture
{
public:
    using DrawFunction = std::function<void(QPainter *painter, double width, double height)>;

    void invalidate() { valid = false; }
    bool isValid() const { return valid; }

    // Paints widget from the picture, first redrawing it through draw when it is out of date.
    // Call from the widget's paint event.
    void paint(QWidget *widget, const DrawFunction &draw);

private:
    QPixmap pixmap;
    QSize size;
    qreal pixelRatio = 0.0;
    bool valid = false;
};
