#include "zipentry.h"

#include "codec.h"
#ifndef HBA1C_ZLIB_ONLY
#include "rawinflate.h"
#endif

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

namespace xlsx::detail {

#ifdef HBA1C_ZLIB_ONLY
// Without ISA-L every entry is inflated by libzip itself, and none is read raw.
class RawInflater
{
public:
    qint64 read(char *, quint64) { return -1; }
    zip_error_t *error() { return nullptr; }
};
#endif

namespace {

QString zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

QString megabytes(quint64 bytes) { return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 0); }

// A stream of one entry. Small entries are inflated by the reads themselves. A large one is
// inflated by a thread of its own into a ring of kInflateAheadChunks chunks, while the reads
// copy out of the chunk inflated before; the thread owns the zip_file from its start to its
// join, and the reads take over its error state only after it has finished. The bounds, the
// progress and the messages are applied by the reads in both cases, to the bytes they hand out,
// and zip_fread fills its buffer up to an error or the end, so the reads return the same counts,
// the same bytes and the same failures at the same points either way. (One exception, for reads
// of another size than the parsers': see kInflateAheadChunkBytes.)
class ZipEntrySource final : public ByteSource
{
public:
    // raw, when given, inflates the entry that file reads compressed.
    ZipEntrySource(zip_file_t *file, std::unique_ptr<RawInflater> raw, quint64 declaredSize, quint64 compressedSize,
                   const ZipLimits &limits, const InflateProgress &progress, bool ahead,
                   std::atomic<int> *inflatingStreams)
        : file_(file), raw_(std::move(raw)), declaredSize_(declaredSize), compressedSize_(compressedSize),
          limits_(limits), progress_(progress), inflatingStreams_(inflatingStreams)
    {
        if (ahead)
            startInflating();
    }

    ~ZipEntrySource() override
    {
        stopInflating();
        raw_.reset();
        zip_fclose(file_);
    }

    qint64 read(char *buffer, qint64 size) override
    {
        if (failed_)
            return -1;
        if (!thread_.joinable()) {
            const qint64 n = pull(buffer, quint64(size));
            return n < 0 ? zipFailed() : handOut(quint64(n));
        }
        qint64 got = 0;
        while (got < size) {
            if (!holding_ && !takeChunk())
                break;
            const Chunk &chunk = chunks_[size_t(head_)];
            const qint64 n = std::min(size - got, chunk.size - offset_);
            std::memcpy(buffer + got, chunk.data.get() + offset_, size_t(n));
            got += n;
            offset_ += n;
            if (offset_ == chunk.size)
                giveChunkBack();
        }
        // Like zip_fread, a read that meets a failure after some bytes returns those, and the
        // next read reports it.
        if (got == 0 && !holding_ && inflateFailed_)
            return zipFailed();
        return handOut(quint64(got));
    }

    QString errorString() const override { return error_; }

private:
    struct Chunk
    {
        std::unique_ptr<char[]> data;
        qint64 size = 0;
    };

    void startInflating()
    {
        for (Chunk &chunk : chunks_)
            chunk.data.reset(new char[size_t(kInflateAheadChunkBytes)]);
        try {
            thread_ = std::thread([this] { inflate(); });
            ++*inflatingStreams_;
        } catch (const std::system_error &) {
            // No thread to be had: the reads inflate, as for a small entry.
            for (Chunk &chunk : chunks_)
                chunk.data.reset();
        }
    }

    void stopInflating()
    {
        if (!thread_.joinable())
            return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        drained_.notify_one();
        // The thread finishes at most the chunk it is inflating.
        thread_.join();
        --*inflatingStreams_;
    }

