/*
 * Checks how patients' measures become centres, and how a measure is then placed against its
 * centre as a standing or a quadrant. Each patient has three convergence and three variability
 * measures, and a centre is a PatientScores of the same shape, holding medians or averages. Most
 * tests feed small tables of numbers to one function; the last runs whole series through
 * scorePatient, computeCentres and combinationQuadrant in that order. NaN stands for a measure
 * that could not be computed: it is left out of centres and gives quadrant 0.
 */
#include "centres.h"
#include "comparison.h"
#include "quadrant.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <cstring>

namespace {

// Compares bits, so values one last digit apart differ, and so do 0.0 and -0.0. NaN is never equal
// to itself under ==, so two NaNs are matched separately, whatever their bits.
bool sameNumber(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

// Puts the values under test into one method of one kind and distinct other numbers everywhere
// else, so that a mix-up between methods or kinds shows.
QVector<PatientScores> populationWith(const QVector<double> &values, bool convergence, int method)
{
    QVector<PatientScores> scores;
    for (int p = 0; p < values.size(); ++p) {
        PatientScores patient;
        patient.id = QString("P%1").arg(p);
        // The filler numbers lie in bands of 100, one band for each measure. With fewer than 100
        // patients the bands do not overlap, so a centre taken from the wrong measure lands at 100
        // or more, far from the small values in the rows.
        patient.convergence = {{100.0 + p, 200.0 + p, 300.0 + p}};
        patient.variability = {{400.0 + p, 500.0 + p, 600.0 + p}};
        (convergence ? patient.convergence : patient.variability)[method] = values[p];
        scores.append(patient);
    }
    return scores;
}

// Measure 0 to 5 of a patient: convergence 0 to 2, then variability 0 to 2.
double measureOf(const PatientScores &patient, int measure)
{
    // Measure 4, for example, is variability[1], since 4 - 3 = 1.
    return measure < 3 ? patient.convergence[std::size_t(measure)]
                       : patient.variability[std::size_t(measure - 3)];
}

} // namespace

// Test columns hold their values as metatypes, so the nested vector used for whole cohorts is
// declared here, outside any class as the macro requires.
Q_DECLARE_METATYPE(QVector<QVector<double>>)

class TestCentres : public QObject
{
    Q_OBJECT
private slots:
    void centres_data();
    void centres();
    void onePatientIsItsOwnCentre();
    void nanLeavesCentresUnchanged();
    void offsetChangesOnlyItsCentre();
    void scorePatientKeepsRecord();
    void quadrant_data();
    void quadrant();
    void standing_data();
    void standing();
    void roundForComparison_data();
    void roundForComparison();
    void tiesOnPaper_data();
    void tiesOnPaper();
};

void TestCentres::centres_data()
{
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<double>("median");
    QTest::addColumn<double>("average");

    // The middle value is -1.5 and the average is (-2 - 1.5 + 0.5) / 3 = -1, so swapping the two
    // kinds of centre fails the row.
    QTest::newRow("three patients") << QVector<double>{-2, -1.5, 0.5} << -1.5 << -1.0;
    // An even count takes the mean of the two middle values, (2 + 3) / 2 = 2.5. The next row has
    // the same numbers unsorted, which fails if the median is read without sorting.
    QTest::newRow("four patients, even count") << QVector<double>{1, 2, 3, 10} << 2.5 << 4.0;
    QTest::newRow("four patients, workbook order unsorted")
        << QVector<double>{10, 3, 1, 2} << 2.5 << 4.0;
    QTest::newRow("one patient") << QVector<double>{-0.75} << -0.75 << -0.75;
    // The average must divide by the 3 numbers left, not by all 5 patients: -3 / 3 = -1, where -3
    // / 5 would give -0.6.
    QTest::newRow("NaN left out") << QVector<double>{kNotANumber, -2, -1.5, kNotANumber, 0.5}
                                  << -1.5 << -1.0;
    // With no number left the centre is NaN, not 0, because 0 would pass for a real measure. An
    // empty list gives the same.
    QTest::newRow("only NaN") << QVector<double>{kNotANumber, kNotANumber} << kNotANumber
                              << kNotANumber;
    QTest::newRow("no patients") << QVector<double>{} << kNotANumber << kNotANumber;
}

void TestCentres::centres()
{
    QFETCH(QVector<double>, values);
    QFETCH(double, median);
    QFETCH(double, average);

    // Each row runs six times, once for every measure, so one table covers all positions in both
    // kinds.
    for (bool convergence : {true, false}) {
        for (int method = 0; method < 3; ++method) {
            const QVector<PatientScores> scores = populationWith(values, convergence, method);
            const MethodTriple medians =
                convergence ? convergenceMedians(scores) : variabilityMedians(scores);
            const MethodTriple averages =
                convergence ? convergenceAverages(scores) : variabilityAverages(scores);
            const QString where = QString("%1 method %2")
                                      .arg(convergence ? "convergence" : "variability")
                                      .arg(method);
            QVERIFY2(sameNumber(medians[method], median),
                     qPrintable(where + QString(": median %1").arg(medians[method])));
            QVERIFY2(sameNumber(averages[method], average),
                     qPrintable(where + QString(": average %1").arg(averages[method])));

            // computeCentres must agree with the four single functions checked above, for the same
            // list.
            PatientScores medianCenter;
            PatientScores averageCenter;
            computeCentres(scores, &medianCenter, &averageCenter);
            QVERIFY(sameNumber(
                (convergence ? medianCenter.convergence : medianCenter.variability)[method],
                median));
            QVERIFY(sameNumber(
                (convergence ? averageCenter.convergence : averageCenter.variability)[method],
                average));
        }
    }
}

void TestCentres::onePatientIsItsOwnCentre()
{
    PatientScores patient;
    patient.id = "only";
    patient.convergence = {{-1.5, -1.25, -0.02615}};
    patient.variability = {{2.13, kNotANumber, 4.5}};

    PatientScores medianCenter;
    // The ids are filled beforehand to show that computeCentres clears them, so a caller may reuse
    // an output object.
    medianCenter.id = "stale";
    PatientScores averageCenter;
    averageCenter.id = "stale";
    computeCentres({patient}, &medianCenter, &averageCenter);

    for (const PatientScores *centre : {&medianCenter, &averageCenter}) {
        QVERIFY(centre->id.isEmpty());
        for (int method = 0; method < 3; ++method) {
            QVERIFY(sameNumber(centre->convergence[method], patient.convergence[method]));
            QVERIFY(sameNumber(centre->variability[method], patient.variability[method]));
        }
        for (int l = 0; l < 3; ++l) {
            for (int m = 0; m < 3; ++m) {
                // A NaN measure gives quadrant 0 by rule, so it is left out of the check for
                // quadrant 1.
                if (std::isnan(patient.variability[m]))
                    continue;
                // A patient equal to both centres counts as worse on both, which is quadrant 1.
                QCOMPARE(quadrantOf(patient.convergence[l], centre->convergence[l],
                                    patient.variability[m], centre->variability[m]),
                         1u);
            }
        }
    }
}

void TestCentres::nanLeavesCentresUnchanged()
{
    QRandomGenerator random(99);
    QVector<PatientScores> scores;
    // An odd count makes each median one of the drawn values instead of a mean of two.
    for (int p = 0; p < 101; ++p) {
        PatientScores patient;
        for (int method = 0; method < 3; ++method) {
            patient.convergence[method] = random.bounded(4.0) - 2.0;
            patient.variability[method] = random.bounded(10.0);
        }
        scores.append(patient);
    }
    PatientScores median;
    PatientScores average;
    computeCentres(scores, &median, &average);

    // Patients whose short series gave NaN for some methods, spread through the list.
    QVector<PatientScores> withGaps = scores;
    for (int i = 0; i < 10; ++i) {
        // The checks below count on a fresh PatientScores holding NaN in every measure; a default
        // of 0 would pull the centres.
        PatientScores gap;
        // Five of the ten added patients get a real number for this one measure, as a series can
        // be long enough for one method and too short for the others.
        if (i % 2 == 1)
            gap.variability[0] = 0.0;
        // The upper bound is exclusive, so adding 1 also allows a place at the very end. Insertion
        // keeps the order of the other patients, so their sum is built in the same order and the
        // averages can be compared bit by bit.
        withGaps.insert(int(random.bounded(withGaps.size() + 1)), gap);
    }
    PatientScores gapMedian;
    PatientScores gapAverage;
    computeCentres(withGaps, &gapMedian, &gapAverage);
    for (int method = 0; method < 3; ++method) {
        QVERIFY(sameNumber(gapMedian.convergence[method], median.convergence[method]));
        QVERIFY(sameNumber(gapAverage.convergence[method], average.convergence[method]));
    }
    // Method 0 is skipped because the added zeros rightly move its centre.
    for (int method = 1; method < 3; ++method) {
        QVERIFY(sameNumber(gapMedian.variability[method], median.variability[method]));
        QVERIFY(sameNumber(gapAverage.variability[method], average.variability[method]));
    }
}

void TestCentres::offsetChangesOnlyItsCentre()
{
    const QVector<QVector<double>> series{{60, 58, 61, 55, 57}, {70, 66, 64, 61, 60},
                                          {50, 52, 47, 55, 60, 58, 49, 51}};
    // Scores the same three series afresh with the given offset, so the offset is the only thing
    // that differs between the two pairs of centres.
    auto centresAt = [&](quint64 offset, PatientScores *median, PatientScores *average) {
        QVector<PatientScores> scores;
        for (const QVector<double> &values : series)
            scores.append(scorePatient(PatientRecord{"p", values, -1}, offset));
        computeCentres(scores, median, average);
    };
    PatientScores median0, average0, median1, average1;
    centresAt(0, &median0, &average0);
    centresAt(1, &median1, &average1);
    for (auto [before, after] : {std::pair{&median0, &median1}, std::pair{&average0, &average1}}) {
        QCOMPARE(after->convergence, before->convergence);
        QCOMPARE(after->variability[0], before->variability[0]);
        // Only the second variability method uses the offset. Asking for a difference here guards
        // against an offset that is accepted but ignored, which the equality checks alone would
        // let through.
        QVERIFY(after->variability[1] != before->variability[1]);
        QCOMPARE(after->variability[2], before->variability[2]);
    }
}

void TestCentres::scorePatientKeepsRecord()
{
    // The spaces in the id show that it is kept untrimmed.
    const PatientRecord original{" P-17 ", {60, 58, 61, 55, 57}, 3};
    PatientRecord record = original;
    const PatientScores scores = scorePatient(record, 1);

    QCOMPARE(scores.id, QString(" P-17 "));
    // The differences between visits are -2, 3, -6 and 2; sorted, the middle two are -2 and 2, so
    // their median is 0.
    QCOMPARE(scores.convergence[0], 0.0);
    // This is the least-squares slope per visit: with visits numbered -2 to 2 the products sum to
    // -9, and -9 / 10 = -0.9. The tolerance allows for rounding in the last bits.
    QVERIFY(std::abs(scores.convergence[1] - -0.9) < 1e-12);
    // The squared distances from the mean 58.2 sum to 22.8, and the divisor is the count 5, not 4:
    // the square root of 4.56.
    QVERIFY(std::abs(scores.variability[0] - 2.1354156504062622) < 1e-12);
    QVERIFY(std::abs(scores.variability[1] - 4.0276819911981905) < 1e-12);
    // The quartiles are the medians of the halves on either side of the middle value 58: 60.5 from
    // 60 and 61, less 56 from 55 and 57.
    QCOMPARE(scores.variability[2], 4.5);
    QCOMPARE(record.values, original.values);
    QCOMPARE(record.id, original.id);
}

void TestCentres::quadrant_data()
{
    QTest::addColumn<double>("convergence");
    QTest::addColumn<double>("convergenceCentre");
    QTest::addColumn<double>("variability");
    QTest::addColumn<double>("variabilityCentre");
    QTest::addColumn<quint32>("expected");

    // In the row names the first letter is convergence and the second variability; W is worse, at
    // or above the centre, and B is better, below it. The quadrants run W/W, B/W, B/B, W/B from 1
    // to 4.
    QTest::newRow("W/W above both") << 1.0 << 0.0 << 5.0 << 4.0 << 1u;
    QTest::newRow("B/W") << -1.0 << 0.0 << 5.0 << 4.0 << 2u;
    QTest::newRow("B/B") << -1.0 << 0.0 << 3.0 << 4.0 << 3u;
    QTest::newRow("W/B") << 1.0 << 0.0 << 3.0 << 4.0 << 4u;
    QTest::newRow("equal to both centres is W/W") << -1.5 << -1.5 << 4.5 << 4.5 << 1u;
    QTest::newRow("equal convergence, better variability is W/B")
        << -1.5 << -1.5 << 3.0 << 4.5 << 4u;
    // One NaN among the four inputs is enough for 0. These rows need their own check, since every
    // comparison with NaN is false and could pass for a tie.
    QTest::newRow("NaN convergence") << kNotANumber << 0.0 << 3.0 << 4.0 << 0u;
    QTest::newRow("NaN convergence centre") << -1.0 << kNotANumber << 3.0 << 4.0 << 0u;
    QTest::newRow("NaN variability") << -1.0 << 0.0 << kNotANumber << 4.0 << 0u;
    QTest::newRow("NaN variability centre") << -1.0 << 0.0 << 3.0 << kNotANumber << 0u;
}

void TestCentres::quadrant()
{
    QFETCH(double, convergence);
    QFETCH(double, convergenceCentre);
    QFETCH(double, variability);
    QFETCH(double, variabilityCentre);
    QFETCH(quint32, expected);

    QCOMPARE(quadrantOf(convergence, convergenceCentre, variability, variabilityCentre), expected);
}

void TestCentres::standing_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("centre");
    QTest::addColumn<int>("expected");

