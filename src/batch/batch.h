#pragma once

#include <QStringList>

namespace batch {

enum ExitStatus : int {
    ExitDone = 0,
    ExitBadInput = 1,  // the input workbook cannot be read or has no patients
    ExitBadUsage = 2,  // the command line or the --ideal file is wrong
    ExitBadOutput = 3, // an output could not be written
};

// The whole command: parses the arguments, reads and scores the workbook, writes the outputs, and
// reports on standard error. Returns the exit status.
int run(const QStringList &arguments);

} // namespace batch
