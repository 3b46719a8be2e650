#include "centres.h"
#include "methodagreement.h"

#include <QtTest>

#include <cmath>

using namespace agreement;

namespace {

// The six patients of the worked cohort in docs/methods.md (offset 3). Their quadrants under the
// median, combinations 0 to 8:
//   A 4 1 1 4 1 1 4 1 1     B 3 2 3 3 2 3 3 2 3     C 2 2 2 2 2 2 2 2 2
//   D 1 1 4 1 1 4 1 1 4     E 1 1 1 1 1 1 1 1 1     F none (a single value)
struct Cohort
{
    QVector<PatientRecord> records;
    QVector<PatientScores> scores;
    PatientScores median;
};

Cohort workedCohort(const QVector<qint32> &marks)
{
    const QVector<QVector<double>> series = {
        {60, 55, 57}, {50, 48}, {70, 66, 64, 61, 60}, {60, 58, 61, 55, 57}, {50, 52, 47, 55, 60, 58, 49, 51}, {58}};
    Cohort cohort;
    for (int p = 0; p < series.size(); ++p) {
        PatientRecord record;
        record.id = QString(QChar('A' + p));
        record.values = series.at(p);
        record.idealKvadrant = p < marks.size() ? marks.at(p) : -1;
        cohort.records.append(record);
        cohort.scores.append(scorePatient(record, 3));
    }
    PatientScores average;
    computeCentres(cohort.scores, &cohort.median, &average);
    return cohort;
}

MethodAgreement agreementOf(const Cohort &cohort)
{
    return computeAgreement(cohort.records, cohort.scores, cohort.median);
}

} // namespace

class TestMethodAgreement : public QObject
{
    Q_OBJECT

private slots:
    void pairIndexRunsRowByRow()
    {
        QCOMPARE(pairIndex(0, 1, 9), 0);
        QCOMPARE(pairIndex(0, 8, 9), 7);
        QCOMPARE(pairIndex(1, 2, 9), 8);
        QCOMPARE(pairIndex(7, 8, 9), 35);
        QCOMPARE(pairIndex(10, 11, 12), 65);
        QCOMPARE(pairIndex(2, 2, 9), -1);
        QCOMPARE(pairIndex(3, 1, 9), -1);
        QCOMPARE(pairIndex(0, 9, 9), -1);
        QCOMPARE(pairIndex(-1, 3, 9), -1);
        int expected = 0;
        for (int a = 0; a < 12; ++a)
            for (int b = a + 1; b < 12; ++b)
                QCOMPARE(pairIndex(a, b, 12), expected++);
    }

    void combinationsAgainstEachOther()
    {
        const MethodAgreement result = agreementOf(workedCohort({}));
        QCOMPARE(result.patients, qint64(6));
        // 0 against 1: A (4, 1), B (3, 2), C (2, 2), D (1, 1), E (1, 1); F has no quadrant.
        // p_o = 3 / 5; rows 2 1 1 1, columns 3 2 0 0: p_e = 8 / 25; kappa = 0.28 / 0.68 = 7 / 17.
        const KappaStatistics &k01 = result.combinationPair(0, 1);
        QCOMPARE(k01.n, qint64(5));
        QCOMPARE(k01.agreement, 0.6);
        QVERIFY(std::fabs(k01.kappa - 7.0 / 17.0) < 1e-15);
        QCOMPARE(&result.combinationPair(1, 0), &k01);
        // 0 and 3 give the same quadrant to every patient.
        QCOMPARE(result.combinationPair(0, 3).kappa, 1.0);
        QCOMPARE(result.combinationPair(0, 3).standardError, 0.0);
        // 1, 4 and 7 put everyone in quadrant 1 or 2 alike.
        QCOMPARE(result.combinationPair(1, 7).agreement, 1.0);
        QCOMPARE(result.combinationSelf[2].kappa, 1.0);
        QCOMPARE(result.combinationSelf[2].n, qint64(5));
    }

