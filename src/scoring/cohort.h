// Scoring patients: one at a time, and a whole cohort at once on all cores.
#pragma once

#include "patient.h"
#include "timeaxis.h"

#include <functional>

// Scores one patient: ID, convergence triple and variability triple with the given offset count.
PatientScores scorePatient(const PatientRecord &record, quint64 offset);
// The same with the convergence measures on the given time axis (per visit as above, or per year on
// the record's dates); the variability measures do not depend on it.
PatientScores scorePatient(const PatientRecord &record, quint64 offset, TimeAxis axis);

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
// Both of the above with the convergence measures on the given time axis, as scorePatient(record,
// offset, axis) one after the other.
bool scorePatients(const QVector<PatientRecord> &records, quint64 offset, TimeAxis axis,
                   QVector<PatientScores> *scores, const std::function<bool(int percent)> &progress = {});
bool scorePatientsOn(unsigned threadCount, const QVector<PatientRecord> &records, quint64 offset, TimeAxis axis,
                     QVector<PatientScores> *scores, const std::function<bool(int percent)> &progress = {});
