// Hostile and broken input workbooks, each built here, given to hba1c-batch in a child process
// under a memory and a CPU limit. Every one must end with a clear message and exit status 1 (or,
// for the few that the reader reads as a sheet, exit status 0 and sensible scores), never with a
// crash, and must leave no output file behind.

#include "childprocess.h"
#include "zipwriter.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace hostile;

namespace {

using Builder = std::function<bool(const QString &path)>;

// Succeeds only if every byte is accepted. An empty array counts as success, since write() returns
// 0 for it, so bytesOf({}) makes a file of zero bytes.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// QByteArray::number() writes a double with six significant digits: 50 becomes "50", while 1234567
// would become "1.23457e+06". Test values must keep within that.
QByteArray cell(const char *reference, double value)
{
    return QByteArray("<c r=\"") + reference + "\"><v>" + QByteArray::number(value) + "</v></c>";
}

// The text goes into the XML unescaped, so it must not hold "<" or "&" unless broken markup is
// wanted.
QByteArray inlineCell(const char *reference, const QByteArray &text)
{
    return QByteArray("<c r=\"") + reference + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

// Row 1 a header, then two patients: the workbook every broken variant below starts from.
QByteArray goodSheetData()
{
    // P1's values 50, 60, 55 differ from one to the next by 10 and -5, a median of 2.5; P2's 70,
    // 65 give -5. The last row of readAsASheet_data() expects these numbers, and badCrcPackage()
    // searches for the value 60, so a change here must be carried over to both.
    return "<row r=\"1\">" + inlineCell("A1", "ID") + inlineCell("B1", "HbA1c") + "</row>" + "<row r=\"2\">"
        + inlineCell("A2", "P1") + cell("B2", 50) + cell("C2", 60) + cell("D2", 55) + "</row>" + "<row r=\"3\">"
        + inlineCell("A3", "P2") + cell("B3", 70) + cell("C3", 65) + "</row>";
}

// Nothing is written until the test calls the builder. The lambda holds its own copy of the
// entries, because the _data function that made them has returned by then.
Builder zipOf(const QVector<Entry> &entries)
{
    return [entries](const QString &path) { return writeZip(path, entries); };
}

Builder bytesOf(const QByteArray &bytes)
{
    return [bytes](const QString &path) { return writeBytes(path, bytes); };
}

Builder sheetOf(const QByteArray &sheetData) { return zipOf(package(worksheet(sheetData))); }

// An OLE compound file (the container of .xls files and of password-protected workbooks): its
// header, and a directory sector naming the given streams.
QByteArray oleContainer(const QStringList &streams)
{
    // Fields not set below stay zero. That includes the number of the first directory sector, so
    // the directory is sector 0, directly behind the 512-byte header.
    QByteArray header(512, '\0');
    header.replace(0, 8, QByteArray::fromHex("D0CF11E0A1B11AE1"));
    header[0x18] = 0x3E; // minor version
    header[0x1A] = 0x03; // major version 3
    header[0x1C] = char(0xFE);
    header[0x1D] = char(0xFF); // little endian
    header[0x1E] = 0x09;       // 512-byte sectors
    header[0x20] = 0x06;
    QByteArray directory(512, '\0');
    // A directory entry takes 128 bytes, so a 512-byte sector holds four; any further names are
    // dropped. The first name must be the root entry, as the type byte below depends on the index.
    for (int i = 0; i < streams.size() && i < 4; ++i) {
        const QString name = streams[i];
        for (int c = 0; c < name.size(); ++c) {
            // Names are UTF-16 with the low byte first. The name field is 64 bytes with its
            // closing zero, so a name may have at most 31 characters before it runs into the
            // length field.
            directory[i * 128 + 2 * c] = char(name[c].unicode() & 0xFF);
            directory[i * 128 + 2 * c + 1] = char(name[c].unicode() >> 8);
        }
        // The length is in bytes and counts the closing zero character: "Workbook" has 8
        // characters and gives 18.
        directory[i * 128 + 0x40] = char(2 * (name.size() + 1));
        directory[i * 128 + 0x42] = i == 0 ? 5 : 2; // root entry, then streams
    }
    // The filler brings the file to 2048 bytes, a whole number of sectors.
    return header + directory + QByteArray(1024, 'x');
}

Builder truncatedPackage()
{
    return [](const QString &path) {
        if (!writeZip(path, package(worksheet(goodSheetData()))))
            return false;
        // The zip end record stands at the tail of the file, so cutting the file in half removes
        // it together with the central directory it points to.
        QFile file(path);
        return file.open(QIODevice::ReadWrite) && file.resize(file.size() / 2);
    };
}

// The sheet is stored uncompressed, and one digit of a value is changed after the checksum was
// taken: the XML still parses, only the CRC tells.
Builder badCrcPackage()
{
    return [](const QString &path) {
        // package() puts the sheet last; the change of method here and takeLast() in
        // firstEntryAt() both rely on that order.
        QVector<Entry> entries = package(worksheet(goodSheetData()));
        // In deflated data the search for the cell text below would find nothing, and a changed
        // byte could break the stream before the checksum is compared.
        entries.last().method = ZIP_CM_STORE;
        if (!writeZip(path, entries))
            return false;
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite))
            return false;
        QByteArray bytes = file.readAll();
        const int at = bytes.indexOf("<v>60</v>");
        if (at < 0)
            return false;
        // "<v>" is three bytes long, so at + 3 is the 6 of 60 and the value becomes 70. The length
        // stays the same, which keeps all offsets in the zip valid.
        bytes[at + 3] = '7';
        // readAll() left the position at the end of the file; without the seek the changed bytes
        // would be appended as a second copy.
        file.seek(0);
        return file.write(bytes) == bytes.size();
    };
}

