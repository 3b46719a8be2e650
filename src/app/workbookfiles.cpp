// What the main window checks and says about the files it opens and writes.
#include "workbookfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QMimeData>
#include <QUrl>

QString droppedWorkbook(const QMimeData *mimeData)
{
    if (!mimeData || !mimeData->hasUrls())
        return QString();
    const QList<QUrl> urls = mimeData->urls();
    // A drag of several files is refused as a whole; no file is picked from it.
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return QString();
    const QString fileName = urls.first().toLocalFile();
    // Only the name is checked, in either case of letters: "A.XLSX" passes.
    if (QFileInfo(fileName).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) != 0
        && !isTextExport(fileName))
        return QString();
    return fileName;
}

bool isTextExport(const QString &fileName)
{
    // suffix() is what follows the last dot, so "a.csv.bak" does not count.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return suffix == QLatin1String("csv") || suffix == QLatin1String("tsv") || suffix == QLatin1String("txt");
}

QStringList nativeNames(const QStringList &fileNames)
{
    QStringList names;
    for (const QString &fileName : fileNames)
        names.append(QDir::toNativeSeparators(fileName));
    return names;
}

QString failureMessage(const QString &sentence, const QString &fileName, const QString &error)
{
    const QString shownName = QDir::toNativeSeparators(fileName);
    // An empty file name is contained in every text, so the error is then returned alone.
    if (error.contains(shownName))
        return error;
    // Both values go in at once, so a %2 within the file name is not replaced.
    return sentence.arg(shownName, error);
}
