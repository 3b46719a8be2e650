#include "idealfile.h"

#include "quoted.h"

#include <QFile>
#include <QFileInfo>

using batch::quoted;

bool readIdealFile(const QString &path, QVector<IdealMark> *marks, QString *error, QString *note)
{
    // No hand-made file of marks for even the largest registry comes near this; anything bigger is
    // the wrong file, and reading it whole would only exhaust memory.
    constexpr qint64 kMaxIdealFileSize = 256 * 1024 * 1024;
    QFile file(path);
    const QFileInfo info(path);
    if (info.exists() && info.isDir()) {
        *error = QStringLiteral("the ideal quadrant file %1 is a folder").arg(quoted(path));
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the ideal quadrant file %1: %2").arg(quoted(path), file.errorString());
        return false;
    }
    // Read in pieces rather than by the reported size: a pipe (--ideal <(...)) has none, and a
    // device such as /dev/zero never ends.
    QByteArray text;
    char chunk[64 * 1024];
    for (;;) {
        const qint64 got = file.read(chunk, sizeof chunk);
        if (got < 0) {
            *error = QStringLiteral("cannot read the ideal quadrant file %1: %2").arg(quoted(path), file.errorString());
            return false;
        }
        if (got == 0)
            break;
        if (text.size() + got > kMaxIdealFileSize) {
            *error = QStringLiteral("the ideal quadrant file %1 is too large for a file of marks")
                         .arg(quoted(path));
            return false;
        }
        text.append(chunk, static_cast<int>(got));
    }
    IdealFileError fault;
    if (!parseIdealMarks(text, marks, &fault)) {
        *error = QStringLiteral("%1:%2: %3").arg(path).arg(fault.line).arg(fault.reason);
        return false;
    }
    note->clear();
    if (marks->isEmpty())
        *note = QStringLiteral("note: the ideal quadrant file %1 holds no marks: %2").arg(quoted(path), noMarksReason(text));
    return true;
}
