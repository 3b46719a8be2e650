// Long-form workbooks: which cells show dates (the styles' number formats, the 1904 date system),
// the rows as the lines of an export, and the wide form left as it is.
#include "cellformats.h"
#include "detection.h"
#include "document.h"
#include "importer.h"
#include "inputreader.h"
#include "longworkbook.h"

#include "../reader/packagebuilder.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// The macro has to expand to a string literal, since it is joined with the suffix at compile time.
QString fixture(const char *name) { return QStringLiteral(HBA1C_TEST_DATA_DIR "/fixtures/") + QLatin1String(name); }

// Flattens the records into one line, "id:date=value,date=value" with " | " between patients, so
// that a single comparison covers IDs, dates, values and their order. One reading of 68.30625 on 1
// May 2026 comes out as "P-02:2026-05-01=68.30625".
QString describe(const QVector<PatientRecord> &records)
{
    QStringList patients;
    for (const PatientRecord &record : records) {
        QStringList values;
        // The values decide how many readings are printed. Past the end of a shorter date list,
        // dates.value(i) gives an invalid date, which prints as nothing before the equals sign.
        // Ten significant digits keep a converted value such as 58.47015 whole and drop the
        // rounding noise behind it.
        for (int i = 0; i < record.values.size(); ++i)
            values.append(record.dates.value(i).toString(Qt::ISODate) + QLatin1Char('=')
                          + QString::number(record.values.at(i), 'g', 10));
        patients.append(record.id + QLatin1Char(':') + values.join(QLatin1Char(',')));
    }
    return patients.join(QLatin1String(" | "));
}

// Detects the layout from the rows, as the import dialog does, and reads the whole sheet.
labexport::ImportResult importWorkbook(const QString &fileName, labexport::ImportOptions *used = nullptr)
{
    QString error;
    const std::shared_ptr<xlsx::Document> document = openExportWorkbook(fileName, {}, &error);
    // A workbook that does not open gives a default result and leaves *used untouched.
    if (!document)
        return {};
    WorkbookLines sample(document);
    labexport::ImportOptions options;
    // The date system comes from the workbook, not from the rows, and is set before detection,
    // which works on the same options.
    options.date1904 = document->uses1904Dates();
    // A fixed day keeps the outcome independent of when the test runs.
    options.today = QDate(2026, 12, 18);
    labexport::detectLayout(labexport::readSample(sample, labexport::kSampleLines), false, &options, nullptr);
    // Copied after detection, so the caller sees the settings that the import below runs with.
    if (used)
        *used = options;
    // The import gets a reader of its own, not the one from which the sample has already taken
    // rows.
    WorkbookLines lines(document);
    return labexport::importLines(lines, options);
}

// numFmts is ready-made XML, so quotes inside a format code must come in as &quot;. xfFormats
// holds one number format ID per cell style, and the position in that list is the number that a
// cell's s attribute refers to.
QByteArray styles(const QByteArray &numFmts, const QByteArrayList &xfFormats)
{
    QByteArray xml = QByteArray("<?xml version=\"1.0\"?><styleSheet xmlns=\"") + package::kMain + "\">";
    if (!numFmts.isEmpty())
        xml += "<numFmts>" + numFmts + "</numFmts>";
    xml += "<cellXfs>";
    for (const QByteArray &id : xfFormats)
        xml += "<xf numFmtId=\"" + id + "\" fontId=\"0\"/>";
    return xml + "</cellXfs></styleSheet>";
}

// Adds both the styles part and the relationship that leads from the workbook to it; by its entry
// alone the part would not be linked to the workbook.
void addStyles(package::Entries *entries, const QByteArray &stylesXml)
{
    for (package::Entry &entry : *entries) {
        if (entry.name == QLatin1String("xl/_rels/workbook.xml.rels"))
            entry.data.replace("</Relationships>",
                               "<Relationship Id=\"rIdY\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                               "2006/relationships/styles\" Target=\"styles.xml\"/></Relationships>");
    }
    entries->append({QStringLiteral("xl/styles.xml"), stylesXml});
}

} // namespace

class TestExportWorkbook : public QObject
{
    Q_OBJECT

private slots:
    void dateFormatCodes_data();
    void dateFormatCodes();
    void dateCellsOfStyles();
    void readsLongWorkbooks_data();
    void readsLongWorkbooks();
    void longFormIsNotReadAsWide_data();
    void longFormIsNotReadAsWide();

private:
    // Holds the workbook that a test writes, and is removed together with the test object.
    QTemporaryDir m_folder;
};

