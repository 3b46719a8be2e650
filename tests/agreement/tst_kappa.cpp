/*
 * Checks three calculations against values worked out by hand or printed in a textbook: Cohen's
 * kappa with its standard error and interval, Spearman's rank correlation, and the variability
 * measures of a series of visits. Each calculation has a _data function that lists inputs with
 * expected results and a test function that runs once per row. NaN stands for a result that is
 * undefined, and same() accepts it only where it is expected. In the columns for the standard
 * error, the CV and the adjusted SD, -1 means that the row does not check that value.
 */
#include "kappa.h"
#include "rankcorrelation.h"
#include "visitmeasures.h"

#include <QtTest>

#include <cmath>
#include <vector>

// Test data columns are stored through Qt's meta-type system, which has to know the vector type
// before addColumn() and QFETCH use it. The macro must stand outside any namespace.
Q_DECLARE_METATYPE(std::vector<qint64>)

namespace {

const double kNan = std::numeric_limits<double>::quiet_NaN();

bool same(double actual, double expected, double tolerance = 1e-12)
{
    // NaN is unequal even to itself, so it needs its own branch. A NaN result where a number is
    // expected fails below, because any comparison with NaN is false.
    if (std::isnan(expected))
        return std::isnan(actual);
    // The tolerance is relative for large values and absolute below 1: an expected 58.2 allows
    // 5.82e-11, an expected 0.4 or 0 allows 1e-12.
    return std::fabs(actual - expected) <= tolerance * std::max(1.0, std::fabs(expected));
}

} // namespace

class TestKappa : public QObject
{
    Q_OBJECT

private slots:
    void kappa_data()
    {
        // The table is stored row by row in one vector, so its length must be the square of the
        // number of categories.
        QTest::addColumn<std::vector<qint64>>("counts");
        QTest::addColumn<int>("categories");
        QTest::addColumn<qint64>("n");
        QTest::addColumn<double>("agreement");
        QTest::addColumn<double>("kappa");
        QTest::addColumn<double>("standardError");

        // 50 subjects, 35 agree; marginals 25/25 and 30/20: p_e = (25*30 + 25*20) / 2500 = 0.5,
        // kappa = (0.7 - 0.5) / 0.5 = 0.4. Variance, with p_o = 0.7, p_e = 0.5:
        // diagonal 0.4 * (0.5 - 1.1 * 0.3)^2 + 0.3 * (0.5 - 0.9 * 0.3)^2 = 0.01156 + 0.01587,
        // off-diagonal 0.09 * (0.1 * (0.6 + 0.5)^2 + 0.2 * (0.4 + 0.5)^2) = 0.02547,
        // last (0.35 - 1 + 0.7)^2 = 0.0025; (0.01156 + 0.01587 + 0.02547 - 0.0025) / (50 * 0.0625) = 0.016128.
        QTest::newRow("2x2 by hand") << std::vector<qint64>{20, 5, 10, 15} << 2 << qint64(50) << 0.7 << 0.4
                                     << std::sqrt(0.016128);
        // 50 subjects, 39 on the diagonal; rows 13 10 15 12, columns 13 12 14 11:
        // p_e = (169 + 120 + 210 + 132) / 2500 = 631 / 2500, kappa = (1950 - 631) / (2500 - 631).
        QTest::newRow("4x4 by hand") << std::vector<qint64>{10, 2, 0, 1, 1, 8, 1, 0, 0, 2, 12, 1, 2, 0, 1, 9} << 4
                                     << qint64(50) << 0.78 << 1319.0 / 1869.0 << -1.0;
        // Fleiss, Levin and Paik, Statistical Methods for Rates and Proportions, 3rd ed. (2003),
        // Table 18.1: two raters' diagnoses of 100 subjects (psychotic, neurotic, organic);
        // p_o = 0.89, p_e = 0.66, kappa = 0.23 / 0.34, given there as 0.68.
        QTest::newRow("Fleiss, Levin and Paik, table 18.1")
            << std::vector<qint64>{75, 1, 4, 5, 4, 1, 0, 0, 10} << 3 << qint64(100) << 0.89 << 0.23 / 0.34 << -1.0;
        // The third category is unused by both raters and adds nothing. p_e = (36 + 9 + 121) / 400
        // = 0.415, and kappa = 0.585 / 0.585 = 1 with no variance left.
        QTest::newRow("perfect agreement") << std::vector<qint64>{6, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11}
                                           << 4 << qint64(20) << 1.0 << 1.0 << 0.0;
        // p_o = p_e = 0.5: no better than chance.
        QTest::newRow("chance only") << std::vector<qint64>{4, 4, 4, 4} << 2 << qint64(16) << 0.5 << 0.0 << -1.0;
        // All subjects in one category for both: p_e = 1, kappa undefined; p_o is still 1.
        QTest::newRow("p_e = 1") << std::vector<qint64>{0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0} << 4
                                 << qint64(7) << 1.0 << kNan << kNan;
        // Without subjects there is nothing to divide by, so even the plain agreement is undefined
        // and must not appear as 0.
        QTest::newRow("no subjects") << std::vector<qint64>(16, 0) << 4 << qint64(0) << kNan << kNan << kNan;
        // The most disagreement two balanced ratings can show.
        QTest::newRow("complete disagreement") << std::vector<qint64>{0, 5, 5, 0} << 2 << qint64(10) << 0.0 << -1.0
                                               << 0.0;
    }

