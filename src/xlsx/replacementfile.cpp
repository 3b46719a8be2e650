/*
 * Writes a new version of a file beside its target and swaps it in with a rename. The constructor
 * fixes the path to replace, open() checks that path and creates the temporary file, the caller
 * writes through the descriptor or through the name reachableName() gives, and commit() flushes
 * the data and renames it into place. The open descriptor and the temporary name are the state the
 * methods share: each is recorded as soon as it exists, so discard() can release it after a
 * failure at any step. The calls must come in that order, and the destructor discards whatever was
 * not committed.
 */
#include "replacementfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace xlsx {

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// 64 random bits in base 36 give at most 13 digits and lowercase letters, all valid in a file
// name.
QString randomSuffix()
{
    return QString::number(QRandomGenerator::global()->generate64(), 36);
}

// Returns false so that a failing step can report and leave in one statement; reason may be null
// when the caller wants no text.
bool failWith(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
    return false;
}

} // namespace

// A link to an existing file is resolved, so the rename replaces the file behind it and the link
// survives. A dangling link is kept as the target path itself.
ReplacementFile::ReplacementFile(const QString &fileName)
{
    const QFileInfo info(fileName);
    m_target = info.isSymLink() && info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
}

ReplacementFile::~ReplacementFile()
{
    discard();
}

// Needs a file opened by open(). The /proc name works only in this process and only while m_fd
// stays open.
QByteArray ReplacementFile::reachableName() const
{
    return m_unnamed ? QByteArray("/proc/self/fd/" + QByteArray::number(m_fd)) : QFile::encodeName(m_namedTemp);
}

