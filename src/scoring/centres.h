#pragma once

#include "patient.h"

#include <functional>

// Population centres: per method, the median or the average over the patients that have a number
// for that method. NaN when no patient has one.
MethodTriple convergenceMedians(QVector<PatientScores> scores);
MethodTriple variabilityMedians(QVector<PatientScores> scores);
MethodTriple convergenceAverages(QVector<PatientScores> scores);
MethodTriple variabilityAverages(QVector<PatientScores> scores);

// Scores one patient: ID, convergence triple and variability triple with the given offset count.
PatientScores scorePatient(const PatientRecord &record, quint64 offset);

// Scores every record in order, as scorePatient(record, offset) one after the other would, bit for
// bit, on up to std::thread::hardware_concurrency() threads (a cohort too small to gain from them
// is scored on the calling thread alone). progress, when given, is called on the calling thread
// only, with 0 first and 100 last, so it may run the event loop. When it returns false the other
// threads stop soon after, all are joined, *scores is left as it was and the result is false.
bool scorePatients(const QVector<PatientRecord> &records, quint64 offset, QVector<PatientScores> *scores,
                   const std::function<bool(int percent)> &progress = {});
// The same on exactly threadCount threads (the calling thread among them; 0 is taken as 1),
// whatever the size of the cohort.
bool scorePatientsOn(unsigned threadCount, const QVector<PatientRecord> &records, quint64 offset,
                     QVector<PatientScores> *scores, const std::function<bool(int percent)> &progress = {});

// Fills both centres (IDs left empty) from the whole scores list, in the order
// median convergence, median variability, average convergence, average variability.
void computeCentres(const QVector<PatientScores> &scores, PatientScores *medianCenter,
                    PatientScores *averageCenter);

// The centre that the tables and graphs judge against: the median when the setting "Result"/"Median"
// is 1, otherwise the average. Reads the setting on every call.
const PatientScores &centreInForce(const PatientScores &medianCenter,
                                   const PatientScores &averageCenter);
