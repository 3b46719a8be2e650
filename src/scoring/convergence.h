#pragma once

#include "patient.h"

// Convergence: where a series is heading, per measurement step (the time axis is the index of a
// value in the series). Each function works on its own copy of the series.
double medianDifference(QVector<double> series);
double linearLeastSquares(QVector<double> series);
double exponentialFit(QVector<double> series);
MethodTriple convergenceTriple(QVector<double> series);
