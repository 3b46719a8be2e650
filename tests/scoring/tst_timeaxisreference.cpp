/*
 * Builds a seeded random cohort, scores it in C++, and hands the visits and the results to a
 * Python script for checking. Data runs one way: makeCohort fills the records, scorePatients and
 * visitMeasures turn them into measures, one JSON object per patient joins both, and the script
 * reads that file from a temporary directory. The verdict comes back as an exit code and printed
 * text. Without python3, numpy and scipy the test is skipped, not failed.
 */
#include "cohort.h"
#include "visitmeasures.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// JSON has no NaN: null stands for it.
QJsonValue number(double value)
{
    // Infinities become null too, so a reader of the file cannot tell them from NaN.
    return std::isfinite(value) ? QJsonValue(value) : QJsonValue(QJsonValue::Null);
}

// Patients as laboratory exports have them: visits weeks to years apart, now and then two on one
// day, a few seen only on one day, short series, values to 0.1, and the odd non-positive value.
QVector<PatientRecord> makeCohort(quint32 seed, int patients)
{
    // All draws come from this one generator, so a seed fixes the cohort; one draw more or fewer
    // changes everything that follows it.
    QRandomGenerator random(seed);
    QVector<PatientRecord> records;
    for (int p = 0; p < patients; ++p) {
        PatientRecord record;
        record.id = QStringLiteral("P%1").arg(p);
        // About one patient in eight gets 0, 1 or 2 visits, the others 2 to 21, so empty and
        // single-visit series occur as well.
        const int length = random.bounded(8) == 0 ? random.bounded(3) : 2 + random.bounded(20);
        const bool oneDay = random.bounded(30) == 0;
        QDate date = QDate(1995, 1, 1).addDays(random.bounded(10000));
        double value = 40 + random.bounded(50);
        for (int i = 0; i < length; ++i) {
            // The walk moves by -4.0 to 4.0 in steps of 0.1 and stops at 20. A draw of 15 takes
            // 47.3 to 47.3 - 2.5 = 44.8.
            value = std::max(20.0, std::round((value + (random.bounded(81) - 40) / 10.0) * 10) / 10);
            // Only the stored copy changes sign; the walk goes on from the positive value.
            record.values.append(random.bounded(400) == 0 ? -value : value);
            record.dates.append(date);
            // A gap of 0 puts the next visit on the same day. Other gaps are 7 to 206 days, or 7
            // to 1506 for about a third of them.
            if (!oneDay)
                date = date.addDays(random.bounded(6) == 0 ? 0 : 7 + random.bounded(random.bounded(3) == 0 ? 1500 : 200));
        }
        records.append(record);
    }
    return records;
}

} // namespace

// The convergence measures on years since the first visit and the literature's measures on the
// dates, recomputed by numpy (polyfit on t, the weighted fit of ln y) and scipy (linregress).
class TestTimeAxisReference : public QObject
{
    Q_OBJECT

private slots:
    void againstNumpyAndScipy()
    {
        QProcess probe;
        probe.start(QStringLiteral(HBA1C_PYTHON3), {QStringLiteral("-c"), QStringLiteral("import numpy, scipy")});
        if (!probe.waitForStarted() || !probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit
            || probe.exitCode() != 0)
            QSKIP("python3 with numpy and scipy is missing (Debian packages python3-numpy and python3-scipy; "
                  "scripts/install-deps installs them)");

        const QVector<PatientRecord> records = makeCohort(23, 3000);
        QVector<PatientScores> scores;
        QVERIFY(scorePatients(records, 3, TimeAxis::Years, &scores));
        const QVector<VisitMeasures> visits = visitMeasures(records);

        QJsonArray patients;
        for (int p = 0; p < records.size(); ++p) {
            const PatientRecord &record = records.at(p);
            QJsonArray values;
            QJsonArray dates;
            for (int i = 0; i < record.values.size(); ++i) {
                values.append(record.values.at(i));
                dates.append(record.dates.at(i).toString(Qt::ISODate));
            }
            const VisitMeasures &v = visits.at(p);
            patients.append(QJsonObject{{QStringLiteral("values"), values},
                                        {QStringLiteral("dates"), dates},
                                        {QStringLiteral("median_rate"), number(scores.at(p).convergence[0])},
                                        {QStringLiteral("slope"), number(scores.at(p).convergence[1])},
                                        {QStringLiteral("exponent"), number(scores.at(p).convergence[2])},
                                        {QStringLiteral("tw_arv"), number(v.timeWeightedArv)},
                                        {QStringLiteral("interval_mean"), number(v.intervalMeanDays)},
                                        {QStringLiteral("interval_sd"), number(v.intervalSdDays)},
                                        {QStringLiteral("visits_per_year"), number(v.visitsPerYear)}});
        }

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.filePath(QStringLiteral("patients.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(patients).toJson(QJsonDocument::Compact));
        // Closing flushes the buffered JSON; before that the script could read a cut-off file.
        file.close();

        QProcess python;
        // With the channels merged, a Python traceback lands in output, which the checks below
        // print when they fail.
        python.setProcessChannelMode(QProcess::MergedChannels);
        python.start(QStringLiteral(HBA1C_PYTHON3),
                     {QStringLiteral(HBA1C_TEST_DATA_DIR "/check_timeaxis.py"), file.fileName()});
        QVERIFY2(python.waitForStarted(), "python3 could not be started");
        QVERIFY(python.waitForFinished(300000));
        const QString output = QString::fromUtf8(python.readAll());
        QVERIFY2(python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0, qPrintable(output));
        // Exit code 0 is not enough: a script that ended early without reporting its checks must
        // fail too.
        QVERIFY2(output.contains(QLatin1String("checked")), qPrintable(output));
        qInfo().noquote() << output.trimmed();
    }
};

QTEST_GUILESS_MAIN(TestTimeAxisReference)
#include "tst_timeaxisreference.moc"
