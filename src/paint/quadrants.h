#pragma once

#include "patient.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVector>
#include <QtGlobal>

#include <array>

class QLocale;

namespace ResultGraph {

// The part of quadrant (1 "W/W" upper right, 2 "B/W" upper left, 3 "B/B" lower left, 4 "W/B"
// lower right) that lies inside a drawing of the given size whose centre crossing is at
// centrePixel; empty when none of it does. Its centre is where the quadrant's label goes, which in
// the full view is a quarter point of the drawing.
QRectF quadrantRegion(int quadrant, const QPointF &centrePixel, double width, double height);

// Patients per quadrant, judged as the analysis workbook judges them (combinationQuadrant) against
// the centres: entry 1 to 4 the quadrants, entry 0 the patients left out for want of a value or
// because they are not classified (too few visits), who are also counted in notClassified. A
// method index outside 0 to 2 leaves everyone out.
struct QuadrantCounts
{
    std::array<qint64, 5> counts{{0, 0, 0, 0, 0}};
    qint64 notClassified = 0;

    qint64 placed() const { return counts[1] + counts[2] + counts[3] + counts[4]; }
    qint64 leftOut() const { return counts[0]; }
};
QuadrantCounts quadrantCounts(const QVector<PatientScores> &scores, int convergenceMethod,
                              int variabilityMethod, double convergenceCentre,
                              double variabilityCentre);

// "12,503 · 25.0 %" in locale: the count, and its share of placed with one decimal, through
// format ("%1 · %2 %"). Without anybody placed there is no share, and only the count is written.
QString countText(qint64 count, qint64 placed, const QLocale &locale, const QString &format);

} // namespace ResultGraph
