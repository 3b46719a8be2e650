#pragma once

#include <QSortFilterProxyModel>
#include <QVector>

class CPatientsModel;

// The patients table as the user narrows and orders it: the rows whose ID (column 0) contains
// the text of "Filter IDs", upper and lower case alike, whose verdict and mark are the ones
// chosen, in the order of the column the user sorted by (the workbook's order until then).
//
// The rows are worked out again only when asked (refresh(), a new text or choice, a sort): a row
// stays where it is while the user works on it, and taking out tens of thousands of rows one
// range at a time, as a change of filter pattern does, costs seconds in a view. What a sort or a
// choice compares (the verdicts, the IDs' order, the dates) is taken from the patients model once
// per refresh, not from the model's texts at every comparison.
class CPatientsFilter : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    // The choices of mark besides the quadrants 1 to 4.
    enum MarkChoice { AllMarks = 0, NoMark = -1, AnyMark = 5 };

    explicit CPatientsFilter(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *sourceModel) override;

    QString text() const { return filterText; }
    // 0 for every verdict, else the quadrant 1 to 4 the verdict must name.
    int verdict() const { return verdictChoice; }
    // AllMarks, NoMark, AnyMark, or the quadrant 1 to 4 the mark must be.
    int mark() const { return markChoice; }

    // Column IdColumn sorts the IDs in their natural order ("P2" before "P10"), the verdict and
    // mark columns by quadrant number, the visit columns by date; -1 gives the workbook's order
    // again. Ties keep the workbook's order; rows without a value (no mark, no date) come last
    // in either direction.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // Sorts the patients by their result of one method: the method results table's row 0 to 5
    // (three convergence, then three variability methods). Patients without a result come last.
    void sortByMethod(int methodRow, Qt::SortOrder order = Qt::AscendingOrder);
    // The method row sorted by, or -1 when the sort is by a column or none.
    int sortMethod() const { return sortKey == ByMethod ? methodRow : -1; }

    // The patients model's rows that are shown, in the order shown.
    QVector<int> shownRows() const;

public slots:
    void setText(const QString &text);
    void setVerdict(int quadrant);
    void setMark(int mark);
    // Works the rows and their order out again from the patients model as it reads now: after a
    // change of marks, scores or settings.
    void refresh();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    enum SortKey { SourceOrder, ById, ByKey, ByMethod };

    void takeKeys(const CPatientsModel *model);
    const CPatientsModel *patients() const;

    QString filterText;
    int verdictChoice = 0;
    int markChoice = AllMarks;
    SortKey sortKey = SourceOrder;
    int sortColumnShown = -1;
    int methodRow = -1;
    // Per row of the patients model: the verdict's quadrant (when a choice or the sort needs it),
    // the rank of the ID in natural order (taken once per model), and the number the sort
    // compares, NaN for none.
    QVector<quint8> verdicts;
    QVector<int> idRanks;
    QVector<double> keys;
};
