#include "patientsmodel.h"

#include "cconfig.h"
#include "centres.h"
#include "quadrant.h"

CPatientsModel::CPatientsModel(QVector<PatientRecord> &records, QVector<PatientScores> &scores,
                               PatientScores &averageCenter, PatientScores &medianCenter)
    : records(records), scores(scores), averageCenter(averageCenter), medianCenter(medianCenter)
{
}

int CPatientsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : records.size();
}

int CPatientsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant CPatientsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this || index.row() >= records.size()
        || role != Qt::DisplayRole)
        return {};
    if (index.column() == 0)
        return records.at(index.row()).id;
    if (index.row() >= scores.size())
        return {};

    const CConfig *config = CConfig::instance();
    const quint64 convergenceMethod = config->convergenceMethod();
    const quint64 varianceMethod = config->varianceMethod();
    const PatientScores &patient = scores.at(index.row());
    // The store keeps the methods at 0 to 2; anything else names no method to judge by.
    if (convergenceMethod >= patient.convergence.size()
        || varianceMethod >= patient.variability.size())
        return {};
    if (!patient.classified)
        return tr("–", "verdict of a patient with fewer visits than the minimum");
    const PatientScores &centre = centreInForce(medianCenter, averageCenter);

    // A comparison with NaN reads as not better for convergence and as not worse for
    // variability, which is why the two letters use opposite tests.
    const QString convergence =
        isBetter(patient.convergence[convergenceMethod], centre.convergence[convergenceMethod])
        ? tr("B/")
        : tr("W/");
    const QString variability =
        isWorse(patient.variability[varianceMethod], centre.variability[varianceMethod])
        ? tr("W")
        : tr("B");
    return QString(convergence + variability);
}

QVariant CPatientsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Rows are numbered from 1, in workbook order: a filtered view shows each patient's own number.
    if (orientation == Qt::Vertical)
        return section >= 0 && section < records.size() ? QVariant(section + 1) : QVariant();
    switch (section) {
    case 0:
        return tr("Id patient");
    case 1:
        return tr("Method results");
    default:
        return QStringLiteral("Unknown!");
    }
}

void CPatientsModel::setResults(const QVector<PatientScores> &newScores,
                                const PatientScores &newMedianCenter,
                                const PatientScores &newAverageCenter)
{
    scores = newScores;
    medianCenter = newMedianCenter;
    averageCenter = newAverageCenter;
}

void CPatientsModel::refresh()
{
    const int rows = rowCount();
    const int columns = columnCount();
    if (rows > 0)
        emit dataChanged(index(0, 0), index(rows - 1, columns - 1));
    emit headerDataChanged(Qt::Horizontal, 0, columns - 1);
}
