#include "analysisworkbook.h"

bool writeAnalysisWorkbook(const QString &, QVector<PatientRecord>, QVector<PatientScores>, PatientScores,
                           QString *error, const ProgressCallback &)
{
    if (error)
        *error = QStringLiteral("not implemented");
    return false;
}
