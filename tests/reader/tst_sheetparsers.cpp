#include "packagebuilder.h"
#include "sheetparser.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <xlsxwriter.h>

#include <cmath>

using namespace xlsx::detail;

namespace {

const QByteArray kMain = package::kMain;

QByteArray sheet(const QByteArray &rows) { return package::worksheet(rows); }

// A stored cell is one 64-bit value whose kind must be tested before it is decoded; what is
// neither string nor boolean is printed as a number. Strings are printed as text and not as an
// index, since the index depends on the pool that a run has filled.
QString describe(quint64 value, const StringPool &strings)
{
    if (cell::isString(value))
        return QStringLiteral("text \"%1\"").arg(strings.at(cell::stringIndex(value)));
    if (cell::isBoolean(value))
        return cell::boolean(value) ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return QStringLiteral("number %1").arg(cell::number(value), 0, 'g', 17);
}

// One line per cell in the order of forEach, such as "1,1 number 5" for a 5 in A1.
QStringList dump(const CellStore &cells, const StringPool &strings)
{
    QStringList out;
    cells.forEach([&](quint32 row, quint32 column, quint64 value) {
        out << QStringLiteral("%1,%2 %3").arg(row).arg(column).arg(describe(value, strings));
    });
    return out;
}

// Three strings make 0 to 2 the valid shared indexes; the table below uses 2 as a good one and 3
// as the first bad one.
StringPool sharedPool()
{
    StringPool pool;
    pool.appendXmlString("zero");
    pool.appendXmlString("one");
    pool.appendXmlString("two");
    return pool;
}

// cells is filled only when ok is true, so two failed outcomes compare equal whatever the parsers
// had stored before they stopped.
struct Outcome
{
    bool ok = false;
    QStringList cells;
    QString error;
};

// The pool comes by value because parsing adds inline texts to it; each run therefore starts from
// the same strings. The default chunk hands over the whole input in one piece.
Outcome viaExpat(const QByteArray &xml, size_t chunk = std::numeric_limits<size_t>::max(),
                 StringPool strings = sharedPool())
{
    CellStore cells;
    MemorySource source(xml.constData(), size_t(xml.size()), chunk);
    Outcome outcome;
    // Must be taken before parsing. Inline texts go into the same pool, and a count taken later
    // would let a shared-string index point at one of them.
    const quint32 shared = strings.size();
    outcome.ok = parseSheetXmlExpat(source, &strings, shared, &cells, &outcome.error);
    if (outcome.ok)
        outcome.cells = dump(cells, strings);
    return outcome;
}

// Done, with the cells; or not, when the scanner handed the part on.
Outcome viaFast(const QByteArray &xml, size_t chunk = std::numeric_limits<size_t>::max(),
                StringPool strings = sharedPool())
{
    CellStore cells;
    MemorySource source(xml.constData(), size_t(xml.size()), chunk);
    Outcome outcome;
    const quint32 shared = strings.size();
    // Any result but Done counts as not read, so a part that the scanner merely declines looks the
    // same here as a broken one.
    outcome.ok = parseSheetXmlFast(source, &strings, shared, &cells, &outcome.error) == FastScanResult::Done;
    if (outcome.ok)
        outcome.cells = dump(cells, strings);
    return outcome;
}

// Whatever the scanner accepts, expat must read the same.
QString disagreement(const QByteArray &xml, size_t chunk)
{
    // The check runs one way only: a scanner that declines is no disagreement and gives an empty
    // string, because expat would then do the work. Only the scanner gets the input in chunks.
    const Outcome fast = viaFast(xml, chunk);
    if (!fast.ok)
        return {};
    const Outcome expat = viaExpat(xml);
    if (!expat.ok)
        return QStringLiteral("the scanner accepted what expat refuses (%1)").arg(expat.error);
    if (fast.cells != expat.cells)
        return QStringLiteral("cells differ:\nfast:  %1\nexpat: %2").arg(fast.cells.join("; "), expat.cells.join("; "));
    return {};
}

QByteArray utf16Document()
{
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><worksheet xmlns=\"%1\"><sheetData>"
                                        "<row r=\"1\"><c r=\"A1\"><v>5</v></c></row></sheetData></worksheet>")
                             .arg(QString::fromLatin1(kMain));
    // The byte order mark FF FE announces little-endian text, while utf16() gives the machine's
    // own order, so the document is well formed on little-endian machines. Each QChar takes two
    // bytes, hence size() * 2.
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return bytes;
}

QByteArray nested(int depth)
{
    // The extra elements stand inside the root and before sheetData, so the deepest one is at
    // level depth + 1. The cell after them shows that reading goes on once they are closed.
    return sheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>").replace(
        "<sheetData>", QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth) + "<sheetData>");
}

QVector<QByteArray> worksheetParts(const QString &path)
{
    QVector<QByteArray> parts;
    for (const QString &name : package::zipEntryNames(path)) {
        // The .xml test leaves out the relationship parts, which lie below the same folder but end
        // in .rels.
        if (name.startsWith(QLatin1String("xl/worksheets/")) && name.endsWith(QLatin1String(".xml")))
            parts.append(package::readZipEntry(path, name));
    }
    return parts;
}

