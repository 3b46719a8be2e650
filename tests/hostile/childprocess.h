#pragma once

// Runs hba1c-batch in a child process under a memory and a CPU time limit, as a hostile file
// must never take more than that. Builds with AddressSanitizer reserve terabytes of address
// space for their shadow memory, so there the address-space limit is left out and the
// sanitizer's own resident-memory limit stands in for it.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace hostile {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

inline constexpr int kMemoryLimitMb = 1024;
inline constexpr int kCpuLimitSeconds = kSanitized ? 240 : 60;

struct ChildResult
{
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Exit status 99 means the limits could not be set.
inline ChildResult runLimited(const QString &program, const QStringList &arguments, const QString &workingDir)
{
    QStringList limits;
    if (!kSanitized)
        limits << QStringLiteral("ulimit -v %1 || exit 99").arg(kMemoryLimitMb * 1024);
    limits << QStringLiteral("ulimit -t %1 || exit 99").arg(kCpuLimitSeconds);
    const QString script = limits.join(QLatin1String("; ")) + QStringLiteral("; exec \"$0\" \"$@\"");

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A sanitizer report must show as a crash, never as the exit status 1 that refusals give.
    const auto append = [&](const QString &name, const QString &options) {
        const QString before = environment.value(name);
        environment.insert(name, before.isEmpty() ? options : before + QLatin1Char(':') + options);
    };
    append(QStringLiteral("ASAN_OPTIONS"),
           QStringLiteral("abort_on_error=1:hard_rss_limit_mb=%1").arg(kMemoryLimitMb + 1024));
    append(QStringLiteral("UBSAN_OPTIONS"), QStringLiteral("halt_on_error=1:abort_on_error=1"));

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingDir);
    process.start(QStringLiteral("/bin/sh"), QStringList{QStringLiteral("-c"), script, program} + arguments);
    ChildResult result;
    if (!process.waitForStarted())
        return result;
    result.finished = process.waitForFinished(2 * kCpuLimitSeconds * 1000);
    if (!result.finished) {
        process.kill();
        process.waitForFinished();
    }
    result.status = process.exitStatus();
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

} // namespace hostile
