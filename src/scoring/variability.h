#pragma once

#include "patient.h"

// Variability: how much a series scatters. Each function works on its own copy of the series.
double standardDeviation(QVector<double> series);
// Reads the offset count from the settings store.
double differenceStandardDeviation(QVector<double> series);
double differenceStandardDeviation(QVector<double> series, quint64 offset);
double interquartileRange(QVector<double> series);
// Reads the offset count from the settings store.
MethodTriple variabilityTriple(QVector<double> series);
MethodTriple variabilityTriple(QVector<double> series, quint64 offset);
