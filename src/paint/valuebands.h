#pragma once

#include "patient.h"

#include <QDate>
#include <QVector>

#include <vector>

// The cohort's spread over the visits, drawn over the faint lines of a value graph of many
// patients: at each visit (or each stretch of the calendar) the median, the quartiles and the
// 5th and 95th percentiles of the values measured there.
namespace ValueBands {

// The p-th quantile (0 <= p <= 1) of values sorted ascending, by linear interpolation between
// order statistics: definition 7 of Hyndman and Fan (1996), the default of R and numpy. NaN for no
// values.
double quantile(const std::vector<double> &sorted, double p);

struct Band
{
    // The visit index (from 0), or the days from the first date to the middle of the stretch.
    double position = 0;
    // The visit index, or the stretch's number from the first: bands whose slots are not
    // neighbours have a gap between them.
    qint64 slot = 0;
    int count = 0;
    double p05 = kNotANumber;
    double p25 = kNotANumber;
    double median = kNotANumber;
    double p75 = kNotANumber;
    double p95 = kNotANumber;
};

// One band a visit index that holds a finite value of some series, in order of the index.
QVector<Band> visitBands(const QVector<PatientRecord> &records);

// The length in months of the calendar's stretches between first and last: 1, 2, 3, 6, 12, 24,
// 60 or 120, the shortest that makes at most 48 stretches.
int stretchMonths(const QDate &first, const QDate &last);

// One band a stretch of months months, from the first of the month of first on, that holds a
// dated finite value; a record's values count only when it has a date for each.
QVector<Band> calendarBands(const QVector<PatientRecord> &records, const QDate &first, int months);

} // namespace ValueBands
