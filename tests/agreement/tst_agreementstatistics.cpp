/*
 * Checks the agreement statistics against reference values, worked examples and properties that
 * must hold. Most tests are table-driven: a function ending in _data lists named rows of input and
 * expected results, and the test of the same name runs once per row, fetching the columns by name.
 * An expected NaN in a row is a demand that the result be undefined, which the comparison helpers
 * at the top honour. The sampling tests draw from fixed seeds, so a failure repeats on the next
 * run. The tests of the complete computation build a synthetic cohort and compare whole results,
 * once with the bootstrap switched off and once under different settings of the process-wide
 * thread limit.
 */
#include "accuracy.h"
#include "bootstrap.h"
#include "centres.h"
#include "correlationinference.h"
#include "distributions.h"
#include "kappadetails.h"
#include "methodagreement.h"
#include "multiplicity.h"
#include "parallel.h"
#include "symmetrytests.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <map>
#include <vector>

// Qt Test stores the cells of a test table by meta type, so the vector types used as columns are
// declared to it. The macro specialises a Qt template and therefore has to stand outside any
// namespace.
Q_DECLARE_METATYPE(std::vector<qint64>)
Q_DECLARE_METATYPE(std::vector<double>)

using namespace agreement;

namespace {

// NaN equals nothing, itself included, so rows that expect it must be compared through same() or
// relativelySame() and not with ==.
const double kNan = std::numeric_limits<double>::quiet_NaN();

// The tolerance is relative for expected values above 1 in size and absolute below: by default 36
// may be off by 3.6e-11, but 0.01 still by 1e-12. A tiny p-value would therefore pass even if the
// result were 0; relativelySame() is for those.
bool same(double actual, double expected, double tolerance = 1e-12)
{
    // An expected NaN is met by NaN alone. The reverse needs no branch: a NaN result against a
    // number makes the comparison below false.
    if (std::isnan(expected))
        return std::isnan(actual);
    return std::fabs(actual - expected) <= tolerance * std::max(1.0, std::fabs(expected));
}

// Relative closeness, for p-values far out in a tail.
bool relativelySame(double actual, double expected, double tolerance)
{
    if (std::isnan(expected))
        return std::isnan(actual);
    // Zero gives no scale for a relative error, so nothing but an exact 0 passes, as for the
    // p-value of a perfect correlation.
    if (expected == 0.0)
        return actual == 0.0;
    // For an expected 6e-18 and a tolerance of 1e-9 the result may be off by 6e-27 only, so a tail
    // that has been rounded to 0 fails.
    return std::fabs(actual - expected) <= tolerance * std::fabs(expected);
}

// Seventeen significant digits tell any two different doubles apart, so a failure in the last bits
// still shows two different numbers.
QByteArray describe(double actual, double expected)
{
    return QByteArray::number(actual, 'g', 17) + " against " + QByteArray::number(expected, 'g', 17);
}

// The worked example of the methods document: 50 subjects, 39 on the diagonal.
const std::vector<qint64> kWorkedTable = {10, 2, 0, 1, 1, 8, 1, 0, 0, 2, 12, 1, 2, 0, 1, 9};

// The exact probability of k successes in n trials, p = s / m.
double binomialProbability(qint64 n, qint64 k, double p)
{
    // Works in logarithms, since lgamma(n + 1) = log(n!) stays small where the factorial of 100000
    // would overflow. log1p(-p) keeps the digits of 1 - p for a p such as 1e-5. p must lie
    // strictly between 0 and 1, because at the ends a logarithm is infinite.
    return std::exp(std::lgamma(double(n) + 1) - std::lgamma(double(k) + 1) - std::lgamma(double(n - k) + 1)
                    + double(k) * std::log(p) + double(n - k) * std::log1p(-p));
}

// A cohort as the method agreement sees it: random walks, a few too short, marks near one
// combination's quadrants.
MethodAgreement cohortAgreement(int patients, int replicates)
{
    // The seed is fixed, so two calls with the same number of patients build the same cohort; the
    // comparison across thread counts rests on this. The order of the draws below is part of the
    // data: an extra call to bounded() changes everything after it.
    QRandomGenerator random(7);
    QVector<PatientRecord> records;
    QVector<PatientScores> scores;
    for (int p = 0; p < patients; ++p) {
        PatientRecord record;
        // Lengths run from 2 to 11 values, starting points from 40 to 79, and each step lies
        // between -3.0 and 3.0 in tenths.
        const int length = 2 + random.bounded(10);
        double value = 40 + random.bounded(40);
        for (int i = 0; i < length; ++i) {
            value += (random.bounded(61) - 30) / 10.0;
            record.values.append(value);
        }
        // Records and scores are appended together and stay parallel by index. The mark is still
        // unset here, because it depends on the medians of the whole cohort and so needs a second
        // pass.
        records.append(record);
        scores.append(scorePatient(record, 3));
    }
    PatientScores median;
    PatientScores average;
    computeCentres(scores, &median, &average);
    for (int p = 0; p < patients; ++p) {
        const quint32 q = combinationQuadrant(scores.at(p), median, 4);
        // A patient without a quadrant (0) gets the mark -1. Every fourth patient gets the next
        // quadrant round, 1 to 2 and 4 to 1 by q % 4 + 1, and the others their own. The marks thus
        // agree with combination 4 often but not perfectly, which keeps its kappa away from the
        // trivial cases.
        records[p].idealKvadrant = q == 0 ? -1 : (p % 4 == 0 ? qint32(q % 4 + 1) : qint32(q));
    }
    AgreementOptions options;
    options.bootstrapReplicates = replicates;
    return computeAgreement(records, scores, median, {}, options);
}

} // namespace

