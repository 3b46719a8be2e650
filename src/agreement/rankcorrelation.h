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

// For many pairs over the same subjects: each column sorted and ranked once. A pair of columns
// with a number for the same subjects uses those ranks; any other pair is ranked afresh over the
// subjects both hold, walking the sorted columns without sorting again.
class RankCorrelator
{
public:
    // Every column holds one value per subject; all columns have the same length.
    explicit RankCorrelator(std::vector<std::vector<double>> columns);

    int columnCount() const { return int(m_columns.size()); }
    RankCorrelation correlate(int first, int second) const;

private:
    struct Column
    {
        std::vector<double> sortedValues;  // the numbers, ascending
        std::vector<qint32> sortedSubjects; // whose they are
        std::vector<quint8> hasNumber;      // per subject
        std::vector<double> doubledRanks;   // per subject: twice the average rank among all its numbers
        int group = 0;                      // columns with numbers for the same subjects share one
    };

    // Twice the average ranks (whole numbers) of column `ranked` over the subjects that `other`
    // has a number for too, into ranks; other subjects untouched.
    void doubledRanksWith(const Column &ranked, const Column &other, std::vector<double> *ranks) const;

    std::vector<Column> m_columns;
    std::size_t m_subjects = 0;
};
