#pragma once

// The parsers of the reader on their own, for the tests and the fuzzers: the shared strings
// part, and a worksheet part by either path (expat, or the fast scanner that hands anything
// unusual back to expat). Both sheet paths fill the same cell store the same way.

#include "cellstore.h"
#include "xmlreader.h"

#include <functional>
#include <memory>

namespace xlsx::detail {

// No spreadsheet program writes cells anywhere near this long (Excel stops at 32,767
// characters); the bound keeps one hostile cell from exhausting memory.
inline constexpr size_t kMaxCellTextBytes = 4 * 1024 * 1024;

enum class CellReference { Valid, Malformed, OutOfRange };
// "B12" -> row 12, column 2.
CellReference parseCellReference(std::string_view text, quint32 *row, quint32 *column);

// Appends every shared string of the part to strings, in order, through expat.
bool parseSharedStringsXml(ByteSource &source, StringPool *strings, QString *error);
// The same through the fast scanner; on Unsupported the strings it appended must be dropped.
FastScanResult parseSharedStringsXmlFast(ByteSource &source, StringPool *strings, QString *error);

// Reads a worksheet part into cells (finished on success). The first sharedCount strings of
// the pool are the workbook's shared strings; inline and formula texts are appended after them.
bool parseSheetXmlExpat(ByteSource &source, StringPool *strings, quint32 sharedCount, CellStore *cells,
                        QString *error);
// The same through the fast scanner. On Unsupported the store and the pool beyond sharedCount
// hold a partial result and must be discarded.
FastScanResult parseSheetXmlFast(ByteSource &source, StringPool *strings, quint32 sharedCount, CellStore *cells,
                                 QString *error);

// A piece of a worksheet part for the fast scanner: the part's text up to its first row, then
// whole rows (closed with </sheetData></worksheet> unless the piece ends the part). Texts go
// into texts alone, and cells refer to them from kChunkTextBase on; a row without its number
// stops it (Unsupported). The store is not finished.
inline constexpr quint32 kChunkTextBase = quint32(1) << 31;
FastScanResult parseSheetChunkFast(ByteSource &source, StringPool *texts, quint32 sharedCount, CellStore *cells,
                                   QString *error);

// Opens a fresh stream of the part; nullptr with error set when it cannot.
using SourceOpener = std::function<std::unique_ptr<ByteSource>(QString *error)>;

// The fast scanner first; expat, on a second stream of the part, when the scanner declines.
bool parseSheetXml(const SourceOpener &open, StringPool *strings, CellStore *cells, QString *error,
                   bool *usedFastPath = nullptr);
bool parseSharedStrings(const SourceOpener &open, StringPool *strings, QString *error, bool *usedFastPath = nullptr);

} // namespace xlsx::detail
