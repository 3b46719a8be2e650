/*
 * Checks that scoring a cohort on several threads gives bit for bit what scoring one patient after
 * another gives, and that progress and cancelling keep their contract. A seeded cohort and its
 * sequential scores are built once and then shared, read only, by the tests. Several tests fill
 * the output with a sentinel first, which tells a replaced result from one left alone. Progress
 * callbacks record their calls in local variables that are checked after scoring returns.
 */
#include "centres.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <thread>

namespace {

// The reference scores and the threaded runs must use the same offset, or they are not comparable.
constexpr quint64 kOffset = 3;

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Compares bits and not values because many scores are NaN, which == would report as different
// even when both runs agree.
bool sameScores(const PatientScores &a, const PatientScores &b)
{
    for (std::size_t method = 0; method < 3; ++method) {
        if (!sameBits(a.convergence[method], b.convergence[method])
            || !sameBits(a.variability[method], b.variability[method]))
            return false;
    }
    return a.id == b.id;
}

// Series of every length from none to 30, some with a NaN, a zero or a negative value, so that
// each method meets series it has no number for.
QVector<PatientRecord> randomCohort(int count)
{
    // The fixed seed gives the same cohort on every run, so a patient number in a failure message
    // can be looked up again.
    QRandomGenerator random(20240117);
    QVector<PatientRecord> records;
    records.reserve(count);
    for (int p = 0; p < count; ++p) {
        PatientRecord record;
        record.id = QString("P%1").arg(p);
        const int length = random.bounded(31);
        for (int i = 0; i < length; ++i)
            record.values.append(30.0 + random.generateDouble() * 90.0);
        // An empty series has no position to spoil. Of the others about 3 in 20 get one bad value:
        // draw 0 gives NaN, 1 gives zero, 2 flips the sign, and 3 to 19 change nothing.
        if (length > 0) {
            const int spoil = random.bounded(20);
            const int at = random.bounded(length);
            if (spoil == 0)
                record.values[at] = kNotANumber;
            else if (spoil == 1)
                record.values[at] = 0.0;
            else if (spoil == 2)
                record.values[at] = -record.values[at];
        }
        records.append(record);
    }
    return records;
}

QVector<PatientScores> sequentially(const QVector<PatientRecord> &records)
{
    QVector<PatientScores> scores;
    for (const PatientRecord &record : records)
        scores.append(scorePatient(record, kOffset));
    return scores;
}

// A one-entry result that scoring would not produce. Tests expect it to disappear on success and
// to survive a cancelled run.
QVector<PatientScores> sentinel()
{
    PatientScores left;
    left.id = "left as it was";
    left.convergence = {{1.0, 2.0, 3.0}};
    return {left};
}

} // namespace

class TestScorePatients : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sameAsOneAfterTheOther_data();
    void sameAsOneAfterTheOther();
    void sameAsOneAfterTheOtherOnDefaultThreads();
    void progressOnCallingThreadFromZeroToHundred_data();
    void progressOnCallingThreadFromZeroToHundred();
    void cancel_data();
    void cancel();
    void emptyCohort_data();
    void emptyCohort();

private:
    QVector<PatientRecord> m_records;
    QVector<PatientScores> m_expected;
};

// QtTest runs this once before the other tests, which all depend on the two members it fills.
void TestScorePatients::initTestCase()
{
    m_records = randomCohort(50000);
    m_expected = sequentially(m_records);
    int unknown = 0;
    for (const PatientScores &scores : m_expected)
        unknown += std::isnan(scores.convergence[0]) + std::isnan(scores.convergence[2])
            + std::isnan(scores.variability[1]) + std::isnan(scores.variability[2]);
    // Without a single NaN among the reference scores, the comparisons would not cover series that
    // lack a result.
    QVERIFY(unknown > 0);
}

void TestScorePatients::sameAsOneAfterTheOther_data()
{
    QTest::addColumn<unsigned>("threads");
    QTest::newRow("one thread") << 1u;
    QTest::newRow("two threads") << 2u;
    QTest::newRow("seven threads") << 7u;
    QTest::newRow("more threads than slices") << 64u;
}

void TestScorePatients::sameAsOneAfterTheOther()
{
    QFETCH(unsigned, threads);
    QVector<PatientScores> scores = sentinel();
    QVERIFY(scorePatientsOn(threads, m_records, kOffset, &scores));
    // The size also shows that the sentinel was replaced and not appended to: 50000 entries, not
    // 50001.
    QCOMPARE(scores.size(), m_expected.size());
    for (int i = 0; i < scores.size(); ++i) {
        if (!sameScores(scores.at(i), m_expected.at(i)))
            QFAIL(qPrintable(QString("patient %1 differs").arg(i)));
    }
}

