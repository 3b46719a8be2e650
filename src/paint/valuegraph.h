#pragma once

#include "patient.h"

#include <QVector>
#include <QtGlobal>

class QPainter;

// The HbA1c series of a set of patients as data ready to draw: the records in the order given,
// the largest value (truncated to an integer) and the longest series. Fixed once built.
class ValueGraphData
{
public:
    ValueGraphData() = default;
    explicit ValueGraphData(QVector<PatientRecord> records);

    const QVector<PatientRecord> &records() const { return series; }
    // Largest value over all series, truncated toward zero; 0 when no series has a value.
    quint64 maxValue() const { return largest; }
    // Length of the longest series with a value; -1 when no series has one.
    double maxCount() const { return longest; }

private:
    QVector<PatientRecord> series;
    quint64 largest = 0;
    double longest = -1.0;
};

// Draws the value graph of data into (0, 0, width, height) of the painter's coordinate system:
// one coloured polyline per patient over the measurement index, the value axis in mmol/mol with a
// grid line every 10 mmol/mol, and a legend of the IDs below.
void drawValueGraph(QPainter *painter, const ValueGraphData &data, double width, double height);
