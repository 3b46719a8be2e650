// Dates, values and units as laboratory exports write them.
#include "dates.h"
#include "values.h"

#include <QtTest>

#include <cmath>

using namespace labexport;

// Checks how single cells of an export are read: a date in a given form, a spreadsheet day number,
// a result with its decimal separator and optional unit, and a unit alone. Most tests take their
// cases from a matching _data function, one run per row. The parsers return a status and write
// results through pointers, so dates and values are compared only when the status is Valid. The
// rows therefore pin down above all which status each kind of bad input gets. The last check
// covers the conversion from percent to mmol/mol.
Q_DECLARE_METATYPE(labexport::DateForm)
Q_DECLARE_METATYPE(labexport::DateStatus)
Q_DECLARE_METATYPE(labexport::ValueStatus)
Q_DECLARE_METATYPE(labexport::ReadUnit)

class TestExportValues : public QObject
{
    Q_OBJECT

private slots:
    void parsesDates_data();
    void parsesDates();
    void serialDays_data();
    void serialDays();
    void parsesValues_data();
    void parsesValues();
    void parsesUnits_data();
    void parsesUnits();
    void convertsPercent();
    void namesOfForms();
};

// The names the batch command takes for a date form, as people write them.
void TestExportValues::namesOfForms()
{
    // Three styles of name lead to the same form: words, letter patterns and percent patterns. The
    // month may be in lower case, as in "dd/mm/yyyy", and the order of the parts together with the
    // separator decides: "M/d/yyyy" and "d/M/yyyy" are different forms.
    const QList<std::pair<const char *, DateForm>> names{
        {"iso", DateForm::Iso},         {"yyyy-MM-dd", DateForm::Iso},           {"%Y-%m-%d", DateForm::Iso},
        {"d.M.yyyy", DateForm::DayMonthYear}, {"dd.MM.yyyy", DateForm::DayMonthYear}, {"%d.%m.%Y", DateForm::DayMonthYear},
        {"M/d/yyyy", DateForm::MonthDayYear}, {"MM/dd/yyyy", DateForm::MonthDayYear}, {"d/M/yyyy", DateForm::DayMonthSlash},
        {"dd/mm/yyyy", DateForm::DayMonthSlash}, {"excel", DateForm::ExcelSerial}};
    for (const auto &[name, form] : names) {
        DateForm read = DateForm::Iso;
        // The loop has no data rows to identify a case, so the name itself is the failure message.
        QVERIFY2(dateFormFromName(QString::fromLatin1(name), &read), name);
        QVERIFY2(read == form, name);
    }
    DateForm ignored;
    // Near misses must be refused rather than matched to the closest form: year first with points,
    // and a two-digit year.
    QVERIFY(!dateFormFromName(QStringLiteral("yyyy.MM.dd"), &ignored));
    QVERIFY(!dateFormFromName(QStringLiteral("d.M.yy"), &ignored));
}

