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

// The pieces pass from the reading thread to the workers and on to a joining thread, which adds
// them to the store in order; the reading thread only inflates and cuts.
class ChunkedParse
{
public:
    ChunkedParse(quint32 sharedCount, int threads, StringPool *strings, CellStore *store)
        : sharedCount_(sharedCount), strings_(strings), store_(store)
    {
        try {
            for (int i = 0; i < threads; ++i)
                workers_.emplace_back([this] { work(); });
            if (!workers_.empty())
                joiner_ = std::thread([this] { joinInOrder(); });
        } catch (const std::system_error &) {
            halt();
        }
    }

    ~ChunkedParse() { halt(); }

    bool running() const { return joiner_.joinable(); }

    // Stops and joins every thread: from then on the strings and the store are the caller's.
    void halt()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        queued_.notify_all();
        changed_.notify_all();
        for (std::thread &worker : workers_)
            worker.join();
        workers_.clear();
        if (joiner_.joinable())
            joiner_.join();
    }

    // Hands a piece on, first waiting while the pieces in flight are at the limit; false when a
    // piece could not be joined.
    bool submit(std::string text)
    {
        auto piece = std::make_unique<Piece>();
        piece->text = std::move(text);
        {
            std::unique_lock<std::mutex> lock(mutex_);
            joined_.wait(lock, [this] { return failed_ || pieces_.size() < 2 * workers_.size(); });
            if (failed_)
                return false;
            queue_.push_back(piece.get());
            pieces_.push_back(std::move(piece));
        }
        queued_.notify_one();
        return true;
    }

    // Waits until every piece is joined; false when one could not be. The threads are joined.
    bool finish()
    {
        bool joinedAll;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            noMore_ = true;
            changed_.notify_all();
            joined_.wait(lock, [this] { return failed_ || pieces_.empty(); });
            joinedAll = !failed_;
        }
        halt();
        return joinedAll;
    }

private:
    // Adds the texts and cells of a parsed piece; false when it was refused or does not fit.
    bool join(const Piece &piece)
    {
        if (piece.state == Piece::State::Refused)
            return false;
        const quint32 base = strings_->size();
        if (!strings_->appendPool(piece.texts))
            return false;
        // The shared strings are fewer than kChunkTextBase, so what lies past it is the piece's.
        return store_->appendStore(piece.cells, [base](quint64 value) {
            if (cell::isString(value) && cell::stringIndex(value) >= kChunkTextBase)
                return cell::fromString(base + (cell::stringIndex(value) - kChunkTextBase));
            return value;
        });
    }

    void joinInOrder()
    {
        for (;;) {
            Piece *piece;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                changed_.wait(lock, [this] {
                    return stop_ || (noMore_ && pieces_.empty())
                        || (!pieces_.empty() && pieces_.front()->state != Piece::State::Waiting);
                });
                if (stop_ || pieces_.empty())
                    return;
                piece = pieces_.front().get();
            }
            // Out of memory here, as in a worker, the serial parse meets it again on the
            // reading thread.
            bool joined = false;
            try {
                joined = join(*piece);
            } catch (const std::bad_alloc &) {
                joined = false;
            }
            std::unique_ptr<Piece> done;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (joined) {
                    done = std::move(pieces_.front());
                    pieces_.pop_front();
                } else {
                    failed_ = true;
                }
            }
            joined_.notify_all();
            if (!joined)
                return;
        }
    }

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
            changed_.notify_all();
        }
    }

    const quint32 sharedCount_;
    // Written by the joining thread only, until halt().
    StringPool *const strings_;
    CellStore *const store_;
    std::vector<std::thread> workers_;
    std::thread joiner_;
    std::mutex mutex_;
    // Under mutex_: the pieces not yet joined, oldest first; the workers see those not yet taken.
    std::deque<std::unique_ptr<Piece>> pieces_;
    std::deque<Piece *> queue_;
    bool stop_ = false;
    bool noMore_ = false;
    bool failed_ = false;
    // A piece to parse; a piece parsed or the last one handed on; a piece joined or refused.
    std::condition_variable queued_;
    std::condition_variable changed_;
    std::condition_variable joined_;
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

    CellStore store;
    ChunkedParse parse(sharedCount, chunking.threads, strings, &store);
    if (!parse.running())
        return ChunkedResult::Declined;
    const auto decline = [&] {
        parse.halt();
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
            parse.halt();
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
            if (!parse.submit(std::move(current)))
                return decline();
            current = std::move(next);
            searched = 0;
        }
        if (end) {
            if (!parse.submit(std::move(current)))
                return decline();
            break;
        }
    }
    if (!parse.finish())
        return decline();
    store.finish();
    *cells = std::move(store);
    return ChunkedResult::Done;
}

} // namespace xlsx::detail
