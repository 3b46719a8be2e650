#pragma once

#include <QLocale>
#include <QString>

class QTranslator;

// Loads the Czech user-interface translation into translator. A czech_cs in the working directory
// comes first and is looked up by Qt's rules (czech_cs.qm, czech_cs, czech.qm, czech), whatever
// the system's language. When the working directory has none that loads and language is Czech,
// the installed czech_cs.qm follows: in installedFromProgram (relative to programFolder), then in
// programFolder itself, where the build puts it. Returns the absolute path of the file loaded,
// empty when none was.
QString loadTranslation(QTranslator *translator, const QString &programFolder,
                        const QString &installedFromProgram, QLocale::Language language);
