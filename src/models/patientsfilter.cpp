#include "patientsfilter.h"

CPatientsFilter::CPatientsFilter(QObject *parent) : QSortFilterProxyModel(parent) {}

void CPatientsFilter::setText(const QString &text)
{
    if (text == filterText)
        return;
    filterText = text;
    invalidate();
}

bool CPatientsFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (filterText.isEmpty())
        return true;
    const QAbstractItemModel *source = sourceModel();
    return source
        && source->index(sourceRow, 0, sourceParent).data().toString().contains(filterText, Qt::CaseInsensitive);
}