// Qt Test runs the private slots as tests, except those ending in _data, which fill the table for
// the slot they are named after. A new table-driven test needs both names to match. The class has
// no fields, so nothing passes from one test to the next through it.
class TestAgreementStatistics : public QObject
{
    Q_OBJECT

private slots:
    void quadrantWeights();
    void weightedKappa_data();
    void weightedKappa();
    void kappaTest_data();
    void kappaTest();
    void prevalenceAndBias();
    void wilson_data();
    void wilson();
    void squareTests_data();
    void squareTests();
    void holm_data();
    void holm();
    void distributions_data();
    void distributions();
    void correlation_data();
    void correlation();
    void binomialDistribution_data();
    void binomialDistribution();
    void multinomialKeepsItsSubjects();
    void bootstrapMatchesTheDeltaMethod();
    void bootstrapOffOrUndefined();
    void sameNumbersOnEveryThreadCount();
    void sharedAxes();
};

void TestAgreementStatistics::quadrantWeights()
{
    // Quadrants 1 W/W, 2 B/W, 3 B/B, 4 W/B: one letter in common gives half.
    QCOMPARE(quadrantAgreementWeight(1, 1), 1.0);
    QCOMPARE(quadrantAgreementWeight(1, 2), 0.5);
    QCOMPARE(quadrantAgreementWeight(1, 3), 0.0);
    QCOMPARE(quadrantAgreementWeight(1, 4), 0.5);
    QCOMPARE(quadrantAgreementWeight(2, 3), 0.5);
    QCOMPARE(quadrantAgreementWeight(2, 4), 0.0);
    QCOMPARE(quadrantAgreementWeight(3, 4), 0.5);
    // The weight must not depend on which rating comes first, so all 16 ordered pairs are compared
    // with their mirror image.
    for (int a = 1; a <= 4; ++a)
        for (int b = 1; b <= 4; ++b)
            QCOMPARE(quadrantAgreementWeight(a, b), quadrantAgreementWeight(b, a));
    // Quadrants count from 1; 0 stands for no quadrant, and its weight has to be NaN, not a 0.0
    // that would read as full disagreement.
    QVERIFY(std::isnan(quadrantAgreementWeight(0, 1)));
}

// Each row gives a 4 x 4 table, row by row, with the first rating down and the second across. A
// negative nullStandardError is a marker and not an expectation: the test then leaves that value
// unchecked.
void TestAgreementStatistics::weightedKappa_data()
{
    QTest::addColumn<std::vector<qint64>>("counts");
    QTest::addColumn<double>("agreement");
    QTest::addColumn<double>("chance");
    QTest::addColumn<double>("kappa");
    QTest::addColumn<double>("standardError");
    QTest::addColumn<double>("nullStandardError");

    // Rows 13 10 15 12, columns 13 12 14 11; p_o(w) = (39 + 0.5 * 11) / 50 = 0.89, p_e(w) = 0.5,
    // kappa_w = 0.39 / 0.5 = 0.78; the standard errors as statsmodels gives them.
    QTest::newRow("worked example") << kWorkedTable << 0.89 << 0.5 << 0.78 << 0.05839076858545359
                                    << 0.10027960909377341;
    // The margins are 5, 3, 4 and 8 of 20 in both ratings. Equal quadrants give 25 + 9 + 16 + 64 =
    // 114, and the neighbouring pairs, at half weight but counted both ways, 15 + 40 + 12 + 32 =
    // 99, hence 213 / 400.
    QTest::newRow("perfect agreement") << std::vector<qint64>{5, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8} << 1.0
                                       << 213.0 / 400.0 << 1.0 << 0.0
                                       << -1.0;
    // Every subject in opposite quadrants, as many each way: no credit at all, and kappa_w at its
    // least, where the first-order spread vanishes.
    QTest::newRow("opposite quadrants") << std::vector<qint64>{0, 0, 6, 0, 0, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0} << 0.0
                                        << 0.5 << -1.0 << 0.0 << -1.0;
    // The first rating has everyone in quadrant 2: chance explains everything, kappa_w is 0, and
    // there is no spread under the null.
    QTest::newRow("one rating in one quadrant")
        << std::vector<qint64>{0, 0, 0, 0, 3, 2, 4, 1, 0, 0, 0, 0, 0, 0, 0, 0} << (1.5 + 2 + 2) / 10.0
        << (1.5 + 2 + 2) / 10.0 << 0.0 << 0.0 << 0.0;
    // All seven subjects share one cell, so 1 - p_e is 0 and kappa would be 0 / 0. Agreement and
    // chance are still defined, unlike in the row with no subjects.
    QTest::newRow("p_e = 1") << std::vector<qint64>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0} << 1.0 << 1.0
                             << kNan << kNan << kNan;
    QTest::newRow("no subjects") << std::vector<qint64>(16, 0) << kNan << kNan << kNan << kNan << kNan;
}

void TestAgreementStatistics::weightedKappa()
{
    QFETCH(std::vector<qint64>, counts);
    QFETCH(double, agreement);
    QFETCH(double, chance);
    QFETCH(double, kappa);
    QFETCH(double, standardError);
    QFETCH(double, nullStandardError);
    // The function takes a fixed array while the column holds a vector. The copy does not check
    // the length, so a row must not have more than 16 counts.
    std::array<qint64, 16> table{};
    std::copy(counts.begin(), counts.end(), table.begin());
    const WeightedKappa k = quadrantWeightedKappa(table);
    QVERIFY2(same(k.agreement, agreement), describe(k.agreement, agreement));
    QVERIFY2(same(k.chance, chance), describe(k.chance, chance));
    QVERIFY2(same(k.kappa, kappa), describe(k.kappa, kappa));
    // NaN is asked for explicitly because NaN >= 0 is false: without that, a row expecting an
    // undefined error would go to the branch that wants a positive one.
    if (standardError >= 0 || std::isnan(standardError)) {
        QVERIFY2(same(k.standardError, standardError), describe(k.standardError, standardError));
        if (!std::isnan(kappa)) {
            // For the worked example the half-width is 1.96 * 0.0584 = 0.114, so the interval runs
            // from about 0.666 to 0.894. With an undefined kappa there is no expected interval to
            // compute, and the check is skipped.
            QCOMPARE(k.low, kappa - kNormalQuantile975 * standardError);
            QCOMPARE(k.high, kappa + kNormalQuantile975 * standardError);
        }
    } else {
        QVERIFY(k.standardError > 0);
    }
    if (nullStandardError >= 0 || std::isnan(nullStandardError))
        QVERIFY2(same(k.nullStandardError, nullStandardError), describe(k.nullStandardError, nullStandardError));
}

