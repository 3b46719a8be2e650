/*
 * Checks the percentile bands of value graphs, by visit and by stretch of the calendar. Small
 * inputs with results worked out by hand cover the quantile, the grouping and the choice of
 * stretch length. A generated cohort of 1500 patients then goes through ValueGraphData, and its
 * bands are written with the raw series to a JSON file that a Python script checks. That last test
 * is skipped where Python or numpy is missing.
 */
#include "valuebands.h"
#include "valuegraph.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>
#include <vector>

Q_DECLARE_METATYPE(std::vector<double>)

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Leaving out the dates gives a record that visit bands can use but calendar bands must pass over.
PatientRecord record(const QVector<double> &values, const QVector<QDate> &dates = {})
{
    PatientRecord r;
    r.id = QStringLiteral("P");
    r.values = values;
    r.dates = dates;
    return r;
}

// A cohort as value graphs of many patients show it: series of 1 to 25 visits, values to 0.1
// with ties, now and then a value without a number, dates weeks to months apart.
QVector<PatientRecord> makeCohort(quint32 seed, int patients)
{
    // The fixed seed makes the cohort the same on every run, so a difference the script reports
    // can be reproduced.
    QRandomGenerator random(seed);
    QVector<PatientRecord> records;
    for (int p = 0; p < patients; ++p) {
        PatientRecord r;
        r.id = QStringLiteral("P%1").arg(p);
        const int length = 1 + random.bounded(25);
        QDate date = QDate(2012, 1, 1).addDays(random.bounded(2000));
        for (int i = 0; i < length; ++i) {
            // About one value in 200 is NaN. The others lie between 35 and 95 and are rounded to
            // one decimal: 47.26 becomes 472.6, then 473, then 47.3. The coarse steps are what
            // produces ties.
            r.values.append(random.bounded(200) == 0 ? kNaN : std::round((35 + random.bounded(60.0)) * 10) / 10);
            r.dates.append(date);
            // At least 14 days are added, so the dates of a patient strictly increase.
            date = date.addDays(14 + random.bounded(300));
        }
        // Some patients come without dates, as from a workbook of one row each.
        if (p % 17 == 0)
            r.dates.clear();
        records.append(r);
    }
    return records;
}

// JSON has no NaN or infinity. Writing null instead of dropping the value keeps the values and
// dates of a patient aligned by index.
QJsonValue number(double value)
{
    return std::isfinite(value) ? QJsonValue(value) : QJsonValue(QJsonValue::Null);
}

// The position of a band is not written, so the script cannot check it; visitBands() and
// calendarBands() in this class do.
QJsonArray bandsJson(const QVector<ValueBands::Band> &bands)
{
    QJsonArray array;
    for (const ValueBands::Band &b : bands)
        array.append(QJsonObject{{QStringLiteral("slot"), double(b.slot)}, {QStringLiteral("count"), b.count},
                                 {QStringLiteral("p05"), b.p05}, {QStringLiteral("p25"), b.p25},
                                 {QStringLiteral("median"), b.median}, {QStringLiteral("p75"), b.p75},
                                 {QStringLiteral("p95"), b.p95}});
    return array;
}

} // namespace

class TestValueBands : public QObject
{
    Q_OBJECT
private slots:
    void quantile_data();
    void quantile();
    void visitBands();
    void stretchMonths_data();
    void stretchMonths();
    void calendarBands();
    void againstNumpy();
};

void TestValueBands::quantile_data()
{
    QTest::addColumn<std::vector<double>>("sorted");
    QTest::addColumn<double>("p");
    QTest::addColumn<double>("expected");
    QTest::newRow("median of an odd count") << std::vector<double>{1, 2, 7} << 0.5 << 2.0;
    // The quantile sits at p * (n - 1) in the sorted values, counted from 0. Here that is 0.5 * 3
    // = 1.5, halfway between 2 and 7.
    QTest::newRow("median of an even count: the middle two's mean") << std::vector<double>{1, 2, 7, 9} << 0.5 << 4.5;
    // The place is 0.25 * 3 = 0.75, so three quarters of the way from 1 to 2.
    QTest::newRow("first quartile, interpolated") << std::vector<double>{1, 2, 7, 9} << 0.25 << 1.75;
    QTest::newRow("5th percentile of ten") << std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9} << 0.05 << 0.45;
    QTest::newRow("95th percentile of ten") << std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9} << 0.95 << 8.55;
    // With p = 1 the place is exactly the last index, and there is no next value to interpolate
    // towards.
    QTest::newRow("the ends") << std::vector<double>{3, 4, 8} << 1.0 << 8.0;
    QTest::newRow("one value") << std::vector<double>{42} << 0.05 << 42.0;
    QTest::newRow("ties") << std::vector<double>{5, 5, 5, 6} << 0.5 << 5.0;
    QTest::newRow("no value: NaN") << std::vector<double>{} << 0.5 << kNaN;
    QTest::newRow("p outside 0 to 1: NaN") << std::vector<double>{1, 2} << 1.5 << kNaN;
}