    void kappa()
    {
        QFETCH(std::vector<qint64>, counts);
        QFETCH(int, categories);
        QFETCH(qint64, n);
        QFETCH(double, agreement);
        QFETCH(double, kappa);
        QFETCH(double, standardError);

        // Only a pointer is passed, so the function cannot check the length; the categories given
        // in the row have to match the vector.
        const KappaStatistics result = cohensKappa(counts.data(), categories);
        QCOMPARE(result.n, n);
        QVERIFY2(same(result.agreement, agreement), qPrintable(QString::number(result.agreement, 'g', 17)));
        QVERIFY2(same(result.kappa, kappa), qPrintable(QString::number(result.kappa, 'g', 17)));
        // The marker -1 is skipped, but NaN has to be let through explicitly, since NaN >= 0 is
        // false and the check would be lost.
        if (standardError >= 0 || std::isnan(standardError))
            QVERIFY2(same(result.standardError, standardError), qPrintable(QString::number(result.standardError, 'g', 17)));
        // An undefined kappa must leave both interval bounds undefined too, so that no bound can
        // be shown beside a missing value.
        if (std::isnan(kappa)) {
            QVERIFY(std::isnan(result.low));
            QVERIFY(std::isnan(result.high));
        } else {
            QVERIFY(result.standardError >= 0);
            // 1.959964 is the two-sided 95% point of the normal distribution. For kappa 0.4 and
            // standard error 0.127 the interval is about 0.151 to 0.649. The bounds are not cut
            // off at -1 or 1, and the tight tolerance ties the calculation to this rounding of the
            // constant.
            QVERIFY(same(result.low, result.kappa - 1.959964 * result.standardError));
            QVERIFY(same(result.high, result.kappa + 1.959964 * result.standardError));
        }
    }

    // Where the variance is 0 on paper its rounding trace must not show: the standard error is
    // exactly 0 and the interval is [kappa, kappa].
    void varianceZeroOnPaper_data()
    {
        QTest::addColumn<std::vector<qint64>>("counts");
        QTest::addColumn<int>("categories");
        QTest::addColumn<double>("kappa");

        // Computed as it stands this table gave a standard error of 2.4e-9.
        QTest::newRow("perfect agreement in three of four quadrants")
            << std::vector<qint64>{0, 0, 0, 0, 0, 28, 0, 0, 0, 0, 17, 0, 0, 0, 0, 14} << 4 << 1.0;
        // p_e = 0.4 * 0.4 + 0.6 * 0.6 = 0.52, so kappa = 0.48 / 0.48 = 1.
        QTest::newRow("perfect agreement in two categories") << std::vector<qint64>{20, 0, 0, 30} << 2 << 1.0;
        // p_o = 0 and p_e = 0.5, so kappa = -0.5 / 0.5 = -1, the other end of the scale where the
        // variance vanishes.
        QTest::newRow("perfect disagreement in two balanced categories") << std::vector<qint64>{0, 25, 25, 0} << 2
                                                                         << -1.0;
    }

    void varianceZeroOnPaper()
    {
        QFETCH(std::vector<qint64>, counts);
        QFETCH(int, categories);
        QFETCH(double, kappa);

        const KappaStatistics result = cohensKappa(counts.data(), categories);
        QCOMPARE(result.kappa, kappa);
        // Plain == is used here and for the bounds because QCOMPARE on doubles allows a small
        // difference, and the point is that none remains.
        QVERIFY2(result.standardError == 0.0, qPrintable(QString::number(result.standardError, 'g', 17)));
        QVERIFY(result.low == kappa);
        QVERIFY(result.high == kappa);
    }

    void textbookKappaAsPrinted()
    {
        // 0.23 / 0.34 is 0.676..., which becomes 68 after scaling and rounding and so 0.68, the
        // two decimals given in print.
        const std::vector<qint64> counts{75, 1, 4, 5, 4, 1, 0, 0, 10};
        QCOMPARE(std::round(cohensKappa(counts.data(), 3).kappa * 100) / 100, 0.68);
    }

