#pragma once

#include "axistexts.h"
#include "resultgraph.h"

#include <QPainterPath>
#include <QPointF>
#include <QVector>

class QFontMetricsF;

// The frame of a result graph laid out for a drawing of a size: where the axes cross, the axes
// (an axis whose centre line lies outside the view kept at the edge, dashed), the ticks, and the
// texts along them in order of importance - the axis titles, the centre's values, the tick
// labels - each kept only where it keeps clear of those before it and crosses no axis. Without a
// plane to place anybody in, the frame says why.
struct ResultFrame
{
    QPointF centrePixel;
    QPainterPath axes;
    QPainterPath offCentreAxes;
    QPainterPath ticks;
    QVector<AxisText> texts;
};

ResultFrame layOutResultFrame(const ResultGraphData &data, const ResultGraph::PlaneView &view,
                              double width, double height, const QFontMetricsF &metrics);
