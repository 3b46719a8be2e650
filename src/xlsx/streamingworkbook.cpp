#include "streamingworkbook.h"

#include "blockdeflater.h"
#include "celltext.h"
#include "outputdocument.h"
#include "packageparts.h"
#include "replacementfile.h"
#include "writersupport.h"

#include <QCoreApplication>
#include <QDir>

#include <minizip/zip.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include <sched.h>
#include <unistd.h>

namespace xlsx {

namespace {

// Kept as an int in RowCells and Block. The first fault found stays, so the message names the cell
// where the trouble began.
enum Fault { NoFault = 0, OutsideSheet, OutOfOrder, TextTooLong };

using detail::kDeflateWindow;
constexpr int kLevel = detail::kZlibLevel; // the small parts, through minizip
// Rough XML bytes of a cell and of a row's own tags, for sizing blocks and the progress.
constexpr double kBytesPerCell = 26;
constexpr double kBytesPerRow = 16;

// Column letters count in base 26 without a zero digit, hence the c - 1 in each step. The last
// letter comes out first, so they are collected and then copied backwards: 28 gives B (27 % 26 =
// 1), then A (27 / 26 = 1), written as AB. The column must be at least 1, since 0 appends nothing,
// and four letters reach 475,254.
char *appendColumn(char *p, int column)
{
    char letters[4];
    int n = 0;
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters[n++] = char('A' + (c - 1) % 26);
    while (n > 0)
        *p++ = letters[--n];
    return p;
}

// Row 12, column 28 becomes AB12. It serves the sheet's dimension as well as the error messages.
std::string cellName(int row, int column)
{
    char buffer[24];
    char *p = appendColumn(buffer, column);
    p = std::to_chars(p, buffer + sizeof buffer, row).ptr;
    return std::string(buffer, p);
}

// The text libxlsxwriter gives a number: printf's %.16G.
char *appendNumber(char *p, double value)
{
    // A whole number below 1e16 in magnitude is its digits. (Truncating and comparing is the test
    // for a whole number that costs least: std::floor is a call or a dozen instructions.)
    if (std::fabs(value) < 1e16 && double(static_cast<long long>(value)) == value) {
        if (value == 0) {
            if (std::signbit(value))
                *p++ = '-';
            *p++ = '0';
            return p;
        }
        return std::to_chars(p, p + 24, static_cast<long long>(value)).ptr;
    }
    char *end = std::to_chars(p, p + 32, value, std::chars_format::general, 16).ptr;
    for (char *q = p; q < end; ++q) {
        if (*q == 'e')
            *q = 'E';
    }
    return end;
}

} // namespace

struct RowCellsAccess
{
    static void begin(RowCells &cells, int row, std::string *out)
    {
        cells.m_out = out;
        cells.m_row = row;
        cells.m_rowDigitsLength =
            int(std::to_chars(cells.m_rowDigits, cells.m_rowDigits + sizeof cells.m_rowDigits, row).ptr
                - cells.m_rowDigits);
        cells.m_lastColumn = 0;
        cells.m_rowOpen = false;
        cells.m_rowStarted = false;
    }

    // cell() opens the row tag with the first cell, so a row that got none leaves no XML at all.
    static void end(RowCells &cells)
    {
        if (cells.m_rowOpen && cells.m_out)
            cells.m_out->append("</row>");
        cells.m_rowOpen = false;
    }

