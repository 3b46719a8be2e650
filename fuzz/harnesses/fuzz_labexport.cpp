// Laboratory exports: the bytes of a text export through detection, the text reader in every
// encoding and separator, and the import into patients; and the same bytes as one date, value
// and unit. Beyond the sanitizers it checks that every line is accounted for (read, left out with
// a reason, or blank), that the lines left out come in order with their numbers, that each
// patient's dates are ascending, one per value, none after today, and its values positive and
// finite; that the reader splits the same however the input is cut into pieces; and that a date
// read in any form writes back in ISO 8601 to the same date.

#include "fuzzsupport.h"

#include "dates.h"
#include "detection.h"
#include "importer.h"
#include "textreader.h"
#include "values.h"

#include <QBuffer>

#include <cmath>
#include <cstddef>
#include <cstdint>

using namespace labexport;

namespace {

const QDate kToday(2026, 12, 18);

ImportResult importBytes(const QByteArray &bytes, const ImportOptions &options)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    TextLineSource source(&buffer, options.encoding, options.separator);
    return importLines(source, options);
}

void checkImport(const QByteArray &bytes, ImportOptions options)
{
    options.today = kToday;
    const ImportResult result = importBytes(bytes, options);
    fuzz::check(result.ok, "an import of memory failed", result.error);
    const ImportReport &report = result.report;
    fuzz::check(report.dataLines == report.measurements + report.leftOut + report.blankLines,
                "a line is neither read, left out nor blank");
    fuzz::check(qint64(report.lines.size()) + report.notListed == report.leftOut + report.duplicates,
                "the report does not list every line left out and every duplicate");
    qint64 previous = 0;
    for (const ReportLine &line : report.lines) {
        fuzz::check(line.line >= previous && line.line >= options.startLine, "report lines out of order");
        fuzz::check(!line.reason.isEmpty(), "a line left out without a reason");
        previous = line.line;
    }
    qint64 values = 0;
    for (const PatientRecord &record : result.records) {
        fuzz::check(!record.id.isEmpty() && record.id == record.id.trimmed(), "an ID empty or untrimmed");
        fuzz::check(!record.values.isEmpty(), "a patient without values");
        fuzz::check(record.dates.isEmpty() == (options.dateColumn < 0), "dates without a date column, or none with one");
        fuzz::check(record.dates.isEmpty() || record.dates.size() == record.values.size(), "not one date per value");
        for (int i = 0; i < record.dates.size(); ++i) {
            fuzz::check(record.dates[i].isValid() && record.dates[i] <= kToday && record.dates[i] >= QDate(1900, 1, 1),
                        "a date invalid, in the future or before 1900");
            fuzz::check(i == 0 || record.dates[i - 1] <= record.dates[i], "dates not ascending");
        }
        for (double value : record.values)
            fuzz::check(std::isfinite(value) && value > 0, "a value not positive and finite");
        values += record.values.size();
    }
    if (options.sameDay == SameDay::Keep)
        fuzz::check(values == report.measurements, "values lost or made up");
}

// The reader's records are the same whether the device gives one byte at a time or all at once.
void checkPieces(const QByteArray &bytes, Encoding encoding, QChar separator)
{
    QByteArray a = bytes;
    QByteArray b = bytes;
    QBuffer whole(&a);
    QBuffer pieces(&b);
    whole.open(QIODevice::ReadOnly);
    pieces.open(QIODevice::ReadOnly);
    TextReader one(&whole, encoding, separator, 64, 1 << 20);
    TextReader many(&pieces, encoding, separator, 64, 3);
    TextRecord x;
    TextRecord y;
    for (int n = 0; n < 10000; ++n) {
        const RecordStatus sx = one.next(&x);
        const RecordStatus sy = many.next(&y);
        fuzz::check(sx == sy, "the status depends on where the input is cut");
        if (sx == RecordStatus::End || sx == RecordStatus::ReadError)
            break;
        fuzz::check(x.line == y.line, "the line number depends on where the input is cut");
        fuzz::check(x.fields == y.fields, "the fields depend on where the input is cut");
        for (QStringView field : x.fields)
            fuzz::check(field.size() <= 65, "a field longer than its line");
    }
}

void checkText(const QString &text)
{
    for (DateForm form : allDateForms()) {
        QDate date;
        if (parseDate(text, form, &date) == DateStatus::Valid) {
            fuzz::check(date.isValid() && date >= QDate(1900, 1, 1), "a date read invalid or before 1900", text);
            QDate again;
            fuzz::check(parseDate(date.toString(Qt::ISODate), DateForm::Iso, &again) == DateStatus::Valid && again == date,
                        "a date read does not read back from ISO 8601", text);
        }
    }
    for (QChar decimal : {QLatin1Char('.'), QLatin1Char(',')}) {
        double value = 0;
        ReadUnit unit = ReadUnit::None;
        if (parseValue(text, decimal, &value, &unit) == ValueStatus::Valid)
            fuzz::check(std::isfinite(value) && unit != ReadUnit::Unknown, "a value read not finite, or its unit unknown", text);
    }
    parseUnit(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 200000)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));

    const Detection detection = detectText(bytes, true);
    checkImport(bytes, detection.options);
    ImportOptions mean = detection.options;
    mean.sameDay = SameDay::Mean;
    checkImport(bytes, mean);

    // Fixed choices, so that lines the detection would not propose go through the import too.
    const uint8_t pick = size > 0 ? data[0] : 0;
    ImportOptions fixed;
    fixed.encoding = allEncodings().at(pick % 5);
    fixed.separator = QString::fromLatin1(";,\t|").at((pick / 5) % 4);
    fixed.decimal = pick & 0x80 ? QLatin1Char(',') : QLatin1Char('.');
    fixed.header = pick & 0x40;
    fixed.idColumn = 0;
    fixed.dateColumn = pick & 0x20 ? -1 : 1;
    fixed.valueColumn = 2;
    fixed.unitColumn = 3;
    fixed.unit = Unit(pick % 3);
    fixed.dateForm = allDateForms().at(pick % 5);
    checkImport(bytes, fixed);
    checkPieces(bytes, fixed.encoding, fixed.separator);

    checkText(QString::fromUtf8(bytes.left(200)));
    return 0;
}
