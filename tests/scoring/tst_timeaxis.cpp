/*
 * Checks convergence measured per year instead of per visit. The tests follow the path of the
 * data: dates become years since the first visit, the setting and the presence of dates decide the
 * axis, and the measures then use those times. The last two tests show that variability ignores
 * the axis, that dates change nothing on the visit axis, and that threaded scoring on years equals
 * sequential scoring. Missing or unusable times are expected to come out as NaN, not as an error.
 */
#include "cohort.h"
#include "convergence.h"
#include "timeaxis.h"
#include "variability.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <cstring>

Q_DECLARE_METATYPE(MethodTriple)

namespace {

// An empty text becomes an invalid QDate and is not skipped, so each date stays at the index of
// its value.
QVector<QDate> dates(const QStringList &texts)
{
    QVector<QDate> result;
    for (const QString &text : texts)
        result.append(text.isEmpty() ? QDate() : QDate::fromString(text, Qt::ISODate));
    return result;
}

// Values and dates may differ in length on purpose; some rows need a value without a date.
PatientRecord record(const QVector<double> &values, const QStringList &dateTexts)
{
    PatientRecord r;
    r.id = QStringLiteral("P");
    r.values = values;
    r.dates = dates(dateTexts);
    return r;
}

// An expected NaN is met only by NaN. The small absolute term matters for an expected 0, where the
// relative part vanishes.
bool closeTo(double actual, double expected)
{
    if (std::isnan(expected))
        return std::isnan(actual);
    return std::abs(actual - expected) <= 1e-12 * std::abs(expected) + 1e-13;
}

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Bits are compared so that matching NaN scores count as equal.
bool sameScores(const PatientScores &a, const PatientScores &b)
{
    if (a.id != b.id)
        return false;
    for (std::size_t m = 0; m < 3; ++m) {
        if (!sameBits(a.convergence[m], b.convergence[m]) || !sameBits(a.variability[m], b.variability[m]))
            return false;
    }
    return true;
}

} // namespace

// The convergence measures on years since the first visit, and what decides that they are used.
class TestTimeAxis : public QObject
{
    Q_OBJECT
private slots:
    void yearsSinceFirstVisit_data();
    void yearsSinceFirstVisit();
    void axisInForce_data();
    void axisInForce();
    void perYear_data();
    void perYear();
    void variabilityAndVisitAxisIgnoreDates();
    void cohortOnAllThreadsAsOneAfterTheOther();
};

void TestTimeAxis::yearsSinceFirstVisit_data()
{
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<QVector<double>>("years");

    const double nan = kNotANumber;
    QTest::newRow("none") << QStringList{} << QVector<double>{};
    QTest::newRow("one visit") << QStringList{"2020-06-01"} << QVector<double>{0.0};
    // Each gap contains one 29 February, so it has 4 * 365 + 1 = 1461 days, and 1461 / 365.25 is
    // exactly 4.
    QTest::newRow("four Julian years are 1461 days")
        << QStringList{"2000-03-01", "2004-03-01", "2008-03-01"} << QVector<double>{0.0, 4.0, 8.0};
    QTest::newRow("a day") << QStringList{"2021-12-31", "2022-01-01"} << QVector<double>{0.0, 1.0 / 365.25};
    QTest::newRow("the same day twice") << QStringList{"2022-05-02", "2022-05-02"} << QVector<double>{0.0, 0.0};
    // Only the invalid entry is NaN; the third is still counted from the first date, 365 days
    // later.
    QTest::newRow("an invalid date is no time, not the first day")
        << QStringList{"2022-05-02", "", "2023-05-02"} << QVector<double>{0.0, nan, 365.0 / 365.25};
    // The first date is the origin for all times. Without it even a valid later date has nothing
    // to be measured from.
    QTest::newRow("an invalid first date leaves no time at all")
        << QStringList{"", "2022-05-02"} << QVector<double>{nan, nan};
}

void TestTimeAxis::yearsSinceFirstVisit()
{
    QFETCH(QStringList, dates);
    QFETCH(QVector<double>, years);
    // The leading :: is needed twice: the slot has the same name as the function under test, and
    // QFETCH has declared a local called dates that hides the helper.
    const QVector<double> actual = ::yearsSinceFirstVisit(::dates(dates));
    QCOMPARE(actual.size(), years.size());
    for (int i = 0; i < years.size(); ++i)
        QVERIFY2(closeTo(actual.at(i), years.at(i)), qPrintable(QString("time %1: %2").arg(i).arg(actual.at(i))));
}

