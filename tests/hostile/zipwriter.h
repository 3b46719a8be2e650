#pragma once

// Writes test packages with libzip: entries from bytes, or from a generator that makes their text
// while libzip compresses it, so that a part of hundreds of megabytes never sits in memory.
// Also patches the size fields of a written zip, for entries that lie about their size.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVector>

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

namespace hostile {

inline constexpr char kMain[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// Fills up to size bytes of the part from position on; returns how many, 0 at its end.
using Generator = std::function<quint64(char *buffer, quint64 size, quint64 position)>;

struct Entry
{
    QString name;
    QByteArray data;
    Generator generate; // used instead of data when set
    quint64 size = 0;   // the generated part's size
    zip_int32_t method = ZIP_CM_DEFLATE;
    zip_uint32_t level = 0; // 0: libzip's default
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
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return false;
    }
    return true;
}

// Sets the uncompressed size that the local header and the central directory give for the entry
// of that name (a zip without zip64 fields). False when the entry is not found.
inline bool patchDeclaredSize(const QString &path, const QByteArray &name, quint32 size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    auto put32 = [&](int at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((value >> (8 * i)) & 0xFF);
    };
    auto get16 = [&](int at) { return int(quint8(bytes[at])) | (int(quint8(bytes[at + 1])) << 8); };
    int patched = 0;
    for (int at = 0; at + 46 <= bytes.size(); ++at) {
        if (bytes.mid(at, 4) == QByteArray("PK\x03\x04", 4) && bytes.mid(at + 30, get16(at + 26)) == name) {
            put32(at + 22, size);
            ++patched;
        } else if (bytes.mid(at, 4) == QByteArray("PK\x01\x02", 4) && bytes.mid(at + 46, get16(at + 28)) == name) {
            put32(at + 24, size);
            ++patched;
        }
    }
    file.seek(0);
    return patched == 2 && file.write(bytes) == bytes.size();
}

inline QByteArray worksheet(const QByteArray &sheetData)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"") + kMain
        + "\"><sheetData>" + sheetData + "</sheetData></worksheet>";
}

// Each item is the inner XML of one <si>.
inline QByteArray sharedStrings(const QByteArrayList &items)
{
    QByteArray xml = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sst xmlns=\"") + kMain + "\">";
    for (const QByteArray &item : items)
        xml += "<si>" + item + "</si>";
    return xml + "</sst>";
}

// The parts of a package with one worksheet (xl/worksheets/sheet1.xml) and, when withStrings is
// set, a shared strings part (xl/sharedStrings.xml); both parts are left for the caller to add.
inline QVector<Entry> packageFrame(bool withStrings)
{
    const QByteArray rootRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"xl/workbook.xml\"/></Relationships>";
    const QByteArray book = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"") + kMain
        + "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
          "<sheet name=\"Patients\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    QByteArray rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId1\" "
                      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                      "Target=\"worksheets/sheet1.xml\"/>";
    if (withStrings)
        rels += "<Relationship Id=\"rId2\" "
                "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
                "Target=\"sharedStrings.xml\"/>";
    rels += "</Relationships>";
    const QByteArray types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>";
    QVector<Entry> entries;
    entries.append({QStringLiteral("[Content_Types].xml"), types, {}, 0});
    entries.append({QStringLiteral("_rels/.rels"), rootRels, {}, 0});
    entries.append({QStringLiteral("xl/workbook.xml"), book, {}, 0});
    entries.append({QStringLiteral("xl/_rels/workbook.xml.rels"), rels, {}, 0});
    return entries;
}

// A whole package: the sheet XML given, and shared strings when sst is not empty.
inline QVector<Entry> package(const QByteArray &sheetXml, const QByteArray &sst = {})
{
    QVector<Entry> entries = packageFrame(!sst.isEmpty());
    entries.append({QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml, {}, 0});
    if (!sst.isEmpty())
        entries.append({QStringLiteral("xl/sharedStrings.xml"), sst, {}, 0});
    return entries;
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

} // namespace hostile