    void idealMarks()
    {
        // A to D marked as their quadrant under combination 0, E unmarked, F marked but without
        // quadrants: both are left out of every ideal comparison.
        const MethodAgreement result = agreementOf(workedCohort({4, 3, 2, 1, -1, 1}));
        QCOMPARE(result.markedPatients, qint64(5));
        const IdealAgreement &zero = result.ideal[0];
        QCOMPARE(zero.statistics.n, qint64(4));
        QCOMPARE(zero.statistics.kappa, 1.0);
        const std::array<qint64, 16> diagonal{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        QCOMPARE(zero.confusion, diagonal);
        // Combination 2: A 1, B 3, C 2, D 4 against marks 4 3 2 1.
        const std::array<qint64, 16> two{0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0};
        QCOMPARE(result.ideal[2].confusion, two);
        QCOMPARE(result.ideal[2].statistics.agreement, 0.5);

        const std::array<int, 9> ranked = rankedByIdeal(result);
        QCOMPARE(ranked[0], 0);
        QCOMPARE(ranked[1], 3);
        QCOMPARE(ranked[2], 6);

        // Median difference (median -1.5): A -1.5 W, B -2 B, C -2.5 B, D 0 W; the marks' convergence
        // letters are W B B W; F (no value) is left out.
        QCOMPARE(result.measureIdeal[0].n, qint64(4));
        QCOMPARE(result.measureIdeal[0].kappa, 1.0);
    }

    // A patient with too few visits is left out of every count, its mark included.
    void notClassifiedLeftOut()
    {
        Cohort cohort = workedCohort({4, 3, 2, 1, -1, 1});
        const MethodAgreement all = agreementOf(cohort);
        cohort.scores[0].classified = false;
        const MethodAgreement result = agreementOf(cohort);
        QCOMPARE(all.patients, qint64(6));
        QCOMPARE(result.patients, qint64(5));
        QCOMPARE(result.markedPatients, all.markedPatients - 1);
        QCOMPARE(result.combinationPair(0, 1).n, all.combinationPair(0, 1).n - 1);
        QCOMPARE(result.ideal[0].statistics.n, qint64(3));
        QCOMPARE(result.ideal[0].confusion[15], qint64(0)); // A: marked 4, in quadrant 4
        QCOMPARE(result.measureIdeal[0].n, qint64(3));
        QCOMPARE(result.measurePair(0, 1).n, all.measurePair(0, 1).n - 1);
        QCOMPARE(result.measurePair(6, 7).n, all.measurePair(6, 7).n - 1);
    }

    void withoutMarks()
    {
        const MethodAgreement result = agreementOf(workedCohort({}));
        QCOMPARE(result.markedPatients, qint64(0));
        for (const IdealAgreement &ideal : result.ideal) {
            QCOMPARE(ideal.statistics.n, qint64(0));
            QVERIFY(std::isnan(ideal.statistics.agreement));
            QVERIFY(std::isnan(ideal.statistics.kappa));
            QVERIFY(std::isnan(ideal.statistics.standardError));
            QVERIFY(std::isnan(ideal.statistics.low));
            QVERIFY(std::isnan(ideal.statistics.high));
            QCOMPARE(ideal.confusion, (std::array<qint64, 16>{}));
        }
        for (const KappaStatistics &k : result.measureIdeal) {
            QCOMPARE(k.n, qint64(0));
            QVERIFY(std::isnan(k.kappa));
        }
        const std::array<int, 9> ranked = rankedByIdeal(result);
        for (int c = 0; c < 9; ++c)
            QCOMPARE(ranked[std::size_t(c)], c);
    }

    void measuresWithNaN()
    {
        const MethodAgreement result = agreementOf(workedCohort({}));
        // Median difference has no value for F; the standard deviation has (0): five pairs.
        QCOMPARE(result.measurePair(0, 3).n, qint64(5));
        // The mean has a value for all six, the sample SD for five.
        QCOMPARE(result.measurePair(6, 7).n, qint64(5));
        // The convergence measures rank A..E alike except for ties: rho close to 1.
        QVERIFY(result.measurePair(0, 1).rho > 0.8);
        QCOMPARE(result.measureSelf[6].rho, 1.0);
        // The adjusted SD is the population SD, the program's standard deviation: the same ranks.
        QCOMPARE(result.measurePair(3, 9).n, qint64(5));
        QCOMPARE(result.measurePair(3, 9).rho, 1.0);
    }

    void noCentreLeavesEveryoneOut()
    {
        Cohort cohort = workedCohort({1, 1, 1, 1, 1, 1});
        cohort.median.convergence[0] = kNotANumber;
        const MethodAgreement result = agreementOf(cohort);
        QCOMPARE(result.measureIdeal[0].n, qint64(0));
        QVERIFY(std::isnan(result.measureIdeal[0].kappa));
        QCOMPARE(result.ideal[0].statistics.n, qint64(0));
        QVERIFY(result.measureIdeal[1].n > 0);
    }

    // Flat series at 53.6 and at 55 have no slope and no spread on paper, whatever their last bits
    // say; the falling ones are better on convergence alone. Every combination puts the flat ones in
    // quadrant 1 and the falling ones in 2: the combinations agree perfectly, and so do the marks
    // that say the same.
    void flatSeriesAgreePerfectly()
    {
        const QVector<double> at536(7, 53.6);
        const QVector<double> at55(7, 55.0);
        const QVector<double> falling{60, 58, 56, 54, 52, 50, 48};
        const QVector<QVector<double>> series{at536, at55, at536, at55, at536, at55, falling, falling};
        Cohort cohort;
        for (int p = 0; p < series.size(); ++p) {
            const PatientRecord record{QString::number(p), series.at(p), p < 6 ? 1 : 2};
            cohort.records.append(record);
            cohort.scores.append(scorePatient(record, 3));
        }
        PatientScores average;
        computeCentres(cohort.scores, &cohort.median, &average);
        const MethodAgreement result = agreementOf(cohort);

        const auto perfect = [](const KappaStatistics &k, const char *what) {
            QVERIFY2(k.n == 8 && k.kappa == 1.0 && k.standardError == 0.0 && k.low == 1.0 && k.high == 1.0,
                     qPrintable(QStringLiteral("%1: n %2, kappa %3, SE %4, [%5, %6]")
                                    .arg(QLatin1String(what))
                                    .arg(k.n)
                                    .arg(k.kappa, 0, 'g', 17)
                                    .arg(k.standardError, 0, 'g', 17)
                                    .arg(k.low, 0, 'g', 17)
                                    .arg(k.high, 0, 'g', 17)));
        };
        for (const KappaStatistics &k : result.combinations)
            perfect(k, "combinations");
        for (const IdealAgreement &ideal : result.ideal)
            perfect(ideal.statistics, "ideal");
        // Standard deviation and interquartile range: 0 for the flat six, one value for the falling two.
        QCOMPARE(result.measurePair(3, 5).rho, 1.0);
    }

    void emptyCohort()
    {
        const MethodAgreement result = computeAgreement({}, {}, PatientScores{});
        QCOMPARE(result.patients, qint64(0));
        QCOMPARE(result.combinations[0].n, qint64(0));
        QVERIFY(std::isnan(result.combinations[0].kappa));
        QCOMPARE(result.measures[0].n, qint64(0));
        QVERIFY(std::isnan(result.measures[0].rho));
    }

    // The quadrants are the analysis workbook's: the shared helper judges every combination.
    void quadrantsAreTheSharedHelper()
    {
        const Cohort cohort = workedCohort({});
        const quint32 expected[6][9] = {{4, 1, 1, 4, 1, 1, 4, 1, 1}, {3, 2, 3, 3, 2, 3, 3, 2, 3},
                                        {2, 2, 2, 2, 2, 2, 2, 2, 2}, {1, 1, 4, 1, 1, 4, 1, 1, 4},
                                        {1, 1, 1, 1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
        for (int p = 0; p < 6; ++p)
            for (int c = 0; c < 9; ++c)
                QCOMPARE(combinationQuadrant(cohort.scores.at(p), cohort.median, c), expected[p][c]);
        QCOMPARE(combinationQuadrant(cohort.scores.at(0), cohort.median, 9), 0u);
        QCOMPARE(combinationQuadrant(cohort.scores.at(0), cohort.median, -1), 0u);
    }
};

QTEST_GUILESS_MAIN(TestMethodAgreement)
#include "tst_methodagreement.moc"
