/*
 * Turns a laboratory export, text or workbook, into patient records for the batch command. A
 * sample from the top of the input lets detection fill one ImportOptions, the options given on the
 * command line then overwrite its guesses, and only after that is the whole input imported with
 * the result. That order matters: columns named in an option are looked up in the sample line that
 * detection chose as the start. Failures come back as a status and an error text in ExportRead,
 * while remarks that do not stop the run gather in its notes.
 */
#include "exportinput.h"

#include "batch.h"
#include "outputfiles.h"
#include "quoted.h"

#include "detection.h"
#include "importer.h"
#include "longworkbook.h"

#include <QFile>
#include <QFileInfo>

namespace batch {

namespace {

// Lists the fields for an error message, numbered from 1 as the column options count them, so the
// user can copy either the number or the name.
QString columnList(const QStringList &header)
{
    QStringList names;
    for (int i = 0; i < header.size(); ++i)
        names.append(QStringLiteral("%1 %2").arg(i + 1).arg(quoted(header.at(i))));
    return names.join(QStringLiteral(", "));
}

// A column by its number from 1 or by its header name (any letter case, blanks around ignored).
bool resolveColumn(const QString &option, const QString &given, const QStringList &header, int *column,
                   QString *error)
{
    // An option that was not given succeeds without touching *column, which keeps what detection
    // put there.
    if (given.isEmpty())
        return true;
    bool number = false;
    const int index = given.toInt(&number);
    // Text that parses as an integer is taken as a number and not looked up as a name, so a header
    // reading 2024 can only be chosen by its position. The range check does not look at the
    // header's length. Given 3, the column stored is 2, because the importer's columns count from
    // 0.
    if (number) {
        if (index < 1 || index > kMaxExportColumns) {
            *error = QStringLiteral("option %1 takes a column number from 1 to %2, not %3")
                         .arg(option)
                         .arg(kMaxExportColumns)
                         .arg(quoted(given));
            return false;
        }
        *column = index - 1;
        return true;
    }
    // With two headers of the same name the leftmost wins.
    for (int i = 0; i < header.size(); ++i) {
        if (header.at(i).trimmed().compare(given.trimmed(), Qt::CaseInsensitive) == 0) {
            *column = i;
            return true;
        }
    }
    *error = QStringLiteral("option %1: no column is named %2; the first line read has %3")
                 .arg(option, quoted(given), header.isEmpty() ? QStringLiteral("no fields") : columnList(header));
    return false;
}

} // namespace

ExportRead readExportInput(const Options &options, QVector<PatientRecord> *records)
{
    ExportRead read;
    // The lambda holds read by reference and returns a copy, so notes and flags set before a
    // failure reach the caller along with the error.
    const auto fail = [&read](int status, const QString &error) {
        read.status = status;
        read.error = error;
        return read;
    };
    const QString &input = options.input;
    const QFileInfo info(input);
    if (!info.exists())
        return fail(ExitBadInput, QStringLiteral("cannot read %1: the file does not exist").arg(quoted(input)));
    if (info.isDir())
        return fail(ExitBadInput, QStringLiteral("cannot read %1: it is a folder, not a file").arg(quoted(input)));
    QFile file(input);
    if (!file.open(QIODevice::ReadOnly))
        return fail(ExitBadInput, QStringLiteral("cannot read %1: %2").arg(quoted(input), file.errorString()));
    // Detection sees only this first block. Whether the block is the entire file has to be asked
    // before close, and it is passed on with the bytes, since a cut block may end in the middle of
    // a line.
    const QByteArray head = file.read(labexport::kSampleBytes);
    const bool complete = file.atEnd();
    file.close();

    labexport::ImportOptions import;
    QVector<labexport::SampleLine> sample;
    QStringList notes;
    std::shared_ptr<xlsx::Document> document;
    // These four bytes open a ZIP archive, the container of an xlsx workbook. The content decides
    // here and not the file name, so a workbook named .csv is still read as one.
    const bool workbook = head.startsWith("PK\x03\x04");
    if (workbook) {
        // These options have no meaning for cells that are already separate and typed, so giving
        // one is a usage error instead of being ignored.
        for (const auto &[option, value] : {std::pair{"--separator", options.separator},
                                            std::pair{"--decimal", options.decimal},
                                            std::pair{"--encoding", options.encoding}}) {
            if (!value.isEmpty())
                return fail(ExitBadUsage, QStringLiteral("option %1 is for text exports; %2 is a workbook")
                                              .arg(QLatin1String(option), quoted(input)));
        }
        QString why;
        document = openExportWorkbook(input, {}, &why);
        if (!document)
            return fail(ExitBadInput, why);
        WorkbookLines lines(document);
        sample = labexport::readSample(lines, labexport::kSampleLines);
        import.date1904 = document->uses1904Dates();
        labexport::detectLayout(sample, false, &import, &notes);
    } else {
        const labexport::Detection detection = labexport::detectText(head, complete);
        import = detection.options;
        notes = detection.notes;
        // Another encoding or separator can split the sample into different fields, so the first
        // layout guess and its notes no longer hold: the sample is cut again and detection
        // repeated. The separator name must already have been checked, because the optional is
        // dereferenced without a test.
        if (!options.encoding.isEmpty() || !options.separator.isEmpty()) {
            if (!options.encoding.isEmpty())
                labexport::encodingFromName(options.encoding, &import.encoding);
            if (!options.separator.isEmpty())
                import.separator = *exportSeparator(options.separator);
            sample = labexport::sampleText(head, complete, import.encoding, import.separator);
            notes.clear();
            labexport::detectLayout(sample, true, &import, &notes);
        } else {
            sample = labexport::sampleText(head, complete, import.encoding, import.separator);
        }
        if (!options.decimal.isEmpty())
            import.decimal = *exportDecimal(options.decimal);
    }

    // The header stays empty if no sampled line has the start line's number. Columns can then be
    // given by number only, as no name will match.
    QStringList header;
    for (const labexport::SampleLine &line : sample) {
        if (line.line == import.startLine) {
            for (const QString &field : line.fields)
                header.append(field.trimmed());
            break;
        }
    }
    // Each row points into options and import, so resolving a column through this table writes
    // straight into import.
    const struct
    {
        const char *option;
        const QString &given;
        int *column;
    } columns[] = {{"--id-column", options.idColumn, &import.idColumn},
                   {"--date-column", options.dateColumn, &import.dateColumn},
                   {"--value-column", options.valueColumn, &import.valueColumn},
                   {"--unit-column", options.unitColumn, &import.unitColumn}};
    for (const auto &column : columns) {
        QString error;
        if (!resolveColumn(QLatin1String(column.option), column.given, header, column.column, &error))
            return fail(ExitBadUsage, error);
        // A column given by number says nothing about the first line, so import.header then stays
        // as detected.
        bool number = false;
        column.given.toInt(&number);
        // A column named by the first line makes that line the header.
        if (!column.given.isEmpty() && !number)
            import.header = true;
    }
    // A clash counts only if an option took part in it, and -1 means no column. For example,
    // --id-column 2 stores 1; if detection had also put the values in column 1, the run stops with
    // a message naming column 2.
    for (size_t i = 0; i < std::size(columns); ++i) {
        for (size_t j = i + 1; j < std::size(columns); ++j) {
            if (*columns[i].column >= 0 && *columns[i].column == *columns[j].column
                && (!columns[i].given.isEmpty() || !columns[j].given.isEmpty()))
                return fail(ExitBadUsage, QStringLiteral("%1 and %2 name the same column %3")
                                              .arg(QLatin1String(columns[i].option), QLatin1String(columns[j].option))
                                              .arg(*columns[i].column + 1));
        }
    }
    // A unit column takes precedence over --units, since the unit is then read line by line.
    if (!options.unitColumn.isEmpty())
        import.unit = labexport::Unit::PerLine;
    else if (!options.units.isEmpty())
        labexport::unitFromName(options.units, &import.unit);
    if (!options.dateFormat.isEmpty())
        labexport::dateFormFromName(options.dateFormat, &import.dateForm);
    if (options.sameDay == QLatin1String("mean"))
        import.sameDay = labexport::SameDay::Mean;
    // The required columns are checked only now, because an option may have supplied what
    // detection could not find.
    if (import.idColumn < 0)
        return fail(ExitBadInput, QStringLiteral("cannot tell which column of %1 holds the patient IDs; give --id-column")
                                      .arg(quoted(input)));
    if (import.valueColumn < 0)
        return fail(ExitBadInput, QStringLiteral("cannot tell which column of %1 holds the HbA1c values; give "
                                                 "--value-column")
                                      .arg(quoted(input)));
    // Without a column to read it from, a per-line unit cannot be applied, so mmol/mol is assumed.
    if (import.unit == labexport::Unit::PerLine && import.unitColumn < 0)
        import.unit = labexport::Unit::MmolPerMol;
    // What detection guessed and no option settled: a script's author should hear of it.
    if (options.units.isEmpty() && options.unitColumn.isEmpty() && options.dateFormat.isEmpty()
        && options.dateColumn.isEmpty()) {
        // Any one of the four options tested above silences all of detection's notes.
        for (const QString &note : notes)
            read.notes.append(QStringLiteral("note: %1: %2").arg(quoted(input), note));
    }

    labexport::ImportResult result;
    if (document) {
        // A new WorkbookLines over the same open document starts the import afresh, separate from
        // the one that supplied the sample.
        WorkbookLines lines(document);
        result = labexport::importLines(lines, import);
    } else {
        result = labexport::importTextFile(input, import);
    }
    if (!result.ok)
        return fail(ExitBadInput, QStringLiteral("cannot read %1: %2").arg(quoted(input), result.error));
    const labexport::ImportReport &report = result.report;

    // The report is written before the check for zero measurements, so it is there to consult even
    // when no line was usable. If writing fails, the import goes on, with the failure flagged and
    // noted.
    if (!options.rejected.isEmpty()) {
        const QByteArray csv = labexport::reportCsv(report);
        QString error;
        const auto produce = [&csv](const CsvSink &sink) { return sink(csv.constData(), std::size_t(csv.size())); };
        if (!writeTextOutput(QStringLiteral("report of the lines left out"), options.rejected, produce, &error)) {
            read.rejectedFailed = true;
            read.notes.append(error);
        }
    }
    // An input without data lines and one whose lines were all refused get different messages; the
    // second quotes up to three reasons.
    if (report.measurements == 0) {
        if (report.leftOut == 0)
            return fail(ExitBadInput, QStringLiteral("%1 holds no measurements: no line after the header").arg(quoted(input)));
        return fail(ExitBadInput, QStringLiteral("no line of %1 reads as an HbA1c measurement: %2")
                                      .arg(quoted(input), report.firstReasons(3)));
    }
    // With 12 of 340 lines left out and one duplicate kept, the note reads "12 of 340 lines left
    // out, 1 same-day duplicate kept", followed by where to find them.
    if (report.leftOut > 0 || report.duplicates > 0) {
        QStringList parts;
        if (report.leftOut > 0)
            parts.append(QStringLiteral("%1 of %2 lines left out").arg(report.leftOut).arg(report.dataLines));
        if (report.duplicates > 0)
            parts.append(QString::fromLatin1(report.duplicates == 1 ? "%1 same-day duplicate %2" : "%1 same-day duplicates %2")
                             .arg(report.duplicates)
                             .arg(import.sameDay == labexport::SameDay::Mean ? QStringLiteral("averaged")
                                                                             : QStringLiteral("kept")));
        const QString where = options.rejected.isEmpty()
            ? QStringLiteral("--rejected FILE lists them")
            : QStringLiteral("listed in %1").arg(quoted(options.rejected));
        // Put in front so that the totals come before the notes already gathered.
        read.notes.prepend(QStringLiteral("note: %1: %2; %3").arg(quoted(input), parts.join(QStringLiteral(", ")), where));
    }
    if (report.invalidBytes > 0)
        read.notes.append(QStringLiteral("warning: %1: %2 bytes are not %3 text and read as U+FFFD; give its encoding "
                                         "with --encoding")
                              .arg(quoted(input))
                              .arg(report.invalidBytes)
                              .arg(labexport::encodingName(import.encoding)));
    *records = std::move(result.records);
    // The caller's records are replaced only on this path; every failure above leaves them
    // untouched.
    return read;
}

} // namespace batch
