/*
 * Chooses the time axis for the convergence measures and turns visit dates into years. A wish for
 * years gives way to visits unless some record carries dates.
 */
#include "timeaxis.h"

TimeAxis timeAxisFromSetting(quint64 setting)
{
    return setting == 1 ? TimeAxis::Years : TimeAxis::Visit;
}

bool hasVisitDates(const QVector<PatientRecord> &records)
{
    for (const PatientRecord &record : records) {
        if (!record.dates.isEmpty())
            return true;
    }
    return false;
}

TimeAxis timeAxisInForce(TimeAxis asked, const QVector<PatientRecord> &records)
{
    return asked == TimeAxis::Years && hasVisitDates(records) ? TimeAxis::Years : TimeAxis::Visit;
}

QVector<double> yearsSinceFirstVisit(const QVector<QDate> &dates)
{
    QVector<double> years(dates.size(), kNotANumber);
    // Without a valid first date there is no origin to count from, so the NaN fill stands. A visit
    // 731 days after the first gives about 2.001.
    if (dates.isEmpty() || !dates.first().isValid())
        return years;
    const QDate first = dates.first();
    for (int i = 0; i < dates.size(); ++i) {
        // daysTo() of an invalid date is 0, which would pass for a visit on the first day.
        if (dates.at(i).isValid())
            years[i] = static_cast<double>(first.daysTo(dates.at(i))) / kDaysPerYear;
    }
    return years;
}
