// A workbook that holds a laboratory export in long form (one measurement per row): its rows as
// the lines of the export, with number and date cells kept as such.
#pragma once

#include "document.h"
#include "linesource.h"
#include "progress.h"

#include <memory>

// No export has anywhere near this many columns; a stray cell far to the right of the table
// must not make every row that wide.
inline constexpr int kMaxExportColumns = 256;

class WorkbookLines final : public labexport::LineSource
{
public:
    // Reads rows 1 to rows (0: to the document's last row), columns 1 to columns (at most
    // kMaxExportColumns; 0: to the document's last column). Finding the last row or column looks
    // at every cell, so a glance at the first rows gives both.
    explicit WorkbookLines(std::shared_ptr<const xlsx::Document> document, int columns = 0, int rows = 0);

    Status next(labexport::SourceLine *line, QString *reason) override;
    int percent() const override;
    QString errorString() const override { return QString(); }
    bool rewind() override;

private:
    std::shared_ptr<const xlsx::Document> m_document;
    int m_lastRow;
    int m_columns;
    int m_row = 0;
    QVector<QString> m_texts;
    QString m_line;
};

// Opens a workbook for the import: its cells, which of them show dates, its date system.
// nullptr with *error set (a sentence for the user that names the file) when it cannot be read;
// *cancelled when progress asked to stop.
std::shared_ptr<xlsx::Document> openExportWorkbook(const QString &fileName, const ProgressCallback &progress,
                                                   QString *error, bool *cancelled = nullptr);

// Whether the document's current sheet holds a long-form export rather than one patient per
// row (the first rows decide; see labexport::looksLikeLongForm).
bool isLongForm(const xlsx::Document &document);
