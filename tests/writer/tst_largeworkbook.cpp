// A data analysis workbook of 100,000 patients, as the streaming writer writes it on all cores
// in many blocks per sheet, read back by three readers: ours, openpyxl (read-only mode) and
// LibreOffice Calc (headless, every sheet to CSV). Slow: it carries the label "slow".

#include "analysisworkbook.h"
#include "sheetreader.h"
#include "writerfixtures.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>


namespace {

// Patient k, counted from 0, stands in row k + 2 of a sheet with one heading row, so the last one
// is in row 100,001.
constexpr int kPatients = 100000;

// Pads the number to seven digits: k = 0 gives P0000001 and k = 99,999 gives P0100000.
QString idOf(int k)
{
    return QStringLiteral("P%1").arg(k + 1, 7, 10, QLatin1Char('0'));
}

// Against a centre of zeros: convergence better for even k, variability better for k divisible by
// 3, under every combination alike.
int quadrantOf(int k)
{
    // The result repeats every six patients: k = 0 to 5 give 3, 1, 2, 4, 2, 1. The signs that
    // initTestCase() picks for the scores use the same two divisions, and the two places must
    // change together.
    const bool convergence = k % 2 == 0;
    const bool variability = k % 3 == 0;
    return convergence ? (variability ? 3 : 2) : (variability ? 4 : 1);
}

// Every fifth patient gets -1, meaning no ideal quadrant; the others get 1 to 4. For example k = 5
// gives -1 and k = 99,999 gives 99,999 % 4 + 1 = 4.
int idealOf(int k)
{
    return k % 5 == 0 ? -1 : k % 4 + 1;
}

// Returns an empty string on success and a message otherwise. Standard output and error are
// merged, so what the program printed can serve as that message.
QString runProcess(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return program + QStringLiteral(" could not be started");
    if (!process.waitForFinished(timeoutMs)) {
        // After the kill the process is waited for, so that it is gone before the QProcess object
        // is destroyed.
        process.kill();
        process.waitForFinished();
        return program + QStringLiteral(" did not finish in time");
    }
    const QString output = QString::fromUtf8(process.readAll());
    // A silent failure needs a text of its own, because an empty result would read as success.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return output.isEmpty() ? program + QStringLiteral(" failed") : output;
    return {};
}

// Reads the file from the start up to the given line, counted from 1, and splits it at each comma.
// Quotes get no special treatment, so it suits lines whose fields hold no commas. A missing file
// or line gives a single marker text, which then shows up in the failed comparison.
QStringList csvLine(const QString &file, int line)
{
    QFile csv(file);
    if (!csv.open(QIODevice::ReadOnly))
        return {QStringLiteral("<no %1>").arg(file)};
    for (int k = 1; !csv.atEnd(); ++k) {
        const QByteArray text = csv.readLine();
        if (k == line)
            return QString::fromUtf8(text).trimmed().split(QLatin1Char(','));
    }
    return {QStringLiteral("<no line %1>").arg(line)};
}

} // namespace