// The saved workbooks' own shared strings, parsed into a pool of their own.
StringPool savedSharedStrings(const QString &path)
{
    StringPool pool;
    // A workbook without this part gives an empty pool, which is right for sheets that hold their
    // texts inline.
    const QByteArray xml = package::readZipEntry(path, QStringLiteral("xl/sharedStrings.xml"));
    if (!xml.isEmpty()) {
        MemorySource source(xml.constData(), size_t(xml.size()));
        QString error;
        if (!parseSharedStringsXml(source, &pool, &error))
            qFatal("%s", qPrintable(error));
    }
    return pool;
}

} // namespace

class TestSheetParsers : public QObject
{
    Q_OBJECT

private slots:
    void poolDecodesUtf8_data();
    void poolDecodesUtf8();
    void pathsAgree_data();
    void pathsAgree();
    void pathsAgreeOnSavedWorkbooks_data();
    void pathsAgreeOnSavedWorkbooks();
    void pathsAgreeOnMutatedSheets();
    void readsNumbersExactly();
    void stopsAtTheFirstRefusal_data();
    void stopsAtTheFirstRefusal();
    void sharedStringPathsAgreeOnMutations();
    void fallsBackToExpat();
    void readsSharedStrings_data();
    void readsSharedStrings();
};

void TestSheetParsers::pathsAgree_data()
{
    // valid says whether expat accepts the XML, scanned whether the fast scanner reads it by
    // itself. True and false together mean correct XML that is left to expat; false and true would
    // break the rule under test and does not occur.
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("scanned");

    // One cell of each common kind: a number, a shared string and an inline string.
    const QByteArray cells = "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\" t=\"s\"><v>2</v></c>"
                             "<c r=\"C1\" t=\"inlineStr\"><is><t>x</t></is></c></row>";
    const QByteArray body = "<worksheet xmlns=\"" + kMain + "\"><sheetData>" + cells + "</sheetData></worksheet>";

    QTest::newRow("plain cells") << sheet(cells) << true << true;
    QTest::newRow("no XML declaration") << body << true << true;
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF") + sheet(cells) << true << true;
    // Only the first mark is an encoding signature; the second is an ordinary character before the
    // root, where XML allows no text.
    QTest::newRow("two byte order marks") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF") + sheet(cells) << false << false;
    QTest::newRow("declaration in single quotes, standalone")
        << "<?xml version='1.0' encoding='utf-8' standalone='no' ?>" + body << true << true;
    // The single byte E1 is a letter in ISO-8859-1 but no valid UTF-8. The scanner has to heed the
    // declared encoding and pass the part on, while expat converts the text.
    QTest::newRow("declaration of another encoding")
        << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + QByteArray(body).replace("<t>x</t>", "<t>Nov\xE1k</t>")
        << true << false;
    QTest::newRow("UTF-16 document") << utf16Document() << true << false;
    QTest::newRow("comment") << sheet("<!-- note -->" + cells) << true << false;
    QTest::newRow("CDATA value") << sheet("<row r=\"1\"><c r=\"A1\"><v><![CDATA[5]]></v></c></row>") << true << false;
    QTest::newRow("processing instruction") << sheet("<?keep this?>" + cells) << true << false;
    QTest::newRow("references in text")
        << sheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&lt;a&amp;b&gt;&quot;&apos;&#65;&#x1F600;</t></is></c></row>")
        << true << true;
    // The references spell 1 and A, so this is cell A1 in row 1. They have to be resolved before
    // the attribute values are interpreted.
    QTest::newRow("references in attributes") << sheet("<row r=\"&#49;\"><c r=\"&#65;1\"><v>4</v></c></row>") << true << true;
    QTest::newRow("undefined entity") << sheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&nbsp;</t></is></c></row>")
                                      << false << false;
    QTest::newRow("reference to NUL") << sheet("<row r=\"1\"><c r=\"A1\" t=\"str\"><v>&#0;</v></c></row>") << false << false;
    QTest::newRow("reference past U+10FFFF") << sheet("<row r=\"1\"><c r=\"A1\" t=\"str\"><v>&#x110000;</v></c></row>")
                                             << false << false;
    QTest::newRow("mismatched tag") << sheet("<row r=\"1\"><c r=\"A1\"><v>1</c></v></row>") << false << false;
    QTest::newRow("unquoted attribute") << sheet("<row r=1><c><v>1</v></c></row>") << false << false;
    QTest::newRow("duplicate attribute") << sheet("<row r=\"1\" r=\"2\"><c><v>1</v></c></row>") << false << false;
    // Both prefixes stand for urn:a, so p:x and q:x are the same attribute. Comparing the names as
    // written would miss it.
    QTest::newRow("duplicate attribute through two prefixes")
        << sheet("<row r=\"1\" xmlns:p=\"urn:a\" xmlns:q=\"urn:a\" p:x=\"1\" q:x=\"2\"/>") << false << false;
    QTest::newRow("unbound prefix") << sheet("<p:row r=\"1\"/>") << false << false;
    QTest::newRow("unbound attribute prefix") << sheet("<row r=\"1\" p:x=\"1\"/>") << false << false;
    QTest::newRow("prefixed elements")
        << "<x:worksheet xmlns:x=\"" + kMain + "\"><x:sheetData><x:row r=\"1\"><x:c r=\"A1\"><x:v>3</x:v></x:c>"
                                               "</x:row></x:sheetData></x:worksheet>"
        << true << true;
    QTest::newRow("prefix declared on an inner element")
        << sheet("<row r=\"1\" xmlns:y=\"" + kMain + "\"><y:c r=\"A1\"><y:v>3</y:v></y:c></row><row r=\"2\"><c r=\"A2\"><v>4</v></c></row>")
        << true << true;
    // The declaration holds for the first row and what is inside it. The second row must be back
    // in the spreadsheet namespace, so the scanner has to restore the old default at the end tag.
    QTest::newRow("default namespace changed inside")
        << sheet("<row xmlns=\"urn:other\" r=\"1\"><c r=\"A1\"><v>3</v></c></row><row r=\"2\"><c r=\"A2\"><v>4</v></c></row>")
        << true << true;
    QTest::newRow("default namespace undeclared inside")
        << sheet("<row xmlns=\"\" r=\"1\"><c r=\"A1\"><v>3</v></c></row><row r=\"2\"><c r=\"A2\"><v>4</v></c></row>")
        << true << true;
    QTest::newRow("Strict namespace") << package::worksheet(cells, package::kStrictMain) << true << true;
    QTest::newRow("xml:space attribute")
        << sheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> a </t></is></c></row>") << true << true;
    // XML forbids this sequence in text, although a lone > or ]] is fine; the row "> in text"
    // covers those near misses.
    QTest::newRow("]]> in text") << sheet("<row r=\"1\"><c r=\"A1\" t=\"str\"><v>a]]>b</v></c></row>") << false << false;
    QTest::newRow("control character in text") << sheet("<row r=\"1\"><c r=\"A1\" t=\"str\"><v>a\x01</v></c></row>") << false << false;
    QTest::newRow("invalid UTF-8") << sheet("<row r=\"1\"><c r=\"A1\" t=\"str\"><v>\xC3\x28</v></c></row>") << false << false;
    // C0 AF would decode to 2F, the slash, which has a one-byte form; a longer form than needed is
    // not valid UTF-8.
    QTest::newRow("overlong UTF-8") << sheet("<row r=\"1\"><c r=\"A1\" t=\"str\"><v>\xC0\xAF</v></c></row>") << false << false;
    // These bytes decode to D800, half of a surrogate pair, which has no place in UTF-8.
    QTest::newRow("UTF-8 surrogate") << sheet("<row r=\"1\"><c r=\"A1\" t=\"str\"><v>\xED\xA0\x80</v></c></row>") << false << false;
    QTest::newRow("U+FFFE") << sheet("<row r=\"1\"><c r=\"A1\" t=\"str\"><v>\xEF\xBF\xBE</v></c></row>") << false << false;
    QTest::newRow("non-ASCII text")
        << sheet("<row r=\"1\"><c r=\"A1\" t=\"str\"><v>Novák 東京 \xF0\x9F\x98\x80 \xC2\x85</v></c></row>") << true << true;
    // XML turns both \r\n and a lone \r into \n. The scanner leaves such text to expat; in the
    // next row the same bytes stand between elements, where no cell value depends on them.
    QTest::newRow("carriage return in text")
        << sheet("<row r=\"1\"><c r=\"A1\"><v>1\r\n</v></c><c r=\"B1\" t=\"str\"><v>a\r\nb\rc</v></c></row>") << true << false;
    QTest::newRow("line ends between elements") << sheet("\r\n<row r=\"1\">\r\n\t<c r=\"A1\"><v>1</v></c>\r\n</row>\r\n")
                                                << true << true;
    // An XML parser must hand this tab on as a space. The scanner does not do so itself but
    // declines.
    QTest::newRow("tab in an attribute value") << sheet("<row r=\"1\"><c r=\"A1\" s=\"a\tb\"><v>1</v></c></row>") << true << false;
    QTest::newRow("junk after the root") << body + "x" << false << false;
    QTest::newRow("second root") << body + "<worksheet/>" << false << false;
    QTest::newRow("whitespace after the root") << body + "\n\r\n " << true << true;
    QTest::newRow("no root element") << QByteArray("<?xml version=\"1.0\"?>") << false << false;
    QTest::newRow("empty input") << QByteArray() << false << false;
    // The 12 bytes cut off are exactly the end tag </worksheet>.
    QTest::newRow("unclosed root") << body.left(body.size() - 12) << false << false;
    QTest::newRow("nesting past the bound") << nested(kMaxXmlDepth + 10) << false << false;
    QTest::newRow("nesting within the bound") << nested(kMaxXmlDepth - 5) << true << true;
    QTest::newRow("empty and self-closing elements")
        << sheet("<row r=\"3\"/><row r=\"4\"><c r=\"A4\"/><c r=\"B4\"><v/></c><c r=\"C4\"><v>2</v></c></row>") << true << true;
    QTest::newRow("spaces around = and before >")
        << sheet("<row  r = '1' ><c\nr=\"A1\"\n><v >1</v ></c\t></row>") << true << true;
    QTest::newRow("> and quotes inside attribute values")
        << sheet("<row r=\"1\" x='a>\"b' y=\"c>'d\"><c r=\"A1\"><v>1</v></c></row>") << true << true;
    QTest::newRow("> in text") << sheet("<row r=\"1\"><c r=\"A1\" t=\"str\"><v>a>b]>c]]</v></c></row>") << true << true;
    QTest::newRow("names with dots, dashes and digits") << sheet("<x-y.z1/>" + cells) << true << true;
    QTest::newRow("whitespace before the declaration") << " " + sheet(cells) << false << false;
    QTest::newRow("text before the root") << "abc" + body << false << false;
    QTest::newRow("attributes without space between")
        << sheet("<row r=\"1\"><c r=\"A1\"t=\"s\"><v>1</v></c></row>") << false << false;
    QTest::newRow("element name starting with a digit") << sheet("<1a/>") << false << false;
    QTest::newRow("space before an end tag's name") << sheet("<row r=\"1\"></ row>") << false << false;
    // 2 << 20 is 2 MiB in a single text. That is valid XML, so the scanner must decline it rather
    // than cut it short.
    QTest::newRow("text past the scanner's buffer")
        << sheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + QByteArray(2 << 20, 'a') + "</t></is></c></row>")
        << true << false;
    // The lambda gives 70 attributes, a0 to a69, besides r. All names differ, so it is their
    // number and not a duplicate that makes the scanner decline.
    QTest::newRow("more attributes than the scanner takes")
        << sheet("<row r=\"1\"" + [] {
               QByteArray a;
               for (int i = 0; i < 70; ++i)
                   a += " a" + QByteArray::number(i) + "=\"\"";
               return a;
           }() + "/>")
        << true << false;
    QTest::newRow("xml prefix declared") << sheet("<row r=\"1\" xmlns:xml=\"http://www.w3.org/XML/1998/namespace\"/>")
                                         << true << false;
    // In the first version of XML namespaces only the default namespace may be undeclared with an
    // empty value, as an earlier row does; a prefix may not.
    QTest::newRow("prefix bound to no namespace") << sheet("<row r=\"1\" xmlns:p=\"\"/>") << false << false;
    QTest::newRow("root in another namespace") << QByteArray("<worksheet xmlns=\"urn:x\"/>") << false << false;
    // Well-formed XML allows a DOCTYPE, but both parsers are expected to refuse a part that has
    // one.
    QTest::newRow("DOCTYPE") << "<!DOCTYPE worksheet>" + body << false << false;
    QTest::newRow("bad cell reference") << sheet("<row r=\"1\"><c r=\"A0\"><v>1</v></c></row>") << false << false;
    QTest::newRow("shared-string index out of range") << sheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>3</v></c></row>") << false << false;
    // C2 comes twice and row 2 is opened again after row 1, and one cell has no reference at all.
    // Both paths must place the cells alike and settle the repeat the same way.
    QTest::newRow("cells out of order and repeated")
        << sheet("<row r=\"2\"><c r=\"C2\"><v>1</v></c><c r=\"A2\"><v>2</v></c></row><row r=\"1\"><c><v>3</v></c></row>"
                 "<row r=\"2\"><c r=\"C2\"><v>4</v></c></row>")
        << true << true;
}

