/*
 * Has a Python script recompute the agreement statistics and compare them with the C++ results.
 * One test builds cohorts from seeds or fixed series, runs the comparison in process and writes
 * inputs and results side by side into one JSON file; the other gives a cohort to the batch
 * program and hands the script the CSV files that come out. Both end in the same helper, which
 * passes only if the script exits with 0 and says that it checked. The seeds are fixed, so each
 * run starts from the same data; without the Python packages both tests are skipped.
 */
#include "../app/testworkbook.h"
#include "centres.h"
#include "methodagreement.h"
#include "parallel.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace agreement;

namespace {

// JSON has no NaN: null stands for it.
QJsonValue number(double value)
{
    // Infinities become null as well, so on the other side they cannot be told from NaN.
    return std::isfinite(value) ? QJsonValue(value) : QJsonValue(QJsonValue::Null);
}

// One kappa with its interval as a JSON object. The count becomes a double, which holds whole
// numbers exactly up to 2^53.
QJsonObject kappaObject(const KappaStatistics &k)
{
    return {{QStringLiteral("n"), double(k.n)},
            {QStringLiteral("agreement"), number(k.agreement)},
            {QStringLiteral("kappa"), number(k.kappa)},
            {QStringLiteral("se"), number(k.standardError)},
            {QStringLiteral("low"), number(k.low)},
            {QStringLiteral("high"), number(k.high)}};
}

// A cohort with what the comparison must cope with: short series (NaN measures), values to 0.1
// (ties), unmarked patients, and a share of patients marked close to one combination's quadrant.
void makeCohort(quint32 seed, int patients, double markedShare, QVector<PatientRecord> *records,
                QVector<PatientScores> *scores, PatientScores *median)
{
    // The cohort follows from the order of the draws: adding, removing or moving one changes what
    // comes after it for the same seed.
    QRandomGenerator random(seed);
    for (int p = 0; p < patients; ++p) {
        PatientRecord record;
        record.id = QStringLiteral("P%1").arg(p);
        // About one patient in ten gets 0 to 2 values, the rest 2 to 15.
        const int length = random.bounded(10) == 0 ? random.bounded(3) : 2 + random.bounded(14);
        double value = 40 + random.bounded(50);
        // The trend per visit is -1.0 to 1.0 in steps of 0.1; each visit adds noise of -4.0 to 4.0
        // on top.
        const double drift = (random.bounded(21) - 10) / 10.0;
        for (int i = 0; i < length; ++i) {
            value += drift + (random.bounded(81) - 40) / 10.0;
            // The rounded value is also where the next visit starts, so the series stays on tenths
            // and does not fall below 20.
            value = std::max(20.0, std::round(value * 10) / 10);
            record.values.append(value);
        }
        // The draw lies in [0, 1), so a share of 1.0 marks each patient. The quadrant is drawn
        // only for marked ones.
        record.idealKvadrant = random.generateDouble() < markedShare ? 1 + random.bounded(4) : -1;
        records->append(record);
        scores->append(scorePatient(record, 3));
    }
    PatientScores average;
    // Quadrants are taken relative to the median, so it has to be known for the whole cohort
    // before the second loop can move any marks.
    computeCentres(*scores, median, &average);
    // Marks that follow combination 4 for most marked patients, so that kappa is far from 0.
    for (int p = 0; p < patients; ++p) {
        const quint32 q = combinationQuadrant(scores->at(p), *median, 4);
        // Marked patients with a quadrant follow it two times in three and otherwise keep their
        // random mark, which agrees by chance one time in four: about 2/3 + 1/3 * 1/4 = 3/4
        // agreement. Patients without a mark stay without one.
        if ((*records)[p].idealKvadrant > 0 && q > 0 && random.bounded(3) != 0)
            (*records)[p].idealKvadrant = qint32(q);
    }
}

// Runs the comparison and puts what went in and what came out into one object, so that the script
// needs nothing else. Records, scores and visit measures share their index: patient p is at p in
// each.
QJsonObject caseObject(const QString &name, const QVector<PatientRecord> &records,
                       const QVector<PatientScores> &scores, const PatientScores &median)
{
    const QVector<VisitMeasures> visits = visitMeasures(records);
    const MethodAgreement result = computeAgreement(records, scores, median, visits);

    QJsonArray patientArray;
    for (int p = 0; p < records.size(); ++p) {
        QJsonArray values;
        for (double v : records.at(p).values)
            values.append(v);
        QJsonArray measures;
        // The measures go along as computed here, so ranks can be taken from the same doubles,
        // last bits included.
        for (int m = 0; m < kMeasures; ++m)
            measures.append(number(measureValue(scores.at(p), visits.at(p), m)));
        patientArray.append(QJsonObject{{QStringLiteral("values"), values},
                                        {QStringLiteral("measures"), measures},
                                        {QStringLiteral("ideal"), records.at(p).idealKvadrant}});
    }
    QJsonArray combinations;
    for (const KappaStatistics &k : result.combinations)
        combinations.append(kappaObject(k));
    QJsonArray ideal;
    for (const IdealAgreement &i : result.ideal) {
        QJsonObject o = kappaObject(i.statistics);
        QJsonArray confusion;
        // The cells follow one another in the order they are stored, as one flat list without row
        // breaks.
        for (qint64 count : i.confusion)
            confusion.append(double(count));
        o.insert(QStringLiteral("confusion"), confusion);
        ideal.append(o);
    }
    QJsonArray measurePairs;
    for (const RankCorrelation &r : result.measures)
        measurePairs.append(QJsonObject{{QStringLiteral("n"), double(r.n)}, {QStringLiteral("rho"), number(r.rho)}});
    QJsonArray measureIdeal;
    for (const KappaStatistics &k : result.measureIdeal)
        measureIdeal.append(kappaObject(k));
    return {{QStringLiteral("name"), name},
            {QStringLiteral("patients"), patientArray},
            {QStringLiteral("combinations"), combinations},
            {QStringLiteral("ideal"), ideal},
            {QStringLiteral("measures"), measurePairs},
            {QStringLiteral("measure_ideal"), measureIdeal}};
}

QJsonObject caseObject(quint32 seed, int patients, double markedShare)
{
    QVector<PatientRecord> records;
    QVector<PatientScores> scores;
    PatientScores median;
    makeCohort(seed, patients, markedShare, &records, &scores, &median);
    // Seed and size go into the name so that cases can be told apart.
    return caseObject(QStringLiteral("seed %1, %2 patients").arg(seed).arg(patients), records, scores, median);
}

// A cohort of the given series, each patient marked with the quadrant of ideals[p % size].
QJsonObject caseObject(const QString &name, const QVector<QVector<double>> &series, const QVector<qint32> &ideals)
{
    QVector<PatientRecord> records;
    QVector<PatientScores> scores;
    for (int p = 0; p < series.size(); ++p) {
        // The marks repeat when there are fewer than series: with 12 series and 5 marks, patient 5
        // gets the first mark again, and patients 4 and 9 both get the fifth. An empty list of
        // marks is not allowed, as it would divide by zero.
        records.append(PatientRecord{QStringLiteral("P%1").arg(p), series.at(p), ideals.at(p % ideals.size())});
        scores.append(scorePatient(records.last(), 3));
    }
    PatientScores median;
    PatientScores average;
    computeCentres(scores, &median, &average);
    return caseObject(name, records, scores, median);
}

} // namespace

