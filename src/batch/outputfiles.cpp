#include "outputfiles.h"

#include "quoted.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace batch {

namespace {

// A device or a pipe (/dev/null, a FIFO) must be written into, never replaced: a temporary file
// renamed over it would put a plain file where the device was, and as root that succeeds.
bool isDeviceOrPipe(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isFile() && !info.isDir();
}

bool writeToStdout(const char *data, std::size_t size)
{
    return std::fwrite(data, 1, size, stdout) == size;
}

} // namespace

bool writeTextOutput(const QString &what, const QString &target, const std::function<bool(const CsvSink &)> &write,
                     QString *error)
{
    if (target == QLatin1String("-")) {
        errno = 0;
        const bool written = write(writeToStdout);
        if (!written || std::fflush(stdout) != 0 || std::ferror(stdout)) {
            const int code = errno;
            *error = QStringLiteral("cannot write the %1 to standard output: %2")
                         .arg(what, code ? QString::fromLocal8Bit(std::strerror(code)) : QStringLiteral("write error"));
            return false;
        }
        return true;
    }

    if (isDeviceOrPipe(target)) {
        QFile device(target);
        if (!device.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            *error = QStringLiteral("cannot write the %1 to %2: %3").arg(what, quoted(target), device.errorString());
            return false;
        }
        const auto toDevice = [&device](const char *data, std::size_t size) {
            return device.write(data, static_cast<qint64>(size)) == static_cast<qint64>(size);
        };
        if (!write(toDevice)) {
            *error = QStringLiteral("cannot write the %1 to %2: %3").arg(what, quoted(target), device.errorString());
            return false;
        }
        return true;
    }

    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write the %1 file %2: %3").arg(what, quoted(target), file.errorString());
        return false;
    }
    // A write that runs out of room part way through comes back short with no error of
    // QSaveFile's own ("Unknown error"); the system's reason is then in errno.
    int writeErrno = 0;
    const auto toFile = [&file, &writeErrno](const char *data, std::size_t size) {
        errno = 0;
        const bool written = file.write(data, static_cast<qint64>(size)) == static_cast<qint64>(size);
        if (!written)
            writeErrno = errno;
        return written;
    };
    if (!write(toFile) || !file.commit()) {
        const QString reason =
            writeErrno != 0 ? QString::fromLocal8Bit(std::strerror(writeErrno)) : file.errorString();
        *error = QStringLiteral("cannot write the %1 file %2: %3").arg(what, quoted(target), reason);
        file.cancelWriting();
        return false;
    }
    return true;
}

bool writeWorkbookTo(const QString &what, const QString &target, QString *error,
                     const std::function<bool(QString *reason)> &write)
{
    QString reason;
    if (isDeviceOrPipe(target))
        reason = QStringLiteral("it is a device or a pipe, and a workbook can only be written to a file");
    else if (write(&reason))
        return true;
    *error = QStringLiteral("cannot write the %1 %2: %3").arg(what, quoted(target), reason);
    return false;
}

} // namespace batch