// A workbook whose central directory puts its first entry at offset, as a fuzz run left one.
// The first entry is [Content_Types].xml, or the sheet when sheetFirst is set.
Builder firstEntryAt(quint32 offset, bool sheetFirst)
{
    return [=](const QString &path) {
        QVector<Entry> entries = package(worksheet(goodSheetData()));
        if (sheetFirst)
            entries.prepend(entries.takeLast());
        // The offset is patched in the finished file, so writeZip() has to succeed first. The
        // entry's data stays where it was; only the directory's pointer to it is wrong.
        return writeZip(path, entries) && patchFirstEntryOffset(path, offset);
    };
}

// The end record says that the central directory starts at offset.
Builder centralDirectoryAt(quint32 offset)
{
    return [offset](const QString &path) {
        if (!writeZip(path, package(worksheet(goodSheetData()))))
            return false;
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite))
            return false;
        QByteArray bytes = file.readAll();
        // The search runs from the back because the end record comes last, while the same four
        // bytes could also turn up by chance in compressed data.
        const int end = bytes.lastIndexOf(QByteArray("PK\x05\x06", 4));
        if (end < 0)
            return false;
        // The directory offset is a 32-bit field 16 bytes into the end record, low byte first:
        // 0xFFFFE000 is written as 00 E0 FF FF.
        for (int i = 0; i < 4; ++i)
            bytes[end + 16 + i] = char((offset >> (8 * i)) & 0xFF);
        file.seek(0);
        return file.write(bytes) == bytes.size();
    };
}

Builder encryptedPackage()
{
    return [](const QString &path) {
        QVector<Entry> entries = package(worksheet(goodSheetData()));
        // Writing these entries needs a libzip built with encryption, which is why
        // refusedWithAMessage() asks for it before it calls this builder.
        for (Entry &entry : entries)
            entry.encrypt = true;
        return writeZip(path, entries);
    };
}

// A sheet of a header row, bodySize bytes that body() makes, and the closing tags.
Builder generatedSheet(const QByteArray &prefix, quint64 bodySize, const std::function<void(char *, quint64, quint64)> &body,
                       const QByteArray &suffix, zip_uint32_t level = 1, quint32 declaredSize = 0)
{
    // body(out, size, offset) may be called for one piece of the body at a time, with offset
    // counted from the start of the body. It must work from offset alone and not assume that a
    // piece starts at a row or any other boundary.
    return [=](const QString &path) {
        QVector<Entry> entries = packageFrame(false);
        Entry sheet = generatedEntry(QStringLiteral("xl/worksheets/sheet1.xml"), prefix, bodySize, body, suffix);
        sheet.level = level;
        entries.append(sheet);
        if (!writeZip(path, entries))
            return false;
        // A declaredSize of 0 leaves the true size in place. Any other value is patched in after
        // writing, so the data itself is unchanged and only its stated size is false.
        return declaredSize == 0 || patchDeclaredSize(path, "xl/worksheets/sheet1.xml", declaredSize);
    };
}

