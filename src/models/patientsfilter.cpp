/*
 * Filters and sorts patients by keys copied from the source model beforehand. takeKeys() fills
 * vectors indexed by source row with verdicts, ID ranks and sort numbers; filterAcceptsRow() and
 * lessThan() read them while the base class works out the rows. The order of steps therefore
 * matters: a setter or sort first stores its choice, then takes the keys it needs, and only then
 * starts the base class. A source that is not a CPatientsModel has no keys and is handled through
 * its cell texts.
 */
#include "patientsfilter.h"

#include "comparison.h"
#include "naturalorder.h"
#include "patientsmodel.h"

#include <algorithm>
#include <cmath>
#include <numeric>

CPatientsFilter::CPatientsFilter(QObject *parent) : QSortFilterProxyModel(parent)
{
    // Edits in the source then neither move nor hide a row by themselves; refresh() has to be
    // called.
    setDynamicSortFilter(false);
}

// Null without a source or with one of another type; takeKeys(), sort() and filterAcceptsRow()
// each handle that case.
const CPatientsModel *CPatientsFilter::patients() const
{
    return qobject_cast<const CPatientsModel *>(sourceModel());
}

void CPatientsFilter::setSourceModel(QAbstractItemModel *model)
{
    // The keys belong to the rows of the model being replaced; the new one's are taken before the
    // base class works out its rows.
    idRanks.clear();
    // The new model is passed in because sourceModel() still returns the old one here. The ranks
    // had to be emptied first: takeKeys() recognises outdated ranks only by their number, which
    // two models can share.
    takeKeys(qobject_cast<const CPatientsModel *>(model));
    QSortFilterProxyModel::setSourceModel(model);
}

void CPatientsFilter::setText(const QString &text)
{
    if (text == filterText)
        return;
    filterText = text;
    // No keys are needed for the text, as filterAcceptsRow() reads the IDs directly.
    invalidate();
}

void CPatientsFilter::setVerdict(int quadrant)
{
    if (quadrant < 0 || quadrant > 4 || quadrant == verdictChoice)
        return;
    verdictChoice = quadrant;
    // Unlike a new text, this needs refresh(): the verdicts are left empty while neither a choice
    // nor the sort uses them.
    refresh();
}

void CPatientsFilter::setMark(int mark)
{
    if ((mark < NoMark || mark > AnyMark) || mark == markChoice)
        return;
    markChoice = mark;
    invalidate();
}

void CPatientsFilter::sort(int column, Qt::SortOrder order)
{
    const CPatientsModel *model = patients();
    if (column < 0) {
        sortKey = SourceOrder;
        // The base class would turn the workbook's order round for a descending "no sort".
        order = Qt::AscendingOrder;
    } else if (column == CPatientsModel::IdColumn || !model) {
        // With a source of another type, every column is sorted this way; lessThan() then finds no
        // ranks and compares the cells' texts in natural order.
        sortKey = ById;
    } else {
        sortKey = ByKey;
    }
    sortColumnShown = column;
    methodRow = -1;
    takeKeys(model);
    // Column -1 makes the base class return to the source's order.
    QSortFilterProxyModel::sort(sortKey == SourceOrder ? -1 : qMax(column, 0), order);
}

void CPatientsFilter::sortByMethod(int row, Qt::SortOrder order)
{
    if (row < 0 || row > 5)
        return;
    sortKey = ByMethod;
    sortColumnShown = -1;
    methodRow = row;
    takeKeys(patients());
    // Column 0 merely gives the base class a valid column to sort by; the order comes from the
    // keys, which lessThan() looks up by row.
    QSortFilterProxyModel::sort(0, order);
}

void CPatientsFilter::refresh()
{
    takeKeys(patients());
    invalidate();
}

