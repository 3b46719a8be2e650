#pragma once

#include <QSortFilterProxyModel>

// The patients table as the "Filter IDs" field leaves it: the rows whose ID (column 0) contains
// the text, upper and lower case alike, in the order of the patients model. An empty text shows
// every row.
class CPatientsFilter : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit CPatientsFilter(QObject *parent = nullptr);

    QString text() const { return filterText; }

public slots:
    // The rows are worked out again as a whole: taking out tens of thousands of rows one range at
    // a time, as a change of filter pattern does, costs seconds in a view.
    void setText(const QString &text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString filterText;
};
