/*
 * Measures the scatter of a series by the deviation of its values, the deviation of its successive
 * differences and the interquartile range. The triple holds them in that order. The offset, given
 * or read from the settings, drops leading values for the differences only. A series too short for
 * a measure gives NaN.
 */
#include "variability.h"

#include "cconfig.h"
#include "seriesbuffer.h"

#include <algorithm>
#include <cmath>

namespace {

// Population standard deviation (divisor count) of count values, summed in order.
double populationDeviation(const double *values, std::size_t count)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < count; ++i)
        sum += values[i];
    // A count of 0 would divide by zero, so callers rule it out first.
    const double mean = sum / static_cast<double>(count);
    double squares = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double deviation = values[i] - mean;
        squares += deviation * deviation;
    }
    return std::sqrt(squares / static_cast<double>(count));
}

} // namespace

double standardDeviation(QVector<double> series)
{
    if (series.isEmpty())
        return kNotANumber;
    return populationDeviation(series.constData(), static_cast<std::size_t>(series.size()));
}

double differenceStandardDeviation(QVector<double> series)
{
    return differenceStandardDeviation(series, CConfig::instance()->offsetCount());
}

double differenceStandardDeviation(QVector<double> series, quint64 offset)
{
    const std::size_t n = static_cast<std::size_t>(series.size());
    // An offset that leaves no value is ignored rather than clamped.
    const std::size_t skip = offset < n ? static_cast<std::size_t>(offset) : 0;
    // One difference needs two values after the skip. Five values with offset 2 leave three values
    // and two differences; offset 5 counts as 0 and leaves four differences.
    if (n < skip + 2)
        return kNotANumber;
    const std::size_t count = n - skip - 1;
    const double *y = series.constData() + skip;
    SeriesBuffer differences(count);
    for (std::size_t k = 0; k < count; ++k)
        differences[k] = y[k] - y[k + 1];
    return populationDeviation(differences.begin(), count);
}

double interquartileRange(QVector<double> series)
{
    const std::size_t n = static_cast<std::size_t>(series.size());
    if (n < 2)
        return kNotANumber;
    const double *y = series.constData();
    // NaN has no place in the ordering std::sort relies on, so it must be caught before sorting.
    if (containsNaN(y, y + n))
        return kNotANumber;
    SeriesBuffer sorted(n);
    std::copy(y, y + n, sorted.begin());
    std::sort(sorted.begin(), sorted.end());
    // Each quartile is the median of one half, and an odd n leaves the middle value out of both.
    // For 1 to 7, half is 3 and the result is 6 - 2 = 4; for 1 to 5, half is 2 and it is 4.5 - 1.5
    // = 3.
    const std::size_t half = n / 2;
    const double *lowest = sorted.begin();
    const double *highest = sorted.begin() + (n - half);
    if (half % 2 == 1)
        return highest[(half - 1) / 2] - lowest[(half - 1) / 2];
    return (highest[half / 2 - 1] + highest[half / 2]) * 0.5
        - (lowest[half / 2 - 1] + lowest[half / 2]) * 0.5;
}

MethodTriple variabilityTriple(QVector<double> series)
{
    return variabilityTriple(series, CConfig::instance()->offsetCount());
}

MethodTriple variabilityTriple(QVector<double> series, quint64 offset)
{
    MethodTriple result;
    result[0] = standardDeviation(series);
    result[1] = differenceStandardDeviation(series, offset);
    result[2] = interquartileRange(series);
    return result;
}
