#pragma once

#include "progress.h"

#include <QString>
#include <QVariant>

#include <memory>

namespace xlsx {

// A workbook opened for reading. read() looks at the current worksheet: the workbook's active
// sheet, else the first. Rows and columns count from 1.
class Document
{
public:
    explicit Document(const QString &fileName);
    // progress hears how much of the sheet has been read (0 to 100); false cancels the load.
    Document(const QString &fileName, const ProgressCallback &progress);
    // What a reader asks for beyond the cells.
    enum Option { Cells = 0, DateCells = 1 };
    // DateCells: also which numeric cells show a date (their style's number format), at the cost
    // of a second pass over the sheet's cell styles.
    Document(const QString &fileName, const ProgressCallback &progress, Option option);
    ~Document();
    Document(const Document &) = delete;
    Document &operator=(const Document &) = delete;

    // False when the file could not be read as a workbook; errorString() then says why, in
    // sentences for the user that do not name the file.
    bool isLoaded() const;
    QString errorString() const;
    // True when loading stopped because the progress callback asked it to.
    bool wasCancelled() const;
    // The name of the current worksheet, as its tab shows it.
    QString sheetName() const;
    // The name of the tab that the workbook opens on (its first tab when it names none that
    // exists), whatever kind of sheet that is. It is not the current worksheet when it holds no
    // cells, a chart sheet for example.
    QString activeTabName() const;
    bool readsActiveTab() const;

    // An empty cell gives an invalid QVariant (empty text, number 0); a numeric cell its double;
    // a text cell (shared, inline or a formula's text result) its QString. Booleans read as the
    // texts "TRUE" and "FALSE" and error cells as their code ("#DIV/0!"), the way the sheet shows
    // them, so that neither passes for a number. A formula cell reads as its cached result.
    QVariant read(int row, int column) const;

    // Whether the numeric cell shows a date; always false unless loaded with DateCells.
    bool isDateCell(int row, int column) const;
    // The workbook counts its serial days from 1904 (Excel for the Mac wrote such workbooks).
    bool uses1904Dates() const;
    // The last row and the last column that hold a cell; 0 for an empty sheet.
    int lastRow() const;
    int lastColumn() const;

    // Tells the document that rows before row will not be read again, so that the memory of
    // their cells can go; they read as empty afterwards. Other threads may read rows at or after
    // row meanwhile: read() and this are the only calls that may overlap, and never on one row.
    void discardRowsBefore(int row);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace xlsx
