#include "inputreader.h"

qint32 countPatients(const xlsx::Document &) { return 0; }
QVector<double> readPatientValues(const xlsx::Document &, qint32) { return {}; }
QString readPatientId(const xlsx::Document &, qint32) { return {}; }

bool readPatients(const QString &, QVector<PatientRecord> *, QString *message, const ProgressCallback &)
{
    if (message)
        *message = QStringLiteral("not implemented");
    return false;
}
