// Lines into patients: grouping by ID, date order, units, duplicates, and the report of every line
// left out.
#include "importer.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

using namespace labexport;

namespace {

// A Czech laboratory's export as its system writes it (Windows-1250, semicolons, decimal commas,
// d.M.yyyy), with a title line above the table.
QByteArray czechExport()
{
    const QString text = QString::fromUtf8(
        "Export výsledků HbA1c;18.12.2026\n"      // 1
        "Rodné číslo;Datum odběru;Výsledek\n"     // 2
        "Řehoř;3.2.2026;53,5\n"                   // 3
        "Řehoř;1.1.2026;60\n"                     // 4
        "Šárka;5.5.2026;<20\n"                    // 5 censored
        "Šárka;5.5.2026;48,2\n"                   // 6
        "Šárka;5.5.2026;47,8\n"                   // 7 duplicate of 6
        "Řehoř;31.4.2026;55\n"                    // 8 no such day
        "Šárka;1.1.2027;44\n"                     // 9 future
        ";;\n"                                    // 10 blank
        "Šárka;2.3.2026;nelze\n"                  // 11 text
        "Tomáš;2.3.2026;41\n");                   // 12
    QByteArray bytes;
    for (QChar c : text) {
        // Despite its name this holds small letters too. Each letter stands at the same index as
        // its byte in codes; other characters are cut to their low byte, so they must be ASCII.
        static const QString upper = QString::fromUtf8("ýŘřŠšáčíéůěžÁ");
        static const QByteArray codes("\xFD\xD8\xF8\x8A\x9A\xE1\xE8\xED\xE9\xF9\xEC\x9E\xC1");
        const int index = int(upper.indexOf(c));
        bytes.append(index >= 0 ? codes.at(index) : char(c.unicode()));
    }
    return bytes;
}

ImportOptions czechOptions()
{
    ImportOptions options;
    options.encoding = Encoding::Windows1250;
    options.separator = QLatin1Char(';');
    options.decimal = QLatin1Char(',');
    options.startLine = 2;
    options.header = true;
    options.idColumn = 0;
    options.dateColumn = 1;
    options.valueColumn = 2;
    options.dateForm = DateForm::DayMonthYear;
    options.unit = Unit::MmolPerMol;
    options.today = QDate(2026, 12, 18);
    return options;
}

// Runs the import on bytes in memory, the way a file would be read line by line. The tests use it
// to check importLines() without touching the disk.
ImportResult importBytes(const QByteArray &bytes, const ImportOptions &options, const ImportProgress &progress = {})
{
    // QBuffer takes a pointer to a QByteArray that can be changed, hence the copy. It is declared
    // before the buffer, and the buffer before the source, so each outlives what reads from it.
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    TextLineSource source(&buffer, options.encoding, options.separator);
    return importLines(source, options, progress);
}

// Writes the records as one string, such as "A:2026-01-01=60,2026-02-03=53.5 | B:41", so a single
// comparison covers the patients, their order, the dates and the values. Ten significant digits
// are enough to show 54.09855 in full.
QString describe(const QVector<PatientRecord> &records)
{
    QStringList patients;
    for (const PatientRecord &record : records) {
        QStringList values;
        for (int i = 0; i < record.values.size(); ++i) {
            const QString value = QString::number(record.values.at(i), 'g', 10);
            // Records read without a date column have no dates, and their values are then written
            // alone.
            values.append(i < record.dates.size() ? record.dates.at(i).toString(Qt::ISODate) + QLatin1Char('=') + value
                                                  : value);
        }
        patients.append(record.id + QLatin1Char(':') + values.join(QLatin1Char(',')));
    }
    return patients.join(QLatin1String(" | "));
}

// The report mixes lines left out with duplicates, which are reported although their values count.
// The flag picks one kind; the numbers stay in the order of the report.
QList<qint64> reportedLines(const ImportReport &report, bool duplicates)
{
    QList<qint64> lines;
    for (const ReportLine &line : report.lines) {
        if (line.duplicate == duplicates)
            lines.append(line.line);
    }
    return lines;
}

} // namespace

