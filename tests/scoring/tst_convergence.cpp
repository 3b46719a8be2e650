/*
 * Checks the three convergence measures (median of differences, least-squares slope, exponential
 * rate) against values with a known answer. Fixed rows pin exact series, while seeded random
 * series are compared with independent calculations or with properties such as a sign change on
 * reversal. QtTest runs each private slot, calling the slot with the suffix _data first to fill
 * the rows that QFETCH reads. A series without a usable result is expected to give NaN, so the
 * comparison helpers treat NaN as a value to match.
 */
#include "convergence.h"

#include <Eigen/Dense>

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstring>

// QtTest keeps row values by meta type, so the type must be declared before addColumn and QFETCH
// use it, and at global scope.
Q_DECLARE_METATYPE(MethodTriple)

namespace {

// Relative tolerance, with a tiny absolute floor for results that are zero up to rounding.
bool closeTo(double actual, double expected, double tolerance)
{
    // NaN compares unequal to everything, so an expected NaN needs its own test. The other way
    // round, a NaN result where a number is expected fails the comparison below.
    if (std::isnan(expected))
        return std::isnan(actual);
    return std::abs(actual - expected) <= tolerance * std::abs(expected) + 1e-12;
}

// A random walk that starts in [30, 120) and moves by less than 8 or exactly 8 down per step. The
// clamp keeps values positive, so the exponential fit has a logarithm for each one.
QVector<double> randomSeries(QRandomGenerator &random, int length)
{
    QVector<double> series;
    double value = 30.0 + random.bounded(90.0);
    for (int i = 0; i < length; ++i) {
        series.append(value);
        value = std::clamp(value + random.bounded(16.0) - 8.0, 30.0, 120.0);
    }
    return series;
}

// Slope as the sum of products over the sum of squares, around the means. It needs at least two
// values: with one, sxx is 0 and the result is NaN. For 60, 55, 57 it gives -3 / 2 = -1.5.
double closedFormSlope(const QVector<double> &y)
{
    const int n = y.size();
    double meanX = 0.0;
    double meanY = 0.0;
    for (int i = 0; i < n; ++i) {
        meanX += i;
        meanY += y[i];
    }
    meanX /= n;
    meanY /= n;
    double sxy = 0.0;
    double sxx = 0.0;
    for (int i = 0; i < n; ++i) {
        sxy += (i - meanX) * (y[i] - meanY);
        sxx += (i - meanX) * (i - meanX);
    }
    return sxy / sxx;
}

// Solves the same line fit with a decomposition built anew on each call, as the reference for the
// cached one. Its result is compared bit for bit, so even a mathematically equal change of matrix
// layout or solver options can break that test.
double freshDecompositionSlope(const QVector<double> &y)
{
    const int n = y.size();
    Eigen::MatrixXd a(n, 2);
    Eigen::VectorXd b(n);
    for (int i = 0; i < n; ++i) {
        a(i, 0) = i;
        a(i, 1) = 1.0;
        b(i) = y[i];
    }
    Eigen::JacobiSVD<Eigen::MatrixXd> svd(a, Eigen::ComputeThinU | Eigen::ComputeThinV);
    // Coefficient 0 belongs to the index column, so it is the slope; coefficient 1 is the
    // intercept.
    return svd.solve(b)(0);
}

// Stricter than ==: 0.0 and -0.0 differ, while two NaNs with the same bits are equal.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

class TestConvergence : public QObject
{
    Q_OBJECT
private slots:
    void triple_data();
    void triple();
    void exponentialRecoversK_data();
    void exponentialRecoversK();
    void slopeMatchesClosedForm();
    void keptDecompositionIsBitIdentical();
    void reversingNegates();
    void seriesLeftUnchanged();
};

void TestConvergence::triple_data()
{
    QTest::addColumn<QVector<double>>("series");
    QTest::addColumn<MethodTriple>("expected");
    QTest::addColumn<double>("tolerance");

    // The differences are -5 and 2, with the median -1.5; the line falls from 60 to 57 over two
    // steps, also -1.5.
    QTest::newRow("60 55 57") << QVector<double>{60, 55, 57}
                              << MethodTriple{{-1.5, -1.5, -0.02615}} << 1e-4;
    QTest::newRow("57 55 60 rising") << QVector<double>{57, 55, 60}
                                     << MethodTriple{{1.5, 1.5, 0.02615}} << 1e-3;
    QTest::newRow("50 48 passes through both")
        << QVector<double>{50, 48} << MethodTriple{{-2, -2, std::log(48.0 / 50.0)}} << 1e-12;
    // The sorted differences are -4, -3, -2, -1, so the median is the mean of the middle two,
    // -2.5.
    QTest::newRow("70 66 64 61 60 even count of differences")
        << QVector<double>{70, 66, 64, 61, 60} << MethodTriple{{-2.5, -2.5, -0.0389623}} << 1e-6;
    // With tolerance 0 only the absolute floor of 1e-12 in closeTo is left.
    QTest::newRow("constant") << QVector<double>{53, 53, 53, 53, 53, 53}
                              << MethodTriple{{0, 0, 0}} << 0.0;
    // The differences -65 and 62 still have the median -1.5, and the outer values still set the
    // slope.
    QTest::newRow("negative value spoils only the exponential")
        << QVector<double>{60, -5, 57} << MethodTriple{{-1.5, -1.5, kNotANumber}} << 1e-12;
    QTest::newRow("zero value has no logarithm")
        << QVector<double>{60, 0, 57} << MethodTriple{{-1.5, -1.5, kNotANumber}} << 1e-12;
    QTest::newRow("one value has no trend")
        << QVector<double>{61} << MethodTriple{{kNotANumber, kNotANumber, kNotANumber}} << 0.0;
    QTest::newRow("no value") << QVector<double>{}
                              << MethodTriple{{kNotANumber, kNotANumber, kNotANumber}} << 0.0;
}

void TestConvergence::triple()
{
    QFETCH(QVector<double>, series);
    QFETCH(MethodTriple, expected);
    QFETCH(double, tolerance);

    const MethodTriple actual = convergenceTriple(series);
    for (int method = 0; method < 3; ++method) {
        QVERIFY2(closeTo(actual[method], expected[method], tolerance),
                 qPrintable(QString("method %1: %2, expected %3")
                                .arg(method)
                                .arg(actual[method], 0, 'g', 17)
                                .arg(expected[method], 0, 'g', 17)));
    }
    // In rows without a trend both sides are NaN, so this relies on QCOMPARE taking two NaNs as
    // equal.
    QCOMPARE(medianDifference(series), actual[0]);
}

void TestConvergence::exponentialRecoversK_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("k");
    QTest::addColumn<int>("length");