    QTest::newRow("below") << -2.0 << -1.5 << int(Standing::Better);
    QTest::newRow("above") << 0.5 << -1.5 << int(Standing::Worse);
    // A tie is Level here, whereas quadrantOf has only two sides and counts it as worse. NaN is
    // Level too, so Level alone does not prove that a value could be compared.
    QTest::newRow("equal") << -1.5 << -1.5 << int(Standing::Level);
    QTest::newRow("NaN value") << kNotANumber << -1.5 << int(Standing::Level);
    QTest::newRow("NaN centre") << -1.5 << kNotANumber << int(Standing::Level);
}

void TestCentres::standing()
{
    QFETCH(double, value);
    QFETCH(double, centre);
    QFETCH(int, expected);

    // Compared as int, which lets the table use a plain column type instead of the enum.
    QCOMPARE(int(standingOf(value, centre)), expected);
}

void TestCentres::roundForComparison_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");

    QTest::newRow("a sum that misses 0.3") << 0.1 + 0.2 << 0.3;
    QTest::newRow("a difference of -0.2 on paper") << 32.1 - 32.3 << -0.2;
    QTest::newRow("a difference of 5.5 on paper") << 69.4 - 63.9 << 5.5;
    QTest::newRow("the spread of a flat series") << 7.1e-15 << 0.0;
    // Scaled by 1e9 this is 0.49 and rounds to 0; the next row gives 0.51 and rounds up to one
    // unit of the ninth decimal.
    QTest::newRow("below half of the ninth decimal") << 4.9e-10 << 0.0;
    QTest::newRow("above half of the ninth decimal") << 5.1e-10 << 1e-9;
    // 2^-10 and 3 * 2^-10 are exact binary numbers whose ninth decimal is followed by exactly 5.
    QTest::newRow("half to even, down") << 0.0009765625 << 0.000976562;
    // Scaled, this is 2929687.5, and the even neighbour is 2929688. The row before has 976562.5,
    // where the even neighbour lies below.
    QTest::newRow("half to even, up") << 0.0029296875 << 0.002929688;
    QTest::newRow("whole numbers stay") << 53.0 << 53.0;
    QTest::newRow("nine decimals stay") << -0.123456789 << -0.123456789;
    // Multiplying by 1e9 would overflow to infinity, so such a value must come back unchanged.
    QTest::newRow("too large to scale passes through") << 1e300 << 1e300;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity()
                              << std::numeric_limits<double>::infinity();
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity()
                                    << -std::numeric_limits<double>::infinity();
    QTest::newRow("NaN") << kNotANumber << kNotANumber;
}

