#include "document.h"
#include "packagebuilder.h"
#include "zipentry.h"

#include <QTemporaryDir>
#include <QtTest>

using package::Entries;

struct Expect
{
    int row;
    int column;
    QVariant value;
};
using Expectations = QVector<Expect>;
Q_DECLARE_METATYPE(Entries)
Q_DECLARE_METATYPE(Expectations)

namespace {

QString describe(const QVariant &value)
{
    if (!value.isValid())
        return QStringLiteral("empty");
    if (value.userType() == QMetaType::Double)
        return QStringLiteral("number %1").arg(value.toDouble(), 0, 'g', 17);
    if (value.userType() == QMetaType::QString)
        return QStringLiteral("text \"%1\"").arg(value.toString());
    return QStringLiteral("unexpected type %1").arg(value.typeName());
}

const QByteArray kRelationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

Entries toStrict(Entries entries)
{
    for (package::Entry &entry : entries) {
        entry.data.replace(kRelationships, "http://purl.oclc.org/ooxml/officeDocument/relationships");
        entry.data.replace(package::kMain, package::kStrictMain);
    }
    return entries;
}

Entries prefixedPackage()
{
    Entries entries = package::workbook(QByteArray(), QByteArray("x"));
    package::replacePart(&entries, QStringLiteral("xl/workbook.xml"),
                         QByteArray("<x:workbook xmlns:x=\"") + package::kMain + "\" xmlns:r=\"" + kRelationships
                             + "\"><x:sheets><x:sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></x:sheets></x:workbook>");
    package::replacePart(&entries, QStringLiteral("xl/worksheets/sheet1.xml"),
                         QByteArray("<x:worksheet xmlns:x=\"") + package::kMain
                             + "\"><x:sheetData><x:row r=\"1\"><x:c r=\"A1\" t=\"s\"><x:v>0</x:v></x:c>"
                               "<x:c r=\"B1\"><x:v>42</x:v></x:c></x:row></x:sheetData></x:worksheet>");
    package::replacePart(&entries, QStringLiteral("xl/sharedStrings.xml"),
                         QByteArray("<x:sst xmlns:x=\"") + package::kMain
                             + "\"><x:si><x:r><x:t>pre</x:t></x:r><x:r><x:t>fixed</x:t></x:r></x:si></x:sst>");
    return entries;
}

} // namespace

