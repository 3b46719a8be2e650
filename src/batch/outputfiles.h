// Where the batch command's outputs go: standard output, a device or a pipe written into, or a file
// replaced only when it is complete.
#pragma once

#include "scorescsv.h"

#include <QString>

#include <functional>

namespace batch {

// Writes a text output to target: "-" is standard output, a device or a pipe is written into, and
// any other file is written to a temporary file beside it that replaces it only when all was
// written. write passes the whole text to the sink it is given and returns false as soon as the
// sink fails. what names the output in the message, as in "cannot write the CSV file 'x': ...".
bool writeTextOutput(const QString &what, const QString &target, const std::function<bool(const CsvSink &)> &write,
                     QString *error);

// Runs write, which saves a workbook to target through a temporary file of its own, and refuses a
// device or a pipe: renaming a finished workbook over it would replace it. On failure error says
// "cannot write the <what> 'target': <reason>".
bool writeWorkbookTo(const QString &what, const QString &target, QString *error,
                     const std::function<bool(QString *reason)> &write);

} // namespace batch