void TestSheetParsers::pathsAgree()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, valid);
    QFETCH(bool, scanned);

    const Outcome expat = viaExpat(xml);
    QVERIFY2(expat.ok == valid, qPrintable(expat.error));
    // One byte at a time cuts every tag, reference and multi-byte character apart; expat has to
    // give the same cells.
    QCOMPARE(viaExpat(xml, 1).cells, expat.cells);

    const Outcome fast = viaFast(xml);
    QCOMPARE(fast.ok, scanned);
    if (fast.ok)
        QCOMPARE(fast.cells, expat.cells);
    // Where the input is cut must not change what the scanner does.
    for (size_t chunk : {size_t(1), size_t(2), size_t(3), size_t(7), size_t(64), size_t(4096)}) {
        // The small sizes cut inside names, references and UTF-8 sequences, the larger ones less
        // often. For declined input both lists are empty, so the check of ok is what counts there.
        const Outcome piecewise = viaFast(xml, chunk);
        QVERIFY2(piecewise.ok == fast.ok, qPrintable(QStringLiteral("chunk %1").arg(chunk)));
        QCOMPARE(piecewise.cells, fast.cells);
    }
}

void TestSheetParsers::pathsAgreeOnSavedWorkbooks_data()
{
    QTest::addColumn<QString>("file");

    // Static, because the rows only carry paths: the files must still exist when the test function
    // runs, after this function has returned.
    static QTemporaryDir dir;
    const QString fixtures = QStringLiteral(HBA1C_TEST_DATA_DIR "/fixtures/");
    QTest::newRow("LibreOffice Calc, formulas") << fixtures + "libreoffice-formulas.xlsx";
    QTest::newRow("LibreOffice Calc, from CSV") << fixtures + "libreoffice-plain.xlsx";
    QTest::newRow("openpyxl") << fixtures + "openpyxl-patients.xlsx";

    // In constant memory mode libxlsxwriter writes texts inline instead of as shared strings, so
    // the two workbooks cover both forms.
    for (bool constantMemory : {false, true}) {
        const QString path = dir.filePath(constantMemory ? "constant.xlsx" : "normal.xlsx");
        lxw_workbook_options options = {};
        options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
        lxw_workbook *book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
        lxw_worksheet *ws = workbook_add_worksheet(book, "Patients");
        worksheet_write_string(ws, 0, 0, "ID", nullptr);
        // Created anew with the same seed for each workbook, so both hold the same numbers.
        QRandomGenerator random(7);
        for (lxw_row_t r = 1; r < 400; ++r) {
            worksheet_write_string(ws, r, 0, QByteArray("P-" + QByteArray::number(r) + " ñ & <x>").constData(), nullptr);
            for (lxw_col_t c = 1; c < 25; ++c)
                worksheet_write_number(ws, r, c, 30 + random.bounded(90.0), nullptr);
            // The file holds the formula and the given result side by side. The 4.5 does not match
            // the formula, so a value computed from it could not pass for the stored one.
            worksheet_write_formula_num(ws, r, 25, "=B2*2", nullptr, 4.5);
            worksheet_write_boolean(ws, r, 26, int(r % 2), nullptr);
            worksheet_write_number(ws, r, 27, std::nan(""), nullptr);
        }
        // Closing is what writes the file and frees the workbook, so the path is of use only after
        // this.
        if (workbook_close(book) != LXW_NO_ERROR)
            qFatal("libxlsxwriter could not write %s", qPrintable(path));
        QTest::newRow(constantMemory ? "libxlsxwriter, constant memory" : "libxlsxwriter") << path;
    }
}