void TestExportValues::parsesDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<DateForm>("form");
    QTest::addColumn<DateStatus>("status");
    QTest::addColumn<QDate>("date");

    const QDate day(2026, 12, 18);
    // Shortens the table and decodes the text as UTF-8, which "ráno" below needs.
    const auto row = [](const char *name, const char *text, DateForm form, DateStatus status, QDate date) {
        QTest::newRow(name) << QString::fromUtf8(text) << form << status << date;
    };
    row("iso", "2026-12-18", DateForm::Iso, DateStatus::Valid, day);
    // A time of day is accepted after the date and checked, but only the date is returned. The
    // zone does not shift the day either.
    row("iso with T and seconds", "2026-12-18T08:30:15", DateForm::Iso, DateStatus::Valid, day);
    row("iso with a blank and minutes", "2026-12-18 08:30", DateForm::Iso, DateStatus::Valid, day);
    row("iso with fraction and zone", "2026-12-18T08:30:15.250+01:00", DateForm::Iso, DateStatus::Valid, day);
    row("iso with Z", "2026-12-18T08:30:15Z", DateForm::Iso, DateStatus::Valid, day);
    row("iso single-digit month", "2026-2-3", DateForm::Iso, DateStatus::Valid, QDate(2026, 2, 3));
    row("iso with blanks around", "  2026-12-18 ", DateForm::Iso, DateStatus::Valid, day);
    row("czech", "18.12.2026", DateForm::DayMonthYear, DateStatus::Valid, day);
    row("czech short numbers", "3.2.2026", DateForm::DayMonthYear, DateStatus::Valid, QDate(2026, 2, 3));
    // Blanks after the points are allowed, as Czech typography writes them.
    row("czech typography", "18. 12. 2026", DateForm::DayMonthYear, DateStatus::Valid, day);
    row("czech with time", "18.12.2026 7:05", DateForm::DayMonthYear, DateStatus::Valid, day);
    row("czech with seconds", "18.12.2026 07:05:59", DateForm::DayMonthYear, DateStatus::Valid, day);
    row("american", "12/18/2026", DateForm::MonthDayYear, DateStatus::Valid, day);
    row("american with pm", "12/18/2026 1:30 PM", DateForm::MonthDayYear, DateStatus::Valid, day);
    // 12:00 am is midnight at the start of the day, so the date stays the 18th.
    row("american with am", "12/18/2026 12:00 am", DateForm::MonthDayYear, DateStatus::Valid, day);
    row("day first with slashes", "18/12/2026", DateForm::DayMonthSlash, DateStatus::Valid, day);
    // A year-first date with hyphens cannot be mistaken for another order, so it is read even
    // where a different form is set.
    row("iso read whatever the form", "2026-12-18", DateForm::DayMonthYear, DateStatus::Valid, day);
    row("empty", "  ", DateForm::DayMonthYear, DateStatus::Empty, QDate());
    // Impossible means the text fits the form but names no acceptable day: here 18 stands in the
    // month's place. The same text is valid in the day-first row above. NotADate is for text that
    // does not fit the form at all.
    row("day first read as american", "18/12/2026", DateForm::MonthDayYear, DateStatus::Impossible, QDate());
    row("no such day", "31.4.2026", DateForm::DayMonthYear, DateStatus::Impossible, QDate());
    row("not a leap year", "29.2.2027", DateForm::DayMonthYear, DateStatus::Impossible, QDate());
    row("leap year", "29.2.2028", DateForm::DayMonthYear, DateStatus::Valid, QDate(2028, 2, 29));
    row("month 13", "2026-13-01", DateForm::Iso, DateStatus::Impossible, QDate());
    // 1 January 1899 is a real day, yet years before 1900 are refused as Impossible.
    row("before 1900", "1.1.1899", DateForm::DayMonthYear, DateStatus::Impossible, QDate());
    // A wrong time rejects the whole cell, although the date part alone would be valid.
    row("bad hour", "18.12.2026 25:00", DateForm::DayMonthYear, DateStatus::Impossible, QDate());
    // The century is not guessed: a two-digit year does not fit the form, so the result is
    // NotADate and not Impossible.
    row("two-digit year", "18.12.26", DateForm::DayMonthYear, DateStatus::NotADate, QDate());
    row("three-digit day", "118.12.2026", DateForm::DayMonthYear, DateStatus::NotADate, QDate());
    row("text", "nelze", DateForm::DayMonthYear, DateStatus::NotADate, QDate());
    row("wrong separator", "18-12-2026", DateForm::DayMonthYear, DateStatus::NotADate, QDate());
    row("trailing text", "18.12.2026 ráno", DateForm::DayMonthYear, DateStatus::NotADate, QDate());
    row("czech form in the american field", "18.12.2026", DateForm::MonthDayYear, DateStatus::NotADate, QDate());
    row("serial as text", "46374", DateForm::ExcelSerial, DateStatus::Valid, day);
    // The fraction is the time of day, .75 being 18:00, and is dropped.
    row("serial with a time", "46374.75", DateForm::ExcelSerial, DateStatus::Valid, day);
    // Spreadsheets give serial 60 to 29 February 1900, a day that did not exist.
    row("serial 60 never was", "60", DateForm::ExcelSerial, DateStatus::Impossible, QDate());
    // A bare number counts as a serial only when the form says so; the same text is valid two rows
    // above the previous one.
    row("digits in another form", "46374", DateForm::DayMonthYear, DateStatus::NotADate, QDate());
}

