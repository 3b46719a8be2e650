// Scoring patients: one at a time, and a whole cohort at once on all cores.
#pragma once

#include "patient.h"

#include <functional>

// Scores one patient: ID, convergence triple and variability triple with the given offset count.
PatientScores scorePatient(const PatientRecord &record, quint64 offset);

// Scores every record in order, as scorePatient(record, offset) one after the other would, bit for
// bit. A cohort large enough to gain from it is scored in slices on Qt's global thread pool, as
// many at once as the pool has threads; a smaller one on the calling thread alone. progress, when
// given, is called on the calling thread only, with 0 first and 100 last, so it may run the event
// loop. When it returns false no further slice is started, those running are waited for, *scores
// is left as it was and the result is false.
bool scorePatients(const QVector<PatientRecord> &records, quint64 offset, QVector<PatientScores> *scores,
                   const std::function<bool(int percent)> &progress = {});
