/*
 * Runs the batch command as a child process on small workbooks in temporary folders and judges it
 * by its exit status, its two output streams and the files it leaves. Fixtures go in through
 * writeWorkbook() and writeFile(), runBatch() returns a Result, and parseCsv() and its helpers
 * turn output back into values. Expected numbers are worked out by hand or taken from
 * scorePatient() and computeCentres(), called in this process. A test with a _data twin runs once
 * for each row the twin adds. The statuses checked are 0 for success, 1 for unreadable input, 2
 * for bad usage and 3 for a failed output.
 */
#include "centres.h"
#include "document.h"
#include "inputreader.h"
#include "quadrant.h"
#include "scorescsv.h"

#include <xlsxwriter.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One patient of a fixture: the ID goes to column A and the values to the columns from B on, one
// for each visit. Series may differ in length.
struct Row
{
    QString id;
    QVector<double> values;
};

// The input workbook as the program expects it, written with libxlsxwriter so that the fixtures do
// not depend on our own writer.
void writeWorkbook(const QString &path, const QVector<Row> &rows)
{
    lxw_workbook *workbook = workbook_new(QFile::encodeName(path).constData());
    QVERIFY(workbook);
    // Without a name the library calls the sheet Sheet1, which summaryJson() expects to find in
    // the summary.
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
    worksheet_write_string(sheet, 0, 0, "Patient", nullptr);
    worksheet_write_string(sheet, 0, 1, "HbA1c", nullptr);
    for (int r = 0; r < rows.size(); ++r) {
        // Rows and columns count from 0 in this library and row 0 holds the header, so patient r
        // sits in row r + 1 and value c in column c + 1. The xlsx::Document reads further down
        // count from 1, where the same patient is in row r + 2.
        const auto row = static_cast<lxw_row_t>(r + 1);
        worksheet_write_string(sheet, row, 0, rows[r].id.toUtf8().constData(), nullptr);
        for (int c = 0; c < rows[r].values.size(); ++c)
            worksheet_write_number(sheet, row, static_cast<lxw_col_t>(c + 1), rows[r].values[c], nullptr);
    }
    QCOMPARE(workbook_close(workbook), LXW_NO_ERROR);
}

// Three patients whose verdicts differ by method and by centre (worked out by hand below):
//                   median diff  slope   k        sd      diff sd (offset 0)  IQR
//   falling         -2           -2      -0.0303  2.828   0                   6
//   late drop        0           -4      -0.0676  8       8.660               10
//   rising           1.5          1.8    +0.03    2.683   1.5                 6
// With offset 3 every difference SD is 0 (one difference remains).
const QVector<Row> &cohort()
{
    // Late drop, traced: the differences are 0, 0, 0, -20 with median 0. The slope over visits -2
    // to 2 is (-120 - 60 + 60 + 80) / 10 = -4. The mean is 56, so the squared deviations add up to
    // 4 x 16 + 256 = 320, and 320 / 5 = 64 gives the SD 8: the sum is divided by n, not n - 1. The
    // quartiles leave the middle value out, so the halves 40, 60 and 60, 60 give 50 and 60, hence
    // 10. A changed value here means new numbers in the tests that list verdicts or difference
    // SDs.
    static const QVector<Row> rows{
        {QStringLiteral("falling"), {70, 68, 66, 64, 62}},
        {QStringLiteral("late drop"), {60, 60, 60, 60, 40}},
        {QStringLiteral("rising"), {50, 50, 53, 56, 56}},
    };
    return rows;
}

// IDs that CSV must quote, keep or encode, and series too short for some methods.
const QVector<Row> &awkwardIds()
{
    // The lengths matter as much as the IDs. With the default offset 3, the five values of "plain"
    // leave one difference and an SD of 0, the four of "=1+1" leave a single value and no result,
    // and series of up to three values are too short for the offset, which then counts as 0. The
    // order matters too: csvOfAwkwardIdsReadsBack() looks for the single value in record 4.
    static const QVector<Row> rows{
        {QStringLiteral("plain"), {60, 58, 61, 55, 57}},
        {QStringLiteral("Doe, Jane"), {50, 48}},
        {QStringLiteral("say \"hi\""), {70, 66, 64, 61, 60}},
        {QStringLiteral("two\nlines"), {55}},
        {QStringLiteral("cr\rhere"), {52, 53}},
        {QString::fromUtf8("Žluťoučký kůň \xF0\x9F\x90\x8E"), {61, 62, 60}},
        {QStringLiteral(" padded "), {50, 51, 49.5}},
        {QStringLiteral("=1+1"), {50, 52.25, 51.125, 50.0625}},
    };
    return rows;
}

// What a run left behind. An exitCode of -1 means that the program did not start, -1000 that it
// crashed; neither is a status the tests expect, so both fail a comparison.
struct Result
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the command with dir as its working folder, so that relative names in the arguments and a
// config.ini resolve there, while the folder of the test process stays as it is. The two streams
// are kept apart, because notes and errors must not mix with data on standard output.
Result runBatch(const QString &dir, const QStringList &arguments, const QString &stdoutFile = QString())
{
    QProcess process;
    process.setWorkingDirectory(dir);
    // The redirection has to be set before start(). Output then goes to that file or device, and
    // Result::out stays empty.
    if (!stdoutFile.isEmpty())
        process.setStandardOutputFile(stdoutFile);
    process.start(QStringLiteral(HBA1C_BATCH_EXE), arguments);
    Result result;
    if (!process.waitForStarted(30000)) {
        result.err = "did not start";
        return result;
    }
    process.waitForFinished(300000);
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    // A crash or a sanitizer abort must never pass for an ordinary exit status.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1000;
    return result;
}

// RFC 4180 records, as a script's CSV reader would see them.
QVector<QStringList> parseCsv(const QByteArray &bytes)
{
    // A scan with one bit of state: outside quotes a comma ends the field and a line feed ends the
    // record, inside quotes both are text. The input "say ""hi""",x gives the fields say "hi" and
    // x. Decoding comes first, so a character of several bytes arrives whole.
    QVector<QStringList> records;
    const QString text = QString::fromUtf8(bytes);
    QStringList record;
    QString field;
    bool inQuotes = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inQuotes) {
            // The doubled quote has to be tested before the single one, or the first of the pair
            // would end the field. Skipping the second keeps it from being read as the closing
            // quote.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                inQuotes = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            inQuotes = true;
        } else if (c == QLatin1Char(',')) {
            record << field;
            field.clear();
        } else if (c == QLatin1Char('\n')) {
            record << field;
            field.clear();
            records << record;
            record.clear();
        } else {
            // A carriage return outside quotes lands here and stays in the field, so CR LF line
            // ends in the output would spoil the last column instead of passing unseen.
            field += c;
        }
    }
    // A final line feed has already stored its record and leaves both empty, so no blank record
    // follows; text without that line feed still counts as a record.
    if (!field.isEmpty() || !record.isEmpty())
        records << (record << field);
    return records;
}

// The order is relied on by position: columns 2 to 4 are the convergence measures, 5 to 7 the
// variability measures, and offsetColumnOf() reads column 6.
const QStringList kHeader{
    QStringLiteral("id"), QStringLiteral("verdict"), QStringLiteral("median_difference"),
    QStringLiteral("linear_least_squares"), QStringLiteral("exponential_k"),
    QStringLiteral("standard_deviation"), QStringLiteral("difference_sd_offset"),
    QStringLiteral("interquartile_range")};

// Skips the header and takes the second field of each record. A record that is too short gives
// "?", which keeps the list as long as the cohort, so a comparison shows which patient went wrong.
QStringList verdictsOf(const QByteArray &csv)
{
    QStringList verdicts;
    const QVector<QStringList> records = parseCsv(csv);
    for (int i = 1; i < records.size(); ++i)
        verdicts << (records[i].size() > 1 ? records[i][1] : QStringLiteral("?"));
    return verdicts;
}

QStringList offsetColumnOf(const QByteArray &csv)
{
    QStringList values;
    const QVector<QStringList> records = parseCsv(csv);
    for (int i = 1; i < records.size(); ++i)
        values << (records[i].size() > 6 ? records[i][6] : QStringLiteral("?"));
    return values;
}

// The marker for a file that cannot be opened differs from the empty result of an empty file, so a
// failed comparison tells the two apart.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

// Replaces what the file held. The bytes go out as given, without translation of line ends, which
// the fixtures with CR LF and a byte order mark depend on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// Patients with numeric IDs on the worksheet "Patients"; with a chart sheet, the workbook opens on
// a chart sheet "Chart1" that comes before it.
void writeNumericIdWorkbook(const QString &path, bool chartSheet)
{
    lxw_workbook *workbook = workbook_new(QFile::encodeName(path).constData());
    QVERIFY(workbook);
    // Sheets get their tabs in the order they are added, so the chart sheet has to come before the
    // worksheet to be the first tab.
    lxw_chartsheet *charts = chartSheet ? workbook_add_chartsheet(workbook, "Chart1") : nullptr;
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "Patients");
    worksheet_write_string(sheet, 0, 0, "Patient", nullptr);
    // Written as numbers, not text: 20000000 is long enough for a short number format to turn it
    // into 2e+07, and -15 shows that a sign survives.
    const double ids[] = {20000000, -15, 1000000};
    for (int r = 0; r < 3; ++r) {
        worksheet_write_number(sheet, lxw_row_t(r + 1), 0, ids[r], nullptr);
        worksheet_write_number(sheet, lxw_row_t(r + 1), 1, 50 + r, nullptr);
        worksheet_write_number(sheet, lxw_row_t(r + 1), 2, 52 - r, nullptr);
    }
    if (charts) {
        lxw_chart *chart = workbook_add_chart(workbook, LXW_CHART_LINE);
        // The series covers row 1, columns 1 to 2 counted from 0, that is B2:C2, the two values of
        // the first patient.
        chart_series_set_values(chart_add_series(chart, nullptr, nullptr), "Patients", 1, 1, 1, 2);
        chartsheet_set_chart(charts, chart);
        chartsheet_activate(charts);
    }
    QCOMPARE(workbook_close(workbook), LXW_NO_ERROR);
}