void TestExportValues::parsesDates()
{
    QFETCH(QString, text);
    QFETCH(DateForm, form);
    QFETCH(DateStatus, status);
    QFETCH(QDate, date);
    QDate read;
    QCOMPARE(parseDate(text, form, &read), status);
    // For the other statuses only the status is promised here; the date column of those rows is
    // not compared.
    if (status == DateStatus::Valid)
        QCOMPARE(read, date);
}

// Checked against Python's datetime: 1899-12-30 plus the serial from day 61 on, 1899-12-31 plus it
// before day 60; the 1904 system counts from 1904-01-01.
void TestExportValues::serialDays_data()
{
    QTest::addColumn<double>("serial");
    QTest::addColumn<bool>("date1904");
    QTest::addColumn<QDate>("date");

    QTest::newRow("1 is the first of January 1900") << 1.0 << false << QDate(1900, 1, 1);
    QTest::newRow("59 is the 28th of February 1900") << 59.0 << false << QDate(1900, 2, 28);
    // 1899-12-30 plus 61 days. Serials 59 and 61 are two apart but name consecutive days, because
    // 60 is skipped.
    QTest::newRow("61 is the first of March 1900") << 61.0 << false << QDate(1900, 3, 1);
    QTest::newRow("18 December 2026") << 46374.0 << false << QDate(2026, 12, 18);
    // The fraction is cut off, not rounded: 46374.999 is still the 18th, a moment before midnight.
    QTest::newRow("a time of day is dropped") << 46374.999 << false << QDate(2026, 12, 18);
    // The same day as serial 46374 above; the two systems differ by 1462 days.
    QTest::newRow("1904 system") << 44912.0 << true << QDate(2026, 12, 18);
    QTest::newRow("1904 system, day 0") << 0.0 << true << QDate(1904, 1, 1);
    // Day 0 exists only in the 1904 system, as the row above shows. Where there is no day, a null
    // QDate is expected.
    QTest::newRow("0 is no day") << 0.0 << false << QDate();
    QTest::newRow("60 is no day") << 60.0 << false << QDate();
    QTest::newRow("negative") << -1.0 << false << QDate();
    // One more than 2958465, which is 31 December 9999.
    QTest::newRow("past the year 9999") << 2958466.0 << false << QDate();
    // NaN compares false with every bound, so a range check has to be written with it in mind.
    QTest::newRow("not a number") << std::nan("") << false << QDate();
}

void TestExportValues::serialDays()
{
    QFETCH(double, serial);
    QFETCH(bool, date1904);
    QFETCH(QDate, date);
    QCOMPARE(dateFromSerial(serial, date1904), date);
}

void TestExportValues::parsesValues_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<ValueStatus>("status");
    QTest::addColumn<double>("value");
    QTest::addColumn<ReadUnit>("unit");

    const auto row = [](const char *name, const char *text, const char *decimal, ValueStatus status, double value,
                        ReadUnit unit) {
        QTest::newRow(name) << QString::fromUtf8(text) << QString::fromLatin1(decimal) << status << value << unit;
    };
    row("point", "53.5", ".", ValueStatus::Valid, 53.5, ReadUnit::None);
    row("comma", "53,5", ",", ValueStatus::Valid, 53.5, ReadUnit::None);
    row("whole", " 54 ", ",", ValueStatus::Valid, 54, ReadUnit::None);
    // The result must be the double nearest to 0.1, the same one the compiler makes of the
    // literal.
    row("shortest double", "0.1", ".", ValueStatus::Valid, 0.1, ReadUnit::None);
    row("unit mmol/mol", "54 mmol/mol", ".", ValueStatus::Valid, 54, ReadUnit::MmolPerMol);
    row("unit percent with comma", "7,1 %", ",", ValueStatus::Valid, 7.1, ReadUnit::Percent);
    // The unit may follow the number directly, without a blank.
    row("unit percent without blank", "7.1%", ".", ValueStatus::Valid, 7.1, ReadUnit::Percent);
    row("negative", "-3", ".", ValueStatus::Valid, -3, ReadUnit::None);
    row("empty", "", ".", ValueStatus::Empty, 0, ReadUnit::None);
    // A result outside the measuring range is neither a number nor plain text. It gets its own
    // status, so the 4.0 is not taken as a measured value.
    row("below the range", "<4.0", ".", ValueStatus::Censored, 0, ReadUnit::None);
    row("above the range", ">14", ".", ValueStatus::Censored, 0, ReadUnit::None);
    row("at most", "≤ 20", ".", ValueStatus::Censored, 0, ReadUnit::None);
    row("text", "hemolysis", ".", ValueStatus::NotANumber, 0, ReadUnit::None);
    row("czech text", "nelze", ",", ValueStatus::NotANumber, 0, ReadUnit::None);
    // With a comma as separator the point is an error. It is not skipped as a thousands mark,
    // which would turn 53.5 into 535.
    row("the other decimal separator", "53.5", ",", ValueStatus::NotANumber, 0, ReadUnit::None);
    row("two decimal separators", "5.3.5", ".", ValueStatus::NotANumber, 0, ReadUnit::None);
    row("glucose unit", "5.4 mmol/l", ".", ValueStatus::UnknownUnit, 0, ReadUnit::Unknown);
    // Any text after a readable number is treated as a unit, so a flag such as H makes the unit
    // unknown instead of being ignored.
    row("a flag after the value", "54 H", ".", ValueStatus::UnknownUnit, 0, ReadUnit::Unknown);
}

