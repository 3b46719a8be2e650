/*
 * Computes Spearman correlations for pairs of columns in two stages. The constructor sorts and
 * ranks each column once, on several threads when there are many subjects, and then groups columns
 * whose numbers belong to the same subjects. correlate() feeds the stored ranks to Pearson's
 * formula when both columns share a group, and otherwise ranks both again over their common
 * subjects from the stored order. Ranks stay doubled throughout, which keeps tied averages whole
 * and leaves the correlation unchanged.
 */
#include "rankcorrelation.h"

#include "comparison.h"
#include "parallel.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Twice the average ranks of the runs of equal values in sorted, where only the entries with
// take(i) count; calls put(i, doubledRank) for each of those.
template<typename Take, typename Put>
void rankRuns(const std::vector<double> &sorted, Take take, Put put)
{
    qint64 position = 0; // entries ranked so far
    std::size_t i = 0;
    while (i < sorted.size()) {
        const double value = sorted[i];
        std::size_t end = i;
        qint64 members = 0;
        // Relies on sorted holding no NaN: a NaN does not equal itself, so end would stay at i and
        // the outer loop would never advance.
        while (end < sorted.size() && sorted[end] == value) {
            if (take(end))
                ++members;
            ++end;
        }
        // For 3, 5, 5, 8 the doubled ranks are 2, 5, 5, 8: the tied pair holds ranks 2 and 3, and
        // 2 * 1 + 2 + 1 = 5.
        if (members > 0) {
            // Ranks position + 1 .. position + members; twice their average is a whole number.
            const double doubled = double(2 * position + members + 1);
            for (std::size_t j = i; j < end; ++j) {
                if (take(j))
                    put(j, doubled);
            }
            position += members;
        }
        i = end;
    }
}

// The ranks must have been taken over exactly the n subjects flagged on both sides, since n + 1 is
// the mean doubled rank only then.
RankCorrelation pearsonOfDoubledRanks(qint64 n, const std::vector<quint8> &first, const std::vector<quint8> &second,
                                      const std::vector<double> &ranksA, const std::vector<double> &ranksB)
{
    RankCorrelation result;
    result.n = n;
    if (n < 2)
        return result;
    // Doubled ranks minus their mean n + 1 are whole numbers: the sums below are exact while they
    // stay under 2^53 (about 200,000 subjects) and within a few units in the last place beyond.
    const double mean = double(n + 1);
    double ab = 0.0;
    double aa = 0.0;
    double bb = 0.0;
    for (std::size_t s = 0; s < ranksA.size(); ++s) {
        if (!(first[s] & second[s]))
            continue;
        const double x = ranksA[s] - mean;
        const double y = ranksB[s] - mean;
        ab += x * y;
        aa += x * x;
        bb += y * y;
    }
    // A side with one single value has every doubled rank equal to n + 1, so its sum is exactly 0
    // and the division below would be 0 / 0.
    if (aa == 0.0 || bb == 0.0)
        return result;
    // Rounding in the square root can put a perfect correlation a hair past 1.
    result.rho = std::clamp(ab / std::sqrt(aa * bb), -1.0, 1.0);
    return result;
}

} // namespace

