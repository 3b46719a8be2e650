#include "rawinflate.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <limits>

namespace xlsx::detail {

namespace {

// What one raw read takes from the archive: large enough that ISA-L works on long runs of
// input, small beside the chunks the parsers read.
constexpr zip_uint64_t kInputBytes = 128 * 1024;

// zlib's Z_DATA_ERROR: invalid compressed data reads with the message libzip's zlib layer gives.
constexpr int kZlibDataError = -3;

} // namespace

CompressedInput RawInflater::fromZip(zip_file_t *file)
{
    return [file](unsigned char *buffer, quint64 size, zip_error_t *error) -> qint64 {
        const zip_int64_t n = zip_fread(file, buffer, size);
        if (n < 0)
            zip_error_set(error, zip_error_code_zip(zip_file_get_error(file)), zip_error_code_system(zip_file_get_error(file)));
        return qint64(n);
    };
}

RawInflater::RawInflater(CompressedInput input, bool hasCrc, quint32 crc)
    : input_(std::move(input)), hasCrc_(hasCrc), crc_(crc), state_(new inflate_state),
      buffer_(new unsigned char[kInputBytes])
{
    zip_error_init(&error_);
    isal_inflate_init(state_.get());
    // Raw deflate, with the CRC-32 of the output kept as gzip (and zip) define it.
    state_->crc_flag = ISAL_GZIP_NO_HDR;
    state_->avail_in = 0;
}

RawInflater::~RawInflater() { zip_error_fini(&error_); }

qint64 RawInflater::fail(int zipCode, int systemCode)
{
    failed_ = true;
    zip_error_set(&error_, zipCode, systemCode);
    return -1;
}

// The end of the entry's data, checked as libzip checks it: by the CRC alone. An entry that
// inflates to another size than declared still reads, as it does through libzip; the bounds of
// the stream are what keeps a false size from doing harm.
void RawInflater::finish()
{
    finished_ = true;
    if (hasCrc_ && state_->crc != crc_) {
        zip_error_set(&error_, ZIP_ER_CRC, 0);
        pendingFailure_ = true;
    }
}

qint64 RawInflater::read(char *buffer, quint64 size)
{
    if (failed_)
        return -1;
    if (pendingFailure_) {
        failed_ = true;
        return -1;
    }
    size = std::min<quint64>(size, std::numeric_limits<qint32>::max());
    quint64 produced = 0;
    while (produced < size && !finished_) {
        if (state_->avail_in == 0 && !inputEnded_) {
            const qint64 n = input_(buffer_.get(), kInputBytes, &error_);
            if (n < 0) {
                // What ISA-L holds inflated of the input before goes out first, however
                // large the reads: it can be ahead of them by a window's worth.
                inputFailed_ = true;
                inputEnded_ = true;
            } else if (n == 0) {
                inputEnded_ = true;
            } else {
                state_->next_in = buffer_.get();
                state_->avail_in = quint32(n);
            }
        }
        state_->next_out = reinterpret_cast<uint8_t *>(buffer + produced);
        state_->avail_out = quint32(size - produced);
        const int result = isal_inflate(state_.get());
        const quint64 made = quint64(size - produced) - state_->avail_out;
        produced += made;
        if (result < 0) {
            zip_error_set(&error_, ZIP_ER_ZLIB, kZlibDataError);
            pendingFailure_ = true;
            break;
        }
        if (state_->block_state == ISAL_BLOCK_FINISH) {
            finish();
            break;
        }
        // The stored data ends (or fails) before the deflate stream does: libzip's zlib layer
        // ends the entry there, and the checksum tells.
        if (inputEnded_ && state_->avail_in == 0 && made == 0) {
            if (inputFailed_)
                pendingFailure_ = true;
            else
                finish();
            break;
        }
    }
    if (produced > 0)
        return qint64(produced);
    if (pendingFailure_) {
        failed_ = true;
        return -1;
    }
    return 0;
}

} // namespace xlsx::detail
