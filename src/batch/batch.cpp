#include "batch.h"

#include "idealfile.h"
#include "scorescsv.h"

#include "analysisworkbook.h"
#include "cconfig.h"
#include "centres.h"
#include "inputreader.h"
#include "resultsworkbook.h"

#include <QDir>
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

bool parseMethod(const QString &value, qint32 *method)
{
    if (value == QLatin1String("0") || value == QLatin1String("1") || value == QLatin1String("2")) {
        *method = value.at(0).unicode() - '0';
        return true;
    }
    return false;
}

// The settings store takes the offset as a signed 32-bit number, so that is the range accepted.
bool parseOffset(const QString &value, qint32 *offset)
{
    if (value.isEmpty() || value.size() > 10)
        return false;
    qint64 result = 0;
    for (QChar c : value) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        result = result * 10 + (c.unicode() - '0');
    }
    if (result > std::numeric_limits<qint32>::max())
        return false;
    *offset = static_cast<qint32>(result);
    return true;
}

enum class Option { Csv, Results, Analysis, Ideal, Convergence, Variability, Centre, Offset };

struct OptionName
{
    const char *name;
    Option option;
};

constexpr OptionName kValuedOptions[] = {
    {"--csv", Option::Csv},
    {"--results", Option::Results},
    {"--analysis", Option::Analysis},
    {"--ideal", Option::Ideal},
    {"--convergence", Option::Convergence},
    {"--variability", Option::Variability},
    {"--centre", Option::Centre},
    {"--center", Option::Centre},
    {"--offset", Option::Offset},
};

// The same file given twice, as two outputs or as an output and an input, would have one of them
// overwritten by the other: the user's workbook or ideal file would be lost. Compare what the paths
// lead to, following symbolic links where the file exists.
QString pathKey(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QFileInfo folder(info.absolutePath());
    const QString canonicalFolder = folder.canonicalFilePath();
    return QDir::cleanPath((canonicalFolder.isEmpty() ? info.absolutePath() : canonicalFolder) +
                           QLatin1Char('/') + info.fileName());
}

bool checkDistinctFiles(const Options &options, QString *error)
{
    struct Named
    {
        const char *what;
        QString path;
        bool output;
    };
    const Named files[] = {
        {"the input workbook", options.input, false},
        {"--ideal", options.ideal, false},
        {"--csv", options.csv == QLatin1String("-") ? QString() : options.csv, true},
        {"--results", options.results, true},
        {"--analysis", options.analysis, true},
    };
    const int count = static_cast<int>(sizeof(files) / sizeof(files[0]));
    for (int i = 0; i < count; ++i) {
        if (files[i].path.isEmpty())
            continue;
        for (int j = i + 1; j < count; ++j) {
            if (files[j].path.isEmpty() || !(files[i].output || files[j].output))
                continue;
            if (pathKey(files[i].path) != pathKey(files[j].path))
                continue;
            if (error) {
                *error = QStringLiteral("%1 and %2 name the same file %3; %4")
                             .arg(QLatin1String(files[i].what), QLatin1String(files[j].what),
                                  quoted(files[j].path),
                                  files[i].output ? QStringLiteral("give each output a file of its own")
                                                  : QStringLiteral("it would be overwritten"));
            }
            return false;
        }
    }
    return true;
}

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

} // namespace

