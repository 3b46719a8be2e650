/*
 * Opens a zip container read-only through libzip and hands out its entries as streams of inflated
 * bytes. An archive is opened first, a name is looked up to get an index, and openEntry turns that
 * index into a ByteSource. Size limits are applied twice: to the size the archive declares before
 * an entry is opened, and to the bytes that really come out while it is read. The archive must
 * stay open for as long as a stream taken from it is being read.
 */
#include "zipentry.h"

#include <QCoreApplication>
#include <QFile>

#include <zip.h>

namespace xlsx::detail {

namespace {

QString zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // The text belongs to the error object, so it is copied into a QString before zip_error_fini
    // releases it.
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// Rounded to whole units of 1024 * 1024 bytes: the default entry limit of 2 << 30 bytes prints as
// 2048.
QString megabytes(quint64 bytes) { return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 0); }

// Owns the open zip_file_t and closes it when destroyed. It counts what has been inflated so far
// and turns a libzip error, a broken limit or a cancelled callback into the same kind of failed
// read.
class ZipEntrySource final : public ByteSource
{
public:
    ZipEntrySource(zip_file_t *file, quint64 declaredSize, quint64 compressedSize, const ZipLimits &limits,
                   const InflateProgress &progress)
        : file_(file), declaredSize_(declaredSize), compressedSize_(compressedSize), limits_(limits),
          progress_(progress)
    {
    }
    ~ZipEntrySource() override { zip_fclose(file_); }

    qint64 read(char *buffer, qint64 size) override
    {
        // A failure is final: later reads return -1 without touching the entry, and the first
        // message is kept.
        if (failed_)
            return -1;
        // size must not be negative, since it is cast to unsigned. libzip can compare the checksum
        // only once the end of the entry is reached, so bytes already handed out may belong to an
        // entry that fails later.
        const zip_int64_t n = zip_fread(file_, buffer, zip_uint64_t(size));
        if (n < 0) {
            zip_error_t *error = zip_file_get_error(file_);
            const int code = zip_error_code_zip(error);
            if (code == ZIP_ER_CRC)
                return fail(QCoreApplication::translate("Workbook", "The file is damaged: a part of it fails its checksum (CRC error)."));
            return fail(QCoreApplication::translate("Workbook", "The file is damaged or incomplete: %1.").arg(QString::fromUtf8(zip_error_strerror(error))));
        }
        // Counted before the checks, so the read that crosses a limit fails as a whole even though
        // buffer has been written.
        inflated_ += quint64(n);
        if (inflated_ > limits_.maxEntryBytes)
            return fail(QCoreApplication::translate("Workbook", "A part of the file inflates to more than %1 MB; it is refused as a possible zip bomb.")
                            .arg(megabytes(limits_.maxEntryBytes)));
        // Dividing instead of multiplying compressedSize_ keeps the test free of overflow;
        // maxRatio must not be 0. With the default limits, an entry of 1,000,000 compressed bytes
        // is refused once it reaches 200,000,200 inflated bytes, where the quotient becomes
        // 1,000,001.
        if (inflated_ > limits_.ratioCheckBytes && inflated_ / limits_.maxRatio > compressedSize_)
            return fail(QCoreApplication::translate("Workbook", "A part of the file inflates to more than %1 times its compressed size; it is refused as a "
                           "possible zip bomb.")
                            .arg(limits_.maxRatio));
        // Also called for the read that returns 0 at the end. The declared size is 0 when the
        // archive does not state one, so a callback must not divide by it unchecked.
        if (progress_ && !progress_(inflated_, declaredSize_))
            return fail(QCoreApplication::translate("Workbook", "Reading was cancelled."));
        return qint64(n);
    }

    QString errorString() const override { return error_; }

private:
    qint64 fail(const QString &error)
    {
        failed_ = true;
        error_ = error;
        return -1;
    }

    zip_file_t *file_;
    quint64 declaredSize_;
    quint64 compressedSize_;
    ZipLimits limits_;
    InflateProgress progress_;
    quint64 inflated_ = 0;
    bool failed_ = false;
    QString error_;
};

} // namespace

ZipArchive::ZipArchive() = default;

ZipArchive::~ZipArchive() { close(); }

void ZipArchive::close()
{
    if (archive_)
        zip_discard(archive_);
    // Clearing the pointer lets close() be called again, and lets the destructor follow an
    // explicit close().
    archive_ = nullptr;
}

bool ZipArchive::open(const QString &fileName, QString *error)
{
    int code = 0;
    archive_ = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &code);
    if (archive_)
        return true;
    // These codes concern the container itself and are reported as damage; other codes, apart from
    // lack of memory, get the general message.
    switch (code) {
    case ZIP_ER_NOZIP:
    case ZIP_ER_INCONS:
    case ZIP_ER_EOF:
    case ZIP_ER_MULTIDISK:
        *error = QCoreApplication::translate("Workbook", "The file is damaged or incomplete: its zip container cannot be read (%1).").arg(zipErrorText(code));
        break;
    case ZIP_ER_MEMORY:
        *error = QCoreApplication::translate("Workbook", "There is not enough memory to read it.");
        break;
    default:
        *error = QCoreApplication::translate("Workbook", "The file cannot be read (%1).").arg(zipErrorText(code));
        break;
    }
    return false;
}

qint64 ZipArchive::find(const std::string &name) const
{
    if (!archive_)
        return -1;
    // The exact match goes first so that, of two entries differing only in case, the one really
    // asked for wins.
    zip_int64_t index = zip_name_locate(archive_, name.c_str(), 0);
    if (index < 0)
        index = zip_name_locate(archive_, name.c_str(), ZIP_FL_NOCASE);
    return index;
}

std::unique_ptr<ByteSource> ZipArchive::openEntry(qint64 index, const ZipLimits &limits,
                                                  const InflateProgress &progress, QString *error) const
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The -1 that find() gives for a missing name is caught here, so its result can be passed on
    // unchecked.
    if (!archive_ || index < 0 || zip_stat_index(archive_, zip_uint64_t(index), 0, &stat) != 0) {
        *error = QCoreApplication::translate("Workbook", "The file is damaged: a part of it cannot be found.");
        return nullptr;
    }
    // An unstated size becomes 0. That passes the check below and leaves the limit to read(); an
    // unstated compressed size makes read() refuse the entry once it passes both ratioCheckBytes
    // and maxRatio.
    const quint64 declared = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
    const quint64 compressed = (stat.valid & ZIP_STAT_COMP_SIZE) ? stat.comp_size : 0;
    // Refuses early, before anything is inflated. An entry that declares too small a size is still
    // stopped by the count in read().
    if (declared > limits.maxEntryBytes) {
        *error = QCoreApplication::translate("Workbook", "A part of the file would inflate to more than %1 MB; it is refused as a possible zip bomb.")
                     .arg(megabytes(limits.maxEntryBytes));
        return nullptr;
    }
    zip_file_t *file = zip_fopen_index(archive_, zip_uint64_t(index), 0);
    if (!file) {
        // No file handle exists at this point, so the error is taken from the archive.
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
    // The stream takes over file and closes it; limits and progress are copied into it.
    return std::make_unique<ZipEntrySource>(file, declared, compressed, limits, progress);
}

} // namespace xlsx::detail
