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
// system with the painter's font and pen; counts are written in locale.
void drawGroupsGraph(QPainter *painter, const QSizeF &size, const QVector<PatientScores> &scores,
                     const PatientScores &centre, int convergenceMethod, int variabilityMethod,
                     const QLocale &locale = QLocale());
