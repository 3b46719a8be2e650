#pragma once

#include "patient.h"

#include <QLocale>
#include <QSizeF>
#include <QVector>

class QPainter;

// The groups graph of a whole cohort, drawn without a window (for a report, a page, an image):
// every patient of scores placed against centre (the median or average centre record) on the
// convergence method convergenceMethod (x) and the variability method variabilityMethod (y),
// in the full view with the IDs that fit. Draws into (0, 0, size) of the painter's coordinate
// system with the painter's font and pen, as on a screen of dotsPerInch: a unit of the painter's
// coordinates is a pixel of that screen, and the texts are sized for it whatever the device (on
// a QPdfWriter of resolution r, scale the painter by r / dotsPerInch and give size in those
// units). Counts are written in locale.
void drawGroupsGraph(QPainter *painter, const QSizeF &size, const QVector<PatientScores> &scores,
                     const PatientScores &centre, int convergenceMethod, int variabilityMethod,
                     const QLocale &locale = QLocale(), double dotsPerInch = 96);
