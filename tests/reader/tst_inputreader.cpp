#include "inputreader.h"
#include "packagebuilder.h"

#include <QTemporaryDir>
#include <QtTest>

// The expected side of a table row. It has no idealKvadrant, because a freshly read record must
// carry -1 there; describe() fills that in.
struct Patient
{
    QString id;
    QVector<double> values;
};
using Patients = QVector<Patient>;
// Table columns pass through QMetaType, so addColumn and QFETCH need both types declared here, at
// global scope.
Q_DECLARE_METATYPE(Patients)
Q_DECLARE_METATYPE(package::Entries)

namespace {

// An invalid QVariant leaves its cell empty while the cells after it keep their columns, so {"P2",
// kEmpty, 50.0} puts 50 in C, not in B.
const QVariant kEmpty;

// Row 1 a header, then one row per list of cells from column A.
QByteArray rows(const QVector<QVariantList> &data)
{
    QByteArray xml = package::row(1, {QString("ID"), QString("HbA1c")});
    // data[0] lands in sheet row 2, so the entry at index i is sheet row i + 2. Tests that name a
    // row or a cell such as A2 rely on this.
    for (int i = 0; i < data.size(); ++i)
        xml += package::row(i + 2, data[i]);
    return xml;
}

QString describe(const QVector<PatientRecord> &records)
{
    QStringList out;
    for (const PatientRecord &record : records) {
        QStringList values;
        // 17 significant digits tell any two different finite doubles apart, so comparing the
        // texts is as strict as comparing the numbers.
        for (double v : record.values)
            values << QString::number(v, 'g', 17);
        out << QStringLiteral("[%1] {%2} %3").arg(record.id, values.join(", ")).arg(record.idealKvadrant);
    }
    return out.join("; ");
}

QString describe(const Patients &patients)
{
    QVector<PatientRecord> records;
    // The -1 makes the expected text match a record whose idealKvadrant is not set yet: {"P1",
    // {50, 48}} becomes "[P1] {50, 48} -1".
    for (const Patient &patient : patients)
        records.append({patient.id, patient.values, -1});
    return describe(records);
}

} // namespace

class TestInputReader : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    // Numbers the files of all tests. A data function writes all its files before its first row
    // runs, so a reused name would overwrite a file that a row still needs.
    int files = 0;

    QString write(const QByteArray &sheetRows)
    {
        const QString path = dir.filePath(QStringLiteral("patients%1.xlsx").arg(++files));
        // QVERIFY expands to a bare return, which a function returning a QString cannot hold, so a
        // failed write ends the whole run through qFatal.
        if (!package::writeZip(path, package::workbook(package::worksheet(sheetRows))))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void readsPatients_data();
    void readsPatients();
    void readsSavedWorkbook_data();
    void readsSavedWorkbook();
    void readsTheSameThroughTheRowReaders();
    void readsManyPatientsAsTheRowReaders_data();
    void readsManyPatientsAsTheRowReaders();
    void numericIds_data();
    void numericIds();
    void namesTheSheetRead_data();
    void namesTheSheetRead();
    void failsWithoutChangingRecords_data();
    void failsWithoutChangingRecords();
    void reportsProgressAndCancels();
};

