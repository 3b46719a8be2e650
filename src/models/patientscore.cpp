#include "patientscore.h"

CPatientScore::CPatientScore(PatientScores &averageCenter, QVector<PatientScores> &scores,
                             PatientScores &medianCenter)
    : averageCenter(averageCenter), scores(scores), medianCenter(medianCenter)
{
}

int CPatientScore::rowCount(const QModelIndex &) const { return 6; }
int CPatientScore::columnCount(const QModelIndex &) const { return scores.size(); }
QVariant CPatientScore::data(const QModelIndex &, int) const { return {}; }
QVariant CPatientScore::headerData(int, Qt::Orientation, int) const { return {}; }
void CPatientScore::setResults(const QVector<PatientScores> &, const PatientScores &, const PatientScores &) {}
void CPatientScore::refresh() {}