// Most slots run importBytes() with options of their own and compare the result through describe()
// and reportedLines(). The two tables for readsLines and reasonsNameTheField hold one case per
// row.
class TestExportImport : public QObject
{
    Q_OBJECT

private slots:
    void czechExportGroupsAndReports();
    void readsLines_data();
    void readsLines();
    void reasonsNameTheField_data();
    void reasonsNameTheField();
    void meanOfTheSameDay();
    void methodsExample();
    void reportCsvQuotes();
    void reportListsBoundedNumber();
    void cancelKeepsNothing();
    void missingFile();
};

void TestExportImport::czechExportGroupsAndReports()
{
    const ImportResult result = importBytes(czechExport(), czechOptions());
    QVERIFY(result.ok);
    QCOMPARE(result.header, (QStringList{QString::fromUtf8("Rodné číslo"), QString::fromUtf8("Datum odběru"),
                                         QString::fromUtf8("Výsledek")}));
    // Řehoř's lines stand in the file with the later date first and come out sorted. Both values
    // of Šárka on 5.5.2026 are kept, as the options leave the handling of the same day at its
    // default.
    QCOMPARE(describe(result.records),
             QString::fromUtf8("Řehoř:2026-01-01=60,2026-02-03=53.5 | Šárka:2026-05-05=48.2,2026-05-05=47.8 | "
                               "Tomáš:2026-03-02=41"));
    for (const PatientRecord &record : result.records)
        QCOMPARE(record.idealKvadrant, -1);
    const ImportReport &report = result.report;
    // Every data line is counted once: 5 measurements, 4 left out and 1 blank make 10. The
    // duplicate is among the measurements and is not a further line.
    QCOMPARE(report.dataLines, qint64(10));
    QCOMPARE(report.measurements, qint64(5));
    QCOMPARE(report.leftOut, qint64(4));
    QCOMPARE(report.blankLines, qint64(1));
    QCOMPARE(report.duplicates, qint64(1));
    QCOMPARE(reportedLines(report, false), (QList<qint64>{5, 8, 9, 11}));
    QCOMPARE(reportedLines(report, true), (QList<qint64>{7}));
    // Every line of the report is the line as read, for the user to find it in the file.
    QCOMPARE(report.lines.at(0).text, QString::fromUtf8("Šárka;5.5.2026;<20"));
    QCOMPARE(report.lines.at(1).text, QString::fromUtf8("Šárka;5.5.2026;47,8"));
    QVERIFY2(report.lines.at(1).reason.contains(QLatin1String("line 6")), qPrintable(report.lines.at(1).reason));
    QCOMPARE(report.firstReasons(2).count(QLatin1String("line ")), 2);
}

