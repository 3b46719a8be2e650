#pragma once

// Inflating a deflated zip entry with ISA-L: libzip hands over the entry's raw compressed bytes
// and this does what libzip's own zlib layers would do with them, the checksum included.

#include <QtGlobal>

#include <zip.h>

#include <cstdint>
#include <functional>
#include <memory>

struct inflate_state;

namespace xlsx::detail {

// Gives the next compressed bytes as zip_fread does: how many, 0 at the end, -1 on failure
// with error set.
using CompressedInput = std::function<qint64(unsigned char *buffer, quint64 size, zip_error_t *error)>;

class RawInflater
{
public:
    // The compressed data comes from input; crc is the entry's, checked at the end when known.
    RawInflater(CompressedInput input, bool hasCrc, quint32 crc);
    // The input of an entry opened with ZIP_FL_COMPRESSED; the file stays the caller's.
    static CompressedInput fromZip(zip_file_t *file);
    ~RawInflater();
    RawInflater(const RawInflater &) = delete;
    RawInflater &operator=(const RawInflater &) = delete;

    // As zip_fread: fills buffer up to size bytes, up to a failure or the end of the entry, and
    // returns how many; 0 at the end, -1 on failure, after which error() says why. Bytes
    // inflated before a failure are returned first, and the next read reports it.
    qint64 read(char *buffer, quint64 size);
    zip_error_t *error() { return &error_; }

private:
    qint64 fail(int zipCode, int systemCode = 0);
    void finish();

    CompressedInput input_;
    bool hasCrc_;
    quint32 crc_;
    std::unique_ptr<inflate_state> state_;
    std::unique_ptr<unsigned char[]> buffer_;
    bool inputEnded_ = false;
    // The archive failed to give more of the entry; error_ says why.
    bool inputFailed_ = false;
    bool finished_ = false;
    // A failure met after bytes that were handed out; the next read reports it.
    bool pendingFailure_ = false;
    bool failed_ = false;
    zip_error_t error_;
};

} // namespace xlsx::detail
