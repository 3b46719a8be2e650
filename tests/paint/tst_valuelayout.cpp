/*
 * Checks the arithmetic behind a calendar axis and a legend by calling DateAxis and LegendLayout
 * directly, with label widths handed in as plain numbers, so no font or window is involved. Four
 * of the five tests are driven by tables: Qt Test runs the _data slot first, then the test once
 * for each row, which fetches its columns by name. The Step that tickStep chooses is the same type
 * that ticks and tickText take, but each is tested with steps of its own. The class has no fields,
 * so the tests can run in any order.
 */
#include "dateaxis.h"
#include "legendlayout.h"

#include <QtTest>

// Lets a Step be stored in a QVariant, which addColumn and QFETCH need; it has to come before
// their first use with Step.
Q_DECLARE_METATYPE(DateAxis::Step)

using DateAxis::Step;
using DateAxis::Unit;

// Where the value graph's calendar ticks and legend entries go.
class TestValueLayout : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test finds these slots through the meta object and pairs them by name, so a test and its
    // _data slot must be renamed together.
    void tickStep_data();
    void tickStep();
    void ticks_data();
    void ticks();
    void tickText_data();
    void tickText();
    void position();
    void legend_data();
    void legend();
};

void TestValueLayout::tickStep_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    // The type streamed into a row must be exactly the type of its column, hence 600.0 and not 600
    // in the rows below.
    QTest::addColumn<double>("width");
    QTest::addColumn<Step>("step");
    // Labels: days 40 pixels wide, months 50, years 24.
    QTest::newRow("three weeks over 600 pixels: every week")
        << QDate(2021, 3, 1) << QDate(2021, 3, 22) << 600.0 << Step{Unit::Day, 7};
    // A label needs more than its bare width. Here a day is 1000 / 21 = 47.6 pixels, wider than
    // the 40 of a label, and still two days are expected. At 600 pixels two days make 57.1 and are
    // also refused, while 76.2 for a day at 1600 is enough.
    QTest::newRow("three weeks over 1000 pixels: every two days")
        << QDate(2021, 3, 1) << QDate(2021, 3, 22) << 1000.0 << Step{Unit::Day, 2};
    QTest::newRow("three weeks over 1600 pixels: every day")
        << QDate(2021, 3, 1) << QDate(2021, 3, 22) << 1600.0 << Step{Unit::Day, 1};
    QTest::newRow("five months: every month") << QDate(2021, 2, 10) << QDate(2021, 7, 20) << 600.0 << Step{Unit::Month, 1};
    QTest::newRow("two years: every three months") << QDate(2020, 1, 1) << QDate(2021, 12, 31) << 600.0 << Step{Unit::Month, 3};
    QTest::newRow("twelve years: every year") << QDate(2010, 6, 1) << QDate(2022, 2, 1) << 605.0 << Step{Unit::Year, 1};
    // The span is about 11.7 years, so one year gets 25.7 pixels, barely over the 24 of its label,
    // and the step doubles to 51.4.
    QTest::newRow("twelve years, narrow: every two") << QDate(2010, 6, 1) << QDate(2022, 2, 1) << 300.0 << Step{Unit::Year, 2};
    // A hundred years get only 10 pixels here, less than a label, so this row pins the largest
    // step, returned even when it does not fit.
    QTest::newRow("a millennium: every hundred years at most")
        << QDate(1000, 1, 1) << QDate(2000, 1, 1) << 100.0 << Step{Unit::Year, 100};
    // The span is zero days, so there is no distance between ticks to measure; the finest step is
    // expected.
    QTest::newRow("one day") << QDate(2021, 3, 1) << QDate(2021, 3, 1) << 600.0 << Step{Unit::Day, 1};
}

void TestValueLayout::tickStep()
{
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(double, width);
    QFETCH(Step, step);
    const auto labelWidth = [](Unit unit) { return unit == Unit::Day ? 40.0 : unit == Unit::Month ? 50.0 : 24.0; };
    const Step found = DateAxis::tickStep(first, last, width, labelWidth);
    // Comparing the two fields one by one needs no comparison operator for Step and shows which of
    // them is wrong.
    QCOMPARE(int(found.unit), int(step.unit));
    QCOMPARE(found.count, step.count);
}

