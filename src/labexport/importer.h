// Lines of an export into patients: grouped by patient ID, each patient's values in date order,
// percent converted to mmol/mol, and a report of every line left out and every same-day
// duplicate.
#pragma once

#include "importoptions.h"
#include "linesource.h"
#include "patient.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace labexport {

// Lines beyond this many are counted in the report but not listed: a file of nothing but bad
// lines must not hold its whole text twice in memory.
inline constexpr qint64 kMaxReportLines = 100000;

struct ReportLine
{
    qint64 line = 0;
    QString text;   // the line as read (its first characters when it is very long)
    QString reason;
    // A same-day duplicate, whose value is in the data (kept, or part of the day's mean).
    bool duplicate = false;
};

struct ImportReport
{
    QVector<ReportLine> lines; // in line order
    qint64 dataLines = 0;      // lines read after the header, blank ones included
    qint64 measurements = 0;   // lines that gave a value
    qint64 leftOut = 0;
    qint64 blankLines = 0;     // lines without any text, not listed
    qint64 duplicates = 0;     // lines on the same day as an earlier line of the same patient
    qint64 notListed = 0;      // report lines beyond kMaxReportLines
    qint64 invalidBytes = 0;   // bytes that were not text in the encoding chosen

    // "line 4: <reason>; line 9: <reason>" for the first count lines left out.
    QString firstReasons(int count) const;
};

struct ImportResult
{
    bool ok = false; // read to the end; false when cancelled or the file failed
    bool cancelled = false;
    QString error;   // why not ok, a sentence for the user
    QVector<PatientRecord> records;
    ImportReport report;
    QStringList header; // the names of the columns when the options say there is a header line
};

// progress hears how far the import has come (0 to 100); false cancels it.
using ImportProgress = std::function<bool(int percent)>;

ImportResult importLines(LineSource &source, const ImportOptions &options, const ImportProgress &progress = {});
// Opens a text export and reads it as the options say.
ImportResult importTextFile(const QString &fileName, const ImportOptions &options,
                            const ImportProgress &progress = {});

// The report as CSV (UTF-8 with a byte order mark, so that spreadsheets take its letters right):
// the header line "line,text,reason", then one line per report line.
QByteArray reportCsv(const ImportReport &report);

} // namespace labexport
