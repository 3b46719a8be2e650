#include "translationfile.h"

#include <QDir>
#include <QFileInfo>
#include <QTranslator>

namespace {
const QString kName = QStringLiteral("czech_cs");
}

QString loadTranslation(QTranslator *translator, const QString &programFolder,
                        const QString &installedFromProgram, QLocale::Language language)
{
    if (translator->load(kName))
        return QFileInfo(translator->filePath()).absoluteFilePath();
    if (language != QLocale::Czech)
        return QString();

    // The exact file name only: empty (not null) delimiters and suffix keep Qt from trying
    // shorter names, which could reach into the names of the folders above.
    const QString exactName = kName + QStringLiteral(".qm");
    const QString none = QStringLiteral("");
    const QDir program(programFolder);
    for (const QString &folder : {program.filePath(installedFromProgram), program.path()}) {
        if (translator->load(exactName, folder, none, none))
            return QFileInfo(translator->filePath()).absoluteFilePath();
    }
    return QString();
}
