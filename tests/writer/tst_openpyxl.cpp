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

        QProcess python;
        python.setProcessChannelMode(QProcess::MergedChannels);
        python.start(QStringLiteral(HBA1C_PYTHON3),
                     {QStringLiteral(HBA1C_TEST_DATA_DIR "/check_workbooks.py"), results, analysis});
        QVERIFY2(python.waitForStarted(), "python3 could not be started");
        QVERIFY(python.waitForFinished(120000));
        const QString output = QString::fromUtf8(python.readAll());
        QVERIFY2(!output.contains(QLatin1String("No module named 'openpyxl'")),
                 "this test needs openpyxl for the system's python3 (Debian package python3-openpyxl)");
        QVERIFY2(python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0, qPrintable(output));
    }
};

QTEST_GUILESS_MAIN(TestOpenpyxl)
#include "tst_openpyxl.moc"