    static RowCells make() { return RowCells(); }
    static int firstRow(const RowCells &c) { return c.m_firstRow; }
    static int lastRow(const RowCells &c) { return c.m_lastRow; }
    static int firstColumn(const RowCells &c) { return c.m_firstColumn; }
    // m_lastColumnSeen is the rightmost column over all rows so far, while m_lastColumn belongs to
    // the order check within the current row.
    static int lastColumn(const RowCells &c) { return c.m_lastColumnSeen; }
    static std::int64_t cellCount(const RowCells &c) { return c.m_cells; }
    static int fault(const RowCells &c) { return c.m_fault; }
    static int faultRow(const RowCells &c) { return c.m_faultRow; }
    static int faultColumn(const RowCells &c) { return c.m_faultColumn; }
};

// The first cell of a row: what only the row's first cell can change, and the row's opening tag.
void RowCells::startRow(int column)
{
    if (m_cells == 0) {
        m_firstRow = m_row;
        m_lastRow = m_row;
        m_firstColumn = column;
        m_lastColumnSeen = column;
    }
    // Rows come in order, but measuring may start anywhere. Within a row the columns rise (or the
    // save fails), so a row's first cell has its least.
    m_firstRow = std::min(m_firstRow, m_row);
    m_lastRow = std::max(m_lastRow, m_row);
    m_firstColumn = std::min(m_firstColumn, column);
    m_rowStarted = true;
    if (m_out) {
        m_out->append("<row r=\"");
        m_out->append(m_rowDigits, std::size_t(m_rowDigitsLength));
        m_out->append("\">");
        m_rowOpen = true;
    }
}

void RowCells::noteFault(int column)
{
    if (m_fault != NoFault)
        return;
    m_fault = column <= m_lastColumn && column >= 1 ? OutOfOrder : OutsideSheet;
    m_faultRow = m_row;
    m_faultColumn = column;
}

void RowCells::cell(int column)
{
    // A column below 1 is at most m_lastColumn, which starts every row at 0.
    if (column <= m_lastColumn || column > OutputDocument::kMaxColumns)
        noteFault(column);
    if (!m_rowStarted)
        startRow(column);
    m_lastColumn = std::max(m_lastColumn, column);
    m_lastColumnSeen = std::max(m_lastColumnSeen, column);
    ++m_cells;
}

char *RowCells::numberCellStart(char *p, int column) const
{
    std::memcpy(p, "<c r=\"", 6);
    p = appendColumn(p + 6, column);
    std::memcpy(p, m_rowDigits, std::size_t(m_rowDigitsLength));
    p += m_rowDigitsLength;
    std::memcpy(p, "\"><v>", 5);
    return p + 5;
}

void RowCells::number(int column, double value)
{
    if (!std::isfinite(value))
        return;
    cell(column);
    if (!m_out || m_fault != NoFault)
        return;
    char buffer[96];
    char *p = appendNumber(numberCellStart(buffer, column), value);
    std::memcpy(p, "</v></c>", 8);
    m_out->append(buffer, std::size_t(p + 8 - buffer));
}

void RowCells::integer(int column, std::int64_t value)
{
    // Up to 2^53 the number a double holds is the integer itself, whose text is its digits.
    constexpr std::int64_t kExact = std::int64_t(1) << 53;
    if (value <= -kExact || value >= kExact) {
        number(column, double(value));
        return;
    }
    cell(column);
    if (!m_out || m_fault != NoFault)
        return;
    char buffer[64];
    char *p = numberCellStart(buffer, column);
    p = std::to_chars(p, p + 24, static_cast<long long>(value)).ptr;
    std::memcpy(p, "</v></c>", 8);
    m_out->append(buffer, std::size_t(p + 8 - buffer));
}

void RowCells::text(int column, QStringView text)
{
    // As in number, an empty value is no cell and does not widen the extent.
    if (text.isEmpty())
        return;
    cell(column);
    if (!m_out || m_fault != NoFault)
        return;
    // The longest opening just fits: 6 bytes, 4 column letters, 10 row digits and the 44
    // characters of openPreserved make 64. A longer tag needs a larger buffer. The text itself
    // goes straight to m_out.
    char buffer[64];
    char *p = buffer;
    std::memcpy(p, "<c r=\"", 6);
    p = appendColumn(p + 6, column);
    std::memcpy(p, m_rowDigits, std::size_t(m_rowDigitsLength));
    p += m_rowDigitsLength;
    static const char open[] = "\" t=\"inlineStr\"><is><t>";
    static const char openPreserved[] = "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">";
    if (needsSpacePreserved(text)) {
        std::memcpy(p, openPreserved, sizeof openPreserved - 1);
        p += sizeof openPreserved - 1;
    } else {
        std::memcpy(p, open, sizeof open - 1);
        p += sizeof open - 1;
    }
    m_out->append(buffer, std::size_t(p - buffer));
    // The length is known once the text has been written, so measuring, which has no output, does
    // not find this fault. It first shows when the block is generated, and compressSheets reports
    // it before writing that block.
    if (appendCellTextXml(*m_out, text) > kMaxCellTextLength && m_fault == NoFault) {
        m_fault = TextTooLong;
        m_faultRow = m_row;
        m_faultColumn = column;
    }
    m_out->append("</t></is></c>");
}

namespace {

// A fixed set of threads that run tasks in the order they were given.
class ThreadPool
{
public:
    explicit ThreadPool(int count)
    {
        for (int i = 0; i < count; ++i)
            m_threads.emplace_back([this, i] { work(i); });
    }
    // The workers finish every queued task before they leave, since work() returns only on an
    // empty queue. m_stopping is set under the lock so that a worker cannot check it, miss the
    // change and then sleep through the notification.
    ~ThreadPool()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (std::thread &thread : m_threads)
            thread.join();
    }
    // The task learns which of the threads (0 to count - 1) runs it.
    void run(std::function<void(int)> task)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_tasks.push_back(std::move(task));
        }
        m_wake.notify_one();
    }

