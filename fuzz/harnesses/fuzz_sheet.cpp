// The worksheet parser on its own: the fast scanner first and expat when it declines, as the
// reader runs them, over a pool that already holds three shared strings. The sheet reaches it
// as from a zip entry: deflated, and inflated again by the reader's inflater with its checksum
// checked. The input is also given to the inflater as a deflate stream as it stands, so that
// hostile streams meet it too.

#include "fuzzsupport.h"

#include "sheetparser.h"
#ifndef HBA1C_ZLIB_ONLY
#include "rawinflate.h"
#endif

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace xlsx::detail;

namespace {

std::vector<unsigned char> deflated(const uint8_t *data, size_t size)
{
    z_stream stream{};
    if (deflateInit2(&stream, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        fuzz::fail("deflateInit2 failed");
    std::vector<unsigned char> out(deflateBound(&stream, uLong(size)) + 16);
    stream.next_in = const_cast<Bytef *>(data);
    stream.avail_in = uInt(size);
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
        fuzz::fail("deflate did not finish");
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

#ifndef HBA1C_ZLIB_ONLY
// The bytes inflated from a deflate stream in memory, given to the inflater in pieces of
// varying size.
class InflatingSource final : public ByteSource
{
public:
    InflatingSource(const unsigned char *data, size_t size, bool hasCrc, quint32 crc)
        : inflater_(
              [this, data, size](unsigned char *buffer, quint64 most, zip_error_t *) -> qint64 {
                  const size_t n = std::min<size_t>({size_t(most), size - position_, 1 + position_ % 7919});
                  if (n > 0)
                      std::memcpy(buffer, data + position_, n);
                  position_ += n;
                  return qint64(n);
              },
              hasCrc, crc)
    {
    }
    qint64 read(char *buffer, qint64 size) override
    {
        const qint64 n = inflater_.read(buffer, quint64(size));
        if (n < 0)
            error_ = QString::fromUtf8(zip_error_strerror(inflater_.error()));
        return n;
    }
    QString errorString() const override { return error_; }

private:
    size_t position_ = 0;
    RawInflater inflater_;
    QString error_;
};
#endif

std::unique_ptr<ByteSource> sourceOf(const std::vector<unsigned char> &compressed, const uint8_t *data, size_t size,
                                     bool hasCrc, quint32 crc)
{
#ifndef HBA1C_ZLIB_ONLY
    (void)data;
    (void)size;
    return std::make_unique<InflatingSource>(compressed.data(), compressed.size(), hasCrc, crc);
#else
    (void)compressed;
    (void)hasCrc;
    (void)crc;
    return std::make_unique<MemorySource>(reinterpret_cast<const char *>(data), size);
#endif
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
#ifndef HBA1C_ZLIB_ONLY
    {
        // Whatever the stream holds, the parse ends with cells or with a reason.
        StringPool strings;
        CellStore cells;
        QString error;
        const std::vector<unsigned char> raw(data, data + size);
        const SourceOpener open = [&](QString *) { return sourceOf(raw, data, size, false, 0); };
        if (!parseSheetXml(open, &strings, &cells, &error))
            fuzz::check(!error.isEmpty(), "a refused stream gives no reason");
    }
#endif
    const std::vector<unsigned char> compressed = deflated(data, size);
    const quint32 crc = quint32(crc32(crc32(0, nullptr, 0), data, uInt(size)));
    StringPool strings;
    for (const char *shared : {"ID", "P-001", "_x0041_"})
        strings.appendXmlString(shared);
    const quint32 sharedCount = strings.size();
    CellStore cells;
    QString error;
    const SourceOpener open = [&](QString *) { return sourceOf(compressed, data, size, true, crc); };
    if (!parseSheetXml(open, &strings, &cells, &error)) {
        fuzz::check(!error.isEmpty(), "a refused sheet gives no reason");
        fuzz::check(!error.contains(QLatin1String("CRC")) && !error.contains(QLatin1String("Zlib")),
                    "a sheet deflated whole does not inflate", error);
        return 0;
    }
    fuzz::check(strings.size() >= sharedCount, "the sheet lost shared strings");
    quint64 seen = 0;
    quint32 lastRow = 0;
    quint32 lastColumn = 0;
    cells.forEach([&](quint32 row, quint32 column, quint64 value) {
        ++seen;
        fuzz::check(row >= 1 && row <= kMaxRows && column >= 1 && column <= kMaxColumns, "a cell lies outside the sheet");
        fuzz::check(row > lastRow || (row == lastRow && column > lastColumn), "cells are not in order or repeat");
        lastRow = row;
        lastColumn = column;
        if (cell::isString(value))
            fuzz::check(cell::stringIndex(value) < strings.size(), "a cell refers to a string that is not there");
        const quint64 *found = cells.find(row, column);
        fuzz::check(found && *found == value, "find() misses a stored cell");
    });
    fuzz::check(seen == cells.size(), "forEach and size() disagree");
    return 0;
}