void TestTimeAxis::axisInForce_data()
{
    QTest::addColumn<bool>("withDates");
    QTest::addColumn<quint64>("setting");
    QTest::addColumn<int>("axis");

    // The casts give each value the exact type of its column, which QtTest checks when a row is
    // filled.
    QTest::newRow("wide workbook, visit") << false << quint64(0) << int(TimeAxis::Visit);
    // Asking for years is not enough: without any visit date the axis falls back to visits.
    QTest::newRow("wide workbook, years: still per visit") << false << quint64(1) << int(TimeAxis::Visit);
    QTest::newRow("export, visit") << true << quint64(0) << int(TimeAxis::Visit);
    QTest::newRow("export, years") << true << quint64(1) << int(TimeAxis::Years);
    QTest::newRow("export, an unknown setting is visit") << true << quint64(2) << int(TimeAxis::Visit);
}

void TestTimeAxis::axisInForce()
{
    QFETCH(bool, withDates);
    QFETCH(quint64, setting);
    QFETCH(int, axis);
    // The dated record, if wanted, is added last, after one without dates and one without values.
    // A check of the first record alone would therefore miss it.
    QVector<PatientRecord> records{record({50, 52}, {}), record({}, {})};
    if (withDates)
        records.append(record({60, 58}, {"2020-01-01", "2020-07-01"}));
    QCOMPARE(hasVisitDates(records), withDates);
    QCOMPARE(int(timeAxisInForce(timeAxisFromSetting(setting), records)), axis);
}

void TestTimeAxis::perYear_data()
{
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<MethodTriple>("expected");

    const double nan = kNotANumber;
    // The worked examples of the methods document, checked with numpy (polyfit on t, and on ln y
    // with weights sqrt(y)).
    QTest::newRow("uneven visits")
        << QVector<double>{64, 60, 61, 55} << QStringList{"2021-01-15", "2021-04-20", "2021-10-05", "2022-03-10"}
        << MethodTriple{{-14.048076923076923, -6.507684340284619, -0.1088728902930223}};
    // A gap of 0 days would divide by zero, so only -5 over 184 days gives a rate, about -9.93.
    // The slope still uses all three values: from the mean 60 on the first day to 57, -3 over 184
    // days, about -5.96.
    QTest::newRow("two visits on one day: their rate is left out")
        << QVector<double>{58, 62, 57} << QStringList{"2022-05-02", "2022-05-02", "2022-11-02"}
        << MethodTriple{{-9.925271739130435, -5.955163043478219, -0.10292298932386292}};
    // Visits four Julian years apart: t = 4 i, so every result is the per-visit one over 4.
    QTest::newRow("every 1461 days: per visit / 4")
        << QVector<double>{70, 66, 64, 61, 60} << QStringList{"2000-03-01", "2004-03-01", "2008-03-01", "2012-03-01",
                                                             "2016-03-01"}
        << MethodTriple{{-2.5 / 4, -2.5 / 4, exponentialFit({70, 66, 64, 61, 60}) / 4}};
    // 2020 is a leap year, so the gap is 182 days; -2 / (182 / 365.25) is about -4.01 per year.
    QTest::newRow("two visits: the line through both")
        << QVector<double>{50, 48} << QStringList{"2020-01-01", "2020-07-01"}
        << MethodTriple{{-2 / (182 / 365.25), -2 / (182 / 365.25), std::log(48.0 / 50.0) / (182 / 365.25)}};
    // All times are 0, so there is no spread in time to fit a line to and no gap that gives a
    // rate.
    QTest::newRow("all on one day: no rate, no slope")
        << QVector<double>{50, 55, 52} << QStringList{"2020-01-01", "2020-01-01", "2020-01-01"}
        << MethodTriple{{nan, nan, nan}};
    QTest::newRow("one value") << QVector<double>{50} << QStringList{"2020-01-01"} << MethodTriple{{nan, nan, nan}};
    QTest::newRow("no value") << QVector<double>{} << QStringList{} << MethodTriple{{nan, nan, nan}};
    // One missing date makes all three measures NaN; the dated values are not scored on their own.
    QTest::newRow("a value without a date")
        << QVector<double>{50, 55, 52} << QStringList{"2020-01-01", "2020-03-01"} << MethodTriple{{nan, nan, nan}};
    // The years axis is passed in directly here, so the fallback to visits that timeAxisInForce
    // makes does not apply.
    QTest::newRow("dates from a workbook without dates: none")
        << QVector<double>{50, 55, 52} << QStringList{} << MethodTriple{{nan, nan, nan}};
    QTest::newRow("an invalid date")
        << QVector<double>{50, 55, 52} << QStringList{"2020-01-01", "", "2020-03-01"}
        << MethodTriple{{nan, nan, nan}};
    // The rates are -55 over 31 days and 57 over 29 days, about -648.02 and 717.91, with the
    // median 34.94. Only the exponential needs a logarithm and becomes NaN.
    QTest::newRow("a negative value: no logarithm")
        << QVector<double>{50, -5, 52} << QStringList{"2020-01-01", "2020-02-01", "2020-03-01"}
        << MethodTriple{{34.94048943270303, 4.597741577193686, nan}};
}