void TestScorePatients::sameAsOneAfterTheOtherOnDefaultThreads()
{
    for (const int count : {0, 1, 19999, 20000, 50000}) {
        // Each reference score was computed from its own record alone, so the first count entries
        // of m_expected are also the reference for this shorter cohort.
        const QVector<PatientRecord> records = m_records.mid(0, count);
        QVector<PatientScores> scores;
        QVERIFY(scorePatients(records, kOffset, &scores));
        QCOMPARE(scores.size(), count);
        for (int i = 0; i < count; ++i) {
            if (!sameScores(scores.at(i), m_expected.at(i)))
                QFAIL(qPrintable(QString("patient %1 of %2 differs").arg(i).arg(count)));
        }
    }
}

void TestScorePatients::progressOnCallingThreadFromZeroToHundred_data()
{
    sameAsOneAfterTheOther_data();
}

void TestScorePatients::progressOnCallingThreadFromZeroToHundred()
{
    QFETCH(unsigned, threads);
    const std::thread::id caller = std::this_thread::get_id();
    QVector<int> percents;
    bool elsewhere = false;
    QVector<PatientScores> scores;
    // The callback writes to locals without a lock, which relies on the rule tested here: reports
    // come on the calling thread. Results are only noted inside, because QVERIFY returns without a
    // value and cannot be used in a lambda that returns bool.
    QVERIFY(scorePatientsOn(threads, m_records, kOffset, &scores, [&](int percent) {
        elsewhere = elsewhere || std::this_thread::get_id() != caller;
        percents.append(percent);
        return true;
    }));
    QVERIFY(!elsewhere);
    QVERIFY(percents.size() >= 2);
    QCOMPARE(percents.first(), 0);
    QCOMPARE(percents.last(), 100);
    // Equal neighbours are allowed, as two reports may round to the same percentage: 0, 2, 2, 100
    // passes, while 40 followed by 38 fails.
    for (int i = 1; i < percents.size(); ++i)
        QVERIFY2(percents[i - 1] <= percents[i] && percents[i] <= 100,
                 qPrintable(QString("%1 after %2").arg(percents[i]).arg(percents[i - 1])));
    QCOMPARE(scores.size(), m_expected.size());
}

void TestScorePatients::cancel_data()
{
    QTest::addColumn<unsigned>("threads");
    QTest::addColumn<int>("cancelAtCall");
    // Alone, the calling thread reports after each of its 49 slices. With helpers, how many
    // reports come before the last one depends on how the slices fall to the threads; but there
    // are always the first (0) and the last (100), and a cancel at the last one counts too.
    for (const int call : {1, 2, 5, 40})
        QTest::addRow("1 thread, cancel at call %d", call) << 1u << call;
    for (const int call : {1, 2})
        QTest::addRow("8 threads, cancel at call %d", call) << 8u << call;
}

void TestScorePatients::cancel()
{
    QFETCH(unsigned, threads);
    QFETCH(int, cancelAtCall);
    int calls = 0;
    int callsAfterCancel = 0;
    QVector<PatientScores> scores = sentinel();
    const bool done = scorePatientsOn(threads, m_records, kOffset, &scores, [&](int) {
        ++calls;
        if (calls > cancelAtCall)
            ++callsAfterCancel;
        // Returning false asks for the cancel. With cancelAtCall 2, the first call returns true
        // and the second false, and a third call must not come.
        return calls < cancelAtCall;
    });
    QVERIFY(!done);
    QCOMPARE(calls, cancelAtCall);
    QCOMPARE(callsAfterCancel, 0);
    QCOMPARE(scores.size(), 1);
    // A cancelled run must leave the caller's vector as it was, with no partial scores in it.
    QVERIFY(sameScores(scores.first(), sentinel().first()));
}

void TestScorePatients::emptyCohort_data()
{
    sameAsOneAfterTheOther_data();
}

// With no patients there is still a first and a last report, exactly 0 and 100, and the old output
// is replaced by an empty one.
void TestScorePatients::emptyCohort()
{
    QFETCH(unsigned, threads);
    QVector<int> percents;
    QVector<PatientScores> scores = sentinel();
    QVERIFY(scorePatientsOn(threads, {}, kOffset, &scores, [&](int percent) {
        percents.append(percent);
        return true;
    }));
    QVERIFY(scores.isEmpty());
    QCOMPARE(percents, (QVector<int>{0, 100}));

    scores = sentinel();
    // Refusing the report cancels even when there is nothing to score, so the call returns false
    // and the sentinel stays.
    QVERIFY(!scorePatientsOn(threads, {}, kOffset, &scores, [](int) { return false; }));
    QCOMPARE(scores.size(), 1);
}

QTEST_GUILESS_MAIN(TestScorePatients)
#include "tst_scorepatients.moc"
