/*
 * Feeds a worksheet to the laboratory import one row at a time through the LineSource interface.
 * next() gives each row in two shapes: as text fields, also joined by tabs into one string, and as
 * typed cells that keep numbers and dates. The text lives in buffers of the object, so a line is
 * good only until the following call of next(). openExportWorkbook loads the document to read
 * from, and isLongForm runs the same reader over a small corner of a sheet to judge its layout.
 */
#include "longworkbook.h"

#include "detection.h"
#include "valuetext.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cmath>

namespace {

// 2^53: below it every whole number has a double of its own.
constexpr double kExactWholeLimit = 9007199254740992.0;

// Rows enough for isLongForm to see repeated IDs and a column of dates.
constexpr int kDetectionRows = 50;
constexpr int kDetectionColumns = 64;

// As the sheet shows a number: a hospital number 20000000 as its digits.
QString numberText(double value)
{
    // The size limit also keeps the cast to qint64 in range: 1e300 is whole too, but goes to
    // shortestText, as 2.5 does.
    if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < kExactWholeLimit)
        return QString::number(qint64(value));
    return xlsx::shortestText(value);
}

// Serial days of the years 1900 to 9999; outside them a "date" cell is a number after all.
bool isSerialDay(double value) { return std::isfinite(value) && value >= 1 && value < 2958466; }

} // namespace

WorkbookLines::WorkbookLines(std::shared_ptr<const xlsx::Document> document, int columns, int rows)
    : m_document(std::move(document))
{
    // A row count from the caller is taken as it stands, without asking the document.
    m_lastRow = rows > 0 ? rows : (m_document ? m_document->lastRow() : 0);
    const int last = columns > 0 ? columns : (m_document ? m_document->lastColumn() : 0);
    m_columns = std::min(last, kMaxExportColumns);
}

bool WorkbookLines::rewind()
{
    // m_row is the row handed out last, so 0 makes next() go on with row 1.
    m_row = 0;
    return true;
}

// The product is taken in 64 bits so that a large row number cannot overflow: row 30 of 120 gives
// 25. A source without rows counts as finished, which also avoids a division by zero.
int WorkbookLines::percent() const { return m_lastRow > 0 ? int(qint64(m_row) * 100 / m_lastRow) : 100; }

labexport::LineSource::Status WorkbookLines::next(labexport::SourceLine *line, QString *)
{
    if (!m_document || m_row >= m_lastRow)
        return Status::End;
    ++m_row;
    const bool date1904 = m_document->uses1904Dates();
    int used = 0;
    m_texts.resize(m_columns);
    // The previous call cut the caller's cells to the width of its row, so they are widened again
    // here.
    line->cells.resize(m_columns);
    for (int column = 1; column <= m_columns; ++column) {
        const QVariant cell = m_document->read(m_row, column);
        labexport::CellValue &value = line->cells[column - 1];
        // Clears what the row before left in this cell; a text cell then keeps the default kind.
        value = labexport::CellValue();
        QString &text = m_texts[column - 1];
        if (cell.userType() == QMetaType::Double) {
            const double number = cell.toDouble();
            // The cell's format alone does not make a date: a date cell that holds 0.5 or -3 fails
            // isSerialDay and goes out as a number.
            const QDate date = m_document->isDateCell(m_row, column) && isSerialDay(number)
                ? labexport::dateFromSerial(number, date1904)
                : QDate();
            if (date.isValid()) {
                value.kind = labexport::CellValue::Date;
                value.date = date;
                text = date.toString(Qt::ISODate);
            } else {
                value.kind = labexport::CellValue::Number;
                value.number = number;
                text = numberText(number);
            }
        } else {
            text = cell.toString();
        }
        // Remembers the last column with text. With only columns 1 and 3 filled, used ends at 3:
        // the gap stays as an empty field and the empty cells after it are cut.
        if (!text.isEmpty())
            used = column;
    }
    // The views point into m_texts, which the next row overwrites.
    line->record.line = m_row;
    line->record.fields.resize(std::max(used, 1));
    line->cells.resize(std::max(used, 1));
    m_line.clear();
    for (int i = 0; i < line->record.fields.size(); ++i) {
        line->record.fields[i] = QStringView(m_texts[i]);
        if (i > 0)
            m_line.append(QLatin1Char('\t'));
        m_line.append(m_texts[i]);
    }
    line->record.text = QStringView(m_line);
    return Status::Line;
}

std::shared_ptr<xlsx::Document> openExportWorkbook(const QString &fileName, const ProgressCallback &progress,
                                                   QString *error, bool *cancelled)
{
    auto document = std::make_shared<xlsx::Document>(fileName, progress, xlsx::Document::DateCells);
    // Set before the load is checked, so the caller learns of a stop whichever way the function
    // returns.
    if (cancelled)
        *cancelled = document->wasCancelled();
    if (!document->isLoaded()) {
        if (error)
            *error = QCoreApplication::translate("Workbook", "Cannot open “%1”. %2")
                         .arg(QFileInfo(fileName).fileName(), document->errorString());
        return nullptr;
    }
    return document;
}

bool isLongForm(const xlsx::Document &document)
{
    // The document is the caller's: a copy of the pointer that owns nothing.
    WorkbookLines lines(std::shared_ptr<const xlsx::Document>(&document, [](const xlsx::Document *) {}),
                        kDetectionColumns, kDetectionRows);
    return labexport::looksLikeLongForm(labexport::readSample(lines, kDetectionRows));
}