    // The inflating thread.
    void inflate()
    {
        for (;;) {
            int slot;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                drained_.wait(lock, [this] { return stop_ || filled_ < kInflateAheadChunks; });
                if (stop_)
                    return;
                slot = (head_ + filled_) % kInflateAheadChunks;
            }
            // The slot is neither the one the reads hold nor one they can take until it is counted.
            const qint64 n = pull(chunks_[size_t(slot)].data.get(), quint64(kInflateAheadChunkBytes));
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (n > 0) {
                    chunks_[size_t(slot)].size = n;
                    ++filled_;
                } else {
                    finished_ = true;
                    failedAhead_ = n < 0;
                }
            }
            filledOne_.notify_one();
            if (n <= 0)
                return;
        }
    }

    // Waits for the next chunk; false when the thread has finished and every chunk was read.
    bool takeChunk()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        filledOne_.wait(lock, [this] { return filled_ > 0 || finished_; });
        if (filled_ == 0) {
            // The thread has finished and no longer touches the zip_file.
            inflateFailed_ = failedAhead_;
            return false;
        }
        holding_ = true;
        offset_ = 0;
        return true;
    }

    void giveChunkBack()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            head_ = (head_ + 1) % kInflateAheadChunks;
            --filled_;
        }
        holding_ = false;
        drained_.notify_one();
    }

    // The next inflated bytes of the entry, as zip_fread gives them.
    qint64 pull(char *buffer, quint64 size)
    {
        if (raw_)
            return raw_->read(buffer, size);
        return qint64(zip_fread(file_, buffer, zip_uint64_t(size)));
    }

    qint64 zipFailed()
    {
        zip_error_t *error = raw_ ? raw_->error() : zip_file_get_error(file_);
        const int code = zip_error_code_zip(error);
        if (code == ZIP_ER_CRC)
            return fail(QCoreApplication::translate("Workbook", "The file is damaged: a part of it fails its checksum (CRC error)."));
        return fail(QCoreApplication::translate("Workbook", "The file is damaged or incomplete: %1.").arg(QString::fromUtf8(zip_error_strerror(error))));
    }

    qint64 handOut(quint64 n)
    {
        inflated_ += n;
        if (inflated_ > limits_.maxEntryBytes)
            return fail(QCoreApplication::translate("Workbook", "A part of the file inflates to more than %1 MB; it is refused as a possible zip bomb.")
                            .arg(megabytes(limits_.maxEntryBytes)));
        if (inflated_ > limits_.ratioCheckBytes && inflated_ / limits_.maxRatio > compressedSize_)
            return fail(QCoreApplication::translate("Workbook", "A part of the file inflates to more than %1 times its compressed size; it is refused as a "
                           "possible zip bomb.")
                            .arg(limits_.maxRatio));
        if (progress_ && !progress_(inflated_, declaredSize_))
            return fail(QCoreApplication::translate("Workbook", "Reading was cancelled."));
        return qint64(n);
    }

    qint64 fail(const QString &error)
    {
        failed_ = true;
        error_ = error;
        return -1;
    }

    zip_file_t *file_;
    std::unique_ptr<RawInflater> raw_;
    quint64 declaredSize_;
    quint64 compressedSize_;
    ZipLimits limits_;
    InflateProgress progress_;
    std::atomic<int> *inflatingStreams_;
    quint64 inflated_ = 0;
    bool failed_ = false;
    QString error_;

    // Inflating ahead. The reads alone use holding_, offset_ and inflateFailed_, and the chunk at
    // head_ while holding_; the thread alone writes the chunk it fills; the rest is under mutex_.
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable filledOne_;
    std::condition_variable drained_;
    std::array<Chunk, kInflateAheadChunks> chunks_;
    int head_ = 0;
    int filled_ = 0;
    bool stop_ = false;
    bool finished_ = false;
    bool failedAhead_ = false;
    bool holding_ = false;
    qint64 offset_ = 0;
    bool inflateFailed_ = false;
};

} // namespace

ZipArchive::ZipArchive() = default;

ZipArchive::~ZipArchive() { close(); }

void ZipArchive::close()
{
    Q_ASSERT(inflatingStreams_ == 0);
    if (archive_)
        zip_discard(archive_);
    archive_ = nullptr;
}

