/*
 * Splits decoded text into records of fields, with quoted fields that may hold separators and line
 * breaks, while reading the device piece by piece. next scans a record from m_pos; when the buffer
 * ends before the outcome is certain, fill appends more text and the record is scanned again from
 * its start. Position and line count move on only once a record or a fault is settled. The views
 * in a record point into the buffer, the scratch memory or the fault text, and hold only until the
 * next call.
 */
#include "textreader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QIODevice>

#include <algorithm>

namespace labexport {

namespace {

bool isLineEnd(char16_t c) { return c == '\n' || c == '\r'; }

} // namespace

// A piece has at least 1 byte, since fill takes a read of 0 bytes for the end of the file.
TextReader::TextReader(QIODevice *device, Encoding encoding, QChar separator, qsizetype maxLineLength,
                       qint64 chunkBytes)
    : m_device(device), m_decoder(encoding), m_separator(separator.unicode()), m_maxLength(maxLineLength),
      m_chunkBytes(std::max<qint64>(1, chunkBytes))
{
    // 0 means the size is unknown: percent then stays at 0 and fill asks for full pieces.
    m_size = device && !device->isSequential() ? device->size() : 0;
}

int TextReader::percent() const
{
    if (m_size <= 0)
        return 0;
    return int(std::min<qint64>(100, m_bytesRead * 100 / m_size));
}

// True means the state has changed, not that text was added: the read that finds the end sets
// m_eof and returns true, so that the caller scans once more knowing no text follows.
bool TextReader::fill()
{
    if (m_eof || m_failed)
        return false;
    // Dropping the used text moves the rest to the front, so views, data pointers and positions
    // taken before a fill are no longer valid.
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    // A small file needs no piece of the full size.
    const qint64 want = m_size > 0 ? std::clamp<qint64>(m_size - m_bytesRead + 1, 1, m_chunkBytes) : m_chunkBytes;
    if (m_chunk.size() < want)
        m_chunk = QByteArray(int(want), Qt::Uninitialized);
    const qint64 got = m_device ? m_device->read(m_chunk.data(), want) : 0;
    if (got < 0) {
        m_failed = true;
        m_error = QCoreApplication::translate("LabExport", "The file cannot be read (%1).").arg(m_device->errorString());
        return false;
    }
    m_bytesRead += got;
    // On a sequential device atEnd can mean only that nothing is waiting at the moment, so there
    // just an empty read counts as the end.
    const bool last = got == 0 || (m_device->atEnd() && !m_device->isSequential());
    m_decoder.decode(m_chunk.constData(), got, &m_buffer, last);
    if (last)
        m_eof = true;
    return true;
}

// Leaves m_pos and m_line alone and resets the record and *lines at the start, so it can be
// repeated after each fill. Incomplete is returned only before m_eof is set, which is what ends
// the loop in next.
TextReader::Scan TextReader::scan(qsizetype start, TextRecord *record, qsizetype *next, qint64 *lines)
{
    const char16_t *const data = reinterpret_cast<const char16_t *>(m_buffer.constData());
    const qsizetype size = m_buffer.size();
    // One past the longest line, so that the line end of a line of the longest length is seen.
    const qsizetype limit = std::min(size, start + m_maxLength + 1);
    record->fields.clear();
    m_scratchSize = 0;
    *lines = 0;
    const auto keep = [this](const char16_t *from, qsizetype count) {
        // The unquoted text of a line's fields is never longer than the line: sized once, on the
        // first quote that needs it, the views into it stay put.
        if (m_scratch.empty())
            m_scratch.resize(size_t(m_maxLength) + 16);
        std::copy(from, from + count, m_scratch.data() + m_scratchSize);
        m_scratchSize += count;
    };
    qsizetype i = start;
    for (;;) {
        // A quote is special only as the first character of a field; in a"b it is ordinary text.
        if (i < limit && data[i] == '"') {
            // Quoted: up to the quote that is not doubled; what follows it up to the separator is
            // kept too, as spreadsheets do with "ab"c.
            qsizetype j = i + 1;
            bool copied = false;
            const qsizetype scratchStart = m_scratchSize;
            qsizetype runStart = j;
            for (;;) {
                while (j < limit && data[j] != '"') {
                    // CR LF inside quotes counts once, at its LF. A CR at the end of the buffer
                    // may be counted too early, but then the scan is incomplete and counts afresh.
                    if (data[j] == '\n' || (data[j] == '\r' && (j + 1 >= size || data[j + 1] != '\n')))
                        ++*lines;
                    ++j;
                }
                if (j >= limit) {
                    if (limit == size && !m_eof)
                        return Scan::Incomplete;
                    return Scan::Unclosed;
                }
                // The quote may be the first of a doubled pair whose second half has not been read
                // yet.
                if (j + 1 >= size && !m_eof)
                    return Scan::Incomplete;
                if (j + 1 < size && data[j + 1] == '"') {
                    // Keeps the text with one of the two quotes and starts a new run after the
                    // second. For "a""b" the first run gives a" and the last one b, so the field
                    // is a"b.
                    keep(data + runStart, j + 1 - runStart);
                    copied = true;
                    j += 2;
                    runStart = j;
                    continue;
                }
                break;
            }
            const qsizetype closing = j;
            qsizetype k = closing + 1;
            while (k < limit && data[k] != m_separator && !isLineEnd(data[k]))
                ++k;
            // Only a field with doubled quotes or with text after the closing quote is pieced
            // together in the scratch memory: "ab"c becomes abc. Others stay views into the
            // buffer.
            if (copied || k > closing + 1) {
                keep(data + runStart, closing - runStart);
                keep(data + closing + 1, k - closing - 1);
                copied = true;
            }
            if (copied)
                record->fields.append(QStringView(m_scratch.data() + scratchStart, m_scratchSize - scratchStart));
            else
                record->fields.append(QStringView(data + i + 1, closing - i - 1));
            i = k;
        } else {
            qsizetype k = i;
            while (k < limit && data[k] != m_separator && !isLineEnd(data[k]))
                ++k;
            record->fields.append(QStringView(data + i, k - i));
            i = k;
        }
        // With a longest length of 5, a line of 5 characters has its line end at start + 5, still
        // below limit; a sixth character reaches limit and, with more text behind it, makes the
        // line too long.
        if (i >= limit) {
            if (limit == size && !m_eof)
                return Scan::Incomplete;
            if (limit < size)
                return Scan::TooLong;
            // The file ends without a line end.
            record->text = QStringView(data + start, i - start);
            *next = i;
            return Scan::Complete;
        }
        // The next round adds a field even if nothing follows, so "a;" gives two fields, the
        // second empty.
        if (data[i] == m_separator) {
            ++i;
            continue;
        }
        // A line end; CR LF is one.
        record->text = QStringView(data + start, i - start);
        if (data[i] == '\r') {
            // An LF may still follow in the next piece; taken alone, it would look like an extra
            // blank line.
            if (i + 1 >= size && !m_eof)
                return Scan::Incomplete;
            *next = i + 1 < size && data[i + 1] == '\n' ? i + 2 : i + 1;
        } else {
            *next = i + 1;
        }
        ++*lines;
        return Scan::Complete;
    }
}

// Moves past the next line end and counts one line. Reaching the end of the file is a success too;
// false means a failed read.
bool TextReader::skipRestOfLine()
{
    for (;;) {
        const char16_t *data = reinterpret_cast<const char16_t *>(m_buffer.constData());
        const qsizetype size = m_buffer.size();
        qsizetype i = m_pos;
        while (i < size && !isLineEnd(data[i]))
            ++i;
        if (i < size) {
            if (data[i] == '\r' && i + 1 >= size && !m_eof) {
                m_pos = i;
                if (!fill())
                    return !m_failed;
                continue;
            }
            m_pos = data[i] == '\r' && i + 1 < size && data[i + 1] == '\n' ? i + 2 : i + 1;
            ++m_line;
            return true;
        }
        // The text passed over is given up before each fill, so a very long line does not pile up
        // in the buffer.
        m_pos = size;
        if (!fill())
            return !m_failed;
    }
}

RecordStatus TextReader::next(TextRecord *record)
{
    for (;;) {
        if (m_failed)
            return RecordStatus::ReadError;
        if (m_pos >= m_buffer.size()) {
            if (m_eof)
                return RecordStatus::End;
            if (!fill())
                return m_failed ? RecordStatus::ReadError : RecordStatus::End;
            continue;
        }
        qsizetype next = 0;
        qint64 lines = 0;
        switch (scan(m_pos, record, &next, &lines)) {
        case Scan::Complete:
            record->line = m_line;
            m_line += lines;
            m_pos = next;
            return RecordStatus::Record;
        case Scan::Incomplete:
            if (!fill() && m_failed)
                return RecordStatus::ReadError;
            continue;
        case Scan::TooLong: {
            record->line = m_line;
            record->fields.clear();
            // The start of the line, kept apart: skipping the rest moves the buffer.
            m_faultText = m_buffer.mid(m_pos, 200);
            record->text = QStringView(m_faultText);
            if (!skipRestOfLine())
                return RecordStatus::ReadError;
            return RecordStatus::TooLong;
        }
        case Scan::Unclosed: {
            record->line = m_line;
            record->fields.clear();
            const char16_t *data = reinterpret_cast<const char16_t *>(m_buffer.constData());
            qsizetype end = m_pos;
            while (end < m_buffer.size() && !isLineEnd(data[end]) && end - m_pos < m_maxLength)
                ++end;
            if (end - m_pos >= m_maxLength) {
                // The first line alone is too long: skip it as such.
                m_faultText = m_buffer.mid(m_pos, 200);
                record->text = QStringView(m_faultText);
                if (!skipRestOfLine())
                    return RecordStatus::ReadError;
                return RecordStatus::TooLong;
            }
            m_faultText = m_buffer.mid(m_pos, std::min<qsizetype>(end - m_pos, 200));
            record->text = QStringView(m_faultText);
            // Reading goes on with the next line, where the quote is text like any other.
            m_pos = end;
            if (!skipRestOfLine())
                return RecordStatus::ReadError;
            return RecordStatus::UnclosedQuote;
        }
        }
    }
}

// Uses the same reader as a file, so quotes follow the same rules. Only the first record counts,
// and an empty or faulty line gives no fields.
QVector<QString> splitLine(const QString &line, QChar separator)
{
    QByteArray bytes = line.toUtf8();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TextReader reader(&buffer, Encoding::Utf8, separator);
    TextRecord record;
    QVector<QString> fields;
    if (reader.next(&record) == RecordStatus::Record) {
        for (QStringView field : record.fields)
            fields.append(field.toString());
    }
    return fields;
}

} // namespace labexport