void TestValueBands::quantile()
{
    QFETCH(std::vector<double>, sorted);
    QFETCH(double, p);
    QFETCH(double, expected);
    const double found = ValueBands::quantile(sorted, p);
    // NaN does not equal itself, so it needs its own branch. The tolerance in the other one allows
    // for rounding: fractions such as 0.05 have no exact binary form.
    if (std::isnan(expected))
        QVERIFY(std::isnan(found));
    else
        QVERIFY2(std::fabs(found - expected) < 1e-12, qPrintable(QString::number(found, 'g', 17)));
}

void TestValueBands::visitBands()
{
    // A visit where no series has a finite value has no band; the others count what they hold.
    const QVector<ValueBands::Band> bands = ValueBands::visitBands(
        {record({50, kNaN, 60}), record({40, kNaN}), record({70}), record({})});
    // Visit 0 holds 50, 40 and 70, visit 1 holds NaN twice, and visit 2 holds 60 alone. The empty
    // record adds nothing, so two bands remain.
    QCOMPARE(bands.size(), 2);
    QCOMPARE(bands.at(0).slot, qint64(0));
    QCOMPARE(bands.at(0).count, 3);
    QCOMPARE(bands.at(0).median, 50.0);
    // In 40, 50, 70 the first quartile is at 0.25 * 2 = 0.5, halfway between 40 and 50.
    QCOMPARE(bands.at(0).p25, 45.0);
    // The second band keeps the number of its visit, 2, rather than closing up to 1, so the gap
    // stays visible on the axis.
    QCOMPARE(bands.at(1).slot, qint64(2));
    QCOMPARE(bands.at(1).position, 2.0);
    QCOMPARE(bands.at(1).count, 1);
    QCOMPARE(bands.at(1).p05, 60.0);
    QCOMPARE(bands.at(1).p95, 60.0);
    QVERIFY(ValueBands::visitBands({}).isEmpty());
}

void TestValueBands::stretchMonths_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<int>("months");
    QTest::newRow("one day") << QDate(2020, 5, 4) << QDate(2020, 5, 4) << 1;
    // Months are counted with both ends included, and the rows agree with a limit of 48 stretches:
    // these 48 months still go one by one.
    QTest::newRow("four years: monthly") << QDate(2020, 1, 1) << QDate(2023, 12, 31) << 1;
    // January 2024 is the 49th month, one too many for single months. Two days of it are enough to
    // count.
    QTest::newRow("four years and a month: two months") << QDate(2020, 1, 1) << QDate(2024, 1, 2) << 2;
    // 120 months in twos would make 60 stretches; in threes they make 40.
    QTest::newRow("ten years: three months") << QDate(2010, 1, 1) << QDate(2019, 12, 31) << 3;
    QTest::newRow("thirty years: a year") << QDate(1990, 1, 1) << QDate(2019, 12, 1) << 12;
    // These are 3841 months, which stretches of ten years bring down to 33.
    QTest::newRow("three centuries") << QDate(1700, 1, 1) << QDate(2020, 1, 1) << 120;
    // Invalid dates must still give a usable length, not zero.
    QTest::newRow("no dates") << QDate() << QDate() << 1;
}

void TestValueBands::stretchMonths()
{
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(int, months);
    QCOMPARE(ValueBands::stretchMonths(first, last), months);
}