void TestInputReader::readsPatients_data()
{
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<Patients>("expected");

    // The empty cell is A5, so P5 in A6 is not reached, and the 9 beside the empty ID belongs to
    // nobody.
    QTest::newRow("list ends at the first blank ID, rows below ignored")
        << rows({{QString("P1"), 50.0}, {QString("P2"), 51.0}, {QString("P3"), 52.0}, {kEmpty, 9.0}, {QString("P5"), 53.0}})
        << Patients{{"P1", {50}}, {"P2", {51}}, {"P3", {52}}};
    QTest::newRow("IDs are kept untrimmed")
        << rows({{QString(" 17 "), 60.0}, {QString("\tP\t"), 61.0}}) << Patients{{" 17 ", {60}}, {"\tP\t", {61}}};
    QTest::newRow("an ID of blanks only ends the list")
        << rows({{QString("P1"), 50.0}, {QString("   "), 51.0}, {QString("P3"), 52.0}}) << Patients{{"P1", {50}}};
    QTest::newRow("numeric IDs read as the sheet shows them")
        << rows({{17.0, 50.0}, {17.5, 51.0}, {100000.0, 52.0}}) << Patients{{"17", {50}}, {"17.5", {51}}, {"100000", {52}}};
    // Qt 6's own text of a double takes the exponent form as soon as it is shorter (1e+05, 1e-04).
    QTest::newRow("other numeric IDs in exponent form only beyond five zeros or three after the point")
        << rows({{0.0001, 50.0}, {0.00001, 51.0}, {-100000.0, 52.0}, {1e6, 53.0}, {123456.5, 54.0},
                 {1.2e7, 55.0}, {1e16, 56.0}, {12345e6, 57.0}, {0.1 + 0.2, 58.0}, {-0.0, 59.0}})
        << Patients{{"0.0001", {50}}, {"1e-05", {51}}, {"-100000", {52}}, {"1000000", {53}}, {"123456.5", {54}},
                    {"12000000", {55}}, {"1e+16", {56}}, {"12345000000", {57}},
                    {"0.30000000000000004", {58}}, {"0", {59}}};
    // P2 has 50 in column C, but its series already ends at the empty B cell.
    QTest::newRow("an empty B cell gives an empty series") << rows({{QString("P1")}, {QString("P2"), kEmpty, 50.0}})
                                                           << Patients{{"P1", {}}, {"P2", {}}};
    QTest::newRow("series ends at 0") << rows({{QString("P1"), 50.0, 48.0, 0.0, 52.0}}) << Patients{{"P1", {50, 48}}};
    QTest::newRow("series ends at an empty cell") << rows({{QString("P1"), 50.0, kEmpty, 52.0}}) << Patients{{"P1", {50}}};
    QTest::newRow("series ends at text") << rows({{QString("P1"), 50.0, QString("high"), 52.0}}) << Patients{{"P1", {50}}};
    // Unlike an ID, a value may have blanks around it. The decimal comma in "1,5" makes it plain
    // text, which ends the series before the 60.
    QTest::newRow("text holding a decimal number counts as that number")
        << rows({{QString("P1"), QString("53.5"), QString(" 48 "), QString("1,5"), 60.0}}) << Patients{{"P1", {53.5, 48}}};
    // 1e999 is written like a number but overflows a double to infinity, so it must end the series
    // just as "inf" does.
    QTest::newRow("texts nan and inf end the series")
        << rows({{QString("P1"), 50.0, QString("nan"), 52.0}, {QString("P2"), 50.0, QString("inf")},
                 {QString("P3"), 50.0, QString("1e999")}})
        << Patients{{"P1", {50}}, {"P2", {50}}, {"P3", {50}}};
    // Zero ends a series only when it is exactly zero: 1e-9 must not be taken for it by some
    // tolerance.
    QTest::newRow("negative and tiny values are values") << rows({{QString("P1"), -3.0, 1e-9}})
                                                         << Patients{{"P1", {-3, 1e-9}}};
    QTest::newRow("the same ID twice gives two patients") << rows({{QString("P1"), 50.0}, {QString("P1"), 60.0}})
                                                          << Patients{{"P1", {50}}, {"P1", {60}}};
    QVariantList longRow{QString("P1")};
    QVector<double> longSeries;
    // The values run from 30 to 119 and so never hit the 0 that would end the series early; all
    // 1150 must come back.
    for (int i = 0; i < 1150; ++i) {
        longRow << 30.0 + i % 90;
        longSeries << 30.0 + i % 90;
    }
    QTest::newRow("a series longer than the first working buffer") << rows({longRow}) << Patients{{"P1", longSeries}};
}

