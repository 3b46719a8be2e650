#pragma once

#include "xmlreader.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

struct zip;

namespace xlsx::detail {

// How far one entry may inflate before the reader calls it a zip bomb. A sheet of a million
// patients with 24 values each is about 1.2 GB of XML, compressed 4 to 8 times; 2 GB also
// matches what Qt 5 containers can hold.
struct ZipLimits
{
    quint64 maxEntryBytes = quint64(2) << 30;
    // Past this many bytes an entry must not have grown more than maxRatio times its
    // compressed size; deflate reaches about 1,000 on input that is one byte repeated.
    quint64 ratioCheckBytes = quint64(64) << 20;
    quint64 maxRatio = 200;
};

// Whether an entry is inflated on a thread of its own, a few chunks ahead of the reads, so that
// decompression overlaps the parsing. The stream reads the same either way: the same bytes, read
// counts, progress calls and failures.
enum class InflateAhead { WhenLarge, Never, Always };

// Entries this large (compressed) are inflated ahead under WhenLarge; for the many small parts
// starting a thread would cost more than it saves.
inline constexpr quint64 kInflateAheadMinCompressedBytes = quint64(1) << 20;
// What the inflating thread produces at a time, and how many such chunks it may be ahead. The
// chunk is the size both parsers read in, so that the thread makes the very zip_fread calls
// they would: where compressed data is invalid, libzip drops the output of the failing inflate
// step, and how many bytes precede that failure depends on the size of the reads.
inline constexpr qint64 kInflateAheadChunkBytes = 256 * 1024;
inline constexpr int kInflateAheadChunks = 3;

// Reports inflated bytes of the current entry and its declared size; false cancels.
using InflateProgress = std::function<bool(quint64 done, quint64 total)>;

class ZipArchive
{
public:
    ZipArchive();
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    bool open(const QString &fileName, QString *error);
    void close();
    // The entry of that name, matched exactly, else ignoring case as package part names are;
    // -1 when there is none.
    qint64 find(const std::string &name) const;
    // The inflated size the entry declares, 0 when unknown.
    quint64 declaredSize(qint64 index) const;
    // A stream of the entry's inflated bytes, bounded by limits; its reads fail on a bad CRC.
    // progress is called from the reading thread, whichever way the entry is inflated. The
    // archive reads one entry at a time: while a stream is open, nothing else may use the
    // archive (an inflating thread reads the file through it), and every stream must be gone
    // before the archive closes.
    std::unique_ptr<ByteSource> openEntry(qint64 index, const ZipLimits &limits, const InflateProgress &progress,
                                          QString *error, InflateAhead ahead = InflateAhead::WhenLarge) const;

private:
    zip *archive_ = nullptr;
    // Streams of this archive whose threads are inflating, to catch a use of the archive that
    // would race with them.
    mutable std::atomic<int> inflatingStreams_{0};
};

} // namespace xlsx::detail