void TestExportValues::parsesValues()
{
    QFETCH(QString, text);
    QFETCH(QString, decimal);
    QFETCH(ValueStatus, status);
    QFETCH(double, value);
    QFETCH(ReadUnit, unit);
    // No row expects -1, so a parser that returned Valid without writing the value would fail the
    // comparison.
    double read = -1;
    ReadUnit readUnit = ReadUnit::None;
    QCOMPARE(parseValue(text, decimal.at(0), &read, &readUnit), status);
    // The value and unit columns count only for Valid rows; the 0 and the units in the others are
    // not compared.
    if (status == ValueStatus::Valid) {
        QCOMPARE(read, value);
        QCOMPARE(readUnit, unit);
    }
}

void TestExportValues::parsesUnits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<ReadUnit>("unit");

    QTest::newRow("mmol/mol") << "mmol/mol" << ReadUnit::MmolPerMol;
    QTest::newRow("mmol/mol Hb") << "mmol/mol Hb" << ReadUnit::MmolPerMol;
    QTest::newRow("IFCC in brackets") << "mmol/mol (IFCC)" << ReadUnit::MmolPerMol;
    // Case is ignored, so the same unit is found however the laboratory writes it.
    QTest::newRow("upper case") << "MMOL/MOL" << ReadUnit::MmolPerMol;
    QTest::newRow("percent sign") << "%" << ReadUnit::Percent;
    QTest::newRow("percent of Hb") << "% Hb" << ReadUnit::Percent;
    QTest::newRow("NGSP") << "NGSP" << ReadUnit::Percent;
    QTest::newRow("percent DCCT") << "%(DCCT)" << ReadUnit::Percent;
    QTest::newRow("czech percent") << "procenta" << ReadUnit::Percent;
    // Shares its beginning with mmol/mol but is a concentration, so matching on "mmol" alone would
    // be wrong.
    QTest::newRow("glucose") << "mmol/l" << ReadUnit::Unknown;
    QTest::newRow("mg/dl") << "mg/dL" << ReadUnit::Unknown;
    // A blank cell means no unit was given, which is kept apart from a unit that was given but not
    // recognised.
    QTest::newRow("empty") << " " << ReadUnit::None;
}

void TestExportValues::parsesUnits()
{
    QFETCH(QString, text);
    QFETCH(ReadUnit, unit);
    QCOMPARE(parseUnit(text), unit);
}

// The master equation's own points: 5 % is 31 mmol/mol, 6.5 % is 48, 10 % is 86 (to the nearest).
void TestExportValues::convertsPercent()
{
    QCOMPARE(std::round(percentToMmolPerMol(5.0)), 31.0);
    // 10.929 × (6.5 − 2.15) is about 47.54, which rounds to 48.
    QCOMPARE(std::round(percentToMmolPerMol(6.5)), 48.0);
    QCOMPARE(std::round(percentToMmolPerMol(10.0)), 86.0);
    // The function returns the unrounded result, about 54.1 for 7.1 %. QCOMPARE allows doubles a
    // tiny relative difference, so the order of operations need not match exactly.
    QCOMPARE(percentToMmolPerMol(7.1), 10.929 * (7.1 - 2.15));
}

QTEST_GUILESS_MAIN(TestExportValues)
#include "tst_exportvalues.moc"
