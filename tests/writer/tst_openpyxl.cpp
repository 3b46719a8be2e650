/*
 * Writes a results and an analysis workbook into a temporary folder and lets a Python script judge
 * them with openpyxl. Each test builds its own pair of files, one from the ordinary fixtures and
 * one from the escape IDs, and passes the paths to runChecks(). An empty answer means success; any
 * other text becomes the failure message of the test.
 */
#include "analysisworkbook.h"
#include "resultsworkbook.h"
#include "writerfixtures.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Reads both workbooks with openpyxl, so that a fault shared by our writer and our reader cannot
// pass unnoticed.
class TestOpenpyxl : public QObject
{
    Q_OBJECT

    // Runs check_workbooks.py with the arguments; empty when it found nothing wrong.
    static QString runChecks(const QStringList &arguments)
    {
        QProcess python;
        // Python writes tracebacks to standard error, so merging the channels gets them into the
        // message.
        python.setProcessChannelMode(QProcess::MergedChannels);
        python.start(QStringLiteral(HBA1C_PYTHON3),
                     QStringList(QStringLiteral(HBA1C_TEST_DATA_DIR "/check_workbooks.py")) + arguments);
        if (!python.waitForStarted())
            return QStringLiteral("python3 could not be started");
        // Two minutes. On a timeout the QProcess destructor ends the script that is still running.
        if (!python.waitForFinished(120000))
            return QStringLiteral("python3 did not finish in time");
        const QString output = QString::fromUtf8(python.readAll());
        // Tested before the exit code, so that a missing module gives an instruction on what to
        // install, not a traceback.
        if (output.contains(QLatin1String("No module named 'openpyxl'")))
            return QStringLiteral("this test needs openpyxl for the system's python3 (Debian package "
                                  "python3-openpyxl)");
        // A failure without output gets a text of its own, since an empty string would count as a
        // pass.
        if (python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
            return output.isEmpty() ? QStringLiteral("check_workbooks.py failed") : output;
        return {};
    }

private slots:
    void bothWorkbooksReadByOpenpyxl()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(useOffsetCount(dir, 12));
        const QString results = dir.filePath(QStringLiteral("results.xlsx"));
        const QString analysis = dir.filePath(QStringLiteral("analysis.xlsx"));
        QString error;
        QVERIFY2(writeResultsWorkbook(results, resultsRecords(), resultsScores(), &error), qPrintable(error));
        QVERIFY2(writeAnalysisWorkbook(analysis, analysisRecords(), analysisScores(), analysisCentre(), &error),
                 qPrintable(error));
        const QString problem = runChecks({results, analysis});
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void escapedIdsReadByOpenpyxl()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(useOffsetCount(dir, 3));
        // Record and scores are appended in the same pass, so they stay paired by index and ID.
        // The scores carry nothing but the ID, which is what this test is about.
        QVector<PatientRecord> records;
        QVector<PatientScores> scores;
        for (const EscapeId &e : escapeIds()) {
            PatientRecord record;
            record.id = e.id;
            record.values = {50.0, 51.0};
            records.append(record);
            PatientScores s;
            s.id = e.id;
            scores.append(s);
        }
        const QString results = dir.filePath(QStringLiteral("results.xlsx"));
        const QString analysis = dir.filePath(QStringLiteral("analysis.xlsx"));
        QString error;
        QVERIFY2(writeResultsWorkbook(results, records, scores, &error), qPrintable(error));
        QVERIFY2(writeAnalysisWorkbook(analysis, records, scores, PatientScores(), &error), qPrintable(error));
        // The option comes before the two paths and tells the script that these are the files with
        // the escape IDs.
        const QString problem = runChecks({QStringLiteral("--escapes"), results, analysis});
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
};

QTEST_GUILESS_MAIN(TestOpenpyxl)
#include "tst_openpyxl.moc"
