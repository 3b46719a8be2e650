#pragma once

#include "progress.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace xlsx {

// The cells of one worksheet row, given from left to right (columns counted from 1). An empty
// text and a NaN or infinite number leave their cell empty. Texts are always text cells.
class RowCells
{
public:
    void text(int column, QStringView text);
    void number(int column, double value);
    // The same cell as number(column, double(value)).
    void integer(int column, std::int64_t value);

private:
    friend struct RowCellsAccess;
    RowCells() = default;

    void cell(int column);
    // Writes a number cell's opening, <c r="B12"><v>, at p; returns where its value goes.
    char *numberCellStart(char *p, int column) const;
    void startRow(int column);
    void noteFault(int column);

    std::string *m_out = nullptr; // null while the sheet is only measured
    int m_row = 0;
    char m_rowDigits[12] = {};
    int m_rowDigitsLength = 0;
    int m_lastColumn = 0;
    bool m_rowOpen = false;
    bool m_rowStarted = false; // a cell of the current row was given
    // What the rows given so far hold: their extent, for the sheet's dimension, and their cells.
    int m_firstRow = 0;
    int m_lastRow = 0;
    int m_firstColumn = 0;
    int m_lastColumnSeen = 0;
    std::int64_t m_cells = 0;
    // The first fault of the caller (0 for none) and where it happened.
    int m_fault = 0;
    int m_faultRow = 0;
    int m_faultColumn = 0;
};

// One worksheet: its name and rows 1 to rowCount, each filled by fill(row, cells). fill is called
// from several threads at once and may be called more than once for a row (once to measure the
// sheet, and again where blocks meet), so it must give the same cells every time and change
// nothing that another call reads.
struct SheetRows
{
    QString name;
    int rowCount = 0;
    std::function<void(int row, RowCells &cells)> fill;
};

struct StreamingOptions
{
    int threads = 0;                       // 0: as many as the processors this process may run on
    std::size_t blockBytes = 256 * 1024;   // sheet XML per block that one thread compresses
    std::time_t created = 0;               // the workbook's creation time; 0: now
};

// Writes a workbook that holds only cells, in the same XML as libxlsxwriter writes for them: the
// sheets' XML is generated row by row in blocks, which a pool of threads compresses, a fixed
// number of blocks at a time, into one deflate stream per sheet; minizip puts the package
// together. The file replaces fileName only when it is complete: a failed or cancelled save
// leaves an existing file as it was and no file of its own. progress (0 to 100) may cancel.
bool writeStreamingWorkbook(const QString &fileName, const std::vector<SheetRows> &sheets, QString *error,
                            const ProgressCallback &progress = {}, const StreamingOptions &options = {});

} // namespace xlsx
