#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QVector>

#include <functional>

// The calendar axis of a value graph whose visits carry dates: ticks on whole days, the first of
// a month or the first of January, as far apart as their labels need.
namespace DateAxis {

enum class Unit { Day, Month, Year };

struct Step
{
    Unit unit = Unit::Year;
    int count = 1;

    bool operator==(const Step &other) const { return unit == other.unit && count == other.count; }
};

// The step between ticks from first to last drawn over width pixels: the shortest of 1, 2, 7 and
// 14 days, 1, 2, 3 and 6 months, 1, 2, 5, 10, 20, 50 and 100 years that keeps the ticks at least
// their label's width (labelWidth of the step's unit) and 24 pixels apart, so that the labels stand
// apart as words do.
Step tickStep(const QDate &first, const QDate &last, double width,
              const std::function<double(Unit)> &labelWidth);

// The ticks of step from first to last, both included: every count-th day from first; the first of
// every count-th month (January, then as counted from it); the first of January of the years that
// are multiples of count.
QVector<QDate> ticks(const QDate &first, const QDate &last, const Step &step);

// A tick's label in locale: the short date for days, the month and year for months, the year for
// years.
QString tickText(const QDate &date, const Step &step, const QLocale &locale);

// Where date lies on an axis from first to last over [left, left + width]; the middle when first
// and last are the same day.
double position(const QDate &date, const QDate &first, const QDate &last, double left, double width);

} // namespace DateAxis
