#include "batch.h"

#include "agreementcsv.h"
#include "agreementreport.h"
#include "commandline.h"
#include "exportinput.h"
#include "idealfile.h"
#include "outputfiles.h"
#include "quoted.h"
#include "scorescsv.h"
#include "summaryjson.h"

#include "analysisworkbook.h"
#include "cconfig.h"
#include "centres.h"
#include "cohort.h"
#include "inputreader.h"
#include "resultsworkbook.h"
#include "timeaxis.h"
#include "units.h"

#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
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

// Applies the command line's settings in memory through the store, so that every consumer,
// the workbook writers included, sees them. saveValues takes all five at once: the others keep
// their loaded values.
void applyOverrides(const Options &options)
{
    CConfig *config = CConfig::instance();
    if (options.timeAxis)
        config->saveTimeAxis(*options.timeAxis);
    if (options.minVisits)
        config->setMinimumVisits(*options.minVisits);
    if (!options.convergence && !options.variability && !options.median && !options.offset)
        return;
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

int runCommand(const QStringList &arguments, QString *input, bool *readingInput)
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
    if (options.csv.isEmpty() && options.results.isEmpty() && options.analysis.isEmpty() &&
        options.agreement.isEmpty() && options.report.isEmpty() && options.quadrants.isEmpty() &&
        options.summary.isEmpty())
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
    QString idealNote;
    if (!options.ideal.isEmpty() && !readIdealFile(options.ideal, &marks, &error, &idealNote))
        return usageError(error);

    QVector<PatientRecord> records;
    InputSheet sheet;
    bool rejectedFailed = false;
    const auto readExport = [&]() {
        const ExportRead read = readExportInput(options, &records);
        for (const QString &note : read.notes)
            printError(note);
        rejectedFailed = read.rejectedFailed;
        if (read.status == ExitBadUsage)
            return usageError(read.error);
        if (read.status != ExitDone)
            printError(read.error);
        return read.status;
    };
    if (readsExport(options)) {
        if (const int status = readExport(); status != ExitDone)
            return status;
    } else if (!readPatients(options.input, &records, &error, {}, &sheet)) {
        if (!sheet.longForm) {
            printError(error);
            return ExitBadInput;
        }
        if (const int status = readExport(); status != ExitDone)
            return status;
    } else if (!sheet.isActiveTab) {
        // A chart sheet holds no cells: the patients come from another sheet than the one the workbook
        // opens on, which a script's author should hear of.
        printError(QStringLiteral("note: the workbook opens on %1, which holds no cells; read the worksheet %2")
                       .arg(quoted(sheet.activeTab), quoted(sheet.name)));
    }
    // As the program warns: the scores stand, but a script's author should know. Not when the
    // author named the unit of an export.
    const bool percent = looksLikePercent(records) && options.units.isEmpty();
    if (percent)
        printError(QStringLiteral("note: every HbA1c value in %1 lies between 3 and 20, so they look like percent "
                                  "(NGSP/DCCT) rather than mmol/mol (IFCC); they are scored as they stand "
                                  "(mmol/mol = 10.929 x (percent - 2.15))")
                       .arg(quoted(options.input)));
    *readingInput = false;
    // Every patient stays unmarked, as without --ideal; but a script's author who named the file
    // meant some marks.
    if (!idealNote.isEmpty())
        printError(idealNote);

    IdealFileError fault;
    if (!applyIdealMarks(marks, &records, &fault))
        return usageError(QStringLiteral("%1:%2: %3").arg(options.ideal).arg(fault.line).arg(fault.reason));

    // A standing setting of years is for data with dates and silently stays out of the way of a
    // workbook without them; asked for on the command line, the script's author hears of it.
    const TimeAxis axis = timeAxisInForce(timeAxisFromSetting(config->timeAxis()), records);
    const bool withDates = hasVisitDates(records);
    if (options.timeAxis == 1 && !withDates)
        printError(QStringLiteral("note: %1 holds no visit dates; the convergence measures are per visit, not per year")
                       .arg(quoted(options.input)));

    // Only the workbooks need the series once the patients are scored; without them the series are
    // let go as soon as all are scored, before any output is written.
    const bool keepSeries = !options.results.isEmpty() || !options.analysis.isEmpty();
    // Read here, once: the scoring threads must not touch the settings store.
    const quint64 offset = config->offsetCount();
    QVector<PatientScores> scores;
    scorePatients(records, offset, axis, &scores);
    applyMinimumVisits(records, &scores, config->minimumVisits());
    // The literature's measures come from the series too.
    QVector<VisitMeasures> visits;
    const bool agreementAsked = !options.agreement.isEmpty() || !options.report.isEmpty();
    if (options.extended || agreementAsked)
        visits = visitMeasures(records);
    if (!keepSeries) {
        for (PatientRecord &record : records) {
            record.values = QVector<double>();
            record.dates = QVector<QDate>();
        }
    }
    PatientScores medianCenter;
    PatientScores averageCenter;
    computeCentres(scores, &medianCenter, &averageCenter);

    int status = rejectedFailed ? ExitBadOutput : ExitDone;
    if (!options.csv.isEmpty()) {
        const PatientScores &centre = config->useMedian() == 1 ? medianCenter : averageCenter;
        const quint64 convergence = config->convergenceMethod();
        const quint64 variance = config->varianceMethod();
        const auto produce = [&](const CsvSink &sink) {
            return writeScoresCsv(scores, centre, convergence, variance, sink, options.extended ? &visits : nullptr,
                                  withDates);
        };
        if (!writeTextOutput(QStringLiteral("CSV"), options.csv, produce, &error)) {
            printError(error);
            status = ExitBadOutput;
        }
    }
    agreement::MethodAgreement agreementResult;
    if (agreementAsked) {
        agreement::AgreementOptions agreementOptions;
        agreementOptions.bootstrapReplicates = options.bootstrap ? *options.bootstrap : config->bootstrapReplicates();
        agreementResult = agreement::computeAgreement(records, scores, medianCenter, visits, agreementOptions);
    }
    if (!options.agreement.isEmpty()) {
        const auto produce = [&agreementResult](const CsvSink &sink) { return writeAgreementCsv(agreementResult, sink); };
        if (!writeTextOutput(QStringLiteral("agreement CSV"), options.agreement, produce, &error)) {
            printError(error);
            status = ExitBadOutput;
        }
    }
    if (!options.report.isEmpty()) {
        ReportInput report;
        report.workbookFile = QFileInfo(options.input).fileName();
        report.sheet = sheet.name;
        report.created = QDateTime::currentDateTime();
        report.programVersion = QStringLiteral(HBA1C_VERSION);
        report.convergenceMethod = int(std::min<quint64>(config->convergenceMethod(), 2));
        report.variabilityMethod = int(std::min<quint64>(config->varianceMethod(), 2));
        report.medianCentre = config->useMedian() == 1;
        report.offset = config->offsetCount();
        report.minimumVisits = config->minimumVisits();
        report.yearsAxis = axis == TimeAxis::Years;
        report.scores = scores;
        report.medianCenter = medianCenter;
        report.averageCenter = averageCenter;
        report.agreement = agreementResult;
        QString reason;
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            printError(QStringLiteral("cannot write the report %1: no graphical application to draw it")
                           .arg(quoted(options.report)));
            status = ExitBadOutput;
        } else if (!writeAgreementReport(options.report, report, &reason)) {
            printError(QStringLiteral("cannot write the report %1: %2").arg(quoted(options.report), reason));
            status = ExitBadOutput;
        }
    }
    if (!options.quadrants.isEmpty()) {
        const auto produce = [&](const CsvSink &sink) { return writeQuadrantsCsv(scores, medianCenter, sink); };
        if (!writeTextOutput(QStringLiteral("quadrants CSV"), options.quadrants, produce, &error)) {
            printError(error);
            status = ExitBadOutput;
        }
    }
    if (!options.summary.isEmpty()) {
        RunFacts facts;
        facts.version = QStringLiteral(HBA1C_VERSION);
        facts.input = options.input;
        facts.sheet = sheet.name;
        facts.looksLikePercent = percent;
        facts.convergence = config->convergenceMethod();
        facts.variability = config->varianceMethod();
        facts.median = config->useMedian() == 1;
        facts.offset = offset;
        facts.minimumVisits = config->minimumVisits();
        facts.years = axis == TimeAxis::Years;
        const QByteArray json = summaryJson(facts, scores, medianCenter, averageCenter);
        const auto produce = [&json](const CsvSink &sink) {
            return sink(json.constData(), static_cast<std::size_t>(json.size()));
        };
        if (!writeTextOutput(QStringLiteral("summary"), options.summary, produce, &error)) {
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
    bool readingInput = true;
    try {
        return runCommand(arguments, &input, &readingInput);
    } catch (const std::bad_alloc &) {
        if (readingInput) {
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
