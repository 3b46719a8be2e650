#include "outputdocument.h"

#include "celltext.h"
#include "replacementfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <xlsxwriter.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstring>
#include <vector>

#include <locale.h>

namespace xlsx {

namespace {

// libxlsxwriter draws a chart this size at scale 1.
constexpr double kDefaultChartWidth = 480.0;
constexpr double kDefaultChartHeight = 288.0;

// strerror() answers in the encoding of the locale, hence the conversion from the local 8-bit
// encoding.
QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// libxlsxwriter writes numbers with printf, which follows LC_NUMERIC: under a locale with a
// decimal comma (Czech, say) a value would reach the sheet as 52,4, which no spreadsheet program
// reads as a number. Calls into it that may write cells run with the C locale on this thread.
class CNumbers
{
public:
    CNumbers()
    {
        // Created on first use and kept for the whole process, so a write costs only two calls to
        // uselocale().
        static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
        if (c)
            m_previous = uselocale(c);
    }
    // Puts back the locale the thread had, so an object of this class must be destroyed on the
    // thread that made it.
    ~CNumbers()
    {
        if (m_previous)
            uselocale(m_previous);
    }
    CNumbers(const CNumbers &) = delete;
    CNumbers &operator=(const CNumbers &) = delete;

private:
    // Null means that no switch took place, and there is nothing to restore.
    locale_t m_previous = locale_t(nullptr);
};

QString libraryError(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

// Errors of libxlsxwriter behind which the C library's errno tells the real cause.
bool isFileError(lxw_error error)
{
    // Creating, reading and zipping files go through the system; for the other errors errno would
    // hold an unrelated value.
    switch (error) {
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        return true;
    default:
        return false;
    }
}

bool validCell(int row, int column)
{
    return row >= 1 && row <= OutputDocument::kMaxRows && column >= 1 && column <= OutputDocument::kMaxColumns;
}

// Both corners must lie inside the sheet and be in order. A single cell, with equal corners, is a
// valid range.
bool validRange(const CellRange &range)
{
    return validCell(range.firstRow, range.firstColumn) && validCell(range.lastRow, range.lastColumn)
           && range.firstRow <= range.lastRow && range.firstColumn <= range.lastColumn;
}

// The day number of a date in the 1900 date system, which counts 1900-02-29 as a day (a fault
// kept from an old spreadsheet program): day 1 is 1900-01-01, day 61 is 1900-03-01. -1 before 1900.
qint64 serialDay(const QDate &date)
{
    static const QDate kFirstDay(1900, 1, 1);
    static const QDate kAfterFalseLeapDay(1900, 3, 1);
    if (date < kFirstDay)
        return -1;
    // 1900-02-28 lies 58 days after the first day and gets 59. 1900-03-01 lies 59 days after it,
    // which makes 60, and the false leap day lifts it to 61.
    const qint64 days = kFirstDay.daysTo(date) + 1;
    return date < kAfterFalseLeapDay ? days : days + 1;
}

// The name a user knows, for messages. Column letters have no zero, hence the c - 1: column 28
// gives 27 % 26 = 1, a B, then 27 / 26 = 1, an A in front of it, so AB. Column 26 gives Z and
// stops.
QString cellName(int row, int column)
{
    QString letters;
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar('A' + (c - 1) % 26));
    return letters + QString::number(row);
}

} // namespace

// A sheet as callers hold it, by pointer. The worksheet belongs to the library's workbook and goes
// with it, while utf8Name is kept for the chart calls, which want the name in that form.
class Sheet
{
public:
    QString name;
    QByteArray utf8Name;
    lxw_worksheet *worksheet = nullptr;
};

// The state that the document shares with its charts. workbook is null before a successful open
// and again once it has been closed or discarded.
struct OutputDocument::Private
{
    QString fileName; // as the caller gave it, for messages
    std::unique_ptr<ReplacementFile> file;
    lxw_workbook *workbook = nullptr;
    // Held by pointer so that a Sheet keeps its address as the list grows: current, the charts'
    // hosts and the callers of sheet() all refer to it.
    std::vector<std::unique_ptr<Sheet>> sheets;
    Sheet *current = nullptr;
    // Owned here and deleted in the destructor; callers only borrow the pointers.
    std::vector<Chart *> charts;
    lxw_format *dateFormat = nullptr; // made on the first date cell, owned by the workbook
    QString error;
    bool failed = false;
    bool finished = false;

