#include "resultsworkbook.h"

bool writeResultsWorkbook(const QString &, QVector<PatientRecord>, QVector<PatientScores>, QString *error,
                          const ProgressCallback &)
{
    if (error)
        *error = QStringLiteral("not implemented");
    return false;
}