// Every byte is the same, so the offset does not matter.
void spaces(char *out, quint64 size, quint64) { std::memset(out, ' ', size_t(size)); }

// Letters that deflate about as well as text does, the same on every run.
void letters(char *out, quint64 size, quint64 offset)
{
    for (quint64 i = 0; i < size; ++i) {
        // The letter depends only on its position offset + i, so the text is the same however it
        // is cut into pieces. The product wraps modulo 2^64, which is well defined for unsigned
        // numbers; position 0 gives x = 0 and the letter "a".
        quint64 x = (offset + i) * 0x9E3779B97F4A7C15ULL;
        x ^= x >> 29;
        out[i] = char('a' + (x % 26));
    }
}

// Leaves sheetData open, so that rows can follow from row 2 on; kSheetEnd closes it.
const QByteArray kSheetStart = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<worksheet xmlns=\"") + kMain
    + "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>ID</t></is></c></row>";
const QByteArray kSheetEnd = "</sheetData></worksheet>";

// Cell A2 refers to shared string 0, the only one there is, and that string is 100 MB long, 25
// times the 4 MB that the expected message names.
Builder bigSharedString()
{
    return [](const QString &path) {
        QVector<Entry> entries = packageFrame(true);
        entries.append({QStringLiteral("xl/worksheets/sheet1.xml"),
                        worksheet("<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c>" + cell("B2", 50) + "</row>"), {}, 0});
        Entry strings = generatedEntry(QStringLiteral("xl/sharedStrings.xml"),
                                       QByteArray("<?xml version=\"1.0\"?><sst xmlns=\"") + kMain + "\"><si><t>",
                                       quint64(100) << 20, letters, "</t></si></sst>");
        strings.level = 1;
        entries.append(strings);
        return writeZip(path, entries);
    };
}

// Rows 2 to 1,000,001 hold nothing; the patients follow.
Builder millionEmptyRows()
{
    constexpr quint64 kRows = 1000000;
    constexpr quint64 kRowBytes = 24; // <row r="NNNNNNN"/> padded with blanks to a fixed width
    return generatedSheet(
        kSheetStart, kRows * kRowBytes,
        [](char *out, quint64 size, quint64 offset) {
            // A piece may begin and end inside a row. With offset 100, row is 4 and within is 4,
            // so the first copy takes the last 20 bytes of the text for sheet row 6, and the next
            // copy starts at a row boundary.
            for (quint64 i = 0; i < size;) {
                const quint64 row = (offset + i) / kRowBytes;
                const quint64 within = (offset + i) % kRowBytes;
                // The text must be exactly kRowBytes long, or memcpy() would read past it: 8 bytes
                // up to the quote, 7 digits, 3 bytes of closing markup and 6 blanks make 24. Index
                // 0 is sheet row 2 and index 999,999 is row 1,000,001.
                const QByteArray text = "<row r=\"" + QByteArray::number(row + 2).rightJustified(7, '0') + "\"/>      ";
                const quint64 n = std::min<quint64>(size - i, kRowBytes - within);
                std::memcpy(out + i, text.constData() + within, size_t(n));
                i += n;
            }
        },
        "<row r=\"1000002\">" + inlineCell("A1000002", "P1") + cell("B1000002", 50) + "</row>" + kSheetEnd);
}

// All opening tags come first, then all closing tags, so a depth of 2 gives
// <row><row></row></row>. The result is well-formed, and only its depth can be the reason for a
// refusal.
QByteArray nested(const QByteArray &name, int depth)
{
    return ("<" + name + ">").repeated(depth) + ("</" + name + ">").repeated(depth);
}

// Hidden entries are listed too, so that a leftover temporary file whose name starts with a dot is
// noticed.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// Lets QTest::addColumn() and QFETCH() carry a Builder. The macro specialises a Qt template and so
// must stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Builder)