// The files that spreadsheet programs write are the scanner's plain subset: reading them must
// not fall back to expat, and must give what expat gives.
void TestSheetParsers::pathsAgreeOnSavedWorkbooks()
{
    QFETCH(QString, file);

    const QVector<QByteArray> parts = worksheetParts(file);
    // The sheets refer to strings by index, so each run needs this file's own pool; the three
    // strings of sharedPool() would make most real indexes invalid.
    const StringPool shared = savedSharedStrings(file);
    QVERIFY(!parts.isEmpty());
    for (const QByteArray &xml : parts) {
        const Outcome expat = viaExpat(xml, std::numeric_limits<size_t>::max(), shared);
        QVERIFY2(expat.ok, qPrintable(expat.error));
        // Without this, two parsers that both find nothing would count as agreeing.
        QVERIFY(!expat.cells.isEmpty());
        const Outcome fast = viaFast(xml, std::numeric_limits<size_t>::max(), shared);
        QVERIFY(fast.ok);
        QCOMPARE(fast.cells, expat.cells);
        QCOMPARE(viaFast(xml, 1000, shared).cells, expat.cells);
    }
}

// A small fuzzer with a fixed seed: any mutation of a sheet that the scanner accepts, expat must
// read the same way.
void TestSheetParsers::pathsAgreeOnMutatedSheets()
{
    // The seed holds the forms that the parsers treat differently: shared, inline, rich and
    // phonetic text, a boolean, an error, a formula, cells without references and a prefixed
    // namespace. Mutations thus start close to each of these branches.
    const QByteArray seedXml = sheet(
        "<row r=\"1\" spans=\"1:4\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>5.35E1</v></c>"
        "<c r=\"C1\" t=\"inlineStr\"><is><r><t>a&amp;b</t></r><rPh><t>z</t></rPh></is></c>"
        "<c r=\"D1\" t=\"b\"><v>1</v></c></row><row><c><f>A1</f><v>2</v></c><c t=\"str\"><v>Nov\xC3\xA1k</v></c>"
        "<c t=\"e\"><v>#N/A</v></c></row><x:row xmlns:x=\"" + kMain + "\" r=\"9\"><x:c><x:v>9</x:v></x:c></x:row>");
    static const char markup[] = "<>/=\"'&;#x:!?[]- \r\n\t\0\xC3\xA1\xEF\xBF\xBE";
    // The explicit length keeps the NUL in the middle of markup, where a plain conversion would
    // stop, and the - 1 drops the one that ends the literal.
    const QByteArray alphabet = QByteArray(markup, sizeof markup - 1) + "acrtv0159ABZ";
    QRandomGenerator random(20261218);
    for (int round = 0; round < 4000; ++round) {
        QByteArray xml = seedXml;
        // One to three edits, each removing at most 4 bytes, take away 12 at most, so the XML
        // cannot become empty and the random position stays valid.
        const int edits = 1 + int(random.bounded(3));
        for (int e = 0; e < edits; ++e) {
            const int at = int(random.bounded(xml.size()));
            const char byte = alphabet[int(random.bounded(alphabet.size()))];
            switch (random.bounded(3)) {
            case 0:
                xml[at] = byte;
                break;
            case 1:
                xml.insert(at, byte);
                break;
            default:
                xml.remove(at, 1 + int(random.bounded(4)));
                break;
            }
        }
        // From 1 to 40 bytes; the 1 + keeps out an empty chunk.
        const size_t chunk = 1 + random.bounded(40);
        const QString problem = disagreement(xml, chunk);
        // Percent-encoding makes control bytes visible in the message. It goes into the same arg()
        // call as the problem text, so that its % signs are not taken for place markers.
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("round %1 (chunk %2): %3\n%4")
                                                   .arg(round)
                                                   .arg(chunk)
                                                   .arg(problem, QString::fromUtf8(xml.toPercentEncoding("<>/=\"' :!?-")))));
    }
}