class TestXlsxReader : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    int files = 0;

    QString write(const Entries &entries)
    {
        const QString path = dir.filePath(QStringLiteral("book%1.xlsx").arg(++files));
        if (!package::writeZip(path, entries))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    QString writeBytes(const QByteArray &bytes)
    {
        const QString path = dir.filePath(QStringLiteral("file%1.xlsx").arg(++files));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    QByteArray bytesOf(const Entries &entries, const QVector<QPair<QString, package::Repeated>> &repeated = {})
    {
        const QString path = dir.filePath(QStringLiteral("bytes%1.xlsx").arg(++files));
        if (!package::writeZip(path, entries, repeated))
            qFatal("cannot write %s", qPrintable(path));
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

private slots:
    void readsFeature_data();
    void readsFeature();
    void readsNothingOutsideTheSheet();
    void refusesBadFile_data();
    void refusesBadFile();
    void boundsInflatedSize_data();
    void boundsInflatedSize();
    void readsSavedWorkbook_data();
    void readsSavedWorkbook();
    void reportsProgressAndCancels();
    void discardsRowsBefore();
};

void TestXlsxReader::readsFeature_data()
{
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QString>("sheetName");
    QTest::addColumn<Expectations>("cells");

    using package::sharedStrings;
    using package::workbook;
    using package::worksheet;

    QTest::newRow("shared strings")
        << workbook(worksheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c><c r=\"B1\" t=\"s\"><v>0</v></c></row>"),
                    sharedStrings({"<t>first</t>", "<t>second</t>"}))
        << "Sheet1" << Expectations{{1, 1, QString("second")}, {1, 2, QString("first")}};

    QTest::newRow("rich text runs are concatenated")
        << workbook(worksheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"),
                    sharedStrings({"<r><rPr><b/></rPr><t>Pa</t></r><r><t xml:space=\"preserve\">tient 1 </t></r>"}))
        << "Sheet1" << Expectations{{1, 1, QString("Patient 1 ")}};

    QTest::newRow("phonetic runs are skipped")
        << workbook(worksheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>"),
                    sharedStrings({"<t>東京</t><rPh sb=\"0\" eb=\"2\"><t>トウキョウ</t></rPh><phoneticPr fontId=\"1\"/>",
                                   "<r><t>大</t></r><r><t>阪</t></r><rPh sb=\"0\" eb=\"1\"><t>オオ</t></rPh>"}))
        << "Sheet1" << Expectations{{1, 1, QString("東京")}, {1, 2, QString("大阪")}};

    QTest::newRow("inline strings, plain and rich")
        << workbook(worksheet("<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>P1</t></is></c>"
                              "<c r=\"B2\" t=\"inlineStr\"><is><r><t>a</t></r><r><t>b</t></r>"
                              "<rPh><t>x</t></rPh></is></c></row>"))
        << "Sheet1" << Expectations{{2, 1, QString("P1")}, {2, 2, QString("ab")}};

    QTest::newRow("formula with a cached number reads as the number")
        << workbook(worksheet("<row r=\"2\"><c r=\"B2\"><f>(A9-2.15)*10.929</f><v>53.00565</v></c></row>"))
        << "Sheet1" << Expectations{{2, 2, 53.00565}};

    QTest::newRow("formula without a cached value reads as empty")
        << workbook(worksheet("<row r=\"2\"><c r=\"B2\"><f>A1*2</f></c><c r=\"C2\"><f>1+1</f><v/></c>"
                              "<c r=\"D2\" t=\"str\"><f>\"\"</f><v></v></c></row>"))
        << "Sheet1" << Expectations{{2, 2, QVariant()}, {2, 3, QVariant()}, {2, 4, QVariant()}};

    QTest::newRow("formula text result (t=str)")
        << workbook(worksheet("<row r=\"2\"><c r=\"A2\" t=\"str\"><f>\"P\"&amp;1</f><v>P1</v></c>"
                              "<c r=\"B2\" t=\"str\"><f>\"53\"</f><v>53</v></c></row>"))
        << "Sheet1" << Expectations{{2, 1, QString("P1")}, {2, 2, QString("53")}};

    QTest::newRow("booleans read as the texts TRUE and FALSE")
        << workbook(worksheet("<row r=\"1\"><c r=\"A1\" t=\"b\"><v>1</v></c><c r=\"B1\" t=\"b\"><v>0</v></c>"
                              "<c r=\"C1\" t=\"b\"><v>true</v></c></row>"))
        << "Sheet1" << Expectations{{1, 1, QString("TRUE")}, {1, 2, QString("FALSE")}, {1, 3, QString("TRUE")}};

    QTest::newRow("error cells read as their code")
        << workbook(worksheet("<row r=\"1\"><c r=\"A1\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>"
                              "<c r=\"B1\" t=\"e\"><v>#N/A</v></c></row>"))
        << "Sheet1" << Expectations{{1, 1, QString("#DIV/0!")}, {1, 2, QString("#N/A")}};

    QTest::newRow("cells and rows without r follow the previous one")
        << workbook(worksheet("<row><c><v>1</v></c><c><v>2</v></c></row><row><c><v>3</v></c></row>"
                              "<row r=\"5\"><c r=\"C5\"><v>4</v></c><c><v>5</v></c></row><row><c><v>6</v></c></row>"))
        << "Sheet1"
        << Expectations{{1, 1, 1.0}, {1, 2, 2.0}, {2, 1, 3.0}, {5, 3, 4.0}, {5, 4, 5.0}, {6, 1, 6.0}, {5, 1, QVariant()}};

    QTest::newRow("numbers in exponent form")
        << workbook(worksheet("<row r=\"1\"><c r=\"A1\"><v>5.35E1</v></c><c r=\"B1\"><v>1e-3</v></c>"
                              "<c r=\"C1\"><v>-2.5E+2</v></c><c r=\"D1\" t=\"n\"><v> 7 </v></c></row>"))
        << "Sheet1" << Expectations{{1, 1, 53.5}, {1, 2, 0.001}, {1, 3, -250.0}, {1, 4, 7.0}};

    QTest::newRow("a numeric cell that holds no number keeps its text")
        << workbook(worksheet("<row r=\"1\"><c r=\"A1\"><v>-NAN</v></c><c r=\"B1\"><v>INF</v></c></row>"))
        << "Sheet1" << Expectations{{1, 1, QString("-NAN")}, {1, 2, QString("INF")}};

    QTest::newRow("_xHHHH_ escapes, _x005F_ for the underscore")
        << workbook(worksheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                              "<c r=\"C1\" t=\"inlineStr\"><is><t>tab_x0009_end</t></is></c>"
                              "<c r=\"D1\" t=\"s\"><v>2</v></c></row>"),
                    sharedStrings({"<t>a_x005F_x0041_b</t>", "<t>_x0041__x00e9_</t>", "<t>_x00G1_ and _x41_</t>"}))
        << "Sheet1"
        << Expectations{{1, 1, QString("a_x0041_b")}, {1, 2, QString("Aé")}, {1, 3, QString("tab\tend")},
                        {1, 4, QString("_x00G1_ and _x41_")}};

    QTest::newRow("entities and character references")
        << workbook(worksheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a&amp;b&lt;&#65;&#x42;&quot;</t></is></c></row>"))
        << "Sheet1" << Expectations{{1, 1, QString("a&b<AB\"")}};

    QTest::newRow("a wrong dimension sizes nothing")
        << workbook(QByteArray("<worksheet xmlns=\"") + package::kMain
                    + "\"><dimension ref=\"A1:XFD1048576\"/><sheetData><row r=\"10\"><c r=\"D10\"><v>9</v></c>"
                      "</row></sheetData></worksheet>")
        << "Sheet1" << Expectations{{10, 4, 9.0}, {1, 1, QVariant()}};

    QTest::newRow("no shared strings part")
        << workbook(worksheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>only</t></is></c><c r=\"B1\"><v>3</v></c></row>"))
        << "Sheet1" << Expectations{{1, 1, QString("only")}, {1, 2, 3.0}};

    QTest::newRow("rows out of order, a later duplicate cell wins")
        << workbook(worksheet("<row r=\"3\"><c r=\"A3\"><v>3</v></c></row><row r=\"2\"><c r=\"B2\"><v>2</v></c>"
                              "<c r=\"A2\"><v>1</v></c></row><row r=\"3\"><c r=\"A3\"><v>33</v></c></row>"))
        << "Sheet1" << Expectations{{2, 1, 1.0}, {2, 2, 2.0}, {3, 1, 33.0}};

    QTest::newRow("active sheet not the first")
        << workbook({{"First", worksheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")},
                     {"Second", worksheet("<row r=\"1\"><c r=\"A1\"><v>2</v></c></row>")}},
                    {}, 1)
        << "Second" << Expectations{{1, 1, 2.0}};

    QTest::newRow("active tab out of range falls back to the first sheet")
        << workbook({{"First", worksheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")},
                     {"Second", worksheet("<row r=\"1\"><c r=\"A1\"><v>2</v></c></row>")}},
                    {}, 7)
        << "First" << Expectations{{1, 1, 1.0}};

    QTest::newRow("active chart sheet falls back to the first worksheet")
        << package::chartFirstWorkbook(worksheet("<row r=\"1\"><c r=\"A1\"><v>5</v></c></row>"))
        << "Data" << Expectations{{1, 1, 5.0}};

    QTest::newRow("Strict namespaces")
        << toStrict(workbook(worksheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>4.5</v></c></row>"),
                             sharedStrings({"<t>strict</t>"})))
        << "Sheet1" << Expectations{{1, 1, QString("strict")}, {1, 2, 4.5}};

    QTest::newRow("prefixed elements")
        << prefixedPackage() << "Data" << Expectations{{1, 1, QString("prefixed")}, {1, 2, 42.0}};

    Entries absolute = workbook(worksheet("<row r=\"1\"><c r=\"A1\"><v>8</v></c></row>"));
    for (package::Entry &entry : absolute) {
        entry.data.replace("Target=\"worksheets/sheet1.xml\"", "Target=\"/xl/worksheets/sheet1.xml\"");
        entry.data.replace("Target=\"xl/workbook.xml\"", "Target=\"/xl/workbook.xml\"");
    }
    QTest::newRow("absolute relationship targets") << absolute << "Sheet1" << Expectations{{1, 1, 8.0}};

    Entries moved = workbook(worksheet("<row r=\"1\"><c r=\"A1\"><v>6</v></c></row>"));
    for (package::Entry &entry : moved) {
        entry.data.replace("Target=\"worksheets/sheet1.xml\"", "Target=\"../data/./Sheet%201.xml\"");
        if (entry.name == QLatin1String("xl/worksheets/sheet1.xml"))
            entry.name = QStringLiteral("data/Sheet 1.xml");
    }
    QTest::newRow("relative target with .. and percent escapes") << moved << "Sheet1" << Expectations{{1, 1, 6.0}};

    Entries noRootRels = workbook(worksheet("<row r=\"1\"><c r=\"A1\"><v>7</v></c></row>"));
    package::removePart(&noRootRels, QStringLiteral("_rels/.rels"));
    QTest::newRow("no package relationships, workbook at its usual place")
        << noRootRels << "Sheet1" << Expectations{{1, 1, 7.0}};
}

void TestXlsxReader::readsFeature()
{
    QFETCH(Entries, entries);
    QFETCH(QString, sheetName);
    QFETCH(Expectations, cells);

    const xlsx::Document document(write(entries));
    QVERIFY2(document.isLoaded(), qPrintable(document.errorString()));
    QCOMPARE(document.sheetName(), sheetName);
    for (const Expect &expect : cells) {
        QVERIFY2(describe(document.read(expect.row, expect.column)) == describe(expect.value),
                 qPrintable(QStringLiteral("cell (%1, %2): %3, expected %4")
                                .arg(expect.row)
                                .arg(expect.column)
                                .arg(describe(document.read(expect.row, expect.column)), describe(expect.value))));
    }
}

void TestXlsxReader::readsNothingOutsideTheSheet()
{
    const xlsx::Document document(write(package::workbook(package::worksheet(
        "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"1048576\"><c r=\"XFD1048576\"><v>2</v></c></row>"))));
    QVERIFY2(document.isLoaded(), qPrintable(document.errorString()));
    QCOMPARE(document.read(1048576, 16384).toDouble(), 2.0);
    for (const auto &cell : {std::make_pair(0, 1), std::make_pair(1, 0), std::make_pair(-1, 1),
                             std::make_pair(1048577, 1), std::make_pair(1, 16385), std::make_pair(INT_MAX, INT_MAX),
                             std::make_pair(INT_MIN, INT_MIN)}) {
        QVERIFY(!document.read(cell.first, cell.second).isValid());
    }

    const xlsx::Document missing(dir.filePath(QStringLiteral("no such file.xlsx")));
    QVERIFY(!missing.isLoaded());
    QVERIFY(!missing.read(1, 1).isValid());
}

void TestXlsxReader::refusesBadFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");

    using package::sharedStrings;
    using package::workbook;
    using package::worksheet;
    const QByteArray good = bytesOf(workbook(worksheet("<row r=\"1\"><c r=\"A1\"><v>53</v></c></row>")));

    QTest::newRow("zero bytes") << QByteArray() << "The file is empty";
    QTest::newRow("text file") << QByteArray("ID;HbA1c\nP1;53\n") << "text file (for example CSV)";
    QTest::newRow("binary that is no zip") << QByteArray("\x7F" "ELF\x02\x01\x01\0\0\0", 10) << "not a zip archive";
    QTest::newRow("old .xls or password-protected workbook (OLE signature)")
        << QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(504, '\0') << "old binary Excel workbook (.xls) or a password-protected";
    QTest::newRow("truncated zip") << good.left(good.size() / 2) << "damaged or incomplete";

    Entries stored = workbook(worksheet("<row r=\"1\"><c r=\"A1\"><v>12345</v></c></row>"));
    for (package::Entry &entry : stored)
        entry.stored = true;
    QByteArray badCrc = bytesOf(stored);
    badCrc.replace("12345", "12346");
    QTest::newRow("bad CRC") << badCrc << "CRC";

    QTest::newRow("zip without a workbook") << bytesOf({{"notes.txt", "hello"}}) << "holds no Excel workbook";
    QTest::newRow("OpenDocument spreadsheet renamed")
        << bytesOf({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", "<x/>"}})
        << "OpenDocument";
    QTest::newRow("Word document renamed")
        << bytesOf({{"_rels/.rels",
                     "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                     "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                     "relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
                    {"word/document.xml",
                     "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"/>"}})
        << "holds no Excel workbook";
    QTest::newRow("workbook without sheets") << bytesOf(workbook(QVector<package::Sheet>{})) << "no sheets";
    Entries chartOnly = package::chartFirstWorkbook(QByteArray());
    package::replacePart(&chartOnly, QStringLiteral("xl/workbook.xml"),
                         QByteArray("<workbook xmlns=\"") + package::kMain + "\" xmlns:r=\"" + kRelationships
                             + "\"><sheets><sheet name=\"Chart1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    QTest::newRow("only a chart sheet") << bytesOf(chartOnly) << "no worksheet";
    Entries missingSheet = workbook(worksheet(""));
    package::removePart(&missingSheet, QStringLiteral("xl/worksheets/sheet1.xml"));
    QTest::newRow("sheet part missing") << bytesOf(missingSheet) << "is missing";
    Entries missingStrings = workbook(worksheet(""), sharedStrings({"<t>a</t>"}));
    package::removePart(&missingStrings, QStringLiteral("xl/sharedStrings.xml"));
    QTest::newRow("shared strings part missing") << bytesOf(missingStrings) << "shared texts (xl/sharedStrings.xml) are missing";
    QTest::newRow("sheet part is not a worksheet")
        << bytesOf(workbook(QByteArray("<chartsheet xmlns=\"") + package::kMain + "\"/>")) << "not a worksheet";

    QTest::newRow("DOCTYPE")
        << bytesOf(workbook("<?xml version=\"1.0\"?><!DOCTYPE worksheet><worksheet xmlns=\"" + QByteArray(package::kMain)
                            + "\"/>"))
        << "DOCTYPE";
    QTest::newRow("billion laughs in the shared strings")
        << bytesOf(workbook(worksheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"),
                            "<?xml version=\"1.0\"?><!DOCTYPE sst [<!ENTITY a \"aaaaaaaaaa\">"
                            "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                            "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
                            "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\"><!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">"
                            "<!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\"><!ENTITY i \"&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;\">]>"
                            "<sst xmlns=\"" + QByteArray(package::kMain) + "\"><si><t>&i;</t></si></sst>"))
        << "DOCTYPE";
    QTest::newRow("external entity")
        << bytesOf(workbook("<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                            "<worksheet xmlns=\"" + QByteArray(package::kMain)
                            + "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&x;</t></is></c></row>"
                              "</sheetData></worksheet>"))
        << "DOCTYPE";
    QTest::newRow("malformed sheet XML")
        << bytesOf(workbook(worksheet("<row r=\"1\"><c r=\"A1\"><v>1</v></row>"))) << "not well-formed: mismatched tag";
    Entries badBook = workbook(worksheet(""));
    package::replacePart(&badBook, QStringLiteral("xl/workbook.xml"),
                         QByteArray("<workbook xmlns=\"") + package::kMain + "\"><sheets>");
    QTest::newRow("malformed workbook XML") << bytesOf(badBook) << "xl/workbook.xml cannot be read";
    QTest::newRow("deep nesting")
        << bytesOf(workbook(worksheet(QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000))))
        << "more than 256 levels deep";
    QTest::newRow("cell reference past the last column")
        << bytesOf(workbook(worksheet("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>"))) << "lies beyond the last row";
    QTest::newRow("cell reference past the last row")
        << bytesOf(workbook(worksheet("<row r=\"1\"><c r=\"A1048577\"><v>1</v></c></row>"))) << "lies beyond the last row";
    QTest::newRow("row number past the last row")
        << bytesOf(workbook(worksheet("<row r=\"1048577\"><c><v>1</v></c></row>"))) << "lies beyond row 1,048,576";
    QTest::newRow("rows without r run past the last row")
        << bytesOf(workbook(worksheet("<row r=\"1048576\"/><row/>"))) << "run past row 1,048,576";
    QTest::newRow("cells without r run past the last column")
        << bytesOf(workbook(worksheet("<row r=\"1\">" + QByteArray("<c><v>1</v></c>").repeated(16385) + "</row>")))
        << "run past column XFD";
    QTest::newRow("malformed cell reference")
        << bytesOf(workbook(worksheet("<row r=\"1\"><c r=\"1A\"><v>1</v></c></row>"))) << "“1A” is not valid";
    QTest::newRow("shared-string index out of range")
        << bytesOf(workbook(worksheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>5</v></c></row>"), sharedStrings({"<t>a</t>"})))
        << "shared text number 5, but the workbook holds only 1";
    QTest::newRow("shared-string index without shared strings")
        << bytesOf(workbook(worksheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>")))
        << "shared text number 0, but the workbook holds only 0";
    QTest::newRow("shared-string index that is no number")
        << bytesOf(workbook(worksheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>x1</v></c></row>"), sharedStrings({"<t>a</t>"})))
        << "“x1”, which is not a number";
    QTest::newRow("cell text past 4 MB")
        << bytesOf(workbook(worksheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + QByteArray(5 << 20, 'a')
                                      + "</t></is></c></row>")))
        << "more than 4 MB of text";
    Entries bomb = workbook(worksheet(""));
    package::removePart(&bomb, QStringLiteral("xl/worksheets/sheet1.xml"));
    QTest::newRow("zip bomb: sheet of very high ratio")
        << bytesOf(bomb,
                   {{QStringLiteral("xl/worksheets/sheet1.xml"),
                     package::Repeated{QByteArray("<worksheet xmlns=\"") + package::kMain + "\"><sheetData>", ' ',
                                       quint64(300) << 20, "</sheetData></worksheet>"}}})
        << "times its compressed size; it is refused as a possible zip bomb";
}

void TestXlsxReader::refusesBadFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);

    const xlsx::Document document(writeBytes(bytes));
    QVERIFY(!document.isLoaded());
    QVERIFY(!document.wasCancelled());
    QVERIFY2(document.errorString().contains(error), qPrintable(document.errorString()));
    QVERIFY(!document.read(1, 1).isValid());
}

void TestXlsxReader::boundsInflatedSize_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<quint64>("maxEntryBytes");
    QTest::addColumn<quint64>("ratioCheckBytes");
    QTest::addColumn<QString>("error");

    const quint64 large = quint64(1) << 30;
    QTest::newRow("declared size past the bound") << "varied.txt" << quint64(1000) << large << "would inflate to more than 0 MB";
    QTest::newRow("ratio past the bound") << "spaces.txt" << large << quint64(10000) << "more than 200 times its compressed size";
    QTest::newRow("within both bounds") << "varied.txt" << large << quint64(0) << "";
}

// The real bounds are gigabytes; the same checks with small bounds show them at work.
void TestXlsxReader::boundsInflatedSize()
{
    QFETCH(QString, entry);
    QFETCH(quint64, maxEntryBytes);
    QFETCH(quint64, ratioCheckBytes);
    QFETCH(QString, error);

    QByteArray varied;
    for (int i = 0; i < 100000; ++i)
        varied += QByteArray::number(i * 7919 % 100003);
    const QByteArray spaces(200000, ' ');
    const QString path = write({{"varied.txt", varied}, {"spaces.txt", spaces}});
    xlsx::detail::ZipArchive archive;
    QString why;
    QVERIFY(archive.open(path, &why));

    xlsx::detail::ZipLimits limits;
    limits.maxEntryBytes = maxEntryBytes;
    limits.ratioCheckBytes = ratioCheckBytes;
    const qint64 index = archive.find(entry.toStdString());
    QVERIFY(index >= 0);
    std::unique_ptr<xlsx::detail::ByteSource> source = archive.openEntry(index, limits, {}, &why);
    if (!source) {
        QVERIFY2(!error.isEmpty() && why.contains(error), qPrintable(why));
        return;
    }
    QByteArray read;
    char buffer[4096];
    qint64 n;
    while ((n = source->read(buffer, sizeof buffer)) > 0)
        read.append(buffer, int(n));
    if (error.isEmpty()) {
        QCOMPARE(n, qint64(0));
        QCOMPARE(read, entry == QLatin1String("varied.txt") ? varied : spaces);
    } else {
        QCOMPARE(n, qint64(-1));
        QVERIFY2(source->errorString().contains(error), qPrintable(source->errorString()));
        QVERIFY(read.size() < spaces.size());
    }
}

void TestXlsxReader::readsSavedWorkbook_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sheetName");
    QTest::addColumn<Expectations>("cells");

    const double a = (7.0 - 2.15) * 10.929;
    QTest::newRow("LibreOffice Calc: formulas on a second, active sheet")
        << "libreoffice-formulas.xlsx" << "mmol"
        << Expectations{{1, 1, QString("ID")},    {2, 1, QString("A")},
                        {2, 2, a},                {3, 2, (5.9 - 2.15) * 10.929},
                        {3, 4, QVariant()},       {4, 1, QString("C")},
                        {4, 2, (9.4 - 2.15) * 10.929}, {5, 1, QVariant()}};
    QTest::newRow("LibreOffice Calc: saved from CSV")
        << "libreoffice-plain.xlsx" << "plain"
        << Expectations{{2, 1, QString("Novák")}, {2, 3, 48.5}, {3, 3, 0.0}, {4, 1, 3.0},
                        {4, 3, QString("abc")},   {5, 1, QVariant()}, {6, 1, QString("P-5")}};
    QTest::newRow("openpyxl: second sheet active, a formula without cached value")
        << "openpyxl-patients.xlsx" << "Patients"
        << Expectations{{2, 1, QString("P-001")}, {2, 3, 48.5},         {3, 1, QString(" 17 ")},
                        {3, 3, 15.0},             {3, 4, QVariant()},   {4, 1, 1002.0},
                        {4, 3, QString("n/a")},   {5, 4, QVariant()},   {5, 5, 60.0},
                        {7, 1, QVariant()},       {8, 1, QString("below the blank")}};
}

void TestXlsxReader::readsSavedWorkbook()
{
    QFETCH(QString, file);
    QFETCH(QString, sheetName);
    QFETCH(Expectations, cells);

    const xlsx::Document document(QStringLiteral(HBA1C_TEST_DATA_DIR "/fixtures/") + file);
    QVERIFY2(document.isLoaded(), qPrintable(document.errorString()));
    QCOMPARE(document.sheetName(), sheetName);
    for (const Expect &expect : cells) {
        const QVariant actual = document.read(expect.row, expect.column);
        const bool same = expect.value.userType() == QMetaType::Double && actual.userType() == QMetaType::Double
            ? qFuzzyCompare(actual.toDouble(), expect.value.toDouble())
            : describe(actual) == describe(expect.value);
        QVERIFY2(same, qPrintable(QStringLiteral("cell (%1, %2): %3, expected %4")
                                      .arg(expect.row)
                                      .arg(expect.column)
                                      .arg(describe(actual), describe(expect.value))));
    }
}

void TestXlsxReader::reportsProgressAndCancels()
{
    QByteArray rows;
    for (int r = 1; r <= 30000; ++r)
        rows += package::row(r, {QString("P%1").arg(r), 40.0 + r % 50, 41.5, 60.25});
    const QString path = write(package::workbook(package::worksheet(rows)));

    QVector<int> seen;
    const xlsx::Document document(path, [&](int percent) {
        seen.append(percent);
        return true;
    });
    QVERIFY2(document.isLoaded(), qPrintable(document.errorString()));
    QVERIFY(seen.size() >= 3);
    QVERIFY(std::is_sorted(seen.cbegin(), seen.cend()));
    QCOMPARE(seen.last(), 100);
    QCOMPARE(document.read(30000, 1).toString(), QString("P30000"));

    int calls = 0;
    const xlsx::Document cancelled(path, [&](int) { return ++calls < 2; });
    QVERIFY(!cancelled.isLoaded());
    QVERIFY(cancelled.wasCancelled());
    QCOMPARE(calls, 2);
    QVERIFY(cancelled.errorString().contains("cancelled"));
    QVERIFY(!cancelled.read(1, 1).isValid());
}

void TestXlsxReader::discardsRowsBefore()
{
    // 150,000 cells fill more than two of the store's blocks.
    QByteArray rows;
    for (int r = 1; r <= 30000; ++r)
        rows += package::row(r, {QString("P%1").arg(r), double(r), 2.0, 3.0, 4.0});
    xlsx::Document document(write(package::workbook(package::worksheet(rows))));
    QVERIFY2(document.isLoaded(), qPrintable(document.errorString()));

    document.discardRowsBefore(20000);
    QVERIFY(!document.read(1, 1).isValid());
    QVERIFY(!document.read(19999, 2).isValid());
    QCOMPARE(document.read(20000, 1).toString(), QString("P20000"));
    QCOMPARE(document.read(20000, 2).toDouble(), 20000.0);
    QCOMPARE(document.read(30000, 5).toDouble(), 4.0);

    document.discardRowsBefore(10);
    QVERIFY(!document.read(19999, 1).isValid());
    QCOMPARE(document.read(25000, 2).toDouble(), 25000.0);

    document.discardRowsBefore(2000000);
    QVERIFY(!document.read(30000, 1).isValid());
    QVERIFY(!document.read(1048576, 1).isValid());
}

QTEST_GUILESS_MAIN(TestXlsxReader)
#include "tst_xlsxreader.moc"
