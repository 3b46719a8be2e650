// The lines of a text export split into fields: CSV as spreadsheets and laboratory systems write
// it, with any of the usual separators, fields in double quotes holding separators, quotes ("")
// and line breaks, and LF, CR LF or CR line ends.
#pragma once

#include "encoding.h"

#include <QString>
#include <QStringView>
#include <QVector>

#include <vector>

class QIODevice;

namespace labexport {

// No export writes lines anywhere near this long; the bound keeps one hostile line, or a quote
// that never closes, from taking the memory of the whole file.
inline constexpr qsizetype kMaxLineLength = 65536;

struct TextRecord
{
    qint64 line = 0;  // the line (from 1) it starts on
    QStringView text; // as read, without its line end; for a fault its first characters
    // The fields, their quotes taken off; valid until the next read.
    QVector<QStringView> fields;
};

enum class RecordStatus {
    Record,
    TooLong,       // a line longer than the limit: skipped up to its end
    UnclosedQuote, // a quote opened on the line is not closed within the limit or the file: the
                   // line is skipped and reading goes on with the next
    End,
    ReadError,
};

// Reads a file (or any device) a piece at a time: the memory it takes is that of one piece and
// one line, whatever the size of the file.
class TextReader
{
public:
    // chunkBytes: how much is read from the device at a time.
    TextReader(QIODevice *device, Encoding encoding, QChar separator, qsizetype maxLineLength = kMaxLineLength,
               qint64 chunkBytes = 1 << 20);

    RecordStatus next(TextRecord *record);

    // How far the reading has come, 0 to 100 (0 throughout when the device has no size).
    int percent() const;
    qint64 invalidBytes() const { return m_decoder.invalidBytes(); }
    QString errorString() const { return m_error; }

private:
    enum class Scan { Complete, Incomplete, TooLong, Unclosed };
    Scan scan(qsizetype start, TextRecord *record, qsizetype *next, qint64 *lines);
    bool fill();
    // After a line too long: drops everything up to its end. False when the device failed.
    bool skipRestOfLine();

    QIODevice *m_device;
    TextDecoder m_decoder;
    char16_t m_separator;
    qsizetype m_maxLength;
    qint64 m_chunkBytes;
    QByteArray m_chunk;
    QString m_buffer;
    qsizetype m_pos = 0;
    qint64 m_line = 1;
    bool m_eof = false;
    bool m_failed = false;
    std::vector<char16_t> m_scratch;
    qsizetype m_scratchSize = 0;
    // The start of a line that could not be read, for the report.
    QString m_faultText;
    qint64 m_bytesRead = 0;
    qint64 m_size = 0;
    QString m_error;
};

// Splits one line of text with the rules above (for tests and single lines).
QVector<QString> splitLine(const QString &line, QChar separator);

} // namespace labexport