void CPatientsFilter::takeKeys(const CPatientsModel *model)
{
    if (!model) {
        verdicts.clear();
        keys.clear();
        return;
    }
    const int rows = model->records.size();
    const bool verdictSort = sortKey == ByKey && sortColumnShown == CPatientsModel::VerdictColumn;
    if (verdictChoice != 0 || verdictSort)
        verdicts = model->verdictQuadrants();
    else
        verdicts.clear();

    // Ranks turn each later ID comparison into one of two integers. For the IDs P2, P10, P1 the
    // sorted order is rows 2, 0, 1, so idRanks becomes 1, 2, 0: row 2 ranks first.
    if (sortKey == ById && idRanks.size() != rows) {
        QVector<int> order(rows);
        std::iota(order.begin(), order.end(), 0);
        const QVector<PatientRecord> &records = model->records;
        std::stable_sort(order.begin(), order.end(), [&records](int a, int b) {
            return naturalLess(records.at(a).id, records.at(b).id);
        });
        idRanks.resize(rows);
        for (int rank = 0; rank < rows; ++rank)
            idRanks[order[rank]] = rank;
    }

    keys.clear();
    if (sortKey != ByKey && sortKey != ByMethod)
        return;
    keys.resize(rows);
    for (int row = 0; row < rows; ++row) {
        const PatientRecord &record = model->records.at(row);
        // NaN stands for "no value" and remains wherever nothing below sets a key.
        double key = std::nan("");
        if (sortKey == ByMethod) {
            // There may be fewer scores than records; patients beyond the end keep NaN and go
            // last.
            if (row < model->scores.size()) {
                const PatientScores &scores = model->scores.at(row);
                // Results equal on paper are a tie, kept in the workbook's order.
                key = roundForComparison(methodRow < 3 ? scores.convergence[std::size_t(methodRow)]
                                                       : scores.variability[std::size_t(methodRow - 3)]);
            }
        } else {
            switch (sortColumnShown) {
            case CPatientsModel::VerdictColumn:
                if (verdicts.at(row) != 0)
                    key = verdicts.at(row);
                break;
            case CPatientsModel::IdealColumn:
                if (record.idealKvadrant >= 1 && record.idealKvadrant <= 4)
                    key = record.idealKvadrant;
                break;
            case CPatientsModel::FirstVisitColumn:
                // The visit keys are the list's first and last entries, not a search for the
                // earliest and latest date.
                if (!record.dates.isEmpty())
                    key = double(record.dates.first().toJulianDay());
                break;
            case CPatientsModel::LastVisitColumn:
                if (!record.dates.isEmpty())
                    key = double(record.dates.last().toJulianDay());
                break;
            // For other columns all keys stay NaN, so all rows tie and keep the source's order.
            default:
                break;
            }
        }
        keys[row] = key;
    }
}

QVector<int> CPatientsFilter::shownRows() const
{
    QVector<int> rows;
    const int count = rowCount();
    rows.reserve(count);
    for (int row = 0; row < count; ++row)
        rows.append(mapToSource(index(row, 0)).row());
    return rows;
}

bool CPatientsFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const CPatientsModel *model = patients();
    if (!model) {
        const QAbstractItemModel *source = sourceModel();
        return filterText.isEmpty()
            || (source
                && source->index(sourceRow, 0, sourceParent)
                       .data()
                       .toString()
                       .contains(filterText, Qt::CaseInsensitive));
    }
    if (sourceRow < 0 || sourceRow >= model->records.size())
        return false;
    const PatientRecord &record = model->records.at(sourceRow);
    if (!filterText.isEmpty() && !record.id.contains(filterText, Qt::CaseInsensitive))
        return false;
    // A row without a verdict entry is hidden when a verdict is chosen.
    if (verdictChoice != 0
        && (sourceRow >= verdicts.size() || verdicts.at(sourceRow) != verdictChoice))
        return false;
    const bool marked = record.idealKvadrant >= 1 && record.idealKvadrant <= 4;
    switch (markChoice) {
    case AllMarks:
        return true;
    case NoMark:
        return !marked;
    case AnyMark:
        return marked;
    default:
        // What remains are the quadrants 1 to 4, since setMark() lets no other number through.
        return record.idealKvadrant == markChoice;
    }
}

bool CPatientsFilter::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // The base class passes source indexes, so their rows index the key vectors directly.
    const int a = left.row();
    const int b = right.row();
    if (sortKey == ById && a < idRanks.size() && b < idRanks.size())
        return idRanks.at(a) < idRanks.at(b);
    if ((sortKey == ByKey || sortKey == ByMethod) && a < keys.size() && b < keys.size()) {
        const double x = keys.at(a);
        const double y = keys.at(b);
        // Take a row with NaN and one with key 3. Ascending, lessThan(NaN, 3) is false and
        // lessThan(3, NaN) true; descending, both answers are reversed, and so is the base class's
        // question, which leaves the NaN row last again.
        const bool xMissing = std::isnan(x);
        const bool yMissing = std::isnan(y);
        // Rows without a value go last whichever way the sort runs; the base class asks
        // lessThan(b, a) for a descending sort.
        if (xMissing != yMissing)
            return sortOrder() == Qt::AscendingOrder ? yMissing : xMissing;
        // Two missing values are a tie, false in both directions, as a consistent sort order
        // requires.
        return !xMissing && x < y;
    }
    if (sortKey == ById)
        return naturalLess(left.data().toString(), right.data().toString());
    return QSortFilterProxyModel::lessThan(left, right);
}