bool ReplacementFile::open(QString *reason)
{
    const QFileInfo info(m_target);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    struct stat existing;
    const bool targetExists = ::stat(QFile::encodeName(m_target).constData(), &existing) == 0;
    if (targetExists) {
        if (S_ISDIR(existing.st_mode))
            return failWith(reason, QCoreApplication::translate("Workbook", "it is a folder."));
        // Renaming over a device or a pipe would replace it with a plain file.
        if (!S_ISREG(existing.st_mode))
            return failWith(reason, QCoreApplication::translate("Workbook", "it is not a regular file."));
        // A rename needs write permission on the folder, not on the file, so without this check a
        // read-only file would be replaced.
        if (::access(QFile::encodeName(m_target).constData(), W_OK) != 0)
            return failWith(reason, QCoreApplication::translate("Workbook", "the file is read-only (%1).")
                                        .arg(systemError(errno)));
    }

    // O_TMPFILE creates a file without a name on the folder's own file system, which the later
    // link and rename need because neither can cross file systems.
    m_fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    int openError = m_fd < 0 ? errno : 0;
    m_unnamed = m_fd >= 0;
    // A library that opens its output by name cannot reach the unnamed file without /proc.
    if (m_unnamed && ::access(QByteArray("/proc/self/fd/" + QByteArray::number(m_fd)).constData(), W_OK) != 0) {
        ::close(m_fd);
        m_fd = -1;
        m_unnamed = false;
        // This value matches none of the folder errors tested below, so control goes on to the
        // named temporary file.
        openError = EOPNOTSUPP;
    }
    // These folder errors would stop a named file too, so they are reported at once; other errors
    // lead to the named attempt.
    if (m_fd < 0 && (openError == ENOENT || openError == ENOTDIR))
        return failWith(reason, QCoreApplication::translate("Workbook", "the folder \"%1\" does not exist.")
                                    .arg(QDir::toNativeSeparators(info.absolutePath())));
    if (m_fd < 0 && openError == EACCES)
        return failWith(reason,
                        QCoreApplication::translate("Workbook", "there is no permission to write in the folder \"%1\".")
                            .arg(QDir::toNativeSeparators(info.absolutePath())));
    if (m_fd < 0 && openError == EROFS)
        return failWith(reason,
                        QCoreApplication::translate("Workbook", "the folder \"%1\" is on a read-only file system.")
                            .arg(QDir::toNativeSeparators(info.absolutePath())));
    // Skipped when the unnamed file is open. O_EXCL refuses a name already taken, and only that
    // case draws a new suffix.
    for (int attempt = 0; m_fd < 0 && attempt < 100; ++attempt) {
        const QString candidate = info.absolutePath() + QLatin1String("/.") + info.fileName() + QLatin1Char('.')
                                  + randomSuffix() + QLatin1String(".tmp");
        m_fd = ::open(QFile::encodeName(candidate).constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
        if (m_fd >= 0)
            m_namedTemp = candidate;
        else if (errno != EEXIST)
            return failWith(
                reason, QCoreApplication::translate("Workbook", "the temporary file in \"%1\" could not be created (%2).")
                            .arg(QDir::toNativeSeparators(info.absolutePath()), systemError(errno)));
    }
    if (m_fd < 0)
        return failWith(reason,
                        QCoreApplication::translate("Workbook", "no unused name for a temporary file was found in \"%1\".")
                            .arg(QDir::toNativeSeparators(info.absolutePath())));
    // The replacement keeps the permissions of the file it replaces.
    if (targetExists && ::fchmod(m_fd, existing.st_mode & 07777) != 0)
        return failWith(reason, QCoreApplication::translate("Workbook",
                                                            "the permissions of the temporary file could not be set (%1).")
                                    .arg(systemError(errno)));
    return true;
}

bool ReplacementFile::commit(QString *reason)
{
    if (m_fd < 0)
        return failWith(reason, QCoreApplication::translate("Workbook", "no unused name for a temporary file was found."));
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete content.
    if (::fsync(m_fd) != 0)
        return failWith(reason, QCoreApplication::translate("Workbook", "the file could not be written to disk (%1).")
                                    .arg(systemError(errno)));
    // linkat() cannot replace an existing name, so the unnamed file first gets a temporary one,
    // which rename() then moves over the target. AT_SYMLINK_FOLLOW is needed because the source is
    // a symbolic link in /proc.
    if (m_unnamed) {
        const QFileInfo info(m_target);
        const QByteArray source = reachableName();
        for (int attempt = 0; m_namedTemp.isEmpty() && attempt < 100; ++attempt) {
            const QString candidate = info.absolutePath() + QLatin1String("/.") + info.fileName() + QLatin1Char('.')
                                      + randomSuffix() + QLatin1String(".tmp");
            if (::linkat(AT_FDCWD, source.constData(), AT_FDCWD, QFile::encodeName(candidate).constData(),
                         AT_SYMLINK_FOLLOW)
                == 0)
                m_namedTemp = candidate;
            else if (errno != EEXIST)
                return failWith(reason,
                                QCoreApplication::translate("Workbook", "the finished file could not be given a name (%1).")
                                    .arg(systemError(errno)));
        }
        if (m_namedTemp.isEmpty())
            return failWith(reason,
                            QCoreApplication::translate("Workbook", "no unused name for a temporary file was found."));
    }
    // The rename is atomic: other programs see the old file or the new one. If it fails,
    // m_namedTemp is still set and discard() removes the temporary file.
    if (::rename(QFile::encodeName(m_namedTemp).constData(), QFile::encodeName(m_target).constData()) != 0)
        return failWith(reason, QCoreApplication::translate("Workbook", "the file could not be replaced (%1).")
                                    .arg(systemError(errno)));
    // Cleared first, so that discard() only closes the descriptor and does not unlink a name that
    // is no longer ours.
    m_namedTemp.clear();
    discard();
    return true;
}

// May be called repeatedly, since it resets both members. Closing an unnamed file frees its
// storage; a named one must also be unlinked.
void ReplacementFile::discard()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_namedTemp.isEmpty())
        ::unlink(QFile::encodeName(m_namedTemp).constData());
    m_namedTemp.clear();
}

} // namespace xlsx
