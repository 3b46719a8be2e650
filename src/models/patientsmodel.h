#pragma once

#include "patient.h"

#include <QAbstractTableModel>

// The patients table: ID, the two-letter verdict against the centre in force, the ideal quadrant
// the user marked and, when the records carry visit dates, the first and the last visit.
class CPatientsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { IdColumn, VerdictColumn, IdealColumn, FirstVisitColumn, LastVisitColumn };

    CPatientsModel(QVector<PatientRecord> &sharedRecords, QVector<PatientScores> &sharedScores,
                   PatientScores &sharedAverage, PatientScores &sharedMedian);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    void setResults(const QVector<PatientScores> &scores, const PatientScores &medianCenter,
                    const PatientScores &averageCenter);
    // Tells attached views that every cell may read differently now (after a settings change).
    void refresh();
    // Tells attached views that the marks of rows first to last changed (all rows without
    // arguments).
    void refreshMarks(int first = 0, int last = -1);

    // Whether any record came with visit dates: only then are the visit columns there.
    bool hasDates() const { return datesKnown; }

    // The quadrant (1 "W/W" to 4 "W/B") that the verdict column shows for every row, judged by
    // the settings in force now; 0 for a row without scores. The settings are read once.
    QVector<quint8> verdictQuadrants() const;
    // The letters of quadrant 1 to 4 as the verdict column writes them; empty for any other.
    static QString quadrantLetters(qint32 quadrant);

    QVector<PatientRecord> &records;
    QVector<PatientScores> &scores;
    PatientScores &averageCenter;
    PatientScores &medianCenter;

private:
    bool datesKnown = false;
};
