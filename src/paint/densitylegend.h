#pragma once

#include "axistexts.h"

#include <QLocale>
#include <QRectF>
#include <QVector>

class QFontMetricsF;

// The small legend of the density image's colour scale: in the band along the top edge that the
// full view leaves free of points, at the right, the title ("Patients on one spot"), a bar of the
// scale, and below it the counts it runs between - 1 and the most at its ends, the powers of ten
// between where they fit - on a ground of their own.
struct DensityLegend
{
    QRectF bar;
    QRectF ground;
    // Each text's box is the ground its letters take.
    QVector<AxisText> texts;
};

DensityLegend layOutDensityLegend(double largest, double width, const QFontMetricsF &metrics,
                                  const QLocale &locale);
