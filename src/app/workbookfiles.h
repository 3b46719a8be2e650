// What the main window checks and says about the files it opens and writes.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

class QMimeData;

// The one local .xlsx file that a drag carries; empty for anything else.
QString droppedWorkbook(const QMimeData *mimeData);

// The file names as the user's system writes them.
QStringList nativeNames(const QStringList &fileNames);

// A failure message that names the file once: some writers already give a whole sentence with
// the file in it, others only the reason.
QString failureMessage(const QString &sentence, const QString &fileName, const QString &error);
