#include "blockdeflater.h"

#include <zlib.h>

#include <algorithm>

namespace xlsx::detail {

namespace {

// zlib counts its buffers in 32 bits: longer texts go in pieces.
constexpr std::size_t kMostAtOnce = std::size_t(1) << 30;

// Room for at least a few more bytes of output past produced.
unsigned char *roomAt(std::string &out, std::size_t produced, std::size_t *room)
{
    // What the caller reserved is used before the buffer grows.
    if (out.size() < std::max<std::size_t>(out.capacity(), 1024))
        out.resize(std::max<std::size_t>(out.capacity(), 1024));
    if (out.size() - produced < 64)
        out.resize(out.size() * 2);
    *room = std::min(out.size() - produced, kMostAtOnce);
    return reinterpret_cast<unsigned char *>(&out[produced]);
}

} // namespace

struct BlockDeflater::Private
{
    z_stream zlib{};
    bool zlibReady = false;

    bool deflateZlib(std::string_view before, std::string_view text, bool last, std::string &out,
                     std::size_t *produced);
};

BlockDeflater::BlockDeflater() : d(std::make_unique<Private>())
{
    d->zlibReady = deflateInit2(&d->zlib, kSheetDeflate.level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
}

BlockDeflater::~BlockDeflater()
{
    if (d->zlibReady)
        deflateEnd(&d->zlib);
}

bool BlockDeflater::isReady() const { return d->zlibReady; }

bool BlockDeflater::deflate(std::string_view before, std::string_view text, bool last, std::string &out,
                            std::size_t *produced)
{
    *produced = 0;
    if (!isReady())
        return false;
    if (before.size() > kDeflateWindow)
        before.remove_prefix(before.size() - kDeflateWindow);
    return d->deflateZlib(before, text, last, out, produced);
}

bool BlockDeflater::Private::deflateZlib(std::string_view before, std::string_view text, bool last,
                                         std::string &out, std::size_t *produced)
{
    z_stream &z = zlib;
    // A reset takes the level's own search parameters again.
    if (deflateReset(&z) != Z_OK
        || deflateTune(&z, kSheetDeflate.goodLength, kSheetDeflate.maxLazy, kSheetDeflate.niceLength,
                       kSheetDeflate.maxChain) != Z_OK)
        return false;
    if (!before.empty()
        && deflateSetDictionary(&z, reinterpret_cast<const Bytef *>(before.data()), uInt(before.size())) != Z_OK)
        return false;
    const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    std::size_t offset = 0;
    do {
        const std::size_t chunk = std::min(text.size() - offset, kMostAtOnce);
        const int mode = offset + chunk == text.size() ? flush : Z_NO_FLUSH;
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.data() + offset));
        z.avail_in = uInt(chunk);
        int result = Z_OK;
        do {
            std::size_t room = 0;
            z.next_out = roomAt(out, *produced, &room);
            z.avail_out = uInt(room);
            result = ::deflate(&z, mode);
            *produced += room - z.avail_out;
            if (result == Z_STREAM_ERROR)
                return false;
        } while (z.avail_in > 0 || z.avail_out == 0 || (mode == Z_FINISH && result != Z_STREAM_END));
        offset += chunk;
    } while (offset < text.size());
    return true;
}

std::uint32_t entryCrc32(std::uint32_t crc, const char *data, std::size_t size)
{
    return std::uint32_t(crc32_z(crc, reinterpret_cast<const Bytef *>(data), size));
}

} // namespace xlsx::detail
