#pragma once

// A large worksheet parsed on several cores: the calling thread reads (and so inflates) the
// part and cuts its text into pieces at row starts, worker threads parse the pieces with the
// fast scanner, and the calling thread joins their cells and texts in order. The result is the
// one parseSheetXml gives; whatever the pieces cannot settle alone is left to it.

#include "sheetparser.h"

namespace xlsx::detail {

struct SheetChunking
{
    // Worker threads; below 2 the sheet is parsed serially.
    int threads = 0;
    // The text a piece holds before it is cut at the next row start.
    size_t chunkBytes = 256 * 1024;
    // Sheets that inflate to less (as their entry declares) are parsed serially, where threads
    // would cost more than they save.
    quint64 minBytes = quint64(8) << 20;
};

// The chunking used from now on: by default as many workers as cores, less one for the reads,
// at most 4. Tests set others; not to be changed while a sheet is read.
SheetChunking sheetChunking();
void setSheetChunking(const SheetChunking &chunking);

enum class ChunkedResult {
    Done,
    // The source failed (error set); the pool and the store are as they were.
    SourceFailed,
    // The pieces could not settle it: parse the part serially. The pool and the store are as
    // they were.
    Declined,
};

// Reads the part from one stream of open. On Done, cells holds the finished store and strings
// the sheet's texts after its first strings->size() shared ones, as parseSheetXml leaves them.
ChunkedResult parseSheetXmlInChunks(const SourceOpener &open, StringPool *strings, CellStore *cells, QString *error);

} // namespace xlsx::detail