void TestValueLayout::ticks_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<Step>("step");
    QTest::addColumn<QVector<QDate>>("ticks");
    QTest::newRow("weekly from the first day")
        << QDate(2021, 3, 3) << QDate(2021, 3, 20) << Step{Unit::Day, 7}
        << QVector<QDate>{QDate(2021, 3, 3), QDate(2021, 3, 10), QDate(2021, 3, 17)};
    // Month steps count from January, not from the first date: with a step of 3 the candidates are
    // January, April, July and October, and January 1 falls before February 10.
    QTest::newRow("quarters from January") << QDate(2021, 2, 10) << QDate(2021, 11, 1) << Step{Unit::Month, 3}
                                           << QVector<QDate>{QDate(2021, 4, 1), QDate(2021, 7, 1), QDate(2021, 10, 1)};
    QTest::newRow("a month that begins on the first day") << QDate(2021, 4, 1) << QDate(2021, 5, 15) << Step{Unit::Month, 1}
                                                          << QVector<QDate>{QDate(2021, 4, 1), QDate(2021, 5, 1)};
    // Year steps sit on multiples of the count, so the axis starts at 1995 and not at 1993 or
    // 1994.
    QTest::newRow("years that are multiples of five") << QDate(1993, 7, 1) << QDate(2006, 1, 1) << Step{Unit::Year, 5}
                                                      << QVector<QDate>{QDate(1995, 1, 1), QDate(2000, 1, 1), QDate(2005, 1, 1)};
    QTest::newRow("the last day included") << QDate(2019, 5, 5) << QDate(2021, 1, 1) << Step{Unit::Year, 1}
                                           << QVector<QDate>{QDate(2020, 1, 1), QDate(2021, 1, 1)};
    QTest::newRow("no tick in a span without a first of January")
        << QDate(2021, 2, 1) << QDate(2021, 12, 31) << Step{Unit::Year, 1} << QVector<QDate>{};
    // Default-constructed dates are invalid; they must give an empty list, as must a last date
    // before the first in the next row.
    QTest::newRow("no dates") << QDate() << QDate() << Step{Unit::Year, 1} << QVector<QDate>{};
    QTest::newRow("backwards") << QDate(2022, 1, 1) << QDate(2021, 1, 1) << Step{Unit::Month, 1} << QVector<QDate>{};
}

void TestValueLayout::ticks()
{
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(Step, step);
    QFETCH(QVector<QDate>, ticks);
    QCOMPARE(DateAxis::ticks(first, last, step), ticks);
}

void TestValueLayout::tickText_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<Step>("step");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale czech(QLocale::Czech, QLocale::CzechRepublic);
    QTest::newRow("a year") << QDate(2021, 1, 1) << Step{Unit::Year, 5} << english << "2021";
    QTest::newRow("a month") << QDate(2021, 4, 1) << Step{Unit::Month, 3} << english << "Apr 2021";
    // The expected text is asked of QLocale, since the short date form comes from Qt's locale data
    // and may change with the Qt version.
    QTest::newRow("a day") << QDate(2021, 4, 7) << Step{Unit::Day, 7} << english << english.toString(QDate(2021, 4, 7), QLocale::ShortFormat);
    QTest::newRow("a month in Czech") << QDate(2021, 4, 1) << Step{Unit::Month, 1} << czech
                                      << czech.toString(QDate(2021, 4, 1), QStringLiteral("MMM yyyy"));
    QTest::newRow("a day in Czech") << QDate(2021, 4, 7) << Step{Unit::Day, 1} << czech
                                    << czech.toString(QDate(2021, 4, 7), QLocale::ShortFormat);
}

void TestValueLayout::tickText()
{
    QFETCH(QDate, date);
    QFETCH(Step, step);
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QCOMPARE(DateAxis::tickText(date, step, locale), text);
}

void TestValueLayout::position()
{
    // Ten days lie between the two dates, on an axis that starts at 60 and is 500 wide. January 6
    // is five days in, so it lands at 60 + 500 * 5 / 10 = 310.
    const QDate first(2020, 1, 1);
    const QDate last(2020, 1, 11);
    QCOMPARE(DateAxis::position(first, first, last, 60, 500), 60.0);
    QCOMPARE(DateAxis::position(last, first, last, 60, 500), 560.0);
    QCOMPARE(DateAxis::position(QDate(2020, 1, 6), first, last, 60, 500), 310.0);
    // All on one day: the middle of the axis.
    QCOMPARE(DateAxis::position(first, first, first, 60, 500), 310.0);
}

