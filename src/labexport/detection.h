// What an export looks like, found from its first lines: the encoding, the separators, where the
// table starts, whether it has a header, which column holds what, the date form and the unit.
// Every finding is a proposal: the dialog and the batch command let the user override each.
#pragma once

#include "importoptions.h"
#include "linesource.h"

#include <QByteArray>
#include <QStringList>
#include <QVector>

namespace labexport {

enum class Role { None, Id, Date, Value, Unit };

// The role a column's name proposes, in English or Czech ("Patient ID", "Datum odběru",
// "HbA1c (mmol/mol)", "Jednotka"), with its strength: 0 for none, more for a clearer name.
struct HeaderRole
{
    Role role = Role::None;
    int strength = 0;
};
HeaderRole headerRole(const QString &name);
// A unit that a value column's name gives: "HbA1c [%]", "HbA1c (IFCC)".
ReadUnit headerUnit(const QString &name);

// How many lines of the file detection and the preview look at, and how many of its bytes.
inline constexpr int kSampleLines = 1000;
inline constexpr qsizetype kSampleBytes = 1 << 20;

struct Detection
{
    ImportOptions options;
    // What the user should check: day and month that cannot be told apart, a unit taken from the
    // size of the values, no date column.
    QStringList notes;
};

// The lines of the first bytes of a text file as the encoding and separator split them. complete:
// head is the whole file (else its last line, which may be cut, is left out).
QVector<SampleLine> sampleText(const QByteArray &head, bool complete, Encoding encoding, QChar separator,
                               int maxLines = kSampleLines);

// Everything from the first bytes of a text file.
Detection detectText(const QByteArray &head, bool complete);

// Everything below the separators, from lines already split (a text file's or a workbook's rows).
// text: the lines come from a text file, whose decimal separator is to be found too.
void detectLayout(const QVector<SampleLine> &sample, bool text, ImportOptions *options, QStringList *notes);

// Whether the rows of a workbook's sheet (row 1 first) hold one measurement per row rather than
// one patient per row: a column named as dates or units that does not hold HbA1c values, or a
// column of dates after the first. IDs that repeat beside a single value column do not decide it:
// a workbook of one patient per row may name a patient twice.
bool looksLikeLongForm(const QVector<SampleLine> &rows);

} // namespace labexport
