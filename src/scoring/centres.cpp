#include "centres.h"

MethodTriple convergenceMedians(QVector<PatientScores>) { return {{kNotANumber, kNotANumber, kNotANumber}}; }
MethodTriple variabilityMedians(QVector<PatientScores>) { return {{kNotANumber, kNotANumber, kNotANumber}}; }
MethodTriple convergenceAverages(QVector<PatientScores>) { return {{kNotANumber, kNotANumber, kNotANumber}}; }
MethodTriple variabilityAverages(QVector<PatientScores>) { return {{kNotANumber, kNotANumber, kNotANumber}}; }
PatientScores scorePatient(const PatientRecord &record, quint64) { PatientScores s; s.id = record.id; return s; }
void computeCentres(const QVector<PatientScores> &, PatientScores *, PatientScores *) {}
