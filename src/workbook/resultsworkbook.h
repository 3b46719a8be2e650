#pragma once

#include "patient.h"
#include "progress.h"

// Writes the results workbook ("Data", "Method result", "Graph") to fileName. The file is written
// beside the target and renamed into place only on success, so a failure never damages an existing
// file. On failure returns false and sets error to the reason.
bool writeResultsWorkbook(const QString &fileName, QVector<PatientRecord> records,
                          QVector<PatientScores> scores, QString *error = nullptr,
                          const ProgressCallback &progress = {});
