/*
 * Checks how visit dates and the time axis setting show up in written workbooks. The tests that
 * write a whole workbook call useTimeAxis first, because the labels depend on the settings in
 * force at the time of writing. The result is then read back in two ways: through SheetReader for
 * single cells, and through zipEntry for the raw XML where styles, widths or exact bytes matter.
 * One temporary folder holds the output and serves as the working folder, and a later data row
 * writes over the file of an earlier one. The date cell test goes below the workbook writers and
 * uses the document class directly.
 */
#include "analysisworkbook.h"
#include "cellvalues.h"
#include "outputdocument.h"
#include "resultsworkbook.h"
#include "sheetreader.h"
#include "writerfixtures.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <zip.h>

namespace {

// An archive that does not open, an entry that is not there and a short read all give an empty
// array, so a caller that needs the entry has to check for emptiness itself.
QByteArray zipEntry(const QString &fileName, const char *entry)
{
    int status = 0;
    zip_t *archive = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &status);
    if (!archive)
        return {};
    QByteArray content;
    zip_stat_t stat;
    if (zip_stat(archive, entry, 0, &stat) == 0) {
        if (zip_file_t *file = zip_fopen(archive, entry, 0)) {
            content.resize(int(stat.size));
            if (zip_fread(file, content.data(), stat.size) != zip_int64_t(stat.size))
                content.clear();
            zip_fclose(file);
        }
    }
    // Discarding closes the archive without writing to it, which is enough for one opened
    // read-only.
    zip_discard(archive);
    return content;
}

