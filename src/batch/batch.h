#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace batch {

enum ExitStatus : int {
    ExitDone = 0,
    ExitBadInput = 1,  // the input workbook cannot be read or has no patients
    ExitBadUsage = 2,  // the command line or the --ideal file is wrong
    ExitBadOutput = 3, // an output could not be written
};

// What the command line asks for. Empty paths mean "not asked for"; csv "-" is standard output.
struct Options
{
    QString input;
    QString csv;
    QString results;
    QString analysis;
    QString ideal;
    std::optional<qint32> convergence;
    std::optional<qint32> variability;
    std::optional<qint32> median; // 1 median, 0 average
    std::optional<qint32> offset;
    bool help = false;
    bool version = false;
};

// Parses the arguments that follow the program name. On bad usage returns false and sets error to
// a one-line reason.
bool parseArguments(const QStringList &arguments, Options *options, QString *error);

QString usageText();

// The whole command: parses the arguments, reads and scores the workbook, writes the outputs, and
// reports on standard error. Returns the exit status.
int run(const QStringList &arguments);

} // namespace batch
