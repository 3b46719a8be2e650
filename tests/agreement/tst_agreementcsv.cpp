/*
 * Tests the agreement CSV in two ways: built in process from six fixed patients, and as the batch
 * program writes it when run in a temporary folder. The expected layout is spelled out as 582 keys
 * followed by 1454 later ones, and the in-process test walks the lines against that list before it
 * looks up single values and compares them with the computed result. Tests of the program judge it
 * by its exit code, its two output streams and the files it leaves. They share constants and
 * helpers but no state, so each can run alone.
 */
#include "agreementcsv.h"
#include "centres.h"
#include "scorescsv.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <string>

using namespace agreement;

namespace {

// The program runs with a temporary folder as its working directory, so the test data folder has
// to be an absolute path; a relative one would be looked up in that folder.
const QString kSampleCohort = QStringLiteral(HBA1C_TEST_DATA_DIR "/../../examples/sample-cohort.xlsx");

// What one run of the batch program left behind. The defaults describe a run that did not start or
// did not end in time.
struct Run
{
    // -1 means no result at all and -1000 a crash, so neither can be mistaken for the codes 0, 2
    // and 3 that the tests expect.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run batch(const QStringList &arguments, const QString &folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(HBA1C_BATCH_EXE), arguments);
    Run run;
    // Past two minutes the run counts as failed and its output is dropped; the process is killed
    // when the QProcess goes out of scope.
    if (!process.waitForStarted() || !process.waitForFinished(120000))
        return run;
    // After a crash the value of exitCode() means nothing, so it is asked for only after a normal
    // exit.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1000;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// The order matters, since measures are addressed by position: mean is 6 and arv is 11. The first
// six are also the ones compared with the ideal quadrants, so a new key may not be put among them.
const QStringList kMeasureKeys = {"median_difference", "linear_least_squares", "exponential_k", "standard_deviation",
                                  "difference_sd_offset", "interquartile_range", "mean", "sample_sd", "cv_percent",
                                  "adjusted_sd", "hvs_percent", "arv"};

// The rows that came first, as scripts written for them read them: their keys in their order.
QStringList firstKeys()
{
    const QStringList kappa = {"n", "agreement", "kappa", "kappa_se", "kappa_low", "kappa_high"};
    QStringList keys;
    // Pairs with c1 < c2 only: 8 + 7 + ... + 1 = 36 pairs of 6 statistics, 216 lines. The tests
    // below count on this to find where the next table starts.
    for (int c1 = 0; c1 < 9; ++c1)
        for (int c2 = c1 + 1; c2 < 9; ++c2)
            for (const QString &s : kappa)
                keys << QStringLiteral("combinations,%1,%2,%3").arg(c1).arg(c2).arg(s);
    for (int c = 0; c < 9; ++c)
        for (const QString &s : kappa)
            keys << QStringLiteral("ideal,%1,ideal,%2").arg(c).arg(s);
    // The 4 by 4 table goes row by row, so cell k of the stored table is q(k / 4 + 1)_(k % 4 + 1):
    // k = 5 is q2_2.
    for (int c = 0; c < 9; ++c)
        for (int i = 1; i <= 4; ++i)
            for (int j = 1; j <= 4; ++j)
                keys << QStringLiteral("confusion,%1,ideal,q%2_%3").arg(c).arg(i).arg(j);
    const QStringList &measures = kMeasureKeys;
    // Twelve measures make 12 * 11 / 2 = 66 pairs, two lines for each.
    for (int a = 0; a < 12; ++a)
        for (int b = a + 1; b < 12; ++b)
            for (const char *s : {"n", "spearman"})
                keys << QStringLiteral("measures,%1,%2,%3").arg(measures.at(a), measures.at(b), QLatin1String(s));
    for (int m = 0; m < 6; ++m)
        for (const QString &s : kappa)
            keys << QStringLiteral("measure_ideal,%1,ideal,%2").arg(measures.at(m), s);
    return keys;
}

// The rows that follow them, as the README names them.
QStringList laterKeys()
{
    const QStringList details = {"kappa_w", "kappa_w_se", "kappa_w_low", "kappa_w_high", "pabak", "boot_low",
                                 "boot_high", "kappa_w_boot_low", "kappa_w_boot_high", "z", "p", "p_holm"};
    // These rows belong to no pair, yet they keep the empty fields so that the value is still the
    // fifth.
    QStringList keys = {"bootstrap,,,replicates", "bootstrap,,,seed"};
    // The flag comes after the twelve details of its own pair, 13 lines for each, not in a block
    // of its own at the end.
    for (int c1 = 0; c1 < 9; ++c1)
        for (int c2 = c1 + 1; c2 < 9; ++c2)
            for (const QString &s : details + QStringList{"shares_axis"})
                keys << QStringLiteral("combinations,%1,%2,%3").arg(c1).arg(c2).arg(s);
    for (int c = 0; c < 9; ++c)
        for (const QString &s : details)
            keys << QStringLiteral("ideal,%1,ideal,%2").arg(c).arg(s);
    // Each estimate is followed at once by its two bounds, as in sensitivity, sensitivity_low,
    // sensitivity_high. That is 9 * 4 * 4 * 3 = 432 lines.
    for (int c = 0; c < 9; ++c)
        for (int q = 1; q <= 4; ++q)
            for (const char *s : {"sensitivity", "specificity", "ppv", "npv"})
                for (const char *end : {"", "_low", "_high"})
                    keys << QStringLiteral("quadrant,%1,%2,%3%4").arg(c).arg(q).arg(QLatin1String(s), QLatin1String(end));
    for (int c = 0; c < 9; ++c)
        for (int q = 1; q <= 4; ++q)
            for (const char *s : {"prevalence_index", "bias_index"})
                keys << QStringLiteral("prevalence,%1,%2,%3").arg(c).arg(q).arg(QLatin1String(s));
    for (int c = 0; c < 9; ++c)
        for (const char *test : {"bowker", "stuart_maxwell"})
            for (const char *s : {"_stat", "_df", "_p", "_p_holm"})
                keys << QStringLiteral("tests,%1,ideal,%2%3").arg(c).arg(QLatin1String(test), QLatin1String(s));
    for (int a = 0; a < 12; ++a)
        for (int b = a + 1; b < 12; ++b)
            for (const char *s : {"spearman_low", "spearman_high", "p", "p_holm"})
                keys << QStringLiteral("measures,%1,%2,%3").arg(kMeasureKeys.at(a), kMeasureKeys.at(b), QLatin1String(s));
    // Half of the details above: the single measures have no weighted kappa rows.
    const QStringList measureDetails = {"pabak", "boot_low", "boot_high", "z", "p", "p_holm"};
    for (int m = 0; m < 6; ++m)
        for (const QString &s : measureDetails)
            keys << QStringLiteral("measure_ideal,%1,ideal,%2").arg(kMeasureKeys.at(m), s);
    return keys;
}

// The first three fields of every line after the header, in the order the file must hold them.
QStringList expectedKeys() { return firstKeys() + laterKeys(); }

// The value of the line with the given key, as text; empty when there is none.
QByteArray valueOf(const QList<QByteArray> &lines, const QString &key)
{
    // The comma ends the key, so that "combinations,0,1,kappa" does not also match the line of
    // kappa_w, nor p that of p_holm.
    const QByteArray prefix = key.toUtf8() + ',';
    for (const QByteArray &line : lines) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    }
    return {};
}

// Collects the CSV in memory. The writer hands its text over in pieces, and the callback appends
// each one in turn and returns true to accept it. The cast is there because QByteArray counts in
// int in Qt 5.
QByteArray csvOf(const MethodAgreement &result)
{
    QByteArray text;
    writeAgreementCsv(result, [&text](const char *data, std::size_t size) {
        text.append(data, int(size));
        return true;
    });
    return text;
}

// Six patients with 1 to 8 visits, small enough to compute for each test. The single-visit patient
// is there on purpose: the first pair of combinations is expected to count 5 patients, not 6. No
// visit measures are passed in.
MethodAgreement smallAgreement(bool marked, int replicates = kDefaultBootstrapReplicates)
{
    QVector<PatientRecord> records;
    QVector<PatientScores> scores;
    const QVector<QVector<double>> series = {{60, 55, 57}, {50, 48}, {70, 66, 64, 61, 60}, {60, 58, 61, 55, 57},
                                             {50, 52, 47, 55, 60, 58, 49, 51}, {58}};
    for (int p = 0; p < series.size(); ++p) {
        PatientRecord record;
        record.values = series.at(p);
        // Marks run 1, 2, 3, 4, 1, 2 over the six patients, so each quadrant occurs; -1 stands for
        // a patient without a mark.
        record.idealKvadrant = marked ? 1 + p % 4 : -1;
        records << record;
        scores << scorePatient(record, 3);
    }
    PatientScores median;
    PatientScores average;
    // Both centres are filled in by the one call; only the median goes into the comparison.
    computeCentres(scores, &median, &average);
    AgreementOptions options;
    options.bootstrapReplicates = replicates;
    return computeAgreement(records, scores, median, {}, options);
}

} // namespace

