#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>

// Data-to-pixel arithmetic of the method agreement pictures, free of widgets so that it can be
// checked on its own. Every function returns finite numbers for finite arguments.
namespace AgreementGeometry {

// The diverging scale of kappa and rho: -1 red, 0 white, 1 blue, linear in between; values beyond
// -1 and 1 take the end colours; NaN is a light grey.
QColor divergingColour(double value);
// Black or white, whichever reads better on background.
QColor textColourOn(const QColor &background);

// A square grid of count x count cells with its row labels on the left, its column labels above,
// a title above those and a footer below, and the colour legend to the right.
struct HeatmapLayout
{
    QRectF grid;
    double cell = 0.0;
    QRectF legend; // the colour bar
};

inline constexpr double kMargin = 8.0;
inline constexpr double kLegendGap = 18.0;
inline constexpr double kLegendBarWidth = 14.0;
inline constexpr double kLegendLabelWidth = 40.0;

HeatmapLayout heatmapLayout(double width, double height, int count, double rowLabelWidth,
                            double columnLabelHeight, double titleHeight, double footerHeight);

// The cell under point as row * count + column, or -1 outside the grid.
int cellAt(const HeatmapLayout &layout, int count, QPointF point);

// Horizontal position of value on an axis from -1 (left) to 1 (right), clamped to the axis.
double axisX(double value, double left, double right);

} // namespace AgreementGeometry
