#include "convergence.h"

double medianDifference(QVector<double>) { return kNotANumber; }
double linearLeastSquares(QVector<double>) { return kNotANumber; }
double exponentialFit(QVector<double>) { return kNotANumber; }
MethodTriple convergenceTriple(QVector<double>) { return {{kNotANumber, kNotANumber, kNotANumber}}; }