private:
    void work(int index)
    {
        for (;;) {
            std::function<void(int)> task;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                // The condition is tested again after each wake, spurious ones included. When
                // stopping with tasks still queued, the loop goes on taking them.
                m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
                if (m_tasks.empty())
                    return;
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            // Runs outside the lock, otherwise the threads would work one at a time.
            task(index);
        }
    }

    // Started in the constructor's body, when the members below already exist, and joined in the
    // destructor's body, while they still do.
    std::vector<std::thread> m_threads;
    std::deque<std::function<void(int)>> m_tasks;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
};

// Counts the processors this thread may run on, so a process confined to 4 of 16 gets 4. The
// fallback may report 0 when the number is unknown, hence the minimum of 1.
int processorsAvailable()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

// What measuring a sheet found, and how it is cut into blocks.
struct SheetPlan
{
    std::string name;
    bool hasCells = false;
    // What a sheet without cells gives as its dimension.
    std::string dimension = "A1";
    int rowsPerBlock = 1;
    // How many rows before a block to generate again so that they fill deflate's window.
    int dictionaryRows = 1;
    double bytesPerRow = kBytesPerRow;
};

struct Block
{
    int sheet = 0;
    int firstRow = 1; // rows firstRow to lastRow - 1
    int lastRow = 1;
    bool startsSheet = false;
    bool endsSheet = false;
    double weight = 0;
    // Filled by the thread that compresses it.
    std::string compressed;
    uLong crc = 0;
    std::uint64_t length = 0;
    int fault = NoFault;
    int faultRow = 0;
    int faultColumn = 0;
    bool deflateFailed = false;
    bool done = false;
};

// The state each pool thread keeps from block to block. Made, with its buffers, on the thread that
// saves: memory that thread freed before (the reader's, say) serves again, where a pool thread's
// own allocations would come from an arena of its own and add to the peak.
struct Compressor
{
    detail::BlockDeflater deflater;
    std::string xml;
    std::string before;
    std::string out;
    explicit Compressor(std::size_t blockBytes)
    {
        xml.reserve(blockBytes + blockBytes / 2 + 65536);
        before.reserve(3 * kDeflateWindow);
        // Sheet XML deflates to about a tenth (zlib) or a ninth (ISA-L); a block that does not
        // grows the buffer.
        out.reserve(xml.capacity() / 8 + 1024);
    }
};

// Fills rows first to last - 1. With a null out this measures; with a string it also appends their
// XML.
void fillRows(const SheetRows &sheet, int first, int last, std::string *out, RowCells &cells)
{
    for (int row = first; row < last; ++row) {
        RowCellsAccess::begin(cells, row, out);
        sheet.fill(row, cells);
        RowCellsAccess::end(cells);
    }
}