class TestAgreementCsv : public QObject
{
    Q_OBJECT

private slots:
    // The layout has to be the same with and without marks, so both go through the same test; only
    // the values of the ideal rows differ.
    void headerAndRowOrder_data()
    {
        QTest::addColumn<bool>("marked");
        QTest::newRow("with marks") << true;
        QTest::newRow("without marks") << false;
    }

    void headerAndRowOrder()
    {
        QFETCH(bool, marked);
        const MethodAgreement result = smallAgreement(marked);
        const QByteArray text = csvOf(result);
        // Checked before the last character is cut off: with the final newline gone, splitting
        // yields exactly one item per line and no empty one at the end.
        QVERIFY(text.endsWith('\n'));
        const QList<QByteArray> lines = text.chopped(1).split('\n');
        QCOMPARE(lines.first(), QByteArray("table,first,second,statistic,value"));
        const QStringList keys = expectedKeys();
        // The header plus 582 + 1454 keys, 2037 lines. The count has to hold before the loop
        // below, which indexes the lines by key.
        QCOMPARE(lines.size(), keys.size() + 1);
        for (int i = 0; i < keys.size(); ++i) {
            const QString line = QString::fromUtf8(lines.at(i + 1));
            // Comparing by position catches a row that moved as well as one that is missing. The
            // comma makes the match end at the whole key.
            QVERIFY2(line.startsWith(keys.at(i) + QLatin1Char(',')), qPrintable(line + " / " + keys.at(i)));
            // Four commas are five fields, so no value may bring a comma of its own, such as a
            // decimal comma.
            QCOMPARE(line.count(QLatin1Char(',')), 4);
        }

        // The numbers read back to the very doubles; counts are integers; undefined is "nan".
        QCOMPARE(lines.at(1), QByteArray("combinations,0,1,n,5"));
        QCOMPARE(lines.at(3).split(',').last().toDouble(), result.combinations[0].kappa);
        QCOMPARE(lines.at(4).split(',').last().toDouble(), result.combinations[0].standardError);
        const int idealStart = 1 + 36 * 6;
        if (marked) {
            QCOMPARE(lines.at(idealStart).split(',').last().toLongLong(), result.ideal[0].statistics.n);
        } else {
            // Without marks there are no patients to count, so n is a plain 0 and the five
            // statistics after it are undefined.
            QCOMPARE(lines.at(idealStart), QByteArray("ideal,0,ideal,n,0"));
            for (int s = 1; s < 6; ++s)
                QCOMPARE(lines.at(idealStart + s).split(',').last(), QByteArray("nan"));
        }
        const int confusionStart = idealStart + 9 * 6;
        for (int k = 0; k < 16; ++k)
            QCOMPARE(lines.at(confusionStart + k).split(',').last().toLongLong(), result.ideal[0].confusion[std::size_t(k)]);
        // 271 + 9 * 16 = 415 holds n of the first pair of measures; the correlation is on the line
        // after it.
        const int measuresStart = confusionStart + 9 * 16;
        QCOMPARE(lines.at(measuresStart + 1).split(',').last().toDouble(), result.measures[0].rho);
        for (const QByteArray &line : lines)
            QVERIFY2(!line.contains("-nan") && !line.contains("inf"), line.constData());

        // The later rows carry the same numbers as the computation.
        QCOMPARE(valueOf(lines, "bootstrap,,,replicates"), QByteArray("2000"));
        // The seed is written out so that a reader of the file can tell which resamples its bounds
        // came from.
        QCOMPARE(valueOf(lines, "bootstrap,,,seed"), QByteArray::number(kBootstrapSeed));
        QCOMPARE(valueOf(lines, "combinations,0,1,kappa_w").toDouble(), result.combinationDetails[0].weighted.kappa);
        QCOMPARE(valueOf(lines, "combinations,0,1,shares_axis"), QByteArray("1"));
        QCOMPARE(valueOf(lines, "combinations,0,4,shares_axis"), QByteArray("0"));
        // Pair 7,8 is the last of the 36, hence index 35.
        QCOMPARE(valueOf(lines, "combinations,7,8,p_holm").toDouble(), result.combinationDetails[35].pHolm);
        // The two names stand at 6 and 11 in the list of measures; the index of the pair is worked
        // out from those positions.
        QCOMPARE(valueOf(lines, "measures,mean,arv,p").toDouble(),
                 result.measureInference[std::size_t(pairIndex(6, 11, kMeasures))].p);
        // Looked up only for being there, which holds for marked and unmarked patients alike.
        QCOMPARE(valueOf(lines, "tests,3,ideal,bowker_df").isEmpty(), false);
        if (marked) {
            // Keys number quadrants from 1 and the arrays count from 0, so quadrant 3 is read from
            // index 2 and quadrant 4 from index 3. Combinations count from 0 in both.
            const IdealAgreement &ideal = result.ideal[2];
            QCOMPARE(valueOf(lines, "ideal,2,ideal,boot_low").toDouble(), ideal.details.bootstrap.kappa.low);
            QCOMPARE(valueOf(lines, "quadrant,2,3,sensitivity").toDouble(), ideal.quadrants[2].sensitivity.value);
            QCOMPARE(valueOf(lines, "quadrant,2,3,npv_high").toDouble(), ideal.quadrants[2].npv.high);
            QCOMPARE(valueOf(lines, "prevalence,2,4,bias_index").toDouble(), ideal.prevalence[3].biasIndex);
            QCOMPARE(valueOf(lines, "tests,2,ideal,stuart_maxwell_df").toDouble(), ideal.stuartMaxwell.df);
        } else {
            // One key from each later table that needs marks: the rows stay in place and only
            // their values become nan.
            for (const char *key : {"ideal,2,ideal,kappa_w", "ideal,2,ideal,boot_low", "quadrant,2,3,sensitivity",
                                    "prevalence,2,4,bias_index", "tests,2,ideal,bowker_p"})
                QCOMPARE(valueOf(lines, QLatin1String(key)), QByteArray("nan"));
        }
    }