void TestInputReader::readsPatients()
{
    QFETCH(QByteArray, sheet);
    QFETCH(Patients, expected);

    // The record already there must be gone afterwards: a successful read replaces the list and
    // does not append to it.
    QVector<PatientRecord> records{{"old", {1, 2}, 3}};
    QString message;
    QVERIFY2(readPatients(write(sheet), &records, &message), qPrintable(message));
    QCOMPARE(describe(records), describe(expected));
}

void TestInputReader::readsSavedWorkbook_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Patients>("expected");

    // Repeats the formula of the saved sheet; 7.0 percent gives (7.0 - 2.15) * 10.929 = 53.00565.
    auto mmol = [](double percent) { return (percent - 2.15) * 10.929; };
    QTest::newRow("LibreOffice Calc, values computed from percent by formulas")
        << "libreoffice-formulas.xlsx"
        << Patients{{"A", {mmol(7.0), mmol(6.5), mmol(8.1)}}, {"B", {mmol(5.9), mmol(6.2)}}, {"C", {mmol(9.4)}}};
    QTest::newRow("LibreOffice Calc, saved from CSV")
        << "libreoffice-plain.xlsx" << Patients{{"Novák", {53, 48.5, 61}}, {"P-2", {70}}, {"3", {44}}};
    QTest::newRow("openpyxl, data on the second sheet")
        << "openpyxl-patients.xlsx"
        << Patients{{"P-001", {53, 48.5, 61, 57}}, {" 17 ", {70, 15}}, {"1002", {44}}, {"P-003", {50, 52}}, {"P-001", {39}}};
}

void TestInputReader::readsSavedWorkbook()
{
    QFETCH(QString, file);
    QFETCH(Patients, expected);

    QVector<PatientRecord> records;
    QString message;
    QVERIFY2(readPatients(QStringLiteral(HBA1C_TEST_DATA_DIR "/fixtures/") + file, &records, &message), qPrintable(message));
    // The sizes must match before the loop, which indexes expected with positions taken from
    // records. QCOMPARE leaves the function when they differ.
    QCOMPARE(records.size(), expected.size());
    for (int i = 0; i < records.size(); ++i) {
        QCOMPARE(records[i].id, expected[i].id);
        QCOMPARE(records[i].idealKvadrant, -1);
        QCOMPARE(records[i].values.size(), expected[i].values.size());
        // The program that saved the file computed these values itself, so the last bits may
        // differ from mmol(). qFuzzyCompare is no use around 0, but a 0 ends a series and cannot
        // be among the values.
        for (int v = 0; v < records[i].values.size(); ++v)
            QVERIFY2(qFuzzyCompare(records[i].values[v], expected[i].values[v]), qPrintable(describe(records)));
    }
}

void TestInputReader::readsTheSameThroughTheRowReaders()
{
    // The row readers count differently: readPatientId takes a sheet row, so the first patient is
    // 2, while readPatientValues takes a patient index from 0. Row 4 has a value but no ID, so it
    // is not counted and its ID reads as an empty string.
    const xlsx::Document document(write(rows({{QString(" A "), 50.0, 51.0}, {QString("B")}, {kEmpty, 1.0}})));
    QVERIFY2(document.isLoaded(), qPrintable(document.errorString()));
    QCOMPARE(countPatients(document), 2);
    QCOMPARE(readPatientId(document, 2), QString(" A "));
    QCOMPARE(readPatientValues(document, 0), (QVector<double>{50, 51}));
    QCOMPARE(readPatientValues(document, 1), QVector<double>());
    QCOMPARE(readPatientId(document, 4), QString());
}

