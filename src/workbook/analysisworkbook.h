#pragma once

#include "patient.h"
#include "progress.h"

// Writes the data analysis workbook (21 sheets, "Median" to "IdealCompare") to fileName, judging
// every patient against medianCenter. Same saving rules as writeResultsWorkbook.
bool writeAnalysisWorkbook(const QString &fileName, QVector<PatientRecord> records,
                           QVector<PatientScores> scores, PatientScores medianCenter,
                           QString *error = nullptr, const ProgressCallback &progress = {});
