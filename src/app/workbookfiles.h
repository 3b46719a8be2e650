// What the main window checks and says about the files it opens and writes.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

class QMimeData;

// The one local .xlsx file, or laboratory export (.csv, .tsv, .txt), that a drag carries; empty
// for anything else.
QString droppedWorkbook(const QMimeData *mimeData);

// A file name that says a laboratory export in text: .csv, .tsv or .txt.
bool isTextExport(const QString &fileName);

// The file names as the user's system writes them.
QStringList nativeNames(const QStringList &fileNames);

// A failure message that names the file once: some writers already give a whole sentence with
// the file in it, others only the reason.
QString failureMessage(const QString &sentence, const QString &fileName, const QString &error);
