#include "patientsmodel.h"

#include "cconfig.h"
#include "centres.h"
#include "quadrant.h"

namespace {

// The quadrant of the verdict letters, 0 when the methods name none. A comparison with NaN
// reads as not better for convergence and as not worse for variability, which is why the two
// letters use opposite tests.
quint8 verdictOf(const PatientScores &patient, const PatientScores &centre,
                 quint64 convergenceMethod, quint64 varianceMethod)
{
    // The store keeps the methods at 0 to 2; anything else names no method to judge by.
    if (convergenceMethod >= patient.convergence.size()
        || varianceMethod >= patient.variability.size())
        return 0;
    // A patient with fewer visits than the minimum is not judged at all.
    if (!patient.classified)
        return 0;
    const bool better =
        isBetter(patient.convergence[convergenceMethod], centre.convergence[convergenceMethod]);
    const bool worse =
        isWorse(patient.variability[varianceMethod], centre.variability[varianceMethod]);
    // Variability picks the pair and convergence the member: worse gives 2 when better and 1 when
    // not, otherwise 3 or 4. With NaN in both of the patient's scores both flags are false, so the
    // result is 4, "W/B".
    if (worse)
        return better ? 2 : 1;
    return better ? 3 : 4;
}

} // namespace

CPatientsModel::CPatientsModel(QVector<PatientRecord> &sharedRecords, QVector<PatientScores> &sharedScores,
                               PatientScores &sharedAverage, PatientScores &sharedMedian)
    : records(sharedRecords), scores(sharedScores), averageCenter(sharedAverage), medianCenter(sharedMedian)
{
    for (const PatientRecord &record : records) {
        if (!record.dates.isEmpty()) {
            datesKnown = true;
            break;
        }
    }
}

int CPatientsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : records.size();
}

int CPatientsModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // Gives 5 columns with dates and 3 without, which works only while the visit columns stay last
    // in the enum.
    return datesKnown ? LastVisitColumn + 1 : IdealColumn + 1;
}

QVariant CPatientsModel::data(const QModelIndex &index, int role) const
{
    // The row is checked against the records again because the vector can shrink outside the model
    // while a view still holds an older index.
    if (!index.isValid() || index.model() != this || index.row() >= records.size()
        || index.column() >= columnCount() || role != Qt::DisplayRole)
        return {};
    const PatientRecord &record = records.at(index.row());
    switch (index.column()) {
    case IdColumn:
        return record.id;
    case IdealColumn:
        return quadrantLetters(record.idealKvadrant);
    case FirstVisitColumn:
        return record.dates.isEmpty() ? QString() : record.dates.first().toString(Qt::ISODate);
    case LastVisitColumn:
        return record.dates.isEmpty() ? QString() : record.dates.last().toString(Qt::ISODate);
    default:
        break;
    }
    // Only the verdict column gets this far. A row without scores leaves it empty while its other
    // cells still show.
    if (index.row() >= scores.size())
        return {};

    const CConfig *config = CConfig::instance();
    const PatientScores &patient = scores.at(index.row());
    // verdictOf returns 0 both for too few visits and for an unknown method. Testing the methods
    // here keeps the dash for the first case; the second falls through to an empty cell.
    if (!patient.classified && config->convergenceMethod() < patient.convergence.size()
        && config->varianceMethod() < patient.variability.size())
        return tr("–", "verdict of a patient with fewer visits than the minimum");
    const quint8 quadrant =
        verdictOf(patient, centreInForce(medianCenter, averageCenter),
                  config->convergenceMethod(), config->varianceMethod());
    if (quadrant == 0)
        return {};
    return quadrantLetters(quadrant);
}

QVector<quint8> CPatientsModel::verdictQuadrants() const
{
    const CConfig *config = CConfig::instance();
    const quint64 convergenceMethod = config->convergenceMethod();
    const quint64 varianceMethod = config->varianceMethod();
    const PatientScores &centre = centreInForce(medianCenter, averageCenter);
    // Rows start at 0, so records beyond the end of scores keep "no verdict" and the result always
    // has one entry per record.
    QVector<quint8> quadrants(records.size(), 0);
    for (int row = 0; row < records.size() && row < scores.size(); ++row)
        quadrants[row] = verdictOf(scores.at(row), centre, convergenceMethod, varianceMethod);
    return quadrants;
}

QString CPatientsModel::quadrantLetters(qint32 quadrant)
{
    switch (quadrant) {
    case 1:
        return tr("W/") + tr("W");
    case 2:
        return tr("B/") + tr("W");
    case 3:
        return tr("B/") + tr("B");
    case 4:
        return tr("W/") + tr("B");
    default:
        return QString();
    }
}

QVariant CPatientsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Rows are numbered from 1, in workbook order: a filtered view shows each patient's own number.
    if (orientation == Qt::Vertical)
        return section >= 0 && section < records.size() ? QVariant(section + 1) : QVariant();
    // Checked before the switch so that the visit titles are not given out while those columns are
    // absent.
    if (section >= columnCount())
        return QStringLiteral("Unknown!");
    switch (section) {
    case IdColumn:
        return tr("Id patient");
    case VerdictColumn:
        return tr("Method results");
    case IdealColumn:
        return tr("Ideal");
    case FirstVisitColumn:
        return tr("First visit");
    case LastVisitColumn:
        return tr("Last visit");
    default:
        return QStringLiteral("Unknown!");
    }
}

void CPatientsModel::setResults(const QVector<PatientScores> &newScores,
                                const PatientScores &newMedianCenter,
                                const PatientScores &newAverageCenter)
{
    // These assignments go through the references into the caller's own objects. The median centre
    // comes before the average one here, the reverse of the constructor's order.
    scores = newScores;
    medianCenter = newMedianCenter;
    averageCenter = newAverageCenter;
}

void CPatientsModel::refresh()
{
    const int rows = rowCount();
    const int columns = columnCount();
    // An empty table has no valid corner indexes to announce, but its headers may still have
    // changed.
    if (rows > 0)
        emit dataChanged(index(0, 0), index(rows - 1, columns - 1));
    emit headerDataChanged(Qt::Horizontal, 0, columns - 1);
}

void CPatientsModel::refreshMarks(int first, int last)
{
    const int rows = rowCount();
    // With 10 rows the default arguments 0 and -1 become 0 to 9. With no rows last ends at -1,
    // below first, and nothing is emitted.
    if (last < 0 || last >= rows)
        last = rows - 1;
    if (first < 0)
        first = 0;
    if (first <= last)
        emit dataChanged(index(first, IdealColumn), index(last, IdealColumn));
}
