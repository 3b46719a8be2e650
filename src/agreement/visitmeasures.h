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
};

// A consecutive difference that exceeds this counts toward the variability score: 5.5 mmol/mol,
// 0.5 % NGSP.
inline constexpr double kHvsThreshold = 5.5;

VisitMeasures visitMeasures(const QVector<double> &values);
QVector<VisitMeasures> visitMeasures(const QVector<PatientRecord> &records);
