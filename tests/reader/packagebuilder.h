/*
 * Assembles .xlsx packages in memory as a list of named parts and reads parts back from finished
 * zip files. The usual path is row() for the cells, workbook() for a complete list of parts,
 * replacePart() or removePart() to bend it, and writeZip() to put it on disk; nothing touches a
 * file before that last call. The editing helpers change just the part they are given, so
 * relationships that point to it stay as they were, which also allows packages that contradict
 * themselves.
 */
#pragma once

// Builds small .xlsx packages part by part with libzip, so that each test file shows exactly
// the feature or the fault it is about.

#include "../support/sheetxml.h"
#include "../support/zipbuilder.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVariant>
#include <QVector>

#include <zip.h>

#include <cstring>

namespace package {

using sheetxml::kMain;
using sheetxml::sharedStrings;
using sheetxml::worksheet;

// workbook() writes kMain, so a test of a strict package has to put this namespace into its parts
// itself.
inline constexpr char kStrictMain[] = "http://purl.oclc.org/ooxml/spreadsheetml/main";

// One part, named by its full path inside the zip. Tests fill it by position, as in {name, data,
// true}, so the order of the fields matters.
struct Entry
{
    QString name;
    QByteArray data;
    // Stored data stands in the file byte for byte, so a test can find a value there and change it
    // after the checksum was taken.
    bool stored = false;
};
using Entries = QVector<Entry>;

// A part that is one byte repeated between a prefix and a suffix, generated while libzip
// compresses it, so that a test can hold a part of hundreds of megabytes without the memory.
struct Repeated
{
    QByteArray prefix;
    char byte = ' ';
    quint64 count = 0;
    QByteArray suffix;
};

// Our entries onto the shared writer's; libzip picks the method of those not stored, as it would
// for a package that a spreadsheet program writes.
inline bool writeZip(const QString &path, const Entries &entries, const QVector<QPair<QString, Repeated>> &repeated = {})
{
    QVector<zipbuilder::Entry> parts;
    for (const Entry &entry : entries) {
        zipbuilder::Entry part;
        part.name = entry.name;
        part.data = entry.data;
        part.method = entry.stored ? ZIP_CM_STORE : ZIP_CM_DEFAULT;
        parts.append(part);
    }
    for (const auto &item : repeated) {
        // The callback runs when the zip is written, after this loop has ended, so it carries its
        // own copy of the byte. Each block gets the same fill, which is why its last argument is
        // ignored.
        const char byte = item.second.byte;
        zipbuilder::Entry part = zipbuilder::generatedEntry(
            item.first, item.second.prefix, item.second.count,
            [byte](char *buffer, quint64 size, quint64) { std::memset(buffer, byte, size_t(size)); },
            item.second.suffix);
        part.method = ZIP_CM_DEFAULT;
        parts.append(part);
    }
    return zipbuilder::writeZip(path, parts);
}

// Gives an empty array when the archive cannot be opened, when it has no such entry and when the
// entry is empty, so a caller cannot tell these apart by the result.
inline QByteArray readZipEntry(const QString &path, const QString &name)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return {};
    QByteArray data;
    if (zip_file_t *file = zip_fopen(archive, name.toUtf8().constData(), 0)) {
        char buffer[65536];
        zip_int64_t n;
        // zip_fread returns 0 at the end and -1 on failure; either ends the loop, and the bytes
        // read so far are returned.
        while ((n = zip_fread(file, buffer, sizeof buffer)) > 0)
            data.append(buffer, int(n));
        zip_fclose(file);
    }
    zip_discard(archive);
    return data;
}

// Lists the names in the order of the archive's index; an archive that cannot be opened gives an
// empty list.
inline QStringList zipEntryNames(const QString &path)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    QStringList names;
    if (!archive)
        return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
        names << QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0));
    zip_discard(archive);
    return names;
}

// The name goes into an XML attribute as it is, so characters such as & or a quote must come
// already escaped. The xml is the whole content of the part.
struct Sheet
{
    QByteArray name;
    QByteArray xml;
};

