// The batch command's reading of a laboratory export: detection as the import dialog does it,
// the command line's options over it, and the report of the lines left out.
#pragma once

#include "commandline.h"

#include "patient.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace batch {

struct ExportRead
{
    int status = 0;          // an ExitStatus: done, or why nothing was read
    QString error;           // for a status other than done
    QStringList notes;       // for standard error, one line each
    bool rejectedFailed = false; // the --rejected file could not be written (error says why)
};

// Reads options.input as an export into records (in the order the patients first appear).
ExportRead readExportInput(const Options &options, QVector<PatientRecord> *records);

} // namespace batch
