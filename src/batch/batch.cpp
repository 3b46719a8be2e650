#include "batch.h"

#include "commandline.h"
#include "idealfile.h"
#include "scorescsv.h"

#include "analysisworkbook.h"
#include "cconfig.h"
#include "centres.h"
#include "inputreader.h"
#include "resultsworkbook.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <new>

#ifndef HBA1C_VERSION
#define HBA1C_VERSION "unknown"
#endif

namespace batch {

namespace {

constexpr char kProgram[] = "hba1c-batch";

void printError(const QString &message)
{
    const QByteArray text = QStringLiteral("%1: %2\n").arg(QLatin1String(kProgram), message).toLocal8Bit();
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stderr);
}

int usageError(const QString &reason)
{
    printError(reason);
    const QByteArray hint = QStringLiteral("Try '%1 --help' for more information.\n")
                                .arg(QLatin1String(kProgram))
                                .toLocal8Bit();
    std::fwrite(hint.constData(), 1, static_cast<std::size_t>(hint.size()), stderr);
    return ExitBadUsage;
}

QString quoted(const QString &text) { return QLatin1Char('\'') + text + QLatin1Char('\''); }

// A device or a pipe (/dev/null, a FIFO) must be written into, never replaced: a temporary file
// renamed over it would put a plain file where the device was, and as root that succeeds.
bool isDeviceOrPipe(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isFile() && !info.isDir();
}

bool writeWorkbookTo(const QString &what, const QString &target, QString *error,
                     const std::function<bool(QString *)> &write)
{
    QString reason;
    if (isDeviceOrPipe(target))
        reason = QStringLiteral("it is a device or a pipe, and a workbook can only be written to a file");
    else if (write(&reason))
        return true;
    *error = QStringLiteral("cannot write the %1 %2: %3").arg(what, quoted(target), reason);
    return false;
}

bool writeToStdout(const char *data, std::size_t size)
{
    return std::fwrite(data, 1, size, stdout) == size;
}

// The CSV of every patient, to standard output or through a temporary file that replaces the
// target only when everything was written.
bool writeCsv(const QString &target, const QVector<PatientScores> &scores,
              const PatientScores &centre, QString *error)
{
    CConfig *config = CConfig::instance();
    const quint64 convergence = config->convergenceMethod();
    const quint64 variance = config->varianceMethod();

    if (target == QLatin1String("-")) {
        errno = 0;
        const bool written = writeScoresCsv(scores, centre, convergence, variance, writeToStdout);
        if (!written || std::fflush(stdout) != 0 || std::ferror(stdout)) {
            const int code = errno;
            *error = QStringLiteral("cannot write the CSV to standard output: %1")
                         .arg(code ? QString::fromLocal8Bit(std::strerror(code))
                                   : QStringLiteral("write error"));
            return false;
        }
        return true;
    }

    if (isDeviceOrPipe(target)) {
        QFile device(target);
        if (!device.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            *error = QStringLiteral("cannot write the CSV to %1: %2").arg(quoted(target), device.errorString());
            return false;
        }
        const auto toDevice = [&device](const char *data, std::size_t size) {
            return device.write(data, static_cast<qint64>(size)) == static_cast<qint64>(size);
        };
        if (!writeScoresCsv(scores, centre, convergence, variance, toDevice)) {
            *error = QStringLiteral("cannot write the CSV to %1: %2").arg(quoted(target), device.errorString());
            return false;
        }
        return true;
    }

    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write the CSV file %1: %2").arg(quoted(target), file.errorString());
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
    if (!writeScoresCsv(scores, centre, convergence, variance, toFile) || !file.commit()) {
        const QString reason =
            writeErrno != 0 ? QString::fromLocal8Bit(std::strerror(writeErrno)) : file.errorString();
        *error = QStringLiteral("cannot write the CSV file %1: %2").arg(quoted(target), reason);
        file.cancelWriting();
        return false;
    }
    return true;
}

// Reads the ideal quadrant file; any fault in it is a usage error that names the file and the line.
bool readIdealFile(const QString &path, QVector<IdealMark> *marks, QString *error)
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
            *error = QStringLiteral("the ideal quadrant file %1 is too large for a list of \"row,quadrant\" lines")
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
    return true;
}

// Applies the command line's settings in memory through the store, so that every consumer,
// the workbook writers included, sees them. saveValues takes all five at once: the others keep
// their loaded values.
void applyOverrides(const Options &options)
{
    if (!options.convergence && !options.variability && !options.median && !options.offset)
        return;
    CConfig *config = CConfig::instance();
    const auto small = [](quint64 value) {
        return static_cast<qint32>(value <= 2 ? value : 0);
    };
    qint32 offset = 0;
    if (options.offset) {
        offset = *options.offset;
    } else {
        // A stored negative Skip reads back wrapped around 2^64; its text round-trips through a
        // negative int. A stored count past what an int holds (or not a number) cannot be given
        // back exactly, and every such count is at least as long as any series, which the
        // offset measure treats alike: the largest int stands in for it.
        const quint64 stored = config->offsetCount();
        constexpr quint64 kMax = static_cast<quint64>(std::numeric_limits<qint32>::max());
        if (stored <= kMax)
            offset = static_cast<qint32>(stored);
        else if (stored >= ~kMax)
            offset = -static_cast<qint32>(~stored) - 1;
        else
            offset = std::numeric_limits<qint32>::max();
    }
    config->saveValues(options.convergence ? *options.convergence : small(config->convergenceMethod()),
                       options.variability ? *options.variability : small(config->varianceMethod()),
                       options.median ? *options.median : small(config->useMedian()), offset,
                       small(config->showInfo()));
}

