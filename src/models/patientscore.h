#pragma once

#include "patient.h"

#include <QAbstractTableModel>

// The method results table: one column per patient, one row per method, coloured against the
// centre in force.
class CPatientScore : public QAbstractTableModel
{
    Q_OBJECT
public:
    CPatientScore(PatientScores &sharedAverage, QVector<PatientScores> &sharedScores,
                  PatientScores &sharedMedian);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    void setResults(const QVector<PatientScores> &scores, const PatientScores &medianCenter,
                    const PatientScores &averageCenter);
    // Tells attached views that every cell may read differently now (after a settings change).
    void refresh();
    // The convergence rows are named per year when the results are on years since the first visit.
    void setPerYear(bool perYear);
    bool perYear() const;

    PatientScores &averageCenter;
    QVector<PatientScores> &scores;
    PatientScores &medianCenter;

private:
    bool m_perYear = false;
};