// System entries are included because a FIFO counts as one, and outputIntoPipe() must see it;
// hidden ones because a temporary file left behind may have a name that starts with a dot. Sorting
// by name lets callers compare with a fixed list, which they must write in that order.
QStringList entriesOf(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// The batch command run as a separate process, as scripts and the benchmark run it.
class TestBatchCommand : public QObject
{
    Q_OBJECT
private slots:
    // The note is the whole of standard error, so the first row also demands silence where the
    // worksheet is the tab the workbook opens on.
    void sheetReadAndNumericIds_data()
    {
        QTest::addColumn<bool>("chartSheet");
        QTest::addColumn<QByteArray>("note");

        QTest::newRow("the worksheet is the tab it opens on") << false << QByteArray();
        QTest::newRow("it opens on a chart sheet")
            << true
            << QByteArray("hba1c-batch: note: the workbook opens on 'Chart1', which holds no cells; "
                          "read the worksheet 'Patients'\n");
    }

    void sheetReadAndNumericIds()
    {
        QFETCH(bool, chartSheet);
        QFETCH(QByteArray, note);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        writeNumericIdWorkbook(dir.filePath(QStringLiteral("numbers.xlsx")), chartSheet);
        const Result result = runBatch(dir.path(), {QStringLiteral("numbers.xlsx")});
        QVERIFY2(result.exitCode == 0, result.err.constData());
        QCOMPARE(result.err, note);
        const QVector<QStringList> records = parseCsv(result.out);
        QCOMPARE(records.size(), 4);
        // Hospital numbers as the sheet shows them, not 2e+07.
        QCOMPARE(records[1].value(0), QStringLiteral("20000000"));
        QCOMPARE(records[2].value(0), QStringLiteral("-15"));
        QCOMPARE(records[3].value(0), QStringLiteral("1000000"));
    }

    // Checks the CSV twice: first as raw bytes, for the quoting and line ends that a parser would
    // hide, then parsed, for the IDs and numbers. Quotes are expected around an ID with a comma, a
    // quote or a line break, while blanks at the ends and a leading equals sign go out as they
    // stand.
    void csvOfAwkwardIdsReadsBack()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        writeWorkbook(dir.filePath(QStringLiteral("ids.xlsx")), awkwardIds());

        const Result result = runBatch(dir.path(), {QStringLiteral("--csv"), QStringLiteral("-"),
                                                    QStringLiteral("ids.xlsx")});
        QVERIFY2(result.exitCode == 0, result.err.constData());
        QVERIFY2(result.err.isEmpty(), result.err.constData());

        QVERIFY(result.out.startsWith(
            "id,verdict,median_difference,linear_least_squares,exponential_k,standard_deviation,"
            "difference_sd_offset,interquartile_range\n"));
        QVERIFY(result.out.endsWith('\n'));
        // LF line ends: the only CR is the one inside a quoted ID.
        QCOMPARE(result.out.count('\r'), 1);
        QVERIFY(result.out.contains("\n\"Doe, Jane\","));
        QVERIFY(result.out.contains("\n\"say \"\"hi\"\"\","));
        QVERIFY(result.out.contains("\n\"two\nlines\","));
        QVERIFY(result.out.contains("\n=1+1,"));
        QVERIFY(result.out.contains("\n padded ,"));

        const QVector<QStringList> records = parseCsv(result.out);
        QCOMPARE(records.size(), awkwardIds().size() + 1);
        QCOMPARE(records[0], kHeader);
        // The default offset 3 applies without a config.ini.
        for (int p = 0; p < awkwardIds().size(); ++p) {
            const Row &row = awkwardIds()[p];
            const QStringList &fields = records[p + 1];
            QCOMPARE(fields.size(), 8);
            QCOMPARE(fields[0], row.id);
            PatientRecord record;
            record.id = row.id;
            record.values = row.values;
            const PatientScores expected = scorePatient(record, 3);
            // Put in the order of the columns, so that measure m belongs in field m + 2.
            const double values[6] = {expected.convergence[0], expected.convergence[1],
                                      expected.convergence[2], expected.variability[0],
                                      expected.variability[1], expected.variability[2]};
            for (int m = 0; m < 6; ++m) {
                const QString &text = fields[m + 2];
                // A NaN is written as the word nan and is dealt with apart, since its bits after
                // parsing need not equal those of the computed one.
                if (std::isnan(values[m])) {
                    QCOMPARE(text, QStringLiteral("nan"));
                    continue;
                }
                bool ok = false;
                const double read = text.toDouble(&ok);
                QVERIFY2(ok, qPrintable(text));
                QCOMPARE(std::memcmp(&read, &values[m], sizeof read), 0);
            }
        }
        // One value has no consecutive difference: its difference SD has no result.
        QCOMPARE(records[4][0], QStringLiteral("two\nlines"));
        QCOMPARE(records[4][6], QStringLiteral("nan"));
    }

    // The first letter of a verdict judges convergence, the second variability: B is below the
    // centre, W is equal to it or above. By default the centre is the median, so "falling" has -2
    // against 0 and gets B, while its SD 2.828 is itself the median and gets W. Against the
    // averages -0.167 and 4.5 it gets B/B. With three patients the median is the value of one of
    // them, so ties are common in these rows.
    void verdictsFollowOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("verdicts"); // falling, late drop, rising

        // Median centres: median difference 0, slope -2, k of "falling", sd 2.828, IQR 6,
        // difference SD 0 (offset 3) or 1.5 (offset 0). Averages: -0.167, -1.4, -0.0226, 4.5,
        // 7.33, 0 or 3.39.
        const QString in = QStringLiteral("cohort.xlsx");
        QTest::newRow("defaults") << QStringList{in} << QStringList{"B/W", "W/W", "W/B"};
        QTest::newRow("average centre") << QStringList{"--centre", "average", in}
                                        << QStringList{"B/B", "W/W", "W/B"};
        QTest::newRow("median centre named") << QStringList{"--centre", "median", in}
                                             << QStringList{"B/W", "W/W", "W/B"};
        QTest::newRow("linear least squares") << QStringList{"--convergence", "1", in}
                                              << QStringList{"W/W", "B/W", "W/B"};
        QTest::newRow("exponential fit") << QStringList{"--convergence=2", in}
                                         << QStringList{"W/W", "B/W", "W/B"};
        QTest::newRow("median difference named") << QStringList{"--convergence", "0", in}
                                                 << QStringList{"B/W", "W/W", "W/B"};
        // The ranges 6, 10 and 6 have the median 6, so two patients tie with it and the third lies
        // above: W for the three of them. In the next row the difference SDs are 0 throughout,
        // with the same outcome.
        QTest::newRow("interquartile range") << QStringList{"--variability", "2", in}
                                             << QStringList{"B/W", "W/W", "W/W"};
        QTest::newRow("difference sd, offset 3") << QStringList{"--variability", "1", in}
                                                 << QStringList{"B/W", "W/W", "W/W"};
        QTest::newRow("difference sd, offset 0") << QStringList{"--variability", "1", "--offset", "0", in}
                                                 << QStringList{"B/B", "W/W", "W/W"};
        // Slopes -2, -4 and 1.8 against the average -1.4 give B, B, W; difference SDs 0, 8.660 and
        // 1.5 against 3.39 give B, W, B. The row also uses the spelling --center and puts the
        // input ahead of the options.
        QTest::newRow("all four options, input first")
            << QStringList{in, "--convergence", "1", "--variability", "1", "--center", "average", "--offset", "0"}
            << QStringList{"B/B", "B/W", "W/B"};
        QTest::newRow("input after a double dash") << QStringList{"--centre=average", "--csv", "-", "--", in}
                                                   << QStringList{"B/B", "W/W", "W/B"};
    }

    void verdictsFollowOptions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, verdicts);

        QTemporaryDir dir;
        writeWorkbook(dir.filePath(QStringLiteral("cohort.xlsx")), cohort());
        const Result result = runBatch(dir.path(), arguments);
        QVERIFY2(result.exitCode == 0, result.err.constData());
        QCOMPARE(verdictsOf(result.out), verdicts);
        // The batch command must not leave a config.ini behind.
        QCOMPARE(entriesOf(dir.path()), QStringList{"cohort.xlsx"});
    }

    // A single value has a standard deviation of 0, which pulls the median centre down; with a
    // minimum of 2 visits that patient is not classified and the centre is the others'. Standard
    // deviations: once 0, a 1.247, b 2.055, c 2, d 1.75; median 1.75 with once, 1.875 without.
    // Median differences: a 0.5, b 2.5, c -4, d 3.5, once none; median 1.5 either way.
    void minimumVisits_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("config"); // empty: no config.ini
        QTest::addColumn<QStringList>("verdicts");

        // Read by patient in the order once, a, b, c, d. The single value has no median
        // difference, which counts as W, and its SD 0 is below 1.75, hence W/B. The SD of d is
        // 1.75: it ties with the centre while "once" takes part and gets W, but lies below 1.875
        // when that patient is left out and gets B. Apart from the empty verdict, that letter is
        // the whole difference between the two lists.
        const QStringList everyone{"W/B", "B/B", "W/W", "B/W", "W/W"};
        const QStringList fromTwo{"", "B/B", "W/W", "B/W", "W/B"};
        QTest::newRow("every patient by default") << QStringList{} << QByteArray() << everyone;
        QTest::newRow("0 classifies everyone") << QStringList{"--min-visits", "0"} << QByteArray() << everyone;
        QTest::newRow("1 classifies everyone with a value") << QStringList{"--min-visits=1"} << QByteArray() << everyone;
        QTest::newRow("2 leaves the single value out") << QStringList{"--min-visits", "2"} << QByteArray() << fromTwo;
        // This file names no centre, and an absent Median key reads as 0, so the average is in
        // force here. The verdicts come out the same: the average SD of the four is 1.763, just
        // above the 1.75 of d, and the average of their median differences, 0.625, lies between
        // the 0.5 of a and the 2.5 of b. When the values of this test change, they need checking
        // against both centres.
        QTest::newRow("from config.ini") << QStringList{} << QByteArray("[Include]\nMinVisits = 2\n") << fromTwo;
        QTest::newRow("the option overrides config.ini")
            << QStringList{"--min-visits", "0"} << QByteArray("[Include]\nMinVisits = 2\n") << everyone;
        QTest::newRow("with other options")
            << QStringList{"--centre", "median", "--min-visits", "2", "--offset", "3"} << QByteArray() << fromTwo;
        QTest::newRow("more than any series: nobody classified")
            << QStringList{"--min-visits", "2147483647"} << QByteArray() << QStringList{"", "", "", "", ""};
    }

    void minimumVisits()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, config);
        QFETCH(QStringList, verdicts);

        QTemporaryDir dir;
        writeWorkbook(dir.filePath(QStringLiteral("short.xlsx")),
                      {{QStringLiteral("once"), {40}}, {QStringLiteral("a"), {60, 58, 61}},
                       {QStringLiteral("b"), {50, 52, 55}}, {QStringLiteral("c"), {70, 66}},
                       {QStringLiteral("d"), {50, 53.5}}});
        // An empty config here means that no file is written, which is another case than an empty
        // file; configIsReadButNeverWritten() covers that one.
        if (!config.isEmpty())
            writeFile(dir.filePath(QStringLiteral("config.ini")), config);
        const Result result = runBatch(dir.path(), options << QStringLiteral("short.xlsx"));
        QVERIFY2(result.exitCode == 0, result.err.constData());
        QCOMPARE(verdictsOf(result.out), verdicts);
        // The measures of a patient left out are written all the same.
        QVERIFY2(result.out.contains("\nonce,") && result.out.contains(",0,nan,nan\n"), result.out.constData());
        if (!config.isEmpty())
            QCOMPARE(fileBytes(dir.filePath(QStringLiteral("config.ini"))), config);
    }

    // An offset leaves out that many values at the start before differences are taken. For "late
    // drop" with offset 1 the values 60, 60, 60, 40 give 0, 0, -20 with mean -20/3; the squared
    // deviations add up to 800/3, and a third of that is 800/9. Offset 0 adds another difference
    // of 0: mean -5, sum 300, and a quarter of it is 75. Offset 4 leaves one value and no
    // difference.
    void offsetChangesDifferenceSd_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("config"); // empty: no config.ini
        QTest::addColumn<quint64>("offset");
        QTest::addColumn<double>("lateDrop"); // the late-drop patient's difference SD, by hand

        const QByteArray skip0 = "[Variable]\nSkip = 0\n";
        QTest::newRow("default offset 3") << QStringList{} << QByteArray() << quint64(3) << 0.0;
        QTest::newRow("offset 0") << QStringList{"--offset", "0"} << QByteArray() << quint64(0) << std::sqrt(75.0);
        QTest::newRow("offset 1") << QStringList{"--offset=1"} << QByteArray() << quint64(1) << std::sqrt(800.0 / 9.0);
        QTest::newRow("offset 4 leaves no difference") << QStringList{"--offset", "4"} << QByteArray()
                                                       << quint64(4) << kNotANumber;
        // An offset as long as the series or longer counts as 0, so the result is that of offset
        // 0, sqrt(75), and not nan. 2147483647 is also the largest offset the command accepts;
        // badUsage_data() holds the next number.
        QTest::newRow("offset past the series is ignored")
            << QStringList{"--offset", "2147483647"} << QByteArray() << quint64(2147483647) << std::sqrt(75.0);
        QTest::newRow("leading zeros") << QStringList{"--offset", "0004"} << QByteArray() << quint64(4) << kNotANumber;
        QTest::newRow("offset from config.ini") << QStringList{} << skip0 << quint64(0) << std::sqrt(75.0);
        QTest::newRow("option overrides config.ini") << QStringList{"--offset", "3"} << skip0 << quint64(3) << 0.0;
        // On the command line -1 is refused, but in config.ini it counts as 0 and the run goes on.
        // The second row gives another option as well, so that the same holds when settings from
        // both places are combined.
        QTest::newRow("negative offset in config.ini")
            << QStringList{} << QByteArray("[Variable]\nSkip = -1\n") << quint64(0) << std::sqrt(75.0);
        QTest::newRow("negative offset in config.ini with another option")
            << QStringList{"--centre", "median"} << QByteArray("[Variable]\nSkip = -1\n") << quint64(0)
            << std::sqrt(75.0);
    }

    // Holds the column to two yardsticks: the figure worked out by hand, within 1e-12 because its
    // square root is rounded on a path of its own, and scorePatient() for the same offset, to the
    // last bit. The first guards against an error shared by the command and the function, the
    // second against digits lost in the output.
    void offsetChangesDifferenceSd()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, config);
        QFETCH(quint64, offset);
        QFETCH(double, lateDrop);

        QTemporaryDir dir;
        writeWorkbook(dir.filePath(QStringLiteral("cohort.xlsx")), cohort());
        if (!config.isEmpty())
            writeFile(dir.filePath(QStringLiteral("config.ini")), config);
        const Result result = runBatch(dir.path(), options << QStringLiteral("cohort.xlsx"));
        QVERIFY2(result.exitCode == 0, result.err.constData());

        const QStringList column = offsetColumnOf(result.out);
        QCOMPARE(column.size(), 3);
        if (std::isnan(lateDrop))
            QCOMPARE(column[1], QStringLiteral("nan"));
        else
            QVERIFY2(std::fabs(column[1].toDouble() - lateDrop) < 1e-12, qPrintable(column[1]));
        for (int p = 0; p < 3; ++p) {
            PatientRecord record;
            record.values = cohort()[p].values;
            const double expected = scorePatient(record, offset).variability[1];
            if (std::isnan(expected)) {
                QCOMPARE(column[p], QStringLiteral("nan"));
            } else {
                const double read = column[p].toDouble();
                QCOMPARE(std::memcmp(&read, &expected, sizeof read), 0);
            }
        }
    }

    // A workbook of one row per patient has no dates: whatever asks for years, it is scored exactly
    // as per visit; only the command line's explicit request earns a note.
    void timeAxisOnWorkbookWithoutDates_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("config"); // empty: no config.ini
        QTest::addColumn<bool>("note");

        // The defaults but for the axis.
        const QByteArray others = "[Result]\nMedian = 1\n[Variable]\nSkip = 3\n";
        QTest::newRow("years asked for") << QStringList{"--time-axis", "years"} << QByteArray() << true;
        QTest::newRow("visit asked for") << QStringList{"--time-axis=visit"} << QByteArray() << false;
        // The files name Median and Skip because absent keys read as 0: with [Time] alone the
        // centre would be the average and the offset 0, and the output would differ from the plain
        // run for reasons other than the axis. Convergence and Variance can stay out, as their
        // default is 0 already.
        QTest::newRow("years in config.ini") << QStringList{} << others + "[Time]\nAxis = 1\n" << false;
        QTest::newRow("the word years in config.ini") << QStringList{} << others + "[Time]\nAxis = years\n" << false;
        QTest::newRow("config.ini says years, the option visit")
            << QStringList{"--time-axis", "visit"} << others + "[Time]\nAxis = 1\n" << false;
    }

    void timeAxisOnWorkbookWithoutDates()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, config);
        QFETCH(bool, note);

        QTemporaryDir dir;
        writeWorkbook(dir.filePath(QStringLiteral("cohort.xlsx")), cohort());
        const QStringList outputs{"--csv", "-", "--extended", "cohort.xlsx"};
        // The plain run comes first, while no config.ini exists, and its output is the yardstick
        // for the second one.
        const Result plain = runBatch(dir.path(), outputs);
        QVERIFY2(plain.exitCode == 0, plain.err.constData());
        // The constant ends in a line feed, which chopped(1) removes so that the extended columns
        // continue the same header line.
        QVERIFY(plain.out.startsWith(QByteArray(kScoresCsvHeader).chopped(1) + kScoresCsvExtendedColumns + "\n"));
        if (!config.isEmpty())
            writeFile(dir.filePath(QStringLiteral("config.ini")), config);
        const Result result = runBatch(dir.path(), options + outputs);
        QVERIFY2(result.exitCode == 0, result.err.constData());
        QCOMPARE(result.out, plain.out);
        if (note)
            QCOMPARE(result.err, QByteArray("hba1c-batch: note: 'cohort.xlsx' holds no visit dates; the convergence "
                                            "measures are per visit, not per year\n"));
        else
            QCOMPARE(result.err, QByteArray());
    }

    // Two things are on trial: the verdicts show that the file was read, its bytes and time stamp
    // that it was left alone.
    void configIsReadButNeverWritten_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("verdicts");

        const QByteArray defaults = "[Method]\r\nConvergence = 0\r\nVariance = 0\r\n\r\n\r\n[Result]\r\n"
                                    "Median = 1\r\n\r\n\r\n[Variable]\r\nSkip = 3\r\n\r\n\r\n[Info]\r\nShow = 1\r\n";
        QTest::newRow("the program's defaults") << defaults << QStringList{} << QStringList{"B/W", "W/W", "W/B"};
        // These are the settings of the row with four options in verdictsFollowOptions_data(),
        // here taken from the file, and so the verdicts are the same.
        QTest::newRow("slope and average")
            << QByteArray("; chosen in the program\n[Method]\nConvergence = 1\nVariance = 1\n[Result]\n"
                          "Median = 0\n[Variable]\nSkip = 0\n")
            << QStringList{} << QStringList{"B/B", "B/W", "W/B"};
        // Names that were not recognised would read as 0 and give the verdicts of the empty file,
        // with B/B first, so W/W shows that case does not matter.
        QTest::newRow("lower-case names") << QByteArray("[method]\nconvergence = 1\n[result]\nmedian = 1\n")
                                          << QStringList{} << QStringList{"W/W", "B/W", "W/B"};
        QTest::newRow("options override the file")
            << QByteArray("[Method]\nConvergence = 1\n[Result]\nMedian = 0\n")
            << QStringList{"--convergence", "0", "--centre", "median"} << QStringList{"B/W", "W/W", "W/B"};
        // Absent keys read as 0: the average is the centre.
        QTest::newRow("empty file") << QByteArray() << QStringList{} << QStringList{"B/B", "W/W", "W/B"};
        // The verdicts are those of the median difference, the standard deviation and the median
        // centre: the values out of range fall back to 0, 0 and 1. The file itself must still hold
        // 7, -1, 5 and 9 afterwards.
        QTest::newRow("out-of-range values are repaired in memory")
            << QByteArray("[Method]\nConvergence = 7\nVariance = -1\n[Result]\nMedian = 5\n[Info]\nShow = 9\n")
            << QStringList{} << QStringList{"B/W", "W/W", "W/B"};
        QTest::newRow("out-of-range values and an option")
            << QByteArray("[Method]\nConvergence = 3\n[Result]\nMedian = 2\n")
            << QStringList{"--variability", "2"} << QStringList{"B/W", "W/W", "W/W"};
    }

    void configIsReadButNeverWritten()
    {
        QFETCH(QByteArray, config);
        QFETCH(QStringList, options);
        QFETCH(QStringList, verdicts);

        QTemporaryDir dir;
        writeWorkbook(dir.filePath(QStringLiteral("cohort.xlsx")), cohort());
        const QString configPath = dir.filePath(QStringLiteral("config.ini"));
        writeFile(configPath, config);
        // An old time stamp, so that a rewrite within the same second still shows.
        const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-30);
        {
            // Opening for reading and writing keeps the content, where writing alone would empty
            // the file, and setFileTime() needs the file open. The block closes it before the
            // command runs.
            QFile file(configPath);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
        }
        // Read back instead of taken from the value set, because a file system may store the time
        // with less precision.
        const QDateTime before = QFileInfo(configPath).lastModified();

        const Result result = runBatch(dir.path(), options << QStringLiteral("--csv") << QStringLiteral("-")
                                                           << QStringLiteral("cohort.xlsx"));
        QVERIFY2(result.exitCode == 0, result.err.constData());
        QCOMPARE(verdictsOf(result.out), verdicts);
        QCOMPARE(fileBytes(configPath), config);
        QCOMPARE(QFileInfo(configPath).lastModified(), before);
        QCOMPARE(entriesOf(dir.path()), (QStringList{"cohort.xlsx", "config.ini"}));
    }

    // The three ways to ask for the CSV must give the same bytes: a dash for standard output, no
    // output option, and a file name. The file exists already with other content, so the last run
    // also shows that it is replaced as a whole, that standard output stays silent then, and that
    // no temporary file remains in the folder.
    void outputsAgree()
    {
        QTemporaryDir dir;
        writeWorkbook(dir.filePath(QStringLiteral("ids.xlsx")), awkwardIds());
        const Result toStdout = runBatch(dir.path(), {QStringLiteral("--csv"), QStringLiteral("-"),
                                                      QStringLiteral("ids.xlsx")});
        QCOMPARE(toStdout.exitCode, 0);
        const Result byDefault = runBatch(dir.path(), {QStringLiteral("ids.xlsx")});
        QCOMPARE(byDefault.exitCode, 0);
        QCOMPARE(byDefault.out, toStdout.out);

        writeFile(dir.filePath(QStringLiteral("scores.csv")), "an older file, to be replaced\n");
        const Result toFile = runBatch(dir.path(), {QStringLiteral("--csv=scores.csv"), QStringLiteral("ids.xlsx")});
        QVERIFY2(toFile.exitCode == 0, toFile.err.constData());
        QVERIFY(toFile.out.isEmpty());
        QCOMPARE(fileBytes(dir.filePath(QStringLiteral("scores.csv"))), toStdout.out);
        QCOMPARE(entriesOf(dir.path()), (QStringList{"ids.xlsx", "scores.csv"}));
    }

    void unreadableInput_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing file") << "missing";
        QTest::newRow("text file named .xlsx") << "text";
        QTest::newRow("zero bytes") << "empty";
        QTest::newRow("workbook without patients") << "header only";
        QTest::newRow("first ID blank") << "blank first id";
    }

    void unreadableInput()
    {
        QFETCH(QString, kind);

        QTemporaryDir dir;
        const QString name = QStringLiteral("input.xlsx");
        const QString path = dir.filePath(name);
        // The kind "missing" matches no branch, so no input is created for it. "blank first id"
        // has a valid second patient, which shows that the blank first cell is enough to refuse
        // the workbook.
        if (kind == QLatin1String("text"))
            writeFile(path, "Patient,HbA1c\nP1,50\n");
        else if (kind == QLatin1String("empty"))
            writeFile(path, QByteArray());
        else if (kind == QLatin1String("header only"))
            writeWorkbook(path, {});
        else if (kind == QLatin1String("blank first id"))
            writeWorkbook(path, {{QStringLiteral("  "), {50, 51}}, {QStringLiteral("P2"), {50, 52}}});
        // The run names an existing CSV and a new results workbook as outputs. After the failure
        // the first must hold its old bytes and the second must not exist, so a bad input may not
        // cost the user an earlier result.
        const QByteArray existing = "scores of another day\n";
        writeFile(dir.filePath(QStringLiteral("scores.csv")), existing);

        const Result result = runBatch(dir.path(), {QStringLiteral("--csv"), QStringLiteral("scores.csv"),
                                                    QStringLiteral("--results"), QStringLiteral("results.xlsx"), name});
        QCOMPARE(result.exitCode, 1);
        QVERIFY(result.out.isEmpty());

        // The same message as the program gives for the same file name.
        const QString before = QDir::currentPath();
        // The message may depend on the file name as it was given, so the reader is called with
        // the same relative name from the same folder. The old folder is restored before the
        // checks, because a failing check leaves the function at once.
        QVERIFY(QDir::setCurrent(dir.path()));
        QVector<PatientRecord> records;
        QString message;
        const bool read = readPatients(name, &records, &message);
        QVERIFY(QDir::setCurrent(before));
        QVERIFY(!read);
        QVERIFY(!message.isEmpty());
        QVERIFY2(QString::fromLocal8Bit(result.err).contains(message), result.err.constData());

        QCOMPARE(fileBytes(dir.filePath(QStringLiteral("scores.csv"))), existing);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("results.xlsx"))));
    }

    // The rows cover the command line first and the marks file for --ideal after it. The third
    // column is a part of the reason that the first line of standard error must contain, such as
    // the offending option or value, or the file name and line number for a marks file.
    void badUsage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("ideal"); // written to ideal.csv when not empty
        QTest::addColumn<QString>("reasonPart");

        const QString in = QStringLiteral("cohort.xlsx");
        QTest::newRow("unknown option") << QStringList{"--bogus", in} << QByteArray() << "--bogus";
        QTest::newRow("unknown short option") << QStringList{"-x", in} << QByteArray() << "-x";
        QTest::newRow("option name in another case") << QStringList{"--CSV", "-", in} << QByteArray() << "--CSV";
        QTest::newRow("missing value at the end") << QStringList{in, "--csv"} << QByteArray() << "--csv";
        QTest::newRow("value is the end of options") << QStringList{"--csv", "--", in} << QByteArray() << "--csv";
        // Another option is not taken as a value, so --csv is reported as lacking one. A single
        // dash with digits does pass as a value: further down, -1 reaches the range check, which
        // quotes it.
        QTest::newRow("value is another option")
            << QStringList{"--csv", "--results", "r.xlsx", in} << QByteArray() << "--csv";
        QTest::newRow("empty file name") << QStringList{"--results=", in} << QByteArray() << "--results";
        QTest::newRow("convergence 3") << QStringList{"--convergence", "3", in} << QByteArray() << "'3'";
        QTest::newRow("convergence as a word") << QStringList{"--convergence", "slope", in} << QByteArray() << "slope";
        QTest::newRow("variability minus one") << QStringList{"--variability", "-1", in} << QByteArray() << "'-1'";
        QTest::newRow("variability empty") << QStringList{"--variability=", in} << QByteArray() << "--variability";
        QTest::newRow("centre mean") << QStringList{"--centre", "mean", in} << QByteArray() << "mean";
        QTest::newRow("negative offset") << QStringList{"--offset", "-1", in} << QByteArray() << "'-1'";
        QTest::newRow("fractional offset") << QStringList{"--offset", "1.5", in} << QByteArray() << "'1.5'";
        // 2147483647 is accepted as an offset, so this is the first number that is not, and the
        // reason names the limit. The next row has twenty digits, too many for 64 bits, and must
        // be refused in the same way instead of wrapping round to another number.
        QTest::newRow("offset past a signed int") << QStringList{"--offset", "2147483648", in} << QByteArray()
                                                  << "2147483647";
        QTest::newRow("offset of many digits") << QStringList{"--offset", "99999999999999999999", in}
                                               << QByteArray() << "--offset";
        QTest::newRow("offset with a sign") << QStringList{"--offset", "+2", in} << QByteArray() << "'+2'";
        QTest::newRow("offset in exponent form") << QStringList{"--offset", "1e3", in} << QByteArray() << "'1e3'";
        QTest::newRow("empty offset") << QStringList{"--offset=", in} << QByteArray() << "--offset";
        QTest::newRow("option given twice") << QStringList{"--offset", "1", "--offset", "2", in} << QByteArray()
                                            << "more than once";
        QTest::newRow("flag with a value") << QStringList{"--version=2", in} << QByteArray() << "--version";
        QTest::newRow("no input") << QStringList{"--csv", "-"} << QByteArray() << "no input";
        QTest::newRow("two inputs") << QStringList{in, "other.xlsx"} << QByteArray() << "other.xlsx";
        QTest::newRow("input from standard input") << QStringList{"-"} << QByteArray() << "standard input";
        QTest::newRow("results to standard output") << QStringList{"--results", "-", in} << QByteArray()
                                                    << "--results";
        QTest::newRow("analysis to standard output") << QStringList{"--analysis", "-", in} << QByteArray()
                                                     << "--analysis";
        QTest::newRow("ideal from standard input") << QStringList{"--ideal", "-", in} << QByteArray() << "--ideal";
        QTest::newRow("csv over the input") << QStringList{"--csv", in, in} << QByteArray() << in;
        // The folder sub exists, so the path leads back to the input by another spelling, which a
        // comparison of the names alone would miss.
        QTest::newRow("results over the input by another path")
            << QStringList{"--results", "./sub/../cohort.xlsx", in} << QByteArray() << "the input workbook";
        QTest::newRow("two outputs in one file")
            << QStringList{"--results", "out.xlsx", "--analysis", "out.xlsx", in} << QByteArray() << "out.xlsx";
        QTest::newRow("output over the ideal file")
            << QStringList{"--ideal", "ideal.csv", "--csv", "ideal.csv", in} << QByteArray("2,1\n") << "ideal.csv";
        // Standard output can carry one output at a time, since a reader of the stream could not
        // tell where one ends and the next begins. The reason names both options, so the pairs are
        // tested one by one.
        QTest::newRow("quadrants and summary both to standard output")
            << QStringList{"--quadrants", "-", "--summary=-", in} << QByteArray()
            << "--quadrants and --summary cannot both write to standard output";
        QTest::newRow("csv and summary both to standard output")
            << QStringList{"--summary", "-", "--csv", "-", in} << QByteArray()
            << "--csv and --summary cannot both write to standard output";
        QTest::newRow("csv and agreement both to standard output")
            << QStringList{"--csv", "-", "--agreement", "-", in} << QByteArray()
            << "--csv and --agreement cannot both write to standard output; give one a file";
        // The option takes the following argument as its file, which uses up the workbook name and
        // leaves no input.
        QTest::newRow("summary takes the input's name for its file") << QStringList{"--summary", in} << QByteArray()
                                                                     << "no input workbook given";
        QTest::newRow("summary over the input") << QStringList{"--summary", in, in} << QByteArray() << in;
        QTest::newRow("quadrants without a value") << QStringList{in, "--quadrants"} << QByteArray() << "needs a value";
        QTest::newRow("extended without the csv") << QStringList{"--extended", "--summary", "s.json", in}
                                                  << QByteArray() << "give --csv too";
        QTest::newRow("minimum visits below 0") << QStringList{"--min-visits", "-1", in} << QByteArray() << "--min-visits";
        QTest::newRow("minimum visits not a number")
            << QStringList{"--min-visits=two", in} << QByteArray() << "whole number";
        QTest::newRow("minimum visits without a value") << QStringList{in, "--min-visits"} << QByteArray()
                                                        << "needs a value";
        QTest::newRow("ideal file missing") << QStringList{"--ideal", "none.csv", in} << QByteArray() << "none.csv";
        // The device delivers bytes without end, so the marks file has to be read up to a limit; a
        // read to the end would not return.
        QTest::newRow("ideal file that never ends") << QStringList{"--ideal", "/dev/zero", in} << QByteArray()
                                                    << "too large";
        QTest::newRow("ideal file is a folder") << QStringList{"--ideal", "sub", in} << QByteArray() << "sub";
        QTest::newRow("ideal line that does not parse")
            << QStringList{"--ideal", "ideal.csv", in} << QByteArray("row,quadrant\n2,1\n3,x\n") << "ideal.csv:3:";
        QTest::newRow("ideal quadrant out of range")
            << QStringList{"--ideal", "ideal.csv", in} << QByteArray("2,5\n") << "ideal.csv:1:";
        // The cohort fills worksheet rows 2 to 4 below the header in row 1, so row 5 has no
        // patient.
        QTest::newRow("ideal row without a patient")
            << QStringList{"--ideal", "ideal.csv", in} << QByteArray("2,1\r\n\r\n5,2\r\n") << "ideal.csv:3: row 5";
        QTest::newRow("ideal row named twice")
            << QStringList{"--ideal", "ideal.csv", in} << QByteArray("3,1\n4,2\n3,1\n") << "ideal.csv:3:";
        QTest::newRow("ideal row of the header")
            << QStringList{"--ideal", "ideal.csv", in} << QByteArray("1,2\n") << "ideal.csv:1:";
        QTest::newRow("ideal ID without a patient")
            << QStringList{"--ideal", "ideal.csv", in} << QByteArray("id,quadrant\nfalling,1\nstable,2\n")
            << "ideal.csv:3: no patient of the workbook has the ID \"stable\"";
        // An ID is compared with its blanks, so " falling" is not "falling". This agrees with the
        // scores CSV, which writes such an ID unchanged.
        QTest::newRow("ideal ID trimmed")
            << QStringList{"--ideal", "ideal.csv", in} << QByteArray("id,quadrant\n falling,1\n") << "ideal.csv:2:";
        QTest::newRow("ideal IDs without the header")
            << QStringList{"--ideal", "ideal.csv", in} << QByteArray("falling,1\n") << "ideal.csv:1:";
        QTest::newRow("ideal ID with its quote not closed")
            << QStringList{"--ideal", "ideal.csv", in} << QByteArray("id,quadrant\n\"late drop,1\n") << "ideal.csv:2:";
        QTest::newRow("ideal ID named twice")
            << QStringList{"--ideal", "ideal.csv", in} << QByteArray("id,quadrant\nrising,1\nrising,1\n")
            << "ideal.csv:3:";
    }

    // Takes stock of the folder before the run and compares after it, so a refused command line
    // must have no effect on files. Status 2 and an empty standard output tell a script that there
    // are no scores. Standard error holds exactly two lines: the reason, then a pointer to --help.
    void badUsage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, ideal);
        QFETCH(QString, reasonPart);

        QTemporaryDir dir;
        writeWorkbook(dir.filePath(QStringLiteral("cohort.xlsx")), cohort());
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        if (!ideal.isEmpty())
            writeFile(dir.filePath(QStringLiteral("ideal.csv")), ideal);
        const QStringList before = entriesOf(dir.path());
        const QByteArray input = fileBytes(dir.filePath(QStringLiteral("cohort.xlsx")));

        const Result result = runBatch(dir.path(), arguments);
        QCOMPARE(result.exitCode, 2);
        QVERIFY(result.out.isEmpty());
        const QStringList lines = QString::fromLocal8Bit(result.err).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].contains(reasonPart), qPrintable(lines[0]));
        QVERIFY2(lines[1].contains(QLatin1String("--help")), qPrintable(lines[1]));
        // Nothing written, nothing replaced.
        QCOMPARE(entriesOf(dir.path()), before);
        QCOMPARE(fileBytes(dir.filePath(QStringLiteral("cohort.xlsx"))), input);
        if (!ideal.isEmpty())
            QCOMPARE(fileBytes(dir.filePath(QStringLiteral("ideal.csv"))), ideal);
    }

    // A request for help wins over the rest of the command line: the third set without it would be
    // refused for an unknown option and two inputs, yet here it prints the text with status 0. The
    // text goes to standard output, and nothing is written to the folder.
    void help()
    {
        QTemporaryDir dir;
        for (const QStringList &arguments : {QStringList{"--help"}, QStringList{"-h"},
                                             QStringList{"--bogus", "--help", "a.xlsx", "b.xlsx"}}) {
            const Result result = runBatch(dir.path(), arguments);
            QCOMPARE(result.exitCode, 0);
            QVERIFY(result.err.isEmpty());
            const QString text = QString::fromLocal8Bit(result.out);
            for (const char *part : {"--csv", "--results", "--analysis", "--ideal", "--convergence",
                                     "--variability", "--centre", "--offset", "--min-visits", "--quadrants",
                                     "--summary", "Quadrants CSV", "Exit status", "Examples"})
                QVERIFY2(text.contains(QLatin1String(part)), part);
        }
        QVERIFY(entriesOf(dir.path()).isEmpty());
    }

    // Nine lines a patient, in workbook order, each the quadrant of the data analysis workbook's
    // "Median" sheet; IDs quoted as in the scores CSV.
    void quadrantsCsv()
    {
        QTemporaryDir dir;
        writeWorkbook(dir.filePath(QStringLiteral("ids.xlsx")), awkwardIds());
        // Both outputs come from one run, so the CSV can be held against the workbook cell by
        // cell.
        const Result result = runBatch(dir.path(), {QStringLiteral("--quadrants"), QStringLiteral("-"),
                                                    QStringLiteral("--analysis"), QStringLiteral("a.xlsx"),
                                                    QStringLiteral("--centre"), QStringLiteral("average"),
                                                    QStringLiteral("ids.xlsx")});
        QVERIFY2(result.exitCode == 0, result.err.constData());
        QVERIFY(result.out.startsWith("id,combination,convergence,variability,quadrant\n"));
        QVERIFY(result.out.contains("\n\"Doe, Jane\",0,0,0,"));
        const QVector<QStringList> records = parseCsv(result.out);
        QCOMPARE(records.size(), 1 + 9 * awkwardIds().size());
        xlsx::Document median(dir.filePath(QStringLiteral("a.xlsx")));
        QVERIFY2(median.isLoaded(), qPrintable(median.errorString()));
        int empty = 0;
        for (int p = 0; p < awkwardIds().size(); ++p) {
            for (int c = 0; c < 9; ++c) {
                // Combination c stands for convergence method c / 3 and variability method c % 3,
                // so 5 is the linear slope with the interquartile range. The records of patient p
                // start at 1 + 9p.
                const QStringList &fields = records[1 + 9 * p + c];
                QCOMPARE(fields.size(), 5);
                QCOMPARE(fields[0], awkwardIds()[p].id);
                QCOMPARE(fields[1], QString::number(c));
                QCOMPARE(fields[2], QString::number(c / 3));
                QCOMPARE(fields[3], QString::number(c % 3));
                // Judged against the median whatever --centre says, as the workbook is.
                const QVariant cell = median.read(p + 2, c + 2);
                QCOMPARE(fields[4], cell.isValid() ? QString::number(cell.toInt()) : QString());
                // Counts the combinations without a quadrant. The check after the loop makes sure
                // that such cells occurred, so that the comparison of empty cells was put to use.
                empty += fields[4].isEmpty() ? 1 : 0;
            }
        }
        // The single value of "two\nlines" and the short series give patients without a quadrant.
        QVERIFY(empty >= 9);
    }

    // Reads the whole summary back and compares it with values computed here. The cohort is that
    // of minimumVisits(), with a minimum of 2, so "once" is left out and four patients set the
    // centres. Centre, variability and minimum visits are chosen to differ from the defaults, so
    // that a summary reporting defaults instead of the settings in force is caught.
    void summaryJson()
    {
        QTemporaryDir dir;
        writeWorkbook(dir.filePath(QStringLiteral("short.xlsx")),
                      {{QStringLiteral("once"), {40}}, {QStringLiteral("a"), {60, 58, 61}},
                       {QStringLiteral("b"), {50, 52, 55}}, {QStringLiteral("c"), {70, 66}},
                       {QStringLiteral("d"), {50, 53.5}}});
        const Result result =
            runBatch(dir.path(), {QStringLiteral("--summary"), QStringLiteral("summary.json"), QStringLiteral("--min-visits"),
                                  QStringLiteral("2"), QStringLiteral("--centre"), QStringLiteral("average"),
                                  QStringLiteral("--variability=2"), QStringLiteral("--time-axis=years"),
                                  QStringLiteral("short.xlsx")});
        QVERIFY2(result.exitCode == 0, result.err.constData());
        QVERIFY(result.out.isEmpty());
        QVERIFY2(result.err.contains("holds no visit dates"), result.err.constData());
        QJsonParseError parseError;
        const QByteArray text = fileBytes(dir.filePath(QStringLiteral("summary.json")));
        const QJsonObject summary = QJsonDocument::fromJson(text, &parseError).object();
        QVERIFY2(parseError.error == QJsonParseError::NoError, qPrintable(parseError.errorString()));
        QVERIFY(text.endsWith('\n'));

        // Gives the names in sorted order. Comparing the full list means that a key added to the
        // summary needs an entry here too.
        const auto keys = [](const QJsonObject &object) {
            QStringList names = object.keys();
            names.sort();
            return names;
        };
        const QStringList measures{"difference_sd_offset", "exponential_k", "interquartile_range",
                                   "linear_least_squares", "median_difference", "standard_deviation"};
        QCOMPARE(keys(summary),
                 (QStringList{"centres", "input", "patients", "program", "quadrants", "settings", "version"}));
        QCOMPARE(summary.value("program").toString(), QStringLiteral("hba1c-batch"));
        // The expected version is taken from the program's own --version output, so a new version
        // does not change this test.
        const Result version = runBatch(dir.path(), {QStringLiteral("--version")});
        QCOMPARE(version.out, "hba1c-batch " + summary.value("version").toString().toUtf8() + "\n");

        const QJsonObject input = summary.value("input").toObject();
        QCOMPARE(keys(input), (QStringList{"file", "looks_like_percent", "sheet"}));
        QCOMPARE(input.value("file").toString(), QStringLiteral("short.xlsx"));
        QCOMPARE(input.value("sheet").toString(), QStringLiteral("Sheet1"));
        QCOMPARE(input.value("looks_like_percent").toBool(), false);

        const QJsonObject settings = summary.value("settings").toObject();
        QCOMPARE(keys(settings),
                 (QStringList{"centre", "convergence", "minimum_visits", "offset", "time_axis", "variability"}));
        // Asked for years, but a workbook of one row per patient has no dates: per visit.
        QCOMPARE(settings.value("time_axis").toString(), QStringLiteral("visit"));
        QCOMPARE(settings.value("convergence").toInt(), 0);
        QCOMPARE(settings.value("variability").toInt(), 2);
        QCOMPARE(settings.value("centre").toString(), QStringLiteral("average"));
        QCOMPARE(settings.value("offset").toInt(), 3);
        QCOMPARE(settings.value("minimum_visits").toInt(), 2);

        const QJsonObject patients = summary.value("patients").toObject();
        QCOMPARE(keys(patients), (QStringList{"classified", "left_out", "read", "with_value"}));
        QCOMPARE(patients.value("read").toInt(), 5);
        QCOMPARE(patients.value("classified").toInt(), 4);
        QCOMPARE(patients.value("left_out").toInt(), 1);
        const QJsonObject withValue = patients.value("with_value").toObject();
        QCOMPARE(keys(withValue), measures);
        // The count is among the classified patients: "once" has a standard deviation too, 0, but
        // is not in this 4.
        QCOMPARE(withValue.value("standard_deviation").toInt(), 4);
        // Every series is shorter than the offset 3, which then counts as 0: each has a value.
        QCOMPARE(withValue.value("difference_sd_offset").toInt(), 4);

        // The centres of the four classified patients, as the program computes them.
        QVector<PatientScores> scores;
        for (const QVector<double> &values : QVector<QVector<double>>{{60, 58, 61}, {50, 52, 55}, {70, 66}, {50, 53.5}})
            scores.append(scorePatient(PatientRecord{QString(), values, -1}, 3));
        PatientScores median;
        PatientScores average;
        computeCentres(scores, &median, &average);
        const QJsonObject centres = summary.value("centres").toObject();
        QCOMPARE(keys(centres), (QStringList{"average", "median"}));
        // The first three names belong to convergence and the last three to variability, which the
        // split at k < 3 below relies on.
        const char *names[6] = {"median_difference", "linear_least_squares", "exponential_k",
                                "standard_deviation", "difference_sd_offset", "interquartile_range"};
        for (int k = 0; k < 6; ++k) {
            for (const auto &[name, centre] : {std::pair{"median", &median}, std::pair{"average", &average}}) {
                const QJsonObject values = centres.value(QLatin1String(name)).toObject();
                QCOMPARE(keys(values), measures);
                const double expected = k < 3 ? centre->convergence[k] : centre->variability[k - 3];
                // Read back to the very double.
                const double written = values.value(QLatin1String(names[k])).toDouble();
                QVERIFY2(written == expected, qPrintable(QString::number(written, 'g', 17)));
            }
        }
        // The SDs in order are 1.247, 1.75, 2 and 2.055, and the median of an even count is the
        // mean of the middle two.
        QCOMPARE(centres.value("median").toObject().value("standard_deviation").toDouble(), 1.875);

        const QJsonObject quadrants = summary.value("quadrants").toObject();
        QCOMPARE(keys(quadrants), (QStringList{"centre", "combinations"}));
        // The quadrants are judged against the median although this run asked for the average; the
        // same holds for the quadrants CSV.
        QCOMPARE(quadrants.value("centre").toString(), QStringLiteral("median"));
        const QJsonArray combinations = quadrants.value("combinations").toArray();
        QCOMPARE(combinations.size(), 9);
        for (int c = 0; c < 9; ++c) {
            const QJsonObject combination = combinations.at(c).toObject();
            QCOMPARE(keys(combination), (QStringList{"combination", "convergence", "none", "quadrant_1", "quadrant_2",
                                                     "quadrant_3", "quadrant_4", "variability"}));
            QCOMPARE(combination.value("combination").toInt(), c);
            QCOMPARE(combination.value("convergence").toInt(), c / 3);
            QCOMPARE(combination.value("variability").toInt(), c % 3);
            // Slot 0 counts patients without a quadrant, slots 1 to 4 the quadrants, so
            // combinationQuadrant() must return a number from 0 to 4.
            std::array<int, 5> expected{};
            for (const PatientScores &patient : scores)
                ++expected[combinationQuadrant(patient, median, c)];
            ++expected[0]; // "once", not classified
            QCOMPARE(combination.value("none").toInt(), expected[0]);
            for (int q = 1; q <= 4; ++q)
                QCOMPARE(combination.value(QStringLiteral("quadrant_%1").arg(q)).toInt(), expected[q]);
        }
        // Median differences 0.5, 2.5, -4 and 3.5 against 1.5, standard deviations 1.247, 2.055, 2
        // and 1.75 against 1.875: B/B, W/W, B/W, W/B.
        const QJsonObject first = combinations.at(0).toObject();
        // Each of the four patients falls into a quadrant of its own, and the last count is
        // "once". Quadrant 1 is W/W, 2 is B/W and 4 is W/B, as in the analysis workbook further
        // down, which leaves 3 for B/B.
        QCOMPARE(first.value("quadrant_1").toInt(), 1);
        QCOMPARE(first.value("quadrant_2").toInt(), 1);
        QCOMPARE(first.value("quadrant_3").toInt(), 1);
        QCOMPARE(first.value("quadrant_4").toInt(), 1);
        QCOMPARE(first.value("none").toInt(), 1);
    }

    // A centre without a value is null: JSON has no NaN.
    void summaryWithoutACentre()
    {
        QTemporaryDir dir;
        writeWorkbook(dir.filePath(QStringLiteral("single.xlsx")), {{QStringLiteral("one"), {55}}, {QStringLiteral("two"), {57}}});
        const Result result = runBatch(dir.path(), {QStringLiteral("--summary=-"), QStringLiteral("single.xlsx")});
        QVERIFY2(result.exitCode == 0, result.err.constData());
        const QJsonObject summary = QJsonDocument::fromJson(result.out).object();
        const QJsonObject median = summary.value("centres").toObject().value("median").toObject();
        // isNull() is false for a key that is absent, so this also demands that the key is there.
        // Single values have no differences and hence no median difference, while the standard
        // deviation of one value is 0, so that centre exists.
        QVERIFY(median.value("median_difference").isNull());
        QCOMPARE(median.value("standard_deviation").toDouble(), 0.0);
        QCOMPARE(summary.value("patients").toObject().value("with_value").toObject().value("median_difference").toInt(), 0);
        QCOMPARE(summary.value("quadrants").toObject().value("combinations").toArray().at(0).toObject().value("none").toInt(), 2);
    }

    // Values that look like percent are scored as they stand, with a note for the script's author.
    void percentNote_data()
    {
        QTest::addColumn<QVector<double>>("values");
        QTest::addColumn<bool>("note");
        // Both ends of the range count as percent: 20 here and 3 in the last row. One value above
        // it, 53, is enough to turn the note off, as the whole workbook has to lie within the
        // range. The second patient's 8.1 and 7.9 lie inside it, so the values of the row decide.
        QTest::newRow("all between 3 and 20") << QVector<double>{6.5, 7.2, 20} << true;
        QTest::newRow("one in mmol/mol") << QVector<double>{6.5, 7.2, 53} << false;
        QTest::newRow("from 3") << QVector<double>{3, 3.5} << true;
    }

    void percentNote()
    {
        QFETCH(QVector<double>, values);
        QFETCH(bool, note);
        QTemporaryDir dir;
        writeWorkbook(dir.filePath(QStringLiteral("pct.xlsx")), {{QStringLiteral("P1"), values}, {QStringLiteral("P2"), {8.1, 7.9}}});
        const Result result = runBatch(dir.path(), {QStringLiteral("--summary"), QStringLiteral("s.json"),
                                                    QStringLiteral("--csv"), QStringLiteral("-"), QStringLiteral("pct.xlsx")});
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(verdictsOf(result.out).size(), 2);
        // By the formula in the note, 7.2 percent would be 10.929 x 5.05, about 55.2 mmol/mol. The
        // command does not convert; it prints the note and scores 7.2.
        const QByteArray expected = "hba1c-batch: note: every HbA1c value in 'pct.xlsx' lies between 3 and 20, so they "
                                    "look like percent (NGSP/DCCT) rather than mmol/mol (IFCC); they are scored as they "
                                    "stand (mmol/mol = 10.929 x (percent - 2.15))\n";
        QCOMPARE(result.err, note ? expected : QByteArray());
        const QJsonObject summary = QJsonDocument::fromJson(fileBytes(dir.filePath(QStringLiteral("s.json")))).object();
        QCOMPARE(summary.value("input").toObject().value("looks_like_percent").toBool(), note);
    }

    // A folder that does not exist and a folder in place of the file are the two ways to fail
    // here. The rows with a second output show that one failure does not stop the other output,
    // while the status still reports it.
    void unwritableOutput_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("written"); // an output of the same run that must still appear

        QTest::newRow("csv in a missing folder") << QStringList{"--csv", "missing/scores.csv"}
                                                 << "missing/scores.csv" << "";
        QTest::newRow("csv onto a folder") << QStringList{"--csv", "sub"} << "sub" << "";
        QTest::newRow("results in a missing folder") << QStringList{"--results", "missing/r.xlsx"}
                                                     << "missing/r.xlsx" << "";
        QTest::newRow("analysis in a missing folder") << QStringList{"--analysis", "missing/a.xlsx"}
                                                      << "missing/a.xlsx" << "";
        QTest::newRow("one failure, the other output still written")
            << QStringList{"--csv", "missing/scores.csv", "--results", "r.xlsx"} << "missing/scores.csv" << "r.xlsx";
        QTest::newRow("quadrants in a missing folder") << QStringList{"--quadrants", "missing/q.csv"} << "missing/q.csv"
                                                       << "";
        QTest::newRow("summary onto a folder, the quadrants still written")
            << QStringList{"--summary", "sub", "--quadrants", "q.csv"} << "sub" << "q.csv";
    }

    void unwritableOutput()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, named);
        QFETCH(QString, written);

        QTemporaryDir dir;
        writeWorkbook(dir.filePath(QStringLiteral("cohort.xlsx")), cohort());
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        const Result result = runBatch(dir.path(), arguments << QStringLiteral("cohort.xlsx"));
        QCOMPARE(result.exitCode, 3);
        QVERIFY2(QString::fromLocal8Bit(result.err).contains(named), result.err.constData());
        QVERIFY(QDir(dir.filePath(QStringLiteral("sub"))).isEmpty());
        // In name order, as entriesOf() returns it: r.xlsx and q.csv both sort between the
        // workbook and sub, hence position 1.
        QStringList expected{"cohort.xlsx", "sub"};
        if (!written.isEmpty())
            expected.insert(1, written);
        QCOMPARE(entriesOf(dir.path()), expected);
    }

    // Writes to /dev/full fail for lack of space, as on a full disk. With buffered output such an
    // error may not show before the flush, so the command has to notice a failure there too before
    // it reports success.
    void fullStandardOutput()
    {
        if (!QFileInfo::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full here");
        QTemporaryDir dir;
        writeWorkbook(dir.filePath(QStringLiteral("cohort.xlsx")), cohort());
        const Result result = runBatch(dir.path(), {QStringLiteral("--csv"), QStringLiteral("-"),
                                                    QStringLiteral("cohort.xlsx")},
                                       QStringLiteral("/dev/full"));
        QCOMPARE(result.exitCode, 3);
        QVERIFY2(result.err.contains("standard output"), result.err.constData());
    }

    // A pipe or a device (such as /dev/null, which the benchmark writes to) is written into; renaming
    // a finished file over it would replace it, and as root that succeeds. A FIFO stands in for the
    // device here, so that a failure of this test harms nothing.
    void outputIntoPipe_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("csv") << "--csv" << 0;
        QTest::newRow("results workbook") << "--results" << 3;
        QTest::newRow("analysis workbook") << "--analysis" << 3;
    }

    void outputIntoPipe()
    {
        QFETCH(QString, option);
        QFETCH(int, exitCode);

        QTemporaryDir dir;
        writeWorkbook(dir.filePath(QStringLiteral("cohort.xlsx")), cohort());
        const QByteArray pipe = QFile::encodeName(dir.filePath(QStringLiteral("pipe")));
        QCOMPARE(::mkfifo(pipe.constData(), 0600), 0);
        // Opening a FIFO for reading without blocking succeeds at once, though nobody writes yet.
        // This end must be open before the command runs, or its own opening for writing could wait
        // for a reader. Since the pipe is emptied after the run, the output has to fit into its
        // buffer, which the CSV of three patients does.
        const int reader = ::open(pipe.constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(reader >= 0);

        const Result result = runBatch(dir.path(), {option, QStringLiteral("pipe"), QStringLiteral("cohort.xlsx")});
        QByteArray received;
        char buffer[4096];
        // read() returns 0 when the writer has closed its end and the buffer is empty, which ends
        // the loop.
        for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;)
            received.append(buffer, static_cast<int>(n));
        ::close(reader);

        struct stat info;
        QCOMPARE(::stat(pipe.constData(), &info), 0);
        // Were the pipe replaced by a renamed file, the name would still exist, so its type is
        // checked as well.
        QVERIFY(S_ISFIFO(info.st_mode));
        QCOMPARE(entriesOf(dir.path()), (QStringList{"cohort.xlsx", "pipe"}));
        QCOMPARE(result.exitCode, exitCode);
        if (exitCode == 0) {
            QCOMPARE(verdictsOf(received), (QStringList{"B/W", "W/W", "W/B"}));
        } else {
            QVERIFY(received.isEmpty());
            QVERIFY2(result.err.contains("'pipe'"), result.err.constData());
        }
    }

    // Whole numbers leave no measure a hair off a centre it equals on paper: the sample cohort's
    // verdicts under every method and both centres, and its quadrants in the data analysis
    // workbook, are those the program gave before its comparisons rounded (the reference was
    // written by that build). The numbers themselves are never rounded.
    void wholeNumbersDecideAsBefore()
    {
        // Each reference record holds the ID, nine verdicts against the median, nine against the
        // average and nine quadrants: columns 0, 1 to 9, 10 to 18 and 19 to 27. Forty patients and
        // the header make 41 records.
        QFile file(QStringLiteral(HBA1C_TEST_DATA_DIR "/fixtures/sample-cohort-decisions.csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QVector<QStringList> reference = parseCsv(file.readAll());
        QCOMPARE(reference.size(), 41);
        const QString cohort = QStringLiteral(HBA1C_TEST_DATA_DIR "/../../examples/sample-cohort.xlsx");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());

        const QStringList centres{QStringLiteral("median"), QStringLiteral("average")};
        // Eighteen runs, two centres by nine combinations. For the average and combination 4 the
        // column is 1 + 9 + 4 = 14.
        for (int centre = 0; centre < 2; ++centre) {
            for (int c = 0; c < 9; ++c) {
                const Result result = runBatch(dir.path(), {QStringLiteral("--centre"), centres[centre],
                                                            QStringLiteral("--convergence"), QString::number(c / 3),
                                                            QStringLiteral("--variability"), QString::number(c % 3),
                                                            cohort});
                QVERIFY2(result.exitCode == 0, result.err.constData());
                const QStringList verdicts = verdictsOf(result.out);
                QCOMPARE(verdicts.size(), 40);
                for (int p = 0; p < 40; ++p)
                    QCOMPARE(verdicts[p], reference[p + 1][1 + 9 * centre + c]);
            }
        }

        const QString analysis = dir.filePath(QStringLiteral("analysis.xlsx"));
        // One run is enough for the quadrants, since the first sheet holds the nine combinations
        // side by side, judged against the median.
        const Result result = runBatch(dir.path(), {QStringLiteral("--analysis"), analysis, cohort});
        QVERIFY2(result.exitCode == 0, result.err.constData());
        xlsx::Document median(analysis);
        QVERIFY2(median.isLoaded(), qPrintable(median.errorString()));
        for (int p = 0; p < 40; ++p) {
            QCOMPARE(median.read(p + 2, 1).toString(), reference[p + 1][0]);
            for (int c = 0; c < 9; ++c) {
                const QVariant cell = median.read(p + 2, c + 2);
                QCOMPARE(cell.isValid() ? QString::number(cell.toInt()) : QString(), reference[p + 1][19 + c]);
            }
        }
    }

    // The workbooks come from the writer functions; here only that the command hands them the right
    // data: the patients, the settings in force and the ideal quadrants.
    void workbooksAndIdealQuadrants_data()
    {
        QTest::addColumn<QByteArray>("ideal");
        // Both rows give the same marks in the two forms a file may take: falling 3, late drop 2,
        // rising -1. Row 2 of the worksheet is the first patient. Blanks around row numbers, a
        // blank line, CR LF and marks out of workbook order are accepted, and so are a byte order
        // mark and a quoted ID.
        QTest::newRow("marks by row") << QByteArray("row,quadrant\r\n 2 , 3\r\n\r\n4,-1\r\n3,2\r\n");
        QTest::newRow("marks by ID") << QByteArray("\xEF\xBB\xBFid,quadrant\nrising,-1\n\"late drop\",2\nfalling,3\n");
    }

    void workbooksAndIdealQuadrants()
    {
        QFETCH(QByteArray, ideal);
        QTemporaryDir dir;
        writeWorkbook(dir.filePath(QStringLiteral("cohort.xlsx")), cohort());
        writeFile(dir.filePath(QStringLiteral("ideal.csv")), ideal);

        // Offset 0 instead of the default 3 shows up in two labels checked below, so a writer that
        // got the default settings would be noticed.
        const Result result = runBatch(dir.path(), {QStringLiteral("--ideal"), QStringLiteral("ideal.csv"),
                                                    QStringLiteral("--offset"), QStringLiteral("0"),
                                                    QStringLiteral("--results"), QStringLiteral("results.xlsx"),
                                                    QStringLiteral("--analysis"), QStringLiteral("analysis.xlsx"),
                                                    QStringLiteral("--csv"), QStringLiteral("scores.csv"),
                                                    QStringLiteral("cohort.xlsx")});
        QVERIFY2(result.exitCode == 0, result.err.constData());
        QVERIFY(result.out.isEmpty());
        QCOMPARE(verdictsOf(fileBytes(dir.filePath(QStringLiteral("scores.csv")))),
                 (QStringList{"B/W", "W/W", "W/B"}));

        // Our reader opens both; their first sheets hold the patients.
        {
            xlsx::Document results(dir.filePath(QStringLiteral("results.xlsx")));
            QVERIFY2(results.isLoaded(), qPrintable(results.errorString()));
            // The header row numbers the visits, so the cell above the first values is 1. Cell (3,
            // 6) is the fifth value of the second patient, the late drop to 40.
            QCOMPARE(results.read(1, 2).toDouble(), 1.0);
            QCOMPARE(results.read(2, 1).toString(), QStringLiteral("falling"));
            QCOMPARE(results.read(3, 6).toDouble(), 40.0);
            QCOMPARE(results.read(4, 1).toString(), QStringLiteral("rising"));
        }
        {
            xlsx::Document analysis(dir.filePath(QStringLiteral("analysis.xlsx")));
            QVERIFY2(analysis.isLoaded(), qPrintable(analysis.errorString()));
            QCOMPARE(analysis.read(1, 1).toString(), QStringLiteral("Patient ID"));
            // Column 1 holds the IDs and column 2 combination 0, so column 3 is combination 1, the
            // difference SD, whose label carries the offset.
            QCOMPARE(analysis.read(1, 3).toString(),
                     QStringLiteral("Median difference + Difference standard Deviation + offset 0"));
            QCOMPARE(analysis.read(2, 1).toString(), QStringLiteral("falling"));
            // Median difference + standard deviation against the median: B/W, W/W, W/B.
            QCOMPARE(analysis.read(2, 2).toInt(), 2);
            QCOMPARE(analysis.read(3, 2).toInt(), 1);
            QCOMPARE(analysis.read(4, 2).toInt(), 4);
        }

        // The path is set at build time; CMake leaves a value ending in NOTFOUND when it finds no
        // interpreter. The checks above have been made by then, so a skip gives up the remaining
        // sheets and no more.
        const QString python = QStringLiteral(HBA1C_PYTHON3);
        if (python.isEmpty() || python.endsWith(QLatin1String("NOTFOUND")))
            QSKIP("python3 with openpyxl is needed to look at the other sheets");
        // Prints one JSON object for the test to parse. Cells are addressed from 1, so rows 2 to 4
        // of IdealCompare are the patients in workbook order, with the mark in the second column.
        const char *script = R"(
import json, sys, openpyxl
results = openpyxl.load_workbook(sys.argv[1])
analysis = openpyxl.load_workbook(sys.argv[2])
ideal = analysis["IdealCompare"]
print(json.dumps({
    "results": results.sheetnames,
    "analysis": analysis.sheetnames,
    "offsetLabel": results["Method result"].cell(6, 1).value,
    "lateDropSd": results["Method result"].cell(5, 3).value,
    "ideal": [ideal.cell(r, 2).value for r in (2, 3, 4)],
    "idealIds": [ideal.cell(r, 1).value for r in (2, 3, 4)],
}))
)";
        QProcess process;
        process.setWorkingDirectory(dir.path());
        process.start(python, {QStringLiteral("-c"), QString::fromLatin1(script), QStringLiteral("results.xlsx"),
                               QStringLiteral("analysis.xlsx")});
        QVERIFY(process.waitForFinished(120000));
        // A missing module is excused; another failure of the script falls through to the check of
        // its status.
        if (process.exitCode() != 0 && process.readAllStandardError().contains("No module named"))
            QSKIP("openpyxl is not installed");
        QCOMPARE(process.exitCode(), 0);
        const QJsonObject found = QJsonDocument::fromJson(process.readAllStandardOutput()).object();

        QCOMPARE(found.value(QStringLiteral("results")).toVariant().toStringList(),
                 (QStringList{"Data", "Method result", "Graph"}));
        // The list is built in the order of the tabs and compared letter for letter, 21 names in
        // total, so a renamed or moved sheet fails here.
        QStringList analysisSheets{"Median"};
        for (int k = 1; k <= 9; ++k)
            analysisSheets << QStringLiteral("Compare %1").arg(k);
        analysisSheets << "AnovaMedian" << "Convergence&Variability";
        for (int k = 1; k <= 3; ++k)
            analysisSheets << QStringLiteral("Covergence compare %1").arg(k);
        analysisSheets << "ConvAnova";
        for (int k = 1; k <= 3; ++k)
            analysisSheets << QStringLiteral("Variability compare %1").arg(k);
        analysisSheets << "VarAnova" << "IdealCompare";
        QCOMPARE(found.value(QStringLiteral("analysis")).toVariant().toStringList(), analysisSheets);
        QCOMPARE(found.value(QStringLiteral("offsetLabel")).toString(),
                 QStringLiteral("Standard deviation difference offset0"));
        QCOMPARE(found.value(QStringLiteral("lateDropSd")).toDouble(), 8.0);
        QCOMPARE(found.value(QStringLiteral("idealIds")).toVariant().toStringList(),
                 (QStringList{"falling", "late drop", "rising"}));
        // The marks come back in workbook order, although both files name rising before late drop.
        const QJsonArray marks = found.value(QStringLiteral("ideal")).toArray();
        QCOMPARE(marks.size(), 3);
        QCOMPARE(marks[0].toInt(), 3);
        QCOMPARE(marks[1].toInt(), 2);
        QCOMPARE(marks[2].toInt(), -1);
    }

    // A marks file without a mark is no fault: the run goes on as without --ideal, but says so,
    // since whoever named the file meant some marks.
    void idealFileWithoutMarks_data()
    {
        QTest::addColumn<QByteArray>("ideal");
        QTest::addColumn<QByteArray>("why");
        QTest::newRow("empty file") << QByteArray() << QByteArray("it is empty");
        // A byte order mark, line ends and a lone blank count for nothing, so the file is reported
        // as empty. The two reasons tell apart a file without text and one that stops after its
        // header.
        QTest::newRow("blank lines after a byte order mark") << QByteArray("\xEF\xBB\xBF\r\n \n") << QByteArray("it is empty");
        QTest::newRow("header line only") << QByteArray("id,quadrant\n") << QByteArray("it holds only its header line");
        QTest::newRow("row form header, CR LF and a blank line")
            << QByteArray("row,quadrant\r\n\r\n") << QByteArray("it holds only its header line");
    }

    void idealFileWithoutMarks()
    {
        QFETCH(QByteArray, ideal);
        QFETCH(QByteArray, why);
        QTemporaryDir dir;
        writeWorkbook(dir.filePath(QStringLiteral("cohort.xlsx")), cohort());
        writeFile(dir.filePath(QStringLiteral("ideal.csv")), ideal);

        // --agreement is asked for as well, because its statistics use the marks and must cope
        // with having none.
        const Result result = runBatch(dir.path(), {QStringLiteral("--ideal"), QStringLiteral("ideal.csv"),
                                                    QStringLiteral("--agreement"), QStringLiteral("agreement.csv"),
                                                    QStringLiteral("--csv"), QStringLiteral("-"),
                                                    QStringLiteral("cohort.xlsx")});
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.err, "hba1c-batch: note: the ideal quadrant file 'ideal.csv' holds no marks: " + why + '\n');
        QCOMPARE(verdictsOf(result.out), (QStringList{"B/W", "W/W", "W/B"}));
        // No patient is marked: the statistics against the marks are undefined.
        const QByteArray agreement = fileBytes(dir.filePath(QStringLiteral("agreement.csv")));
        QVERIFY2(agreement.contains("\nideal,0,ideal,n,0\n"), agreement.constData());
    }
};

// The tests start processes and read files without showing a window, so a core application is
// enough and no display is needed.
QTEST_GUILESS_MAIN(TestBatchCommand)
#include "tst_batchcommand.moc"
