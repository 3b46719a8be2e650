/*
 * Checks three spread measures of a series against expected numbers: the standard deviation, the
 * standard deviation of successive differences, and the interquartile range. Rows in triple_data
 * pass the offset explicitly, while offsetFromSettings leaves it out so that it comes from a
 * config.ini in the current directory. The last two tests pin side conditions: the offset touches
 * only the middle measure, and the caller's series stays as it was.
 */
#include "variability.h"

#include "cconfig.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

// Lets QtTest store the type in a data column and fetch it again; the macro has to stand at global
// scope.
Q_DECLARE_METATYPE(MethodTriple)

namespace {

// The tolerance is relative, so an expected 0 demands exactly 0. NaN matches only NaN: a NaN
// result against a finite expectation fails the comparison.
bool closeTo(double actual, double expected, double tolerance)
{
    if (std::isnan(expected))
        return std::isnan(actual);
    return std::abs(actual - expected) <= tolerance * std::abs(expected);
}

// Deliberately unsorted, so a sort in place would show in seriesLeftUnchanged.
const QVector<double> kFiveValues{60, 58, 61, 55, 57};

} // namespace

class TestVariability : public QObject
{
    Q_OBJECT
private slots:
    void triple_data();
    void triple();
    void offsetFromSettings_data();
    void offsetFromSettings();
    void offsetChangesOnlyDifferenceMethod();
    void seriesLeftUnchanged();
};

void TestVariability::triple_data()
{
    QTest::addColumn<QVector<double>>("series");
    QTest::addColumn<quint64>("offset");
    QTest::addColumn<MethodTriple>("expected");

    // The squared deviations from the mean 58.2 add up to 22.8; divided by n = 5, not by 4, they
    // give 4.56, whose root is this value.
    const double sd = 2.1354156504062622;
    // The differences are -2, 3, -6, 2 with mean -0.75; their variance over 4 is 12.6875.
    const double offsetZero = 3.5619517121937516;
    QTest::newRow("five values, offset 0")
        << kFiveValues << quint64(0) << MethodTriple{{sd, offsetZero, 4.5}};
    // The offset drops differences from the front: 3, -6, 2 remain, with variance 146/9.
    QTest::newRow("five values, offset 1")
        << kFiveValues << quint64(1) << MethodTriple{{sd, 4.0276819911981905, 4.5}};
    QTest::newRow("five values, offset 3 leaves one difference")
        << kFiveValues << quint64(3) << MethodTriple{{sd, 0.0, 4.5}};
    QTest::newRow("five values, offset 4 leaves no difference")
        << kFiveValues << quint64(4) << MethodTriple{{sd, kNotANumber, 4.5}};
    // An offset as large as the series or larger counts as 0, whereas 4, one less than the length,
    // is still applied and leaves nothing to measure.
    QTest::newRow("five values, offset 5 is ignored")
        << kFiveValues << quint64(5) << MethodTriple{{sd, offsetZero, 4.5}};
    QTest::newRow("five values, largest offset is ignored")
        << kFiveValues << std::numeric_limits<quint64>::max() << MethodTriple{{sd, offsetZero, 4.5}};
    QTest::newRow("eight values, even halves")
        << QVector<double>{50, 52, 47, 55, 60, 58, 49, 51} << quint64(0)
        << MethodTriple{{4.235268586524354, 5.436085025840128, 7.0}};
    QTest::newRow("six values, odd halves")
        << QVector<double>{4, 1, 6, 2, 5, 3} << quint64(0)
        << MethodTriple{{std::sqrt(35.0 / 12.0), std::sqrt(12.56), 3.0}};
    // Sorted 1 to 7, the middle 4 is left out: the halves 1, 2, 3 and 5, 6, 7 have medians 2 and
    // 6, hence 4.
    QTest::newRow("seven values, middle in neither half")
        << QVector<double>{7, 1, 4, 2, 6, 3, 5} << quint64(0)
        << MethodTriple{{2.0, std::sqrt(116.0 / 9.0), 4.0}};
    QTest::newRow("two values") << QVector<double>{50, 48} << quint64(0)
                                << MethodTriple{{1.0, 0.0, 2.0}};
    QTest::newRow("constant") << QVector<double>{53, 53, 53, 53, 53} << quint64(0)
                              << MethodTriple{{0.0, 0.0, 0.0}};
    QTest::newRow("constant, offset leaves two values")
        << QVector<double>{53, 53, 53, 53, 53} << quint64(3) << MethodTriple{{0.0, 0.0, 0.0}};
    QTest::newRow("one value") << QVector<double>{61} << quint64(0)
                               << MethodTriple{{0.0, kNotANumber, kNotANumber}};
    QTest::newRow("one value, offset ignored") << QVector<double>{61} << quint64(3)
                                               << MethodTriple{{0.0, kNotANumber, kNotANumber}};
    QTest::newRow("no value") << QVector<double>{} << quint64(0)
                              << MethodTriple{{kNotANumber, kNotANumber, kNotANumber}};
}