void runBlock(const SheetRows &sheet, const SheetPlan &plan, bool firstSheet, Block &block,
              const std::atomic<bool> &stopping, Compressor &compressor)
{
    std::string &xml = compressor.xml;
    xml.clear();
    RowCells cells = RowCellsAccess::make();
    if (block.startsSheet)
        xml += worksheetStart(firstSheet, plan.dimension, plan.hasCells);
    // The blocks make one deflate stream: each one may refer back into the XML of the block
    // before, which is generated again here, as the stream would have it.
    std::string &before = compressor.before;
    before.clear();
    if (!block.startsSheet) {
        const int from = std::max(1, block.firstRow - plan.dictionaryRows);
        if (from == 1)
            before += worksheetStart(firstSheet, plan.dimension, plan.hasCells);
        RowCells scratch = RowCellsAccess::make();
        fillRows(sheet, from, block.firstRow, &before, scratch);
    }
    for (int row = block.firstRow; row < block.lastRow && !stopping.load(std::memory_order_relaxed); ++row) {
        RowCellsAccess::begin(cells, row, &xml);
        sheet.fill(row, cells);
        RowCellsAccess::end(cells);
    }
    if (block.endsSheet)
        xml += worksheetEnd(plan.hasCells);
    block.fault = RowCellsAccess::fault(cells);
    block.faultRow = RowCellsAccess::faultRow(cells);
    block.faultColumn = RowCellsAccess::faultColumn(cells);
    block.length = xml.size();
    block.crc = detail::entryCrc32(0, xml.data(), xml.size());

    // Every block but a sheet's last ends on a byte boundary without closing the stream (as pigz
    // joins its blocks); the last one closes it.
    std::size_t produced = 0;
    if (!compressor.deflater.deflate(before, xml, block.endsSheet, compressor.out, &produced)) {
        block.deflateFailed = true;
        return;
    }
    // Only the compressed bytes stay while the block waits for its turn.
    block.compressed.assign(compressor.out.data(), produced);
}

// minizip writes through these, on the replacement file's descriptor, so that the reason of a
// failed write (a full disk, say) is known.
struct Output
{
    // Borrowed from the replacement file, which stays its owner.
    int fd = -1;
    // The errno of the first failed write. It stays set, and writeOutput then writes nothing more.
    int error = 0;
};

// The Output passed as opaque serves as the stream itself. The name is ignored, since the file is
// already open.
voidpf openOutput(voidpf opaque, const void *, int)
{
    return opaque;
}

uLong readOutput(voidpf, voidpf stream, void *buffer, uLong size)
{
    const ssize_t n = ::read(static_cast<Output *>(stream)->fd, buffer, size);
    return n < 0 ? 0 : uLong(n);
}

// Goes on after partial writes and interrupted calls. A write of 0 bytes counts as a full disk, so
// the loop cannot spin. minizip learns of a failure from the short count, and zipFailed finds the
// reason in error.
uLong writeOutput(voidpf, voidpf stream, const void *buffer, uLong size)
{
    Output *out = static_cast<Output *>(stream);
    const char *p = static_cast<const char *>(buffer);
    uLong written = 0;
    while (written < size && out->error == 0) {
        const ssize_t n = ::write(out->fd, p + written, size - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            out->error = n < 0 ? errno : ENOSPC;
        else
            written += uLong(n);
    }
    return written;
}

ZPOS64_T tellOutput(voidpf, voidpf stream)
{
    const off_t at = ::lseek(static_cast<Output *>(stream)->fd, 0, SEEK_CUR);
    return at < 0 ? ZPOS64_T(-1) : ZPOS64_T(at);
}

long seekOutput(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    const int whence = origin == ZLIB_FILEFUNC_SEEK_CUR ? SEEK_CUR
                       : origin == ZLIB_FILEFUNC_SEEK_END ? SEEK_END
                                                          : SEEK_SET;
    // minizip expects 0 for success rather than the new position.
    return ::lseek(static_cast<Output *>(stream)->fd, off_t(offset), whence) < 0 ? -1 : 0;
}

// Leaves the descriptor open: zipClose comes before the commit of the replacement file.
int closeOutput(voidpf, voidpf)
{
    return 0;
}

int errorOfOutput(voidpf, voidpf stream)
{
    return static_cast<Output *>(stream)->error;
}

// The length counts UTF-16 units. That no two sheets share a name is checked in Save::run.
bool validSheetName(const QString &name)
{
    if (name.isEmpty() || name.size() > 31 || name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\'')))
        return false;
    for (QChar c : name) {
        if (QStringLiteral("[]:*?/\\").contains(c))
            return false;
    }
    return true;
}

// The save of one workbook: plan, compress, assemble, replace.
class Save
{
public:
    // The sheets and the progress callback are held by reference and must outlive the Save.
    Save(const QString &fileName, const std::vector<SheetRows> &sheets, const ProgressCallback &progress,
         const StreamingOptions &options)
        : m_fileName(fileName), m_sheets(sheets), m_progress(progress), m_options(options), m_file(fileName)
    {}

