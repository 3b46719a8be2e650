#pragma once

#include "patient.h"
#include "valuebands.h"

#include <QDate>
#include <QLocale>
#include <QVector>

class QPainter;

namespace ValueGraph {

// Above this many series the graph draws the cohort's median, quartiles and 5th to 95th
// percentiles at each visit over faint lines of the patients, and the legend names these
// instead of every patient.
inline constexpr int kBandsLimit = 200;
// Of more series than this, the faint lines are drawn for an evenly spread sample.
inline constexpr int kFaintLinesLimit = 5000;

} // namespace ValueGraph

// The HbA1c series of a set of patients as data ready to draw: the records in the order given,
// their extremes, the longest series, the span of their dates, and for many series the cohort's
// bands. Fixed once built.
class ValueGraphData
{
public:
    ValueGraphData() = default;
    explicit ValueGraphData(QVector<PatientRecord> records);

    const QVector<PatientRecord> &records() const { return series; }
    // Length of the longest series with a value; -1 when no series has one.
    double maxCount() const { return longest; }
    // The smallest and largest finite value; NaN when there is none.
    double minimum() const { return lowest; }
    double maximum() const { return highest; }
    // Whether some series carries a date for each of its values, and the first and last of them.
    bool hasDates() const { return firstDay.isValid(); }
    QDate firstDate() const { return firstDay; }
    QDate lastDate() const { return lastDay; }

    // Whether the graph draws the cohort's bands (above ValueGraph::kBandsLimit series), and the
    // bands at each visit and at each stretch of the calendar.
    bool banded() const { return series.size() > ValueGraph::kBandsLimit; }
    const QVector<ValueBands::Band> &visitBands() const { return byVisit; }
    const QVector<ValueBands::Band> &calendarBands() const { return byCalendar; }
    int stretchMonths() const { return months; }

private:
    QVector<PatientRecord> series;
    double longest = -1.0;
    double lowest = kNotANumber;
    double highest = kNotANumber;
    QDate firstDay;
    QDate lastDay;
    QVector<ValueBands::Band> byVisit;
    QVector<ValueBands::Band> byCalendar;
    int months = 1;
};

// What the user chose to see of a value graph: the visits by number, or on the calendar (when
// the series carry dates).
struct ValueGraphView
{
    enum class Axis { Visit, Date };
    Axis axis = Axis::Visit;
};

// Draws the value graph of data into (0, 0, width, height) of the painter's coordinate system,
// with the painter's font sized for a device of dotsPerInch (0: the painter's device): a line per
// patient over the visits (or their dates), the value axis in mmol/mol fitted to the data on the
// 10 mmol/mol grid with each label on its grid line, and a legend below that ends "… and N more"
// where the patients do not all fit. Many patients are drawn as faint lines under the cohort's
// median and bands. Numbers are written in locale. The painter's state is kept.
void drawValueGraph(QPainter *painter, const ValueGraphData &data, const ValueGraphView &view,
                    double width, double height, const QLocale &locale = QLocale(),
                    double dotsPerInch = 0);
