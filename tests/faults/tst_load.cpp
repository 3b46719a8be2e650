// The program under load: a workbook opened, scored, shown in graph windows, saved both ways and
// closed 100 times in one process, and graph windows made and destroyed many times. Resident
// memory after the last round must stay within noise of what it was after the first.
//
// AddressSanitizer holds freed memory in quarantine (256 MB by default), so under it resident
// memory grows whatever the code does: there the rounds still run, for the sanitizers' sake,
// but the memory is not compared; LeakSanitizer reports what is never freed.

#include "cohortfile.h"
#include "recordingprompts.h"

#include "centres.h"
#include "graphsubwindow.h"
#include "mainwindow.h"
#include "resultsubwindow.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <malloc.h>
#include <unistd.h>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

constexpr double kNoiseMb = 10;
constexpr int kWarmUpRounds = 5;
// A window kept alive would keep its copies, paths and cached pictures, a few MB a round.
constexpr int kGraphPatients = 1000;
constexpr int kGraphRounds = 30;

double residentMb()
{
    malloc_trim(0);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() < 2 ? -1 : fields[1].toDouble() * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// A cohort held in fresh memory, so that a window that kept its copy would keep it all.
QVector<PatientRecord> makeRecords(int patients, int values, int round)
{
    QVector<PatientRecord> records(patients);
    for (int p = 0; p < patients; ++p) {
        records[p].id = QStringLiteral("P-%1").arg(p + 1);
        records[p].values.reserve(values);
        for (int v = 0; v < values; ++v)
            records[p].values.append(40 + (p * 7 + v * 13 + round) % 70);
    }
    return records;
}

} // namespace

class TestLoad : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_work;
    QString m_previous;

private slots:
    void initTestCase()
    {
        QVERIFY(m_work.isValid());
        m_previous = QDir::currentPath();
        // config.ini lands here, not in the build folder.
        QVERIFY(QDir::setCurrent(m_work.path()));
    }

    void cleanupTestCase() { QDir::setCurrent(m_previous); }

    void openScoreSaveClose100Times()
    {
        const QString input = m_work.filePath(QStringLiteral("cohort.xlsx"));
        QVERIFY(faults::writeCohort(input, 300, 24));
        const QString results = m_work.filePath(QStringLiteral("results.xlsx"));
        const QString analysis = m_work.filePath(QStringLiteral("analysis.xlsx"));

        RecordingPrompts prompts;
        Prompts::install(&prompts);
        MainWindow window;
        window.resize(1200, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        prompts.boxes.clear(); // a first start may say it wrote a new config.ini

        double afterFirst = 0;
        for (int round = 1; round <= 100; ++round) {
            prompts.openAnswers.enqueue(input);
            window.open();
            QCOMPARE(window.records.size(), 300);
            window.patientsView->selectAll();
            window.selectItems();
            window.split();
            QCOMPARE(window.mdiArea->subWindowList().size(), 2);
            for (QWidget *sub : window.mdiArea->subWindowList())
                sub->grab();
            prompts.saveAnswers.enqueue(results);
            window.save();
            prompts.saveAnswers.enqueue(analysis);
            window.savePrepareAnova();
            QVERIFY2(prompts.boxes.isEmpty(), qPrintable(prompts.boxes.join(QLatin1Char('\n'))));
            window.closeFile();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(window.mdiArea->subWindowList().isEmpty());
            QVERIFY(window.records.isEmpty() && window.scores.isEmpty());
            // The first rounds still grow for good: the save's worker threads get their malloc
            // arenas and the fonts and caches fill; growth is judged from then on.
            if (round == kWarmUpRounds)
                afterFirst = residentMb();
        }
        Prompts::install(nullptr);
        const double afterLast = residentMb();
        QVERIFY(QFileInfo(results).size() > 0 && QFileInfo(analysis).size() > 0);
        qInfo("resident memory: %.1f MB after round %d, %.1f MB after the 100th", afterFirst, kWarmUpRounds, afterLast);
        if (kSanitized)
            QSKIP("AddressSanitizer's quarantine keeps freed memory resident; memory is not compared");
        QVERIFY2(afterLast - afterFirst < kNoiseMb, qPrintable(QStringLiteral("grew by %1 MB").arg(afterLast - afterFirst)));
    }

    void graphWindowsReturnTheirMemory()
    {
        double afterFirst = 0;
        QElapsedTimer timer;
        timer.start();
        for (int round = 1; round <= kGraphRounds; ++round) {
            QVector<PatientRecord> records = makeRecords(kGraphPatients, 24, round);
            QVector<PatientScores> scores;
            scores.reserve(records.size());
            for (const PatientRecord &record : records)
                scores.append(scorePatient(record, 3));
            PatientScores median;
            PatientScores average;
            computeCentres(scores, &median, &average);
            {
                auto *values = new GraphSubWindow(QStringLiteral("Graph %1").arg(round), records);
                auto *placed = new ResultSubWindow(scores, 0, 0, median.variability[0], median.convergence[0]);
                values->resize(700, 400);
                placed->resize(700, 400);
                values->grab();
                placed->grab();
                placed->resize(900, 500);
                placed->grab();
                delete values;
                delete placed;
            }
            // Nothing may hold on to the copies the windows took.
            QVERIFY(records.isDetached());
            QVERIFY(scores.isDetached());
            records.clear();
            scores.clear();
            if (round == 1) {
                afterFirst = residentMb();
                qInfo("first round: %lld ms", qlonglong(timer.elapsed()));
            }
        }
        const double afterLast = residentMb();
        qInfo("resident memory: %.1f MB after the first round, %.1f MB after round %d", afterFirst, afterLast,
              kGraphRounds);
        if (kSanitized)
            QSKIP("AddressSanitizer's quarantine keeps freed memory resident; memory is not compared");
        QVERIFY2(afterLast - afterFirst < kNoiseMb, qPrintable(QStringLiteral("grew by %1 MB").arg(afterLast - afterFirst)));
    }
};

QTEST_MAIN(TestLoad)
#include "tst_load.moc"