    // Records the first failure and ignores later ones, which tend to follow from it. The result
    // is false in either case, so a caller can report and leave with "return fail(...)".
    bool fail(const QString &reason)
    {
        if (!failed) {
            failed = true;
            error = fileName.isEmpty()
                        ? QCoreApplication::translate("Workbook", "Could not save the workbook: %1").arg(reason)
                        : QCoreApplication::translate("Workbook", "Could not save \"%1\": %2")
                              .arg(QDir::toNativeSeparators(fileName), reason);
        }
        return false;
    }

    // Adds the cell and sheet to the reason. It is safe to call without a current sheet, which
    // then shows an empty name.
    bool failCell(int row, int column, const QString &reason)
    {
        return fail(QCoreApplication::translate("Workbook", "cell %1 of sheet \"%2\": %3")
                        .arg(cellName(row, column), current ? current->name : QString(), reason));
    }

    // The gate for calls that touch the current sheet. After a failure or a save it says false
    // without a new message, so the first reason survives; a missing sheet or a cell out of range
    // is itself a failure.
    bool checkCell(int row, int column)
    {
        if (failed || finished)
            return false;
        if (!current)
            return fail(QCoreApplication::translate("Workbook", "a cell was written before any sheet was added."));
        if (!validCell(row, column))
            return fail(QCoreApplication::translate(
                            "Workbook", "the cell in row %1, column %2 lies outside a sheet, which holds %3 rows "
                                        "and %4 columns.")
                            .arg(row)
                            .arg(column)
                            .arg(kMaxRows)
                            .arg(kMaxColumns));
        return true;
    }

    bool checkWrite(lxw_error result, int row, int column)
    {
        if (result == LXW_NO_ERROR)
            return true;
        // checkCell() has already ruled out cells outside the sheet, so in this streaming mode the
        // code is left to mean a row that has been written out.
        if (result == LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE)
            return failCell(row, column,
                            QCoreApplication::translate("Workbook",
                                                        "the cell lies above a row already written (sheets are written "
                                                        "top to bottom)."));
        return failCell(row, column, libraryError(result));
    }

    bool writeNumber(int row, int column, double value)
    {
        if (!checkCell(row, column))
            return false;
        // A cell cannot hold infinity or NaN as a number, so it stays empty and the call counts as
        // a success. The position was checked first, so a bad one is still reported.
        if (!std::isfinite(value))
            return true;
        const CNumbers numbers;
        return checkWrite(
            worksheet_write_number(current->worksheet, lxw_row_t(row - 1), lxw_col_t(column - 1), value, nullptr), row,
            column);
    }

