#include "agreementcsv.h"
#include "centres.h"
#include "scorescsv.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <string>

using namespace agreement;

namespace {

const QString kSampleCohort = QStringLiteral(HBA1C_TEST_DATA_DIR "/../../examples/sample-cohort.xlsx");

struct Run
{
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
    if (!process.waitForStarted() || !process.waitForFinished(120000))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1000;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// The first three fields of every line after the header, in the order the file must hold them.
QStringList expectedKeys()
{
    const QStringList kappa = {"n", "agreement", "kappa", "kappa_se", "kappa_low", "kappa_high"};
    QStringList keys;
    for (int c1 = 0; c1 < 9; ++c1)
        for (int c2 = c1 + 1; c2 < 9; ++c2)
            for (const QString &s : kappa)
                keys << QStringLiteral("combinations,%1,%2,%3").arg(c1).arg(c2).arg(s);
    for (int c = 0; c < 9; ++c)
        for (const QString &s : kappa)
            keys << QStringLiteral("ideal,%1,ideal,%2").arg(c).arg(s);
    for (int c = 0; c < 9; ++c)
        for (int i = 1; i <= 4; ++i)
            for (int j = 1; j <= 4; ++j)
                keys << QStringLiteral("confusion,%1,ideal,q%2_%3").arg(c).arg(i).arg(j);
    const QStringList measures = {"median_difference", "linear_least_squares", "exponential_k", "standard_deviation",
                                  "difference_sd_offset", "interquartile_range", "mean", "sample_sd", "cv_percent",
                                  "adjusted_sd", "hvs_percent", "arv"};
    for (int a = 0; a < 12; ++a)
        for (int b = a + 1; b < 12; ++b)
            for (const char *s : {"n", "spearman"})
                keys << QStringLiteral("measures,%1,%2,%3").arg(measures.at(a), measures.at(b), QLatin1String(s));
    for (int m = 0; m < 6; ++m)
        for (const QString &s : kappa)
            keys << QStringLiteral("measure_ideal,%1,ideal,%2").arg(measures.at(m), s);
    return keys;
}

QByteArray csvOf(const MethodAgreement &result)
{
    QByteArray text;
    writeAgreementCsv(result, [&text](const char *data, std::size_t size) {
        text.append(data, int(size));
        return true;
    });
    return text;
}

MethodAgreement smallAgreement(bool marked)
{
    QVector<PatientRecord> records;
    QVector<PatientScores> scores;
    const QVector<QVector<double>> series = {{60, 55, 57}, {50, 48}, {70, 66, 64, 61, 60}, {60, 58, 61, 55, 57},
                                             {50, 52, 47, 55, 60, 58, 49, 51}, {58}};
    for (int p = 0; p < series.size(); ++p) {
        PatientRecord record;
        record.values = series.at(p);
        record.idealKvadrant = marked ? 1 + p % 4 : -1;
        records << record;
        scores << scorePatient(record, 3);
    }
    PatientScores median;
    PatientScores average;
    computeCentres(scores, &median, &average);
    return computeAgreement(records, scores, median);
}

} // namespace

class TestAgreementCsv : public QObject
{
    Q_OBJECT

private slots:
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
        QVERIFY(text.endsWith('\n'));
        const QList<QByteArray> lines = text.chopped(1).split('\n');
        QCOMPARE(lines.first(), QByteArray("table,first,second,statistic,value"));
        const QStringList keys = expectedKeys();
        QCOMPARE(lines.size(), keys.size() + 1);
        for (int i = 0; i < keys.size(); ++i) {
            const QString line = QString::fromUtf8(lines.at(i + 1));
            QVERIFY2(line.startsWith(keys.at(i) + QLatin1Char(',')), qPrintable(line + " / " + keys.at(i)));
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
            QCOMPARE(lines.at(idealStart), QByteArray("ideal,0,ideal,n,0"));
            for (int s = 1; s < 6; ++s)
                QCOMPARE(lines.at(idealStart + s).split(',').last(), QByteArray("nan"));
        }
        const int confusionStart = idealStart + 9 * 6;
        for (int k = 0; k < 16; ++k)
            QCOMPARE(lines.at(confusionStart + k).split(',').last().toLongLong(), result.ideal[0].confusion[std::size_t(k)]);
        const int measuresStart = confusionStart + 9 * 16;
        QCOMPARE(lines.at(measuresStart + 1).split(',').last().toDouble(), result.measures[0].rho);
        for (const QByteArray &line : lines)
            QVERIFY2(!line.contains("-nan") && !line.contains("inf"), line.constData());
    }

    void batchWritesTheAgreement()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile ideal(dir.filePath(QStringLiteral("ideal.csv")));
        QVERIFY(ideal.open(QIODevice::WriteOnly));
        ideal.write("row,quadrant\n2,1\n3,2\n4,3\n5,4\n6,1\n7,2\n8,-1\n");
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
        QCOMPARE(plainLines.mid(0, idealStart), lines.mid(0, idealStart));
    }

    void extendedColumns()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const Run plain = batch({QStringLiteral("--csv"), QStringLiteral("-"), kSampleCohort}, dir.path());
        QCOMPARE(plain.exitCode, 0);
        QVERIFY(plain.out.startsWith(kScoresCsvHeader));
        const Run extended = batch({QStringLiteral("--extended"), kSampleCohort}, dir.path());
        QCOMPARE(extended.exitCode, 0);
        const QList<QByteArray> plainLines = plain.out.split('\n');
        const QList<QByteArray> lines = extended.out.split('\n');
        QCOMPARE(lines.first(),
                 QByteArray("id,verdict,median_difference,linear_least_squares,exponential_k,standard_deviation,"
                            "difference_sd_offset,interquartile_range,count,mean,sample_sd,cv_percent,adjusted_sd,"
                            "hvs_percent,arv"));
        QCOMPARE(lines.size(), plainLines.size());
        for (int i = 1; i + 1 < lines.size(); ++i) {
            // The eight columns as before, seven after them.
            QVERIFY(lines.at(i).startsWith(plainLines.at(i) + ','));
            QCOMPARE(lines.at(i).count(','), plainLines.at(i).count(',') + 7);
        }
        // P001 of the sample cohort: two visits, 79 and 88.
        const QList<QByteArray> first = lines.at(1).split(',');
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
        QTest::newRow("agreement without a file")
            << QStringList{"--agreement", "--csv", "-"} << QByteArray("option --agreement needs a value");
        QTest::newRow("agreement over the input")
            << QStringList{"--agreement", kSampleCohort} << QByteArray("name the same file");
        QTest::newRow("extended with a value") << QStringList{"--extended=1"} << QByteArray("takes no value");
    }

    void usageFaults()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, message);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const Run run = batch(arguments + QStringList{kSampleCohort}, dir.path());
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(message), run.err.constData());
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("a.csv"))));
    }
};

QTEST_GUILESS_MAIN(TestAgreementCsv)
#include "tst_agreementcsv.moc"