int runCommand(const QStringList &arguments, QString *input, bool *reading)
{

    Options options;
    QString error;
    if (!parseArguments(arguments, &options, &error))
        return usageError(error);
    if (options.help) {
        const QByteArray text = usageText().toLocal8Bit();
        std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
        return std::fflush(stdout) == 0 ? ExitDone : ExitBadOutput;
    }
    if (options.version) {
        std::printf("%s %s\n", kProgram, HBA1C_VERSION);
        return std::fflush(stdout) == 0 ? ExitDone : ExitBadOutput;
    }
    if (options.csv.isEmpty() && options.results.isEmpty() && options.analysis.isEmpty())
        options.csv = QStringLiteral("-");
    *input = options.input;

    CConfig *config = CConfig::instance();
    if (config->status() == -1) {
        if (QFileInfo::exists(QStringLiteral("config.ini")))
            printError(QStringLiteral("warning: config.ini cannot be read; using the default settings"));
        config->writeDefaults();
    }
    applyOverrides(options);

    QVector<IdealMark> marks;
    if (!options.ideal.isEmpty() && !readIdealFile(options.ideal, &marks, &error))
        return usageError(error);

    QVector<PatientRecord> records;
    InputSheet sheet;
    if (!readPatients(options.input, &records, &error, {}, &sheet)) {
        printError(error);
        return ExitBadInput;
    }
    // A chart sheet holds no cells: the patients come from another sheet than the one the workbook
    // opens on, which a script's author should hear of.
    if (!sheet.isActiveTab)
        printError(QStringLiteral("note: the workbook opens on %1, which holds no cells; read the worksheet %2")
                       .arg(quoted(sheet.activeTab), quoted(sheet.name)));
    *reading = false;

    IdealFileError fault;
    if (!applyIdealMarks(marks, &records, &fault))
        return usageError(QStringLiteral("%1:%2: %3").arg(options.ideal).arg(fault.line).arg(fault.reason));

    // Only the workbooks need the series once the patients are scored; without them the series are
    // let go as soon as all are scored, before any output is written.
    const bool keepSeries = !options.results.isEmpty() || !options.analysis.isEmpty();
    // Read here, once: the scoring threads must not touch the settings store.
    const quint64 offset = config->offsetCount();
    QVector<PatientScores> scores;
    scorePatients(records, offset, &scores);
    if (!keepSeries) {
        for (PatientRecord &record : records)
            record.values = QVector<double>();
    }
    PatientScores medianCenter;
    PatientScores averageCenter;
    computeCentres(scores, &medianCenter, &averageCenter);

    int status = ExitDone;
    if (!options.csv.isEmpty()) {
        const PatientScores &centre = config->useMedian() == 1 ? medianCenter : averageCenter;
        if (!writeCsv(options.csv, scores, centre, &error)) {
            printError(error);
            status = ExitBadOutput;
        }
    }
    if (!options.results.isEmpty() &&
        !writeWorkbookTo(QStringLiteral("results workbook"), options.results, &error, [&](QString *reason) {
            return writeResultsWorkbook(options.results, records, scores, reason);
        })) {
        printError(error);
        status = ExitBadOutput;
    }
    if (!options.analysis.isEmpty() &&
        !writeWorkbookTo(QStringLiteral("data analysis workbook"), options.analysis, &error,
                         [&](QString *reason) {
                             return writeAnalysisWorkbook(options.analysis, records, scores, medianCenter,
                                                          reason);
                         })) {
        printError(error);
        status = ExitBadOutput;
    }
    return status;
}

} // namespace

int run(const QStringList &arguments)
{
    // Before anything asks for the store: the batch command must never rewrite the user's settings.
    CConfig::setWritable(false);

    // A workbook too large for this machine's memory must end in a message, not in an abort.
    QString input;
    bool reading = true;
    try {
        return runCommand(arguments, &input, &reading);
    } catch (const std::bad_alloc &) {
        if (reading) {
            printError(QStringLiteral("not enough memory to read %1; free memory or split the workbook")
                           .arg(quoted(input)));
            return ExitBadInput;
        }
        printError(QStringLiteral("not enough memory to score the patients of %1 and write the outputs")
                       .arg(quoted(input)));
        return ExitBadOutput;
    }
}

} // namespace batch
