// The same files read with ISA-L and with zlib inflating, in one process, and parsed serially
// and in pieces on several threads: the workbooks must read to the same cells, progress and
// errors, and every entry's stream to the same bytes and failures, whether good, damaged or
// hostile.

#include "codec.h"
#include "document.h"
#include "packagebuilder.h"
#include "sheetchunks.h"
#include "zipentry.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <zip.h>

using xlsx::detail::ByteSource;
using xlsx::detail::Codec;
using xlsx::detail::InflateAhead;
using xlsx::detail::SheetChunking;
using xlsx::detail::ZipArchive;
using xlsx::detail::ZipLimits;

namespace {

const char kSheet[] = "xl/worksheets/sheet1.xml";

struct Lcg
{
    quint64 state;
    quint32 next()
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return quint32(state >> 33);
    }
};

// A cohort-like sheet: a header of shared texts, then patient rows of an id, inline text, dates
// as numbers and values, with now and then an empty or a text cell. Large enough that the sheet
// is inflated ahead of the reads.
package::Entries cohort(int patients)
{
    Lcg random{42};
    QByteArray rows = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
            "<c r=\"C1\" t=\"s\"><v>2</v></c></row>";
    for (int p = 0; p < patients; ++p) {
        const QByteArray r = QByteArray::number(p + 2);
        rows += "<row r=\"" + r + "\"><c r=\"A" + r + "\"><v>" + QByteArray::number(100000 + p) + "</v></c>";
        rows += "<c r=\"B" + r + "\" t=\"inlineStr\"><is><t>P&amp;" + QByteArray::number(p % 97) + "</t></is></c>";
        for (int v = 0; v < 24; ++v) {
            const quint32 x = random.next();
            const QByteArray ref = QByteArray(1, char('C' + v)) + r;
            const quint32 y = random.next();
            if (x % 53 == 0)
                continue;
            if (x % 71 == 0)
                rows += "<c r=\"" + ref + "\" t=\"s\"><v>" + QByteArray::number(x % 3) + "</v></c>";
            else
                rows += "<c r=\"" + ref + "\"><v>" + QByteArray::number(20 + y % 100000) + '.' + QByteArray::number(y % 997)
                    + "</v></c>";
        }
        rows += "</row>";
    }
    return package::workbook(package::worksheet(rows),
                             package::sharedStrings({"<t>Patient</t>", "<t>Name</t>", "<r><t>HbA1c</t></r><r><t xml:space=\"preserve\"> &lt;mmol/mol&gt;</t></r>"}));
}

struct EntryAt
{
    int local = -1;  // the local header
    int data = -1;   // the entry's compressed data
    int size = 0;    // its compressed size
    int central = -1; // the central directory header
};

quint16 u16(const QByteArray &bytes, int at) { return quint16(quint8(bytes[at]) | quint8(bytes[at + 1]) << 8); }
quint32 u32(const QByteArray &bytes, int at) { return quint32(u16(bytes, at)) | quint32(u16(bytes, at + 2)) << 16; }
void putU32(QByteArray *bytes, int at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        (*bytes)[at + i] = char((value >> (8 * i)) & 0xFF);
}

EntryAt findEntry(const QByteArray &bytes, const QByteArray &name)
{
    EntryAt entry;
    for (int at = 0; (at = bytes.indexOf("PK\x03\x04", at)) >= 0; at += 4) {
        if (at + 30 <= bytes.size() && bytes.mid(at + 30, u16(bytes, at + 26)) == name) {
            entry.local = at;
            entry.data = at + 30 + u16(bytes, at + 26) + u16(bytes, at + 28);
            entry.size = int(u32(bytes, at + 18));
            break;
        }
    }
    for (int at = 0; (at = bytes.indexOf("PK\x01\x02", at)) >= 0; at += 4) {
        if (at + 46 <= bytes.size() && bytes.mid(at + 46, u16(bytes, at + 28)) == name) {
            entry.central = at;
            break;
        }
    }
    return entry;
}

// One field of both headers of the entry: the CRC at 14 and 16 (local and central), the
// compressed size at 18 and 20, the size at 22 and 24.
void changeField(QByteArray *bytes, const EntryAt &entry, int localOffset, quint32 value)
{
    putU32(bytes, entry.local + localOffset, value);
    putU32(bytes, entry.central + localOffset + 2, value);
}

