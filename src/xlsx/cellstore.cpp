#include "cellstore.h"

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#define HBA1C_MAPPED_CELL_BLOCKS 1
#endif

namespace xlsx::detail {

namespace {

int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

// Appends UTF-8 as UTF-16. The XML parsers hand over valid UTF-8 only; anything else still
// decodes to U+FFFD rather than reading past the text.
void appendUtf8(std::vector<char16_t> &out, std::string_view in)
{
    // Read as unsigned, since a signed char would make bytes from 0x80 up negative and let them
    // pass for ASCII.
    const auto *p = reinterpret_cast<const unsigned char *>(in.data());
    const auto *end = p + in.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            out.push_back(c);
            ++p;
            continue;
        }
        int extra = 0;
        char32_t code = 0;
        char32_t minimum = 0;
        // The lead byte gives the number of continuation bytes, and minimum is the smallest code
        // that needs that length. E2 82 AC yields 0x2, 0x82 and then 0x20AC; C0 80 yields 0, which
        // is below 0x80 and is rejected as overlong.
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            code = c & 0x1F;
            minimum = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            code = c & 0x0F;
            minimum = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            code = c & 0x07;
            minimum = 0x10000;
        } else {
            out.push_back(0xFFFD);
            ++p;
            continue;
        }
        // A sequence cut off by the end of the text becomes one U+FFFD, and no byte past the end
        // is read.
        if (end - p <= extra) {
            out.push_back(0xFFFD);
            break;
        }
        bool valid = true;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            code = (code << 6) | (p[i] & 0x3F);
        }
        if (!valid || code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            out.push_back(0xFFFD);
            // Moves on by just one byte so that a good character after a bad lead byte survives:
            // C3 41 gives U+FFFD and then "A".
            ++p;
            continue;
        }
        p += extra + 1;
        if (code >= 0x10000) {
            // Splits into a surrogate pair: U+1F600 leaves 0xF600, which gives D83D and DE00.
            code -= 0x10000;
            out.push_back(char16_t(0xD800 + (code >> 10)));
            out.push_back(char16_t(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(char16_t(code));
        }
    }
}

// Decodes the _xHHHH_ escapes that spreadsheet writers use for characters XML cannot carry;
// _x005F_ stands for the underscore itself, so "_x005F_x0041_" reads as "_x0041_".
void decodeEscapesInPlace(std::vector<char16_t> &units, size_t from)
{
    // Rewrites within the same buffer. An escape shrinks from seven units to one, so write never
    // overtakes read.
    size_t read = from;
    size_t write = from;
    const size_t size = units.size();
    while (read < size) {
        if (units[read] == u'_' && read + 6 < size && units[read + 1] == u'x' && units[read + 6] == u'_') {
            int value = 0;
            bool hex = true;
            for (size_t i = read + 2; i < read + 6; ++i) {
                const int digit = hexValue(units[i]);
                if (digit < 0) {
                    hex = false;
                    break;
                }
                value = value * 16 + digit;
            }
            if (hex) {
                units[write++] = char16_t(value);
                // Jumps past the closing underscore without looking at the result again. In
                // "_x005F_x0041_" the first seven units become "_", and the "x0041_" that remains
                // is no longer an escape.
                read += 7;
                continue;
            }
        }
        units[write++] = units[read++];
    }
    units.resize(write);
}

} // namespace

QString StringPool::at(quint32 index) const
{
    // The QString gets its own copy, so it stays valid when the pool grows, unlike the view.
    const std::u16string_view text = view(index);
    return QString(reinterpret_cast<const QChar *>(text.data()), int(text.size()));
}

// An index out of range reads as empty text. The view points into units_, so appending, truncating
// or clearing can invalidate it.
std::u16string_view StringPool::view(quint32 index) const
{
    if (index >= ends_.size())
        return {};
    // A string starts where the one before it ends: "ab" and "c" give ends 2 and 3, so index 1
    // covers units 2 to 3.
    const quint32 begin = index == 0 ? 0 : ends_[index - 1];
    return std::u16string_view(units_.data() + begin, ends_[index] - begin);
}

