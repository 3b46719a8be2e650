/*
 * Summarises a patient's series of values, alone or with visit dates, in overloads that build on
 * each other up to a whole list of records. Fields are filled in stages, and an early return
 * leaves the later ones at their defaults. Steps and intervals are taken between neighbours, so
 * the order of the series matters.
 */
#include "visitmeasures.h"

#include "comparison.h"
#include "timeaxis.h"

#include <cmath>

VisitMeasures visitMeasures(const QVector<double> &values)
{
    VisitMeasures result;
    const int n = values.size();
    result.count = n;
    if (n < 1)
        return result;
    double sum = 0.0;
    for (double v : values)
        sum += v;
    result.mean = sum / n;
    if (n < 2)
        return result;

    double squares = 0.0;
    for (double v : values) {
        const double d = v - result.mean;
        squares += d * d;
    }
    result.sampleSd = std::sqrt(squares / (n - 1));
    if (result.mean != 0.0)
        result.cvPercent = 100.0 * result.sampleSd / result.mean;
    // For 50 and 54 the sample SD is about 2.83, and dividing by sqrt(2) gives 2.
    result.adjustedSd = result.sampleSd / std::sqrt(double(n) / double(n - 1));

    int large = 0;
    double absoluteSum = 0.0;
    for (int i = 1; i < n; ++i) {
        const double step = std::fabs(values.at(i) - values.at(i - 1));
        absoluteSum += step;
        // A change of 5.5 on paper (69.4 to 63.9 comes out as 5.500000000000007) does not exceed it.
        if (roundForComparison(step) > roundForComparison(kHvsThreshold))
            ++large;
    }
    // The values 60, 66, 64 have steps of 6 and 2: one of two is large, which gives 50 percent,
    // and the average step is 4.
    result.hvsPercent = 100.0 * large / (n - 1);
    result.arv = absoluteSum / (n - 1);
    return result;
}

VisitMeasures visitMeasures(const QVector<double> &values, const QVector<QDate> &dates)
{
    VisitMeasures result = visitMeasures(values);
    const int n = values.size();
    if (n < 1 || dates.size() != n)
        return result;
    // All dates are checked before any date field is set, so one invalid date leaves the whole
    // group unset.
    for (const QDate &date : dates) {
        if (!date.isValid())
            return result;
    }
    result.firstVisit = dates.first();
    result.lastVisit = dates.last();
    if (n < 2)
        return result;

    double days = 0.0;
    double weightedSteps = 0.0;
    for (int i = 1; i < n; ++i) {
        const double interval = static_cast<double>(dates.at(i - 1).daysTo(dates.at(i)));
        days += interval;
        // A step of 6 over 10 days and one of 2 over 30 days give (60 + 60) / 40 = 3, where the
        // unweighted average is 4.
        weightedSteps += interval * std::fabs(values.at(i) - values.at(i - 1));
    }
    const int intervals = n - 1;
    result.intervalMeanDays = days / intervals;
    // With a single interval the divisor intervals - 1 would be 0.
    if (intervals >= 2) {
        double squares = 0.0;
        for (int i = 1; i < n; ++i) {
            const double d = static_cast<double>(dates.at(i - 1).daysTo(dates.at(i))) - result.intervalMeanDays;
            squares += d * d;
        }
        result.intervalSdDays = std::sqrt(squares / (intervals - 1));
    }
    const double span = static_cast<double>(dates.first().daysTo(dates.last()));
    if (span > 0.0)
        result.visitsPerYear = n / (span / kDaysPerYear);
    if (days > 0.0)
        result.timeWeightedArv = weightedSteps / days;
    return result;
}

QVector<VisitMeasures> visitMeasures(const QVector<PatientRecord> &records)
{
    QVector<VisitMeasures> result;
    result.reserve(records.size());
    // Results keep the order of the records, one for each, so an index fits both lists.
    for (const PatientRecord &record : records) {
        if (record.dates.isEmpty())
            result.append(visitMeasures(record.values));
        else
            result.append(visitMeasures(record.values, record.dates));
    }
    return result;
}