namespace {

// Refuses the element named "stop" and records every call it gets.
class RefusingHandler final : public XmlHandler
{
public:
    QStringList calls;
    bool startElement(XmlNamespace, std::string_view name, const XmlAttribute *, int) override
    {
        calls << "start " + QString::fromUtf8(name.data(), int(name.size()));
        if (name == "stop") {
            // The parser passes this text on as its own error, which the test checks for expat.
            error = "refused";
            return false;
        }
        return true;
    }
    bool endElement() override
    {
        calls << "end";
        return true;
    }
    // Text is accepted but not recorded, so the expected lists hold only the starts and ends of
    // elements.
    bool characters(std::string_view) override { return true; }
};

} // namespace

void TestSheetParsers::stopsAtTheFirstRefusal_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QStringList>("calls");

    // Neither the end of stop nor anything of b may follow "start stop".
    QTest::newRow("empty element refused") << QByteArray("<a><stop/><b/></a>") << QStringList{"start a", "start stop"};
    QTest::newRow("empty root refused") << QByteArray("<stop/>") << QStringList{"start stop"};
    QTest::newRow("element refused") << QByteArray("<a><stop></stop></a>") << QStringList{"start a", "start stop"};
}

// After a handler refuses, neither parser calls it again (expat would still report the end of
// an empty element).
void TestSheetParsers::stopsAtTheFirstRefusal()
{
    QFETCH(QByteArray, xml);
    QFETCH(QStringList, calls);

    RefusingHandler viaExpat;
    MemorySource source(xml.constData(), size_t(xml.size()));
    QString error;
    QVERIFY(!parseXmlExpat(source, viaExpat, &error));
    QCOMPARE(error, QString("refused"));
    QCOMPARE(viaExpat.calls, calls);

    RefusingHandler viaFast;
    // A source is used up by reading, so the second parser gets a new one over the same bytes.
    MemorySource again(xml.constData(), size_t(xml.size()));
    // For the scanner, a handler's refusal comes back as Unsupported and not as a separate kind of
    // failure.
    QCOMPARE(scanXmlFast(again, viaFast, &error), FastScanResult::Unsupported);
    QCOMPARE(viaFast.calls, calls);
}

