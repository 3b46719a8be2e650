#pragma once

// Helpers shared by the fuzz targets: a scratch folder of the process's own, files written from
// the fuzzer's bytes, and a loud stop for a broken promise that the sanitizers cannot see.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace fuzz {

// A folder that only this process uses: HBA1C_FUZZ_SCRATCH when fuzz/run gives one (it removes
// it afterwards), else one in memory where the system has /dev/shm, removed at exit.
inline QString scratchDir()
{
    static const QString path = [] {
        const QString given = QString::fromLocal8Bit(qgetenv("HBA1C_FUZZ_SCRATCH"));
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        const QString dir = given.isEmpty() ? base + QStringLiteral("/hba1c-fuzz-%1").arg(::getpid()) : given;
        QDir().mkpath(dir);
        if (given.isEmpty()) {
            // The handler runs after this function's statics are gone, so it keeps its own copy.
            static const QString *const removeAtExit = new QString(dir);
            std::atexit([] { QDir(*removeAtExit).removeRecursively(); });
        }
        return dir;
    }();
    return path;
}

inline QString scratchFile(const QString &name) { return scratchDir() + QLatin1Char('/') + name; }

inline void writeFile(const QString &path, const uint8_t *data, size_t size)
{
    FILE *file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file) {
        std::perror("fuzz: cannot write the scratch file");
        std::abort();
    }
    if (size != 0 && std::fwrite(data, 1, size, file) != size) {
        std::perror("fuzz: cannot write the scratch file");
        std::abort();
    }
    std::fclose(file);
}

// Stops the run as a crash, so that libFuzzer keeps the input.
[[noreturn]] inline void fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "\n==fuzz== broken promise: %s\n", what);
    if (!detail.isEmpty())
        std::fprintf(stderr, "==fuzz== %s\n", detail.toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}

inline void check(bool condition, const char *what, const QString &detail = QString())
{
    if (!condition)
        fail(what, detail);
}

} // namespace fuzz
