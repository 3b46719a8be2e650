// Where the lines of an export come from: a text file split into fields, or the rows of a
// workbook, whose cells may already be numbers or dates.
#pragma once

#include "textreader.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <memory>

class QIODevice;

namespace labexport {

// What a workbook's cell held, beside its text.
struct CellValue
{
    enum Kind : quint8 { Text, Number, Date };
    Kind kind = Text;
    double number = 0;
    QDate date;
};

struct SourceLine
{
    TextRecord record;
    // One per field for a workbook; empty for text, whose fields are all text.
    QVector<CellValue> cells;

    CellValue cell(int column) const { return column >= 0 && column < cells.size() ? cells.at(column) : CellValue(); }
};

class LineSource
{
public:
    enum class Status { Line, Fault, End, Failed };

    virtual ~LineSource();
    // Fault: a line that cannot be split into fields; record.line and record.text name it and
    // *reason says why, for the report. Failed: reading stopped (errorString says why).
    virtual Status next(SourceLine *line, QString *reason) = 0;
    virtual int percent() const = 0;
    virtual QString errorString() const = 0;
    // Bytes that were not text in the chosen encoding.
    virtual qint64 invalidBytes() const { return 0; }
    // Starts again at the first line; false when the source cannot.
    virtual bool rewind() { return false; }
};

class TextLineSource final : public LineSource
{
public:
    TextLineSource(QIODevice *device, Encoding encoding, QChar separator);
    Status next(SourceLine *line, QString *reason) override;
    int percent() const override { return m_reader->percent(); }
    QString errorString() const override { return m_reader->errorString(); }
    qint64 invalidBytes() const override { return m_reader->invalidBytes(); }
    bool rewind() override;

private:
    QIODevice *m_device;
    Encoding m_encoding;
    QChar m_separator;
    std::unique_ptr<TextReader> m_reader;
};

// A few lines kept whole, for detection and the preview.
struct SampleLine
{
    qint64 line = 0;
    QStringList fields;
    QVector<CellValue> cells;
    // Why the line could not be split (too long, a quote never closed); empty when it could.
    QString fault;
    QString text;

    CellValue cell(int column) const { return column >= 0 && column < cells.size() ? cells.at(column) : CellValue(); }
};

// Reads up to maxLines lines (faults count as lines).
QVector<SampleLine> readSample(LineSource &source, int maxLines);

} // namespace labexport