bool ZipArchive::open(const QString &fileName, QString *error)
{
    int code = 0;
    archive_ = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &code);
    if (archive_)
        return true;
    if (code == ZIP_ER_MEMORY) {
        *error = QCoreApplication::translate("Workbook", "There is not enough memory to read it.");
        return false;
    }
    if (code == ZIP_ER_NOENT && !QFileInfo::exists(fileName)) {
        *error = QCoreApplication::translate("Workbook", "The file does not exist.");
        return false;
    }
    // The caller has read the file's first bytes, so whatever else libzip meets lies in the
    // container. Its "No such file" then means that the central directory announces a record
    // (a zip64 field) that is not there: an inconsistent archive, not a missing file.
    *error = QCoreApplication::translate("Workbook", "The file is damaged or incomplete: its zip container cannot be read (%1).")
                 .arg(zipErrorText(code == ZIP_ER_NOENT ? ZIP_ER_INCONS : code));
    return false;
}

qint64 ZipArchive::find(const std::string &name) const
{
    if (!archive_)
        return -1;
    zip_int64_t index = zip_name_locate(archive_, name.c_str(), 0);
    if (index < 0)
        index = zip_name_locate(archive_, name.c_str(), ZIP_FL_NOCASE);
    return index;
}

quint64 ZipArchive::declaredSize(qint64 index) const
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (!archive_ || index < 0 || zip_stat_index(archive_, zip_uint64_t(index), 0, &stat) != 0)
        return 0;
    return (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
}

std::unique_ptr<ByteSource> ZipArchive::openEntry(qint64 index, const ZipLimits &limits,
                                                  const InflateProgress &progress, QString *error,
                                                  InflateAhead ahead) const
{
    Q_ASSERT(inflatingStreams_ == 0);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (!archive_ || index < 0 || zip_stat_index(archive_, zip_uint64_t(index), 0, &stat) != 0) {
        *error = QCoreApplication::translate("Workbook", "The file is damaged: a part of it cannot be found.");
        return nullptr;
    }
    const quint64 declared = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
    const quint64 compressed = (stat.valid & ZIP_STAT_COMP_SIZE) ? stat.comp_size : 0;
    if (declared > limits.maxEntryBytes) {
        *error = QCoreApplication::translate("Workbook", "A part of the file would inflate to more than %1 MB; it is refused as a possible zip bomb.")
                     .arg(megabytes(limits.maxEntryBytes));
        return nullptr;
    }
    // Deflated entries go raw to ISA-L, which then checks the CRC as libzip would; stored ones,
    // the other methods and encrypted entries stay with libzip.
    const bool raw = codec() == Codec::Isal && (stat.valid & ZIP_STAT_COMP_METHOD) && stat.comp_method == ZIP_CM_DEFLATE
        && (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method == ZIP_EM_NONE;
    zip_file_t *file = zip_fopen_index(archive_, zip_uint64_t(index), raw ? ZIP_FL_COMPRESSED : 0);
    if (!file) {
        const int code = zip_error_code_zip(zip_get_error(archive_));
        if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_ENCRNOTSUPP)
            *error = QCoreApplication::translate("Workbook", "The file is encrypted. Remove its password in your spreadsheet program and save it again.");
        else if (code == ZIP_ER_COMPNOTSUPP)
            *error = QCoreApplication::translate("Workbook", "The file uses a compression method this program cannot read. Save it again from your "
                        "spreadsheet program as an Excel workbook (.xlsx).");
        else
            *error = QCoreApplication::translate("Workbook", "The file is damaged or incomplete: %1.").arg(zipErrorText(code));
        return nullptr;
    }
    const bool inflateAhead = ahead == InflateAhead::Always
        || (ahead == InflateAhead::WhenLarge && compressed >= kInflateAheadMinCompressedBytes);
    std::unique_ptr<RawInflater> inflater;
#ifndef HBA1C_ZLIB_ONLY
    if (raw)
        inflater = std::make_unique<RawInflater>(RawInflater::fromZip(file), (stat.valid & ZIP_STAT_CRC) != 0, stat.crc);
#endif
    return std::make_unique<ZipEntrySource>(file, std::move(inflater), declared, compressed, limits, progress,
                                            inflateAhead, &inflatingStreams_);
}

} // namespace xlsx::detail
