#include "importer.h"

#include "measurement.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <deque>
#include <limits>

namespace labexport {

namespace {

// Percent of the whole import spent reading lines; grouping takes the rest.
constexpr int kReadShare = 90;

// One measurement while the file is read: 16 bytes, in the order of the file.
struct Entry
{
    quint32 patient;
    qint32 day; // days since 1 January 1900, 0 without a date column
    double value;
};

// The line of each measurement, which the report of duplicates needs: measurement i is on line
// i + offset, the offset growing only where lines were left out, so the offsets are kept where
// they change rather than a line number per measurement.
class LineNumbers
{
public:
    void add(quint64 index, qint64 line)
    {
        const qint64 offset = line - qint64(index);
        if (m_changes.empty() || m_changes.back().second != offset)
            m_changes.emplace_back(index, offset);
    }
    qint64 of(quint64 index) const
    {
        auto after = std::upper_bound(m_changes.begin(), m_changes.end(), index,
                                      [](quint64 i, const std::pair<quint64, qint64> &change) { return i < change.first; });
        return after == m_changes.begin() ? qint64(index) : qint64(index) + std::prev(after)->second;
    }

private:
    std::vector<std::pair<quint64, qint64>> m_changes;
};

const qint64 kFirstDay = QDate(1900, 1, 1).toJulianDay();

// The patients by ID: an open-addressing table of hashes that points into the list of IDs, so
// that looking up the ID of a line needs neither a copy of it nor a pointer chase per probe.
class PatientIndex
{
public:
    static constexpr quint32 kNone = std::numeric_limits<quint32>::max();

