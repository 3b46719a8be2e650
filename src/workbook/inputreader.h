#pragma once

#include "document.h"
#include "patient.h"
#include "progress.h"

// The input workbook: row 1 a header, patient IDs in column A from row 2 (the list ends at the
// first blank ID), each patient's HbA1c values from column B (the series ends at the first cell
// that is empty, 0 or not a number).
qint32 countPatients(const xlsx::Document &document);
QVector<double> readPatientValues(const xlsx::Document &document, qint32 index);
QString readPatientId(const xlsx::Document &document, qint32 row);

// Opens fileName and reads every patient row into records (idealKvadrant -1). On failure (the
// file is not a readable workbook, it has no patient rows, or progress cancelled) returns false,
// leaves records untouched and sets message to a text for the user that names the file, says what
// is wrong and what the workbook must look like.
bool readPatients(const QString &fileName, QVector<PatientRecord> *records, QString *message,
                  const ProgressCallback &progress = {});
