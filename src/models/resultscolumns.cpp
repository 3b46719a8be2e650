/*
 * Shows a chosen selection of the source model's columns in a chosen order, while rows keep their
 * numbers. Two vectors hold the mapping and must stay inverse to each other: shown leads from
 * proxy column to source column, place leads back. They are rebuilt together by showAll or
 * takeColumns, inside a model reset so that views drop indexes made under the old mapping.
 * setColumns has to come after setSourceModel, because a new source returns to showing all its
 * columns.
 */
#include "resultscolumns.h"

#include <numeric>

CResultsColumns::CResultsColumns(QObject *parent) : QAbstractProxyModel(parent) {}

void CResultsColumns::setSourceModel(QAbstractItemModel *model)
{
    beginResetModel();
    if (QAbstractItemModel *previous = sourceModel())
        disconnect(previous, nullptr, this, nullptr);
    QAbstractProxyModel::setSourceModel(model);
    following = false;
    showAll();
    if (model) {
        // The source changes its cells and headers as a whole (after a change of settings); the
        // columns shown follow.
        connect(model, &QAbstractItemModel::dataChanged, this, [this] {
            if (rowCount() > 0 && columnCount() > 0)
                emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        });
        connect(model, &QAbstractItemModel::headerDataChanged, this,
                [this](Qt::Orientation orientation, int first, int last) {
                    // Row numbers are the same on both sides, so a vertical range passes on
                    // unchanged. A range of source columns may lie scattered here, so all shown
                    // columns are announced.
                    if (orientation == Qt::Vertical)
                        emit headerDataChanged(orientation, first, last);
                    else if (columnCount() > 0)
                        emit headerDataChanged(orientation, 0, columnCount() - 1);
                });
        // A chosen selection survives a change in the source, checked against the new column
        // count. A column dropped here comes back only with another setColumns.
        const auto resetAll = [this] {
            beginResetModel();
            if (following)
                takeColumns(shown);
            else
                showAll();
            endResetModel();
        };
        connect(model, &QAbstractItemModel::modelReset, this, resetAll);
        connect(model, &QAbstractItemModel::layoutChanged, this, resetAll);
        connect(model, &QAbstractItemModel::columnsInserted, this, resetAll);
        connect(model, &QAbstractItemModel::columnsRemoved, this, resetAll);
        connect(model, &QAbstractItemModel::rowsInserted, this, resetAll);
        connect(model, &QAbstractItemModel::rowsRemoved, this, resetAll);
    }
    endResetModel();
}

void CResultsColumns::setColumns(const QVector<int> &columns)
{
    beginResetModel();
    following = true;
    takeColumns(columns);
    endResetModel();
}

void CResultsColumns::setRowMark(int row, const QVariant &mark)
{
    const int previous = markedRow;
    markedRow = row;
    rowMark = mark;
    // Both the row that loses the mark and the row that gains it need repainting; -1 is skipped.
    for (int changed : {previous, row}) {
        if (changed >= 0 && changed < rowCount())
            emit headerDataChanged(Qt::Vertical, changed, changed);
    }
}

void CResultsColumns::showAll()
{
    const int count = sourceModel() ? sourceModel()->columnCount() : 0;
    shown.resize(count);
    std::iota(shown.begin(), shown.end(), 0);
    // In source order each column stands at its own number, so the mapping is its own inverse.
    place = shown;
}

void CResultsColumns::takeColumns(const QVector<int> &columns)
{
    const int count = sourceModel() ? sourceModel()->columnCount() : 0;
    QVector<int> kept;
    kept.reserve(columns.size());
    // fill also resizes place to the source's column count, which the lookups below rely on.
    place.fill(-1, count);
    for (int column : columns) {
        // Repeats are dropped as well, since place can hold one position per source column. With 5
        // source columns, {3, 1, 3, 9} gives kept {3, 1} and place {-1, 1, -1, 0, -1}.
        if (column >= 0 && column < count && place[column] < 0) {
            place[column] = kept.size();
            kept.append(column);
        }
    }
    // Assigned last because the reset handler passes shown itself as the argument.
    shown = kept;
}

QModelIndex CResultsColumns::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex CResultsColumns::parent(const QModelIndex &) const { return {}; }

int CResultsColumns::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !sourceModel() ? 0 : sourceModel()->rowCount();
}

int CResultsColumns::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : shown.size();
}

QModelIndex CResultsColumns::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || proxyIndex.model() != this || !sourceModel()
        || proxyIndex.column() >= shown.size())
        return {};
    return sourceModel()->index(proxyIndex.row(), shown.at(proxyIndex.column()));
}

QModelIndex CResultsColumns::mapFromSource(const QModelIndex &sourceIndex) const
{
    // A source column that is not shown has no counterpart here and maps to an invalid index.
    if (!sourceIndex.isValid() || sourceIndex.model() != sourceModel()
        || sourceIndex.column() >= place.size() || place.at(sourceIndex.column()) < 0)
        return {};
    return index(sourceIndex.row(), place.at(sourceIndex.column()));
}

QVariant CResultsColumns::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!sourceModel() || section < 0)
        return {};
    if (orientation == Qt::Vertical) {
        // Only the decoration is replaced, so the row's text still comes from the source.
        if (role == Qt::DecorationRole && section == markedRow)
            return rowMark;
        return sourceModel()->headerData(section, orientation, role);
    }
    if (section >= shown.size())
        return {};
    return sourceModel()->headerData(shown.at(section), orientation, role);
}