    void discardWorkbook();
    bool placeCharts();
};

// What insertChart() was told, kept until placeCharts() needs it. The position is in the caller's
// counting from 1.
struct Chart::Private
{
    OutputDocument::Private *document = nullptr;
    Sheet *host = nullptr;
    int row = 0;
    int column = 0;
    QSize size;
    ChartType type = ChartType::Scatter;
    // Made by the first addSeries() and owned by the workbook, so it must not be used once the
    // workbook is gone. Null marks a chart without data.
    lxw_chart *chart = nullptr;
    int seriesCount = 0;
};

Chart::Chart(Private *data) : d(data) {}

// Frees only this object's own record and leaves the library's chart alone, so it may run after
// the workbook has been freed.
Chart::~Chart()
{
    delete d;
}

bool Chart::setChartType(ChartType type)
{
    if (d->document->failed || d->document->finished)
        return false;
    // The library's chart is made with its type, so the type is fixed from the first series on.
    // Setting the same type again is allowed.
    if (d->chart && type != d->type)
        return d->document->fail(
            QCoreApplication::translate("Workbook", "the type of a chart cannot change once it has data."));
    d->type = type;
    return true;
}

int Chart::seriesCount() const
{
    return d->seriesCount;
}

// Adds one series whose values, x values and optional name all lie on the given sheet. Everything
// that can be checked is checked before the library is called, and a failure fails the whole
// document.
bool Chart::addSeries(const CellRange &values, const Sheet *sheet, const CellRange &xValues,
                      const CellRange &name)
{
    OutputDocument::Private *doc = d->document;
    if (doc->failed || doc->finished)
        return false;
    // The pointer is only compared, not followed, until it is found in the list. Null, as sheet()
    // returns for an unknown name, therefore ends in the message below.
    bool known = false;
    for (const auto &s : doc->sheets)
        known = known || s.get() == sheet;
    if (!known)
        return doc->fail(QCoreApplication::translate(
            "Workbook", "a chart series refers to a sheet that is not part of the workbook."));
    // A name range that starts at row 0 and column 0 means the series has no name; it would not
    // pass validRange().
    const bool named = name.firstRow != 0 || name.firstColumn != 0;
    if (!validRange(values) || !validRange(xValues) || (named && !validRange(name)))
        return doc->fail(QCoreApplication::translate(
            "Workbook", "a chart series needs a range of at least one cell inside the sheet."));
    if (d->seriesCount >= kMaxSeries)
        return doc->fail(QCoreApplication::translate("Workbook", "a chart holds at most %1 series.").arg(kMaxSeries));
    // Creating the chart only now means that one without series never reaches the workbook, and
    // placeCharts() skips it.
    if (!d->chart) {
        d->chart = workbook_add_chart(doc->workbook, LXW_CHART_SCATTER);
        if (!d->chart)
            return doc->fail(QCoreApplication::translate("Workbook", "the chart could not be created."));
    }
    // The series starts without formulas; the setters below supply the ranges as numbers. Rows 2
    // to 11 of column 1 are passed as rows 1 to 10 of column 0.
    lxw_chart_series *series = chart_add_series(d->chart, nullptr, nullptr);
    if (!series)
        return doc->fail(QCoreApplication::translate("Workbook", "a chart series could not be added."));
    const char *sheetName = sheet->utf8Name.constData();
    chart_series_set_categories(series, sheetName, lxw_row_t(xValues.firstRow - 1), lxw_col_t(xValues.firstColumn - 1),
                                lxw_row_t(xValues.lastRow - 1), lxw_col_t(xValues.lastColumn - 1));
    chart_series_set_values(series, sheetName, lxw_row_t(values.firstRow - 1), lxw_col_t(values.firstColumn - 1),
                            lxw_row_t(values.lastRow - 1), lxw_col_t(values.lastColumn - 1));
    if (named)
        chart_series_set_name_range(series, sheetName, lxw_row_t(name.firstRow - 1), lxw_col_t(name.firstColumn - 1));
    // The setters report nothing; an unset sheet name is how a failed one shows.
    if (!series->categories || !series->categories->sheetname || !series->values || !series->values->sheetname
        || (named && (!series->title.range || !series->title.range->sheetname)))
        return doc->fail(QCoreApplication::translate("Workbook", "a chart series could not be added."));
    // Counted only once the series is complete, so seriesCount() leaves out a failed one.
    ++d->seriesCount;
    return true;
}

// Abandons a workbook that was not handed to workbook_close(). It does nothing when there is none,
// which makes it right for the destructor in every state.
void OutputDocument::Private::discardWorkbook()
{
    if (!workbook)
        return;
    // lxw_workbook_free() leaves the streamed rows' temporary files open: close them here, or each
    // abandoned save would keep its disk space until the process ends.
    for (const auto &sheet : sheets) {
        if (sheet->worksheet && sheet->worksheet->optimize_tmpfile) {
            std::fclose(sheet->worksheet->optimize_tmpfile);
            // Both fields can point to the same stream. They are cleared so that the library is
            // not left with a pointer to a closed one when it frees the sheet.
            if (sheet->worksheet->file == sheet->worksheet->optimize_tmpfile)
                sheet->worksheet->file = nullptr;
            sheet->worksheet->optimize_tmpfile = nullptr;
        }
    }
    lxw_workbook_free(workbook);
    workbook = nullptr;
}

// Runs from save() and not from insertChart(), so that series may be added to a chart at any time
// until then.
bool OutputDocument::Private::placeCharts()
{
    for (Chart *chart : charts) {
        Chart::Private *c = chart->d;
        if (!c->chart)
            continue;
        lxw_chart_options options;
        // The remaining options stay at zero, which the library takes as not set.
        std::memset(&options, 0, sizeof options);
        // The library takes a scale, not a size: 960 by 432 pixels becomes 2.0 by 1.5.
        options.x_scale = c->size.width() / kDefaultChartWidth;
        options.y_scale = c->size.height() / kDefaultChartHeight;
        const lxw_error result = worksheet_insert_chart_opt(c->host->worksheet, lxw_row_t(c->row - 1),
                                                            lxw_col_t(c->column - 1), c->chart, &options);
        if (result != LXW_NO_ERROR)
            return fail(QCoreApplication::translate("Workbook", "the chart on sheet \"%1\" could not be placed: %2")
                            .arg(c->host->name, libraryError(result)));
    }
    return true;
}

// A failure here leaves workbook null and failed set. The other methods test failed before they
// touch the workbook, so the object can still be used and asked for its error.
OutputDocument::OutputDocument(const QString &fileName) : d(new Private)
{
    d->fileName = fileName;
    if (fileName.isEmpty()) {
        d->fail(QCoreApplication::translate("Workbook", "no file name was given."));
        return;
    }
    d->file = std::make_unique<ReplacementFile>(fileName);
    QString reason;
    if (!d->file->open(&reason)) {
        d->fail(reason);
        return;
    }

    const QByteArray output = d->file->reachableName();
    lxw_workbook_options options;
    std::memset(&options, 0, sizeof options);
    // Finished rows go to a temporary file instead of staying in memory. The price is that a row
    // cannot be written once a later one has begun.
    options.constant_memory = LXW_TRUE;
    // Lets parts of the zip archive grow beyond 4 GB.
    options.use_zip64 = LXW_TRUE;
    d->workbook = workbook_new_opt(output.constData(), &options);
    if (!d->workbook)
        d->fail(libraryError(LXW_ERROR_MEMORY_MALLOC_FAILED));
}

// Ends an unsaved workbook before its output file is released, then deletes the charts. The
// pointers from insertChart() and sheet() end here.
OutputDocument::~OutputDocument()
{
    d->discardWorkbook();
    d->file.reset();
    for (Chart *chart : d->charts)
        delete chart;
}

bool OutputDocument::addSheet(const QString &name)
{
    if (d->failed || d->finished)
        return false;
    const CNumbers numbers;
    const QByteArray utf8 = name.toUtf8();
    // Asked first because workbook_add_worksheet() only returns null, while this gives the reason:
    // a name too long, already used or with a character that is not allowed.
    const lxw_error valid = workbook_validate_sheet_name(d->workbook, utf8.constData());
    if (valid != LXW_NO_ERROR)
        return d->fail(QCoreApplication::translate("Workbook", "sheet \"%1\": %2").arg(name, libraryError(valid)));
    lxw_worksheet *worksheet = workbook_add_worksheet(d->workbook, utf8.constData());
    // The name has passed, so the temporary file that each streamed sheet needs is the likely
    // cause, and the message gives that.
    if (!worksheet)
        return d->fail(QCoreApplication::translate("Workbook", "sheet \"%1\" could not be added (%2).")
                           .arg(name, libraryError(LXW_ERROR_CREATING_TMPFILE)));
    auto sheet = std::make_unique<Sheet>();
    sheet->name = name;
    sheet->utf8Name = utf8;
    sheet->worksheet = worksheet;
    // Taken before the move, which hands over ownership but leaves the Sheet where it is. From
    // here on, writes go to this sheet, and there is no way back to an earlier one.
    d->current = sheet.get();
    d->sheets.push_back(std::move(sheet));
    return true;
}

// Writes a text cell. Empty text leaves the cell empty and succeeds, and a text longer than the
// library accepts comes back as its error and fails the document.
bool OutputDocument::write(int row, int column, const QString &text)
{
    if (!d->checkCell(row, column))
        return false;
    if (text.isEmpty())
        return true;
    // libxlsxwriter writes what XML cannot carry (U+FFFF, say) as it stands: escape it first.
    const QByteArray utf8 = cellTextUtf8(text);
    const CNumbers numbers;
    return d->checkWrite(worksheet_write_string(d->current->worksheet, lxw_row_t(row - 1), lxw_col_t(column - 1),
                                                utf8.constData(), nullptr),
                         row, column);
}

bool OutputDocument::write(int row, int column, qint32 value)
{
    return d->writeNumber(row, column, double(value));
}

bool OutputDocument::write(int row, int column, quint32 value)
{
    return d->writeNumber(row, column, double(value));
}

// A double holds whole numbers exactly up to 2 to the power of 53. Beyond that the nearest one is
// written: 9007199254740993 becomes 9007199254740992.
bool OutputDocument::write(int row, int column, qint64 value)
{
    return d->writeNumber(row, column, double(value));
}

bool OutputDocument::write(int row, int column, quint64 value)
{
    return d->writeNumber(row, column, double(value));
}

bool OutputDocument::write(int row, int column, double value)
{
    return d->writeNumber(row, column, value);
}

bool OutputDocument::write(int row, int column, const QDate &date)
{
    if (!d->checkCell(row, column))
        return false;
    // An invalid date leaves the cell empty, as empty text does.
    if (!date.isValid())
        return true;
    const qint64 day = serialDay(date);
    // The date system has no number for a day before 1900, so the date is written as text,
    // 1899-12-31 for example.
    if (day < 0)
        return write(row, column, date.toString(Qt::ISODate));
    const CNumbers numbers;
    // One format serves all date cells of the workbook. Without it a date would show as its bare
    // day number.
    if (!d->dateFormat) {
        d->dateFormat = workbook_add_format(d->workbook);
        if (!d->dateFormat)
            return d->failCell(row, column, libraryError(LXW_ERROR_MEMORY_MALLOC_FAILED));
        format_set_num_format(d->dateFormat, "yyyy-mm-dd");
    }
    return d->checkWrite(worksheet_write_number(d->current->worksheet, lxw_row_t(row - 1), lxw_col_t(column - 1),
                                                double(day), d->dateFormat),
                         row, column);
}

bool OutputDocument::setColumnWidth(int firstColumn, int lastColumn, double width)
{
    // Row 1 stands in for the missing row, so the usual check covers the sheet and both columns.
    if (!d->checkCell(1, firstColumn) || !d->checkCell(1, lastColumn))
        return false;
    // The range test is written as a negation so that NaN, which fails every comparison, is
    // refused too.
    if (lastColumn < firstColumn || !(width >= 0.0 && width <= 255.0))
        return d->fail(QCoreApplication::translate("Workbook", "a column width must lie between 0 and 255."));
    const CNumbers numbers;
    const lxw_error result = worksheet_set_column(d->current->worksheet, lxw_col_t(firstColumn - 1),
                                                  lxw_col_t(lastColumn - 1), width, nullptr);
    return d->checkWrite(result, 1, firstColumn);
}

// Records a chart on the sheet that is current now; sheets added later do not move it. Returns
// null on failure. The document owns the chart, so the caller must not delete it.
Chart *OutputDocument::insertChart(int row, int column, const QSize &size)
{
    if (!d->checkCell(row, column))
        return nullptr;
    if (size.width() <= 0 || size.height() <= 0) {
        d->fail(QCoreApplication::translate("Workbook", "a chart needs a positive width and height."));
        return nullptr;
    }
    auto *p = new Chart::Private;
    p->document = d.get();
    p->host = d->current;
    p->row = row;
    p->column = column;
    p->size = size;
    d->charts.push_back(new Chart(p));
    return d->charts.back();
}

// Finds a sheet by its exact name, upper and lower case included, and returns null when there is
// none.
const Sheet *OutputDocument::sheet(const QString &name) const
{
    for (const auto &sheet : d->sheets) {
        if (sheet->name == name)
            return sheet.get();
    }
    return nullptr;
}

// Completes the file and can succeed only once. A second call after a success is itself a failure,
// and from then on hasFailed() is true.
bool OutputDocument::save()
{
    if (d->failed)
        return false;
    if (d->finished)
        return d->fail(QCoreApplication::translate("Workbook", "the workbook was already saved."));
    // Set before any work starts, so that nothing can be written or added after this point, even
    // when a later step fails.
    d->finished = true;
    const CNumbers numbers;
    // On this path the workbook is still open, and the destructor discards it.
    if (!d->placeCharts())
        return false;

    // Cleared so that a value left by an earlier call cannot pass for the cause of this failure.
    errno = 0;
    lxw_workbook *workbook = d->workbook;
    // workbook_close() frees the workbook whether it succeeds or not. Without the null the
    // destructor would free it a second time.
    d->workbook = nullptr;
    const lxw_error result = workbook_close(workbook);
    // Copied at once, since the string work below may change errno.
    const int closeErrno = errno;
    if (result != LXW_NO_ERROR) {
        QString reason = libraryError(result);
        if (isFileError(result) && closeErrno != 0) {
            // The cause goes inside the sentence: a text ending in "file." becomes "file (No space
            // left on device)."
            if (reason.endsWith(QLatin1Char('.')))
                reason.chop(1);
            reason += QStringLiteral(" (%1).").arg(systemError(closeErrno));
        }
        return d->fail(reason);
    }
    QString reason;
    // Comes last, when the library has finished writing and closed its output.
    if (!d->file->commit(&reason))
        return d->fail(reason);
    return true;
}

bool OutputDocument::hasFailed() const
{
    return d->failed;
}

QString OutputDocument::errorString() const
{
    return d->error;
}

QString OutputDocument::fileName() const
{
    return d->fileName;
}

} // namespace xlsx
