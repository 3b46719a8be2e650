// The fast sheet scanner against expat. Whenever the scanner says Done, expat must accept the
// same bytes and the two must have read the same cells; the scanner must also give the same
// result however the input is cut into reads. A second check looks below the cells: every
// element, attribute and text that the scanner hands to a handler must be what expat hands over.
// A third: the sheet cut into pieces and parsed on two threads must, whenever the pieces settle
// it, read the cells and texts of the serial parse.

#include "fuzzsupport.h"

#include "sheetchunks.h"
#include "sheetparser.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace xlsx::detail;

namespace {

// One stored cell with its string looked up. For a string cell the value carries the pool index,
// so equality asks for the same index as well as the same text: both parsers must add their
// strings in the same order.
struct Cell
{
    quint32 row;
    quint32 column;
    quint64 value;
    QString text;
    bool operator==(const Cell &other) const
    {
        return row == other.row && column == other.column && value == other.value && text == other.text;
    }
};

// Keeps the order of forEach, so that comparing two lists also compares the order of the cells.
std::vector<Cell> cellsOf(const CellStore &cells, const StringPool &strings)
{
    std::vector<Cell> list;
    cells.forEach([&](quint32 row, quint32 column, quint64 value) {
        list.push_back({row, column, value, cell::isString(value) ? strings.at(cell::stringIndex(value)) : QString()});
    });
    return list;
}

// Writes out the first 20 cells at most, but the count in front is of them all. Values appear as
// 16 hex digits, so doubles that differ only in their last bit still look different.
QString describe(const std::vector<Cell> &cells)
{
    QStringList shown;
    for (size_t i = 0; i < cells.size() && i < 20; ++i) {
        shown << QStringLiteral("(%1,%2)=%3%4")
                     .arg(cells[i].row)
                     .arg(cells[i].column)
                     .arg(cells[i].value, 16, 16, QLatin1Char('0'))
                     .arg(cells[i].text.isNull() ? QString() : QLatin1Char('"') + cells[i].text + QLatin1Char('"'));
    }
    return QStringLiteral("%1 cells: ").arg(cells.size()) + shown.join(QLatin1Char(' '));
}

// Each parse needs a pool of its own that starts with the same strings: parsing may add to it, and
// only equal starts make the string indexes comparable between runs.
StringPool sharedPool()
{
    StringPool strings;
    for (const char *shared : {"ID", "P-001", "_x0041_"})
        strings.appendXmlString(shared);
    return strings;
}

// Writes every event down; adjacent texts are joined, since parsers may cut text anywhere.
class Recorder final : public XmlHandler
{
public:
    Recorder() { wantsText = true; }
    std::string log;

