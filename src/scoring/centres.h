#pragma once

#include "patient.h"

// Most callers score the patients and take their centres together.
#include "cohort.h"

// Marks as not classified every patient whose record holds fewer values than minimumVisits, and
// every other patient as classified; records and scores are parallel. 0 classifies everyone.
void applyMinimumVisits(const QVector<PatientRecord> &records, QVector<PatientScores> *scores,
                        quint64 minimumVisits);

// Population centres: per method, the median or the average over the classified patients that have
// a number for that method. NaN when no patient has one.
MethodTriple convergenceMedians(QVector<PatientScores> scores);
MethodTriple variabilityMedians(QVector<PatientScores> scores);
MethodTriple convergenceAverages(QVector<PatientScores> scores);
MethodTriple variabilityAverages(QVector<PatientScores> scores);

// Fills both centres (IDs left empty) from the whole scores list, in the order
// median convergence, median variability, average convergence, average variability.
void computeCentres(const QVector<PatientScores> &scores, PatientScores *medianCenter,
                    PatientScores *averageCenter);

// The centre that the tables and graphs judge against: the median when the setting "Result"/"Median"
// is 1, otherwise the average. Reads the setting on every call.
const PatientScores &centreInForce(const PatientScores &medianCenter,
                                   const PatientScores &averageCenter);