    // The patient with the ID, or kNone.
    quint32 find(QStringView id, size_t hash, const QVector<QString> &ids) const
    {
        if (m_slots.empty())
            return kNone;
        for (size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
            const Slot &slot = m_slots[i];
            if (slot.patient == kNone)
                return kNone;
            if (slot.hash == hash && QStringView(ids.at(int(slot.patient))) == id)
                return slot.patient;
        }
    }
    void insert(size_t hash, quint32 patient)
    {
        if ((m_count + 1) * 2 > m_slots.size())
            grow();
        place(hash, patient);
        ++m_count;
    }

private:
    struct Slot
    {
        size_t hash = 0;
        quint32 patient = kNone;
    };
    void place(size_t hash, quint32 patient)
    {
        size_t i = hash & m_mask;
        while (m_slots[i].patient != kNone)
            i = (i + 1) & m_mask;
        m_slots[i] = {hash, patient};
    }
    void grow()
    {
        std::vector<Slot> old(std::max<size_t>(64, m_slots.size() * 2));
        old.swap(m_slots);
        m_mask = m_slots.size() - 1;
        for (const Slot &slot : old) {
            if (slot.patient != kNone)
                place(slot.hash, slot.patient);
        }
    }

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    size_t m_count = 0;
};

class Report
{
public:
    explicit Report(ImportReport *report) : m_report(report) {}
    void add(qint64 line, QStringView text, const QString &reason, bool duplicate)
    {
        if (m_report->lines.size() >= kMaxReportLines) {
            ++m_report->notListed;
            return;
        }
        constexpr qsizetype kShown = 300;
        QString shown = text.left(kShown).toString();
        if (text.size() > kShown)
            shown += QStringLiteral("…");
        m_report->lines.append({line, shown, reason, duplicate});
    }

private:
    ImportReport *m_report;
};

QString csvField(const QString &text)
{
    bool quote = text.isEmpty() ? false : (text.front().isSpace() || text.back().isSpace());
    for (QChar c : text) {
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            quote = true;
            break;
        }
    }
    if (!quote)
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The text of a duplicate is known only once all lines are grouped: the lines are read again
// for it, which costs time only when there are duplicates.
void fillDuplicateTexts(LineSource &source, ImportReport *report)
{
    if (!source.rewind())
        return;
    auto wanted = report->lines.begin();
    const auto skipKnown = [&] {
        while (wanted != report->lines.end() && !wanted->duplicate)
            ++wanted;
    };
    skipKnown();
    SourceLine line;
    QString reason;
    while (wanted != report->lines.end()) {
        const LineSource::Status status = source.next(&line, &reason);
        if (status == LineSource::Status::End || status == LineSource::Status::Failed)
            return;
        const qint64 number = line.record.line;
        while (wanted != report->lines.end() && wanted->line < number) {
            ++wanted;
            skipKnown();
        }
        if (wanted != report->lines.end() && wanted->line == number) {
            constexpr qsizetype kShown = 300;
            wanted->text = line.record.text.left(kShown).toString();
            ++wanted;
            skipKnown();
        }
    }
}

} // namespace

QString ImportReport::firstReasons(int count) const
{
    QStringList parts;
    for (const ReportLine &line : lines) {
        if (line.duplicate)
            continue;
        parts.append(QCoreApplication::translate("LabExport", "line %1: %2").arg(line.line).arg(line.reason));
        if (parts.size() >= count)
            break;
    }
    return parts.join(QStringLiteral("; "));
}

ImportResult importLines(LineSource &source, const ImportOptions &options, const ImportProgress &progress)
{
    ImportResult result;
    ImportReport &report = result.report;
    Report listed(&report);
    const QDate today = options.effectiveToday();
    const bool dated = options.dateColumn >= 0;
    const QLocale locale;

    PatientIndex patientIndex;
    QVector<QString> ids;
    std::deque<Entry> entries;
    LineNumbers lineNumbers;
    quint32 lastPatient = PatientIndex::kNone;
    bool headerSeen = !options.header;

    SourceLine line;
    QString reason;
    Measurement measurement;
    for (qint64 count = 0;; ++count) {
        if (count % 4096 == 0 && progress && !progress(source.percent() * kReadShare / 100)) {
            result.cancelled = true;
            result.error = QCoreApplication::translate("LabExport", "The import was cancelled.");
            return result;
        }
        const LineSource::Status status = source.next(&line, &reason);
        if (status == LineSource::Status::End)
            break;
        if (status == LineSource::Status::Failed) {
            result.error = source.errorString();
            return result;
        }
        const qint64 number = line.record.line;
        if (number < options.startLine)
            continue;
        if (!headerSeen) {
            headerSeen = true;
            if (status == LineSource::Status::Line) {
                for (QStringView field : line.record.fields)
                    result.header.append(field.trimmed().toString());
                continue;
            }
        }
        ++report.dataLines;
        if (status == LineSource::Status::Fault) {
            ++report.leftOut;
            listed.add(number, line.record.text, reason, false);
            continue;
        }
        const LineVerdict verdict = readMeasurement(line, options, today, &measurement);
        if (verdict.fault == LineFault::EmptyLine) {
            ++report.blankLines;
            continue;
        }
        if (verdict.fault != LineFault::None) {
            ++report.leftOut;
            listed.add(number, line.record.text, describeFault(verdict, line.record.fields, options, today), false);
            continue;
        }
        if (lastPatient == PatientIndex::kNone || measurement.id != QStringView(ids.at(int(lastPatient)))) {
            const size_t hash = qHash(measurement.id);
            lastPatient = patientIndex.find(measurement.id, hash, ids);
            if (lastPatient == PatientIndex::kNone) {
                lastPatient = quint32(ids.size());
                patientIndex.insert(hash, lastPatient);
                ids.append(measurement.id.toString());
            }
        }
        const qint32 day = dated ? qint32(measurement.date.toJulianDay() - kFirstDay) : 0;
        lineNumbers.add(entries.size(), number);
        entries.push_back({lastPatient, day, measurement.value});
    }
    report.invalidBytes = source.invalidBytes();
    report.measurements = qint64(entries.size());
    patientIndex = PatientIndex();

    // Counting sort by patient keeps the order of the file within each patient; a stable sort by
    // day then keeps it among values of the same day.
    const quint32 patients = quint32(ids.size());
    std::vector<quint32> offsets(size_t(patients) + 1, 0);
    for (const Entry &entry : entries)
        ++offsets[entry.patient + 1];
    for (quint32 p = 0; p < patients; ++p)
        offsets[p + 1] += offsets[p];
    std::vector<quint32> order(entries.size());
    {
        std::vector<quint32> next(offsets.begin(), offsets.end() - 1);
        for (size_t i = 0; i < entries.size(); ++i)
            order[next[entries[i].patient]++] = quint32(i);
    }

    result.records.resize(int(patients));
    for (quint32 p = 0; p < patients; ++p) {
        if (p % 4096 == 0 && progress && !progress(kReadShare + int(qint64(p) * (100 - kReadShare) / patients))) {
            result.cancelled = true;
            result.error = QCoreApplication::translate("LabExport", "The import was cancelled.");
            result.records.clear();
            return result;
        }
        const auto first = order.begin() + offsets[p];
        const auto last = order.begin() + offsets[p + 1];
        const auto byDay = [&entries](quint32 a, quint32 b) { return entries[a].day < entries[b].day; };
        if (dated && !std::is_sorted(first, last, byDay))
            std::stable_sort(first, last, byDay);

        PatientRecord &record = result.records[int(p)];
        record.id = ids.at(int(p));
        record.idealKvadrant = -1;
        record.values.reserve(int(last - first));
        if (dated)
            record.dates.reserve(int(last - first));
        for (auto group = first; group != last;) {
            auto end = group + 1;
            while (dated && end != last && entries[*end].day == entries[*group].day)
                ++end;
            const Entry &head = entries[*group];
            const QDate date = dated ? QDate::fromJulianDay(head.day + kFirstDay) : QDate();
            if (end - group > 1 && options.sameDay == SameDay::Mean) {
                double sum = 0;
                for (auto it = group; it != end; ++it)
                    sum += entries[*it].value;
                const double mean = sum / double(end - group);
                record.values.append(mean);
                record.dates.append(date);
                for (auto it = group + 1; it != end; ++it) {
                    ++report.duplicates;
                    listed.add(lineNumbers.of(*it), QStringView(),
                               QCoreApplication::translate("LabExport", "Same day as line %1 (patient %2, %3): the day's value is the mean of its values, %4 mmol/mol.")
                                   .arg(lineNumbers.of(*group))
                                   .arg(record.id, locale.toString(date, QLocale::ShortFormat),
                                        locale.toString(mean, 'g', 6)),
                               true);
                }
            } else {
                for (auto it = group; it != end; ++it) {
                    record.values.append(entries[*it].value);
                    if (dated)
                        record.dates.append(date);
                    if (it != group) {
                        ++report.duplicates;
                        listed.add(lineNumbers.of(*it), QStringView(),
                                   QCoreApplication::translate("LabExport", "Same day as line %1 (patient %2, %3): both values are kept, in the order of the file.")
                                       .arg(lineNumbers.of(*group))
                                       .arg(record.id, locale.toString(date, QLocale::ShortFormat)),
                                   true);
                    }
                }
            }
            group = end;
        }
    }
    std::stable_sort(report.lines.begin(), report.lines.end(),
                     [](const ReportLine &a, const ReportLine &b) { return a.line < b.line; });
    if (report.duplicates > 0)
        fillDuplicateTexts(source, &report);
    if (progress && !progress(100)) {
        result.cancelled = true;
        result.error = QCoreApplication::translate("LabExport", "The import was cancelled.");
        result.records.clear();
        return result;
    }
    result.ok = true;
    return result;
}

ImportResult importTextFile(const QString &fileName, const ImportOptions &options, const ImportProgress &progress)
{
    ImportResult result;
    const QFileInfo info(fileName);
    QFile file(fileName);
    if (!info.exists()) {
        result.error = QCoreApplication::translate("LabExport", "The file does not exist.");
        return result;
    }
    if (info.isDir()) {
        result.error = QCoreApplication::translate("LabExport", "It is a folder, not a file.");
        return result;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QCoreApplication::translate("LabExport", "The file cannot be opened (%1).").arg(file.errorString());
        return result;
    }
    TextLineSource source(&file, options.encoding, options.separator);
    return importLines(source, options, progress);
}

QByteArray reportCsv(const ImportReport &report)
{
    QString text = QStringLiteral("line,text,reason\n");
    for (const ReportLine &line : report.lines)
        text += QString::number(line.line) + QLatin1Char(',') + csvField(line.text) + QLatin1Char(',')
            + csvField(line.reason) + QLatin1Char('\n');
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

} // namespace labexport