    void bootstrapOff()
    {
        // Without the bootstrap its rows stay, as NaN, so that the layout never changes.
        const QByteArray text = csvOf(smallAgreement(true, 0));
        const QList<QByteArray> lines = text.chopped(1).split('\n');
        QCOMPARE(lines.size(), expectedKeys().size() + 1);
        QCOMPARE(valueOf(lines, "bootstrap,,,replicates"), QByteArray("0"));
        QCOMPARE(valueOf(lines, "combinations,0,1,boot_low"), QByteArray("nan"));
        QCOMPARE(valueOf(lines, "ideal,0,ideal,kappa_w_boot_high"), QByteArray("nan"));
        // The weighted kappa itself comes from the table, not from resampling, so it keeps its
        // value here.
        QVERIFY(valueOf(lines, "combinations,0,1,kappa_w") != "nan");
        // And the rows that came first are the same whatever the bootstrap.
        const QList<QByteArray> withBootstrap = csvOf(smallAgreement(true)).split('\n');
        // The header and the first 582 rows. The second text was split with its last newline still
        // on, but the empty item this leaves lies far beyond the part compared.
        QCOMPARE(withBootstrap.mid(0, firstKeys().size() + 1), lines.mid(0, firstKeys().size() + 1));
    }

    void batchWritesTheAgreement()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile ideal(dir.filePath(QStringLiteral("ideal.csv")));
        QVERIFY(ideal.open(QIODevice::WriteOnly));
        // The row numbers are those of the sheet, where row 1 is the heading, so the first patient
        // is 2. Seven rows are given, but -1 marks no quadrant, so 6 patients are expected to
        // count.
        ideal.write("row,quadrant\n2,1\n3,2\n4,3\n5,4\n6,1\n7,2\n8,-1\n");
        // Closing flushes the buffered text; the program could otherwise find the file empty or
        // cut short.
        ideal.close();
        const QString out = dir.filePath(QStringLiteral("agreement.csv"));
        const Run run = batch({QStringLiteral("--ideal"), ideal.fileName(), QStringLiteral("--agreement"), out,
                               kSampleCohort},
                              dir.path());
        QCOMPARE(run.exitCode, 0);
        // Asked only for the agreement: nothing on standard output.
        QCOMPARE(run.out, QByteArray());
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().chopped(1).split('\n');
        QCOMPARE(lines.size(), expectedKeys().size() + 1);
        const int idealStart = 1 + 36 * 6;
        QCOMPARE(lines.at(idealStart), QByteArray("ideal,0,ideal,n,6"));

