/*
 * Feeds visitMeasures() one patient per table row and compares the date-based results with figures
 * worked out by hand, where NaN stands for a measure that has no value. The second half of each
 * run asks for the same patient's measures from the values alone and expects equal results, so
 * having dates, or lacking them, must not change the measures that do not use them.
 */
#include "visitmeasures.h"

#include <QtTest>

#include <cmath>

namespace {

const double kNan = std::numeric_limits<double>::quiet_NaN();

// Two NaNs count as equal here, which a plain comparison would deny. A NaN result against a
// numeric expectation fails, because every comparison with NaN is false.
bool same(double actual, double expected)
{
    if (std::isnan(expected))
        return std::isnan(actual);
    // The tolerance is relative above 1 and absolute below: 1.4e-10 for an expected 139.67, 1e-12
    // for an expected 0.
    return std::fabs(actual - expected) <= 1e-12 * std::max(1.0, std::fabs(expected));
}

QVector<QDate> dates(const QStringList &texts)
{
    QVector<QDate> result;
    // An empty text gives an invalid QDate, so a row can put a hole between valid dates.
    for (const QString &text : texts)
        result.append(text.isEmpty() ? QDate() : QDate::fromString(text, Qt::ISODate));
    return result;
}

} // namespace

// The literature's measures that need the visit dates.
class TestVisitDates : public QObject
{
    Q_OBJECT

private slots:
    void onTheDates_data()
    {
        QTest::addColumn<QVector<double>>("values");
        QTest::addColumn<QStringList>("dates");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<double>("twArv");
        QTest::addColumn<double>("intervalMean");
        // Sample standard deviation, with divisor n - 1: intervals 95, 168 and 156 deviate from
        // 139.67 by squares that sum to 3064.67, and sqrt(3064.67 / 2) = 39.145.
        QTest::addColumn<double>("intervalSd");
        // Visits, not intervals, over the span in years: 4 / (419 / 365.25) = 3.487.
        QTest::addColumn<double>("visitsPerYear");

        // Intervals 95, 168, 156 days; steps 4, 1, 6: (95 * 4 + 168 * 1 + 156 * 6) / 419.
        QTest::newRow("uneven visits")
            << QVector<double>{64, 60, 61, 55} << QStringList{"2021-01-15", "2021-04-20", "2021-10-05", "2022-03-10"}
            << "2021-01-15" << "2022-03-10" << 1484.0 / 419 << 419.0 / 3 << 39.14502948438452 << 4 / (419 / 365.25);
        // The same-day step counts for nothing in the weighted mean; its interval of 0 days counts.
        QTest::newRow("two on one day")
            << QVector<double>{58, 62, 57} << QStringList{"2022-05-02", "2022-05-02", "2022-11-02"} << "2022-05-02"
            << "2022-11-02" << 5.0 << 92.0 << std::sqrt(2 * 92.0 * 92.0) << 3 / (184 / 365.25);
        QTest::newRow("two visits: no spread of intervals")
            << QVector<double>{50, 60} << QStringList{"2020-01-01", "2020-12-31"} << "2020-01-01" << "2020-12-31"
            << 10.0 << 365.0 << kNan << 2 / (365 / 365.25);
        // Two intervals of 0 days still have a mean and a spread, both 0; the measures divided by
        // the total span have no value.
        QTest::newRow("all on one day: no time to weigh or count by")
            << QVector<double>{50, 60, 55} << QStringList{"2020-01-01", "2020-01-01", "2020-01-01"} << "2020-01-01"
            << "2020-01-01" << kNan << 0.0 << 0.0 << kNan;
        QTest::newRow("one visit")
            << QVector<double>{58} << QStringList{"2019-09-09"} << "2019-09-09" << "2019-09-09" << kNan << kNan << kNan
            << kNan;
        QTest::newRow("no dates (a workbook of one row per patient)")
            << QVector<double>{50, 60} << QStringList{} << "" << "" << kNan << kNan << kNan << kNan;
        // The dates cannot be matched to the values, so even the first and last visit stay empty.
        QTest::newRow("fewer dates than values")
            << QVector<double>{50, 60, 55} << QStringList{"2020-01-01", "2020-03-01"} << "" << "" << kNan << kNan
            << kNan << kNan;
        QTest::newRow("an invalid date")
            << QVector<double>{50, 60, 55} << QStringList{"2020-01-01", "", "2020-03-01"} << "" << "" << kNan << kNan
            << kNan << kNan;
    }

    void onTheDates()
    {
        QFETCH(QVector<double>, values);
        QFETCH(QStringList, dates);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(double, twArv);
        QFETCH(double, intervalMean);
        QFETCH(double, intervalSd);
        QFETCH(double, visitsPerYear);

        PatientRecord record;
        record.values = values;
        // The fetched variable hides the function of the same name, hence the leading colons.
        record.dates = ::dates(dates);
        const VisitMeasures m = visitMeasures(QVector<PatientRecord>{record}).first();
        // An invalid date turns into an empty string, which matches the rows that expect none.
        QCOMPARE(m.firstVisit.toString(Qt::ISODate), first);
        QCOMPARE(m.lastVisit.toString(Qt::ISODate), last);
        QVERIFY2(same(m.timeWeightedArv, twArv), qPrintable(QString::number(m.timeWeightedArv, 'g', 17)));
        QVERIFY2(same(m.intervalMeanDays, intervalMean), qPrintable(QString::number(m.intervalMeanDays, 'g', 17)));
        QVERIFY2(same(m.intervalSdDays, intervalSd), qPrintable(QString::number(m.intervalSdDays, 'g', 17)));
        QVERIFY2(same(m.visitsPerYear, visitsPerYear), qPrintable(QString::number(m.visitsPerYear, 'g', 17)));

        // The measures without dates are those of the values alone, dates or not.
        const VisitMeasures plain = visitMeasures(values);
        QCOMPARE(m.count, plain.count);
        for (const auto member : {&VisitMeasures::mean, &VisitMeasures::sampleSd, &VisitMeasures::cvPercent,
                                  &VisitMeasures::adjustedSd, &VisitMeasures::hvsPercent, &VisitMeasures::arv})
            QVERIFY(same(m.*member, plain.*member));
    }
};

QTEST_GUILESS_MAIN(TestVisitDates)
#include "tst_visitdates.moc"
