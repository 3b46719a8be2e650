#include "sheetchunks.h"

#include "zipentry.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace xlsx::detail {

namespace {

SheetChunking defaultChunking()
{
    SheetChunking chunking;
    const int cores = int(std::thread::hardware_concurrency());
    // One thread inflates and joins the pieces, and beyond four workers it is the slower
    // side; each worker holds a piece and its scanner's buffer, which peak memory feels.
    chunking.threads = std::clamp(cores - 1, 0, 4);
    return chunking;
}

std::mutex chunkingMutex;
SheetChunking chosenChunking = defaultChunking();

// Past this the text before the first row is not what any writer puts there; the pieces would
// each carry a copy of it.
constexpr size_t kMaxHeaderBytes = 64 * 1024;
// A piece that finds no row start to be cut at within this much is left to the serial parse.
constexpr size_t kMaxPieceBytes = size_t(16) << 20;
constexpr char kSuffix[] = "</sheetData></worksheet>";

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Whether a row element starts at at: "<row" and then a space, '>' or '/'. In a sheet the fast
// scanner reads, '<' starts a tag wherever it stands: text and attribute values cannot hold it,
// and comments, CDATA and processing instructions are refused.
bool rowStartsAt(std::string_view text, size_t at)
{
    if (at + 4 >= text.size() || std::memcmp(text.data() + at, "<row", 4) != 0)
        return false;
    const char next = text[at + 4];
    return isSpace(next) || next == '>' || next == '/';
}

size_t firstRowStart(std::string_view text, size_t from)
{
    for (size_t at = text.find("<row", from); at != std::string_view::npos; at = text.find("<row", at + 1)) {
        if (rowStartsAt(text, at))
            return at;
    }
    return std::string_view::npos;
}

// The end of the tag that starts at at (the position after its '>'), or npos; quoted
// attribute values may hold '>'.
size_t tagEnd(std::string_view text, size_t at)
{
    char quote = 0;
    for (size_t i = at + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        } else if (c == '<') {
            return std::string_view::npos;
        }
    }
    return std::string_view::npos;
}

bool startsName(std::string_view text, size_t at, std::string_view name)
{
    if (text.compare(at + 1, name.size(), name) != 0 || at + 1 + name.size() >= text.size())
        return false;
    const char next = text[at + 1 + name.size()];
    return isSpace(next) || next == '>' || next == '/';
}

// Whether the text before the first row is an optional XML declaration, <worksheet ...>, any
// balanced elements, and <sheetData ...> last: then "</sheetData></worksheet>" closes a piece.
bool plainHeader(std::string_view text)
{
    size_t at = 0;
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        at = 3;
    if (text.compare(at, 5, "<?xml") == 0) {
        const size_t end = text.find("?>", at);
        if (end == std::string_view::npos)
            return false;
        at = end + 2;
    }
    while (at < text.size() && isSpace(text[at]))
        ++at;
    if (at >= text.size() || !startsName(text, at, "worksheet"))
        return false;
    size_t end = tagEnd(text, at);
    if (end == std::string_view::npos || text[end - 2] == '/')
        return false;
    int depth = 0;
    for (at = text.find('<', end); at != std::string_view::npos; at = text.find('<', end)) {
        if (at + 1 >= text.size() || text[at + 1] == '!' || text[at + 1] == '?')
            return false;
        end = tagEnd(text, at);
        if (end == std::string_view::npos)
            return false;
        if (text[at + 1] == '/') {
            if (--depth < 0)
                return false;
            continue;
        }
        const bool empty = text[end - 2] == '/';
        if (depth == 0 && !empty && startsName(text, at, "sheetData")) {
            for (size_t i = end; i < text.size(); ++i) {
                if (!isSpace(text[i]))
                    return false;
            }
            return true;
        }
        if (!empty)
            ++depth;
    }
    return false;
}

struct Piece
{
    std::string text;
    StringPool texts;
    // Joined and freed soon after: the heap serves it faster than mappings would.
    CellStore cells{CellStore::Blocks::Heap};
    enum class State { Waiting, Parsed, Refused } state = State::Waiting;
};

class ChunkedParse
{
public:
    ChunkedParse(quint32 sharedCount, int threads) : sharedCount_(sharedCount)
    {
        try {
            for (int i = 0; i < threads; ++i)
                workers_.emplace_back([this] { work(); });
        } catch (const std::system_error &) {
        }
    }

    ~ChunkedParse()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        queued_.notify_all();
        for (std::thread &worker : workers_)
            worker.join();
    }

    bool running() const { return !workers_.empty(); }
    size_t inFlight() const { return pieces_.size(); }
    size_t limit() const { return 2 * workers_.size(); }

    void submit(std::string text)
    {
        auto piece = std::make_unique<Piece>();
        piece->text = std::move(text);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(piece.get());
        }
        pieces_.push_back(std::move(piece));
        queued_.notify_one();
    }

    // Waits for the oldest piece and adds its texts and cells; false when it was refused or
    // does not fit.
    bool joinOldest(StringPool *strings, CellStore *cells)
    {
        Piece &piece = *pieces_.front();
        {
            std::unique_lock<std::mutex> lock(mutex_);
            parsed_.wait(lock, [&] { return piece.state != Piece::State::Waiting; });
        }
        if (piece.state == Piece::State::Refused)
            return false;
        const quint32 base = strings->size();
        if (!strings->appendPool(piece.texts))
            return false;
        // The shared strings are fewer than kChunkTextBase, so what lies past it is the piece's.
        const bool fits = cells->appendStore(piece.cells, [base](quint64 value) {
            if (cell::isString(value) && cell::stringIndex(value) >= kChunkTextBase)
                return cell::fromString(base + (cell::stringIndex(value) - kChunkTextBase));
            return value;
        });
        pieces_.pop_front();
        return fits;
    }

