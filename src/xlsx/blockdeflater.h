#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace xlsx::detail {

// Deflate looks back this far: a block's dictionary is the end of the text before it.
constexpr std::size_t kDeflateWindow = 32768;
// zlib's default level, which libxlsxwriter uses; the small parts of a workbook take it.
constexpr int kZlibLevel = 6;

// How the sheets' blocks are deflated: zlib's level 5 with a shorter search for matches (its
// parameters good, lazy and nice of level 5, a chain of 8 where level 5 follows 32). On the XML of
// our sheets (numbers between cell references that repeat the row number) it deflates in 0.3 of
// level 6's time to 7 % more: the data analysis workbook of 100,000 patients comes out 2.6 % larger
// than libxlsxwriter's (which writes longer XML). ISA-L's deflate, faster again, finds shorter
// matches on this XML: even at its highest level (3) that workbook comes out 10 % larger than
// libxlsxwriter's, where we keep within 5 %.
struct SheetDeflateTuning
{
    int level = 5;
    int goodLength = 8;
    int maxLazy = 16;
    int niceLength = 32;
    int maxChain = 8;
};
inline constexpr SheetDeflateTuning kSheetDeflate{};

// Deflates one stream in blocks, each block on its own (any thread may take any block): each is
// primed with the text before it and, but for the last, ends on a byte boundary without closing
// the stream, so the blocks' outputs laid end to end are one deflate stream of the whole text (as
// pigz joins its blocks). zlib deflates them whichever codec() reads with.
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

// The CRC-32 of zip entries, continued from crc: zlib's. (ISA-L's is faster on its own, but here,
// on the threads that deflate, it slowed the whole save on two cores by half.)
std::uint32_t entryCrc32(std::uint32_t crc, const char *data, std::size_t size);

} // namespace xlsx::detail
