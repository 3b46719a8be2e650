/*
 * Turns patient scores into CSV text, either one line per patient or one line per patient and
 * combination. Both writers build their text in a BlockWriter, which hands a block to the sink
 * when it is full and the remainder when finish is called. IDs go through putId because they may
 * need quoting and encoding; numbers, dates and verdicts are ASCII and are formatted straight into
 * reserved room. A sink failure is remembered by the BlockWriter, checked after each patient, and
 * ends the writing with false.
 */
#include "scorescsv.h"

#include "quadrant.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Lines are gathered into one large block and handed on only when it is full: a registry of a
// million patients must not cost a million writes.
class BlockWriter
{
public:
    explicit BlockWriter(const CsvSink &sink) : m_sink(sink), m_block(kBlockSize) {}

    // Room for at least `size` more bytes (size at most kBlockSize).
    char *reserve(std::size_t size)
    {
        // A flush frees the whole block, which is why a request must not exceed kBlockSize. The
        // pointer returned holds until the next put, reserve or finish, and what is written there
        // counts only once commit is given its end.
        if (m_block.size() - m_used < size)
            flush();
        return m_block.data() + m_used;
    }
    void commit(const char *end) { m_used = static_cast<std::size_t>(end - m_block.data()); }

    void put(char c)
    {
        if (m_used == m_block.size())
            flush();
        m_block[m_used++] = c;
    }
    void put(const char *text, std::size_t size)
    {
        // Text longer than the free room is split across blocks, so there is no size limit here as
        // there is for reserve.
        while (size > 0) {
            if (m_used == m_block.size())
                flush();
            const std::size_t chunk = std::min(size, m_block.size() - m_used);
            std::memcpy(m_block.data() + m_used, text, chunk);
            m_used += chunk;
            text += chunk;
            size -= chunk;
        }
    }

    bool ok() const { return m_ok; }
    // Must be the last call: nothing is handed on at destruction, so without it the text since the
    // last flush would be lost.
    bool finish()
    {
        flush();
        return m_ok;
    }

    static constexpr std::size_t kBlockSize = 1 << 20;

private:
    void flush()
    {
        if (m_ok && m_used > 0)
            m_ok = m_sink(m_block.data(), m_used);
        // The block is emptied even after a failure, so a caller may finish its line without
        // running past the end. Once the sink has returned false it is not called again.
        m_used = 0;
    }

    // Held by reference, so the sink must outlive the writer.
    const CsvSink &m_sink;
    std::vector<char> m_block;
    std::size_t m_used = 0;
    bool m_ok = true;
};

bool needsQuotes(const QString &text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == ',' || u == '"' || u == '\r' || u == '\n')
            return true;
    }
    return false;
}

// UTF-16 to UTF-8 straight into the block, without a temporary string per line. An unpaired
// surrogate cannot be encoded and becomes U+FFFD, as QString::toUtf8 would make it.
void putUtf8(BlockWriter &out, const QString &text, bool doubleQuotes)
{
    const QChar *p = text.constData();
    const QChar *const end = p + text.size();
    while (p < end) {
        char32_t u = p->unicode();
        ++p;
        if (u < 0x80) {
            if (doubleQuotes && u == '"')
                out.put('"');
            out.put(static_cast<char>(u));
            continue;
        }
        if (u >= 0xD800 && u <= 0xDBFF && p < end && p->unicode() >= 0xDC00 &&
            p->unicode() <= 0xDFFF) {
            // Each half of the pair carries ten bits. For D83D DE00 this gives 0x10000 + (0x3D <<
            // 10) + 0x200 = 0x1F600, and the second half is skipped so that it is not read again
            // as an unpaired one.
            u = 0x10000 + ((u - 0xD800) << 10) + (p->unicode() - 0xDC00);
            ++p;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            u = 0xFFFD;
        }
        // Four bytes is the longest UTF-8 sequence, so a multi-byte character is never split
        // between two blocks.
        char *w = out.reserve(4);
        if (u < 0x800) {
            *w++ = static_cast<char>(0xC0 | (u >> 6));
            *w++ = static_cast<char>(0x80 | (u & 0x3F));
        } else if (u < 0x10000) {
            *w++ = static_cast<char>(0xE0 | (u >> 12));
            *w++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            *w++ = static_cast<char>(0x80 | (u & 0x3F));
        } else {
            *w++ = static_cast<char>(0xF0 | (u >> 18));
            *w++ = static_cast<char>(0x80 | ((u >> 12) & 0x3F));
            *w++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            *w++ = static_cast<char>(0x80 | (u & 0x3F));
        }
        out.commit(w);
    }
}

// Quotes only where the text would otherwise break the line apart, doubling the quotes inside: a"b
// becomes "a""b", while a plain or empty ID is written as it is.
void putId(BlockWriter &out, const QString &id)
{
    if (!needsQuotes(id)) {
        putUtf8(out, id, false);
        return;
    }
    out.put('"');
    putUtf8(out, id, true);
    out.put('"');
}

std::size_t methodIndex(quint64 method) { return method < 3 ? static_cast<std::size_t>(method) : 0; }

// yyyy-mm-dd, or nothing for a null date. Needs 11 bytes of room for years 0 to 9999; a date outside
// them (no laboratory's) is left out rather than written in another form.
char *formatCsvDate(char *out, const QDate &date)
{
    if (!date.isValid() || date.year() < 0 || date.year() > 9999)
        return out;
    const auto digits = [&out](int value, int count) {
        // Filled from the last digit back, which pads with zeros on the left: month 3 with count 2
        // gives 03.
        for (int i = count - 1; i >= 0; --i) {
            out[i] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
        out += count;
    };
    digits(date.year(), 4);
    *out++ = '-';
    digits(date.month(), 2);
    *out++ = '-';
    digits(date.day(), 2);
    return out;
}

} // namespace

