#include "variability.h"

double standardDeviation(QVector<double>) { return kNotANumber; }
double differenceStandardDeviation(QVector<double>) { return kNotANumber; }
double differenceStandardDeviation(QVector<double>, quint64) { return kNotANumber; }
double interquartileRange(QVector<double>) { return kNotANumber; }
MethodTriple variabilityTriple(QVector<double>) { return {{kNotANumber, kNotANumber, kNotANumber}}; }
MethodTriple variabilityTriple(QVector<double>, quint64) { return {{kNotANumber, kNotANumber, kNotANumber}}; }