void TestTimeAxis::perYear()
{
    QFETCH(QVector<double>, values);
    QFETCH(QStringList, dates);
    QFETCH(MethodTriple, expected);
    const MethodTriple actual = convergenceTriple(record(values, dates), TimeAxis::Years);
    for (std::size_t m = 0; m < 3; ++m)
        QVERIFY2(closeTo(actual[m], expected[m]),
                 qPrintable(QString("method %1: %2, expected %3").arg(m).arg(actual[m], 0, 'g', 17).arg(expected[m], 0, 'g', 17)));
}

// The variability measures never look at the time, and on the visit axis dates change nothing: a
// record with dates scores bit for bit as the same record without them.
void TestTimeAxis::variabilityAndVisitAxisIgnoreDates()
{
    const PatientRecord dated =
        record({64, 60, 61, 55, 57}, {"2021-01-15", "2021-04-20", "2021-10-05", "2022-03-10", "2022-03-10"});
    PatientRecord plain = dated;
    plain.dates.clear();
    // The second call names no axis, so this also pins the default to the visit axis.
    QVERIFY(sameScores(scorePatient(dated, 1, TimeAxis::Visit), scorePatient(plain, 1)));
    const PatientScores years = scorePatient(dated, 1, TimeAxis::Years);
    const PatientScores visits = scorePatient(plain, 1);
    for (std::size_t m = 0; m < 3; ++m)
        QVERIFY(sameBits(years.variability[m], visits.variability[m]));
    // Guards against a test that passes because the axis is ignored: the slope is -1.9 per visit
    // and must be another number per year.
    QVERIFY(!sameBits(years.convergence[1], visits.convergence[1]));
}

void TestTimeAxis::cohortOnAllThreadsAsOneAfterTheOther()
{
    QRandomGenerator random(23);
    QVector<PatientRecord> records;
    for (int p = 0; p < 3000; ++p) {
        PatientRecord r;
        r.id = QString::number(p);
        QDate date(2010, 1, 1);
        date = date.addDays(random.bounded(2000));
        // Lengths from 0 to 11 include patients with no value or just one, whose convergence is
        // NaN.
        const int length = random.bounded(12);
        for (int i = 0; i < length; ++i) {
            r.values.append(40 + random.bounded(60));
            r.dates.append(date);
            // Now and then two on one day.
            date = date.addDays(random.bounded(4) == 0 ? 0 : 20 + random.bounded(400));
        }
        records.append(r);
    }
    QVector<PatientScores> expected;
    for (const PatientRecord &r : records)
        expected.append(scorePatient(r, 3, TimeAxis::Years));
    QVector<PatientScores> scores;
    // The offset 3 and the years axis must match the sequential loop above, since the scores are
    // compared bit for bit.
    QVERIFY(scorePatientsOn(5, records, 3, TimeAxis::Years, &scores));
    QCOMPARE(scores.size(), expected.size());
    for (int p = 0; p < scores.size(); ++p)
        QVERIFY2(sameScores(scores.at(p), expected.at(p)), qPrintable(QString("patient %1").arg(p)));
}

QTEST_GUILESS_MAIN(TestTimeAxis)
#include "tst_timeaxis.moc"
