#pragma once

// The batch command's reading of an ideal quadrant file (--ideal); the format and its parser are
// the marks file's, shared with the program.
#include "marksfile.h"

#include <QString>
#include <QVector>

// Reads the file at path and parses it. On a fault returns false with a one-line message that names
// the file, and the line where one is at fault. A file without a single mark is no fault, but
// fills note with a line that says so and why.
bool readIdealFile(const QString &path, QVector<IdealMark> *marks, QString *error, QString *note);
