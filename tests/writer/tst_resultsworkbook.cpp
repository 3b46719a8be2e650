/*
 * Writes the results workbook and checks its Data, Method result and Graph sheets, both cell by
 * cell and in the raw XML of the chart and drawing. One workbook is written before the tests and
 * shared by those that only read it; the tests for size limits, the locale and refused input write
 * files of their own. Patients run down the rows of Data but across the columns of Method result,
 * so the expected positions swap between the two. The chart refers to cells of Data, so the tests
 * also follow its references back to the rows there.
 */
#include "cellvalues.h"
#include "resultsworkbook.h"
#include "sheetreader.h"
#include "writerfixtures.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <clocale>
#include <cstdio>
#include <string>

#include <zip.h>

namespace {

// A missing or unreadable entry gives an empty array, and a check that something is absent would
// pass on that. The tests below therefore ask for some expected content of the entry before they
// ask what it must not contain.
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
            // The buffer takes the uncompressed size from the archive's directory; a read that
            // returns fewer bytes counts as a failure and clears it.
            content.resize(int(stat.size));
            if (zip_fread(file, content.data(), stat.size) != zip_int64_t(stat.size))
                content.clear();
            zip_fclose(file);
        }
    }
    zip_discard(archive);
    return content;
}

// IDs run from P0 to P(count - 1), so an ID read back tells the patient's place in the list. The
// values stay between 40 and 89 for any count.
QVector<PatientRecord> manyPatients(int count, int values)
{
    QVector<PatientRecord> records(count);
    for (int k = 0; k < count; ++k) {
        records[k].id = QStringLiteral("P%1").arg(k);
        for (int i = 0; i < values; ++i)
            records[k].values.append(40.0 + (k + i) % 50);
    }
    return records;
}

// The first convergence score is the patient's index k and the last variability score is -k, so
// the top and bottom score rows of a column both tell whose column it is. The scores follow the
// order of the records and match them in number, as the writer refuses lists of different length.
QVector<PatientScores> scoresFor(const QVector<PatientRecord> &records)
{
    QVector<PatientScores> scores(records.size());
    for (int k = 0; k < records.size(); ++k) {
        scores[k].id = records[k].id;
        scores[k].convergence = {{double(k), 0.5, -0.5}};
        scores[k].variability = {{1.0, 2.0, double(-k)}};
    }
    return scores;
}

} // namespace