// The workbook is written once in initTestCase(), as it is costly, and the three readers then work
// on the same file.
class TestLargeWorkbook : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_file;
    SheetReaders sheet;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(useOffsetCount(m_dir, 3));
        // Both lists are filled by index, so entry k of each describes the same patient.
        QVector<PatientRecord> records(kPatients);
        QVector<PatientScores> scores(kPatients);
        for (int k = 0; k < kPatients; ++k) {
            records[k].id = idOf(k);
            records[k].values = {50.0, 51.0, 52.0};
            records[k].idealKvadrant = idealOf(k);
            scores[k].id = records[k].id;
            // The three scores of a kind are equal, so whichever of them a sheet combines, the
            // patient lands in the quadrant that quadrantOf() gives.
            const double c = k % 2 == 0 ? -1.0 : 1.0;
            const double v = k % 3 == 0 ? -1.0 : 1.0;
            scores[k].convergence = {{c, c, c}};
            scores[k].variability = {{v, v, v}};
        }
        PatientScores centre;
        centre.convergence = {{0.0, 0.0, 0.0}};
        centre.variability = {{0.0, 0.0, 0.0}};
        m_file = m_dir.filePath(QStringLiteral("analysis.xlsx"));
        sheet.setFile(m_file);
        QString error;
        QVERIFY2(writeAnalysisWorkbook(m_file, records, scores, centre, &error), qPrintable(error));
    }

    void ourReader_data()
    {
        QTest::addColumn<QString>("sheetName");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("expected");
        // One heading row plus 100,000 patients: the last patient is in row 100,001.
        const int last = kPatients + 1;
        const int k = kPatients - 1;
        QTest::newRow("Median: first ID") << "Median" << 2 << 1 << QVariant(idOf(0));
        QTest::newRow("Median: first quadrant") << "Median" << 2 << 2 << QVariant(double(quadrantOf(0)));
        QTest::newRow("Median: last ID") << "Median" << last << 1 << QVariant(idOf(k));
        QTest::newRow("Median: last quadrant") << "Median" << last << 10 << QVariant(double(quadrantOf(k)));
        // An invalid QVariant stands for an empty cell: nothing may follow the last patient.
        QTest::newRow("Median: nothing below") << "Median" << last + 1 << 1 << QVariant();
        // Row 50,002 belongs to k = 50,000, which is even and not divisible by 3, so quadrant 2 is
        // expected.
        QTest::newRow("Compare 5: middle patient reference")
            << "Compare 5" << 50002 << 2 << QVariant(double(quadrantOf(50000)));
        QTest::newRow("AnovaMedian: last pair, last patient") << "AnovaMedian" << last << 216
                                                              << QVariant(double(quadrantOf(k)));
        // The IDs start in row 3 here, one lower than on the Median sheet, hence last + 1.
        QTest::newRow("Convergence&Variability: last ID beside")
            << "Convergence&Variability" << last + 1 << 6 << QVariant(idOf(k));
        QTest::newRow("IdealCompare: last ideal") << "IdealCompare" << last << 2 << QVariant(double(idealOf(k)));
        // k = 99,995 is divisible by 5, so its ideal quadrant is -1 and column 12 is expected to
        // hold 0.
        QTest::newRow("IdealCompare: patient without an ideal quadrant")
            << "IdealCompare" << 2 + 99995 << 12 << QVariant(0.0);
    }

    void ourReader()
    {
        QFETCH(QString, sheetName);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QVariant, expected);
        SheetReader &reader = sheet(sheetName);
        QVERIFY2(reader.isLoaded(), qPrintable(reader.errorString()));
        QString why;
        QVERIFY2(sameCell(reader.read(row, column), expected, &why), qPrintable(why));
    }

    void openpyxl()
    {
        // The script gets the patient count as an argument, and the limit is ten minutes.
        const QString problem =
            runProcess(QStringLiteral(HBA1C_PYTHON3),
                       {QStringLiteral(HBA1C_TEST_DATA_DIR "/check_large.py"), m_file, QString::number(kPatients)},
                       600000);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void libreOffice()
    {
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        // LibreOffice is optional on a test machine, so its absence skips the test instead of
        // failing it.
        if (soffice.isEmpty())
            QSKIP("LibreOffice (soffice) is not installed");
        const QString out = m_dir.filePath(QStringLiteral("csv"));
        // Its own profile, so that a LibreOffice the user has open is not disturbed; the last
        // field of the CSV filter options (-1) writes every sheet to a file of its own.
        const QString problem = runProcess(
            soffice,
            {QStringLiteral("-env:UserInstallation=file://") + m_dir.filePath(QStringLiteral("profile")),
             QStringLiteral("--headless"), QStringLiteral("--convert-to"),
             QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1"),
             QStringLiteral("--outdir"), out, m_file},
            600000);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        const QStringList sheets = QDir(out).entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name);
        // One CSV file per sheet: a different count means that a sheet is missing or was added to
        // the workbook.
        QCOMPARE(sheets.size(), 21);
        const QString median = out + QStringLiteral("/analysis-Median.csv");
        QCOMPARE(csvLine(median, 1).value(0), QStringLiteral("Patient ID"));
        const int k = kPatients - 1;
        const QStringList last = csvLine(median, kPatients + 1);
        QCOMPARE(last.value(0), idOf(k));
        QCOMPARE(last.value(9), QString::number(quadrantOf(k)));
        // The line after the last patient must not exist, so the marker text of csvLine() is the
        // expected value.
        QCOMPARE(csvLine(median, kPatients + 2).value(0), QStringLiteral("<no line %1>").arg(kPatients + 2));
        const QStringList anova = csvLine(out + QStringLiteral("/analysis-AnovaMedian.csv"), kPatients + 1);
        QCOMPARE(anova.size(), 216);
        QCOMPARE(anova.value(215), QString::number(quadrantOf(k)));
        const QStringList ideal = csvLine(out + QStringLiteral("/analysis-IdealCompare.csv"), kPatients + 1);
        // For k = 99,999 the ideal quadrant and the quadrant from the scores are both 4, and
        // column 12 is expected to hold 1.
        QCOMPARE(ideal.value(11), QStringLiteral("1"));
    }
};

QTEST_GUILESS_MAIN(TestLargeWorkbook)
#include "tst_largeworkbook.moc"