private:
    void work()
    {
        for (;;) {
            Piece *piece;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                queued_.wait(lock, [this] { return stop_ || !queue_.empty(); });
                if (stop_)
                    return;
                piece = queue_.front();
                queue_.pop_front();
            }
            FastScanResult result = FastScanResult::Unsupported;
            // Out of memory here, the serial parse meets it again on the reading thread, where
            // the caller can report it.
            try {
                MemorySource source(piece->text);
                QString why;
                result = parseSheetChunkFast(source, &piece->texts, sharedCount_, &piece->cells, &why);
            } catch (const std::bad_alloc &) {
                result = FastScanResult::Unsupported;
            }
            std::string().swap(piece->text);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                piece->state = result == FastScanResult::Done ? Piece::State::Parsed : Piece::State::Refused;
            }
            parsed_.notify_all();
        }
    }

    const quint32 sharedCount_;
    std::vector<std::thread> workers_;
    // The pieces not yet joined, oldest first; the workers see those not yet taken.
    std::deque<std::unique_ptr<Piece>> pieces_;
    std::mutex mutex_;
    std::condition_variable queued_;
    std::condition_variable parsed_;
    std::deque<Piece *> queue_;
    bool stop_ = false;
};

} // namespace

SheetChunking sheetChunking()
{
    std::lock_guard<std::mutex> lock(chunkingMutex);
    return chosenChunking;
}

void setSheetChunking(const SheetChunking &chunking)
{
    std::lock_guard<std::mutex> lock(chunkingMutex);
    chosenChunking = chunking;
}

ChunkedResult parseSheetXmlInChunks(const SourceOpener &open, StringPool *strings, CellStore *cells, QString *error)
{
    const SheetChunking chunking = sheetChunking();
    const quint32 sharedCount = strings->size();
    if (chunking.threads < 2 || sharedCount >= kChunkTextBase)
        return ChunkedResult::Declined;
    std::unique_ptr<ByteSource> source = open(error);
    if (!source)
        return ChunkedResult::SourceFailed;

    ChunkedParse parse(sharedCount, chunking.threads);
    if (!parse.running())
        return ChunkedResult::Declined;
    CellStore store;
    const auto decline = [&] {
        strings->truncate(sharedCount);
        return ChunkedResult::Declined;
    };
    const size_t chunkBytes = std::max<size_t>(chunking.chunkBytes, 1);
    std::string current;
    size_t headerSize = std::string::npos;
    size_t searched = 0;
    for (bool end = false; !end;) {
        const size_t before = current.size();
        current.resize(before + size_t(kInflateAheadChunkBytes));
        const qint64 n = source->read(current.data() + before, kInflateAheadChunkBytes);
        if (n < 0) {
            *error = source->errorString();
            strings->truncate(sharedCount);
            return ChunkedResult::SourceFailed;
        }
        current.resize(before + size_t(n));
        end = n == 0;
        if (headerSize == std::string::npos) {
            headerSize = firstRowStart(current, 0);
            if (headerSize == std::string::npos) {
                if (current.size() > kMaxHeaderBytes || end)
                    return decline();
                continue;
            }
            if (headerSize > kMaxHeaderBytes || !plainHeader(std::string_view(current).substr(0, headerSize)))
                return decline();
        }
        // Pieces are cut at the first row start past chunkBytes of rows; the text before it
        // has been searched already.
        while (current.size() - headerSize >= chunkBytes) {
            const size_t cut = firstRowStart(current, std::max(searched, headerSize + chunkBytes));
            if (cut == std::string::npos) {
                if (current.size() > kMaxPieceBytes)
                    return decline();
                searched = std::max(searched, current.size() - 4);
                break;
            }
            std::string next;
            next.reserve(headerSize + chunkBytes + size_t(kInflateAheadChunkBytes));
            next.append(current, 0, headerSize);
            next.append(current, cut, std::string::npos);
            current.resize(cut);
            current += kSuffix;
            parse.submit(std::move(current));
            current = std::move(next);
            searched = 0;
            while (parse.inFlight() >= parse.limit()) {
                if (!parse.joinOldest(strings, &store))
                    return decline();
            }
        }
        if (end) {
            parse.submit(std::move(current));
            break;
        }
    }
    while (parse.inFlight() > 0) {
        if (!parse.joinOldest(strings, &store))
            return decline();
    }
    store.finish();
    *cells = std::move(store);
    return ChunkedResult::Done;
}

} // namespace xlsx::detail