void TestCentres::roundForComparison()
{
    QFETCH(double, value);
    QFETCH(double, expected);

    // The leading :: is needed because the test slot of the same name hides the free function
    // inside the class.
    const double rounded = ::roundForComparison(value);
    QVERIFY2(rounded == expected || (std::isnan(rounded) && std::isnan(expected)),
             qPrintable(QString::number(rounded, 'g', 17)));
}

// Cohorts whose measures are equal on paper but not in their last bits: the verdicts and quadrants
// a person works out by hand, whatever the bits.
void TestCentres::tiesOnPaper_data()
{
    QTest::addColumn<QVector<QVector<double>>>("series");
    QTest::addColumn<int>("combination");
    QTest::addColumn<QVector<quint32>>("quadrants"); // against the median centre
    QTest::addColumn<int>("tiedMeasure");           // 0 to 5
    QTest::addColumn<QVector<int>>("tiedPatients"); // equal on paper in that measure

    // Median differences -0.2, -0.2, -0.2 (computed three ways), -1 and 2: the median is -0.2 and
    // a value equal to it is worse. Interquartile ranges 0.2, 0.2, 0.2, 1 and 2: the median is
    // 0.2 again.
    const QVector<QVector<double>> steps{{32.3, 32.1}, {30.1, 29.9}, {64.6, 64.4}, {50, 49}, {50, 52}};
    // Patient 3 has -1, below -0.2 and so better, but a range of 1, above 0.2 and so worse:
    // quadrant 2. Patient 4 is worse on both. The first three equal both medians and belong in
    // quadrant 1.
    QTest::newRow("median difference -0.2, its median")
        << steps << 2 << QVector<quint32>{1, 1, 1, 2, 1} << 0 << QVector<int>{0, 1, 2};
    QTest::newRow("interquartile range 0.2, its median")
        << steps << 2 << QVector<quint32>{1, 1, 1, 2, 1} << 5 << QVector<int>{0, 1, 2};
    QTest::newRow("standard deviation 0.1, its median")
        << steps << 0 << QVector<quint32>{1, 1, 1, 2, 1} << 3 << QVector<int>{0, 1, 2};

    // Interquartile ranges 0.3 (three ways), 3 and 0; median differences 0.1 (three ways), 1 and 0.
    const QVector<QVector<double>> quartiles{
        {30.3, 30.4, 30.6, 30.7}, {30.0, 30.1, 30.3, 30.4}, {32.3, 32.4, 32.6, 32.7}, {50, 51, 53, 54}, {50, 50, 50, 50}};
    // The flat last patient has 0 on both measures, below the medians 0.1 and 0.3, and is the only
    // one in quadrant 3.
    QTest::newRow("interquartile range 0.3, its median")
        << quartiles << 2 << QVector<quint32>{1, 1, 1, 1, 3} << 5 << QVector<int>{0, 1, 2};
    QTest::newRow("median difference 0.1, its median")
        << quartiles << 2 << QVector<quint32>{1, 1, 1, 1, 3} << 0 << QVector<int>{0, 1, 2};

    // Flat series have no slope and no spread: every measure is 0 on paper, at 53.6 as at 55 (seven
    // visits at 53.6 give a standard deviation of 7.1e-15), and the falling series are better on
    // convergence only.
    const QVector<double> at536(7, 53.6);
    const QVector<double> at55(7, 55.0);
    const QVector<double> falling{60, 58, 56, 54, 52, 50, 48};
    const QVector<QVector<double>> flat{at536, at55, at536, at55, at536, at55, falling, falling};
    // Compared by raw bits, the zero spread at 55 would fall below a median of 7.1e-15 and move
    // those patients from quadrant 1 to 4.
    const QVector<quint32> flatQuadrants{1, 1, 1, 1, 1, 1, 2, 2};
    QTest::newRow("flat series, standard deviation")
        << flat << 0 << flatQuadrants << 3 << QVector<int>{0, 1, 2, 3, 4, 5};
}

