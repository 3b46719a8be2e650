#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace xlsx::detail {

// Deflate looks back this far: a block's dictionary is the end of the text before it.
constexpr std::size_t kDeflateWindow = 32768;
// zlib's default level, which libxlsxwriter uses.
constexpr int kZlibLevel = 6;
// ISA-L's level for the sheets we write: its highest, which makes the smallest files. On sheet XML
// of numbers with their cell references ISA-L's matches are shorter than zlib's: at this level the
// sheets come out about 15 % larger than zlib's level 6 makes them (its level 1: 20 %), in a fifth
// of the time (level 1: a twelfth).
constexpr int kIsalLevel = 3;

// Deflates one stream in blocks, each block on its own (any thread may take any block): each is
// primed with the text before it and, but for the last, ends on a byte boundary without closing
// the stream, so the blocks' outputs laid end to end are one deflate stream of the whole text (as
// pigz joins its blocks). The library is the one codec() names when the deflater is made.
class BlockDeflater
{
public:
    BlockDeflater();
    ~BlockDeflater();
    BlockDeflater(const BlockDeflater &) = delete;
    BlockDeflater &operator=(const BlockDeflater &) = delete;

    // Whether the library took its state (false only when memory ran out).
    bool isReady() const;

    // The deflate data of text into out (its bytes from 0 up to the returned count; out grows as
    // needed and keeps its size for the next block). before holds the text that precedes this
    // block in the stream (only its last kDeflateWindow bytes count); empty for the first block.
    // last closes the stream. False if the library failed.
    bool deflate(std::string_view before, std::string_view text, bool last, std::string &out,
                 std::size_t *produced);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The CRC-32 of zip entries (zlib's crc32), continued from crc, by the library of codec().
std::uint32_t entryCrc32(std::uint32_t crc, const char *data, std::size_t size);

} // namespace xlsx::detail
