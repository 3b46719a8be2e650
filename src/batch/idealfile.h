#pragma once

#include "patient.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// The ideal quadrants that the program marks by hand, given to the batch command as a text file of
// lines "row,quadrant": row is the patient's row in the input workbook (2 for the first patient),
// quadrant 1 to 4, or -1 for none.
//
// Accepted around that form: a UTF-8 byte order mark at the start; LF or CR LF line ends; blanks and
// tabs around either field; blank lines anywhere; the header line "row,quadrant" (any letter case) as
// the first line that is not blank. A row may be named only once.
struct IdealMark
{
    qint32 row = 0;
    qint32 quadrant = -1;
    qint64 line = 0; // line number in the file, from 1, for messages
};

// Where and why an ideal quadrant file was refused.
struct IdealFileError
{
    qint64 line = 0;
    QString reason;
};

// Parses the file's bytes. On the first line that does not parse returns false, leaves marks as they
// were and fills error; the rows are not yet checked against the patients.
bool parseIdealMarks(const QByteArray &text, QVector<IdealMark> *marks, IdealFileError *error);

// Sets idealKvadrant of the records that the marks name. A mark whose row holds no patient makes it
// return false, with the records unchanged and error naming the mark's line.
bool applyIdealMarks(const QVector<IdealMark> &marks, QVector<PatientRecord> *records,
                     IdealFileError *error);

// Reads the file at path and parses it. On a fault returns false with a one-line message that names
// the file, and the line where one is at fault.
bool readIdealFile(const QString &path, QVector<IdealMark> *marks, QString *error);