void TestInputReader::readsManyPatientsAsTheRowReaders_data()
{
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<int>("blankAt");
    QTest::addColumn<bool>("descending");

    // Many patients are read on several threads in blocks of rows; each row must come out as the
    // row readers give it, in order, and the list must still end at the first blank ID.
    QTest::newRow("no blank ID, the last block short") << 40321 << 0 << false;
    QTest::newRow("a blank ID deep in the sheet, rows below ignored") << 52000 << 30001 << false;
    QTest::newRow("a blank ID right after the rows searched first") << 30000 << 16386 << false;
    QTest::newRow("a blank ID right before them") << 30000 << 16385 << false;
    QTest::newRow("a blank ID at the start of a later block") << 30000 << 2 + 16384 + 3 * 1024 << false;
    QTest::newRow("rows written last to first") << 20500 << 0 << true;
}

void TestInputReader::readsManyPatientsAsTheRowReaders()
{
    QFETCH(int, rowCount);
    QFETCH(int, blankAt);
    QFETCH(bool, descending);

    // Every kind of cell the row readers tell apart: numeric and text IDs, IDs of blanks, text
    // that holds a number, series that end at 0, at text, at an empty cell or a boolean.
    QVector<QByteArray> sheetRows(rowCount);
    for (int i = 0; i < rowCount; ++i) {
        const int row = i + 2;
        QVariantList cells;
        if (row == blankAt)
            cells << (i % 2 ? QVariant(QString("  ")) : kEmpty);
        else if (i % 7 == 0)
            cells << double(20000000 + i);
        else
            cells << QString("P%1").arg(i);
        const int length = (i * 13) % 31;
        for (int v = 0; v < length; ++v) {
            if (v == 20 && i % 5 == 0)
                cells << 0.0;
            else if (v == 17 && i % 11 == 0)
                cells << QString("high");
            else if (v == 3 && i % 17 == 0)
                cells << kEmpty;
            else if (v % 9 == 4)
                cells << QString(" %1 ").arg(40 + v);
            else
                cells << 35.5 + (i + v) % 70;
        }
        sheetRows[i] = package::row(row, cells);
        if (i % 23 == 0)
            sheetRows[i].replace("</row>", "<c r=\"Z" + QByteArray::number(row) + "\" t=\"b\"><v>1</v></c></row>");
    }
    QByteArray xml = package::row(1, {QString("ID"), QString("HbA1c")});
    if (descending)
        std::reverse(sheetRows.begin(), sheetRows.end());
    for (const QByteArray &row : sheetRows)
        xml += row;
    const QString path = write(xml);

    QVector<PatientRecord> expected;
    {
        const xlsx::Document document(path);
        QVERIFY2(document.isLoaded(), qPrintable(document.errorString()));
        const qint32 count = countPatients(document);
        QCOMPARE(count, blankAt > 0 ? blankAt - 2 : rowCount);
        for (qint32 i = 0; i < count; ++i)
            expected.append({readPatientId(document, i + 2), readPatientValues(document, i), -1});
    }
    QVector<PatientRecord> records;
    QString message;
    QVERIFY2(readPatients(path, &records, &message), qPrintable(message));
    QCOMPARE(records.size(), expected.size());
    for (int i = 0; i < records.size(); ++i) {
        if (records[i].id != expected[i].id || records[i].values != expected[i].values || records[i].idealKvadrant != -1)
            QFAIL(qPrintable(QStringLiteral("patient %1: %2 against %3").arg(i).arg(describe({records[i]}), describe({expected[i]}))));
    }
}

