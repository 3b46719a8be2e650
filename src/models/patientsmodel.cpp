#include "patientsmodel.h"

CPatientsModel::CPatientsModel(QVector<PatientRecord> &records, QVector<PatientScores> &scores,
                               PatientScores &averageCenter, PatientScores &medianCenter)
    : records(records), scores(scores), averageCenter(averageCenter), medianCenter(medianCenter)
{
}

int CPatientsModel::rowCount(const QModelIndex &) const { return records.size(); }
int CPatientsModel::columnCount(const QModelIndex &) const { return 2; }
QVariant CPatientsModel::data(const QModelIndex &, int) const { return {}; }
QVariant CPatientsModel::headerData(int, Qt::Orientation, int) const { return {}; }
void CPatientsModel::setResults(const QVector<PatientScores> &, const PatientScores &, const PatientScores &) {}
void CPatientsModel::refresh() {}