bool parseArguments(const QStringList &arguments, Options *options, QString *error)
{
    Options result;
    auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };

    const int endOfOptions = arguments.indexOf(QStringLiteral("--"));
    for (int i = 0; i < arguments.size() && (endOfOptions < 0 || i < endOfOptions); ++i) {
        if (arguments.at(i) == QLatin1String("--help") || arguments.at(i) == QLatin1String("-h")) {
            result.help = true;
            *options = result;
            return true;
        }
    }

    QStringList inputs;
    unsigned seen = 0;
    bool onlyFiles = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString argument = arguments.at(i);
        if (onlyFiles || argument == QLatin1String("-") || !argument.startsWith(QLatin1Char('-'))) {
            inputs.append(argument);
            continue;
        }
        if (argument == QLatin1String("--")) {
            onlyFiles = true;
            continue;
        }
        if (argument == QLatin1String("--version")) {
            result.version = true;
            continue;
        }
        const int equals = argument.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? argument : argument.left(equals);
        const OptionName *match = nullptr;
        for (const OptionName &candidate : kValuedOptions) {
            if (name == QLatin1String(candidate.name))
                match = &candidate;
        }
        if (!match) {
            if (name == QLatin1String("--version") || name == QLatin1String("--help"))
                return fail(QStringLiteral("option %1 takes no value").arg(name));
            return fail(QStringLiteral("unknown option %1").arg(quoted(name)));
        }
        QString value;
        if (equals >= 0) {
            value = argument.mid(equals + 1);
        } else {
            // The next argument is the value, unless it is another option: "--csv --results r.xlsx"
            // is a forgotten value, not a file named "--results".
            if (i + 1 >= arguments.size() || arguments.at(i + 1).startsWith(QLatin1String("--")))
                return fail(QStringLiteral("option %1 needs a value").arg(name));
            value = arguments.at(++i);
        }
        const unsigned bit = 1u << static_cast<unsigned>(match->option);
        if (seen & bit)
            return fail(QStringLiteral("option %1 is given more than once").arg(name));
        seen |= bit;

        const auto fileValue = [&](QString *target) {
            if (value.isEmpty())
                return fail(QStringLiteral("option %1 needs a file name").arg(name));
            *target = value;
            return true;
        };
        const auto notStdout = [&]() {
            return fail(QStringLiteral("option %1 cannot use standard output (\"-\"); give a file name "
                                       "(./- for a file named \"-\")")
                            .arg(name));
        };
        switch (match->option) {
        case Option::Csv:
            if (!fileValue(&result.csv))
                return false;
            break;
        case Option::Results:
            if (value == QLatin1String("-"))
                return notStdout();
            if (!fileValue(&result.results))
                return false;
            break;
        case Option::Analysis:
            if (value == QLatin1String("-"))
                return notStdout();
            if (!fileValue(&result.analysis))
                return false;
            break;
        case Option::Ideal:
            if (value == QLatin1String("-")) {
                return fail(QStringLiteral("option --ideal cannot read standard input (\"-\"); give a "
                                           "file name (./- for a file named \"-\")"));
            }
            if (!fileValue(&result.ideal))
                return false;
            break;
        case Option::Convergence:
        case Option::Variability: {
            qint32 method = 0;
            if (!parseMethod(value, &method))
                return fail(QStringLiteral("option %1 takes 0, 1 or 2, not %2").arg(name, quoted(value)));
            (match->option == Option::Convergence ? result.convergence : result.variability) = method;
            break;
        }
        case Option::Centre:
            if (value.compare(QLatin1String("median"), Qt::CaseInsensitive) == 0)
                result.median = 1;
            else if (value.compare(QLatin1String("average"), Qt::CaseInsensitive) == 0)
                result.median = 0;
            else
                return fail(QStringLiteral("option %1 takes median or average, not %2").arg(name, quoted(value)));
            break;
        case Option::Offset: {
            qint32 offset = 0;
            if (!parseOffset(value, &offset)) {
                return fail(QStringLiteral("option --offset takes a whole number from 0 to %1, not %2")
                                .arg(std::numeric_limits<qint32>::max())
                                .arg(quoted(value)));
            }
            result.offset = offset;
            break;
        }
        }
    }

    if (result.version) {
        *options = result;
        return true;
    }
    if (inputs.isEmpty())
        return fail(QStringLiteral("no input workbook given"));
    if (inputs.size() > 1)
        return fail(QStringLiteral("more than one input workbook given (%1 and %2); give one")
                        .arg(quoted(inputs.at(0)), quoted(inputs.at(1))));
    if (inputs.first() == QLatin1String("-"))
        return fail(QStringLiteral("the input workbook cannot be read from standard input; give its "
                                   "file name (./- for a file named \"-\")"));
    if (inputs.first().isEmpty())
        return fail(QStringLiteral("the input workbook's file name is empty"));
    result.input = inputs.first();
    *options = result;
    return true;
}