void TestValueBands::calendarBands()
{
    // Stretches of three months from January 2020: the first holds January to March, the
    // second April to June; a record without a date for each value counts nowhere.
    const QVector<PatientRecord> records{
        record({50, 60, 70}, {QDate(2020, 1, 15), QDate(2020, 3, 31), QDate(2020, 4, 1)}),
        record({40, kNaN}, {QDate(2020, 2, 1), QDate(2020, 5, 1)}),
        record({90, 95}, {QDate(2020, 1, 1)})};
    // Stretches begin with a calendar month, not with the first date: 15 January lies 14 days into
    // the first one. January to March 2020 has 31 + 29 + 31 = 91 days, so its middle is 31.5 days
    // after the first date. The third record has two values but one date and is left out whole.
    const QVector<ValueBands::Band> bands = ValueBands::calendarBands(records, QDate(2020, 1, 15), 3);
    QCOMPARE(bands.size(), 2);
    QCOMPARE(bands.at(0).slot, qint64(0));
    // These are 50 and 60 from the first record and 40 from the second. 31 March still belongs
    // here, while 1 April opens the next stretch.
    QCOMPARE(bands.at(0).count, 3);
    QCOMPARE(bands.at(0).median, 50.0);
    // The middle of January to March, counted from the first date.
    QCOMPARE(bands.at(0).position, -14 + 91 * 0.5);
    QCOMPARE(bands.at(1).slot, qint64(1));
    // The NaN of 1 May falls into this stretch too but is not counted.
    QCOMPARE(bands.at(1).count, 1);
    QCOMPARE(bands.at(1).median, 70.0);
}

void TestValueBands::againstNumpy()
{
    QProcess probe;
    // Importing numpy shows at once whether both the interpreter and the module are there. Failing
    // to start, running out of time, crashing and a non-zero exit code all lead to the skip.
    probe.start(QStringLiteral(HBA1C_PYTHON3), {QStringLiteral("-c"), QStringLiteral("import numpy")});
    if (!probe.waitForStarted() || !probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit
        || probe.exitCode() != 0)
        QSKIP("python3 with numpy is missing (Debian package python3-numpy; scripts/install-deps installs it)");

    const QVector<PatientRecord> records = makeCohort(24, 1500);
    const ValueGraphData data(records);
    // The bands are read from data further down, so the cohort must be large enough to be shown as
    // bands. It must also count as dated, although every 17th patient has no dates.
    QVERIFY(data.banded());
    QVERIFY(data.hasDates());
    QJsonArray patients;
    for (const PatientRecord &r : records) {
        QJsonArray values;
        QJsonArray dates;
        for (double v : r.values)
            values.append(number(v));
        for (const QDate &d : r.dates)
            dates.append(d.toString(Qt::ISODate));
        patients.append(QJsonObject{{QStringLiteral("values"), values}, {QStringLiteral("dates"), dates}});
    }
    // The first date and the stretch length go along with the series, so that the script has the
    // same division of the calendar to work from.
    const QJsonObject document{{QStringLiteral("patients"), patients},
                               {QStringLiteral("first"), data.firstDate().toString(Qt::ISODate)},
                               {QStringLiteral("months"), data.stretchMonths()},
                               {QStringLiteral("visit_bands"), bandsJson(data.visitBands())},
                               {QStringLiteral("calendar_bands"), bandsJson(data.calendarBands())}};
    // The directory is deleted when this object goes out of scope, so it has to live until the
    // script has finished.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("bands.json")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(document).toJson(QJsonDocument::Compact));
    // Closing writes out what is still buffered; the script opens the file from another process
    // and could otherwise find it incomplete.
    file.close();

    QProcess python;
    // Error output is merged in, so a Python traceback shows up in the failure message.
    python.setProcessChannelMode(QProcess::MergedChannels);
    python.start(QStringLiteral(HBA1C_PYTHON3), {QStringLiteral(HBA1C_TEST_DATA_DIR "/check_valuebands.py"), file.fileName()});
    QVERIFY2(python.waitForStarted(), "python3 could not be started");
    QVERIFY(python.waitForFinished(300000));
    const QString output = QString::fromUtf8(python.readAll());
    QVERIFY2(python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0, qPrintable(output));
    // An exit code of 0 is not enough: the script must also say that it checked something.
    QVERIFY2(output.contains(QLatin1String("checked")), qPrintable(output));
    qInfo().noquote() << output.trimmed();
}

QTEST_GUILESS_MAIN(TestValueBands)
#include "tst_valuebands.moc"