void TestVariability::triple()
{
    QFETCH(QVector<double>, series);
    QFETCH(quint64, offset);
    QFETCH(MethodTriple, expected);

    const MethodTriple actual = variabilityTriple(series, offset);
    for (int method = 0; method < 3; ++method) {
        QVERIFY2(closeTo(actual[method], expected[method], 1e-12),
                 qPrintable(QString("method %1: %2, expected %3")
                                .arg(method)
                                .arg(actual[method], 0, 'g', 17)
                                .arg(expected[method], 0, 'g', 17)));
    }
}

void TestVariability::offsetFromSettings_data()
{
    QTest::addColumn<QByteArray>("skip");
    QTest::addColumn<double>("expected");

    QTest::newRow("skip 1") << QByteArray("1") << 4.0276819911981905;
    QTest::newRow("skip 4 leaves no difference") << QByteArray("4") << kNotANumber;
    QTest::newRow("skip -1 reads as the largest count and is ignored")
        << QByteArray("-1") << 3.5619517121937516;
}

void TestVariability::offsetFromSettings()
{
    QFETCH(QByteArray, skip);
    QFETCH(double, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    QFile file("config.ini");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Method]\nConvergence = 0\nVariance = 0\n\n\n[Result]\nMedian = 1\n\n\n[Variable]\nSkip = "
               + skip + "\n\n\n[Info]\nShow = 1\n");
    file.close();
    // Drops any settings held so far, so that the calls below read the file just written.
    CConfig::resetInstance();

    // Results are only stored here and checked after the directory is restored: a failing QVERIFY
    // returns at once and would leave later tests in the temporary directory.
    const double alone = differenceStandardDeviation(kFiveValues);
    const double inTriple = variabilityTriple(kFiveValues)[1];

    CConfig::resetInstance();
    QDir::setCurrent(previous);
    QVERIFY2(closeTo(alone, expected, 1e-12), qPrintable(QString::number(alone, 'g', 17)));
    QVERIFY2(closeTo(inTriple, expected, 1e-12), qPrintable(QString::number(inTriple, 'g', 17)));
}

void TestVariability::offsetChangesOnlyDifferenceMethod()
{
    const MethodTriple before = variabilityTriple(kFiveValues, 0);
    const MethodTriple after = variabilityTriple(kFiveValues, 1);
    // Exact equality is intended, as these two measures must not depend on the offset at all.
    QCOMPARE(after[0], before[0]);
    QVERIFY(after[1] != before[1]);
    QCOMPARE(after[2], before[2]);
}

void TestVariability::seriesLeftUnchanged()
{
    QVector<double> stored = kFiveValues;
    variabilityTriple(stored, 1);
    interquartileRange(stored);
    QCOMPARE(stored, kFiveValues);
}

QTEST_GUILESS_MAIN(TestVariability)
#include "tst_variability.moc"
