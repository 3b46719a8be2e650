/*
 * Checks the PDF report end to end: made-up patients are scored, centred, compared and written to
 * a file, which external PDF tools then read back. cohortReport builds the input from a fixed
 * random seed, so a row sees the same cohort on every run. The tests look at page data and printed
 * wording, at odd names in the input, and at what lies on disk after a failed or repeated write.
 */
#include "agreementreport.h"
#include "centres.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace agreement;

namespace {

// A cohort of random walks; every second patient marked near one combination's quadrants.
ReportInput cohortReport(int patients, bool marked, int replicates)
{
    QRandomGenerator random(11);
    QVector<PatientRecord> records;
    ReportInput input;
    for (int p = 0; p < patients; ++p) {
        PatientRecord record;
        record.id = QStringLiteral("P%1").arg(p);
        // Patients 0, 17, 34 and so on get a single value, too short for any difference between
        // visits; the rest get 3 to 10.
        const int length = p % 17 == 0 ? 1 : 3 + random.bounded(8);
        double value = 45 + random.bounded(40);
        for (int i = 0; i < length; ++i) {
            value += (random.bounded(61) - 30) / 10.0;
            record.values.append(value);
        }
        records.append(record);
        input.scores.append(scorePatient(record, 3));
    }
    computeCentres(input.scores, &input.medianCenter, &input.averageCenter);
    for (int p = 0; p < patients; ++p) {
        // The marks come from the quadrants of combination 4, so the centres must exist first, and
        // computeAgreement must run after the marks are set. Every sixth patient gets the next
        // quadrant instead, 1 becoming 2 and 4 wrapping to 1, so that agreement is not perfect.
        // Quadrant 0 leaves the patient unmarked.
        const quint32 q = combinationQuadrant(input.scores.at(p), input.medianCenter, 4);
        if (marked && p % 2 == 0 && q > 0)
            records[p].idealKvadrant = p % 6 == 0 ? qint32(q % 4 + 1) : qint32(q);
    }
    AgreementOptions options;
    options.bootstrapReplicates = replicates;
    input.agreement = computeAgreement(records, input.scores, input.medianCenter, {}, options);
    input.workbookFile = QStringLiteral("cohort.xlsx");
    input.sheet = QStringLiteral("HbA1c");
    input.created = QDateTime(QDate(2025, 3, 14), QTime(9, 26));
    input.programVersion = QStringLiteral("1.2.3");
    return input;
}

// What a reader's tool says of the file: poppler's pdfinfo and pdftotext.
QString popplerOutput(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    // waitForFinished also returns false when the program could not start, so that case, a run
    // over 60 seconds, a crash and a nonzero exit code all give an empty string.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class TestAgreementReport : public QObject
{
    Q_OBJECT

private slots:
    void writesTheReport_data();
    void writesTheReport();
    void oddTextsStayReadable();
    void failureLeavesNoFile();
};

void TestAgreementReport::writesTheReport_data()
{
    QTest::addColumn<int>("patients");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<int>("replicates");
    QTest::newRow("marked cohort") << 300 << true << 200;
    QTest::newRow("without marks") << 120 << false << 200;
    QTest::newRow("bootstrap off") << 120 << true << 0;
    // Patient 0 has a single value and at most one mark can exist, so neither branch on marks at
    // the end of the test runs. The row shows that the report is still written.
    QTest::newRow("one patient") << 1 << true << 100;
}

void TestAgreementReport::writesTheReport()
{
    QFETCH(int, patients);
    QFETCH(bool, marked);
    QFETCH(int, replicates);
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdfinfo.isEmpty() || pdftotext.isEmpty())
        QSKIP("poppler-utils (pdfinfo, pdftotext) is missing; scripts/install-deps installs it");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath(QStringLiteral("report.pdf"));
    const ReportInput input = cohortReport(patients, marked, replicates);
    QString error;
    QVERIFY2(writeAgreementReport(fileName, input, &error), qPrintable(error));

    const QString info = popplerOutput(pdfinfo, {fileName});
    // The line end after the number keeps an expected 8 from matching a count such as 80.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(agreementReportPages()))),
             qPrintable(info));
    QVERIFY2(info.contains(QStringLiteral("595 x 842 pts (A4)")), qPrintable(info));
    QVERIFY(info.contains(QStringLiteral("Method agreement report: cohort.xlsx")));

