#pragma once

#include <QString>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace xlsx::detail {

inline constexpr quint32 kMaxRows = 1048576;
inline constexpr quint32 kMaxColumns = 16384;

// The texts of one workbook: the shared strings first (index = the index cells refer to), then
// the inline and formula strings of the sheet. Held as one UTF-16 buffer so that reading a cell
// copies its text straight into a QString and the pool costs no allocation per string.
class StringPool
{
public:
    quint32 size() const { return quint32(ends_.size()); }
    QString at(quint32 index) const;
    std::u16string_view view(quint32 index) const;

    // Appends UTF-8 text with the _xHHHH_ escapes of the file format decoded. Fails only when
    // the pool would outgrow its 32-bit offsets.
    bool appendXmlString(std::string_view utf8);
    bool appendUtf16(std::u16string_view text);
    // Appends every string of other, in order; fails, appending none, past the 32-bit offsets.
    bool appendPool(const StringPool &other);
    void truncate(quint32 count);
    void clear();

private:
    bool endString();
    std::vector<char16_t> units_;
    std::vector<quint32> ends_;
};

// A cell value in 64 bits: a finite double as its own bit pattern, anything else as a NaN
// pattern that no finite number has, carrying a kind and a payload.
namespace cell {
inline constexpr quint64 kTagMask = 0xFFFF000000000000ULL;
inline constexpr quint64 kStringTag = 0xFFF9000000000000ULL;
inline constexpr quint64 kBooleanTag = 0xFFFA000000000000ULL;

inline quint64 fromNumber(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
inline quint64 fromString(quint32 index) { return kStringTag | index; }
inline quint64 fromBoolean(bool value) { return kBooleanTag | (value ? 1u : 0u); }
inline bool isString(quint64 v) { return (v & kTagMask) == kStringTag; }
inline bool isBoolean(quint64 v) { return (v & kTagMask) == kBooleanTag; }
inline bool isNumber(quint64 v) { return !isString(v) && !isBoolean(v); }
inline quint32 stringIndex(quint64 v) { return quint32(v & 0xFFFFFFFFu); }
inline bool boolean(quint64 v) { return (v & 1u) != 0; }
inline double number(quint64 v)
{
    double value;
    std::memcpy(&value, &v, sizeof value);
    return value;
}
} // namespace cell

// The non-empty cells of one sheet, ten bytes each, in blocks so that growing never copies.
// Cells are appended in file order; finish() sorts them when the file had rows or cells out of
// order (a later duplicate replaces an earlier one) and builds a row index for O(1) lookup.
class CellStore
{
public:
    // Where the blocks of cells come from. Mapped (the default): from the system, and handed
    // back to it when freed, so that when the cells of a sheet are let go while records take
    // their place on other threads, whose heaps could not reuse memory that the heap of this
    // one kept, the memory really goes. Heap: for short-lived stores, which a mapping per block
    // would slow down.
    enum class Blocks { Mapped, Heap };
    CellStore();
    explicit CellStore(Blocks blocks);
    ~CellStore();
    CellStore(CellStore &&) noexcept;
    CellStore &operator=(CellStore &&) noexcept;

    // row 1..kMaxRows, column 1..kMaxColumns. False when the store is full.
    bool append(quint32 row, quint32 column, quint64 value);
    // Before finish() of either: appends the cells of other in the order they were appended
    // there, each value as map gives it; false when the store is full.
    template <typename F> bool appendStore(const CellStore &other, F &&map)
    {
        for (size_t s = 0; s < other.segments_.size(); ++s) {
            const quint32 end = s + 1 < other.segments_.size() ? other.segments_[s + 1].first : other.count_;
            for (quint32 i = other.segments_[s].first; i < end; ++i) {
                if (!append(other.segments_[s].row, other.columnAt(i), map(other.valueAt(i))))
                    return false;
            }
        }
        return true;
    }
    void finish();

    // After finish(): the value at (row, column), or nullptr for an empty cell.
    const quint64 *find(qint64 row, qint64 column) const;
    quint64 size() const { return count_; }
    // After finish(): frees the blocks that hold only cells of rows before row; those rows read
    // as empty from then on. Other threads may go on reading rows at or after row meanwhile
    // (find() from one thread, this from another), as long as none reads a row before it.
    void releaseRowsBefore(qint64 row);

    // After finish(): every cell in row, then column order.
    template <typename F> void forEach(F &&f) const
    {
        for (quint32 row = std::max<quint32>(1, firstKeptRow()); row + 1 < rowFirst_.size(); ++row)
            for (quint32 i = rowFirst_[row]; i < rowFirst_[row + 1]; ++i)
                f(row, columnAt(i), valueAt(i));
    }

private:
    static constexpr unsigned kBlockBits = 16;
    static constexpr quint32 kBlockSize = 1u << kBlockBits;
    struct Block
    {
        quint64 values[kBlockSize];
        quint16 columns[kBlockSize];
    };
    struct BlockRelease
    {
        bool mapped = false;
        void operator()(Block *block) const;
    };
    using BlockPointer = std::unique_ptr<Block, BlockRelease>;
    static BlockPointer newBlock(Blocks blocks);

    quint32 columnAt(quint32 i) const { return quint32(blocks_[i >> kBlockBits]->columns[i & (kBlockSize - 1)]) + 1; }
    quint64 valueAt(quint32 i) const { return blocks_[i >> kBlockBits]->values[i & (kBlockSize - 1)]; }
    void sortCells();
    quint32 firstKeptRow() const { return firstKeptRow_.load(std::memory_order_relaxed); }

    Blocks blockMemory_ = Blocks::Mapped;
    std::vector<BlockPointer> blocks_;
    quint32 count_ = 0;
    // While appending: where each run of cells of one row starts.
    struct Segment
    {
        quint32 row;
        quint32 first;
    };
    std::vector<Segment> segments_;
    quint32 lastRow_ = 0;
    quint32 lastColumn_ = 0;
    bool ordered_ = true;
    // After finish(): cells of row r are [rowFirst_[r], rowFirst_[r + 1]).
    std::vector<quint32> rowFirst_;
    std::atomic<quint32> firstKeptRow_{0};
    // After finish(): the blocks before this one hold no cells any more.
    quint32 releasedBlocks_ = 0;
};

} // namespace xlsx::detail