    bool run(QString *error);

private:
    // Keeps the first reason, so failures that follow from it do not hide it. It returns false so
    // that callers can return its result directly.
    bool fail(const QString &reason)
    {
        if (m_error.isEmpty())
            m_error = m_fileName.isEmpty()
                          ? QCoreApplication::translate("Workbook", "Could not save the workbook: %1").arg(reason)
                          : QCoreApplication::translate("Workbook", "Could not save \"%1\": %2")
                                .arg(QDir::toNativeSeparators(m_fileName), reason);
        return false;
    }
    bool failCell(int sheet, int fault, int row, int column);
    bool report(double done);
    bool measure(ThreadPool &pool);
    void planBlocks();
    bool compressSheets(ThreadPool &pool, zipFile zip);
    bool addPart(zipFile zip, const char *name, const std::string &content);
    bool zipFailed();

    const QString m_fileName;
    const std::vector<SheetRows> &m_sheets;
    const ProgressCallback &m_progress;
    StreamingOptions m_options;
    ReplacementFile m_file;
    Output m_output;
    std::vector<SheetPlan> m_plans;
    std::vector<Block> m_blocks;
    // Not zero, because run() calls report before planBlocks has worked out the real total.
    double m_totalWeight = 1;
    // No percentage equals -1, so the first report of 0 reaches the callback.
    int m_lastPercent = -1;
    bool m_cancelled = false;
    QString m_error;
};

// Turns finished weight into 0 to 99 percent: 50 of 200 gives 24. The callback hears of a
// percentage only when it changes, and its false cancels the save for good. 100 is left for run(),
// after the commit. It runs on the saving thread.
bool Save::report(double done)
{
    if (m_cancelled)
        return false;
    const int percent = std::clamp(int(done / m_totalWeight * 99), 0, 99);
    if (!m_progress || percent == m_lastPercent)
        return true;
    m_lastPercent = percent;
    m_cancelled = !m_progress(percent);
    return !m_cancelled;
}

bool Save::failCell(int sheet, int fault, int row, int column)
{
    QString reason;
    // Gives the column as a number, since one such as 0 has no letters for cellName to write.
    if (fault == OutsideSheet)
        reason = QCoreApplication::translate(
                     "Workbook", "the cell in row %1, column %2 lies outside a sheet, which holds %3 rows "
                                 "and %4 columns.")
                     .arg(row)
                     .arg(column)
                     .arg(OutputDocument::kMaxRows)
                     .arg(OutputDocument::kMaxColumns);
    else if (fault == OutOfOrder)
        reason = QCoreApplication::translate("Workbook", "cell %1 of sheet \"%2\": %3")
                     .arg(QString::fromStdString(cellName(row, column)), m_sheets[std::size_t(sheet)].name,
                          QCoreApplication::translate("Workbook", "the cells of a row were not given from left to right."));
    else
        reason = QCoreApplication::translate("Workbook", "cell %1 of sheet \"%2\": %3")
                     .arg(QString::fromStdString(cellName(row, column)), m_sheets[std::size_t(sheet)].name,
                          QCoreApplication::translate("Workbook", "the text is longer than the %1 characters a cell holds.")
                              .arg(kMaxCellTextLength));
    return fail(reason);
}