    // The -layout option keeps table cells of a row on one line, and the final dash sends the text
    // to standard output, where popplerOutput reads it.
    const QString text = popplerOutput(pdftotext, {QStringLiteral("-layout"), fileName, QStringLiteral("-")});
    QVERIFY(!text.isEmpty());
    // "Page 8 of 8" is fixed text, while the page check above follows agreementReportPages(): a
    // new page count has to be entered here too.
    for (const char *expected : {"Method agreement report", "cohort.xlsx", "HbA1c", "Glycated Hemoglobin 1.2.3",
                                 "Groups graph", "Agreement with the ideal marks", "The combinations with each other",
                                 "Every pair of combinations", "The single measures", "Methods", "References",
                                 "Fleiss JL, Cohen J, Everitt BS", "Page 8 of 8"})
        QVERIFY2(text.contains(QLatin1String(expected)), expected);
    // The word "off" may be extracted with its two f's as one ligature character, U+FB00, so both
    // spellings pass.
    if (replicates > 0)
        QVERIFY(text.contains(QStringLiteral("%1 resamples, seed 1960").arg(replicates)));
    else
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("Bootstrap\\s+o(ff|\uFB00)"))));
    const MethodAgreement &a = input.agreement;
    if (marked && a.markedPatients > 1) {
        // The best combination's kappa and weighted kappa as the tables print them.
        const IdealAgreement &best = a.ideal[std::size_t(rankedByIdeal(a)[0])];
        QVERIFY(text.contains(QStringLiteral("Best combination")));
        // Kappa is undefined when chance alone gives full agreement, so a NaN is not looked up as
        // a printed number.
        if (!std::isnan(best.statistics.kappa))
            QVERIFY(text.contains(QString::number(best.statistics.kappa, 'f', 3)));
        if (!std::isnan(best.details.weighted.kappa))
            QVERIFY(text.contains(QString::number(best.details.weighted.kappa, 'f', 3)));
        QVERIFY(text.contains(QStringLiteral("Stuart-Maxwell")));
        QVERIFY(text.contains(QStringLiteral("Sensitivity")));
    } else if (!marked) {
        QVERIFY(text.contains(QStringLiteral("No patient has an ideal quadrant")));
    }
}

void TestAgreementReport::oddTextsStayReadable()
{
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (pdfinfo.isEmpty())
        QSKIP("poppler-utils is missing");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ReportInput input = cohortReport(40, true, 50);
    // A file and sheet name may hold what no text should: control characters, markup, a lone
    // surrogate.
    input.workbookFile = QStringLiteral("a<b>&c\u0001 ") + QChar(0xD800) + QStringLiteral(".xlsx");
    input.sheet = QStringLiteral("<sheet>\u0007");
    const QString fileName = dir.filePath(QStringLiteral("odd.pdf"));
    QString error;
    QVERIFY2(writeAgreementReport(fileName, input, &error), qPrintable(error));
    // Only the file's structure is checked here: pdfinfo must open it and exit with success.
    QVERIFY(!popplerOutput(pdfinfo, {fileName}).isEmpty());
}

void TestAgreementReport::failureLeavesNoFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The folder is never created, so the file cannot be opened for writing.
    const QString fileName = dir.filePath(QStringLiteral("missing folder/report.pdf"));
    QString error;
    QVERIFY(!writeAgreementReport(fileName, cohortReport(20, true, 0), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(fileName));

    // An existing file is replaced only by a whole report.
    const QString existing = dir.filePath(QStringLiteral("kept.pdf"));
    QFile file(existing);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("an older report");
    file.close();
    QVERIFY(writeAgreementReport(existing, cohortReport(20, true, 0), &error));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The PDF signature at the start proves that the older text is gone.
    QVERIFY(file.readAll().startsWith("%PDF"));
}

QTEST_MAIN(TestAgreementReport)
#include "tst_agreementreport.moc"