// Every number must read as the double that a correctly rounding parser gives for its text,
// whatever the form writers give it.
void TestSheetParsers::readsNumbersExactly()
{
    QRandomGenerator random(53);
    // Limits of exact conversion: 9007199254740993 is 2^53 + 1, which no double holds, so it
    // rounds to ...992. 1e22 is the last power of ten that a double holds exactly and 1e23 the
    // first that needs rounding. The two long exponent forms are the smallest and the largest
    // positive double, and the runs of zeros add digits without adding precision.
    QByteArrayList texts{"0", "-0", "1", "9007199254740992", "9007199254740993", "12345678901234567890", "0.1",
                         "0.30000000000000004", "1e22", "1e23", "1E-22", "1e-23", "123456789.123456789",
                         "4.9406564584124654E-324", "1.7976931348623157E+308", "00000000000000000000001",
                         "0.0000000000000000000001", "1.5E+2", "-2.5e-3", "99999999", "100000000", "0.12345678",
                         "12345678.87654321"};
    for (int i = 0; i < 20000; ++i) {
        // The exponent lies between -12 and 12, so the values range from tiny fractions to about a
        // million million.
        const double magnitude = std::pow(10.0, random.bounded(24.0) - 12.0);
        const double value = (random.bounded(2) ? -1 : 1) * random.generateDouble() * magnitude;
        // The index i % 6 walks through these six, so a new format needs the 6 changed as well.
        // The short forms lose digits on purpose, and %.0f can turn a small negative value into
        // -0.
        const char *formats[] = {"%.17g", "%.16G", "%.15g", "%.3f", "%.0f", "%.10e"};
        char text[64];
        std::snprintf(text, sizeof text, formats[i % 6], value);
        texts << text;
    }
    QByteArray rows;
    for (int i = 0; i < texts.size(); ++i)
        rows += "<row r=\"" + QByteArray::number(i + 1) + "\"><c r=\"A" + QByteArray::number(i + 1) + "\"><v>" + texts[i]
            + "</v></c></row>";
    const QByteArray xml = sheet(rows);

    for (const bool fast : {true, false}) {
        StringPool strings;
        CellStore cells;
        QString error;
        MemorySource source(xml.constData(), size_t(xml.size()));
        const bool ok = fast ? parseSheetXmlFast(source, &strings, 0, &cells, &error) == FastScanResult::Done
                             : parseSheetXmlExpat(source, &strings, 0, &cells, &error);
        QVERIFY2(ok, qPrintable(error));
        for (int i = 0; i < texts.size(); ++i) {
            // The text at index i was written to row i + 1, column A, which the store counts as
            // column 1.
            const quint64 *cell = cells.find(i + 1, 1);
            QVERIFY(cell && cell::isNumber(*cell));
            // Taken from the written text and not from the value it was printed from, since forms
            // such as %.3f have dropped digits.
            const double expected = std::strtod(texts[i].constData(), nullptr);
            // 0 and -0 compare equal, so the sign bit is checked on its own; "-0" must keep its
            // sign.
            QVERIFY2(cell::number(*cell) == expected && std::signbit(cell::number(*cell)) == std::signbit(expected),
                     qPrintable(QStringLiteral("%1 read as %2").arg(QString(texts[i])).arg(cell::number(*cell), 0, 'g', 17)));
        }
    }
}