// Finds each sheet's extent (its dimension comes before its rows) and how many cells it has.
bool Save::measure(ThreadPool &pool)
{
    constexpr int kRowsPerTask = 4096;
    struct Part
    {
        int sheet;
        int first;
        int last;
        int firstRow = 0, lastRow = 0, firstColumn = 0, lastColumn = 0, fault = NoFault, faultRow = 0, faultColumn = 0;
        std::int64_t cells = 0;
    };
    std::vector<Part> parts;
    for (std::size_t s = 0; s < m_sheets.size(); ++s) {
        for (int first = 1; first <= m_sheets[s].rowCount; first += kRowsPerTask)
            parts.push_back({int(s), first, std::min(m_sheets[s].rowCount + 1, first + kRowsPerTask)});
    }
    std::mutex mutex;
    std::condition_variable finished;
    std::size_t pending = parts.size();
    for (Part &part : parts) {
        pool.run([&, p = &part](int) {
            RowCells cells = RowCellsAccess::make();
            fillRows(m_sheets[std::size_t(p->sheet)], p->first, p->last, nullptr, cells);
            p->cells = RowCellsAccess::cellCount(cells);
            p->firstRow = RowCellsAccess::firstRow(cells);
            p->lastRow = RowCellsAccess::lastRow(cells);
            p->firstColumn = RowCellsAccess::firstColumn(cells);
            p->lastColumn = RowCellsAccess::lastColumn(cells);
            p->fault = RowCellsAccess::fault(cells);
            p->faultRow = RowCellsAccess::faultRow(cells);
            p->faultColumn = RowCellsAccess::faultColumn(cells);
            std::lock_guard<std::mutex> lock(mutex);
            if (--pending == 0)
                finished.notify_one();
        });
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        finished.wait(lock, [&] { return pending == 0; });
    }

    m_plans.assign(m_sheets.size(), SheetPlan());
    std::vector<std::int64_t> cellCounts(m_sheets.size(), 0);
    std::vector<int> bounds(m_sheets.size() * 4, 0);
    for (const Part &part : parts) {
        if (part.fault != NoFault)
            return failCell(part.sheet, part.fault, part.faultRow, part.faultColumn);
        if (part.cells == 0)
            continue;
        int *b = &bounds[std::size_t(part.sheet) * 4];
        if (cellCounts[std::size_t(part.sheet)] == 0) {
            b[0] = part.firstRow;
            b[1] = part.firstColumn;
            b[2] = part.lastRow;
            b[3] = part.lastColumn;
        }
        b[0] = std::min(b[0], part.firstRow);
        b[1] = std::min(b[1], part.firstColumn);
        b[2] = std::max(b[2], part.lastRow);
        b[3] = std::max(b[3], part.lastColumn);
        cellCounts[std::size_t(part.sheet)] += part.cells;
    }
    for (std::size_t s = 0; s < m_sheets.size(); ++s) {
        SheetPlan &plan = m_plans[s];
        plan.name = m_sheets[s].name.toStdString();
        plan.hasCells = cellCounts[s] > 0;
        const int *b = &bounds[s * 4];
        if (plan.hasCells) {
            plan.dimension = cellName(b[0], b[1]);
            if (b[0] != b[2] || b[1] != b[3])
                plan.dimension += ":" + cellName(b[2], b[3]);
        }
        const int rows = std::max(1, m_sheets[s].rowCount);
        plan.bytesPerRow = kBytesPerRow + kBytesPerCell * double(cellCounts[s]) / rows;
        plan.rowsPerBlock = std::max(1, int(std::min<double>(rows, double(m_options.blockBytes) / plan.bytesPerRow)));
        plan.dictionaryRows = std::min(rows, int(double(kDeflateWindow) / plan.bytesPerRow * 1.2) + 2);
    }
    return true;
}

void Save::planBlocks()
{
    m_blocks.clear();
    m_totalWeight = 0;
    for (std::size_t s = 0; s < m_sheets.size(); ++s) {
        const SheetPlan &plan = m_plans[s];
        const int rows = m_sheets[s].rowCount;
        int first = 1;
        // Runs at least once, so a sheet without rows still gets a block that both starts and ends
        // it. Ten rows at 4 a block give lastRow values of 5, 9 and 11.
        do {
            Block block;
            block.sheet = int(s);
            block.firstRow = first;
            block.lastRow = std::min(rows + 1, first + plan.rowsPerBlock);
            block.startsSheet = first == 1;
            block.endsSheet = block.lastRow > rows;
            block.weight = 1 + plan.bytesPerRow * (block.lastRow - block.firstRow);
            m_totalWeight += block.weight;
            m_blocks.push_back(std::move(block));
            first = m_blocks.back().lastRow;
        } while (first <= rows);
    }
    // With no sheets the sum is 0, and report divides by it.
    m_totalWeight = std::max(m_totalWeight, 1.0);
}

// Prefers the system's reason for a failed write; without one, the trouble came from minizip
// itself.
bool Save::zipFailed()
{
    if (m_output.error != 0)
        return fail(QCoreApplication::translate("Workbook", "the file could not be written to disk (%1).")
                        .arg(QString::fromLocal8Bit(std::strerror(m_output.error))));
    return fail(QCoreApplication::translate("Workbook", "the file could not be written to disk (%1).")
                    .arg(QStringLiteral("zip")));
}

zip_fileinfo entryInfo()
{
    zip_fileinfo info;
    std::memset(&info, 0, sizeof info);
    info.dosDate = 0x00210000; // 1 January 1980, as libxlsxwriter dates its entries
    return info;
}

