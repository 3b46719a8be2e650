#include "patientscore.h"

#include "cconfig.h"
#include "centres.h"
#include "quadrant.h"

#include <QColor>

namespace {

// Three convergence and three variability methods; methodValue()'s split at row 3 and the row
// names in headerData() depend on this layout.
constexpr int kMethodRows = 6;

// Row r of the table: convergence methods 0 to 2, then variability methods 0 to 2.
double methodValue(const PatientScores &scores, int row)
{
    // Row 3 is variability[0] and row 5 variability[2]; the row is not checked here, so callers
    // must keep it within 0 to 5.
    return row < 3 ? scores.convergence[static_cast<std::size_t>(row)]
                   : scores.variability[static_cast<std::size_t>(row - 3)];
}

} // namespace

CPatientScore::CPatientScore(PatientScores &sharedAverage, QVector<PatientScores> &sharedScores,
                             PatientScores &sharedMedian)
    : averageCenter(sharedAverage), scores(sharedScores), medianCenter(sharedMedian)
{
}

int CPatientScore::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kMethodRows;
}

int CPatientScore::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : scores.size();
}

QVariant CPatientScore::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this || index.row() >= kMethodRows
        || index.column() >= scores.size())
        return {};
    const double value = methodValue(scores.at(index.column()), index.row());

    if (role == Qt::DisplayRole)
        return QString("%1").arg(value);
    // A patient with too few visits is judged against no centre, so its cells get no colour.
    if (role == Qt::BackgroundRole && scores.at(index.column()).classified) {
        // The centre has the layout of a patient's scores, so the same row gives its value for the
        // same method.
        const double centre = methodValue(centreInForce(medianCenter, averageCenter), index.row());
        switch (standingOf(value, centre)) {
        case Standing::Better:
            return QColor("#AAD083");
        case Standing::Worse:
            return QColor("#E79292");
        case Standing::Level:
            return QColor("#647B98");
        }
    }
    return {};
}

QVariant CPatientScore::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || section < 0)
        return {};
    if (orientation == Qt::Horizontal) {
        if (section < scores.size())
            return scores.at(section).id;
        return {};
    }
    switch (section) {
    case 0:
        return m_perYear ? tr("Median difference per year (x)") : tr("Median difference (x)");
    case 1:
        return m_perYear ? tr("Linear least squares per year (x)") : tr("Linear least squares (x)");
    case 2:
        return m_perYear ? tr("C*e^(k*x) per year (x)") : tr("C*e^(k*x) (x)");
    case 3:
        return tr("Standard deviation (y)");
    case 4:
        return tr("Difference standard deviation offset (y)");
    case 5:
        return tr("Interquartile range (y)");
    default:
        return {};
    }
}

void CPatientScore::setResults(const QVector<PatientScores> &newScores,
                               const PatientScores &newMedianCenter,
                               const PatientScores &newAverageCenter)
{
    // These assignments go through the references, so whoever owns the objects sees the new
    // results as well.
    scores = newScores;
    medianCenter = newMedianCenter;
    averageCenter = newAverageCenter;
}

void CPatientScore::setPerYear(bool perYear)
{
    if (perYear == m_perYear)
        return;
    m_perYear = perYear;
    // Only the convergence rows 0 to 2 change their names with this setting.
    emit headerDataChanged(Qt::Vertical, 0, 2);
}

bool CPatientScore::perYear() const
{
    return m_perYear;
}

void CPatientScore::refresh()
{
    // Without patients there is no cell to name as a corner of the changed range, but the six row
    // names still exist and are announced below.
    const int columns = columnCount();
    if (columns > 0) {
        emit dataChanged(index(0, 0), index(kMethodRows - 1, columns - 1));
        emit headerDataChanged(Qt::Horizontal, 0, columns - 1);
    }
    emit headerDataChanged(Qt::Vertical, 0, kMethodRows - 1);
}