QString usageText()
{
    return QStringLiteral(
        "Usage: hba1c-batch [options] INPUT.xlsx\n"
        "\n"
        "Scores every patient of an HbA1c workbook as the program does and writes the results.\n"
        "The workbook's active sheet: row 1 a header, patient IDs in column A from row 2 (the list\n"
        "ends at the first blank ID), HbA1c values in mmol/mol from column B (a series ends at the\n"
        "first cell that is empty, 0 or not a number).\n"
        "\n"
        "Outputs (several may be asked for in one run; with none, the CSV goes to standard output):\n"
        "  --csv FILE               the scores as CSV; FILE - is standard output\n"
        "  --results FILE           the results workbook (sheets \"Data\", \"Method result\", \"Graph\")\n"
        "  --analysis FILE          the data analysis workbook (sheets \"Median\" to \"IdealCompare\")\n"
        "\n"
        "Ideal quadrants (used by the data analysis workbook):\n"
        "  --ideal FILE             lines \"row,quadrant\": row is the patient's row in INPUT.xlsx\n"
        "                           (2 for the first patient), quadrant 1 to 4, or -1 for none.\n"
        "                           Patients not named have none. Allowed: blank lines, a first\n"
        "                           line \"row,quadrant\", CR LF line ends, blanks or tabs around\n"
        "                           the fields, a UTF-8 byte order mark. Each row may be named once.\n"
        "\n"
        "Settings: read from config.ini in the working directory as the program reads it, but never\n"
        "written; without the file, the defaults (convergence 0, variability 0, median, offset 3).\n"
        "These options override them for this run:\n"
        "  --convergence 0|1|2      convergence measure of the verdict: 0 median difference,\n"
        "                           1 linear least squares, 2 C*e^(k*x)\n"
        "  --variability 0|1|2      variability measure of the verdict: 0 standard deviation,\n"
        "                           1 difference standard deviation offset, 2 interquartile range\n"
        "  --centre median|average  population centre of the verdict (also --center)\n"
        "  --offset N               leading values the offset measure leaves out, 0 to 2147483647\n"
        "\n"
        "  -h, --help               show this help and exit\n"
        "      --version            show the version and exit\n"
        "\n"
        "A value may also follow an equals sign (--csv=scores.csv). \"--\" ends the options. Each\n"
        "option may be given once; no output may name the input, the ideal file or another output.\n"
        "\n"
        "CSV: UTF-8 with LF line ends. The header line is\n"
        "  id,verdict,median_difference,linear_least_squares,exponential_k,standard_deviation,\n"
        "  difference_sd_offset,interquartile_range\n"
        "(one line), then one line per patient in workbook order. An ID holding a comma, a quote or\n"
        "a line break is quoted, its quotes doubled (RFC 4180). The verdict, such as B/W, is the\n"
        "one the patients table shows: convergence, then variability, B when below the centre.\n"
        "Values are the shortest text that reads back to the same double; nan where a measure has\n"
        "no result (too short a series), inf or -inf for an infinity. IDs are written exactly as\n"
        "they are: a spreadsheet may take an ID beginning with = + - or @ for a formula, so look at\n"
        "the results in the --results workbook, whose IDs are always text.\n"
        "\n"
        "Every file is written to a temporary file beside it first and replaces the old file only\n"
        "when complete, so a failure leaves an existing file as it was.\n"
        "\n"
        "Exit status:\n"
        "  0  done\n"
        "  1  the input workbook cannot be read or has no patients\n"
        "  2  bad usage: an unknown option, a missing or bad value, no input or more than one, an\n"
        "     output naming another file of the run, or a bad --ideal file (its line is named)\n"
        "  3  an output cannot be written (the others are still written)\n"
        "\n"
        "Examples:\n"
        "  hba1c-batch cohort.xlsx\n"
        "  hba1c-batch --centre average --offset 2 --csv scores.csv cohort.xlsx\n"
        "  hba1c-batch --ideal ideal.csv --results results.xlsx --analysis analysis.xlsx cohort.xlsx\n");
}

namespace {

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
    if (!checkDistinctFiles(options, &error))
        return usageError(error);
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
    if (!readPatients(options.input, &records, &error)) {
        printError(error);
        return ExitBadInput;
    }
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