// For the small parts, which minizip compresses itself as a single piece, unlike the sheets.
bool Save::addPart(zipFile zip, const char *name, const std::string &content)
{
    const zip_fileinfo info = entryInfo();
    if (zipOpenNewFileInZip4_64(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, kLevel, 0, -MAX_WBITS,
                                8, Z_DEFAULT_STRATEGY, nullptr, 0, 0, 0, 0)
            != ZIP_OK
        || zipWriteInFileInZip(zip, content.data(), unsigned(content.size())) != ZIP_OK
        || zipCloseFileInZip(zip) != ZIP_OK)
        return zipFailed();
    return true;
}

bool Save::compressSheets(ThreadPool &pool, zipFile zip)
{
    const std::size_t inFlight = std::size_t(std::max(2, 2 * std::max(1, m_options.threads) + 2));
    std::mutex mutex;
    std::condition_variable doneSignal;
    std::atomic<bool> stopping{false};
    std::vector<std::unique_ptr<Block>> working(m_blocks.size());
    std::vector<std::unique_ptr<Compressor>> compressors;
    for (int t = 0; t < m_options.threads; ++t)
        compressors.push_back(std::make_unique<Compressor>(m_options.blockBytes));
    std::size_t submitted = 0;
    std::size_t written = 0;
    double doneWeight = 0;
    uLong sheetCrc = 0;
    std::uint64_t sheetLength = 0;
    bool ok = true;

    auto submit = [&](std::size_t index) {
        working[index] = std::make_unique<Block>(m_blocks[index]);
        Block *block = working[index].get();
        const SheetRows *sheet = &m_sheets[std::size_t(block->sheet)];
        const SheetPlan *plan = &m_plans[std::size_t(block->sheet)];
        pool.run([&, block, sheet, plan](int worker) {
            runBlock(*sheet, *plan, block->sheet == 0, *block, stopping, *compressors[std::size_t(worker)]);
            std::lock_guard<std::mutex> lock(mutex);
            block->done = true;
            doneSignal.notify_all();
        });
    };

    while (written < m_blocks.size()) {
        while (ok && submitted < m_blocks.size() && submitted - written < inFlight)
            submit(submitted++);
        if (!ok && written == submitted)
            break;
        Block *block = working[written].get();
        {
            std::unique_lock<std::mutex> lock(mutex);
            doneSignal.wait(lock, [&] { return block->done; });
        }
        if (ok) {
            const std::string name = "xl/worksheets/sheet" + std::to_string(block->sheet + 1) + ".xml";
            if (block->fault != NoFault)
                ok = failCell(block->sheet, block->fault, block->faultRow, block->faultColumn);
            else if (block->deflateFailed)
                ok = fail(QCoreApplication::translate("Workbook", "the file could not be written to disk (%1).")
                              .arg(QStringLiteral("zlib")));
            if (ok && block->startsSheet) {
                const zip_fileinfo info = entryInfo();
                sheetCrc = 0;
                sheetLength = 0;
                if (zipOpenNewFileInZip4_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                            kLevel, 1, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0, 0, 0, 1)
                    != ZIP_OK)
                    ok = zipFailed();
            }
            for (std::size_t at = 0; ok && at < block->compressed.size();) {
                const unsigned chunk = unsigned(std::min<std::size_t>(block->compressed.size() - at, 1u << 30));
                if (zipWriteInFileInZip(zip, block->compressed.data() + at, chunk) != ZIP_OK)
                    ok = zipFailed();
                at += chunk;
            }
            if (ok) {
                sheetCrc = crc32_combine(sheetCrc, block->crc, z_off_t(block->length));
                sheetLength += block->length;
            }
            if (ok && block->endsSheet && zipCloseFileInZipRaw64(zip, sheetLength, sheetCrc) != ZIP_OK)
                ok = zipFailed();
            doneWeight += block->weight;
            if (ok && !report(doneWeight))
                ok = false;
            if (!ok)
                stopping = true;
        }
        working[written].reset();
        ++written;
    }
    return ok;
}