bool StringPool::endString()
{
    if (units_.size() > std::numeric_limits<quint32>::max() || ends_.size() >= std::numeric_limits<quint32>::max()) {
        // The text is already in units_ by now, so it is cut off again and the pool is left as it
        // was before the call.
        units_.resize(ends_.empty() ? 0 : ends_.back());
        return false;
    }
    ends_.push_back(quint32(units_.size()));
    return true;
}

bool StringPool::appendXmlString(std::string_view utf8)
{
    const size_t start = units_.size();
    appendUtf8(units_, utf8);
    // A quick search spares strings without escapes the second pass. Decoding begins at start, so
    // earlier strings are not touched.
    if (utf8.find("_x") != std::string_view::npos)
        decodeEscapesInPlace(units_, start);
    return endString();
}

bool StringPool::appendUtf16(std::u16string_view text)
{
    units_.insert(units_.end(), text.begin(), text.end());
    return endString();
}

bool StringPool::appendPool(const StringPool &other)
{
    const quint64 units = quint64(units_.size()) + other.units_.size();
    if (units > std::numeric_limits<quint32>::max() || quint64(ends_.size()) + other.ends_.size() >= std::numeric_limits<quint32>::max())
        return false;
    const quint32 base = quint32(units_.size());
    units_.insert(units_.end(), other.units_.begin(), other.units_.end());
    ends_.reserve(ends_.size() + other.ends_.size());
    for (const quint32 end : other.ends_)
        ends_.push_back(base + end);
    return true;
}

void StringPool::truncate(quint32 count)
{
    if (count >= ends_.size())
        return;
    // The ends are cut first, so that ends_.back() is the end of the last string kept.
    ends_.resize(count);
    units_.resize(count == 0 ? 0 : ends_.back());
}

void StringPool::clear()
{
    units_.clear();
    ends_.clear();
}

CellStore::BlockPointer CellStore::newBlock(Blocks blocks)
{
#ifdef HBA1C_MAPPED_CELL_BLOCKS
    if (blocks == Blocks::Mapped) {
        void *memory = ::mmap(nullptr, sizeof(Block), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            throw std::bad_alloc();
        return BlockPointer(static_cast<Block *>(memory), BlockRelease{true});
    }
#else
    Q_UNUSED(blocks);
#endif
    return BlockPointer(new Block, BlockRelease{false});
}

void CellStore::BlockRelease::operator()(Block *block) const
{
#ifdef HBA1C_MAPPED_CELL_BLOCKS
    if (mapped) {
        ::munmap(block, sizeof(Block));
        return;
    }
#endif
    delete block;
}

CellStore::CellStore() = default;
CellStore::CellStore(Blocks blocks) : blockMemory_(blocks) {}
CellStore::~CellStore() = default;
CellStore::CellStore(CellStore &&other) noexcept { *this = std::move(other); }

CellStore &CellStore::operator=(CellStore &&other) noexcept
{
    blockMemory_ = other.blockMemory_;
    blocks_ = std::move(other.blocks_);
    count_ = std::exchange(other.count_, 0);
    segments_ = std::move(other.segments_);
    lastRow_ = std::exchange(other.lastRow_, 0);
    lastColumn_ = std::exchange(other.lastColumn_, 0);
    ordered_ = std::exchange(other.ordered_, true);
    rowFirst_ = std::move(other.rowFirst_);
    releasedBlocks_ = std::exchange(other.releasedBlocks_, 0);
    firstKeptRow_.store(other.firstKeptRow_.exchange(0, std::memory_order_relaxed), std::memory_order_relaxed);
    return *this;
}

bool CellStore::append(quint32 row, quint32 column, quint64 value)
{
    if (count_ == std::numeric_limits<quint32>::max() - 1)
        return false;
    if (count_ == 0 || row != lastRow_) {
        if (count_ != 0 && row < lastRow_)
            ordered_ = false;
        segments_.push_back({row, count_});
    } else if (column <= lastColumn_) {
        ordered_ = false;
    }
    const quint32 offset = count_ & (kBlockSize - 1);
    if (offset == 0)
        blocks_.push_back(newBlock(blockMemory_));
    Block &block = *blocks_.back();
    block.values[offset] = value;
    block.columns[offset] = quint16(column - 1);
    ++count_;
    lastRow_ = row;
    lastColumn_ = column;
    return true;
}

void CellStore::sortCells()
{
    struct Entry
    {
        quint64 key;
        quint32 index;
    };
    std::vector<Entry> entries;
    entries.reserve(count_);
    for (size_t s = 0; s < segments_.size(); ++s) {
        const quint32 end = s + 1 < segments_.size() ? segments_[s + 1].first : count_;
        for (quint32 i = segments_[s].first; i < end; ++i)
            entries.push_back({(quint64(segments_[s].row) << 14) | (columnAt(i) - 1), i});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return a.key != b.key ? a.key < b.key : a.index < b.index;
    });

    CellStore sorted(blockMemory_);
    for (size_t e = 0; e < entries.size(); ++e) {
        if (e + 1 < entries.size() && entries[e + 1].key == entries[e].key)
            continue;
        sorted.append(quint32(entries[e].key >> 14), quint32(entries[e].key & 0x3FFF) + 1, valueAt(entries[e].index));
    }
    *this = std::move(sorted);
}

