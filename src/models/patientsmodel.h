#pragma once

#include "patient.h"

#include <QAbstractTableModel>

// The patients table: ID and the two-letter verdict against the centre in force.
class CPatientsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    CPatientsModel(QVector<PatientRecord> &records, QVector<PatientScores> &scores,
                   PatientScores &averageCenter, PatientScores &medianCenter);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    void setResults(const QVector<PatientScores> &scores, const PatientScores &medianCenter,
                    const PatientScores &averageCenter);
    // Tells attached views that every cell may read differently now (after a settings change).
    void refresh();

    QVector<PatientRecord> &records;
    QVector<PatientScores> &scores;
    PatientScores &averageCenter;
    PatientScores &medianCenter;
};