// z is kappa divided by its standard error under the null, and p is two-sided. In the worked
// example p_o = 39 / 50 and p_e = (13 * 13 + 10 * 12 + 15 * 14 + 12 * 11) / 2500 = 631 / 2500, so
// kappa = (1950 - 631) / (2500 - 631) = 1319 / 1869.
void TestAgreementStatistics::kappaTest_data()
{
    QTest::addColumn<std::vector<qint64>>("counts");
    QTest::addColumn<int>("categories");
    QTest::addColumn<double>("kappa");
    QTest::addColumn<double>("z");
    QTest::addColumn<double>("p");

    // statsmodels' z_value and pvalue_two_sided.
    QTest::newRow("worked example") << kWorkedTable << 4 << 1319.0 / 1869.0 << 8.63120457383035
                                    << 6.0709190201825384e-18;
    // The 2 x 2 table of the methods document: p_e = 0.5, and sum p_i. p_.i (p_i. + p_.i) =
    // 0.3 * 1.1 + 0.2 * 0.9 = 0.51, so SE_0 = sqrt((0.5 + 0.25 - 0.51) / (50 * 0.25)) = 0.1385641.
    QTest::newRow("2x2") << std::vector<qint64>{20, 5, 10, 15} << 2 << 0.4 << 0.4 / std::sqrt(0.24 / 12.5)
                         << 0.0038924171227786367;
    // The first rating uses one category only, so p_o and p_e are both 3 / 8 and kappa is 0. The
    // null standard error is 0 as well, and z, being 0 / 0, must come out as NaN and not as 0.
    QTest::newRow("one rating in one category") << std::vector<qint64>{3, 5, 0, 0} << 2 << 0.0 << kNan << kNan;
    QTest::newRow("kappa undefined") << std::vector<qint64>{0, 0, 0, 9} << 2 << kNan << kNan << kNan;
}

void TestAgreementStatistics::kappaTest()
{
    QFETCH(std::vector<qint64>, counts);
    QFETCH(int, categories);
    QFETCH(double, kappa);
    QFETCH(double, z);
    QFETCH(double, p);
    const KappaStatistics plain = cohensKappa(counts.data(), categories);
    QVERIFY(same(plain.kappa, kappa));
    // The namespace has to be written out: inside the class the bare name finds the test slot,
    // which takes no arguments. The test is given the kappa computed just above and not the
    // expected one, so the two functions are checked in the order in which they work together.
    const KappaTest test = agreement::kappaTest(counts.data(), categories, plain.kappa);
    QVERIFY2(same(test.z, z, 1e-10), describe(test.z, z));
    // The smallest expected p is about 6e-18, where the absolute tolerance of same() would accept
    // 0.
    QVERIFY2(relativelySame(test.p, p, 1e-9), describe(test.p, p));
}

void TestAgreementStatistics::prevalenceAndBias()
{
    // Quadrant 1 of the worked example against the rest: a 10, b 3, c 3, d 34 of 50.
    const CategoryTable t = categoryTable(kWorkedTable.data(), 4, 0);
    // The last argument counts from 0, so 0 picks quadrant 1. b holds the subjects put there by
    // the row rating alone (2 + 0 + 1) and c those put there by the column rating alone (1 + 0 +
    // 2).
    QCOMPARE(t.a, qint64(10));
    QCOMPARE(t.b, qint64(3));
    QCOMPARE(t.c, qint64(3));
    QCOMPARE(t.d, qint64(34));
    // The prevalence index is (a - d) / n, here (10 - 34) / 50, and the bias index (b - c) / n.
    // The latter is 0 because both ratings put 13 subjects in the quadrant.
    QVERIFY(same(t.prevalenceIndex, -0.48));
    QCOMPARE(t.biasIndex, 0.0);
    // Quadrant 2: a 8, b 2, c 4, d 36: the first rating says B/W less often.
    const CategoryTable second = categoryTable(kWorkedTable.data(), 4, 1);
    QVERIFY(same(second.prevalenceIndex, (8.0 - 36.0) / 50.0));
    QVERIFY(same(second.biasIndex, (2.0 - 4.0) / 50.0));
    // With k categories the adjusted kappa is (k p_o - 1) / (k - 1): 2.12 / 3 for four categories
    // at 0.78, and 0.4 / 1 for two at 0.7.
    QVERIFY(same(pabak(0.78, 4), (4 * 0.78 - 1) / 3));
    QVERIFY(same(pabak(0.7, 2), 0.4));
    QVERIFY(std::isnan(pabak(kNan, 4)));
    const std::vector<qint64> empty(16, 0);
    QVERIFY(std::isnan(categoryTable(empty.data(), 4, 2).prevalenceIndex));
}

