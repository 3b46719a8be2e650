#include "blockdeflater.h"

#include "codec.h"

#include <zlib.h>

#ifndef HBA1C_ZLIB_ONLY
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#endif

#include <algorithm>
#include <vector>

namespace xlsx::detail {

namespace {

// zlib and ISA-L count their buffers in 32 bits: longer texts go in pieces.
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
    Codec codec = Codec::Zlib;
    z_stream zlib{};
    bool zlibReady = false;
#ifndef HBA1C_ZLIB_ONLY
    std::unique_ptr<isal_zstream> isal;
    std::vector<std::uint8_t> levelBuffer;
#endif

    bool deflateZlib(std::string_view before, std::string_view text, bool last, std::string &out,
                     std::size_t *produced);
#ifndef HBA1C_ZLIB_ONLY
    bool deflateIsal(std::string_view before, std::string_view text, bool last, std::string &out,
                     std::size_t *produced);
#endif
};

BlockDeflater::BlockDeflater() : d(std::make_unique<Private>())
{
    d->codec = codec();
#ifndef HBA1C_ZLIB_ONLY
    if (d->codec == Codec::Isal) {
        d->isal = std::make_unique<isal_zstream>();
        isal_deflate_init(d->isal.get());
        static_assert(kIsalLevel >= 1 && kIsalLevel <= 3, "ISA-L's levels with a buffer run from 1 to 3");
        // The small buffers: on sheet XML the larger ones give the same output (the small one at
        // level 3 less than 0.1 % more) and cost memory on every thread of the pool; with them a
        // thread's state takes less than zlib's.
        constexpr std::size_t sizes[] = {0, ISAL_DEF_LVL1_SMALL, ISAL_DEF_LVL2_SMALL, ISAL_DEF_LVL3_SMALL};
        d->levelBuffer.resize(sizes[kIsalLevel]);
        return;
    }
#endif
    d->zlibReady = deflateInit2(&d->zlib, kZlibLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
}

BlockDeflater::~BlockDeflater()
{
    if (d->zlibReady)
        deflateEnd(&d->zlib);
}

bool BlockDeflater::isReady() const
{
#ifndef HBA1C_ZLIB_ONLY
    if (d->codec == Codec::Isal)
        return d->isal != nullptr;
#endif
    return d->zlibReady;
}

bool BlockDeflater::deflate(std::string_view before, std::string_view text, bool last, std::string &out,
                            std::size_t *produced)
{
    *produced = 0;
    if (!isReady())
        return false;
    if (before.size() > kDeflateWindow)
        before.remove_prefix(before.size() - kDeflateWindow);
#ifndef HBA1C_ZLIB_ONLY
    if (d->codec == Codec::Isal)
        return d->deflateIsal(before, text, last, out, produced);
#endif
    return d->deflateZlib(before, text, last, out, produced);
}

bool BlockDeflater::Private::deflateZlib(std::string_view before, std::string_view text, bool last,
                                         std::string &out, std::size_t *produced)
{
    z_stream &z = zlib;
    if (deflateReset(&z) != Z_OK)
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

#ifndef HBA1C_ZLIB_ONLY
bool BlockDeflater::Private::deflateIsal(std::string_view before, std::string_view text, bool last,
                                         std::string &out, std::size_t *produced)
{
    isal_zstream &s = *isal;
    isal_deflate_reset(&s);
    s.level = kIsalLevel;
    s.level_buf = levelBuffer.data();
    s.level_buf_size = std::uint32_t(levelBuffer.size());
    s.gzip_flag = IGZIP_DEFLATE;
    s.hist_bits = 0; // the whole window of 32 KiB
    s.end_of_stream = 0;
    s.flush = NO_FLUSH;
    if (!before.empty()
        && isal_deflate_set_dict(&s, reinterpret_cast<std::uint8_t *>(const_cast<char *>(before.data())),
                                 std::uint32_t(before.size()))
               != COMP_OK)
        return false;
    std::size_t offset = 0;
    do {
        const std::size_t chunk = std::min(text.size() - offset, kMostAtOnce);
        const bool final = offset + chunk == text.size();
        // The last piece of a block ends it on a byte boundary (an empty stored block, as zlib's
        // sync flush writes) or, in the last block, closes the stream.
        s.end_of_stream = final && last ? 1 : 0;
        s.flush = final && !last ? SYNC_FLUSH : NO_FLUSH;
        s.next_in = reinterpret_cast<std::uint8_t *>(const_cast<char *>(text.data() + offset));
        s.avail_in = std::uint32_t(chunk);
        do {
            std::size_t room = 0;
            s.next_out = roomAt(out, *produced, &room);
            s.avail_out = std::uint32_t(room);
            if (isal_deflate(&s) != COMP_OK)
                return false;
            *produced += room - s.avail_out;
            // Output room left over means that all input given, and the flush, has been written.
        } while (s.avail_in > 0 || s.avail_out == 0
                 || (s.end_of_stream && s.internal_state.state != ZSTATE_END));
        offset += chunk;
    } while (offset < text.size());
    return true;
}
#endif

std::uint32_t entryCrc32(std::uint32_t crc, const char *data, std::size_t size)
{
#ifndef HBA1C_ZLIB_ONLY
    if (codec() == Codec::Isal)
        return crc32_gzip_refl(crc, reinterpret_cast<const unsigned char *>(data), size);
#endif
    return std::uint32_t(crc32_z(crc, reinterpret_cast<const Bytef *>(data), size));
}

} // namespace xlsx::detail