void TestInputReader::numericIds_data()
{
    QTest::addColumn<double>("cell");
    QTest::addColumn<QString>("id");

    QTest::newRow("hospital number 20000000") << 20000000.0 << "20000000";
    QTest::newRow("one million") << 1000000.0 << "1000000";
    QTest::newRow("negative") << -15.0 << "-15";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("small whole number") << 17.0 << "17";
    QTest::newRow("twelve digits") << 123456789012.0 << "123456789012";
    // This is 2^53 - 1; above 2^53 neighbouring doubles are more than 1 apart.
    QTest::newRow("largest exact whole number") << 9007199254740991.0 << "9007199254740991";
    QTest::newRow("largest exact negative") << -9007199254740991.0 << "-9007199254740991";
    // Beyond the whole numbers that a double holds exactly, and for fractions, the text is the
    // number's shortest form, as for any other numeric cell.
    QTest::newRow("2^53") << 9007199254740992.0 << "9007199254740992";
    // The exact value ends in 6976, but 1152921504606847 followed by zeros is already enough to
    // read back as the same double.
    QTest::newRow("2^60") << 1152921504606846976.0 << "1152921504606847000";
    QTest::newRow("1e20") << 1e20 << "1e+20";
    QTest::newRow("-1e300") << -1e300 << "-1e+300";
    QTest::newRow("fraction") << 17.5 << "17.5";
    QTest::newRow("small fraction") << 0.1 << "0.1";
    QTest::newRow("large fraction") << 20000000.5 << "20000000.5";
    QTest::newRow("tiny number") << 1e-7 << "1e-07";
}

void TestInputReader::numericIds()
{
    QFETCH(double, cell);
    QFETCH(QString, id);

    const QString path = write(rows({{cell, 50.0}}));
    const xlsx::Document document(path);
    QVERIFY2(document.isLoaded(), qPrintable(document.errorString()));
    // The ID is read twice, through the row reader and through readPatients, so that both must
    // give a numeric cell the same text.
    QCOMPARE(readPatientId(document, 2), id);
    QVector<PatientRecord> records;
    QString message;
    QVERIFY2(readPatients(path, &records, &message), qPrintable(message));
    QCOMPARE(records.size(), 1);
    QCOMPARE(records[0].id, id);
}

void TestInputReader::namesTheSheetRead_data()
{
    QTest::addColumn<package::Entries>("entries");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("activeTab");
    QTest::addColumn<bool>("isActiveTab");

    // Only this sheet holds P1. A reader that picks the wrong sheet returns "elsewhere" and fails
    // on the ID as well as on the name.
    const QByteArray patients = package::worksheet(rows({{QString("P1"), 50.0}}));
    const QByteArray other = package::worksheet(rows({{QString("elsewhere"), 60.0}}));
    QTest::newRow("one sheet") << package::workbook(QVector<package::Sheet>{{"Sheet1", patients}})
                               << "Sheet1" << "Sheet1" << true;
    QTest::newRow("second sheet active")
        << package::workbook({{"Notes", other}, {"Patients", patients}}, {}, 1) << "Patients"
        << "Patients" << true;
    // Tabs are counted from 0, so 9 points past both sheets; the first sheet is then read and
    // reported as the active one.
    QTest::newRow("active tab out of range")
        << package::workbook({{"Patients", patients}, {"Notes", other}}, {}, 9) << "Patients"
        << "Patients" << true;
    // A chart sheet has no cells, so the data comes from another sheet. This is the one row where
    // the active tab and the sheet read differ.
    QTest::newRow("chart sheet active") << package::chartFirstWorkbook(patients) << "Data"
                                        << "Chart1" << false;
}

void TestInputReader::namesTheSheetRead()
{
    QFETCH(package::Entries, entries);
    QFETCH(QString, sheet);
    QFETCH(QString, activeTab);
    QFETCH(bool, isActiveTab);

    const QString path = dir.filePath(QStringLiteral("sheets%1.xlsx").arg(++files));
    QVERIFY(package::writeZip(path, entries));
    QVector<PatientRecord> records;
    QString message;
    // Each field starts with a value that the row does not expect, so a field that readPatients
    // forgets to set shows up below.
    InputSheet read{"untouched", "untouched", !isActiveTab};
    QVERIFY2(readPatients(path, &records, &message, {}, &read), qPrintable(message));
    QCOMPARE(records.size(), 1);
    QCOMPARE(records[0].id, QStringLiteral("P1"));
    QCOMPARE(read.name, sheet);
    QCOMPARE(read.activeTab, activeTab);
    QCOMPARE(read.isActiveTab, isActiveTab);

    // A file that fails says nothing of a sheet.
    InputSheet kept{"kept", "kept", false};
    QVERIFY(!readPatients(dir.filePath("missing.xlsx"), &records, &message, {}, &kept));
    QCOMPARE(kept.name, QStringLiteral("kept"));
}