void TestSheetParsers::sharedStringPathsAgreeOnMutations()
{
    // Covers plain, rich and phonetic text and an escaped underscore; each round changes or
    // inserts a single byte in this XML.
    const QByteArray seedXml = package::sharedStrings(
        {"<t>P-1</t>", "<r><rPr><b/></rPr><t>a&amp;b</t></r><r><t xml:space=\"preserve\"> c</t></r>",
         "<t>\xE6\x9D\xB1</t><rPh sb=\"0\" eb=\"1\"><t>x</t></rPh>", "<t>_x005F_x0041_</t>"});
    static const char markup[] = "<>/=\"'&;#x:!?[]- \r\n\t\0\xC3\xA1";
    const QByteArray alphabet = QByteArray(markup, sizeof markup - 1) + "sirtP0";
    QRandomGenerator random(4);
    auto read = [](const QByteArray &xml, size_t chunk, bool fast, bool *ok) {
        StringPool pool;
        QString error;
        MemorySource source(xml.constData(), size_t(xml.size()), chunk);
        *ok = fast ? parseSharedStringsXmlFast(source, &pool, &error) == FastScanResult::Done
                   : parseSharedStringsXml(source, &pool, &error);
        QStringList strings;
        // A failed parse may have left strings in the pool; testing *ok here returns an empty list
        // for it.
        for (quint32 i = 0; *ok && i < pool.size(); ++i)
            strings << pool.at(i);
        return strings;
    };
    for (int round = 0; round < 3000; ++round) {
        QByteArray xml = seedXml;
        const int at = int(random.bounded(xml.size()));
        const char byte = alphabet[int(random.bounded(alphabet.size()))];
        if (random.bounded(2))
            xml[at] = byte;
        else
            xml.insert(at, byte);
        bool fastOk = false;
        bool expatOk = false;
        const QStringList fast = read(xml, 1 + random.bounded(30), true, &fastOk);
        const QStringList expat = read(xml, xml.size(), false, &expatOk);
        // Checked in one direction only, as for sheets: XML that only expat accepts is simply left
        // to expat.
        if (fastOk) {
            QVERIFY2(expatOk, qPrintable(QString::fromUtf8(xml)));
            QCOMPARE(fast, expat);
        }
    }
}

void TestSheetParsers::fallsBackToExpat()
{
    const QByteArray plain = sheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
    const QByteArray commented = sheet("<!-- c --><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c></row>");
    // The flag says whether the scanner can do the part alone; the comment in the second sheet
    // makes it decline.
    for (const auto &item : {std::make_pair(plain, true), std::make_pair(commented, false)}) {
        StringPool strings = sharedPool();
        CellStore cells;
        QString error;
        bool fast = false;
        int opened = 0;
        // Each call gives a source that starts at the first byte, which the second parser needs
        // after the scanner has used up the first source.
        const SourceOpener open = [&](QString *) {
            ++opened;
            return std::make_unique<MemorySource>(item.first.constData(), size_t(item.first.size()));
        };
        QVERIFY2(parseSheetXml(open, &strings, &cells, &error, &fast), qPrintable(error));
        QCOMPARE(fast, item.second);
        // One opening when the scanner finishes, a second one when expat has to start over.
        QCOMPARE(opened, item.second ? 1 : 2);
        // Inline texts the scanner added before it gave up are not kept twice.
        QCOMPARE(strings.size(), item.second ? 3u : 4u);
        // The strings now are the three of sharedPool() plus, for the commented sheet, its single
        // inline x. Comparing dumps and not raw values leaves the pools' numbering out of it.
        QCOMPARE(dump(cells, strings), viaExpat(item.first).cells);
    }
}