class TestHostileFiles : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once, then calls refusedWithAMessage() for each row. The reason is a part
    // of the expected message, so a reworded message in the program needs the same change here.
    void refusedWithAMessage_data()
    {
        QTest::addColumn<Builder>("build");
        QTest::addColumn<QString>("reason");

        QTest::newRow("zero bytes") << bytesOf({}) << "The file is empty (0 bytes).";
        QTest::newRow("renamed .xls (OLE container)")
            << bytesOf(oleContainer({"Root Entry", "Workbook", "\x05" "SummaryInformation"}))
            << "old binary Excel workbook (.xls) or a password-protected workbook";
        // The literal is split after \x06 because a hex escape takes in all hex digits that
        // follow, and the D and a of "DataSpaces" are such digits.
        QTest::newRow("password-protected workbook (OLE container)")
            << bytesOf(oleContainer({"Root Entry", "EncryptionInfo", "EncryptedPackage", "\x06" "DataSpaces"}))
            << "old binary Excel workbook (.xls) or a password-protected workbook";
        QTest::newRow("zip with encrypted entries") << encryptedPackage() << "The file is encrypted.";
        QTest::newRow("CSV named .xlsx") << bytesOf("ID,HbA1c\nP1,50\n") << "It is a text file";
        QTest::newRow("random bytes") << bytesOf(QByteArray::fromHex("00ff10e3c1") + QByteArray(300, '\x01'))
                                      << "the file is not a zip archive";
        QTest::newRow("truncated zip") << truncatedPackage() << "The file is damaged or incomplete";
        QTest::newRow("central directory past the end of the file")
            << centralDirectoryAt(0xFFFFE000u) << "The file is damaged or incomplete: its zip container cannot be read";
        QTest::newRow("central directory: first entry, the sheet, at 0xFFFFE000, past the end")
            << firstEntryAt(0xFFFFE000u, true) << "The file is damaged or incomplete";
        // In the 32-bit offset field 0xFFFFFFFF is a marker meaning that the real offset is in a
        // zip64 extra field. The text in brackets is libzip's own, so this row also depends on its
        // wording.
        QTest::newRow("central directory: first entry at 0xFFFFFFFF without its zip64 field")
            << firstEntryAt(0xFFFFFFFFu, false)
            << "The file is damaged or incomplete: its zip container cannot be read (Zip archive inconsistent).";
        QTest::newRow("bad CRC") << badCrcPackage() << "fails its checksum (CRC error)";
        QTest::newRow("zip with no workbook")
            << zipOf({{QStringLiteral("notes.txt"), "a zip of notes", {}, 0}}) << "holds no Excel workbook";
        QTest::newRow("OpenDocument spreadsheet renamed")
            << zipOf({{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet", {}, 0, ZIP_CM_STORE},
                      {QStringLiteral("content.xml"), "<office:document-content/>", {}, 0}})
            << "It is an OpenDocument file";
        QTest::newRow("workbook without sheets")
            << [] {
                   QVector<Entry> entries = packageFrame(false);
                   entries[2].data = QByteArray("<workbook xmlns=\"") + kMain + "\"><sheets/></workbook>";
                   return zipOf(entries);
               }()
            << "The workbook has no sheets.";

        // Entry 3 holds the workbook's relationships. The replaced text must match what package()
        // writes; if it did not, the workbook would stay whole and the rows below would fail.
        const auto withSheetTarget = [](const QByteArray &target) {
            QVector<Entry> entries = package(worksheet(goodSheetData()));
            entries[3].data.replace("Target=\"worksheets/sheet1.xml\"", target);
            return zipOf(entries);
        };
        // The steps upward end at the root of the package, so the message names etc/passwd as a
        // missing part of the zip.
        QTest::newRow("sheet relationship leading out of the package")
            << withSheetTarget("Target=\"../../../../etc/passwd\"") << "(etc/passwd) is missing";
        QTest::newRow("sheet relationship to an external file")
            << withSheetTarget("Target=\"file:///etc/passwd\" TargetMode=\"External\"")
            << "The workbook has no worksheet";

        // The body is only 4096 blanks. The declared 0xF0000000 bytes are 3840 MB, so the refusal
        // rests on the stated size alone.
        QTest::newRow("zip bomb: declared size past the reader's bound")
            << generatedSheet(kSheetStart, 4096, spaces, kSheetEnd, 1, 0xF0000000u)
            << "would inflate to more than 2048 MB";
        // Here the declared size is true and below 2048 MB, so only the ratio can give the file
        // away.
        QTest::newRow("zip bomb: 300 MB of blanks, ratio about 1000")
            << generatedSheet(kSheetStart, quint64(300) << 20, spaces, kSheetEnd, 9)
            << "inflates to more than 200 times its compressed size";
        // With a declared size of 4 KB the limit has to work on the bytes that really come out. At
        // a ratio of about 1000 the 300 MB take some 300 KB in the file, so 200 times that is
        // reached after about 60 MB.
        QTest::newRow("zip bomb: 300 MB of blanks declared as 4 KB")
            << generatedSheet(kSheetStart, quint64(300) << 20, spaces, kSheetEnd, 9, 4096)
            << "inflates to more than 200 times its compressed size";

        // Each entity from b to i repeats the one before it ten times, so &i; stands for 10^8
        // copies of "ha", or 200 million characters. The expected message names the DOCTYPE and
        // not the size of the text.
        const QByteArray laughs =
            "<?xml version=\"1.0\"?>\n<!DOCTYPE sst [<!ENTITY a \"ha\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
            "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
            "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
            "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\"><!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">"
            "<!ENTITY i \"&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;\">]>\n<sst xmlns=\""
            + QByteArray(kMain) + "\"><si><t>&i;</t></si></sst>";
        const QByteArray sheetWithSharedId = worksheet("<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c>" + cell("B2", 50) + "</row>");
        QTest::newRow("billion laughs in the shared strings")
            << zipOf(package(sheetWithSharedId, laughs)) << "document type declaration (DOCTYPE)";
        QTest::newRow("external entity in the shared strings")
            << zipOf(package(sheetWithSharedId,
                             "<?xml version=\"1.0\"?>\n<!DOCTYPE sst [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n<sst xmlns=\""
                                 + QByteArray(kMain) + "\"><si><t>&x;</t></si></sst>"))
            << "document type declaration (DOCTYPE)";
        // The whole part is spelled out instead of using worksheet(), since a DOCTYPE has to come
        // before the root element.
        QTest::newRow("DOCTYPE in the sheet")
            << zipOf(package("<?xml version=\"1.0\"?>\n<!DOCTYPE worksheet SYSTEM \"http://example.invalid/x.dtd\">\n"
                             "<worksheet xmlns=\"" + QByteArray(kMain) + "\"><sheetData>" + goodSheetData()
                             + "</sheetData></worksheet>"))
            << "document type declaration (DOCTYPE)";
        QTest::newRow("deeply nested elements in the sheet")
            << sheetOf(goodSheetData() + nested("row", 100000)) << "nests elements more than 256 levels deep";
        QTest::newRow("deeply nested elements in the workbook part")
            << [] {
                   QVector<Entry> entries = package(worksheet(goodSheetData()));
                   entries[2].data = QByteArray("<workbook xmlns=\"") + kMain + "\">" + nested("sheets", 50000)
                       + "</workbook>";
                   return zipOf(entries);
               }()
            << "nests elements more than 256 levels deep";
        QTest::newRow("malformed sheet XML") << sheetOf(goodSheetData() + "<row r=\"4\"><c r=\"A4\"></row>")
                                             << "Its XML is not well-formed";

        // XFD is column 24 * 676 + 6 * 26 + 4 = 16,384, the last one; XFE is the next.
        QTest::newRow("cell reference past the last column")
            << sheetOf(goodSheetData() + "<row r=\"4\">" + cell("XFE4", 1) + "</row>") << "lies beyond the last row";
        // The enclosing row says 5, so the refusal has to come from the cell's own reference.
        QTest::newRow("cell reference past the last row")
            << sheetOf(goodSheetData() + "<row r=\"5\">" + cell("A1048577", 1) + "</row>") << "lies beyond the last row";
        QTest::newRow("row number past the last row")
            << sheetOf(goodSheetData() + "<row r=\"1048577\"></row>") << "lies beyond row 1,048,576";
        // A cell without a reference takes the column after the cell before it, so the last of
        // these 16,385 cells falls one past XFD.
        QTest::newRow("cells without references past the last column")
            << sheetOf(goodSheetData() + "<row r=\"4\">" + QByteArray("<c><v>1</v></c>").repeated(16385) + "</row>")
            << "run past column XFD (16,384)";
        // Indexes count from 0, so with two shared strings only 0 and 1 exist.
        QTest::newRow("shared-string index out of range")
            << zipOf(package(worksheet("<row r=\"2\"><c r=\"A2\" t=\"s\"><v>7</v></c>" + cell("B2", 50) + "</row>"),
                             sharedStrings({"<t>ID</t>", "<t>P1</t>"})))
            << "refers to shared text number 7, but the workbook holds only 2";

        QTest::newRow("100 MB of one string in a cell")
            << generatedSheet(kSheetStart + "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>", quint64(100) << 20, letters,
                              "</t></is></c></row>" + kSheetEnd)
            << "A cell holds more than 4 MB of text";
        QTest::newRow("100 MB of one shared string") << bigSharedString() << "A shared text is longer than 4 MB";
        QTest::newRow("a million empty rows before the data")
            << millionEmptyRows() << "cell A2 of its sheet “Patients” holds no patient ID";
    }

    void refusedWithAMessage()
    {
        QFETCH(Builder, build);
        QFETCH(QString, reason);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString input = dir.filePath(QStringLiteral("input.xlsx"));
        // The tag must match the row's name in the _data function exactly. Otherwise a libzip
        // without AES fails the test at build() instead of skipping it. The argument 1 asks about
        // encrypting, not decrypting.
        if (QByteArray(QTest::currentDataTag()) == "zip with encrypted entries"
            && !zip_encryption_method_supported(ZIP_EM_AES_256, 1))
            QSKIP("this libzip cannot write encrypted entries");
        QVERIFY(build(input));

        // The child works in the temporary folder, so a file it drops under a relative name is
        // found by the last check below.
        const ChildResult result = runLimited(QStringLiteral(HBA1C_BATCH_EXE),
                                              {QStringLiteral("--csv"), dir.filePath(QStringLiteral("out.csv")), input},
                                              dir.path());
        // These checks go from the outermost cause inwards: a run that was killed for time also
        // has no normal exit, and status 99 comes from the shell before the program has started.
        QVERIFY2(result.finished, "the batch command ran past its time limit");
        QVERIFY2(result.status == QProcess::NormalExit, result.err.constData());
        QVERIFY2(result.exitCode != 99, "the memory and time limits could not be set");
        QVERIFY2(result.exitCode == 1, result.err.constData());
        const QString err = QString::fromLocal8Bit(result.err);
        // The program's message for the file: it names the file, then says what is wrong.
        QVERIFY2(err.startsWith(QLatin1String("hba1c-batch: ")) && err.contains(QStringLiteral("“input.xlsx”")),
                 result.err.constData());
        QVERIFY2(err.contains(reason), result.err.constData());
        // Exactly one line is allowed, so an additional warning on standard error fails the test
        // as well.
        QVERIFY2(err.endsWith(QLatin1Char('\n')) && err.count(QLatin1Char('\n')) == 1, result.err.constData());
        QVERIFY(result.out.isEmpty());
        QCOMPARE(entriesOf(dir.path()), QStringList{QStringLiteral("input.xlsx")});
    }

    // Files that the reader reads as a sheet after all: the scores must be those of the cells a
    // spreadsheet program shows.
    void readAsASheet_data()
    {
        // Each expected string is an ID and a median difference, listed in the order of the
        // sheet's rows.
        QTest::addColumn<Builder>("build");
        QTest::addColumn<QStringList>("idAndMedianDifference");

        // P2 comes first in the file but is expected second, as its row number is higher.
        QTest::newRow("rows out of order")
            << sheetOf("<row r=\"3\">" + inlineCell("A3", "P2") + cell("B3", 70) + cell("C3", 65) + "</row>" + "<row r=\"1\">"
                       + inlineCell("A1", "ID") + "</row>" + "<row r=\"2\">" + inlineCell("A2", "P1") + cell("B2", 50)
                       + cell("C2", 60) + "</row>")
            << QStringList{"P1,10", "P2,-5"};
        // Read in file order, 60 then 50 would give -10; by column the difference is 10.
        QTest::newRow("cells of a row out of order")
            << sheetOf("<row r=\"2\">" + cell("C2", 60) + inlineCell("A2", "P1") + cell("B2", 50) + "</row>")
            << QStringList{"P1,10"};
        // With the first B2 the difference would be 60 - 40 = 20; the later 50 makes it 10.
        QTest::newRow("duplicate cells: the later one counts")
            << sheetOf("<row r=\"2\">" + inlineCell("A2", "P1") + cell("B2", 40) + cell("C2", 60) + cell("B2", 50) + "</row>")
            << QStringList{"P1,10"};
        // The second row 2 has no A2, so the ID P1 must survive from the first while B2 changes
        // from 40 to 50.
        QTest::newRow("a row given twice: its later cells count")
            << sheetOf("<row r=\"2\">" + inlineCell("A2", "P1") + cell("B2", 40) + "</row><row r=\"3\">"
                       + inlineCell("A3", "P2") + cell("B3", 70) + cell("C3", 65) + "</row><row r=\"2\">" + cell("B2", 50)
                       + cell("C2", 60) + "</row>")
            << QStringList{"P1,10", "P2,-5"};
        // The dimension claims one row and two columns, yet the cells reach D3. Cutting at column
        // B would leave each patient a single value and no difference.
        QTest::newRow("a wrong dimension")
            << zipOf(package(QByteArray("<worksheet xmlns=\"") + kMain + "\"><dimension ref=\"A1:B1\"/><sheetData>"
                             + "<row r=\"2\">" + inlineCell("A2", "P1") + cell("B2", 50) + cell("C2", 60) + cell("D2", 70)
                             + "</row><row r=\"3\">" + inlineCell("A3", "P2") + cell("B3", 70) + cell("C3", 65)
                             + "</row></sheetData></worksheet>"))
            << QStringList{"P1,10", "P2,-5"};
        // The reader finds the sheet through the relationships, without the content types: the
        // cells are all there to be read.
        QTest::newRow("central directory: first entry, the content types, past the end")
            << firstEntryAt(0xFFFFE000u, false) << QStringList{"P1,2.5", "P2,-5"};
    }

    void readAsASheet()
    {
        QFETCH(Builder, build);
        QFETCH(QStringList, idAndMedianDifference);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString input = dir.filePath(QStringLiteral("input.xlsx"));
        QVERIFY(build(input));
        const QString csv = dir.filePath(QStringLiteral("out.csv"));
        const ChildResult result = runLimited(QStringLiteral(HBA1C_BATCH_EXE), {QStringLiteral("--csv"), csv, input}, dir.path());
        QVERIFY2(result.finished && result.status == QProcess::NormalExit, result.err.constData());
        QVERIFY2(result.exitCode == 0, result.err.constData());
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file ends in a newline, so split() gives an empty last piece; at least the header
        // and that piece must be there before both are removed.
        QList<QByteArray> lines = file.readAll().split('\n');
        QVERIFY(lines.size() >= 2 && lines.last().isEmpty());
        lines.removeLast();
        lines.removeFirst(); // the header
        QStringList got;
        for (const QByteArray &line : lines) {
            // A plain split is enough as long as the test IDs hold no commas or quotes; the check
            // for eight fields catches a line that breaks this.
            const QList<QByteArray> fields = line.split(',');
            QVERIFY2(fields.size() == 8, line.constData());
            // Field 0 is the ID and field 2 the median difference; a change to the order of the
            // CSV columns must be followed here.
            got << QString::fromUtf8(fields[0] + ',' + fields[2]);
        }
        QCOMPARE(got, idAndMedianDifference);
    }
};

// Starts a QCoreApplication without a GUI, so the tests need no display.
QTEST_GUILESS_MAIN(TestHostileFiles)
#include "tst_hostilefiles.moc"
