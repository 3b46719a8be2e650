// The time coordinate of the convergence measures: the visit number, or the calendar.
#pragma once

#include "patient.h"

enum class TimeAxis {
    // x_i = i, the position of a value in the series: results per visit.
    Visit,
    // t_i = days since the first visit / 365.25: results per year. Needs a date per value.
    Years,
};

// A Julian year: the mean length of a calendar year over leap years.
inline constexpr double kDaysPerYear = 365.25;

// The settings store's number for an axis (config.ini [Time] Axis): 1 years, anything else visit.
TimeAxis timeAxisFromSetting(quint64 setting);

// True when at least one record carries visit dates, that is when the patients came from a
// laboratory export rather than a workbook of one row per patient.
bool hasVisitDates(const QVector<PatientRecord> &records);

// The axis the measures are computed on: years only when asked for and the records carry dates,
// so that data without dates are always scored exactly as per visit.
TimeAxis timeAxisInForce(TimeAxis asked, const QVector<PatientRecord> &records);

// Years since the first date for every date, (days since dates[0]) / 365.25; NaN for an invalid
// date (and for every date when the first is invalid).
QVector<double> yearsSinceFirstVisit(const QVector<QDate> &dates);
