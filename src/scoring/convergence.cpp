#include "convergence.h"

#include "seriesbuffer.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using Svd = Eigen::JacobiSVD<Eigen::MatrixXd>;

// The least-squares matrix has rows (i, 1) and so depends only on the series length. A registry
// holds few distinct lengths, and decomposing it afresh is most of the cost of a patient, so the
// decomposition is kept per length. Solving with a kept decomposition runs the very same code on
// the very same numbers as a fresh one, so the slope is bit for bit the same.
class SvdCache
{
public:
    const Svd &forLength(Eigen::Index n)
    {
        for (Entry &entry : m_entries) {
            if (entry.length == n && entry.svd)
                return *entry.svd;
        }
        Eigen::MatrixXd a(n, 2);
        for (Eigen::Index i = 0; i < n; ++i) {
            a(i, 0) = static_cast<double>(i);
            a(i, 1) = 1.0;
        }
        Entry &slot = m_entries[m_next];
        m_next = (m_next + 1) % m_entries.size();
        slot.length = n;
        slot.svd = std::make_unique<Svd>(a, Eigen::ComputeThinU | Eigen::ComputeThinV);
        return *slot.svd;
    }

private:
    struct Entry
    {
        Eigen::Index length = 0;
        std::unique_ptr<Svd> svd;
    };
    // Bounded: a sheet allows series of up to 16383 values, and each entry holds about 50 bytes
    // per value.
    std::array<Entry, 16> m_entries;
    std::size_t m_next = 0;
};

} // namespace

double medianDifference(QVector<double> series)
{
    const int n = series.size();
    if (n < 2)
        return kNotANumber;
    const double *y = series.constData();
    SeriesBuffer differences(static_cast<std::size_t>(n - 1));
    for (int j = 0; j + 1 < n; ++j)
        differences[j] = y[j + 1] - y[j];
    // A NaN has no place in an order; the median of a series that holds one is unknown.
    if (containsNaN(differences.begin(), differences.end()))
        return kNotANumber;
    return medianInPlace(differences.begin(), differences.size());
}

double linearLeastSquares(QVector<double> series)
{
    const int n = series.size();
    if (n < 2)
        return kNotANumber;
    thread_local SvdCache cache;
    thread_local Eigen::VectorXd b;
    const Svd &svd = cache.forLength(n);
    b.resize(n);
    const double *y = series.constData();
    for (int i = 0; i < n; ++i)
        b(i) = y[i];
    const Eigen::VectorXd s = svd.solve(b);
    return s(0);
}

double exponentialFit(QVector<double> series)
{
    const int n = series.size();
    if (n < 2)
        return kNotANumber;
    const double *y = series.constData();
    double s0 = 0.0;
    double s1 = 0.0;
    double s2 = 0.0;
    double t0 = 0.0;
    double t1 = 0.0;
    for (int i = 0; i < n; ++i) {
        // Zero and negative values have no logarithm, and NaN none either; say so plainly
        // instead of leaving it to how NaN happens to travel through the solver.
        if (!(y[i] > 0.0))
            return kNotANumber;
        const double x = static_cast<double>(i);
        const double yLogY = y[i] * std::log(y[i]);
        s0 += y[i];
        s1 += x * y[i];
        s2 += x * x * y[i];
        t0 += yLogY;
        t1 += x * yLogY;
    }
    Eigen::Matrix2d m;
    m << s0, s1, s1, s2;
    const Eigen::Vector2d rhs(t0, t1);
    const Eigen::Vector2d solution = Eigen::ColPivHouseholderQR<Eigen::Matrix2d>(m).solve(rhs);
    return solution(1);
}

MethodTriple convergenceTriple(QVector<double> series)
{
    MethodTriple result;
    result[0] = medianDifference(series);
    result[1] = linearLeastSquares(series);
    result[2] = exponentialFit(series);
    return result;
}

namespace {

// A series and its times fit for a measure on the calendar: at least two values, one time per
// value, no NaN among the times.
bool usableTimes(const QVector<double> &series, const QVector<double> &times)
{
    return series.size() >= 2 && times.size() == series.size()
           && !containsNaN(times.constData(), times.constData() + times.size());
}

// All times equal: no line has a slope through them.
bool withoutSpread(const QVector<double> &times)
{
    const auto range = std::minmax_element(times.constBegin(), times.constEnd());
    return *range.first == *range.second;
}

} // namespace

double medianRate(QVector<double> series, QVector<double> times)
{
    if (!usableTimes(series, times))
        return kNotANumber;
    const int n = series.size();
    const double *y = series.constData();
    const double *t = times.constData();
    if (containsNaN(y, y + n))
        return kNotANumber;
    SeriesBuffer rates(static_cast<std::size_t>(n - 1));
    std::size_t count = 0;
    for (int j = 0; j + 1 < n; ++j) {
        const double step = t[j + 1] - t[j];
        if (step != 0.0)
            rates[count++] = (y[j + 1] - y[j]) / step;
    }
    if (count == 0)
        return kNotANumber;
    return medianInPlace(rates.begin(), count);
}

double linearLeastSquares(QVector<double> series, QVector<double> times)
{
    if (!usableTimes(series, times) || withoutSpread(times))
        return kNotANumber;
    const int n = series.size();
    const double *y = series.constData();
    const double *t = times.constData();
    // The two-pass form about the means: the times are few years wide but the raw sums of squares
    // would lose digits to their offset.
    double meanT = 0.0;
    double meanY = 0.0;
    for (int i = 0; i < n; ++i) {
        meanT += t[i];
        meanY += y[i];
    }
    meanT /= n;
    meanY /= n;
    double sty = 0.0;
    double stt = 0.0;
    for (int i = 0; i < n; ++i) {
        const double dt = t[i] - meanT;
        sty += dt * (y[i] - meanY);
        stt += dt * dt;
    }
    return sty / stt;
}

double exponentialFit(QVector<double> series, QVector<double> times)
{
    if (!usableTimes(series, times) || withoutSpread(times))
        return kNotANumber;
    const int n = series.size();
    const double *y = series.constData();
    const double *t = times.constData();
    double weight = 0.0;
    double weightedT = 0.0;
    double weightedLog = 0.0;
    for (int i = 0; i < n; ++i) {
        if (!(y[i] > 0.0))
            return kNotANumber;
        weight += y[i];
        weightedT += y[i] * t[i];
        weightedLog += y[i] * std::log(y[i]);
    }
    // The same weighted fit of ln y as per visit, solved about the weighted mean time, which leaves
    // k as it is and keeps the sums well scaled.
    const double meanT = weightedT / weight;
    const double meanLog = weightedLog / weight;
    double stl = 0.0;
    double stt = 0.0;
    for (int i = 0; i < n; ++i) {
        const double dt = t[i] - meanT;
        stl += y[i] * dt * (std::log(y[i]) - meanLog);
        stt += y[i] * dt * dt;
    }
    return stl / stt;
}

MethodTriple convergenceTriple(QVector<double> series, QVector<double> times)
{
    MethodTriple result;
    result[0] = medianRate(series, times);
    result[1] = linearLeastSquares(series, times);
    result[2] = exponentialFit(series, times);
    return result;
}

MethodTriple convergenceTriple(const PatientRecord &record, TimeAxis axis)
{
    if (axis == TimeAxis::Visit)
        return convergenceTriple(record.values);
    if (record.dates.size() != record.values.size())
        return {{kNotANumber, kNotANumber, kNotANumber}};
    return convergenceTriple(record.values, yearsSinceFirstVisit(record.dates));
}