        // The same to standard output, and without --ideal the ideal rows have no patients.
        const Run plain = batch({QStringLiteral("--agreement"), QStringLiteral("-"), kSampleCohort}, dir.path());
        QCOMPARE(plain.exitCode, 0);
        const QList<QByteArray> plainLines = plain.out.chopped(1).split('\n');
        QCOMPARE(plainLines.size(), lines.size());
        QCOMPARE(plainLines.at(idealStart), QByteArray("ideal,0,ideal,n,0"));
        QCOMPARE(plainLines.at(idealStart + 2), QByteArray("ideal,0,ideal,kappa,nan"));
        // The header and the combination rows compare the methods with each other, so marks must
        // not change them.
        QCOMPARE(plainLines.mid(0, idealStart), lines.mid(0, idealStart));

        // The same numbers on every run.
        const Run again = batch({QStringLiteral("--ideal"), ideal.fileName(), QStringLiteral("--agreement"),
                                 QStringLiteral("-"), kSampleCohort},
                                dir.path());
        QCOMPARE(again.exitCode, 0);
        // The file was read to its end above; without going back the second read would yield
        // nothing.
        QVERIFY(file.seek(0));
        // Compared byte for byte, bootstrap bounds included, so the resampling must not depend on
        // the time or on the run.
        QCOMPARE(again.out, file.readAll());
    }

    void batchWritesTheReport()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile ideal(dir.filePath(QStringLiteral("ideal.csv")));
        QVERIFY(ideal.open(QIODevice::WriteOnly));
        ideal.write("row,quadrant\n2,1\n3,2\n4,3\n5,4\n6,1\n7,2\n8,3\n9,4\n10,1\n");
        ideal.close();
        const QString report = dir.filePath(QStringLiteral("report.pdf"));
        const QString csv = dir.filePath(QStringLiteral("agreement.csv"));
        // The report asks for a display on no machine: it is drawn off screen whatever the
        // environment says.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A program that took its platform from the environment would fail to start with this one
        // and no display. The setting is thus the harshest case, and a desktop session on the test
        // machine cannot hide a failure.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.remove(QStringLiteral("DISPLAY"));
        // Started by hand because the helper above has no way to pass an environment.
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(dir.path());
        process.start(QStringLiteral(HBA1C_BATCH_EXE), {QStringLiteral("--ideal"), ideal.fileName(),
                                                         QStringLiteral("--report"), report, QStringLiteral("--agreement"),
                                                         csv, QStringLiteral("--bootstrap"), QStringLiteral("300"),
                                                         kSampleCohort});
        QVERIFY(process.waitForFinished(120000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
        QFile pdf(report);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const QByteArray bytes = pdf.readAll();
        QVERIFY(bytes.startsWith("%PDF-"));
        // White space after the end marker is allowed, hence the trimming; a report cut off while
        // being written would lack the marker.
        QVERIFY(bytes.trimmed().endsWith("%%EOF"));
        // Both outputs from the one computation: the CSV's resamples are the report's.
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(valueOf(file.readAll().split('\n'), "bootstrap,,,replicates"), QByteArray("300"));

        // A report that cannot be written is named, the other outputs are still written, exit 3.
        const Run failed = batch({QStringLiteral("--report"), dir.filePath(QStringLiteral("no folder/r.pdf")),
                                  QStringLiteral("--csv"), QStringLiteral("-"), kSampleCohort},
                                 dir.path());
        // The folder in the report's path was not created, so opening the file for writing has to
        // fail.
        QCOMPARE(failed.exitCode, 3);
        QVERIFY2(failed.err.contains("cannot write the report"), failed.err.constData());
        QVERIFY(failed.out.startsWith(kScoresCsvHeader));
    }

    void batchLinksNoWidgets()
    {
        // Linking is judged from the finished program: its dynamic section names the shared
        // libraries it needs directly.
        const QString readelf = QStandardPaths::findExecutable(QStringLiteral("readelf"));
        if (readelf.isEmpty())
            QSKIP("readelf (binutils) is missing");
        QProcess process;
        process.start(readelf, {QStringLiteral("-d"), QStringLiteral(HBA1C_BATCH_EXE)});
        QVERIFY(process.waitForFinished(60000));
        const QByteArray needed = process.readAllStandardOutput();
        // This comes first because the two checks below would also pass on empty output, for
        // example when readelf could not read the program.
        QVERIFY2(needed.contains("Qt") && needed.contains("Core"), needed.constData());
        QVERIFY2(!needed.contains("Widgets"), needed.constData());
        QVERIFY2(!needed.contains("PrintSupport"), needed.constData());
    }

    // An empty config means that no config.ini is written. The rows cover the order of precedence,
    // command line over file over default, and what happens to a bad value in the file: one that
    // is too large is cut to 100000, and text that is no number gives the default of 2000.
    void bootstrapResamples_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QByteArray>("replicates");
        QTest::newRow("default") << QStringList() << QByteArray() << QByteArray("2000");
        QTest::newRow("from the command line") << QStringList{"--bootstrap", "500"} << QByteArray() << QByteArray("500");
        QTest::newRow("turned off") << QStringList{"--bootstrap=0"} << QByteArray() << QByteArray("0");
        QTest::newRow("from config.ini") << QStringList() << QByteArray("[Agreement]\nBootstrap = 300\n")
                                         << QByteArray("300");
        QTest::newRow("command line over config.ini") << QStringList{"--bootstrap", "700"}
                                                      << QByteArray("[Agreement]\nBootstrap = 300\n")
                                                      << QByteArray("700");
        QTest::newRow("config.ini above the most") << QStringList() << QByteArray("[Agreement]\nBootstrap = 1e9\n")
                                                   << QByteArray("100000");
        QTest::newRow("config.ini not a number") << QStringList() << QByteArray("[Agreement]\nBootstrap = many\n")
                                                 << QByteArray("2000");
    }

    void bootstrapResamples()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, config);
        QFETCH(QByteArray, replicates);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The file object lives only inside this block, so it is closed and flushed before the
        // program starts.
        if (!config.isEmpty()) {
            QFile file(dir.filePath(QStringLiteral("config.ini")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The section under test is appended to settings for the other sections, so that it is
            // read as part of a fuller file.
            file.write("[Method]\nConvergence = 0\nVariance = 0\n[Result]\nMedian = 1\n[Variable]\nSkip = 3\n" + config);
        }
        // A run of 100000 resamples of a table is a second or two; the sample cohort keeps it small.
        const Run run = batch(arguments + QStringList{"--agreement", "-", kSampleCohort}, dir.path());
        QCOMPARE(run.exitCode, 0);
        const QList<QByteArray> lines = run.out.chopped(1).split('\n');
        QCOMPARE(valueOf(lines, "bootstrap,,,replicates"), replicates);
        // The bounds are nan exactly when resampling is off; with any other count they must be
        // there.
        QCOMPARE(valueOf(lines, "combinations,0,1,boot_low") == "nan", replicates == "0");
    }

    void extendedColumns()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const Run plain = batch({QStringLiteral("--csv"), QStringLiteral("-"), kSampleCohort}, dir.path());
        QCOMPARE(plain.exitCode, 0);
        QVERIFY(plain.out.startsWith(kScoresCsvHeader));
        // Given without --csv or any other output, the option still prints the scores to standard
        // output.
        const Run extended = batch({QStringLiteral("--extended"), kSampleCohort}, dir.path());
        QCOMPARE(extended.exitCode, 0);
        const QList<QByteArray> plainLines = plain.out.split('\n');
        const QList<QByteArray> lines = extended.out.split('\n');
        QCOMPARE(lines.first(),
                 QByteArray("id,verdict,median_difference,linear_least_squares,exponential_k,standard_deviation,"
                            "difference_sd_offset,interquartile_range,count,mean,sample_sd,cv_percent,adjusted_sd,"
                            "hvs_percent,arv"));
        QCOMPARE(lines.size(), plainLines.size());
        // Both texts were split with their final newline on, so the last item is empty and the
        // loop stops before it.
        for (int i = 1; i + 1 < lines.size(); ++i) {
            // The eight columns as before, seven after them.
            QVERIFY(lines.at(i).startsWith(plainLines.at(i) + ','));
            QCOMPARE(lines.at(i).count(','), plainLines.at(i).count(',') + 7);
        }
        // P001 of the sample cohort: two visits, 79 and 88.
        const QList<QByteArray> first = lines.at(1).split(',');
        // The plain columns are 0 to 7, so the added ones start at 8 with the count; the mean at 9
        // is (79 + 88) / 2 = 83.5.
        QCOMPARE(first.at(8), QByteArray("2"));
        QCOMPARE(first.at(9).toDouble(), 83.5);
        QCOMPARE(first.at(13), QByteArray("100"));
        QCOMPARE(first.at(14).toDouble(), 11.0);
    }

    void usageFaults_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("both to standard output")
            << QStringList{"--csv", "-", "--agreement", "-"} << QByteArray("cannot both write to standard output");
        QTest::newRow("extended without the CSV")
            << QStringList{"--agreement", "a.csv", "--extended"} << QByteArray("give --csv too");
        // A following option is not taken as the missing value, while "-1" and a lone "-" in the
        // other rows are, so those get a message about the value itself.
        QTest::newRow("agreement without a file")
            << QStringList{"--agreement", "--csv", "-"} << QByteArray("option --agreement needs a value");
        // The test adds the cohort as input to the arguments of each row, so here it is both input
        // and output.
        QTest::newRow("agreement over the input")
            << QStringList{"--agreement", kSampleCohort} << QByteArray("name the same file");
        QTest::newRow("extended with a value") << QStringList{"--extended=1"} << QByteArray("takes no value");
        QTest::newRow("bootstrap negative") << QStringList{"--bootstrap", "-1", "--agreement", "a.csv"}
                                            << QByteArray("option --bootstrap takes a whole number from 0 to 100000, "
                                                          "not '-1'");
        // One above the largest count accepted. From the command line this is an error, whereas
        // config.ini has such a value cut to the limit.
        QTest::newRow("bootstrap too many") << QStringList{"--bootstrap=100001", "--agreement", "a.csv"}
                                            << QByteArray("option --bootstrap takes a whole number from 0 to 100000, "
                                                          "not '100001'");
        QTest::newRow("bootstrap not a number") << QStringList{"--bootstrap", "2k", "--agreement", "a.csv"}
                                                << QByteArray("option --bootstrap takes a whole number");
        QTest::newRow("report to standard output") << QStringList{"--report", "-"}
                                                   << QByteArray("option --report cannot use standard output");
        QTest::newRow("report over the input") << QStringList{"--report", kSampleCohort}
                                               << QByteArray("name the same file");
        QTest::newRow("report without a file") << QStringList{"--report", "--csv", "-"}
                                               << QByteArray("option --report needs a value");
    }

    void usageFaults()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, message);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const Run run = batch(arguments + QStringList{kSampleCohort}, dir.path());
        // Usage faults have a code of their own, apart from the 3 for an output that cannot be
        // written.
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(message), run.err.constData());
        // Several rows name a.csv as output: a fault has to stop the run before it creates a file.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("a.csv"))));
    }
};

// Runs without a GUI application, so the test itself needs no display either.
QTEST_GUILESS_MAIN(TestAgreementCsv)
#include "tst_agreementcsv.moc"