void TestInputReader::failsWithoutChangingRecords_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("saying");

    // Writes the bytes as they are, without a zip package around them. The QFile closes, and so
    // flushes, when the lambda returns, before a test opens the path.
    auto bytes = [&](const QByteArray &content) {
        const QString path = dir.filePath(QStringLiteral("bad%1.xlsx").arg(++files));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return path;
    };
    // Every failure here, whatever its cause, must also tell the user which layout is expected, so
    // these two fragments are added to each row.
    const QStringList layout{"column A from row 2", "column B"};
    QTest::newRow("A2 empty") << write(rows({{kEmpty, 50.0}, {QString("P2"), 51.0}}))
                              << QStringList{"holds no patients", "A2", "“Sheet1”"} + layout;
    QTest::newRow("only a header") << write(package::row(1, {QString("ID")})) << QStringList{"holds no patients"} + layout;
    QTest::newRow("A2 blank") << write(rows({{QString("  "), 50.0}})) << QStringList{"holds no patients"} + layout;
    QTest::newRow("not a workbook") << bytes("ID,HbA1c\nP1,53\n") << QStringList{"Cannot open", "text file"} + layout;
    QTest::newRow("old .xls") << bytes(QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(100, '\0'))
                              << QStringList{"Cannot open", ".xls"} + layout;
    QTest::newRow("missing file") << dir.filePath("missing.xlsx") << QStringList{"Cannot open", "does not exist"} + layout;
}

void TestInputReader::failsWithoutChangingRecords()
{
    QFETCH(QString, file);
    QFETCH(QStringList, saying);

    // All three fields differ from what a new record would hold, so a partial change by the failed
    // read shows in the text.
    QVector<PatientRecord> records{{"kept", {50, 51}, 2}};
    QString message;
    QVERIFY(!readPatients(file, &records, &message));
    QCOMPARE(describe(records), QString("[kept] {50, 51} 2"));
    QVERIFY2(message.contains(QFileInfo(file).fileName()), qPrintable(message));
    for (const QString &part : saying)
        QVERIFY2(message.contains(part), qPrintable(message));
}

void TestInputReader::reportsProgressAndCancels()
{
    QVector<QVariantList> data;
    for (int i = 0; i < 20000; ++i)
        data.append({QString("P%1").arg(i), 40.0 + i % 60, 55.5});
    const QString path = write(rows(data));

    QVector<int> seen;
    QVector<PatientRecord> records;
    QString message;
    QVERIFY2(readPatients(path, &records, &message, [&](int percent) {
                 seen.append(percent);
                 return true;
             }),
             qPrintable(message));
    QCOMPARE(records.size(), 20000);
    // Equal neighbours pass, so a percentage may be reported twice, but it must not go back. The
    // last report has to be exactly 100.
    QVERIFY(std::is_sorted(seen.cbegin(), seen.cend()));
    QVERIFY(seen.first() >= 0);
    QCOMPARE(seen.last(), 100);

    // Cancelled while loading the sheet, and while reading the patients.
    for (int stopAt : {0, 95}) {
        QVector<PatientRecord> kept{{"kept", {50}, -1}};
        // The callback's false means stop. With 0 the very first report cancels; with 95 the
        // reports up to 94 go through and the first one from 95 on cancels.
        QVERIFY(!readPatients(path, &kept, &message, [&](int percent) { return percent < stopAt; }));
        QCOMPARE(describe(kept), QString("[kept] {50} -1"));
        QVERIFY2(message.contains("cancelled") && message.contains(QFileInfo(path).fileName()), qPrintable(message));
    }
}

// Runs without a GUI application. The moc file has to be included below because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestInputReader)
#include "tst_inputreader.moc"
