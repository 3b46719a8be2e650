/*
 * Feeds the lines of a text device to the import through a TextReader, and copies a short sample
 * out of any line source. The reader's outcomes become the four that all sources share; after a
 * fault the next call goes on with a later line, while End and Failed stop the sample. A line's
 * fields are views into the reader's memory, so whoever keeps them past the next call must copy
 * them, as readSample does.
 */
#include "linesource.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QLocale>

namespace labexport {

LineSource::~LineSource() = default;

TextLineSource::TextLineSource(QIODevice *device, Encoding encoding, QChar separator)
    : m_device(device), m_encoding(encoding), m_separator(separator),
      m_reader(std::make_unique<TextReader>(device, encoding, separator))
{
}

// A new reader is needed because the old one holds buffered text, a line count and its end state.
// Views from lines read earlier end with it.
bool TextLineSource::rewind()
{
    if (!m_device || m_device->isSequential() || !m_device->seek(0))
        return false;
    m_reader = std::make_unique<TextReader>(m_device, m_encoding, m_separator);
    return true;
}

LineSource::Status TextLineSource::next(SourceLine *line, QString *reason)
{
    switch (m_reader->next(&line->record)) {
    case RecordStatus::Record:
        return Status::Line;
    case RecordStatus::TooLong:
        *reason = QCoreApplication::translate("LabExport", "The line is longer than %1 characters, far beyond what an export holds.")
                      .arg(QLocale().toString(qlonglong(kMaxLineLength)));
        return Status::Fault;
    case RecordStatus::UnclosedQuote:
        *reason = QCoreApplication::translate("LabExport", "A quote (\") opens a field on this line and is never closed.");
        return Status::Fault;
    case RecordStatus::End:
        return Status::End;
    case RecordStatus::ReadError:
        return Status::Failed;
    }
    return Status::Failed;
}

// The lines read are used up: an import from the same source has to rewind first.
QVector<SampleLine> readSample(LineSource &source, int maxLines)
{
    QVector<SampleLine> sample;
    SourceLine line;
    QString reason;
    while (sample.size() < maxLines) {
        const LineSource::Status status = source.next(&line, &reason);
        if (status == LineSource::Status::End || status == LineSource::Status::Failed)
            break;
        SampleLine kept;
        kept.line = line.record.line;
        kept.text = line.record.text.toString();
        if (status == LineSource::Status::Fault) {
            kept.fault = reason;
        } else {
            for (QStringView field : line.record.fields)
                kept.fields.append(field.toString());
            kept.cells = line.cells;
        }
        sample.append(kept);
    }
    return sample;
}

} // namespace labexport
