#pragma once

#include "patient.h"
#include "progress.h"

// Writes the results workbook ("Data", "Method result", "Graph") to fileName. The file is written
// beside the target and renamed into place only on success, so a failure never damages an existing
// file. On failure (or when progress asks to stop) returns false and sets error to a reason that
// names the file. More patients than the columns of one sheet go on in "Method result 2", ...;
// the chart plots the first 255 patients that have values. Patients with visit dates add the sheet
// "Dates" at the end, and on the time axis of years the convergence labels end in " per year".
bool writeResultsWorkbook(const QString &fileName, QVector<PatientRecord> records,
                          QVector<PatientScores> scores, QString *error = nullptr,
                          const ProgressCallback &progress = {});