    bool startElement(XmlNamespace ns, std::string_view name, const XmlAttribute *attributes, int count) override
    {
        log += "\n<" + std::to_string(int(ns)) + ':' + std::string(name);
        for (int i = 0; i < count; ++i) {
            log += ' ' + std::to_string(int(attributes[i].ns)) + ':' + std::string(attributes[i].name) + "=\""
                + std::string(attributes[i].value) + '"';
        }
        log += ">\n";
        return true;
    }
    bool endElement() override
    {
        log += "\n</>\n";
        return true;
    }
    bool characters(std::string_view text) override
    {
        // Appended with nothing around it, so "ab" then "c" leaves the same log as "a" then "bc".
        log.append(text);
        return true;
    }
};

void compareCells(const char *text, size_t size)
{
    StringPool fastStrings = sharedPool();
    const quint32 sharedCount = fastStrings.size();
    CellStore fastCells;
    QString fastError;
    MemorySource fastSource(text, size);
    const FastScanResult fast = parseSheetXmlFast(fastSource, &fastStrings, sharedCount, &fastCells, &fastError);
    fuzz::check(fast != FastScanResult::SourceFailed, "reading memory failed");
    // A decline is allowed and leaves nothing to compare, since the scanner may have stopped in
    // the middle of the sheet.
    if (fast != FastScanResult::Done)
        return;
    const std::vector<Cell> fastList = cellsOf(fastCells, fastStrings);

    StringPool slowStrings = sharedPool();
    CellStore slowCells;
    QString slowError;
    MemorySource slowSource(text, size);
    fuzz::check(parseSheetXmlExpat(slowSource, &slowStrings, sharedCount, &slowCells, &slowError),
                "the fast scanner read a sheet that expat refuses", slowError);
    const std::vector<Cell> slowList = cellsOf(slowCells, slowStrings);
    fuzz::check(fastList == slowList, "the fast scanner and expat read different cells",
                QStringLiteral("fast ") + describe(fastList) + QStringLiteral("\nexpat ") + describe(slowList));

    // The same bytes in small reads, so that every token is cut somewhere.
    StringPool cutStrings = sharedPool();
    CellStore cutCells;
    QString cutError;
    // Reads are 1 to 13 bytes long: 30 bytes of input give 1 + 30 % 13 = 5. Taking the length from
    // the input's size lets a kept input repeat the same cuts.
    MemorySource cutSource(text, size, 1 + size % 13);
    fuzz::check(parseSheetXmlFast(cutSource, &cutStrings, sharedCount, &cutCells, &cutError) == FastScanResult::Done,
                "the fast scanner declines a sheet when it arrives in small reads");
    fuzz::check(cellsOf(cutCells, cutStrings) == fastList, "the fast scanner reads other cells in small reads");
}

void compareEvents(const char *text, size_t size)
{
    Recorder fast;
    QString fastError;
    // Reads of 1 to 7 bytes on the scanner's side only: texts cut by them must still join up to
    // what expat reports from its own source.
    MemorySource fastSource(text, size, 1 + size % 7);
    if (scanXmlFast(fastSource, fast, &fastError) != FastScanResult::Done)
        return;
    Recorder slow;
    QString slowError;
    MemorySource slowSource(text, size);
    fuzz::check(parseXmlExpat(slowSource, slow, &slowError), "the fast scanner accepted XML that expat refuses",
                slowError);
    fuzz::check(fast.log == slow.log, "the fast scanner and expat report different XML",
                QStringLiteral("fast:") + QString::fromStdString(fast.log) + QStringLiteral("\nexpat:")
                    + QString::fromStdString(slow.log));
}

void comparePieces(const char *text, size_t size)
{
    const SourceOpener open = [&](QString *) { return std::make_unique<MemorySource>(text, size); };
    StringPool serialStrings = sharedPool();
    CellStore serialCells;
    QString serialError;
    const bool serial = parseSheetXml(open, &serialStrings, &serialCells, &serialError);

    SheetChunking chunking;
    chunking.threads = 2;
    chunking.chunkBytes = 1 + size % 97;
    setSheetChunking(chunking);
    StringPool pieceStrings = sharedPool();
    CellStore pieceCells;
    QString pieceError;
    const ChunkedResult pieces = parseSheetXmlInChunks(open, &pieceStrings, &pieceCells, &pieceError);
    fuzz::check(pieces != ChunkedResult::SourceFailed, "reading memory failed in pieces");
    if (pieces != ChunkedResult::Done) {
        fuzz::check(pieceStrings.size() == sharedPool().size(), "pieces that were declined left texts behind");
        return;
    }
    fuzz::check(serial, "the pieces read a sheet that the serial parse refuses", serialError);
    const std::vector<Cell> serialList = cellsOf(serialCells, serialStrings);
    const std::vector<Cell> pieceList = cellsOf(pieceCells, pieceStrings);
    fuzz::check(pieceList == serialList && pieceStrings.size() == serialStrings.size(),
                "the pieces and the serial parse read different cells",
                QStringLiteral("pieces ") + describe(pieceList) + QStringLiteral("\nserial ") + describe(serialList));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *text = reinterpret_cast<const char *>(data);
    compareCells(text, size);
    compareEvents(text, size);
    comparePieces(text, size);
    return 0;
}
