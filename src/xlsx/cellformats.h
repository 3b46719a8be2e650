#pragma once

// Which cells of a sheet hold dates. A spreadsheet stores a date as a number (its serial day) and
// tells it from other numbers only by the cell's style, whose number format shows a date; this
// reads the styles part and then the sheet's cell styles, apart from the cells themselves, for
// the readers that ask for it.

#include "sheetparser.h"
#include "xmlreader.h"

#include <string_view>
#include <vector>

namespace xlsx::detail {

// The number formats built in to spreadsheet programs that show a date or a time: 14 to 22,
// 45 to 47, and the East Asian date formats 27 to 36 and 50 to 58.
bool isDateFormatId(quint32 id);
// A format code shows a date or time when it holds d, m, y, h or s outside quoted text, escaped
// characters and brackets ([Red], [$-405]); [h], [mm] and [ss] are elapsed time, which counts.
bool isDateFormatCode(std::string_view code);

// Reads the styles part: for each cell format (the s of a cell), whether it shows a date.
bool parseDateStyles(ByteSource &source, std::vector<bool> *dateStyles, QString *error);

// The cells of a sheet part whose style shows a date and whose value is a number, each as
// cellKey(row, column), sorted.
bool parseDateCells(const SourceOpener &open, const std::vector<bool> &dateStyles, std::vector<quint64> *cells,
                    QString *error);

inline quint64 cellKey(quint32 row, quint32 column) { return (quint64(row) << 14) | (column - 1); }

} // namespace xlsx::detail
