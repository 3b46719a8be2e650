/*
 * Builds a calendar axis from a chosen Step: tickStep picks it from the space that labels need,
 * ticks lists its dates, and tickText and position label and place each date. The same Step has to
 * go to ticks and tickText, or labels would not match their dates.
 */
#include "dateaxis.h"

#include <algorithm>
#include <cmath>

namespace DateAxis {

namespace {

// Average lengths, good enough for choosing a step; ticks itself moves by the calendar.
double daysOf(const Step &step)
{
    switch (step.unit) {
    case Unit::Day:
        return step.count;
    case Unit::Month:
        return step.count * 30.44;
    case Unit::Year:
        return step.count * 365.25;
    }
    return step.count;
}

} // namespace

Step tickStep(const QDate &first, const QDate &last, double width,
              const std::function<double(Unit)> &labelWidth)
{
    static const Step steps[] = {{Unit::Day, 1},    {Unit::Day, 2},    {Unit::Day, 7},
                                 {Unit::Day, 14},   {Unit::Month, 1},  {Unit::Month, 2},
                                 {Unit::Month, 3},  {Unit::Month, 6},  {Unit::Year, 1},
                                 {Unit::Year, 2},   {Unit::Year, 5},   {Unit::Year, 10},
                                 {Unit::Year, 20},  {Unit::Year, 50},  {Unit::Year, 100}};
    // Missing, equal or reversed dates count as one day, which keeps the division below defined.
    const double days = first.isValid() && last.isValid() ? std::max<qint64>(1, first.daysTo(last)) : 1;
    const double perDay = width > 0 ? width / days : 0;
    // The steps rise in length, so the first that fits is the shortest. With 365 days over 730
    // pixels and labels 60 wide, 84 pixels are needed: a month gives about 61, two months 122, so
    // two months it is.
    for (const Step &step : steps)
        if (daysOf(step) * perDay >= labelWidth(step.unit) + 24)
            return step;
    return steps[sizeof(steps) / sizeof(steps[0]) - 1];
}

QVector<QDate> ticks(const QDate &first, const QDate &last, const Step &step)
{
    QVector<QDate> found;
    if (!first.isValid() || !last.isValid() || last < first || step.count < 1)
        return found;
    // A bound well past what any axis shows, against a step that cannot move.
    constexpr int most = 10000;
    switch (step.unit) {
    case Unit::Day:
        for (QDate d = first; d <= last && found.size() < most; d = d.addDays(step.count))
            found.append(d);
        break;
    case Unit::Month: {
        // Counting from January keeps the ticks on the same months whatever day first is: in steps
        // of 3 from 15 February, the first tick is 1 April.
        QDate d(first.year(), 1, 1);
        while (d < first)
            d = d.addMonths(step.count);
        for (; d <= last && found.size() < most; d = d.addMonths(step.count))
            found.append(d);
        break;
    }
    case Unit::Year: {
        int year = first.year();
        // Moves up to the next multiple of count: 2003 in steps of 5 has remainder 3 and becomes
        // 2005, while 2005 stays. The inner sum keeps the remainder from being negative for years
        // before 1.
        year += (step.count - ((year % step.count) + step.count) % step.count) % step.count;
        QDate d(year, 1, 1);
        // When first falls after 1 January of a multiple year, that tick lies before the axis.
        if (d < first)
            d = d.addYears(step.count);
        for (; d <= last && found.size() < most; d = d.addYears(step.count))
            found.append(d);
        break;
    }
    }
    return found;
}

QString tickText(const QDate &date, const Step &step, const QLocale &locale)
{
    switch (step.unit) {
    case Unit::Day:
        return locale.toString(date, QLocale::ShortFormat);
    case Unit::Month:
        return locale.toString(date, QStringLiteral("MMM yyyy"));
    case Unit::Year:
        return QString::number(date.year());
    }
    return QString();
}

double position(const QDate &date, const QDate &first, const QDate &last, double left, double width)
{
    const qint64 span = first.daysTo(last);
    if (span <= 0)
        return left + width * 0.5;
    return left + width * static_cast<double>(first.daysTo(date)) / static_cast<double>(span);
}

} // namespace DateAxis
