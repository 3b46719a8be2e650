/*
 * Works out the figures behind the quadrant labels: the visible rectangle of a quadrant, the
 * number of patients in each, and the text for a count. The counts supply the total placed, which
 * the text then uses as the base of its percentage.
 */
#include "quadrants.h"

#include "quadrant.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace ResultGraph {

QRectF quadrantRegion(int quadrant, const QPointF &centrePixel, double width, double height)
{
    if (std::isnan(centrePixel.x()) || std::isnan(centrePixel.y()) || !(width > 0.0)
        || !(height > 0.0))
        return QRectF();
    // Clamping needs the positive size checked above. A centre at x = -50 becomes 0, so quadrants
    // 2 and 3 have no width and come out empty, while 1 and 4 span the full width.
    const double x = std::clamp(centrePixel.x(), 0.0, width);
    const double y = std::clamp(centrePixel.y(), 0.0, height);
    QRectF region;
    switch (quadrant) {
    case 1:
        region = QRectF(QPointF(x, 0.0), QPointF(width, y));
        break;
    case 2:
        region = QRectF(QPointF(0.0, 0.0), QPointF(x, y));
        break;
    case 3:
        region = QRectF(QPointF(0.0, y), QPointF(x, height));
        break;
    case 4:
        region = QRectF(QPointF(x, y), QPointF(width, height));
        break;
    default:
        return QRectF();
    }
    return region.width() > 0.0 && region.height() > 0.0 ? region : QRectF();
}

QuadrantCounts quadrantCounts(const QVector<PatientScores> &scores, int convergenceMethod,
                              int variabilityMethod, double convergenceCentre,
                              double variabilityCentre)
{
    QuadrantCounts counts;
    // Counted apart from the quadrants, so the number is right even when the methods are out of
    // range.
    for (const PatientScores &patient : scores)
        counts.notClassified += patient.classified ? 0 : 1;
    const bool methods = convergenceMethod >= 0 && convergenceMethod <= 2
        && variabilityMethod >= 0 && variabilityMethod <= 2;
    if (!methods) {
        counts.counts[0] = scores.size();
        return counts;
    }
    // The judgement of the analysis workbook: the combination of the two methods shown, against
    // a centre that holds the two centres shown.
    PatientScores centre;
    centre.convergence[static_cast<size_t>(convergenceMethod)] = convergenceCentre;
    centre.variability[static_cast<size_t>(variabilityMethod)] = variabilityCentre;
    // Numbers the method pairs 0 to 8, with variability running fastest: methods 2 and 1 give 7.
    const int combination = 3 * convergenceMethod + variabilityMethod;
    for (const PatientScores &patient : scores) {
        const quint32 quadrant = combinationQuadrant(patient, centre, combination);
        // A result above 4 goes to entry 0, which also keeps the index within the array.
        ++counts.counts[quadrant <= 4 ? quadrant : 0];
    }
    return counts;
}

QString countText(qint64 count, qint64 placed, const QLocale &locale, const QString &format)
{
    const QString number = locale.toString(static_cast<qlonglong>(count));
    if (placed <= 0)
        return number;
    // Dividing as doubles keeps the fraction: 1 of 8 gives 12.5.
    const double share = 100.0 * static_cast<double>(count) / static_cast<double>(placed);
    return format.arg(number, locale.toString(share, 'f', 1));
}
} // namespace ResultGraph