RankCorrelator::RankCorrelator(std::vector<std::vector<double>> columns)
{
    // The shortest column sets the number of subjects, so the reads by subject below stay in
    // bounds for every column.
    m_subjects = columns.empty() ? 0 : columns.front().size();
    for (const std::vector<double> &values : columns)
        m_subjects = std::min(m_subjects, values.size());
    // Sized before the threads start: each item then writes only to its own element, which needs
    // no lock and never moves the others.
    m_columns.resize(columns.size());
    agreement::forEachItem(int(columns.size()), m_subjects >= std::size_t(agreement::kParallelFrom), [&](int c) {
        const std::vector<double> &values = columns[std::size_t(c)];
        Column &column = m_columns[std::size_t(c)];
        column.hasNumber.assign(m_subjects, 0);
        std::vector<std::pair<double, qint32>> sorted;
        sorted.reserve(m_subjects);
        // Ranked by the rounded values: measures equal on paper share their rank.
        for (std::size_t s = 0; s < m_subjects; ++s) {
            // NaN has to stay out of the sort, whose comparison needs a consistent order, and out
            // of rankRuns.
            if (!std::isnan(values[s])) {
                column.hasNumber[s] = 1;
                sorted.emplace_back(roundForComparison(values[s]), qint32(s));
            }
        }
        std::sort(sorted.begin(), sorted.end());
        column.sortedValues.resize(sorted.size());
        column.sortedSubjects.resize(sorted.size());
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            column.sortedValues[i] = sorted[i].first;
            column.sortedSubjects[i] = sorted[i].second;
        }
        column.doubledRanks.assign(m_subjects, 0.0);
        rankRuns(column.sortedValues, [](std::size_t) { return true; },
                 [&column](std::size_t i, double rank) { column.doubledRanks[std::size_t(column.sortedSubjects[i])] = rank; });
    });
    // Needs the flags of all columns, so it runs after forEachItem has joined its threads. A
    // column takes the group of the first earlier column with equal flags: if columns 0 and 2
    // match and 1 differs, the groups are 0, 1, 0.
    for (std::size_t c = 0; c < m_columns.size(); ++c) {
        Column &column = m_columns[c];
        column.group = int(c);
        for (std::size_t earlier = 0; earlier < c; ++earlier) {
            if (m_columns[earlier].hasNumber == column.hasNumber) {
                column.group = m_columns[earlier].group;
                break;
            }
        }
    }
}

void RankCorrelator::doubledRanksWith(const Column &ranked, const Column &other, std::vector<double> *ranks) const
{
    const std::vector<qint32> &subjects = ranked.sortedSubjects;
    const std::vector<quint8> &otherHas = other.hasNumber;
    // Skipping entries of a sorted column leaves the rest sorted, so one pass is enough to rank
    // the subset.
    rankRuns(ranked.sortedValues, [&](std::size_t i) { return otherHas[std::size_t(subjects[i])] != 0; },
             [&](std::size_t i, double rank) { (*ranks)[std::size_t(subjects[i])] = rank; });
}

RankCorrelation RankCorrelator::correlate(int first, int second) const
{
    if (first < 0 || second < 0 || first >= columnCount() || second >= columnCount())
        return {};
    const Column &a = m_columns[std::size_t(first)];
    const Column &b = m_columns[std::size_t(second)];
    // Equal groups mean equal flags, so the column's own count of numbers is also the number of
    // shared subjects.
    if (a.group == b.group)
        return pearsonOfDoubledRanks(qint64(a.sortedValues.size()), a.hasNumber, b.hasNumber, a.doubledRanks,
                                     b.doubledRanks);

    qint64 n = 0;
    // The flags are 0 or 1, so the bitwise and adds one for each subject present in both.
    for (std::size_t s = 0; s < m_subjects; ++s)
        n += a.hasNumber[s] & b.hasNumber[s];
    if (n < 2) {
        RankCorrelation result;
        result.n = n;
        return result;
    }
    std::vector<double> ranksA(m_subjects, 0.0);
    std::vector<double> ranksB(m_subjects, 0.0);
    doubledRanksWith(a, b, &ranksA);
    doubledRanksWith(b, a, &ranksB);
    return pearsonOfDoubledRanks(n, a.hasNumber, b.hasNumber, ranksA, ranksB);
}

RankCorrelation spearman(const QVector<double> &first, const QVector<double> &second)
{
    // Values past the end of the shorter series have no partner and are dropped.
    const int subjects = std::min(first.size(), second.size());
    std::vector<std::vector<double>> columns(2);
    columns[0].assign(first.begin(), first.begin() + subjects);
    columns[1].assign(second.begin(), second.begin() + subjects);
    return RankCorrelator(std::move(columns)).correlate(0, 1);
}