struct Reading
{
    bool loaded = false;
    QString error;
    QString sheetName;
    int lastRow = 0;
    int lastColumn = 0;
    QVector<int> progress;
    QVector<QVariant> cells;
};

// cancelAt > 0 cancels at that progress report.
Reading readDocument(const QString &path, int cancelAt = 0)
{
    Reading reading;
    const xlsx::Document document(path, [&](int percent) {
        reading.progress.append(percent);
        return cancelAt == 0 || reading.progress.size() < cancelAt;
    });
    reading.loaded = document.isLoaded();
    reading.error = document.errorString();
    reading.sheetName = document.sheetName();
    reading.lastRow = document.lastRow();
    reading.lastColumn = document.lastColumn();
    for (int r = 1; r <= reading.lastRow; ++r) {
        for (int c = 1; c <= reading.lastColumn; ++c)
            reading.cells.append(document.read(r, c));
    }
    return reading;
}

void compareCells(const Reading &got, const Reading &expected, const char *way, const char *other)
{
    QCOMPARE(got.loaded, expected.loaded);
    QCOMPARE(got.error, expected.error);
    QCOMPARE(got.sheetName, expected.sheetName);
    QCOMPARE(got.lastRow, expected.lastRow);
    QCOMPARE(got.lastColumn, expected.lastColumn);
    QCOMPARE(got.cells.size(), expected.cells.size());
    for (int i = 0; i < got.cells.size(); ++i) {
        if (got.cells[i] != expected.cells[i] || got.cells[i].userType() != expected.cells[i].userType())
            QFAIL(qPrintable(QStringLiteral("cell %1 of row %2 reads %3 %4, %5 %6")
                                 .arg(i % std::max(1, got.lastColumn) + 1)
                                 .arg(i / std::max(1, got.lastColumn) + 1)
                                 .arg(got.cells[i].toString(), QString::fromLatin1(way), expected.cells[i].toString(),
                                      QString::fromLatin1(other))));
    }
}

SheetChunking chunking(int threads, size_t chunkBytes)
{
    SheetChunking chunks;
    chunks.threads = threads;
    chunks.chunkBytes = chunkBytes;
    chunks.minBytes = 0;
    return chunks;
}

// Rows 1 to count of a few cells each: numbers, inline texts with escapes and entities, shared
// texts and booleans, so that every piece holds texts of its own.
QByteArray plainRows(int first, int count)
{
    QByteArray rows;
    for (int r = first; r < first + count; ++r) {
        const QByteArray n = QByteArray::number(r);
        rows += "<row r=\"" + n + "\" spans=\"1:4\">";
        rows += "<c r=\"A" + n + "\"><v>" + QByteArray::number(r * 1.25) + "</v></c>";
        rows += "<c r=\"B" + n + "\" t=\"inlineStr\"><is><t>id_x0041_&amp;" + n + "</t></is></c>";
        rows += "<c r=\"C" + n + "\" t=\"s\"><v>" + QByteArray::number(r % 2) + "</v></c>";
        rows += "<c r=\"D" + n + "\" t=\"b\"><v>" + QByteArray::number(r % 2) + "</v></c>";
        rows += "</row>\n";
    }
    return rows;
}

struct Stream
{
    QByteArray bytes;
    QVector<qint64> counts;
    QString error;
};

// Every entry of the file, read in the parsers' chunks and in odd ones.
QVector<Stream> readEntries(const QString &path, InflateAhead ahead)
{
    QVector<Stream> streams;
    ZipArchive archive;
    QString why;
    if (!archive.open(path, &why)) {
        streams.append({{}, {}, why});
        return streams;
    }
    const QStringList names = package::zipEntryNames(path);
    for (const QString &name : names) {
        for (const qint64 size : {qint64(xlsx::detail::kInflateAheadChunkBytes), qint64(7919)}) {
            Stream stream;
            std::unique_ptr<ByteSource> source =
                archive.openEntry(archive.find(name.toStdString()), ZipLimits(), {}, &stream.error, ahead);
            if (source) {
                QByteArray buffer(int(size), '\0');
                qint64 n;
                while ((n = source->read(buffer.data(), size)) > 0) {
                    stream.bytes.append(buffer.constData(), int(n));
                    stream.counts.append(n);
                }
                stream.counts.append(n);
                stream.error = source->errorString();
            }
            streams.append(stream);
        }
    }
    return streams;
}

} // namespace