void TestValueLayout::legend_data()
{
    QTest::addColumn<QVector<double>>("widths");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    // The entries drawn as "index@x,y" of their squares, how many left out, and where "… and N
    // more" goes ("" when none are left out, "-" when there is no room for it).
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("more");
    QTest::addColumn<QString>("moreAt");

    // An entry takes 25 + its width + 15; rows 30 apart from 310; the drawing 400 high holds
    // rows at 310, 340 and 370.
    QTest::newRow("all on one row") << QVector<double>{40, 40, 40} << 700.0 << 400.0
                                    << QStringList{"0@20,310", "1@100,310", "2@180,310"} << 0 << "";
    // The second entry would start at 360 and take 25 + 300 + 15 = 340, ending at exactly 700.
    // Reaching the edge already counts as too wide, even though its text alone would end at 685.
    QTest::newRow("a new row before an entry that would reach the edge")
        << QVector<double>{300, 300, 40} << 700.0 << 400.0 << QStringList{"0@20,310", "1@20,340", "2@360,340"} << 0 << "";
    // 20 + 680 is again 700, so the first row stays empty. The entry is then placed on the second
    // row although it is no narrower there.
    QTest::newRow("the first entry too, a row down")
        << QVector<double>{640} << 700.0 << 400.0 << QStringList{"0@20,340"} << 0 << "";
    // Parentheses make thirty entries of width 100; braces would make two entries, 30 and 100.
    // Each takes 140, so four fit in a row and three rows hold 12, leaving 18. The closing text
    // starts where the next square would, at 20 + 4 * 140 = 580.
    QTest::newRow("three rows full: the rest counted after the last entry")
        << QVector<double>(30, 100) << 700.0 << 400.0
        << QStringList{"0@20,310", "1@160,310", "2@300,310", "3@440,310", "4@20,340", "5@160,340", "6@300,340",
                       "7@440,340", "8@20,370", "9@160,370", "10@300,370", "11@440,370"}
        << 18 << "580,385";
    // "wide" is a switch, not a position: legend() then uses a closing text of 300 pixels and
    // checks fixed values, so the empty list and the 0 here are not compared.
    QTest::newRow("the closing text takes the place of the last entries")
        << QVector<double>(30, 100) << 700.0 << 400.0 << QStringList{} << 0 << "wide";
    // A square is 20 high, so the row at 310 would end at 330, below the height of 320. Both
    // entries count as left out.
    QTest::newRow("no room for a row") << QVector<double>{40, 40} << 700.0 << 320.0 << QStringList{} << 2 << "-";
}

void TestValueLayout::legend()
{
    QFETCH(QVector<double>, widths);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(QStringList, entries);
    QFETCH(int, more);
    QFETCH(QString, moreAt);

    const bool wide = moreAt == QLatin1String("wide");
    const LegendLayout::Layout layout =
        LegendLayout::layOut(widths, width, 310, height, [wide](int) { return wide ? 300.0 : 90.0; });
    QStringList found;
    for (const LegendLayout::Placed &p : layout.entries) {
        // arg() writes a whole double without decimals, so 20.0 becomes "20" and matches the
        // table.
        found << QStringLiteral("%1@%2,%3").arg(p.index).arg(p.square.x()).arg(p.square.y());
        QCOMPARE(p.text, p.square + QPointF(25, 15));
        QVERIFY(p.square.y() + 20 <= height);
        QVERIFY(p.text.x() + widths.at(p.index) < width);
    }
    // At 580 or 440 the text would end at 880 or 740, past 700; at 300 it ends at 600. Entries 10
    // and 11 therefore go, which leaves 10 drawn and 20 counted.
    if (wide) {
        // 300 pixels for the closing text: the last row gives up two entries.
        QCOMPARE(layout.entries.size(), 10);
        QCOMPARE(layout.more, 20);
        QVERIFY(layout.moreShown);
        QCOMPARE(layout.moreText, QPointF(300, 385));
        return;
    }
    QCOMPARE(found, entries);
    QCOMPARE(layout.more, more);
    if (moreAt.isEmpty()) {
        QVERIFY(!layout.moreShown);
    } else if (moreAt == QLatin1String("-")) {
        QVERIFY(!layout.moreShown);
    } else {
        QVERIFY(layout.moreShown);
        const QStringList xy = moreAt.split(QLatin1Char(','));
        QCOMPARE(layout.moreText, QPointF(xy.at(0).toDouble(), xy.at(1).toDouble()));
    }
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestValueLayout)
#include "tst_valuelayout.moc"