// The line numbers in leftOut count from the top of the input, header included, so the first data
// line is 2. An empty options string means the defaults unchanged.
void TestExportImport::readsLines_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("options"); // changes to the defaults below, key=value;...
    QTest::addColumn<QString>("patients");
    QTest::addColumn<QList<qint64>>("leftOut");

    // Defaults: UTF-8, ',' between fields, '.' decimals, header line 1, ID 0, date 1, value 2,
    // ISO dates, mmol/mol, today 2026-12-18.
    QTest::newRow("equal dates keep the order of the file")
        << QByteArray("id,date,value\nA,2026-03-01,50\nA,2026-01-01,40\nA,2026-03-01,51\nA,2026-02-01,45\n") << ""
        << "A:2026-01-01=40,2026-02-01=45,2026-03-01=50,2026-03-01=51" << QList<qint64>{};
    QTest::newRow("patients in the order they first appear")
        << QByteArray("id,date,value\nB,2026-01-01,50\nA,2026-01-01,40\nB,2026-02-01,52\n") << ""
        << "B:2026-01-01=50,2026-02-01=52 | A:2026-01-01=40" << QList<qint64>{};
    // " p1 " and "p1" become one patient, while "P1" is another, as case is kept.
    QTest::newRow("IDs are trimmed, exact otherwise")
        << QByteArray("id,date,value\n p1 ,2026-01-01,50\np1,2026-01-02,51\nP1,2026-01-03,52\n") << ""
        << "p1:2026-01-01=50,2026-01-02=51 | P1:2026-01-03=52" << QList<qint64>{};
    // 10.929 * (7.1 - 2.15) = 54.09855 mmol/mol.
    QTest::newRow("percent converted by the master equation")
        << QByteArray("id,date,value\nA,2026-01-01,7.1\n") << "unit=percent" << "A:2026-01-01=54.09855" << QList<qint64>{};
    QTest::newRow("unit per line")
        << QByteArray("id,date,value,unit\nA,2026-01-01,7.1,%\nA,2026-01-02,54,mmol/mol\nA,2026-01-03,5.4,mmol/l\nA,2026-01-04,6,\n")
        << "unit=column;unitColumn=3" << "A:2026-01-01=54.09855,2026-01-02=54" << QList<qint64>{4, 5};
    // The setting says percent, yet 54 mmol/mol is taken as it stands; only 7.1 % is converted.
    QTest::newRow("unit in the cell wins over the setting")
        << QByteArray("id,date,value\nA,2026-01-01,54 mmol/mol\nA,2026-01-02,7.1 %\n") << "unit=percent"
        << "A:2026-01-01=54,2026-01-02=54.09855" << QList<qint64>{};
    // The two units contradict each other and nothing tells which is right, so the line is left
    // out.
    QTest::newRow("unit in the cell against the unit column")
        << QByteArray("id,date,value,unit\nA,2026-01-01,54 %,mmol/mol\n") << "unit=column;unitColumn=3" << ""
        << QList<qint64>{2};
    QTest::newRow("no header line") << QByteArray("A,2026-01-01,50\n") << "header=false" << "A:2026-01-01=50"
                                    << QList<qint64>{};
    QTest::newRow("without a date column the order of the file")
        << QByteArray("id,value\nA,50\nA,40\n") << "dateColumn=-1;valueColumn=1" << "A:50,40" << QList<qint64>{};
    QTest::newRow("too few fields") << QByteArray("id,date,value\nA,2026-01-01\nA,2026-01-02,50\n") << ""
                                    << "A:2026-01-02=50" << QList<qint64>{2};
    QTest::newRow("empty ID, empty value, empty date")
        << QByteArray("id,date,value\n,2026-01-01,50\nA,2026-01-01,\nA,,50\nA,2026-01-05,50\n") << ""
        << "A:2026-01-05=50" << QList<qint64>{2, 3, 4};
    // 2.0 % is positive but converts to 10.929 * (2.0 - 2.15), which is below zero, so the check
    // must also hold after the conversion.
    QTest::newRow("zero and negative values")
        << QByteArray("id,date,value\nA,2026-01-01,0\nA,2026-01-02,-5\nA,2026-01-03,2.0\n") << "unit=percent" << ""
        << QList<qint64>{2, 3, 4};
    // The limit itself is included: a sample of today is kept, one of tomorrow is not.
    QTest::newRow("today is not the future")
        << QByteArray("id,date,value\nA,2026-12-18,50\nA,2026-12-19,50\n") << "" << "A:2026-12-18=50"
        << QList<qint64>{3};
    QTest::newRow("a quote never closed, a line too long")
        << QByteArray("id,date,value\n\"A,2026-01-01,50\nA,2026-01-02,51\n") + QByteArray(70000, 'x')
               + QByteArray("\nA,2026-01-03,52\n")
        << "" << "A:2026-01-02=51,2026-01-03=52" << QList<qint64>{2, 4};
    // A missing choice does not make the import fail: it ends with ok set, no patients, and every
    // data line reported.
    QTest::newRow("no ID column chosen reads no line")
        << QByteArray("id,date,value\nA,2026-01-01,50\n") << "idColumn=-1" << "" << QList<qint64>{2};
    QTest::newRow("units per line without a unit column read no line")
        << QByteArray("id,date,value\nA,2026-01-01,50\n") << "unit=column;unitColumn=-1" << "" << QList<qint64>{2};
    QTest::newRow("start line skips a title")
        << QByteArray("Export of 2026-12-18\n\nid,date,value\nA,2026-01-01,50\n") << "startLine=3" << "A:2026-01-01=50"
        << QList<qint64>{};
}