class TestReadCodecs : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    QByteArray cohortBytes;
    int files = 0;

    QString writeBytes(const QByteArray &bytes)
    {
        const QString path = dir.filePath(QStringLiteral("file%1.xlsx").arg(++files));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    QString writeEntries(const package::Entries &entries, const QVector<QPair<QString, package::Repeated>> &repeated = {})
    {
        const QString path = dir.filePath(QStringLiteral("file%1.xlsx").arg(++files));
        if (!package::writeZip(path, entries, repeated))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    static QByteArray bytesOf(const QString &path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // A build without ISA-L reads both ways with zlib: the pieces are still compared with
        // the serial parse.
        cohortBytes = bytesOf(writeEntries(cohort(20000)));
        const EntryAt sheet = findEntry(cohortBytes, kSheet);
        QVERIFY(sheet.local >= 0 && sheet.central >= 0);
        QCOMPARE(u16(cohortBytes, sheet.local + 8), quint16(ZIP_CM_DEFLATE));
        QVERIFY(quint64(sheet.size) > xlsx::detail::kInflateAheadMinCompressedBytes);
    }

    void cleanup()
    {
        xlsx::detail::setCodec(Codec::Isal);
        xlsx::detail::setSheetChunking(SheetChunking());
    }

    void readsAlike_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("error");

        for (const QString &name : QDir(QStringLiteral(HBA1C_TEST_DATA_DIR "/fixtures")).entryList({QStringLiteral("*.xlsx")}))
            QTest::addRow("fixture %s", qPrintable(name)) << QStringLiteral(HBA1C_TEST_DATA_DIR "/fixtures/") + name << "";
        QTest::newRow("generated cohort") << writeBytes(cohortBytes) << "";

        package::Entries storedSheet = cohort(300);
        for (package::Entry &entry : storedSheet)
            entry.stored = entry.name == QLatin1String(kSheet);
        QTest::newRow("cohort with its sheet stored") << writeEntries(storedSheet) << "";

        const EntryAt sheet = findEntry(cohortBytes, kSheet);
        QByteArray bytes = cohortBytes;
        changeField(&bytes, sheet, 14, ~u32(bytes, sheet.local + 14));
        QTest::newRow("sheet with a wrong checksum") << writeBytes(bytes) << "fails its checksum (CRC error)";

        bytes = cohortBytes;
        changeField(&bytes, sheet, 22, u32(bytes, sheet.local + 22) + 1);
        QTest::newRow("sheet one byte shorter than declared") << writeBytes(bytes) << "";

        bytes = cohortBytes;
        changeField(&bytes, sheet, 18, quint32(sheet.size / 2));
        QTest::newRow("sheet whose deflate stream runs past its data") << writeBytes(bytes) << "damaged";

        bytes = cohortBytes;
        for (int i = 0; i < 64; ++i)
            bytes[sheet.data + sheet.size / 2 + i] = char(0xA5 ^ i);
        // The bytes inflated before the damage is found may already break the XML.
        QTest::newRow("sheet with changed compressed bytes") << writeBytes(bytes) << "cannot be read";

        bytes = cohortBytes;
        for (int i = 0; i < 4; ++i)
            bytes[sheet.data + i] = char(0xFF);
        QTest::newRow("sheet whose first block is invalid") << writeBytes(bytes) << "damaged";

        // What follows the end of the deflate stream is not read.
        bytes = cohortBytes;
        bytes.insert(sheet.data + sheet.size, QByteArray(16, 'x'));
        {
            const EntryAt moved = findEntry(bytes, kSheet);
            changeField(&bytes, moved, 18, quint32(sheet.size + 16));
            const int end = bytes.lastIndexOf("PK\x05\x06");
            putU32(&bytes, end + 16, u32(bytes, end + 16) + 16);
            // The entries after the sheet moved by as much.
            for (int at = bytes.indexOf("PK\x01\x02"); at >= 0 && at < end; at = bytes.indexOf("PK\x01\x02", at + 4)) {
                if (int(u32(bytes, at + 42)) > sheet.local)
                    putU32(&bytes, at + 42, u32(bytes, at + 42) + 16);
            }
        }
        QTest::newRow("sheet with bytes after its deflate stream") << writeBytes(bytes) << "";

        package::Entries bomb = cohort(1);
        package::removePart(&bomb, QString::fromLatin1(kSheet));
        QTest::newRow("zip bomb: a sheet of 100 MB of blanks")
            << writeEntries(bomb, {{QString::fromLatin1(kSheet), {QByteArray("<worksheet xmlns=\"") + package::kMain + "\"><sheetData>", ' ', quint64(100) << 20,
                                                   "</sheetData></worksheet>"}}})
            << "times its compressed size";

        QVector<zipbuilder::Entry> encrypted;
        for (const package::Entry &entry : cohort(10)) {
            zipbuilder::Entry part;
            part.name = entry.name;
            part.data = entry.data;
            part.encrypt = entry.name == QLatin1String(kSheet);
            encrypted.append(part);
        }
        const QString encryptedPath = dir.filePath(QStringLiteral("encrypted.xlsx"));
        QVERIFY(zipbuilder::writeZip(encryptedPath, encrypted));
        QTest::newRow("encrypted sheet") << encryptedPath << "encrypted";
    }

    void readsAlike()
    {
        QFETCH(QString, path);
        QFETCH(QString, error);

        xlsx::detail::setCodec(Codec::Zlib);
        const Reading zlib = readDocument(path);
        xlsx::detail::setCodec(Codec::Isal);
        const Reading isal = readDocument(path);

        QCOMPARE(isal.loaded, error.isEmpty());
        QVERIFY2(isal.error.contains(error), qPrintable(isal.error));
        QCOMPARE(isal.error, zlib.error);
        QCOMPARE(isal.loaded, zlib.loaded);
        QCOMPARE(isal.sheetName, zlib.sheetName);
        QCOMPARE(isal.lastRow, zlib.lastRow);
        QCOMPARE(isal.lastColumn, zlib.lastColumn);
        QCOMPARE(isal.progress, zlib.progress);
        QCOMPARE(isal.cells.size(), zlib.cells.size());
        for (int i = 0; i < isal.cells.size(); ++i) {
            if (isal.cells[i] != zlib.cells[i] || isal.cells[i].userType() != zlib.cells[i].userType())
                QFAIL(qPrintable(QStringLiteral("cell %1 of row %2 reads %3 with ISA-L, %4 with zlib")
                                     .arg(i % std::max(1, isal.lastColumn) + 1)
                                     .arg(i / std::max(1, isal.lastColumn) + 1)
                                     .arg(isal.cells[i].toString(), zlib.cells[i].toString())));
        }
        if (error.isEmpty())
            QVERIFY(isal.lastRow > 0);

        // Parsed in pieces on several threads, the files read as they do serially.
        xlsx::detail::setSheetChunking(chunking(0, 0));
        const Reading serial = readDocument(path);
        xlsx::detail::setSheetChunking(chunking(4, 64 * 1024));
        const Reading pieces = readDocument(path);
        compareCells(pieces, serial, "in pieces", "serially");
        QCOMPARE(pieces.progress.isEmpty(), serial.progress.isEmpty());
        if (!serial.progress.isEmpty())
            QCOMPARE(pieces.progress.last(), serial.progress.last());
        xlsx::detail::setSheetChunking(SheetChunking());

        // Entry by entry, inflated by the reads and ahead of them.
        for (const InflateAhead ahead : {InflateAhead::Never, InflateAhead::Always}) {
            xlsx::detail::setCodec(Codec::Zlib);
            const QVector<Stream> zlibStreams = readEntries(path, ahead);
            xlsx::detail::setCodec(Codec::Isal);
            const QVector<Stream> isalStreams = readEntries(path, ahead);
            QCOMPARE(isalStreams.size(), zlibStreams.size());
            for (int i = 0; i < isalStreams.size(); ++i) {
                QCOMPARE(isalStreams[i].error, zlibStreams[i].error);
                QCOMPARE(isalStreams[i].bytes.size(), zlibStreams[i].bytes.size());
                QVERIFY(isalStreams[i].bytes == zlibStreams[i].bytes);
                QCOMPARE(isalStreams[i].counts, zlibStreams[i].counts);
            }
        }
    }

    // Sheets cut into pieces of every size: whatever a piece cannot settle alone (rows without
    // numbers, XML the fast scanner leaves to expat, errors) must end as the serial parse ends.
    void piecesReadAlike_data()
    {
        QTest::addColumn<QByteArray>("sheet");
        QTest::addColumn<QString>("error");

        const QByteArray ns = package::kMain;
        const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"" + ns
            + "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
        const QByteArray tail = "</sheetData></worksheet>";
        QTest::newRow("numbers, inline and shared texts") << head + "<sheetData>" + plainRows(1, 200) + tail << "";
        QTest::newRow("elements before and after the rows")
            << head + "<sheetPr codeName=\"a>b\"><pageSetUpPr fitToPage=\"1\"/></sheetPr><dimension ref=\"A1:D80\"/>"
                      "<cols><col min=\"1\" max=\"4\" width=\"9\"/></cols>\n<sheetData>\n"
                + plainRows(1, 80) + "</sheetData><mergeCells count=\"1\"><mergeCell ref=\"A1:B1\"/></mergeCells>"
                                     "<rowBreaks count=\"1\"><brk id=\"3\"/></rowBreaks></worksheet>"
            << "";
        QTest::newRow("byte order mark") << "\xEF\xBB\xBF" + head + "<sheetData>" + plainRows(1, 60) + tail << "";
        QTest::newRow("no rows") << head + "<sheetData></sheetData></worksheet>" << "";
        QTest::newRow("rows without numbers")
            << head + "<sheetData>" + plainRows(1, 40) + "<row><c><v>7</v></c><c t=\"inlineStr\"><is><t>x</t></is></c></row>"
                   + "<row><c><v>8</v></c></row>" + plainRows(60, 40) + tail
            << "";
        QTest::newRow("rows out of order and a cell written twice")
            << head + "<sheetData>" + plainRows(50, 30) + plainRows(1, 30) + plainRows(20, 5) + tail << "";
        QTest::newRow("cells placed in other rows")
            << head + "<sheetData>" + plainRows(1, 30) + "<row r=\"31\"><c r=\"B90\"><v>5</v></c></row>" + plainRows(32, 30)
                   + tail
            << "";
        QTest::newRow("a row of many cells")
            << [&] {
                   QByteArray row = "<row r=\"2\">";
                   for (int c = 1; c <= 2000; ++c)
                       row += "<c><v>" + QByteArray::number(c) + "</v></c>";
                   return head + "<sheetData>" + plainRows(1, 1) + row + "</row>" + plainRows(3, 20) + tail;
               }()
            << "";
        QTest::newRow("a row longer than any piece may grow")
            << [&] {
                   const QByteArray text(16 * 1024, 'w');
                   QByteArray row = "<row r=\"2\">";
                   for (int c = 1; c <= 1100; ++c)
                       row += "<c t=\"inlineStr\"><is><t>" + QByteArray::number(c) + text + "</t></is></c>";
                   return head + "<sheetData>" + plainRows(1, 1) + row + "</row>" + plainRows(3, 20) + tail;
               }()
            << "";
        QTest::newRow("elements in the sheet data that are not rows")
            << head + "<sheetData>" + plainRows(1, 30) + "<rows/><rowx r=\"4\"><c><v>1</v></c></rowx>" + plainRows(31, 30) + tail
            << "";
        QTest::newRow("a namespace declared on a row")
            << head + "<sheetData>" + plainRows(1, 30) + "<row r=\"31\" xmlns:y=\"" + ns + "\"><y:c r=\"A31\"><y:v>3</y:v></y:c></row>"
                   + plainRows(32, 30) + tail
            << "";
        QTest::newRow("prefixed elements")
            << "<x:worksheet xmlns:x=\"" + ns + "\"><x:sheetData>" + QByteArray(plainRows(1, 40)).replace("<", "<x:").replace("<x:/", "</x:")
                   + "</x:sheetData></x:worksheet>"
            << "";
        QTest::newRow("a comment between rows")
            << head + "<sheetData>" + plainRows(1, 30) + "<!-- <row r=\"99\"><c><v>1</v></c></row> -->" + plainRows(31, 30) + tail
            << "";
        QTest::newRow("CDATA in a value")
            << head + "<sheetData>" + plainRows(1, 30) + "<row r=\"31\"><c t=\"str\"><v><![CDATA[<row r=\"5\">]]></v></c></row>"
                   + plainRows(32, 30) + tail
            << "";
        QTest::newRow("texts written as escapes of row tags")
            << head + "<sheetData>" + plainRows(1, 30) + "<row r=\"31\"><c t=\"str\"><v>&lt;row r=\"2\"&gt;</v></c></row>"
                   + plainRows(32, 30) + tail
            << "";
        QTest::newRow("a late reference to a shared text not there")
            << head + "<sheetData>" + plainRows(1, 100) + "<row r=\"101\"><c r=\"A101\" t=\"s\"><v>9</v></c></row>" + tail
            << "shared text number 9";
        QTest::newRow("a late row past the last row")
            << head + "<sheetData>" + plainRows(1, 100) + "<row r=\"1048577\"><c><v>1</v></c></row>" + tail << "beyond row";
        QTest::newRow("a late tag left open")
            << head + "<sheetData>" + plainRows(1, 100) + "<row r=\"101\"><c><v>1</v></row>" + plainRows(102, 30) + tail
            << "not well-formed";
        QTest::newRow("a sheet cut off in a row") << head + "<sheetData>" + plainRows(1, 100) + "<row r=\"101\"><c><v>1" << "not well-formed";
        QTest::newRow("a raw '<' in a late attribute")
            << head + "<sheetData>" + plainRows(1, 100) + "<row r=\"101\" spans=\"<row \"></row>" + plainRows(102, 30) + tail
            << "not well-formed";
        QTest::newRow("a worksheet whose sheet data closes itself") << head + "<sheetData/></worksheet>" << "";
        QTest::newRow("not a worksheet") << "<workbook xmlns=\"" + ns + "\"><sheetData>" + plainRows(1, 30) + "</sheetData></workbook>"
                                         << "not a worksheet";
    }

    void piecesReadAlike()
    {
        QFETCH(QByteArray, sheet);
        QFETCH(QString, error);

        const QString path = writeEntries(
            package::workbook(sheet, package::sharedStrings({"<t>even</t>", "<t>odd</t>"})));
        xlsx::detail::setSheetChunking(chunking(0, 0));
        const Reading serial = readDocument(path);
        QCOMPARE(serial.loaded, error.isEmpty());
        QVERIFY2(serial.error.contains(error), qPrintable(serial.error));
        for (const size_t chunkBytes : {size_t(1), size_t(150), size_t(4096)}) {
            for (const int threads : {2, 5}) {
                xlsx::detail::setSheetChunking(chunking(threads, chunkBytes));
                const Reading pieces = readDocument(path);
                compareCells(pieces, serial, "in pieces", "serially");
                QCOMPARE(pieces.progress.last(), serial.progress.last());
            }
        }
    }

    // Cancelled while the pieces are parsed: the reader stops with the cancellation, not
    // with a serial parse of its own.
    void piecesCancel_data()
    {
        QTest::addColumn<int>("cancelAt");
        QTest::newRow("at the first report") << 1;
        QTest::newRow("some reports in") << 20;
    }

    void piecesCancel()
    {
        QFETCH(int, cancelAt);

        const QString path = writeBytes(cohortBytes);
        xlsx::detail::setSheetChunking(chunking(4, 64 * 1024));
        const Reading reading = readDocument(path, cancelAt);
        QVERIFY(!reading.loaded);
        QCOMPARE(reading.progress.size(), cancelAt);
        QCOMPARE(reading.error, QStringLiteral("Reading was cancelled."));
    }
};

QTEST_GUILESS_MAIN(TestReadCodecs)
#include "tst_readcodecs.moc"