    void negativeCountsCountAsNone()
    {
        // The -5 is taken as 0 and not subtracted: n is 3 + 3 = 6, where a plain sum would give 1.
        // With the rest on the diagonal, kappa is 1.
        const std::vector<qint64> counts{3, -5, 0, 3};
        const KappaStatistics result = cohensKappa(counts.data(), 2);
        QCOMPARE(result.n, qint64(6));
        QCOMPARE(result.kappa, 1.0);
    }

    void spearman_data()
    {
        // The two vectors run in parallel: position i holds both values of subject i. n is the
        // number of subjects that have both.
        QTest::addColumn<QVector<double>>("first");
        QTest::addColumn<QVector<double>>("second");
        QTest::addColumn<qint64>("n");
        QTest::addColumn<double>("rho");

        // Both sides have ranks 3, 1, 2, 4. The values are far from a straight line, but only
        // their order counts, so rho is exactly 1.
        QTest::newRow("same order") << QVector<double>{3, 1, 2, 10} << QVector<double>{30, 5, 6, 100} << qint64(4) << 1.0;
        QTest::newRow("reversed") << QVector<double>{1, 2, 3} << QVector<double>{9, 8, -1} << qint64(3) << -1.0;
        // Ranks 1, 2.5, 2.5, 4 against 1, 3, 2, 4: 4.5 / sqrt(4.5 * 5) = sqrt(0.9).
        QTest::newRow("ties take the average rank") << QVector<double>{1, 2, 2, 3} << QVector<double>{1, 3, 2, 4}
                                                    << qint64(4) << std::sqrt(0.9);
        // Only (1, 2), (4, 8), (2, 1) have both: ranks 1 3 2 against 2 3 1, rho = 1 / 2.
        QTest::newRow("NaN on either side leaves the subject out")
            << QVector<double>{1, kNan, 3, 4, 2} << QVector<double>{2, 5, kNan, 8, 1} << qint64(3) << 0.5;
        // A tie broken by a subject that is left out: 5 and 5 tie only over all subjects.
        QTest::newRow("ranks over the subjects with both")
            << QVector<double>{5, 5, 1, 7} << QVector<double>{kNan, 2, 1, 3} << qint64(3) << 1.0;
        // A constant side has three equal ranks and no spread, so the denominator is 0 and rho is
        // undefined, though all three subjects are still counted.
        QTest::newRow("one side constant") << QVector<double>{4, 4, 4} << QVector<double>{1, 2, 3} << qint64(3) << kNan;
        // The second subject lacks a value and is left out; the one that remains has no spread of
        // ranks.
        QTest::newRow("one subject") << QVector<double>{1, kNan} << QVector<double>{2, 3} << qint64(1) << kNan;
        QTest::newRow("no subject") << QVector<double>{} << QVector<double>{} << qint64(0) << kNan;
        // -0.2 on paper three times, computed as -0.19999999999999574, -0.20000000000000284 and
        // -0.19999999999998863: ranks 2, 2, 2, 4, 5 against 3, 1, 2, 4, 5, so rho = 8 / sqrt(8 * 10).
        QTest::newRow("values equal on paper share their rank")
            << QVector<double>{32.1 - 32.3, 29.9 - 30.1, 64.4 - 64.6, 1, 2} << QVector<double>{3, 1, 2, 4, 5}
            << qint64(5) << 8 / std::sqrt(80.0);
        // Infinity is a value, not a gap: the subject stays in and gets rank 3. Whatever treats
        // nearly equal values as ties must also cope with it.
        QTest::newRow("infinity ranks last") << QVector<double>{1, 2, std::numeric_limits<double>::infinity()}
                                             << QVector<double>{1, 2, 3} << qint64(3) << 1.0;
    }

    void spearman()
    {
        QFETCH(QVector<double>, first);
        QFETCH(QVector<double>, second);
        QFETCH(qint64, n);
        QFETCH(double, rho);
        // The leading :: is needed because the test slot of the same name hides the free function.
        // Running both directions shows that the order of the arguments changes neither n nor rho.
        const RankCorrelation forward = ::spearman(first, second);
        const RankCorrelation backward = ::spearman(second, first);
        QCOMPARE(forward.n, n);
        QVERIFY2(same(forward.rho, rho), qPrintable(QString::number(forward.rho, 'g', 17)));
        QCOMPARE(backward.n, n);
        QVERIFY(same(backward.rho, rho));
    }