void TestExportImport::readsLines()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, options);
    QFETCH(QString, patients);
    QFETCH(QList<qint64>, leftOut);

    // Only what differs from the defaults of ImportOptions is set here; encoding, header, start
    // line and unit rely on them.
    ImportOptions defaults;
    defaults.separator = QLatin1Char(',');
    defaults.idColumn = 0;
    defaults.dateColumn = 1;
    defaults.valueColumn = 2;
    defaults.today = QDate(2026, 12, 18);
    QVariantMap changes;
    // Cuts at the first "=" only, so a value may contain another one, but not a semicolon, which
    // ends the pair.
    for (const QString &pair : options.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        changes.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    // The texts in the map are turned into typed options, and whatever the row does not name stays
    // as in defaults.
    const ImportOptions chosen = ImportOptions::fromMap(changes, defaults);

    const ImportResult result = importBytes(input, chosen);
    QVERIFY(result.ok);
    QCOMPARE(describe(result.records), patients);
    QCOMPARE(reportedLines(result.report, false), leftOut);
    // The count and the list agree only because these inputs are far too short to reach the limit
    // on listed lines.
    QCOMPARE(result.report.leftOut, qint64(leftOut.size()));
    for (const PatientRecord &record : result.records) {
        // Dates are either there for every value or not at all, and it is the choice of a date
        // column that decides.
        QCOMPARE(record.dates.isEmpty(), chosen.dateColumn < 0);
        if (!record.dates.isEmpty())
            QCOMPARE(record.dates.size(), record.values.size());
        QVERIFY(std::is_sorted(record.dates.cbegin(), record.dates.cend()));
    }
}

// Each row is one bad line and the pieces of text, parted by "|", that its reason must contain.
// Only these are checked, so the rest of the sentence can be reworded.
void TestExportImport::reasonsNameTheField_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("words");

    QTest::newRow("censored") << QByteArray("A;1.1.2026;<4,0") << QString::fromUtf8("“<4,0”|limit");
    // The reason also has to name the decimal sign in use, since a wrong setting for it makes good
    // numbers unreadable.
    QTest::newRow("text") << QByteArray("A;1.1.2026;hemolysis") << QString::fromUtf8("“hemolysis”|not a number|“,”");
    QTest::newRow("bad date") << QByteArray("A;2026/01/01;50") << QString::fromUtf8("“2026/01/01”|d.M.yyyy");
    QTest::newRow("impossible date") << QByteArray("A;30.2.2026;50") << QString::fromUtf8("“30.2.2026”|no day");
    QTest::newRow("future") << QByteArray("A;1.1.2030;50") << QString::fromUtf8("“1.1.2030”|future");
    QTest::newRow("unknown unit") << QByteArray("A;1.1.2026;5,4 mmol/l") << QString::fromUtf8("“5,4 mmol/l”|unit");
    // The message counts columns from 1 for the user: valueColumn 2 is "column 3" there.
    QTest::newRow("too few fields") << QByteArray("A;1.1.2026") << QString::fromUtf8("only 2|HbA1c value|column 3");
}

// The report says what is wrong in words a user can act on, quoting the field.
void TestExportImport::reasonsNameTheField()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, words);
    ImportOptions options = czechOptions();
    options.encoding = Encoding::Utf8;
    options.startLine = 1;
    options.header = false;
    const ImportResult result = importBytes(line + '\n', options);
    // A failed comparison leaves the function, so first() below is reached only when there is an
    // entry.
    QCOMPARE(result.report.lines.size(), 1);
    const QString reason = result.report.lines.first().reason;
    for (const QString &word : words.split(QLatin1Char('|')))
        QVERIFY2(reason.contains(word), qPrintable(reason));
}

void TestExportImport::meanOfTheSameDay()
{
    ImportOptions options = czechOptions();
    options.sameDay = SameDay::Mean;
    const ImportResult result = importBytes(czechExport(), options);
    QVERIFY(result.ok);
    // The values 48.2 and 47.8 of Šárka become their mean, 48, under a single date.
    QCOMPARE(describe(result.records),
             QString::fromUtf8("Řehoř:2026-01-01=60,2026-02-03=53.5 | Šárka:2026-05-05=48 | Tomáš:2026-03-02=41"));
    QCOMPARE(reportedLines(result.report, true), (QList<qint64>{7}));
    QVERIFY(result.report.lines.at(1).reason.contains(QLatin1String("mean")));
}