void CellStore::finish()
{
    if (!ordered_)
        sortCells();
    const quint32 lastRow = segments_.empty() ? 0 : segments_.back().row;
    // One slot for each row from 0 to the last, plus a closing slot that keeps count_ as the end
    // of the last row.
    rowFirst_.assign(size_t(lastRow) + 2, count_);
    quint32 row = 0;
    for (const Segment &segment : segments_) {
        // Rows without cells get the start of the next row, which makes their range empty. Three
        // cells in row 2 and one in row 4 give 0, 0, 0, 3, 3, 4: row 3 is [3, 3) and row 4 is [3,
        // 4).
        while (row <= segment.row)
            rowFirst_[row++] = segment.first;
    }
    segments_.clear();
    segments_.shrink_to_fit();
}

void CellStore::releaseRowsBefore(qint64 row)
{
    if (row <= firstKeptRow() || rowFirst_.empty())
        return;
    const quint32 kept = quint32(std::min<qint64>(row, qint64(rowFirst_.size() - 1)));
    firstKeptRow_.store(kept, std::memory_order_relaxed);
    const quint32 firstKept = rowFirst_[kept];
    for (; releasedBlocks_ < blocks_.size() && (quint64(releasedBlocks_) + 1) * kBlockSize <= firstKept; ++releasedBlocks_) {
        BlockPointer &block = blocks_[releasedBlocks_];
#ifdef HBA1C_MAPPED_CELL_BLOCKS
        // The pages go back to the system now, the mapping with the store: unmapping while
        // other threads fault in pages of their own would hold them up.
        if (block.get_deleter().mapped) {
            ::madvise(block.get(), sizeof(Block), MADV_DONTNEED);
            continue;
        }
#endif
        block.reset();
    }
}

const quint64 *CellStore::find(qint64 row, qint64 column) const
{
    if (row < qint64(std::max<quint32>(1, firstKeptRow())) || column < 1 || column > kMaxColumns
        || quint64(row) + 1 >= rowFirst_.size())
        return nullptr;
    const quint32 begin = rowFirst_[size_t(row)];
    const quint32 end = rowFirst_[size_t(row) + 1];
    if (begin == end)
        return nullptr;
    const quint32 wanted = quint32(column);
    const quint32 first = columnAt(begin);
    if (wanted < first)
        return nullptr;
    // Rows are usually filled from their first column without gaps.
    const quint64 guess = quint64(begin) + (wanted - first);
    quint32 index;
    if (guess < end && columnAt(quint32(guess)) == wanted) {
        index = quint32(guess);
    } else {
        quint32 lo = begin;
        quint32 hi = end;
        while (lo < hi) {
            const quint32 mid = lo + (hi - lo) / 2;
            if (columnAt(mid) < wanted)
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo == end || columnAt(lo) != wanted)
            return nullptr;
        index = lo;
    }
    return &blocks_[index >> kBlockBits]->values[index & (kBlockSize - 1)];
}

} // namespace xlsx::detail