void TestSheetParsers::readsSharedStrings_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QStringList>("strings");
    // A fragment that the error message must contain; an empty one means that the part has to be
    // read successfully.
    QTest::addColumn<QString>("error");

    using package::sharedStrings;
    // Runs of rich text are joined, so b and c give one string, and the phonetic e is left out.
    // The empty <t/> still gives a string, since dropping it would shift the indexes of those
    // after it.
    QTest::newRow("plain, rich and phonetic")
        << sharedStrings({"<t>a</t>", "<r><t>b</t></r><r><rPr/><t>c</t></r>", "<t>d</t><rPh><t>e</t></rPh>", "<t/>"})
        << QStringList{"a", "bc", "d", ""} << "";
    // _x005F_ stands for an underscore, so the first text becomes _x0041_. That result must not be
    // decoded again, which would give A.
    QTest::newRow("escapes") << sharedStrings({"<t>_x005F_x0041_</t>", "<t>_x000D__x000A_</t>"})
                             << QStringList{"_x0041_", "\r\n"} << "";
    QTest::newRow("entities and line feeds") << sharedStrings({"<t>a&amp;b\nc</t>", "<t xml:space=\"preserve\"> x </t>"})
                                             << QStringList{"a&b\nc", " x "} << "";
    // Both attributes claim 2^32 - 1 strings while there is one; reserving room by them would ask
    // for an absurd amount of memory.
    QTest::newRow("count attributes are not trusted")
        << QByteArray("<sst xmlns=\"" + kMain + "\" count=\"4294967295\" uniqueCount=\"4294967295\"><si><t>a</t></si></sst>")
        << QStringList{"a"} << "";
    QTest::newRow("not a shared strings part") << QByteArray("<worksheet xmlns=\"" + kMain + "\"/>") << QStringList{}
                                               << "not a shared strings part";
    // 5 << 20 is 5 MiB, just one step past the limit that the message names.
    QTest::newRow("string past 4 MB") << sharedStrings({"<t>" + QByteArray(5 << 20, 'x') + "</t>"}) << QStringList{}
                                      << "longer than 4 MB";
}

void TestSheetParsers::readsSharedStrings()
{
    QFETCH(QByteArray, xml);
    QFETCH(QStringList, strings);
    QFETCH(QString, error);

    for (const bool fast : {false, true}) {
        StringPool pool;
        QString why;
        bool scanned = false;
        const SourceOpener open = [&](QString *) { return std::make_unique<MemorySource>(xml.constData(), size_t(xml.size()), 5); };
        // The true branch goes through the entry point that tries the scanner first and reports
        // through scanned whether it was enough; the other calls expat directly. Both read pieces
        // of 5 bytes.
        const bool ok = fast ? parseSharedStrings(open, &pool, &why, &scanned) : [&] {
            MemorySource source(xml.constData(), size_t(xml.size()), 5);
            return parseSharedStringsXml(source, &pool, &why);
        }();
        // ok must be true exactly when no error is expected, so an unexpected success fails here
        // too.
        QCOMPARE(ok, error.isEmpty());
        if (!ok) {
            QVERIFY2(why.contains(error), qPrintable(why));
            continue;
        }
        // Plain shared strings never need expat.
        QVERIFY(!fast || scanned);
        QStringList read;
        for (quint32 i = 0; i < pool.size(); ++i)
            read << pool.at(i);
        QCOMPARE(read, strings);
    }
}

void TestSheetParsers::poolDecodesUtf8_data()
{
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<QString>("text");

    // The parsers hand over valid UTF-8 only; the pool still never reads past a text nor writes
    // more units than it made room for, whatever the bytes.
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("ASCII") << QByteArray("P000123") << QStringLiteral("P000123");
    QTest::newRow("two, three and four bytes")
        << QByteArray("Nov\xC3\xA1k \xE6\x9D\xB1 \xF0\x9F\x98\x80!") << QString::fromUtf8("Nov\xC3\xA1k \xE6\x9D\xB1 \xF0\x9F\x98\x80!");
    QTest::newRow("only four-byte characters") << QByteArray("\xF0\x9F\x98\x80\xF0\x9F\x98\x81")
                                               << QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x81");
    QTest::newRow("a sequence cut short at the end") << QByteArray("ab\xE6\x9D") << QStringLiteral("ab\uFFFD");
    QTest::newRow("a stray continuation byte") << QByteArray("a\x80" "b") << QStringLiteral("a\uFFFDb");
    QTest::newRow("a lead byte without its continuation") << QByteArray("a\xC3(b") << QStringLiteral("a\uFFFD(b");
    QTest::newRow("an overlong form") << QByteArray("\xC0\x80x") << QStringLiteral("\uFFFD\uFFFDx");
    QTest::newRow("an encoded surrogate") << QByteArray("\xED\xA0\x80") << QStringLiteral("\uFFFD\uFFFD\uFFFD");
    QTest::newRow("an escape decoded") << QByteArray("a_x0041_\xC3\xA1") << QString::fromUtf8("aA\xC3\xA1");
}

void TestSheetParsers::poolDecodesUtf8()
{
    QFETCH(QByteArray, utf8);
    QFETCH(QString, text);

    StringPool pool;
    QVERIFY(pool.appendXmlString("before"));
    QVERIFY(pool.appendXmlString(std::string_view(utf8.constData(), size_t(utf8.size()))));
    QVERIFY(pool.appendXmlString("after"));
    QCOMPARE(pool.size(), 3u);
    QCOMPARE(pool.at(0), QStringLiteral("before"));
    QCOMPARE(pool.at(1), text);
    QCOMPARE(pool.at(2), QStringLiteral("after"));
}

QTEST_GUILESS_MAIN(TestSheetParsers)
#include "tst_sheetparsers.moc"