std::array<char, 3> verdictOf(const PatientScores &patient, const PatientScores &centre,
                              quint64 convergenceMethod, quint64 varianceMethod)
{
    const std::size_t m = methodIndex(convergenceMethod);
    const std::size_t v = methodIndex(varianceMethod);
    // When a comparison with NaN is false, the first half falls to W and the second to B, because
    // the two tests run in opposite directions. The result has no terminating NUL and must be
    // copied by its size.
    return {isBetter(patient.convergence[m], centre.convergence[m]) ? 'B' : 'W', '/',
            isWorse(patient.variability[v], centre.variability[v]) ? 'W' : 'B'};
}

// std::to_chars ignores the locale, so the decimal sign is always a point and can't be mistaken
// for the field separator. No NUL is written after the text.
char *formatCsvDouble(char *out, double value)
{
    // to_chars would write "-nan" for a NaN with its sign bit set; a NaN has no sign worth keeping.
    if (std::isnan(value)) {
        std::memcpy(out, "nan", 3);
        return out + 3;
    }
    // The shortest round-trip text of a double is at most 24 characters, so 32 bytes always suffice.
    return std::to_chars(out, out + 32, value).ptr;
}

bool writeScoresCsv(const QVector<PatientScores> &scores, const PatientScores &centre,
                    quint64 convergenceMethod, quint64 varianceMethod, const CsvSink &sink,
                    const QVector<VisitMeasures> *extended, bool dateColumns)
{
    BlockWriter out(sink);
    const bool withDates = extended && dateColumns;
    if (extended) {
        // Taking 2 off drops the terminating NUL and the header's own line end, so that further
        // columns can follow on the same line; the plain header below drops only the NUL.
        out.put(kScoresCsvHeader, sizeof(kScoresCsvHeader) - 2);
        out.put(kScoresCsvExtendedColumns, sizeof(kScoresCsvExtendedColumns) - 1);
        if (withDates)
            out.put(kScoresCsvDateColumns, sizeof(kScoresCsvDateColumns) - 1);
        out.put('\n');
    } else {
        out.put(kScoresCsvHeader, sizeof(kScoresCsvHeader) - 1);
    }
    for (int p = 0; p < scores.size(); ++p) {
        const PatientScores &patient = scores.at(p);
        putId(out, patient.id);
        // Room for the longest line after the ID, taken once so that the formatting below needs no
        // checks: comma and verdict, six scores of a comma and 32 bytes each, the count, six
        // measures, two dates, four measures on the dates, and the line end. A new column must be
        // added to this sum.
        char *w = out.reserve(4 + 6 * 33 + 24 + 6 * 33 + 2 * 12 + 4 * 33 + 1);
        *w++ = ',';
        // A patient with too few visits is not classified: its verdict is left empty.
        if (patient.classified) {
            const std::array<char, 3> verdict = verdictOf(patient, centre, convergenceMethod, varianceMethod);
            std::memcpy(w, verdict.data(), verdict.size());
            w += verdict.size();
        }
        for (double value : patient.convergence) {
            *w++ = ',';
            w = formatCsvDouble(w, value);
        }
        for (double value : patient.variability) {
            *w++ = ',';
            w = formatCsvDouble(w, value);
        }
        if (extended) {
            // A list shorter than scores gives default measures for the patients past its end, so
            // each line keeps its full number of columns.
            const VisitMeasures visits = p < extended->size() ? extended->at(p) : VisitMeasures{};
            *w++ = ',';
            w = std::to_chars(w, w + 21, visits.count).ptr;
            for (double value : {visits.mean, visits.sampleSd, visits.cvPercent, visits.adjustedSd,
                                 visits.hvsPercent, visits.arv}) {
                *w++ = ',';
                w = formatCsvDouble(w, value);
            }
            if (withDates) {
                *w++ = ',';
                w = formatCsvDate(w, visits.firstVisit);
                *w++ = ',';
                w = formatCsvDate(w, visits.lastVisit);
                for (double value : {visits.timeWeightedArv, visits.intervalMeanDays, visits.intervalSdDays,
                                     visits.visitsPerYear}) {
                    *w++ = ',';
                    w = formatCsvDouble(w, value);
                }
            }
        }
        *w++ = '\n';
        out.commit(w);
        // Checked once per patient, since the sink is called only when a block fills; a failure in
        // the last block shows up in finish.
        if (!out.ok())
            return false;
    }
    return out.finish();
}

bool writeQuadrantsCsv(const QVector<PatientScores> &scores, const PatientScores &centre, const CsvSink &sink)
{
    BlockWriter out(sink);
    out.put(kQuadrantsCsvHeader, sizeof(kQuadrantsCsvHeader) - 1);
    for (const PatientScores &patient : scores) {
        for (int c = 0; c < kCombinationCount; ++c) {
            putId(out, patient.id);
            // The rest of the line takes at most 9 bytes. Combination 7, for example, splits into
            // 7 / 3 = 2 and 7 % 3 = 1 and starts with ",7,2,1,". One character per number is
            // enough only while combinations stay below 10.
            char *w = out.reserve(16);
            *w++ = ',';
            *w++ = char('0' + c);
            *w++ = ',';
            *w++ = char('0' + c / 3);
            *w++ = ',';
            *w++ = char('0' + c % 3);
            *w++ = ',';
            const quint32 quadrant = combinationQuadrant(patient, centre, c);
            // Any other value leaves the field empty, but the line is still written, so each
            // patient has the same number of lines.
            if (quadrant >= 1 && quadrant <= 4)
                *w++ = char('0' + quadrant);
            *w++ = '\n';
            out.commit(w);
        }
        if (!out.ok())
            return false;
    }
    return out.finish();
}