void TestExportWorkbook::dateFormatCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("date");

    QTest::newRow("czech date") << "d.m.yyyy" << true;
    QTest::newRow("american date") << "mm/dd/yy" << true;
    QTest::newRow("date and time") << "yyyy-mm-dd hh:mm:ss" << true;
    QTest::newRow("time only") << "h:mm AM/PM" << true;
    // Brackets alone do not settle the matter: [h] counts hours and makes a time, while [Red] and
    // [<0] below leave a number.
    QTest::newRow("elapsed hours") << "[h]:mm" << true;
    QTest::newRow("locale prefix") << "[$-405]d\\.m\\.yyyy" << true;
    QTest::newRow("general") << "General" << false;
    QTest::newRow("decimals") << "0.0" << false;
    QTest::newRow("colour and condition") << "[Red][<0]0.00;0.00" << false;
    QTest::newRow("quoted text") << "0 \"days\"" << false;
    QTest::newRow("escaped letters") << "0\\ \\m\\m\\o\\l" << false;
    QTest::newRow("scientific") << "0.00E+00" << false;
    QTest::newRow("padding") << "_-* #,##0_-" << false;
}

void TestExportWorkbook::dateFormatCodes()
{
    QFETCH(QString, code);
    QFETCH(bool, date);
    QCOMPARE(xlsx::detail::isDateFormatCode(code.toStdString()), date);
}

// Styles 1 and 2 show dates (built-in 14, a custom code), 3 a number with text, 4 a built-in that
// a custom code redefines as a number; a text cell with a date style is text all the same.
void TestExportWorkbook::dateCellsOfStyles()
{
    // The second row and its cells carry no r attribute, so their positions must follow from their
    // order: row 2, columns 1 to 3. In the 1900 date system 46374 is 18 December 2026, and the .5
    // in B1 is noon.
    const QByteArray sheet = package::worksheet(
        "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>46374</v></c><c r=\"B1\" s=\"2\"><v>46374.5</v></c>"
        "<c r=\"C1\" s=\"3\"><v>46374</v></c><c r=\"D1\" s=\"4\"><v>46374</v></c>"
        "<c r=\"E1\" s=\"1\" t=\"inlineStr\"><is><t>46374</t></is></c><c r=\"F1\"><v>46374</v></c></row>"
        "<row><c s=\"1\"><v>1</v></c><c><v>2</v></c><c s=\"2\"><v>3</v></c></row>");
    package::Entries entries = package::workbook(sheet);
    // Style numbers are positions in the list of IDs: s="1" picks 22, s="2" picks 164, s="3" picks
    // 165 and s="4" picks 14, which the numFmt above turns into 0.00.
    addStyles(&entries, styles("<numFmt numFmtId=\"164\" formatCode=\"d.m.yyyy h:mm\"/>"
                               "<numFmt numFmtId=\"165\" formatCode=\"0 &quot;days&quot;\"/>"
                               "<numFmt numFmtId=\"14\" formatCode=\"0.00\"/>",
                               {"0", "22", "164", "165", "14"}));
    const QString path = m_folder.filePath(QStringLiteral("styles.xlsx"));
    QVERIFY(package::writeZip(path, entries));

    const xlsx::Document dated(path, {}, xlsx::Document::DateCells);
    QVERIFY2(dated.isLoaded(), qPrintable(dated.errorString()));
    // C1 drops out for its quoted "days", D1 for the redefined code, E1 for being text, and F1
    // because a cell without an s attribute has style 0, here the general format.
    const QList<bool> row1{dated.isDateCell(1, 1), dated.isDateCell(1, 2), dated.isDateCell(1, 3),
                           dated.isDateCell(1, 4), dated.isDateCell(1, 5), dated.isDateCell(1, 6)};
    QCOMPARE(row1, (QList<bool>{true, true, false, false, false, false}));
    QCOMPARE((QList<bool>{dated.isDateCell(2, 1), dated.isDateCell(2, 2), dated.isDateCell(2, 3)}),
             (QList<bool>{true, false, true}));
    QVERIFY(!dated.uses1904Dates());
    QCOMPARE(dated.lastRow(), 2);
    // F1 sets the last column; the second row ends at column 3.
    QCOMPARE(dated.lastColumn(), 6);
    QCOMPARE(dated.read(1, 1).toDouble(), 46374.0);

    // Without asking, the cells read the same and none is a date.
    const xlsx::Document plain(path);
    QVERIFY(plain.isLoaded());
    QVERIFY(!plain.isDateCell(1, 1));
    QCOMPARE(plain.read(1, 2).toDouble(), 46374.5);
}