void TestAgreementStatistics::wilson_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    // statsmodels' proportion_confint(method="wilson") at the quantile 1.959964.
    QTest::newRow("8 of 10") << qint64(8) << qint64(10) << 0.4901624691221323 << 0.9433178490622331;
    QTest::newRow("10 of 13") << qint64(10) << qint64(13) << 0.49743623839480344 << 0.9182047134573039;
    // At the ends one bound is exactly the end.
    QTest::newRow("none of 5") << qint64(0) << qint64(5) << 0.0 << 0.43448246865939283;
    // At the ends the other bound has a short form. All of 5 gives n / (n + z^2) = 5 / 8.841459 =
    // 0.5655, and none of 5 the mirror image, 3.841459 / 8.841459 = 0.4345.
    QTest::newRow("all of 5") << qint64(5) << qint64(5) << 0.5655175313406071 << 1.0;
    QTest::newRow("no subjects") << qint64(0) << qint64(0) << kNan << kNan;
}

void TestAgreementStatistics::wilson()
{
    QFETCH(qint64, count);
    QFETCH(qint64, total);
    QFETCH(double, low);
    QFETCH(double, high);
    const Proportion p = wilsonProportion(count, total);
    QVERIFY2(same(p.low, low), describe(p.low, low));
    QVERIFY2(same(p.high, high), describe(p.high, high));
    if (total > 0)
        QCOMPARE(p.value, double(count) / double(total));
    // The comparison through same() would let a rounding residue such as 1e-17 pass. Against 0.0
    // QCOMPARE accepts an exact 0 and nothing near it.
    if (count == 0 && total > 0)
        QCOMPARE(p.low, 0.0);
}

// Bowker's statistic sums (n_ij - n_ji)^2 / (n_ij + n_ji) over the pairs of categories. The worked
// example has three pairs of 2 against 1, giving 1 / 3 each, and 1 in total. A pair with both
// cells empty adds nothing but still counts among the 4 * 3 / 2 = 6 degrees of freedom. The
// Stuart-Maxwell test has one degree fewer than there are categories in use.
void TestAgreementStatistics::squareTests_data()
{
    QTest::addColumn<std::vector<qint64>>("counts");
    QTest::addColumn<int>("categories");
    QTest::addColumn<double>("bowker");
    QTest::addColumn<double>("bowkerDf");
    QTest::addColumn<double>("bowkerP");
    QTest::addColumn<double>("stuartMaxwell");
    QTest::addColumn<double>("stuartMaxwellDf");
    QTest::addColumn<double>("stuartMaxwellP");

    // statsmodels' SquareTable(table, shift_zeros=False): symmetry() and homogeneity().
    QTest::newRow("worked example") << kWorkedTable << 4 << 1.0 << 6.0 << 0.9856123220330293 << 0.9259259259259283
                                    << 3.0 << 0.8191672046168677;
    // McNemar's table: 2 x 2 with 10 and 4 off the diagonal; both tests are (10 - 4)^2 / 14.
    QTest::newRow("2x2") << std::vector<qint64>{20, 10, 4, 30} << 2 << 36.0 / 14 << 1.0 << 0.10880943004054605
                         << 36.0 / 14 << 1.0 << 0.10880943004054605;
    // Perfect agreement: nothing asymmetric, and no disagreement to weigh the margins by.
    QTest::newRow("perfect agreement") << std::vector<qint64>{5, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8} << 4
                                       << 0.0 << 6.0 << 1.0 << kNan << 3.0 << kNan;
    // Quadrant 4 unused by both: the tests run over three categories.
    QTest::newRow("a category unused") << std::vector<qint64>{6, 3, 0, 0, 1, 5, 2, 0, 0, 0, 7, 0, 0, 0, 0, 0} << 4
                                       << 4.0 / 4 + 4.0 / 2 + 0.0 << 3.0 << 0.3916251762710877 << 3.0 << 2.0
                                       << 0.22313016014843085;
    // Two blocks that never meet: V is singular (statsmodels' solve returns a number of rounding).
    QTest::newRow("two blocks") << std::vector<qint64>{4, 2, 0, 0, 1, 5, 0, 0, 0, 0, 3, 1, 0, 0, 2, 6} << 4
                                << 1.0 / 3 + 1.0 / 3 << 6.0 << 0.9951823757969295 << kNan << 3.0 << kNan;
    // Only one category is in use, which leaves no pair to compare. Even the degrees of freedom
    // are undefined here, unlike in the rows above where a statistic is NaN but its df is a
    // number.
    QTest::newRow("one category") << std::vector<qint64>{0, 0, 0, 9} << 2 << kNan << kNan << kNan << kNan << kNan
                                  << kNan;
}

void TestAgreementStatistics::squareTests()
{
    QFETCH(std::vector<qint64>, counts);
    QFETCH(int, categories);
    QFETCH(double, bowker);
    QFETCH(double, bowkerDf);
    QFETCH(double, bowkerP);
    QFETCH(double, stuartMaxwell);
    QFETCH(double, stuartMaxwellDf);
    QFETCH(double, stuartMaxwellP);
    const ChiSquareTest b = bowkerTest(counts.data(), categories);
    QVERIFY2(same(b.statistic, bowker), describe(b.statistic, bowker));
    QVERIFY2(same(b.df, bowkerDf), describe(b.df, bowkerDf));
    QVERIFY2(same(b.p, bowkerP, 1e-10), describe(b.p, bowkerP));
    // The statistic comes from solving a linear system, hence a wider tolerance than for Bowker's
    // plain sum. The degrees of freedom are compared in every row, also where the statistic is
    // NaN.
    const ChiSquareTest s = stuartMaxwellTest(counts.data(), categories);
    QVERIFY2(same(s.statistic, stuartMaxwell, 1e-10), describe(s.statistic, stuartMaxwell));
    QVERIFY2(same(s.df, stuartMaxwellDf), describe(s.df, stuartMaxwellDf));
    QVERIFY2(same(s.p, stuartMaxwellP, 1e-10), describe(s.p, stuartMaxwellP));
}

