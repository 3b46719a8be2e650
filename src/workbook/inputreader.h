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

// Which sheet of the workbook the patients came from.
struct InputSheet
{
    QString name;
    // The tab the workbook opens on; not the sheet read when it holds no cells (a chart sheet).
    QString activeTab;
    bool isActiveTab = true;
    // The sheet holds a laboratory export in long form (one measurement per row), which is read
    // through the import instead (see longworkbook.h).
    bool longForm = false;
};

// Opens fileName and reads every patient row into records (idealKvadrant -1); sheet, when given,
// says which sheet they came from. On failure (the file is not a readable workbook, it has no
// patient rows, or progress cancelled) returns false, leaves records and sheet untouched and sets
// message to a text for the user that names the file, says what is wrong and what the workbook
// must look like. A sheet in long form fails too, with sheet->longForm set (and the sheet named).
bool readPatients(const QString &fileName, QVector<PatientRecord> *records, QString *message,
                  const ProgressCallback &progress = {}, InputSheet *sheet = nullptr);
