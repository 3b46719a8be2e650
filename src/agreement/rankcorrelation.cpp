#include "rankcorrelation.h"

#include <algorithm>
#include <cmath>
#include <numeric>

RankCorrelator::RankCorrelator(std::vector<std::vector<double>> columns) : m_columns(std::move(columns))
{
    m_order.resize(m_columns.size());
    for (std::size_t c = 0; c < m_columns.size(); ++c) {
        const std::vector<double> &values = m_columns[c];
        std::vector<qint32> &order = m_order[c];
        order.reserve(values.size());
        for (std::size_t s = 0; s < values.size(); ++s) {
            if (!std::isnan(values[s]))
                order.push_back(qint32(s));
        }
        std::sort(order.begin(), order.end(), [&values](qint32 a, qint32 b) {
            return values[std::size_t(a)] < values[std::size_t(b)] || (values[std::size_t(a)] == values[std::size_t(b)] && a < b);
        });
    }
}

void RankCorrelator::doubledRanks(int ranked, int other, std::vector<double> *ranks) const
{
    const std::vector<double> &values = m_columns[std::size_t(ranked)];
    const std::vector<double> &others = m_columns[std::size_t(other)];
    const std::vector<qint32> &order = m_order[std::size_t(ranked)];
    qint64 position = 0; // subjects ranked so far
    std::size_t i = 0;
    while (i < order.size()) {
        // One run of equal values; only the subjects with a number on the other side take part.
        const double value = values[std::size_t(order[i])];
        std::size_t end = i;
        qint64 members = 0;
        while (end < order.size() && values[std::size_t(order[end])] == value) {
            if (!std::isnan(others[std::size_t(order[end])]))
                ++members;
            ++end;
        }
        if (members > 0) {
            // Ranks position + 1 .. position + members; twice their average is a whole number.
            const double doubled = double(2 * position + members + 1);
            for (std::size_t j = i; j < end; ++j) {
                const std::size_t s = std::size_t(order[j]);
                if (!std::isnan(others[s]))
                    (*ranks)[s] = doubled;
            }
            position += members;
        }
        i = end;
    }
}

RankCorrelation RankCorrelator::correlate(int first, int second) const
{
    RankCorrelation result;
    if (first < 0 || second < 0 || first >= columnCount() || second >= columnCount())
        return result;
    const std::vector<double> &a = m_columns[std::size_t(first)];
    const std::vector<double> &b = m_columns[std::size_t(second)];
    const std::size_t subjects = std::min(a.size(), b.size());
    qint64 n = 0;
    for (std::size_t s = 0; s < subjects; ++s) {
        if (!std::isnan(a[s]) && !std::isnan(b[s]))
            ++n;
    }
    result.n = n;
    if (n < 2)
        return result;

    std::vector<double> ranksA(subjects, 0.0);
    std::vector<double> ranksB(subjects, 0.0);
    doubledRanks(first, second, &ranksA);
    doubledRanks(second, first, &ranksB);

    // Doubled ranks minus their mean n + 1 are whole numbers: the sums below are exact while they
    // stay under 2^53 (about 200,000 subjects) and within a few units in the last place beyond.
    const double mean = double(n + 1);
    double ab = 0.0;
    double aa = 0.0;
    double bb = 0.0;
    for (std::size_t s = 0; s < subjects; ++s) {
        if (std::isnan(a[s]) || std::isnan(b[s]))
            continue;
        const double x = ranksA[s] - mean;
        const double y = ranksB[s] - mean;
        ab += x * y;
        aa += x * x;
        bb += y * y;
    }
    if (aa == 0.0 || bb == 0.0)
        return result;
    // Rounding in the square root can put a perfect correlation a hair past 1.
    result.rho = std::clamp(ab / std::sqrt(aa * bb), -1.0, 1.0);
    return result;
}

RankCorrelation spearman(const QVector<double> &first, const QVector<double> &second)
{
    const int subjects = std::min(first.size(), second.size());
    std::vector<std::vector<double>> columns(2);
    columns[0].assign(first.begin(), first.begin() + subjects);
    columns[1].assign(second.begin(), second.begin() + subjects);
    return RankCorrelator(std::move(columns)).correlate(0, 1);
}
