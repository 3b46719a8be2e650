#pragma once

// Writes zip packages for the tests with libzip: entries from bytes, or from a generator that makes
// their content while libzip compresses it, so that a part of hundreds of megabytes never sits in
// memory. Qt Core and libzip only, so that the fuzz harnesses can use it as well as the tests.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVector>

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace zipbuilder {

// Fills up to size bytes of the part from position on; returns how many, 0 at its end.
using Generator = std::function<quint64(char *buffer, quint64 size, quint64 position)>;

struct Entry
{
    QString name;
    QByteArray data;
    Generator generate; // used instead of data when set
    quint64 size = 0;   // the generated part's size
    zip_int32_t method = ZIP_CM_DEFLATE; // ZIP_CM_DEFAULT lets libzip store what deflate would grow
    zip_uint32_t level = 0;              // 0: libzip's default
    bool encrypt = false;
};

namespace detail {

struct GeneratedState
{
    Generator generate;
    quint64 size;
    quint64 position = 0;
};

inline zip_int64_t generatedSource(void *userdata, void *data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto *state = static_cast<GeneratedState *>(userdata);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        state->position = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        const quint64 n = state->generate(static_cast<char *>(data),
                                          std::min<quint64>(length, state->size - state->position), state->position);
        state->position += n;
        return zip_int64_t(n);
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto *stat = static_cast<zip_stat_t *>(data);
        zip_stat_init(stat);
        stat->size = state->size;
        stat->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR: {
        zip_error_t error;
        zip_error_init(&error);
        const zip_int64_t n = zip_error_to_data(&error, data, length);
        zip_error_fini(&error);
        return n;
    }
    case ZIP_SOURCE_FREE:
        delete state;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        return -1;
    }
}

} // namespace detail

// False, and no file left behind, when any entry cannot be added.
inline bool writeZip(const QString &path, const QVector<Entry> &entries)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const Entry &entry : entries) {
        zip_source_t *source = nullptr;
        if (entry.generate) {
            auto *state = new detail::GeneratedState{entry.generate, entry.size};
            source = zip_source_function(archive, detail::generatedSource, state);
            if (!source)
                delete state;
        } else {
            source = zip_source_buffer(archive, entry.data.constData(), zip_uint64_t(entry.data.size()), 0);
        }
        const zip_int64_t index =
            source ? zip_file_add(archive, entry.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
        if (zip_set_file_compression(archive, zip_uint64_t(index), entry.method, entry.level) != 0
            || (entry.encrypt
                && zip_file_set_encryption(archive, zip_uint64_t(index), ZIP_EM_AES_256, "secret") != 0)) {
            zip_discard(archive);
            return false;
        }
    }
    // The buffers above must live until libzip has written them, which it does here.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return false;
    }
    return true;
}

// A generated part: prefix, then body(position) bytes for bodySize bytes, then suffix.
inline Entry generatedEntry(const QString &name, const QByteArray &prefix, quint64 bodySize,
                            const std::function<void(char *, quint64, quint64)> &body, const QByteArray &suffix)
{
    Entry entry;
    entry.name = name;
    entry.size = quint64(prefix.size()) + bodySize + quint64(suffix.size());
    entry.generate = [prefix, bodySize, body, suffix](char *buffer, quint64 size, quint64 position) {
        quint64 written = 0;
        while (written < size) {
            const quint64 p = position + written;
            if (p < quint64(prefix.size())) {
                const quint64 n = std::min<quint64>(size - written, quint64(prefix.size()) - p);
                std::memcpy(buffer + written, prefix.constData() + p, size_t(n));
                written += n;
            } else if (p < quint64(prefix.size()) + bodySize) {
                const quint64 offset = p - quint64(prefix.size());
                const quint64 n = std::min<quint64>(size - written, bodySize - offset);
                body(buffer + written, n, offset);
                written += n;
            } else {
                const quint64 offset = p - quint64(prefix.size()) - bodySize;
                const quint64 n = std::min<quint64>(size - written, quint64(suffix.size()) - offset);
                if (n == 0)
                    break;
                std::memcpy(buffer + written, suffix.constData() + offset, size_t(n));
                written += n;
            }
        }
        return written;
    };
    return entry;
}

} // namespace zipbuilder
