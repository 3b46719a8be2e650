// The batch command's summary of one run, as one JSON object.
#pragma once

#include "patient.h"

#include <QByteArray>
#include <QString>

namespace batch {

// What the run read and the settings it scored with.
struct RunFacts
{
    QString version;
    QString input;       // the workbook as named on the command line
    QString sheet;       // the sheet its patients came from
    bool looksLikePercent = false;
    quint64 convergence = 0;
    quint64 variability = 0;
    bool median = true;  // the centre of the verdict
    quint64 offset = 0;
    quint64 minimumVisits = 0;
    bool years = false;  // the time axis in force: years since the first visit, else the visit
};

// The summary, keys as the README lists them: program and version, input (file, sheet,
// looks_like_percent), settings, patient counts (read, classified, left out, with a value for each
// measure among the classified), both centres' six values (null for NaN), and for every combination
// the patients per quadrant against the median centre, as in the data analysis workbook. Indented
// UTF-8 text ending in a line end.
QByteArray summaryJson(const RunFacts &facts, const QVector<PatientScores> &scores, const PatientScores &medianCenter,
                       const PatientScores &averageCenter);

} // namespace batch
