#pragma once

#include <QVector>
#include <QtGlobal>

#include <limits>
#include <vector>

// Spearman's rank correlation: Pearson's correlation of the ranks, ties given their average rank,
// over the subjects that have a number (not NaN) on both sides. rho is NaN when n < 2 or either
// side takes a single value there.
struct RankCorrelation
{
    qint64 n = 0;
    double rho = std::numeric_limits<double>::quiet_NaN();
};

RankCorrelation spearman(const QVector<double> &first, const QVector<double> &second);

// For many pairs over the same subjects: each column sorted once, every pair ranked afresh over
// the subjects both columns hold, without sorting again.
class RankCorrelator
{
public:
    // Every column holds one value per subject; all columns have the same length.
    explicit RankCorrelator(std::vector<std::vector<double>> columns);

    int columnCount() const { return int(m_columns.size()); }
    RankCorrelation correlate(int first, int second) const;

private:
    // Twice the average ranks (whole numbers) over the subjects with both, in the order of
    // column `ranked`; other subjects untouched.
    void doubledRanks(int ranked, int other, std::vector<double> *ranks) const;

    std::vector<std::vector<double>> m_columns;
    std::vector<std::vector<qint32>> m_order; // subjects with a number, sorted by value
};