void TestAgreementStatistics::holm_data()
{
    QTest::addColumn<std::vector<double>>("p");
    QTest::addColumn<std::vector<double>>("adjusted");
    // Sorted 0.005, 0.01, 0.03, 0.04 times 4, 3, 2, 1: 0.02, 0.03, 0.06, 0.04 -> 0.06 (monotone).
    QTest::newRow("four tests") << std::vector<double>{0.01, 0.04, 0.03, 0.005}
                                << std::vector<double>{0.03, 0.06, 0.06, 0.02};
    // Sorted, 0.6 * 2 = 1.2 is cut to 1, and 0.7 * 1 is then raised to 1 because an adjusted value
    // may not fall below the one before it.
    QTest::newRow("capped at 1") << std::vector<double>{0.7, 0.6} << std::vector<double>{1.0, 1.0};
    // The results come back in the order of the input and not of the sorting: 0.2 * 2 = 0.4
    // belongs to the second place.
    QTest::newRow("monotone") << std::vector<double>{0.6, 0.2} << std::vector<double>{0.6, 0.4};
    // A test that could not be made is no test: the family is the other two.
    QTest::newRow("an undefined test") << std::vector<double>{0.01, kNan, 0.02}
                                       << std::vector<double>{0.02, kNan, 0.02};
    // The tied values get the factors 3 and 2, that is 0.03 and 0.02, and the running maximum
    // lifts the second to 0.03, so that equal p-values stay equal.
    QTest::newRow("ties") << std::vector<double>{0.01, 0.01, 0.5} << std::vector<double>{0.03, 0.03, 0.5};
    QTest::newRow("empty") << std::vector<double>{} << std::vector<double>{};
}

void TestAgreementStatistics::holm()
{
    QFETCH(std::vector<double>, p);
    QFETCH(std::vector<double>, adjusted);
    const std::vector<double> result = holmAdjusted(p);
    // A failed QCOMPARE leaves the function, so the loop below never indexes past the end of the
    // expected values.
    QCOMPARE(result.size(), adjusted.size());
    for (std::size_t i = 0; i < result.size(); ++i)
        QVERIFY2(same(result[i], adjusted[i]), describe(result[i], adjusted[i]));
}

// The far-tail rows, down to 1e-213, cannot be met by taking 1 minus a distribution function,
// which would give 0; the tail itself has to be computed. The df of the normal rows is a filler
// that the test does not pass on.
void TestAgreementStatistics::distributions_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("statistic");
    QTest::addColumn<double>("df");
    QTest::addColumn<double>("p");
    // scipy: chi2.sf, 2 t.sf(|t|), 2 norm.sf(|z|).
    QTest::newRow("chi-square 95 %") << "chi2" << 3.841459 << 1.0 << 0.04999999465319563;
    QTest::newRow("chi-square near 0") << "chi2" << 0.5 << 3.0 << 0.9188914116546758;
    QTest::newRow("chi-square tail") << "chi2" << 20.0 << 1.0 << 7.744216431044088e-06;
    QTest::newRow("chi-square far tail") << "chi2" << 1000.0 << 6.0 << 8.941414636224561e-213;
    QTest::newRow("chi-square at 0") << "chi2" << 0.0 << 6.0 << 1.0;
    QTest::newRow("chi-square without df") << "chi2" << 3.0 << 0.0 << kNan;
    QTest::newRow("t 95 %") << "t" << 2.228139 << 10.0 << 0.04999998745288255;
    // With one degree of freedom t follows the Cauchy distribution, which gives a closed form to
    // check against: p = 1 - (2 / pi) atan(0.1) = 0.93655.
    QTest::newRow("t with one df") << "t" << 0.1 << 1.0 << 0.9365489651388929;
    QTest::newRow("t far tail") << "t" << 50.0 << 100.0 << 1.447216367976134e-72;
    QTest::newRow("t, many df") << "t" << 3.0 << 50000.0 << 0.00270112579195404;
    QTest::newRow("t negative") << "t" << -2.228139 << 10.0 << 0.04999998745288255;
    QTest::newRow("normal 95 %") << "normal" << 1.959964 << 0.0 << 0.049999998192884795;
    QTest::newRow("normal tail") << "normal" << -8.0 << 0.0 << 1.244192114854348e-15;
    QTest::newRow("normal NaN") << "normal" << kNan << 0.0 << kNan;
}

void TestAgreementStatistics::distributions()
{
    QFETCH(QString, kind);
    QFETCH(double, statistic);
    QFETCH(double, df);
    QFETCH(double, p);
    // Any kind other than "chi2" and "t" is taken as normal, so a further distribution needs its
    // own branch here.
    const double result = kind == QLatin1String("chi2") ? chiSquareSurvival(statistic, df)
        : kind == QLatin1String("t")                    ? studentTwoSidedP(statistic, df)
                                                        : normalTwoSidedP(statistic);
    // The normal p-value is held to 1e-12 in the body of the distribution; everything else,
    // including its tail at p <= 0.01, to 1e-10. The error is relative throughout, or the far
    // tails would pass with 0.
    QVERIFY2(relativelySame(result, p, kind == QLatin1String("normal") && p > 0.01 ? 1e-12 : 1e-10),
             describe(result, p));
}

