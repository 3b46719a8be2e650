#pragma once

#include "patient.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// The ideal quadrants that the user marks by hand, kept in a UTF-8 CSV file: the program imports
// and exports it, the batch command reads it (--ideal). Two forms:
//
//   id,quadrant     the header line is required. Each line names a patient by ID, compared with
//                   the workbook's IDs exactly (no trimming, letter case counts). An ID that holds
//                   a comma, a double quote, a line break or a blank at either end is written in
//                   double quotes, a double quote in it doubled.
//   row,quadrant    the header line may be left out. row is the patient's row in the workbook:
//                   2 for the first patient.
//
// quadrant is 1 to 4, or -1 for none.
//
// Accepted around both forms: a UTF-8 byte order mark at the start; LF or CR LF line ends; blank
// lines anywhere; blanks and tabs around the quadrant, around a row number and around a quoted ID;
// the header (any letter case) as the first line that is not blank. A patient may be named once.
struct IdealMark
{
    qint32 row = 0;     // the workbook row in the row form; 0 in the id form
    qint32 quadrant = -1;
    qint64 line = 0;    // line number in the file, from 1, for messages
    QString id;         // the patient's ID in the id form
};

// Where and why a marks file was refused.
struct IdealFileError
{
    qint64 line = 0;
    QString reason;
};

// Parses the file's bytes. On the first line that does not parse returns false, leaves marks as they
// were and fills error; the rows and IDs are not yet checked against the patients.
bool parseIdealMarks(const QByteArray &text, QVector<IdealMark> *marks, IdealFileError *error);

// Why a file that parses holds no marks, for the note that says so (a user who picked the wrong
// file learns it here): "it is empty" for one of blank lines at most, else "it holds only its
// header line". Meant for a text that parseIdealMarks took and found no mark in.
QString noMarksReason(const QByteArray &text);

// Sets idealKvadrant of the records that the marks name and leaves the others. A mark whose row
// holds no patient, or whose ID no patient or more than one patient holds, makes it return false,
// with the records unchanged and error naming the mark's line.
bool applyIdealMarks(const QVector<IdealMark> &marks, QVector<PatientRecord> *records,
                     IdealFileError *error);

// The marks file of every marked patient of records, in workbook order. It takes the id form
// unless the ID of a marked patient cannot name it (another patient holds it too, it is empty, or
// it does not survive UTF-8); then the row form.
QByteArray marksFileText(const QVector<PatientRecord> &records);

// Reads a marks file whole. A folder, a file that cannot be read or one far too large for marks
// gives false and a sentence that names the file.
bool readMarksFile(const QString &fileName, QByteArray *text, QString *error);

// Writes marksFileText(records) to fileName through a temporary file beside it, renamed into
// place when complete: a failure leaves an existing file as it was.
bool writeMarksFile(const QString &fileName, const QVector<PatientRecord> &records, QString *error);
