#pragma once

#include "xmlreader.h"

#include <QString>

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
    // A stream of the entry's inflated bytes, bounded by limits; its reads fail on a bad CRC.
    std::unique_ptr<ByteSource> openEntry(qint64 index, const ZipLimits &limits, const InflateProgress &progress,
                                          QString *error) const;

private:
    zip *archive_ = nullptr;
};

} // namespace xlsx::detail
