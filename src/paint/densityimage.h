#pragma once

#include <QImage>
#include <QPointF>
#include <QtGlobal>

#include <vector>

// Many points as one picture of their density: each point is a dot that adds its coverage of
// every pixel under it (in sixteenths) to that pixel, so a pixel holds how many dots lie on it.
// The picture is drawn once instead of a dot a point: at a fraction of the cost, and the same on
// the screen and on a page.
class DensityImage
{
public:
    // A full dot's coverage of one pixel.
    static constexpr quint32 kFull = 16;

    // An image of columns x rows pixels over a drawing scaled by (xScale, yScale), its dots
    // dotRadius drawing units wide.
    DensityImage(int columns, int rows, double xScale, double yScale, double dotRadius);

    // Adds the dot of a point given in drawing units; parts outside the image are dropped.
    void add(const QPointF &point);

    int columns() const { return width; }
    int rows() const { return height; }
    // The coverage summed at a pixel; 0 outside the image.
    quint32 sum(int column, int row) const;
    // How many dots lie on one another where most do, in whole dots (at least 1 when any dot
    // was added, 0 when none was).
    double largestCount() const;

    // The picture in the colour scale: a pixel under at least one whole dot opaque in the colour
    // of its count, the dots' edges fading out, the rest transparent.
    QImage toImage() const;

private:
    struct Tap
    {
        int dx;
        int dy;
        quint32 weight;
    };

    int width;
    int height;
    double scaleX;
    double scaleY;
    int reach = 0;
    std::vector<Tap> taps;
    std::vector<quint32> sums;
    // Worked out on first asking; -1 until then.
    mutable double largest = -1.0;
};
