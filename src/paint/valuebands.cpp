/*
 * Summarises the values of many records as percentile bands, one for each visit index or stretch
 * of calendar months that has values. visitBands and calendarBands gather the finite values of a
 * slot in a vector and hand it to bandOf, which sorts it in place, as quantile requires. Slots
 * without values are left out, so consecutive bands may have slots that are not neighbours.
 */
#include "valuebands.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace ValueBands {

double quantile(const std::vector<double> &sorted, double p)
{
    if (sorted.empty() || !(p >= 0.0 && p <= 1.0))
        return kNotANumber;
    // For 10, 20, 30, 40 and p = 0.25, h is 0.75 and the result 10 + 0.75 * 10 = 17.5.
    const double h = (static_cast<double>(sorted.size()) - 1.0) * p;
    const auto low = static_cast<size_t>(std::floor(h));
    // At p = 1 low is already the last index, so the upper neighbour is held there.
    const size_t high = std::min(low + 1, sorted.size() - 1);
    const double fraction = h - static_cast<double>(low);
    return sorted[low] + fraction * (sorted[high] - sorted[low]);
}

namespace {

Band bandOf(double position, qint64 slot, std::vector<double> *values)
{
    std::sort(values->begin(), values->end());
    Band band;
    band.position = position;
    band.slot = slot;
    band.count = static_cast<int>(values->size());
    band.p05 = quantile(*values, 0.05);
    band.p25 = quantile(*values, 0.25);
    band.median = quantile(*values, 0.5);
    band.p75 = quantile(*values, 0.75);
    band.p95 = quantile(*values, 0.95);
    return band;
}

} // namespace

QVector<Band> visitBands(const QVector<PatientRecord> &records)
{
    int longest = 0;
    for (const PatientRecord &record : records)
        longest = std::max(longest, static_cast<int>(record.values.size()));
    QVector<Band> bands;
    std::vector<double> values;
    values.reserve(static_cast<size_t>(records.size()));
    for (int j = 0; j < longest; ++j) {
        values.clear();
        for (const PatientRecord &record : records)
            if (j < record.values.size() && std::isfinite(record.values.at(j)))
                values.push_back(record.values.at(j));
        if (!values.empty())
            bands.append(bandOf(j, j, &values));
    }
    return bands;
}

int stretchMonths(const QDate &first, const QDate &last)
{
    if (!first.isValid() || !last.isValid() || last < first)
        return 1;
    // Both end months count: 31 January to 1 February makes 2.
    const qint64 months = (qint64(last.year()) - first.year()) * 12 + last.month() - first.month() + 1;
    // The division rounds up: 50 months are 50 stretches of 1 but 25 of 2, so 2 is returned.
    for (int length : {1, 2, 3, 6, 12, 24, 60})
        if ((months + length - 1) / length <= 48)
            return length;
    // Reached only beyond 48 * 60 = 2880 months.
    return 120;
}

QVector<Band> calendarBands(const QVector<PatientRecord> &records, const QDate &first, int months)
{
    QVector<Band> bands;
    if (!first.isValid() || months < 1)
        return bands;
    const QDate start(first.year(), first.month(), 1);
    const qint64 startMonth = qint64(start.year()) * 12 + start.month() - 1;
    // The map is ordered by stretch number, which puts the bands in order of time.
    std::map<qint64, std::vector<double>> stretches;
    for (const PatientRecord &record : records) {
        if (record.dates.size() != record.values.size())
            continue;
        for (int j = 0; j < record.values.size(); ++j) {
            const QDate &date = record.dates.at(j);
            // Dates before start would give negative months, which integer division could round
            // into stretch 0.
            if (!date.isValid() || !std::isfinite(record.values.at(j)) || date < start)
                continue;
            const qint64 month = qint64(date.year()) * 12 + date.month() - 1;
            stretches[(month - startMonth) / months].push_back(record.values.at(j));
        }
    }
    for (auto &[index, values] : stretches) {
        const qint64 firstMonth = startMonth + index * months;
        const QDate from(static_cast<int>(firstMonth / 12), static_cast<int>(firstMonth % 12) + 1, 1);
        const QDate to = from.addMonths(months);
        // Counted from first itself, not from the start of its month: with first on 20 January and
        // stretches of one month, the first position is -19 + 15.5 = -3.5.
        const double middle = first.daysTo(from) + from.daysTo(to) * 0.5;
        bands.append(bandOf(middle, index, &values));
    }
    return bands;
}

} // namespace ValueBands
