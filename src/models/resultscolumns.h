#pragma once

#include <QAbstractProxyModel>
#include <QVector>

// The method results table as the patients table narrows and orders it: column j shows the
// patient of the source model's column columns[j]. The rows (the six methods) pass through.
class CResultsColumns : public QAbstractProxyModel
{
    Q_OBJECT
public:
    explicit CResultsColumns(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *sourceModel) override;
    // The source columns to show, in order; columns the source does not have are left out. Until
    // the first call every column is shown in the source's order.
    void setColumns(const QVector<int> &columns);
    QVector<int> columns() const { return shown; }
    // Row row's header shows mark beside its text (the direction of the sort by that method);
    // -1 for no row.
    void setRowMark(int row, const QVariant &mark);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    void showAll();
    void takeColumns(const QVector<int> &columns);

    QVector<int> shown;
    // For each column of the source, where it is shown, -1 when it is not.
    QVector<int> place;
    bool following = false;
    int markedRow = -1;
    QVariant rowMark;
};