    void visitMeasures_data()
    {
        // The last two measures look at steps between neighbouring visits: hvsPercent is the share
        // of steps above 5.5 and arv the mean size of a step, so the order of the values matters.
        QTest::addColumn<QVector<double>>("values");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<double>("mean");
        QTest::addColumn<double>("sampleSd");
        QTest::addColumn<double>("cvPercent");
        QTest::addColumn<double>("adjustedSd");
        QTest::addColumn<double>("hvsPercent");
        QTest::addColumn<double>("arv");

        // 60 58 61 55 57: mean 58.2, squared deviations sum 22.8, sample SD sqrt(5.7);
        // steps 2 3 6 2: one above 5.5 of four, mean step 13 / 4.
        QTest::newRow("five visits") << QVector<double>{60, 58, 61, 55, 57} << qint64(5) << 58.2 << std::sqrt(5.7)
                                     << 100 * std::sqrt(5.7) / 58.2 << std::sqrt(5.7) / std::sqrt(5.0 / 4.0) << 25.0
                                     << 3.25;
        // A step of exactly 5.5 does not exceed the threshold.
        QTest::newRow("step of 5.5 is not counted") << QVector<double>{50, 55.5, 50} << qint64(3) << 51.833333333333336
                                                    << std::sqrt((2 * std::pow(50 - 155.5 / 3, 2) + std::pow(55.5 - 155.5 / 3, 2)) / 2)
                                                    << -1.0 << -1.0 << 0.0 << 5.5;
        // 69.4 to 63.9 is 5.5 on paper, computed as 5.500000000000007.
        QTest::newRow("step of 5.5 on paper is not counted")
            << QVector<double>{69.4, 63.9} << qint64(2) << 66.65 << std::fabs(63.9 - 69.4) / std::sqrt(2.0) << -1.0
            << -1.0 << 0.0 << 5.5;
        // Squared deviations 25 + 25 over 1 give an SD of sqrt(50). The adjusted SD divides it by
        // sqrt(2 / 1), which gives 5. The single step of 10 exceeds 5.5, hence 100 percent.
        QTest::newRow("two visits") << QVector<double>{50, 60} << qint64(2) << 55.0 << std::sqrt(50.0)
                                    << 100 * std::sqrt(50.0) / 55 << 5.0 << 100.0 << 10.0;
        // One visit has a mean, but a sample SD and a step each need at least two visits, so the
        // other measures are NaN rather than 0.
        QTest::newRow("one visit") << QVector<double>{58} << qint64(1) << 58.0 << kNan << kNan << kNan << kNan << kNan;
        QTest::newRow("no visit") << QVector<double>{} << qint64(0) << kNan << kNan << kNan << kNan << kNan << kNan;
        // Only the CV divides by the mean. The others stay defined: sqrt(18) / sqrt(2) = 3, and
        // the one step of 6 is above 5.5.
        QTest::newRow("mean 0 has no CV") << QVector<double>{-3, 3} << qint64(2) << 0.0 << std::sqrt(18.0) << kNan
                                          << 3.0 << 100.0 << 6.0;
    }

    void visitMeasures()
    {
        QFETCH(QVector<double>, values);
        QFETCH(qint64, count);
        QFETCH(double, mean);
        QFETCH(double, sampleSd);
        QFETCH(double, cvPercent);
        QFETCH(double, adjustedSd);
        QFETCH(double, hvsPercent);
        QFETCH(double, arv);
        const VisitMeasures m = ::visitMeasures(values);
        QCOMPARE(m.count, count);
        QVERIFY2(same(m.mean, mean), qPrintable(QString::number(m.mean, 'g', 17)));
        QVERIFY2(same(m.sampleSd, sampleSd), qPrintable(QString::number(m.sampleSd, 'g', 17)));
        // The guard skips rows marked -1 while still checking those that expect NaN; the same
        // holds for the adjusted SD below.
        if (cvPercent >= 0 || std::isnan(cvPercent))
            QVERIFY2(same(m.cvPercent, cvPercent), qPrintable(QString::number(m.cvPercent, 'g', 17)));
        if (adjustedSd >= 0 || std::isnan(adjustedSd))
            QVERIFY2(same(m.adjustedSd, adjustedSd), qPrintable(QString::number(m.adjustedSd, 'g', 17)));
        QVERIFY2(same(m.hvsPercent, hvsPercent), qPrintable(QString::number(m.hvsPercent, 'g', 17)));
        QVERIFY2(same(m.arv, arv), qPrintable(QString::number(m.arv, 'g', 17)));
    }
};

// These are plain calculations, so the test runs with a QCoreApplication and needs no display.
QTEST_GUILESS_MAIN(TestKappa)
#include "tst_kappa.moc"