void TestExportWorkbook::readsLongWorkbooks_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("date1904");
    QTest::addColumn<QString>("patients");
    QTest::addColumn<QList<qint64>>("leftOut");

    // 7.5 %, 7.1 %, 6.8 % and 8.4 % by the master equation.
    const QString openpyxl = QStringLiteral("P-01:2025-11-30=58.47015,2026-01-05=54.09855,2026-04-02=50.81985 | "
                                            "P-02:2026-05-01=68.30625");
    // The expected values fit 10.929 * (percent - 2.15): 7.5 gives 5.35 * 10.929 = 58.47015, and
    // 8.4 gives 6.25 * 10.929 = 68.30625.
    QTest::newRow("openpyxl, date cells and a date as text") << fixture("openpyxl-long.xlsx") << false << openpyxl
                                                             << QList<qint64>{4, 5};
    // The expected text is the same as for the file above. The two date systems lie 1462 days
    // apart, so a day number counted from the wrong start would move a date by about four years.
    QTest::newRow("openpyxl, 1904 date system") << fixture("openpyxl-long-1904.xlsx") << true << openpyxl
                                                << QList<qint64>{4, 5};
    // Both units occur here: 60 and 53.5 are round values, while 54.09855 is what 7.1 % converts
    // to.
    QTest::newRow("LibreOffice Calc from a Czech CSV, unit column")
        << fixture("libreoffice-long.xlsx") << false
        << QString::fromUtf8("Novák:2026-01-01=60,2026-02-03=53.5 | Dvořák:2026-05-05=54.09855") << QList<qint64>{5};
}

void TestExportWorkbook::readsLongWorkbooks()
{
    QFETCH(QString, file);
    QFETCH(bool, date1904);
    QFETCH(QString, patients);
    QFETCH(QList<qint64>, leftOut);

    labexport::ImportOptions options;
    const labexport::ImportResult result = importWorkbook(file, &options);
    QVERIFY(result.ok);
    QCOMPARE(options.date1904, date1904);
    QCOMPARE(options.header, true);
    QCOMPARE(describe(result.records), patients);
    // The report is compared by line number and in order, so a line left out without a report
    // fails as well as a wrong one.
    QList<qint64> lines;
    for (const labexport::ReportLine &line : result.report.lines)
        lines.append(line.line);
    QCOMPARE(lines, leftOut);
}

void TestExportWorkbook::longFormIsNotReadAsWide_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("longForm");

    QTest::newRow("openpyxl long") << fixture("openpyxl-long.xlsx") << true;
    QTest::newRow("LibreOffice long") << fixture("libreoffice-long.xlsx") << true;
    QTest::newRow("openpyxl wide") << QStringLiteral(HBA1C_TEST_DATA_DIR "/../reader/fixtures/openpyxl-patients.xlsx")
                                   << false;
    QTest::newRow("LibreOffice wide") << QStringLiteral(HBA1C_TEST_DATA_DIR "/../reader/fixtures/libreoffice-plain.xlsx")
                                      << false;
}

// The input reader refuses a long sheet with a message that points to the import, instead of
// taking each row for a patient with a series of day numbers.
void TestExportWorkbook::longFormIsNotReadAsWide()
{
    QFETCH(QString, file);
    QFETCH(bool, longForm);
    QVector<PatientRecord> records;
    QString message;
    InputSheet sheet;
    // A long sheet has to make the call return false and still fill in sheet.longForm, which the
    // next check reads after the refusal.
    QCOMPARE(readPatients(file, &records, &message, {}, &sheet), !longForm);
    QCOMPARE(sheet.longForm, longForm);
    if (longForm) {
        QVERIFY(records.isEmpty());
        QVERIFY2(message.contains(QLatin1String("Import laboratory export")), qPrintable(message));
    }
}

QTEST_GUILESS_MAIN(TestExportWorkbook)
#include "tst_exportworkbook.moc"
