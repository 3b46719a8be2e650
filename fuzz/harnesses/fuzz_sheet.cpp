// The worksheet parser on its own: the fast scanner first and expat when it declines, as the
// reader runs them, over a pool that already holds three shared strings.

#include "fuzzsupport.h"

#include "sheetparser.h"

#include <cstddef>
#include <cstdint>

using namespace xlsx::detail;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *text = reinterpret_cast<const char *>(data);
    StringPool strings;
    for (const char *shared : {"ID", "P-001", "_x0041_"})
        strings.appendXmlString(shared);
    // Counted before parsing, as the pool may grow while the sheet is read but must not shrink:
    // cells refer to it by index.
    const quint32 sharedCount = strings.size();
    CellStore cells;
    QString error;
    // Each call makes a new source over the same bytes, so that expat can begin at the first byte
    // after the fast scanner has stopped partway.
    const SourceOpener open = [&](QString *) { return std::make_unique<MemorySource>(text, size); };
    if (!parseSheetXml(open, &strings, &cells, &error)) {
        fuzz::check(!error.isEmpty(), "a refused sheet gives no reason");
        return 0;
    }
    fuzz::check(strings.size() >= sharedCount, "the sheet lost shared strings");
    quint64 seen = 0;
    // No stored cell may have row or column 0, so these starting values let the first cell pass
    // the order check below.
    quint32 lastRow = 0;
    quint32 lastColumn = 0;
    cells.forEach([&](quint32 row, quint32 column, quint64 value) {
        ++seen;
        fuzz::check(row >= 1 && row <= kMaxRows && column >= 1 && column <= kMaxColumns, "a cell lies outside the sheet");
        // After (2,3), the cells (2,4) and (3,1) pass, while a second (2,3) or a late (2,1) fails.
        fuzz::check(row > lastRow || (row == lastRow && column > lastColumn), "cells are not in order or repeat");
        lastRow = row;
        lastColumn = column;
        if (cell::isString(value))
            fuzz::check(cell::stringIndex(value) < strings.size(), "a cell refers to a string that is not there");
        const quint64 *found = cells.find(row, column);
        fuzz::check(found && *found == value, "find() misses a stored cell");
    });
    fuzz::check(seen == cells.size(), "forEach and size() disagree");
    return 0;
}