// Checks the input before it opens the file, and measures before it plans, since the blocks depend
// on the row sizes found.
bool Save::run(QString *error)
{
    // The one place that sets the caller's error. A cancelled save gives the message for that
    // instead of a collected reason.
    auto finish = [&](bool ok) {
        if (!ok && error)
            *error = m_cancelled ? cancelledMessage(m_fileName) : m_error;
        return ok;
    };
    if (m_fileName.isEmpty()) {
        fail(QCoreApplication::translate("Workbook", "no file name was given."));
        return finish(false);
    }
    report(0);
    std::vector<std::string> names;
    for (std::size_t s = 0; s < m_sheets.size(); ++s) {
        const SheetRows &sheet = m_sheets[s];
        if (!validSheetName(sheet.name))
            return finish(fail(QCoreApplication::translate("Workbook", "sheet \"%1\": %2")
                                   .arg(sheet.name, QCoreApplication::translate(
                                                        "Workbook", "the name is not one a sheet can have."))));
        // Case is ignored, so Data and DATA count as the same name.
        for (std::size_t t = 0; t < s; ++t) {
            if (m_sheets[t].name.compare(sheet.name, Qt::CaseInsensitive) == 0)
                return finish(fail(QCoreApplication::translate("Workbook", "sheet \"%1\": %2")
                                       .arg(sheet.name, QCoreApplication::translate(
                                                            "Workbook", "the name is not one a sheet can have."))));
        }
        if (sheet.rowCount < 0 || sheet.rowCount > OutputDocument::kMaxRows || !sheet.fill)
            return finish(fail(QCoreApplication::translate(
                                   "Workbook", "the cell in row %1, column %2 lies outside a sheet, which holds %3 rows "
                                               "and %4 columns.")
                                   .arg(sheet.rowCount)
                                   .arg(1)
                                   .arg(OutputDocument::kMaxRows)
                                   .arg(OutputDocument::kMaxColumns)));
        names.push_back(sheet.name.toStdString());
    }
    if (m_cancelled)
        return finish(false);

    QString reason;
    if (!m_file.open(&reason))
        return finish(fail(reason));
    m_output.fd = m_file.descriptor();

    const int threads = m_options.threads > 0 ? m_options.threads : processorsAvailable();
    // compressSheets takes its number of compressors from here, so it must match the pool created
    // next.
    m_options.threads = threads;
    ThreadPool pool(threads);
    if (!measure(pool) || !report(0))
        return finish(false);
    planBlocks();

    zlib_filefunc64_def functions;
    functions.zopen64_file = openOutput;
    functions.zread_file = readOutput;
    functions.zwrite_file = writeOutput;
    functions.ztell64_file = tellOutput;
    functions.zseek64_file = seekOutput;
    functions.zclose_file = closeOutput;
    functions.zerror_file = errorOfOutput;
    functions.opaque = &m_output;
    // The name is a mere label, as openOutput ignores it; the data goes to the descriptor in
    // m_output.
    zipFile zip = zipOpen2_64("workbook", APPEND_STATUS_CREATE, nullptr, &functions);
    if (!zip)
        return finish(zipFailed());

    const int count = int(m_sheets.size());
    const std::time_t created = m_options.created != 0 ? m_options.created : std::time(nullptr);
    // The chain fixes the order of the parts in the file and stops at the first that fails.
    bool ok = addPart(zip, "[Content_Types].xml", contentTypesPart(count))
              && addPart(zip, "_rels/.rels", rootRelationshipsPart())
              && addPart(zip, "xl/_rels/workbook.xml.rels", workbookRelationshipsPart(count))
              && compressSheets(pool, zip) && addPart(zip, "xl/workbook.xml", workbookPart(names))
              && addPart(zip, "xl/theme/theme1.xml", themePart()) && addPart(zip, "xl/styles.xml", stylesPart())
              && addPart(zip, "docProps/core.xml", corePropertiesPart(created))
              && addPart(zip, "docProps/app.xml", appPropertiesPart(names));
    // Called after a failure as well, because it frees minizip's handle. Its own failure counts
    // only if all went well before. It writes the zip's directory, so it must come before the
    // commit.
    if (zipClose(zip, nullptr) != ZIP_OK && ok)
        ok = zipFailed();
    if (!ok)
        return finish(false);
    if (!m_file.commit(&reason))
        return finish(fail(reason));
    // Sent once the file is in place. The answer is ignored, as nothing is left to cancel.
    if (m_progress)
        m_progress(100);
    return finish(true);
}

} // namespace

// Returns when the save is complete or has failed. error may be null and is set only when the
// result is false.
bool writeStreamingWorkbook(const QString &fileName, const std::vector<SheetRows> &sheets, QString *error,
                            const ProgressCallback &progress, const StreamingOptions &options)
{
    Save save(fileName, sheets, progress, options);
    return save.run(error);
}

} // namespace xlsx