// Every statistic of the comparison recomputed by statsmodels (Cohen's kappa and its standard
// error) and scipy (Spearman) from the patients' own numbers, to 1e-9 relative.
class TestAgreementReference : public QObject
{
    Q_OBJECT

    bool havePython()
    {
        // Imports the packages in a process of its own: an interpreter that is missing, hangs for
        // a minute or lacks a package yields false, and the tests skip instead of failing.
        QProcess probe;
        probe.start(QStringLiteral(HBA1C_PYTHON3), {QStringLiteral("-c"), QStringLiteral("import statsmodels, scipy")});
        return probe.waitForStarted() && probe.waitForFinished(60000) && probe.exitStatus() == QProcess::NormalExit
            && probe.exitCode() == 0;
    }

    // Runs the script and fails the test with its output as the message. A failed check returns
    // from this function only, so it should be the last step of a test.
    void check(const QStringList &arguments)
    {
        QProcess python;
        // Error output is merged in, so that a Python traceback shows up in the failure message.
        python.setProcessChannelMode(QProcess::MergedChannels);
        python.start(QStringLiteral(HBA1C_PYTHON3), QStringList{QStringLiteral(HBA1C_TEST_DATA_DIR "/check_agreement.py")}
                                                        + arguments);
        QVERIFY2(python.waitForStarted(), "python3 could not be started");
        QVERIFY(python.waitForFinished(300000));
        const QString output = QString::fromUtf8(python.readAll());
        QVERIFY2(python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0, qPrintable(output));
        // Exit code 0 alone is not enough: a script that ended without comparing anything would
        // pass.
        QVERIFY2(output.contains(QLatin1String("checked")), qPrintable(output));
        qInfo().noquote() << output.trimmed();
    }

private slots:
    void againstStatsmodelsAndScipy()
    {
        if (!havePython())
            QSKIP("python3 with statsmodels and scipy is missing (Debian packages python3-statsmodels and "
                  "python3-scipy; scripts/install-deps installs them)");

        QJsonArray cases;
        // Sizes from 9 to 2000 patients: the small cohorts give sparse tables with empty cells,
        // the large ones many ties in rank.
        cases.append(caseObject(1, 400, 0.6));
        cases.append(caseObject(2, 60, 0.3));
        cases.append(caseObject(3, 9, 1.0));
        cases.append(caseObject(4, 2000, 0.9));
        // Measures equal on paper but not in their last bits decide the quadrants, ranks and the
        // HVS threshold; flat series make combinations agree perfectly.
        const QVector<double> at536(7, 53.6);
        // Round brackets make seven copies of 55.0; braces would make a series of the two values 7
        // and 55.
        const QVector<double> at55(7, 55.0);
        const QVector<double> falling{60.2, 58.4, 56.6, 54.8, 53, 51.2, 49.4};
        // The mark is 2 for exactly the two falling series and 1 for the flat ones, so the marks
        // split the cohort as the series do.
        cases.append(caseObject(QStringLiteral("flat series"), {at536, at55, at536, falling, at55, at536, falling, at55},
                                {1, 1, 1, 2, 1, 1, 2, 1}));
        // For example, 32.3 - 32.1 and 30.1 - 29.9 are both 0.2 on paper, but as doubles they
        // differ in the last bits.
        cases.append(caseObject(QStringLiteral("ties on paper"),
                                {{32.3, 32.1}, {30.1, 29.9}, {64.6, 64.4}, {50, 49}, {50, 52}, {69.4, 63.9},
                                 {30.3, 30.4, 30.6, 30.7}, {30.0, 30.1, 30.3, 30.4}, {32.3, 32.4, 32.6, 32.7},
                                 {50, 51, 53, 54}, {50, 50, 50, 50}, {69.4, 63.9, 69.4, 63.9}},
                                {1, 2, 3, 4, -1}));
        // Large enough to be compared on all cores.
        cases.append(caseObject(5, kParallelFrom + 500, 0.5));

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.filePath(QStringLiteral("cases.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(cases).toJson(QJsonDocument::Compact));
        // Closed first, so that the whole text is on disk when the script opens it.
        file.close();
        check({file.fileName()});
    }

    // The agreement CSV as the batch command writes it, for a cohort of values to 0.1, against the
    // measures of its own scores CSV and the marks it was given.
    void batchAgreementCsv()
    {
        if (!havePython())
            QSKIP("python3 with statsmodels and scipy is missing");
        QVector<PatientRecord> records;
        QVector<PatientScores> scores;
        PatientScores median;
        makeCohort(6, 700, 0.7, &records, &scores, &median);
        QVector<WorkbookRow> rows{{QStringLiteral("ID"), QStringLiteral("HbA1c")}};
        QByteArray marks = "row,quadrant\n";
        for (int p = 0; p < records.size(); ++p) {
            // Rows are as long as the series; a patient without values is written with the ID
            // alone.
            WorkbookRow row{records.at(p).id};
            for (double value : records.at(p).values)
                row.append(value);
            rows.append(row);
            // Patient 0 is in sheet row 2, below the heading. Unmarked patients are left out of
            // the file, not listed with -1.
            if (records.at(p).idealKvadrant > 0)
                marks += QByteArray::number(p + 2) + ',' + QByteArray::number(records.at(p).idealKvadrant) + '\n';
        }
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(writeTestWorkbook(dir.filePath(QStringLiteral("cohort.xlsx")), rows));
        QFile ideal(dir.filePath(QStringLiteral("ideal.csv")));
        QVERIFY(ideal.open(QIODevice::WriteOnly));
        ideal.write(marks);
        ideal.close();

        QProcess batch;
        batch.setWorkingDirectory(dir.path());
        batch.setProcessChannelMode(QProcess::MergedChannels);
        // The names are relative and resolve in the working directory set above.
        batch.start(QStringLiteral(HBA1C_BATCH_EXE),
                    {QStringLiteral("--csv"), QStringLiteral("scores.csv"), QStringLiteral("--extended"),
                     QStringLiteral("--agreement"), QStringLiteral("agreement.csv"), QStringLiteral("--ideal"),
                     QStringLiteral("ideal.csv"), QStringLiteral("cohort.xlsx")});
        QVERIFY(batch.waitForFinished(120000));
        QVERIFY2(batch.exitStatus() == QProcess::NormalExit && batch.exitCode() == 0, batch.readAll().constData());
        // The script starts in the test's own working directory, so here the paths are given in
        // full.
        check({QStringLiteral("--batch"), dir.filePath(QStringLiteral("scores.csv")),
               dir.filePath(QStringLiteral("agreement.csv")), ideal.fileName()});
    }
};

QTEST_GUILESS_MAIN(TestAgreementReference)
#include "tst_agreementreference.moc"