void TestCentres::tiesOnPaper()
{
    QFETCH(QVector<QVector<double>>, series);
    QFETCH(int, combination);
    QFETCH(QVector<quint32>, quadrants);
    QFETCH(int, tiedMeasure);
    QFETCH(QVector<int>, tiedPatients);

    QVector<PatientScores> scores;
    for (int p = 0; p < series.size(); ++p)
        scores.append(scorePatient(PatientRecord{QString("P%1").arg(p), series.at(p), -1}, 3));
    PatientScores median;
    PatientScores average;
    computeCentres(scores, &median, &average);

    // The fixture must show the fault: the tied values differ in their bits, yet round alike.
    bool bitsDiffer = false;
    const double first = measureOf(scores.at(tiedPatients.first()), tiedMeasure);
    for (int p : tiedPatients) {
        const double value = measureOf(scores.at(p), tiedMeasure);
        bitsDiffer = bitsDiffer || !sameNumber(value, first);
        QCOMPARE(::roundForComparison(value), ::roundForComparison(first));
    }
    // A row proves something only while its tied values really differ in their bits. If changed
    // arithmetic makes them identical, this stops the test, and the row needs other numbers.
    QVERIFY2(bitsDiffer, "the tied values are the same double: the row no longer tests a tie");

    // Quadrants are taken from the unrounded scores and centres, so the rounding has to happen
    // inside the code under test.
    for (int p = 0; p < series.size(); ++p)
        QCOMPARE(combinationQuadrant(scores.at(p), median, combination), quadrants.at(p));
}

// These tests only calculate, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestCentres)
#include "tst_centres.moc"