// A transitional package with the given worksheets (xl/worksheets/sheetN.xml) and, when sst is
// not empty, a shared strings part.
inline Entries workbook(const QVector<Sheet> &sheets, const QByteArray &sst = {}, int activeTab = -1)
{
    // Only extensions are declared here, not single parts, so a part added later needs no change
    // to this one; what a part is shows in its relationship.
    QByteArray types = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
                       "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                       "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                       "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>";
    QByteArray rootRels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                          "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
                          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                          "Target=\"xl/workbook.xml\"/></Relationships>";
    QByteArray book = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"") + kMain
        + "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
    // activeTab counts from 0, and a negative value leaves the element out. The schema wants
    // bookViews ahead of sheets.
    if (activeTab >= 0)
        book += "<bookViews><workbookView activeTab=\"" + QByteArray::number(activeTab) + "\"/></bookViews>";
    book += "<sheets>";
    QByteArray rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    Entries entries;
    // One number ties a sheet together: the first gets sheetId 1, rId1 and sheet1.xml. The targets
    // are relative to xl/, where the workbook part lies.
    for (int i = 0; i < sheets.size(); ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        book += "<sheet name=\"" + sheets[i].name + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n
            + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
              "Target=\"worksheets/sheet"
            + n + ".xml\"/>";
        entries.append({QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1), sheets[i].xml});
    }
    book += "</sheets></workbook>";
    if (!sst.isEmpty()) {
        // The letter keeps this id apart from the numbered ones of the sheets.
        rels += "<Relationship Id=\"rIdS\" "
                "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
                "Target=\"sharedStrings.xml\"/>";
        entries.append({QStringLiteral("xl/sharedStrings.xml"), sst});
    }
    rels += "</Relationships>";
    // These parts are complete only now but belong in front. Each prepend goes before the last, so
    // the final order is content types, root relationships, workbook, its relationships, then the
    // sheets.
    entries.prepend({QStringLiteral("xl/_rels/workbook.xml.rels"), rels});
    entries.prepend({QStringLiteral("xl/workbook.xml"), book});
    entries.prepend({QStringLiteral("_rels/.rels"), rootRels});
    entries.prepend({QStringLiteral("[Content_Types].xml"), types});
    return entries;
}

inline Entries workbook(const QByteArray &sheetXml, const QByteArray &sst = {})
{
    return workbook(QVector<Sheet>{{"Sheet1", sheetXml}}, sst);
}

// Changes the first part of that name and keeps its place and its stored flag. Without a match the
// part is added at the end, compressed, and no relationship to it is made.
inline void replacePart(Entries *entries, const QString &name, const QByteArray &data)
{
    for (Entry &entry : *entries) {
        if (entry.name == name) {
            entry.data = data;
            return;
        }
    }
    entries->append({name, data});
}

// Removes the first match and returns at once; a name that is not there changes nothing.
inline void removePart(Entries *entries, const QString &name)
{
    for (int i = 0; i < entries->size(); ++i) {
        if (entries->at(i).name == name) {
            entries->remove(i);
            return;
        }
    }
}

// A chart sheet "Chart1" as the first and active tab, then the worksheet "Data".
inline Entries chartFirstWorkbook(const QByteArray &dataSheet)
{
    // Starts from two ordinary worksheets and turns the first into a chart sheet: its empty part
    // goes, its relationship is redirected and a chartsheet part is added. "Data" keeps rId2 and
    // sheet2.xml.
    Entries entries = workbook({{"Chart1", QByteArray()}, {"Data", dataSheet}}, {}, 0);
    removePart(&entries, QStringLiteral("xl/worksheets/sheet1.xml"));
    for (Entry &entry : entries) {
        if (entry.name == QLatin1String("xl/_rels/workbook.xml.rels")) {
            // The pattern runs from the type into the target, so it hits the first sheet alone. It
            // must match what workbook() writes character for character, or nothing is replaced.
            entry.data.replace("relationships/worksheet\" Target=\"worksheets/sheet1.xml",
                               "relationships/chartsheet\" Target=\"chartsheets/sheet1.xml");
        }
    }
    entries.append({QStringLiteral("xl/chartsheets/sheet1.xml"),
                    QByteArray("<chartsheet xmlns=\"") + kMain + "\"/>"});
    return entries;
}

// Inline-string and number cells of one row, from column A: a QString gives a text cell, a
// double a number, an invalid QVariant leaves the cell out.
inline QByteArray row(int number, const QVariantList &cells)
{
    QByteArray xml = "<row r=\"" + QByteArray::number(number) + "\">";
    for (int i = 0; i < cells.size(); ++i) {
        // A cell left out still uses up its column: 1.0, an invalid value and 2.0 give A1 and C1.
        const QVariant &value = cells[i];
        if (!value.isValid())
            continue;
        QByteArray ref;
        // Column letters have no zero digit, hence the c - 1. Index 25 gives c = 26 and "Z"; index
        // 26 gives c = 27, first 'A' with c = 1 left, then another 'A', so "AA".
        for (int c = i + 1; c > 0; c = (c - 1) / 26)
            ref.prepend(char('A' + (c - 1) % 26));
        ref += QByteArray::number(number);
        if (value.userType() == QMetaType::QString)
            xml += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">"
                + value.toString().toHtmlEscaped().toUtf8() + "</t></is></c>";
        else
            xml += "<c r=\"" + ref + "\"><v>" + QByteArray::number(value.toDouble(), 'g', 17) + "</v></c>";
    }
    return xml + "</row>";
}

} // namespace package
