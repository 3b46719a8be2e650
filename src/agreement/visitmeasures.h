#pragma once

#include "patient.h"

#include <limits>

// The visit-to-visit variability measures of the HbA1c literature, per patient, over the series
// as it stands (mmol/mol). Each is NaN where the series is too short: the mean needs one value,
// the others two; the coefficient of variation is NaN when the mean is 0.
struct VisitMeasures
{
    qint64 count = 0;
    double mean = std::numeric_limits<double>::quiet_NaN();
    double sampleSd = std::numeric_limits<double>::quiet_NaN();   // divisor n - 1
    double cvPercent = std::numeric_limits<double>::quiet_NaN();  // 100 * sample SD / mean
    double adjustedSd = std::numeric_limits<double>::quiet_NaN(); // sample SD / sqrt(n / (n - 1)), Kilpatrick 2008
    double hvsPercent = std::numeric_limits<double>::quiet_NaN(); // HbA1c variability score, Forbes 2018
    double arv = std::numeric_limits<double>::quiet_NaN();        // average real variability

    // Only with a visit date per value (NaN, and null dates, without). The first and last visit;
    // the average real variability with each step weighted by the days it spans (Mena 2005),
    // NaN when all visits fall on one day; the mean and sample SD (divisor intervals - 1) of the
    // days between successive visits, which need two and three visits; the visits per year of
    // follow-up, n / ((last - first) / 365.25 days), NaN when all fall on one day.
    QDate firstVisit;
    QDate lastVisit;
    double timeWeightedArv = std::numeric_limits<double>::quiet_NaN();
    double intervalMeanDays = std::numeric_limits<double>::quiet_NaN();
    double intervalSdDays = std::numeric_limits<double>::quiet_NaN();
    double visitsPerYear = std::numeric_limits<double>::quiet_NaN();
};

// A consecutive difference that exceeds this counts toward the variability score: 5.5 mmol/mol,
// 0.5 % NGSP.
inline constexpr double kHvsThreshold = 5.5;

VisitMeasures visitMeasures(const QVector<double> &values);
// With the visit date of each value as well; dates that do not match the values one for one (or
// hold an invalid date) leave the date measures NaN.
VisitMeasures visitMeasures(const QVector<double> &values, const QVector<QDate> &dates);
// Each record's measures, on its dates where it has them.
QVector<VisitMeasures> visitMeasures(const QVector<PatientRecord> &records);