// The interval is computed on the atanh scale and carried back by tanh. For rho 0.6 of 30:
// atanh(0.6) = 0.6931, SE = 0.2091, so 0.6931 -+ 0.4097 gives 0.2834 and 1.1029, and tanh of these
// 0.276 and 0.802. The standard error needs n > 3, while the t test with n - 2 degrees of freedom
// needs n > 2.
void TestAgreementStatistics::correlation_data()
{
    QTest::addColumn<qint64>("n");
    QTest::addColumn<double>("rho");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("p");
    // z = atanh(0.6), SE = sqrt(1.18 / 27); t = 0.6 sqrt(28 / 0.64) with 28 df.
    QTest::newRow("rho 0.6 of 30") << qint64(30) << 0.6 << 0.27605656204112605 << 0.8015333196508325
                                   << 0.00045705523940507773;
    // Three subjects have a test (one degree of freedom) but no interval (n - 3 = 0).
    QTest::newRow("three subjects") << qint64(3) << 0.5 << kNan << kNan << 0.6666666666666667;
    QTest::newRow("two subjects") << qint64(2) << 1.0 << kNan << kNan << kNan;
    // At rho = -1 atanh is infinite, and so is t. The limits are expected all the same: both
    // bounds at -1 and a p-value of exactly 0, with no NaN from infinity arithmetic.
    QTest::newRow("perfect") << qint64(10) << -1.0 << -1.0 << -1.0 << 0.0;
    QTest::newRow("undefined") << qint64(10) << kNan << kNan << kNan << kNan;
}

void TestAgreementStatistics::correlation()
{
    QFETCH(qint64, n);
    QFETCH(double, rho);
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(double, p);
    RankCorrelation r;
    r.n = n;
    r.rho = rho;
    const CorrelationInference inference = correlationInference(r);
    QVERIFY2(same(inference.low, low), describe(inference.low, low));
    QVERIFY2(same(inference.high, high), describe(inference.high, high));
    QVERIFY2(relativelySame(inference.p, p, 1e-10), describe(inference.p, p));
}

// The probability is given as a ratio of whole numbers, successes out of population, which is also
// how the sampler takes it.
void TestAgreementStatistics::binomialDistribution_data()
{
    QTest::addColumn<qint64>("n");
    QTest::addColumn<qint64>("successes");
    QTest::addColumn<qint64>("population");
    // Inversion below a mean of 10, rejection above; p above 1/2 through the complement.
    QTest::newRow("inversion, 20 x 0.3") << qint64(20) << qint64(3) << qint64(10);
    // The mean is 99 * 0.1 = 9.9 here and exactly 10 in the next row, so the two rows stand on
    // either side of the switch between the algorithms.
    QTest::newRow("inversion, mean just below 10") << qint64(99) << qint64(1) << qint64(10);
    QTest::newRow("rejection, mean 10") << qint64(100) << qint64(1) << qint64(10);
    QTest::newRow("rejection, 1000 x 0.37") << qint64(1000) << qint64(37) << qint64(100);
    QTest::newRow("rejection, 100000 x 0.5") << qint64(100000) << qint64(1) << qint64(2);
    QTest::newRow("complement, 50 x 0.9") << qint64(50) << qint64(9) << qint64(10);
    QTest::newRow("complement, 5000 x 0.999") << qint64(5000) << qint64(999) << qint64(1000);
    QTest::newRow("rare, 100000 x 1e-5") << qint64(100000) << qint64(1) << qint64(100000);
}

void TestAgreementStatistics::binomialDistribution()
{
    QFETCH(qint64, n);
    QFETCH(qint64, successes);
    QFETCH(qint64, population);
    const double p = double(successes) / double(population);
    // The number of trials chooses the stream, so a row draws the same values whichever other rows
    // are run.
    RandomStream random(12345, quint64(n));
    constexpr int draws = 40000;
    std::vector<qint64> values(draws);
    double sum = 0.0;
    for (qint64 &v : values) {
        v = binomial(random, n, successes, population);
        QVERIFY(v >= 0 && v <= n);
        sum += double(v);
    }
    const double mean = sum / draws;
    double squares = 0.0;
    for (qint64 v : values)
        squares += (double(v) - mean) * (double(v) - mean);
    const double variance = squares / (draws - 1);
    // For 100 x 0.1 the variance is 9. The mean may then be off by 5 * sqrt(9 / 40000) = 0.075,
    // and the variance by 5 * sqrt(2 / 40000) * 9 = 0.32.
    const double expectedVariance = double(n) * p * (1 - p);
    // Five standard errors of the mean, and of the variance (about sqrt(2 / draws) relative).
    QVERIFY2(std::fabs(mean - double(n) * p) <= 5 * std::sqrt(expectedVariance / draws), describe(mean, double(n) * p));
    QVERIFY2(std::fabs(variance - expectedVariance) <= 5 * std::sqrt(2.0 / draws) * expectedVariance + 1e-12,
             describe(variance, expectedVariance));

    // Pearson's goodness of fit against the exact probabilities, over the values of at least 5
    // expected draws (the rest pooled into one class).
    std::map<qint64, int> observed;
    for (qint64 v : values)
        ++observed[v];
    double chiSquare = 0.0;
    int classes = 0;
    double pooledExpected = 0.0;
    int pooledObserved = 0;
    const qint64 centre = qint64(std::llround(double(n) * p));
    // Values further out than 8 standard deviations and 20 more have practically no expected
    // draws. The window saves time for large n: 100000 x 0.5 has a standard deviation of 158, so
    // about 2600 values are visited instead of 100001.
    const qint64 reach = qint64(8 * std::sqrt(expectedVariance) + 20);
    for (qint64 k = std::max<qint64>(0, centre - reach); k <= std::min(n, centre + reach); ++k) {
        const double expected = draws * binomialProbability(n, k, p);
        // Asking count() first keeps the lookup from inserting a value that was never drawn into
        // the map.
        const int seen = observed.count(k) ? observed[k] : 0;
        // Chi-square is a poor approximation for classes with few expected draws. For 20 x 0.3 the
        // value 0 expects 0.7^20 * 40000 = 32 draws and is a class of its own, while 20 expects
        // far less than one and goes to the pool with the other rare values.
        if (expected >= 5) {
            chiSquare += (seen - expected) * (seen - expected) / expected;
            ++classes;
        } else {
            pooledExpected += expected;
            pooledObserved += seen;
        }
    }
    // The pool has to meet the same limit of 5 expected draws; below it the pooled values are left
    // out. One degree of freedom is lost to the fixed number of draws and none to n and p, which
    // are given and not estimated.
    if (pooledExpected >= 5) {
        chiSquare += (pooledObserved - pooledExpected) * (pooledObserved - pooledExpected) / pooledExpected;
        ++classes;
    }
    // The draws are fixed by the seed, so this holds or fails for good; a sampler with the wrong
    // shape falls far below.
    const double fit = chiSquareSurvival(chiSquare, classes - 1);
    QVERIFY2(fit > 1e-3, qPrintable(QStringLiteral("chi-square %1 over %2 classes, p = %3").arg(chiSquare).arg(classes).arg(fit)));
}

