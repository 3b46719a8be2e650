#pragma once

#include <QDate>
#include <QSize>
#include <QString>

#include <memory>

namespace xlsx {

// A block of cells, rows and columns counted from 1, both ends included.
struct CellRange
{
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;
};

// A worksheet of an OutputDocument, as handed out by OutputDocument::sheet(). Owned by the document.
class Sheet;

enum class ChartType { Scatter = 7 };

// A chart placed on a sheet. Owned by the document; it reaches the file when the document is saved.
class Chart
{
public:
    // Excel refuses a chart with more series than this.
    static constexpr int kMaxSeries = 255;

    // Only before the first series: the type is fixed once a series exists.
    bool setChartType(ChartType type);

    // One more series: values from the given cells of sheet, X values (scatter) or categories
    // from xValues of the same sheet. A range must hold at least one cell. The series takes its
    // name from the first cell of name in the same sheet; without one, spreadsheet programs make
    // up a name ("Series1", "Row 2").
    bool addSeries(const CellRange &values, const Sheet *sheet, const CellRange &xValues,
                   const CellRange &name = {});

    int seriesCount() const;

private:
    friend class OutputDocument;
    struct Private;
    explicit Chart(Private *data);
    ~Chart();
    Private *d;
};

// A new workbook that is written to fileName by save(). The cells are streamed to temporary files
// as they are written (constant memory), so each sheet must be filled top to bottom: once a row
// has been left, writing to it, or to any row above it, fails. Within a row any order works.
// The workbook goes to a hidden temporary file beside fileName and replaces fileName only when it
// is complete, so a failed or abandoned save leaves an existing file untouched.
//
// After the first failure every later call fails too and errorString() keeps the first reason.
class OutputDocument
{
public:
    explicit OutputDocument(const QString &fileName);
    ~OutputDocument();
    OutputDocument(const OutputDocument &) = delete;
    OutputDocument &operator=(const OutputDocument &) = delete;

    // Appends a worksheet; it becomes the sheet that write() and insertChart() act on.
    bool addSheet(const QString &name);

    // Texts are always text cells, whatever they look like ("=1+1" stays text). A NaN or infinite
    // double leaves the cell empty, an empty text too. Rows and columns count from 1.
    bool write(int row, int column, const QString &text);
    bool write(int row, int column, qint32 value);
    bool write(int row, int column, quint32 value);
    bool write(int row, int column, qint64 value);
    bool write(int row, int column, quint64 value);
    bool write(int row, int column, double value);
    // A date cell: the spreadsheet's day number shown as yyyy-mm-dd. A date before 1900, which a
    // day number cannot hold, is written as that text; an invalid date leaves the cell empty.
    bool write(int row, int column, const QDate &date);

    // The width of columns firstColumn to lastColumn of the current sheet, in characters of the
    // default font. Before the sheet's first cell: the widths head the streamed sheet.
    bool setColumnWidth(int firstColumn, int lastColumn, double width);

    // A chart with its top left corner in the given cell of the current sheet, size in pixels.
    // Nullptr on failure. A chart without any series is left out of the file.
    Chart *insertChart(int row, int column, const QSize &size);

    // The sheet added under that name, or nullptr.
    const Sheet *sheet(const QString &name) const;

    // Writes the workbook and puts it in place of the target. Once only.
    bool save();

    bool hasFailed() const;
    QString errorString() const;
    QString fileName() const;

    // Rows and columns a worksheet can hold.
    static constexpr int kMaxRows = 1048576;
    static constexpr int kMaxColumns = 16384;

private:
    friend class Chart;
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace xlsx
