#pragma once

#include "patient.h"
#include "timeaxis.h"

// Convergence: where a series is heading, per measurement step (the time axis is the index of a
// value in the series). Each function works on its own copy of the series.
double medianDifference(QVector<double> series);
double linearLeastSquares(QVector<double> series);
double exponentialFit(QVector<double> series);
MethodTriple convergenceTriple(QVector<double> series);

// The same measures on a time axis of the caller's: times holds one time per value (years since
// the first visit), so the results are per unit of time. The median difference becomes the
// median of the successive rates (change / time between two values); a pair without time between
// them has no rate and is left out. NaN when times does not hold one number per value, when all
// times are equal, or where the measure per visit is NaN.
double medianRate(QVector<double> series, QVector<double> times);
double linearLeastSquares(QVector<double> series, QVector<double> times);
double exponentialFit(QVector<double> series, QVector<double> times);
MethodTriple convergenceTriple(QVector<double> series, QVector<double> times);

// The record's triple on the axis: per visit, or per year on its dates. Per year a record needs
// one date per value, else every element is NaN.
MethodTriple convergenceTriple(const PatientRecord &record, TimeAxis axis);
