#pragma once

#include "patient.h"

// Values that all lie between 3 and 20 look like HbA1c in percent (NGSP/DCCT): in mmol/mol
// (IFCC) that range would mean almost no haemoglobin glycated at all. False without any value.
bool looksLikePercent(const QVector<PatientRecord> &records);
