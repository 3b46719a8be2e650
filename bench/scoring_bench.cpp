// What scoring one patient costs: each of the six methods, the two triples and scorePatient on
// series of 24 values (per visit, and per year on dates), and the population centres, in
// nanoseconds per patient. Reading a patient
// row costs microseconds; these figures show whether scoring ever matters next to it.
//
// Usage: hba1c-bench-scoring [--patients N] [--seconds S]

#include "centres.h"
#include "cohort.h"
#include "convergence.h"
#include "variability.h"

#include <QVector>

#include <Eigen/Dense>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Keeps the results alive so that the compiler cannot drop the calls.
volatile double sink = 0.0;

// Calls work(i) for i over the series set, round after round, for about the given time and
// returns the best round's nanoseconds per call: the least disturbed by the other processes.
double nanosecondsPerCall(int count, double seconds, const std::function<double(int)> &work)
{
    double best = 1e300;
    const auto start = Clock::now();
    int rounds = 0;
    do {
        double sum = 0.0;
        const auto begin = Clock::now();
        for (int i = 0; i < count; ++i)
            sum += work(i);
        const auto end = Clock::now();
        sink = sink + sum;
        best = std::min(best, std::chrono::duration<double, std::nano>(end - begin).count() / count);
        ++rounds;
    } while (rounds < 3 || std::chrono::duration<double>(Clock::now() - start).count() < seconds);
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    int patients = 100000;
    double seconds = 0.3;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--patients") == 0 && i + 1 < argc)
            patients = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else {
            std::fprintf(stderr, "usage: hba1c-bench-scoring [--patients N] [--seconds S]\n");
            return 2;
        }
    }

    // Full series only, so that every figure is for 24 values; the set is larger than the caches
    // hold, as a registry's records are.
    constexpr int kSeriesCount = 8192;
    std::vector<PatientRecord> records;
    records.reserve(kSeriesCount);
    cohort::Patient patient;
    for (std::uint64_t index = 0; int(records.size()) < kSeriesCount; ++index) {
        cohort::makePatient(cohort::kDefaultSeed, index, &patient);
        if (patient.values.size() != std::size_t(cohort::kFullLength))
            continue;
        PatientRecord record;
        record.id = QString::fromStdString(patient.id);
        record.values = QVector<double>(patient.values.begin(), patient.values.end());
        // Visits as a laboratory export dates them: a few weeks to a year apart, now and then two on
        // one day, for the measures on years since the first visit.
        QDate date = QDate(2000, 1, 1).addDays(qint64(index % 3000));
        for (std::size_t v = 0; v < patient.values.size(); ++v) {
            record.dates.append(date);
            date = date.addDays(qint64((index * 7 + v * 53) % 11 == 0 ? 0 : 20 + (index + v * 31) % 340));
        }
        records.push_back(record);
    }
    const auto series = [&](int i) -> const QVector<double> & { return records[std::size_t(i)].values; };
    constexpr quint64 kOffset = 3;

    struct Measure
    {
        const char *name;
        std::function<double(int)> work;
    };
    const Measure measures[] = {
        {"medianDifference", [&](int i) { return medianDifference(series(i)); }},
        {"linearLeastSquares", [&](int i) { return linearLeastSquares(series(i)); }},
        {"exponentialFit", [&](int i) { return exponentialFit(series(i)); }},
        {"standardDeviation", [&](int i) { return standardDeviation(series(i)); }},
        {"differenceStandardDeviation", [&](int i) { return differenceStandardDeviation(series(i), kOffset); }},
        {"interquartileRange", [&](int i) { return interquartileRange(series(i)); }},
        {"convergenceTriple", [&](int i) { return convergenceTriple(series(i))[1]; }},
        {"variabilityTriple", [&](int i) { return variabilityTriple(series(i), kOffset)[1]; }},
        {"scorePatient", [&](int i) { return scorePatient(records[std::size_t(i)], kOffset).convergence[2]; }},
        {"convergenceTriple per year", [&](int i) { return convergenceTriple(records[std::size_t(i)], TimeAxis::Years)[1]; }},
        {"scorePatient per year", [&](int i) {
             return scorePatient(records[std::size_t(i)], kOffset, TimeAxis::Years).convergence[2];
         }},
        // The pieces inside the fits, on their own: what the two least-squares solves cost when
        // done afresh for every patient, and the logarithms of the exponential fit.
        {"  JacobiSVD 24x2, fresh", [&](int i) {
             const QVector<double> &y = series(i);
             Eigen::MatrixXd a(y.size(), 2);
             Eigen::VectorXd b(y.size());
             for (int k = 0; k < y.size(); ++k) {
                 a(k, 0) = k;
                 a(k, 1) = 1.0;
                 b(k) = y[k];
             }
             const Eigen::JacobiSVD<Eigen::MatrixXd> svd(a, Eigen::ComputeThinU | Eigen::ComputeThinV);
             return svd.solve(b)(0);
         }},
        {"  ColPivHouseholderQR 2x2", [&](int i) {
             const QVector<double> &y = series(i);
             Eigen::Matrix2d m;
             m << y[0], y[1], y[1], y[2] * 30.0;
             const Eigen::Vector2d rhs(y[3], y[4]);
             return Eigen::ColPivHouseholderQR<Eigen::Matrix2d>(m).solve(rhs)(1);
         }},
        {"  24 natural logarithms", [&](int i) {
             const QVector<double> &y = series(i);
             double sum = 0.0;
             for (double v : y)
                 sum += std::log(v);
             return sum;
         }},
    };
    std::printf("%-30s %14s\n", "scoring (24 values)", "ns per patient");
    for (const Measure &measure : measures)
        std::printf("%-30s %14.1f\n", measure.name, nanosecondsPerCall(kSeriesCount, seconds, measure.work));

    QVector<PatientScores> scores;
    scores.reserve(patients);
    for (int p = 0; p < patients; ++p)
        scores.append(scorePatient(records[std::size_t(p % kSeriesCount)], kOffset));
    const double centres = nanosecondsPerCall(1, seconds, [&](int) {
        PatientScores median;
        PatientScores average;
        computeCentres(scores, &median, &average);
        return median.convergence[0] + average.variability[0];
    });
    std::printf("%-30s %14.1f\n", ("computeCentres (" + std::to_string(patients) + ")").c_str(), centres / patients);
    return sink == 12345.678 ? 1 : 0;
}