// The worked example of docs/methods.md.
void TestExportImport::methodsExample()
{
    const QByteArray lines("A;3.2.2026;53,5\nA;1.1.2026;60\nA;3.2.2026;7,1 %\nA;31.4.2026;55\n");
    ImportOptions options = czechOptions();
    options.encoding = Encoding::Utf8;
    options.startLine = 1;
    options.header = false;
    ImportResult result = importBytes(lines, options);
    QCOMPARE(describe(result.records), QStringLiteral("A:2026-01-01=60,2026-02-03=53.5,2026-02-03=54.09855"));
    QCOMPARE(reportedLines(result.report, false), QList<qint64>{4});
    QCOMPARE(reportedLines(result.report, true), QList<qint64>{3});
    options.sameDay = SameDay::Mean;
    result = importBytes(lines, options);
    // The mean is taken after conversion to one unit: (53.5 + 54.09855) / 2 = 53.799275.
    QCOMPARE(describe(result.records), QStringLiteral("A:2026-01-01=60,2026-02-03=53.799275"));
}

void TestExportImport::reportCsvQuotes()
{
    ImportReport report;
    report.lines.append({4, QStringLiteral("A;\"x, y\";<4"), QStringLiteral("“<4” is a limit, not a value."), false});
    report.lines.append({9, QStringLiteral(" =cmd "), QStringLiteral("Same day"), true});
    const QByteArray csv = reportCsv(report);
    // The file starts with the UTF-8 byte order mark. A field with a comma or a quote is quoted
    // and its quotes doubled; " =cmd " has neither and is quoted too, with its outer spaces kept.
    // "Same day" stays bare, and the duplicate flag has no column.
    QCOMPARE(csv, QByteArray("\xEF\xBB\xBF" "line,text,reason\n"
                             "4,\"A;\"\"x, y\"\";<4\",\"“<4” is a limit, not a value.\"\n"
                             "9,\" =cmd \",Same day\n"));
}

void TestExportImport::reportListsBoundedNumber()
{
    QByteArray input("id,date,value\n");
    // Five more than the report may list, so the overflow shows up as an exact number.
    const qint64 bad = kMaxReportLines + 5;
    input.reserve(int(bad) * 12);
    for (qint64 i = 0; i < bad; ++i)
        input.append("A,x,50\n");
    // A good line after all the bad ones shows that a full report does not stop the reading.
    input.append("A,2026-01-01,50\n");
    ImportOptions options;
    options.separator = QLatin1Char(',');
    options.idColumn = 0;
    options.dateColumn = 1;
    options.valueColumn = 2;
    const ImportResult result = importBytes(input, options);
    // leftOut counts every line, listed or not; lines stops at the limit, and notListed has the
    // remaining five.
    QCOMPARE(result.report.leftOut, bad);
    QCOMPARE(qint64(result.report.lines.size()), kMaxReportLines);
    QCOMPARE(result.report.notListed, qint64(5));
    QCOMPARE(result.records.size(), 1);
}

void TestExportImport::cancelKeepsNothing()
{
    int calls = 0;
    // The callback returns true to go on and false to stop. It agrees once and refuses the second
    // time, so the import must ask at least twice even for this short input.
    const ImportResult result = importBytes(czechExport(), czechOptions(), [&calls](int) { return ++calls < 2; });
    QVERIFY(!result.ok);
    QVERIFY(result.cancelled);
    // What was read before the stop is dropped, so a caller cannot take part of a file for the
    // whole.
    QVERIFY(result.records.isEmpty());
}

void TestExportImport::missingFile()
{
    QTemporaryDir folder;
    const ImportResult result = importTextFile(folder.filePath(QStringLiteral("none.csv")), czechOptions());
    QVERIFY(!result.ok);
    QVERIFY(result.error.contains(QLatin1String("does not exist")));
    // A folder exists but cannot be read as a file, so it needs a message of its own and not the
    // one for a missing file.
    const ImportResult directory = importTextFile(folder.path(), czechOptions());
    QVERIFY(!directory.ok);
    QVERIFY(directory.error.contains(QLatin1String("folder")));
}

QTEST_GUILESS_MAIN(TestExportImport)
#include "tst_exportimport.moc"