// The names come in the order of the tags in xl/workbook.xml, so a comparison with a list also
// checks the sheet order. The space after "sheet" in the pattern keeps the enclosing sheets
// element from matching.
QStringList sheetNames(const QString &fileName)
{
    QStringList names;
    const QRegularExpression tag(QStringLiteral("<sheet [^>]*name=\"([^\"]*)\""));
    for (auto it = tag.globalMatch(QString::fromUtf8(zipEntry(fileName, "xl/workbook.xml"))); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

// The results patients with a visit date for every value, as a laboratory export brings them.
QVector<PatientRecord> datedRecords()
{
    QVector<PatientRecord> records = resultsRecords();
    for (PatientRecord &record : records) {
        QDate date(2020, 1, 15);
        for (int i = 0; i < record.values.size(); ++i) {
            // The gap grows by one day per visit: 100, 101, 102 and so on. A date written into the
            // wrong column therefore cannot pass by an even spacing. A patient without values gets
            // no dates either.
            record.dates.append(date);
            date = date.addDays(100 + i);
        }
    }
    return records;
}

// The working folder gets a config.ini with the given [Time] Axis, and the store reads it.
bool useTimeAxis(const QTemporaryDir &dir, const QByteArray &axis)
{
    // The change of folder holds for the whole process and stays in force after the test.
    if (!QDir::setCurrent(dir.path()))
        return false;
    QFile ini(dir.filePath(QStringLiteral("config.ini")));
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    ini.write("[Variable]\nSkip=3\n[Time]\nAxis=" + axis + "\n");
    // Closing flushes the text to disk before the settings are read again.
    ini.close();
    // Without the reset the instance would keep the values of an earlier data row. Skip=3 is a
    // probe: an offset count of 3 shows that the new file was really read.
    CConfig::resetInstance();
    return CConfig::instance()->offsetCount() == 3;
}

} // namespace

// What the results workbook holds of the visit dates: a sheet of its own, only where they were read.
class TestResultsDates : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void sheetsAndLabels_data()
    {
        QTest::addColumn<bool>("withDates");
        QTest::addColumn<QByteArray>("axis");
        QTest::addColumn<QStringList>("sheets");
        QTest::addColumn<QString>("label");

        // The unit "per year" needs both conditions, dates in the records and a years axis. With
        // only one of them the label stays as it is per visit.
        const QStringList wide{"Data", "Method result", "Graph"};
        const QStringList dated{"Data", "Method result", "Graph", "Dates"};
        QTest::newRow("wide form, visit") << false << QByteArray("0") << wide << "Median difference";
        QTest::newRow("wide form, years: as per visit") << false << QByteArray("1") << wide << "Median difference";
        QTest::newRow("export, visit") << true << QByteArray("0") << dated << "Median difference";
        QTest::newRow("export, years") << true << QByteArray("1") << dated << "Median difference per year";
        QTest::newRow("export, the word years") << true << QByteArray("years") << dated << "Median difference per year";
    }

    void sheetsAndLabels()
    {
        QFETCH(bool, withDates);
        QFETCH(QByteArray, axis);
        QFETCH(QStringList, sheets);
        QFETCH(QString, label);

        QVERIFY(useTimeAxis(m_dir, axis));
        const QString file = m_dir.filePath(QStringLiteral("labels.xlsx"));
        QString error;
        QVERIFY2(writeResultsWorkbook(file, withDates ? datedRecords() : resultsRecords(), resultsScores(), &error),
                 qPrintable(error));
        QCOMPARE(sheetNames(file), sheets);
        SheetReader method(file, QStringLiteral("Method result"));
        QVERIFY2(method.isLoaded(), qPrintable(method.errorString()));
        QCOMPARE(method.read(2, 1).toString(), label);
        // QString::replace changes label itself, so this has to follow the comparison above. The
        // unit survives the exchange: "Median difference per year" becomes "Linear least squares
        // per year".
        QCOMPARE(method.read(3, 1).toString(), label.replace(QLatin1String("Median difference"),
                                                             QLatin1String("Linear least squares")));
        // A variability measure carries no unit, whatever the axis.
        QCOMPARE(method.read(5, 1).toString(), QStringLiteral("Standard deviation"));
    }

    // The sheets that a workbook without dates has are written byte for byte as they are without
    // dates: the dates change nothing but add their sheet.
    void datesLeaveTheOtherSheetsAlone()
    {
        // The axis must be per visit here. With years, the dated workbook would have other labels
        // on its Method result sheet and the bytes would differ for that reason alone.
        QVERIFY(useTimeAxis(m_dir, "0"));
        const QString plain = m_dir.filePath(QStringLiteral("plain.xlsx"));
        const QString dated = m_dir.filePath(QStringLiteral("dated.xlsx"));
        QString error;
        QVERIFY2(writeResultsWorkbook(plain, resultsRecords(), resultsScores(), &error), qPrintable(error));
        QVERIFY2(writeResultsWorkbook(dated, datedRecords(), resultsScores(), &error), qPrintable(error));
        for (const char *entry : {"xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml", "xl/worksheets/sheet3.xml",
                                  "xl/charts/chart1.xml"}) {
            const QByteArray before = zipEntry(plain, entry);
            // Two missing entries would both read as empty and compare equal, so the plain one
            // must hold something first.
            QVERIFY2(!before.isEmpty(), entry);
            QVERIFY2(zipEntry(dated, entry) == before, entry);
        }
        // The date columns are wide enough for yyyy-mm-dd: narrower, a spreadsheet shows ###.
        const QByteArray dates = zipEntry(dated, "xl/worksheets/sheet4.xml");
        // Columns 2 to 6 are the five visits of the longest series; column 1 holds the IDs.
        QVERIFY2(QRegularExpression(QStringLiteral("<col min=\"2\" max=\"6\" width=\"11\\.")).match(QString::fromUtf8(dates)).hasMatch(),
                 dates.left(600).constData());
    }

    void datesSheet_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("expected");
        // A patient stands one row below his place in the list and a visit one column to the right
        // of its number, since row 1 and column 1 are headings. The second visit of the first
        // patient is thus at row 2, column 3.
        auto cell = [](const char *name, int row, int column, const QVariant &expected) {
            QTest::newRow(name) << row << column << expected;
        };
        // Day numbers of the 1900 date system: 2020-01-15 is 43845.
        cell("corner stays empty", 1, 1, empty);
        cell("first visit number", 1, 2, number(1));
        cell("visit numbers run to the longest series", 1, 6, number(5));
        cell("nothing after the longest series", 1, 7, empty);
        cell("first ID", 2, 1, text("P-50"));
        cell("first date", 2, 2, number(43845));
        cell("second date, 100 days on", 2, 3, number(43945));
        cell("third date, 101 days on", 2, 4, number(44046));
        cell("a short series leaves the rest empty", 2, 5, empty);
        cell("formula-like ID stays text", 3, 1, text("=1+1"));
        // The fifth visit lies four gaps after the first: 43845 + 406 = 44251.
        cell("last date of the longest series", 3, 6, number(43845 + 100 + 101 + 102 + 103));
        cell("patient without values: the ID alone", 4, 1, text("empty"));
        cell("patient without values: no date", 4, 2, empty);
        cell("nothing below the last patient", 7, 1, empty);
    }

    void datesSheet()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QVariant, expected);
        QVERIFY(useTimeAxis(m_dir, "0"));
        const QString file = m_dir.filePath(QStringLiteral("dates.xlsx"));
        QString error;
        QVERIFY2(writeResultsWorkbook(file, datedRecords(), resultsScores(), &error), qPrintable(error));
        SheetReader reader(file, QStringLiteral("Dates"));
        QVERIFY2(reader.isLoaded(), qPrintable(reader.errorString()));
        QString why;
        // The helper fills why with the difference, which tells more than a bare false.
        QVERIFY2(sameCell(reader.read(row, column), expected, &why), qPrintable(why));
    }

    void analysisNames_data()
    {
        QTest::addColumn<bool>("withDates");
        QTest::addColumn<QByteArray>("axis");
        QTest::addColumn<QString>("unit");

        QTest::newRow("wide form, years: as per visit") << false << QByteArray("1") << "";
        QTest::newRow("export, visit") << true << QByteArray("0") << "";
        QTest::newRow("export, years") << true << QByteArray("1") << " per year";
    }

    // The data analysis workbook names the convergence measures as the results workbook does.
    void analysisNames()
    {
        QFETCH(bool, withDates);
        QFETCH(QByteArray, axis);
        QFETCH(QString, unit);

        QVERIFY(useTimeAxis(m_dir, axis));
        QVector<PatientRecord> records = analysisRecords();
        if (withDates) {
            // The dates replace whatever the fixture holds, the same three for each patient. Only
            // their presence matters here, as the labels are checked and not the scores.
            for (PatientRecord &record : records)
                record.dates = {QDate(2020, 1, 1), QDate(2020, 6, 1), QDate(2021, 1, 1)};
        }
        const QString file = m_dir.filePath(QStringLiteral("analysis.xlsx"));
        QString error;
        QVERIFY2(writeAnalysisWorkbook(file, records, analysisScores(), analysisCentre(), &error), qPrintable(error));
        // The number of sheets is the same with and without dates: this workbook gets no sheet for
        // them.
        QCOMPARE(sheetNames(file).size(), 21);
        // The unit follows the convergence measure and stands before the plus sign; the
        // variability measure gets none. The texts are compared to the character, spacing
        // included, so a change to a label in the writer has to be made here too.
        const struct
        {
            const char *sheet;
            int row;
            int column;
            QString expected;
        } cells[] = {
            {"Median", 1, 2, "Median difference" + unit + " + Standard Deviation"},
            {"Median", 1, 7, "Simple linear regression" + unit + " + Interquartile range"},
            {"Compare 1", 1, 7, "Simple linear regression" + unit + "+ Interquartile range"},
            {"Compare 1", 1, 10, "C*e^(k*x)" + unit + " + Interquartile range"},
            {"Convergence&Variability", 2, 3, "Simple linear regression" + unit},
            {"Convergence&Variability", 2, 7, QStringLiteral("Standard deviation")},
        };
        for (const auto &cell : cells) {
            SheetReader reader(file, QString::fromUtf8(cell.sheet));
            QVERIFY2(reader.isLoaded(), qPrintable(reader.errorString()));
            QCOMPARE(reader.read(cell.row, cell.column).toString(), cell.expected);
        }
    }

    // The 1900 date system counts a 29 February 1900 that did not exist, as day 60. So 28 February
    // is 59 and 1 March is 61, and from then on a day number is one higher than a plain count of
    // days from 1 January 1900 as day 1.
    void dateCells_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QByteArray>("cell");

        QTest::newRow("first day of the date system") << QDate(1900, 1, 1) << QByteArray("<v>1</v>");
        QTest::newRow("before the day that never was") << QDate(1900, 2, 28) << QByteArray("<v>59</v>");
        QTest::newRow("after it") << QDate(1900, 3, 1) << QByteArray("<v>61</v>");
        QTest::newRow("a laboratory's date") << QDate(2026, 12, 18) << QByteArray("<v>46374</v>");
        // The system has no day number before 1900. The text is looked for in the sheet's own XML,
        // so it must be stored in the cell and not in a shared string table.
        QTest::newRow("before 1900: the date as text") << QDate(1899, 12, 31) << QByteArray("1899-12-31");
        QTest::newRow("invalid: no cell") << QDate() << QByteArray();
    }

    void dateCells()
    {
        QFETCH(QDate, date);
        QFETCH(QByteArray, cell);
        const QString file = m_dir.filePath(QStringLiteral("date.xlsx"));
        {
            // The inner block ends the life of the document before the file is opened as an
            // archive.
            xlsx::OutputDocument document(file);
            QVERIFY(document.addSheet(QStringLiteral("Dates")));
            QVERIFY(document.write(1, 1, date));
            // The plain number next to the date shows later that the date style stays with its own
            // cell.
            QVERIFY(document.write(1, 2, 7.5));
            QVERIFY2(document.save(), qPrintable(document.errorString()));
        }
        const QByteArray sheet = zipEntry(file, "xl/worksheets/sheet1.xml");
        const QByteArray styles = zipEntry(file, "xl/styles.xml");
        // An empty expectation stands for an invalid date: write still returns true, but leaves no
        // A1 behind.
        if (cell.isEmpty()) {
            QVERIFY2(!sheet.contains("r=\"A1\""), sheet.constData());
            return;
        }
        QVERIFY2(sheet.contains(cell), sheet.constData());
        // Only a day number needs a date style; a date written as text is readable without one.
        if (cell.startsWith("<v>")) {
            // Shown as a date: the cell's style has the number format yyyy-mm-dd.
            QVERIFY2(QRegularExpression(QStringLiteral("<c r=\"A1\" s=\"[1-9]")).match(QString::fromUtf8(sheet)).hasMatch(),
                     sheet.constData());
            // Both spellings of the format mean the same to a spreadsheet: the backslash only
            // marks the hyphen as literal.
            QVERIFY2(styles.contains("formatCode=\"yyyy\\-mm\\-dd\"") || styles.contains("formatCode=\"yyyy-mm-dd\""),
                     styles.constData());
        }
        // The cell has no s attribute, so it uses the default style.
        QVERIFY2(sheet.contains("<c r=\"B1\"><v>7.5</v></c>"), sheet.constData());
    }
};

// The guiless main creates a QCoreApplication, so the test runs without a display. The class is
// declared in a source file, which is why its moc output is included after it.
QTEST_GUILESS_MAIN(TestResultsDates)
#include "tst_resultsdates.moc"