// Covers the layout of the results workbook, the limits of a chart and of a sheet, and the refusal
// of bad input.
class TestResultsWorkbook : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Written once in initTestCase and only read afterwards. A test that needs other content must
    // use another file name.
    QString m_file;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The offset count goes into the label "Standard deviation difference offset12", so it has
        // to be set before the workbook is written.
        QVERIFY(useOffsetCount(m_dir, 12));
        m_file = m_dir.filePath(QStringLiteral("results.xlsx"));
        QString error;
        QVERIFY2(writeResultsWorkbook(m_file, resultsRecords(), resultsScores(), &error), qPrintable(error));
    }

    void cells_data()
    {
        QTest::addColumn<QString>("sheetName");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("expected");
        // Row and column count from 1, as in the spreadsheet.
        auto cell = [](const char *name, const char *sheet, int row, int column, const QVariant &expected) {
            QTest::newRow(name) << QString::fromUtf8(sheet) << row << column << expected;
        };

        cell("Data: corner stays empty", "Data", 1, 1, empty);
        cell("Data: first measurement number", "Data", 1, 2, number(1));
        cell("Data: measurement numbers run to the longest series", "Data", 1, 6, number(5));
        cell("Data: nothing after the longest series", "Data", 1, 7, empty);
        cell("Data: first ID", "Data", 2, 1, text("P-50"));
        cell("Data: first value", "Data", 2, 2, number(50));
        cell("Data: last value of a short series", "Data", 2, 4, number(60));
        cell("Data: a short series leaves the rest empty", "Data", 2, 5, empty);
        // An ID that starts with =, + or @ must come back as text; as a formula or a number it
        // would no longer be the patient's ID.
        cell("Data: formula-like ID stays text", "Data", 3, 1, text("=1+1"));
        cell("Data: fractional value", "Data", 3, 4, number(51.25));
        cell("Data: last value of the longest series", "Data", 3, 6, number(61));
        cell("Data: patient without values", "Data", 4, 2, empty);
        cell("Data: phone-like ID stays text", "Data", 5, 1, text("+420123456"));
        cell("Data: at-sign ID stays text", "Data", 6, 1, text("@x"));
        cell("Data: nothing below the last patient", "Data", 7, 1, empty);

        // Rows 2 to 4 hold the three convergence methods and rows 5 to 7 the three variability
        // methods. Patient n of the list is in column n + 1, so the second patient's last
        // variability score is at row 7, column 3.
        cell("Method result: corner stays empty", "Method result", 1, 1, empty);
        cell("Method result: label 2", "Method result", 2, 1, text("Median difference"));
        cell("Method result: label 3", "Method result", 3, 1, text("Linear least squares"));
        cell("Method result: label 4", "Method result", 4, 1, text("C*e^(k*x)"));
        cell("Method result: label 5", "Method result", 5, 1, text("Standard deviation"));
        cell("Method result: label 6 with offset digits", "Method result", 6, 1,
             text("Standard deviation difference offset12"));
        cell("Method result: label 7", "Method result", 7, 1, text("Interquartile range"));
        cell("Method result: first patient's ID", "Method result", 1, 2, text("P-50"));
        cell("Method result: convergence method 0", "Method result", 2, 2, number(1.5));
        cell("Method result: convergence method 2", "Method result", 4, 3, number(3.2));
        cell("Method result: variability method 2", "Method result", 7, 3, number(-0.52));
        cell("Method result: formula-like ID stays text", "Method result", 1, 3, text("=1+1"));
        // A number cell of the file format can hold neither NaN nor infinity, so such a score
        // leaves its cell empty.
        cell("Method result: NaN is an empty cell", "Method result", 2, 5, empty);
        cell("Method result: infinity is an empty cell", "Method result", 6, 5, empty);
        cell("Method result: last patient", "Method result", 4, 6, number(7.7));
        cell("Method result: nothing after the last patient", "Method result", 1, 7, empty);

        cell("Graph: no cells of its own", "Graph", 1, 1, empty);
    }

    void cells()
    {
        QFETCH(QString, sheetName);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QVariant, expected);
        // The sheet is loaded anew for each data row, so no row depends on another.
        SheetReader reader(m_file, sheetName);
        QVERIFY2(reader.isLoaded(), qPrintable(reader.errorString()));
        QString why;
        QVERIFY2(sameCell(reader.read(row, column), expected, &why), qPrintable(why));
    }

    void chartSeriesSkipEmptySeries()
    {
        const QByteArray chart = zipEntry(m_file, "xl/charts/chart1.xml");
        QVERIFY(chart.contains("<c:scatterChart>"));
        // Five patients, of whom the one in row 4 has no values, make four series.
        QCOMPARE(chart.count("<c:ser>"), 4);
        // The y values of a series come from the patient's own row and the x values from the
        // headings in row 1. Both ranges end at the patient's last value: three values give B to
        // D, not the full width of the longest series.
        QVERIFY(chart.contains("<c:f>Data!$B$2:$D$2</c:f>"));
        QVERIFY(chart.contains("<c:f>Data!$B$1:$D$1</c:f>"));
        QVERIFY(chart.contains("<c:f>Data!$B$3:$F$3</c:f>"));
        QVERIFY(!chart.contains("$4:"));
        QVERIFY(chart.contains("<c:f>Data!$B$6:$C$6</c:f>"));
        const QByteArray drawing = zipEntry(m_file, "xl/drawings/drawing1.xml");
        // Anchored at B2; 1400 x 500 pixels reach over 21 columns of 64 pixels and 56 pixels
        // (533400 EMU) into the next, and over 25 rows of 20 pixels.
        QVERIFY2(drawing.contains("<xdr:from><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row>"
                                  "<xdr:rowOff>0</xdr:rowOff></xdr:from>"),
                 drawing.constData());
        QVERIFY2(drawing.contains("<xdr:to><xdr:col>22</xdr:col><xdr:colOff>533400</xdr:colOff><xdr:row>26</xdr:row>"
                                  "<xdr:rowOff>0</xdr:rowOff></xdr:to>"),
                 drawing.constData());
    }

    void seriesNamedAfterTheirPatients_data()
    {
        QTest::addColumn<int>("series");
        QTest::addColumn<QByteArray>("nameCell");
        QTest::addColumn<QByteArray>("values");
        QTest::addColumn<QString>("id");

        QTest::newRow("first patient") << 0 << QByteArray("$A$2") << QByteArray("$B$2:$D$2") << "P-50";
        QTest::newRow("formula-like ID") << 1 << QByteArray("$A$3") << QByteArray("$B$3:$F$3") << "=1+1";
        // The third series belongs to row 5, because row 4 gives none; a name taken by counting
        // series would point at the wrong patient. With a single value the range is one cell,
        // without a colon.
        QTest::newRow("after a patient without values")
            << 2 << QByteArray("$A$5") << QByteArray("$B$5") << "+420123456";
        QTest::newRow("last patient") << 3 << QByteArray("$A$6") << QByteArray("$B$6:$C$6") << "@x";
    }

    void seriesNamedAfterTheirPatients()
    {
        QFETCH(int, series);
        QFETCH(QByteArray, nameCell);
        QFETCH(QByteArray, values);
        QFETCH(QString, id);

        const QByteArray chart = zipEntry(m_file, "xl/charts/chart1.xml");
        QList<QByteArray> blocks;
        // Cuts the chart into one block per series, so that a name and its data must be found in
        // the same series and not just somewhere in the chart.
        for (int at = chart.indexOf("<c:ser>"); at >= 0; at = chart.indexOf("<c:ser>", at + 1))
            blocks.append(chart.mid(at, chart.indexOf("</c:ser>", at) - at));
        // This also guards the index below.
        QCOMPARE(blocks.size(), 4);
        const QByteArray &block = blocks[series];
        // The name is the first thing a series holds, before its data.
        const QByteArray name = "<c:tx><c:strRef><c:f>Data!" + nameCell + "</c:f>";
        QVERIFY2(block.contains(name), block.constData());
        // If the reference to the values were missing, indexOf would give -1 and the comparison
        // would fail too, since the name has already been found.
        QVERIFY2(block.indexOf(name) < block.indexOf("<c:f>Data!" + values + "</c:f>"), block.constData());

        SheetReader data(m_file, QStringLiteral("Data"));
        QVERIFY2(data.isLoaded(), qPrintable(data.errorString()));
        // Takes the row from the reference itself: "$A$5" has its last dollar sign at index 2, and
        // the rest is 5. The cell there must hold the expected ID.
        const int row = nameCell.mid(nameCell.lastIndexOf('$') + 1).toInt();
        QCOMPARE(data.read(row, 1), QVariant(id));
    }

    void chartHoldsAtMost255SeriesAndDataEveryone()
    {
        // A spreadsheet chart takes at most 255 series. With 300 patients the last one drawn is
        // P254, in row 256, while the sheets still hold all of them up to P299, in row 301 of Data
        // and column 301 of Method result.
        const QVector<PatientRecord> records = manyPatients(300, 2);
        const QString file = m_dir.filePath(QStringLiteral("many.xlsx"));
        QString error;
        QVERIFY2(writeResultsWorkbook(file, records, scoresFor(records), &error), qPrintable(error));
        const QByteArray chart = zipEntry(file, "xl/charts/chart1.xml");
        QCOMPARE(chart.count("<c:ser>"), 255);
        QVERIFY(chart.contains("<c:f>Data!$B$256:$C$256</c:f>"));
        // Row 257 would be the 256th series. Its data range and, below, its name must both be
        // absent.
        QVERIFY(!chart.contains("$257:"));
        QVERIFY(chart.contains("<c:f>Data!$A$256</c:f>"));
        QVERIFY(!chart.contains("$A$257"));
        SheetReader data(file, QStringLiteral("Data"));
        QVERIFY2(data.isLoaded(), qPrintable(data.errorString()));
        QCOMPARE(data.read(301, 1).toString(), QStringLiteral("P299"));
        SheetReader method(file, QStringLiteral("Method result"));
        QVERIFY2(method.isLoaded(), qPrintable(method.errorString()));
        QCOMPARE(method.read(1, 301).toString(), QStringLiteral("P299"));
    }

    void patientsBeyondOneSheetsColumnsGoOnNextMethodSheet()
    {
        // A sheet has 16384 columns, and the first holds the labels.
        const int perSheet = 16383;
        // Two patients more than fit: P0 to P16382 fill columns 2 to 16384 of the first sheet, and
        // P16383 and P16384 go to columns 2 and 3 of the second.
        const QVector<PatientRecord> records = manyPatients(perSheet + 2, 1);
        const QString file = m_dir.filePath(QStringLiteral("wide.xlsx"));
        QString error;
        QVERIFY2(writeResultsWorkbook(file, records, scoresFor(records), &error), qPrintable(error));
        SheetReader first(file, QStringLiteral("Method result"));
        QVERIFY2(first.isLoaded(), qPrintable(first.errorString()));
        QCOMPARE(first.read(1, 16384).toString(), QStringLiteral("P%1").arg(perSheet - 1));
        QCOMPARE(first.read(2, 16384).toDouble(), double(perSheet - 1));
        SheetReader second(file, QStringLiteral("Method result 2"));
        QVERIFY2(second.isLoaded(), qPrintable(second.errorString()));
        // The continued sheet repeats the labels, so it can be read on its own.
        QCOMPARE(second.read(6, 1).toString(), QStringLiteral("Standard deviation difference offset12"));
        QCOMPARE(second.read(1, 2).toString(), QStringLiteral("P%1").arg(perSheet));
        // Row 7 holds -k, here -16384 for the very last patient.
        QCOMPARE(second.read(7, 3).toDouble(), -double(perSheet + 1));
        QVERIFY(!second.read(1, 4).isValid());
        SheetReader graph(file, QStringLiteral("Graph"));
        QVERIFY2(graph.isLoaded(), qPrintable(graph.errorString()));
    }

    // Under a locale with a decimal comma the numbers must still be written with a point.
    void numbersIgnoreTheLocale()
    {
        // The locale is built into a folder of its own, so the test does not depend on what the
        // system has installed.
        QTemporaryDir locales;
        QVERIFY(locales.isValid());
        const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
        if (localedef.isEmpty()
            || QProcess::execute(localedef, {QStringLiteral("-i"), QStringLiteral("cs_CZ"), QStringLiteral("-f"),
                                             QStringLiteral("UTF-8"), locales.filePath(QStringLiteral("cs_CZ.UTF-8"))})
                   != 0)
            QSKIP("no Czech locale can be made here (localedef and its sources)");
        const QByteArray oldPath = qgetenv("LOCPATH");
        // The C library looks for compiled locales in LOCPATH, which must be set before setlocale
        // is called.
        qputenv("LOCPATH", QFile::encodeName(locales.path()));
        // The pointer that setlocale returns may be overwritten by a later call, so the name is
        // copied.
        const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
        const bool czech = std::setlocale(LC_NUMERIC, "cs_CZ.UTF-8") != nullptr;
        char probe[16];
        // The probe shows whether the decimal comma is really in force; without it the test would
        // pass and prove nothing.
        std::snprintf(probe, sizeof probe, "%.1f", 52.5);
        const QString file = m_dir.filePath(QStringLiteral("czech.xlsx"));
        QString error;
        const bool written = czech && writeResultsWorkbook(file, resultsRecords(), resultsScores(), &error);
        // The locale and LOCPATH are restored before the first check, because QSKIP and QVERIFY
        // leave the function at once and would carry the Czech setting into the following tests.
        std::setlocale(LC_NUMERIC, previous.c_str());
        // A null array means that the variable was not set at all, which differs from set but
        // empty.
        if (oldPath.isNull())
            qunsetenv("LOCPATH");
        else
            qputenv("LOCPATH", oldPath);
        if (!czech || qstrcmp(probe, "52,5") != 0)
            QSKIP("the Czech locale made here does not write a decimal comma");
        // This comes after the skip, because written is also false when the locale could not be
        // set.
        QVERIFY2(written, qPrintable(error));
        const QByteArray data = zipEntry(file, "xl/worksheets/sheet1.xml");
        QVERIFY(data.contains("<v>51.25</v>"));
        // Looks for a comma inside any value of the sheet, not only in the one checked above.
        QVERIFY(!QRegularExpression(QStringLiteral("<v>[^<]*,")).match(QString::fromUtf8(data)).hasMatch());
        const QByteArray method = zipEntry(file, "xl/worksheets/sheet2.xml");
        QVERIFY(method.contains("<v>-0.52</v>"));
        SheetReader reader(file, QStringLiteral("Data"));
        QVERIFY2(reader.isLoaded(), qPrintable(reader.errorString()));
        QString why;
        QVERIFY2(sameCell(reader.read(3, 4), number(51.25), &why), qPrintable(why));
    }

    void mismatchedListsAreRefused()
    {
        const QString file = m_dir.filePath(QStringLiteral("mismatch.xlsx"));
        QVector<PatientScores> scores = resultsScores();
        // One score fewer than there are patients.
        scores.removeLast();
        QString error;
        QVERIFY(!writeResultsWorkbook(file, resultsRecords(), scores, &error));
        QVERIFY2(error.contains(QLatin1String("mismatch.xlsx")), qPrintable(error));
        // No other test uses this file name, so a file found here could only come from the refused
        // call.
        QVERIFY(!QFile::exists(file));
    }
};

// This defines main, so each test file has to be built as a program of its own.
QTEST_GUILESS_MAIN(TestResultsWorkbook)
#include "tst_resultsworkbook.moc"