void TestAgreementStatistics::multinomialKeepsItsSubjects()
{
    // The weights add up to 100, which the division by 100.0 below relies on. Two of them are 0,
    // to check that such a category is never drawn.
    const std::array<qint64, 6> weights = {5, 0, 12, 1, 0, 82};
    RandomStream random(1, 2);
    std::array<double, 6> sums{};
    constexpr int draws = 20000;
    for (int d = 0; d < draws; ++d) {
        std::array<qint64, 6> out{};
        multinomial(random, 300, weights.data(), 6, out.data());
        qint64 total = 0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            total += out[i];
            sums[i] += double(out[i]);
            if (weights[i] == 0)
                QCOMPARE(out[i], qint64(0));
        }
        // The counts must add up exactly in every draw, since a resample has to have as many
        // subjects as its table.
        QCOMPARE(total, qint64(300));
    }
    for (std::size_t i = 0; i < sums.size(); ++i) {
        const double p = weights[i] / 100.0;
        const double expected = 300 * p;
        // Weight 12 expects 36 subjects and allows 5 * sqrt(300 * 0.12 * 0.88 / 20000) = 0.2
        // either way. For a weight of 0 the spread vanishes, and the added 1e-12 is the whole
        // allowance.
        QVERIFY2(std::fabs(sums[i] / draws - expected) <= 5 * std::sqrt(300 * p * (1 - p) / draws) + 1e-12,
                 describe(sums[i] / draws, expected));
    }
    // The same seed and stream give the same draws; another stream others.
    RandomStream a(kBootstrapSeed, 3);
    RandomStream b(kBootstrapSeed, 3);
    RandomStream c(kBootstrapSeed, 4);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const quint64 x = a.next();
        QCOMPARE(b.next(), x);
        differs = differs || c.next() != x;
        const double u = a.uniform();
        QVERIFY(u > 0.0 && u < 1.0);
        // The value is not needed, but the call is: a has just drawn a uniform number, and without
        // the same step here b would lag behind and the comparison in the next round would fail.
        b.uniform();
    }
    QVERIFY(differs);
}

void TestAgreementStatistics::bootstrapMatchesTheDeltaMethod()
{
    // With many subjects kappa is close to normal, so the percentile interval is close to the
    // large-sample kappa +- 1.96 SE: its width within 5 % (the resamples' own noise is about 2 %),
    // and it is centred on the estimate.
    const std::vector<qint64> counts = {1800, 300, 100, 200, 250, 1500, 300, 50,
                                        80, 320, 2100, 400, 150, 60, 390, 2000};
    const KappaStatistics plain = cohensKappa(counts.data(), 4);
    // As with kappaTest, the bare name would find the test slot of this class. The same weights go
    // to the bootstrap below, so estimate and interval speak of the same kappa.
    const WeightedKappa weighted = agreement::weightedKappa(counts.data(), quadrantDoubledWeights().data(), 4);
    const KappaBootstrap boot =
        bootstrapKappa(counts.data(), 4, quadrantDoubledWeights().data(), 2000, kBootstrapSeed, 0);
    // Every resample must have yielded a kappa; a shortfall would mean that the interval rests on
    // fewer replicates than were asked for.
    QCOMPARE(boot.kappa.replicates, 2000);
    QCOMPARE(boot.weighted.replicates, 2000);
    // QVERIFY2 returns from the enclosing function, which is this lambda. A failure is recorded,
    // but the second check and the lines after it still run.
    const auto check = [](const BootstrapInterval &i, double estimate, double se) {
        const double width = i.high - i.low;
        const double expected = 2 * kNormalQuantile975 * se;
        QVERIFY2(std::fabs(width - expected) <= 0.05 * expected, describe(width, expected));
        QVERIFY2(std::fabs((i.low + i.high) / 2 - estimate) <= 0.1 * expected, describe((i.low + i.high) / 2, estimate));
    };
    check(boot.kappa, plain.kappa, plain.standardError);
    check(boot.weighted, weighted.kappa, weighted.standardError);
    // The same table from the same stream gives the same interval.
    const KappaBootstrap again =
        bootstrapKappa(counts.data(), 4, quadrantDoubledWeights().data(), 2000, kBootstrapSeed, 0);
    QCOMPARE(again.kappa.low, boot.kappa.low);
    QCOMPARE(again.weighted.high, boot.weighted.high);
}