    QTest::newRow("50 e^(0.1 i), five values") << 50.0 << 0.1 << 5;
    QTest::newRow("falling, 24 values") << 90.0 << -0.03 << 24;
    QTest::newRow("flat") << 60.0 << 0.0 << 10;
    QTest::newRow("two values") << 40.0 << 0.25 << 2;
}

// ln y = ln(scale) + k i is exactly linear, so the fit must return k whatever the scale or the
// weights.
void TestConvergence::exponentialRecoversK()
{
    QFETCH(double, scale);
    QFETCH(double, k);
    QFETCH(int, length);

    QVector<double> series;
    for (int i = 0; i < length; ++i)
        series.append(scale * std::exp(k * i));
    QVERIFY(closeTo(exponentialFit(series), k, 1e-9));
}

void TestConvergence::slopeMatchesClosedForm()
{
    QRandomGenerator random(20261218);
    for (int round = 0; round < 200; ++round) {
        // Lengths run from 2 to 41; a shorter series would have no slope to compare.
        const QVector<double> series = randomSeries(random, 2 + int(random.bounded(40)));
        const double expected = closedFormSlope(series);
        QVERIFY2(closeTo(linearLeastSquares(series), expected, 1e-9),
                 qPrintable(QString("length %1").arg(series.size())));
    }
}

void TestConvergence::keptDecompositionIsBitIdentical()
{
    // More lengths than the decomposition cache holds, in an order that revisits evicted ones.
    QRandomGenerator random(7);
    for (int round = 0; round < 400; ++round) {
        const int length = 2 + int(random.bounded(60));
        const QVector<double> series = randomSeries(random, length);
        const double kept = linearLeastSquares(series);
        const double fresh = freshDecompositionSlope(series);
        QVERIFY2(sameBits(kept, fresh), qPrintable(QString("length %1: %2 and %3")
                                                       .arg(length)
                                                       .arg(kept, 0, 'g', 17)
                                                       .arg(fresh, 0, 'g', 17)));
    }
}

// Reversal negates each difference exactly, so the median gets the tighter QCOMPARE. The two fits
// add their terms in another order, and rounding may then differ, hence the tolerance of 1e-9.
void TestConvergence::reversingNegates()
{
    QRandomGenerator random(42);
    for (int round = 0; round < 100; ++round) {
        const QVector<double> series = randomSeries(random, 2 + int(random.bounded(30)));
        QVector<double> reversed = series;
        std::reverse(reversed.begin(), reversed.end());
        const MethodTriple forward = convergenceTriple(series);
        const MethodTriple backward = convergenceTriple(reversed);
        QCOMPARE(backward[0], -forward[0]);
        QVERIFY(closeTo(backward[1], -forward[1], 1e-9));
        QVERIFY(closeTo(backward[2], -forward[2], 1e-9));
    }
}

void TestConvergence::seriesLeftUnchanged()
{
    // Neither the values nor their differences are in order, so sorting the input in place to find
    // a median would show up here.
    const QVector<double> original{61, 52, 70, 48, 66};
    QVector<double> stored = original;
    convergenceTriple(stored);
    medianDifference(stored);
    QCOMPARE(stored, original);
}

// The moc output has to be included after the class, because Q_OBJECT is used in a source file and
// not in a header.
QTEST_GUILESS_MAIN(TestConvergence)
#include "tst_convergence.moc"
