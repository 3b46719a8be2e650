#pragma once

// Test packages written with zipbuilder.h, the parts of a small workbook, and a patch of the size
// fields of a written zip, for entries that lie about their size.

#include "../support/sheetxml.h"
#include "../support/zipbuilder.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVector>

namespace hostile {

using sheetxml::kMain;
using sheetxml::sharedStrings;
using sheetxml::worksheet;

using zipbuilder::Entry;
using zipbuilder::Generator;
using zipbuilder::generatedEntry;
using zipbuilder::writeZip;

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

// Sets where the central directory says the first entry's local header starts, as a fuzzer
// leaves it: past the end of the file, or 0xFFFFFFFF, which sends a reader to a zip64 field that
// is not there. False when the zip has no central directory where its end record says.
inline bool patchFirstEntryOffset(const QString &path, quint32 offset)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    const int end = bytes.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0 || end + 22 > bytes.size())
        return false;
    const auto get32 = [&](int at) {
        quint32 value = 0;
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | quint8(bytes[at + i]);
        return value;
    };
    const quint32 directory = get32(end + 16);
    if (directory + 46 > quint32(end) || bytes.mid(int(directory), 4) != QByteArray("PK\x01\x02", 4))
        return false;
    for (int i = 0; i < 4; ++i)
        bytes[int(directory) + 42 + i] = char((offset >> (8 * i)) & 0xFF);
    file.seek(0);
    return file.write(bytes) == bytes.size();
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

} // namespace hostile