void TestAgreementStatistics::bootstrapOffOrUndefined()
{
    // Zero replicates switch the bootstrap off: the kappas must still be there, while the interval
    // bounds are NaN and not 0, which could be read as a result.
    const MethodAgreement off = cohortAgreement(200, 0);
    QCOMPARE(off.bootstrapReplicates, 0);
    QVERIFY(!std::isnan(off.combinations[0].kappa));
    QVERIFY(std::isnan(off.combinationDetails[0].bootstrap.kappa.low));
    QVERIFY(std::isnan(off.ideal[4].details.bootstrap.weighted.high));
    // The other details do not need the bootstrap.
    QVERIFY(!std::isnan(off.combinationDetails[0].weighted.kappa));

    // Perfect agreement resamples to perfect agreement: the interval is the point.
    const std::vector<qint64> perfect = {5, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8};
    const KappaBootstrap p = bootstrapKappa(perfect.data(), 4, quadrantDoubledWeights().data(), 500, 1, 1);
    QCOMPARE(p.kappa.low, 1.0);
    QCOMPARE(p.kappa.high, 1.0);
    QCOMPARE(p.weighted.low, 1.0);
    // A table of one subject resamples to itself, here with p_e = 1: no replicate has a kappa.
    const std::vector<qint64> single = {0, 0, 0, 1};
    // No weights are passed here, so the checks look at the plain kappa alone.
    const KappaBootstrap s = bootstrapKappa(single.data(), 2, nullptr, 100, 1, 1);
    QCOMPARE(s.kappa.replicates, 0);
    QVERIFY(std::isnan(s.kappa.low));
    QVERIFY(std::isnan(percentileOfSorted({}, 0.5)));
    // The position in the sorted list is q (n - 1), with linear interpolation: 0.25 * 3 = 0.75,
    // three quarters of the way from 1 to 2. In the five-value example below, 0.025 * 4 = 0.1
    // gives 0.1 + 0.1 * 0.1 = 0.11. The values must be sorted already, as the name says.
    QCOMPARE(percentileOfSorted({1.0, 2.0, 3.0, 4.0}, 0.25), 1.75);
    // The methods document's example.
    QVERIFY(same(percentileOfSorted({0.1, 0.2, 0.3, 0.4, 0.5}, 0.025), 0.11));
    QVERIFY(same(percentileOfSorted({0.1, 0.2, 0.3, 0.4, 0.5}, 0.975), 0.49));
}

void TestAgreementStatistics::sameNumbersOnEveryThreadCount()
{
    // Large enough that the correlations, too, go on all cores.
    const int patients = kParallelFrom + 100;
    // The limit is shared by the whole process. All three runs are made before the first
    // comparison, so a failing QCOMPARE, which leaves the function, cannot leave a limit of 1 or 3
    // behind for later tests.
    threadLimit() = 1;
    const MethodAgreement one = cohortAgreement(patients, 300);
    threadLimit() = 3;
    const MethodAgreement three = cohortAgreement(patients, 300);
    threadLimit() = 0;
    const MethodAgreement all = cohortAgreement(patients, 300);
    for (const MethodAgreement *other : {&three, &all}) {
        for (int i = 0; i < kCombinationPairs; ++i) {
            const KappaDetails &a = one.combinationDetails[std::size_t(i)];
            const KappaDetails &b = other->combinationDetails[std::size_t(i)];
            QCOMPARE(b.bootstrap.kappa.low, a.bootstrap.kappa.low);
            QCOMPARE(b.bootstrap.kappa.high, a.bootstrap.kappa.high);
            QCOMPARE(b.bootstrap.weighted.low, a.bootstrap.weighted.low);
            QCOMPARE(b.bootstrap.weighted.high, a.bootstrap.weighted.high);
            QCOMPARE(b.pHolm, a.pHolm);
        }
        for (int c = 0; c < kCombinationCount; ++c) {
            QCOMPARE(other->ideal[std::size_t(c)].details.bootstrap.kappa.low,
                     one.ideal[std::size_t(c)].details.bootstrap.kappa.low);
            QCOMPARE(other->ideal[std::size_t(c)].details.bootstrap.weighted.high,
                     one.ideal[std::size_t(c)].details.bootstrap.weighted.high);
        }
        for (int m = 0; m < kProgramMeasures; ++m)
            QCOMPARE(other->measureIdealDetails[std::size_t(m)].bootstrap.kappa.high,
                     one.measureIdealDetails[std::size_t(m)].bootstrap.kappa.high);
        // Comparing the bytes demands equality to the last bit, and it also lets undefined
        // p-values match when their NaN bits agree, which == would not.
        QVERIFY(std::memcmp(other->measurePHolm.data(), one.measurePHolm.data(), sizeof(double) * kMeasurePairs) == 0);
    }
    // Guards against an empty success: if every bound were NaN, the comparisons above would show
    // nothing about the bootstrap.
    QVERIFY(!std::isnan(one.ideal[4].details.bootstrap.kappa.low));
}

void TestAgreementStatistics::sharedAxes()
{
    // c = 3 l + m: 0 (l 0, m 0) shares l with 1 and 2, m with 3 and 6, nothing with 4, 5, 7, 8.
    QVERIFY(sharesAxis(0, 1));
    QVERIFY(sharesAxis(0, 2));
    QVERIFY(sharesAxis(0, 3));
    QVERIFY(sharesAxis(0, 6));
    QVERIFY(!sharesAxis(0, 4));
    QVERIFY(!sharesAxis(0, 8));
    // 5 is (l 1, m 2) and 8 is (l 2, m 2), so they share m; 7 is (l 2, m 1) and shares neither
    // with 5.
    QVERIFY(sharesAxis(5, 8));
    QVERIFY(!sharesAxis(5, 7));
    // An index outside the nine combinations shares nothing. Division truncates in C++, so -1 / 3
    // is 0 and would otherwise look like the l of combination 0.
    QVERIFY(!sharesAxis(-1, 0));
    // Counting all 36 unordered pairs catches a wrong answer for pairs that are not spelled out
    // above.
    int shared = 0;
    for (int a = 0; a < 9; ++a)
        for (int b = a + 1; b < 9; ++b)
            shared += sharesAxis(a, b);
    // Each combination shares an axis with 2 + 2 others: 9 * 4 / 2 pairs.
    QCOMPARE(shared, 18);
}

// Supplies a main() with a core application only, so the tests run without a display. Because the
// class with Q_OBJECT is defined in a source file and not in a header, its generated moc code has
// to be included after it.
QTEST_GUILESS_MAIN(TestAgreementStatistics)
#include "tst_agreementstatistics.moc"
