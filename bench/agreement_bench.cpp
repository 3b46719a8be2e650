// The method agreement on a cohort, measured inside one process after the open and score.
//
// Usage: hba1c-bench-agreement IN.xlsx [--runs K] [--bootstrap B]
//
// Reads and scores IN.xlsx as the batch command does (timed once, open_score_ms), marks an ideal
// quadrant for every patient (the quadrant under combination 4 for two patients in three, the
// next quadrant for the third, so that every table is filled), then computes the whole comparison
// K times (default 5): the literature's measures of every patient, the 36 combination pairs, the
// nine combinations against the marks with their confusion matrices, the 66 Spearman pairs and
// the six measures against the marks, and what is said beside every kappa (the weighted kappa,
// PABAK, the tests with Holm's adjustment, the accuracy per quadrant, the bootstrap of B resamples,
// default the program's 2000; 0 leaves the bootstrap out). agreement_ms is the median of the K
// runs.
//
// Lines are "key value", for bench/run to read. Run in a scratch folder: the settings store reads
// config.ini from the working directory.

#include "cconfig.h"
#include "centres.h"
#include "inputreader.h"
#include "methodagreement.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: hba1c-bench-agreement IN.xlsx [--runs K] [--bootstrap B]\n");
        return 2;
    }
    int runs = 5;
    const int runsAt = arguments.indexOf(QStringLiteral("--runs"));
    if (runsAt > 0 && runsAt + 1 < arguments.size())
        runs = std::max(1, arguments.at(runsAt + 1).toInt());
    agreement::AgreementOptions options;
    const int bootstrapAt = arguments.indexOf(QStringLiteral("--bootstrap"));
    if (bootstrapAt > 0 && bootstrapAt + 1 < arguments.size())
        options.bootstrapReplicates = std::max(0, arguments.at(bootstrapAt + 1).toInt());

    QElapsedTimer timer;
    timer.start();
    QVector<PatientRecord> records;
    QVector<PatientScores> scores;
    PatientScores median;
    PatientScores average;
    QString message;
    if (!readPatients(arguments.at(1), &records, &message)) {
        std::fprintf(stderr, "hba1c-bench-agreement: %s\n", qPrintable(message));
        return 1;
    }
    if (!scorePatients(records, CConfig::instance()->offsetCount(), &scores)) {
        std::fprintf(stderr, "hba1c-bench-agreement: scoring failed\n");
        return 1;
    }
    computeCentres(scores, &median, &average);
    const double openScore = timer.nsecsElapsed() / 1e6;

    for (int p = 0; p < records.size(); ++p) {
        const quint32 q = combinationQuadrant(scores.at(p), median, 4);
        const qint32 base = q == 0 ? 1 : qint32(q);
        records[p].idealKvadrant = p % 3 == 2 ? base % 4 + 1 : base;
    }

    std::vector<double> times;
    qint64 check = 0;
    for (int run = 0; run < runs; ++run) {
        timer.restart();
        const agreement::MethodAgreement result = agreement::computeAgreement(records, scores, median, {}, options);
        times.push_back(timer.nsecsElapsed() / 1e6);
        check += result.combinations[0].n + result.measures[0].n;
    }
    std::sort(times.begin(), times.end());
    const double middle = times.size() % 2 ? times[times.size() / 2]
                                           : (times[times.size() / 2 - 1] + times[times.size() / 2]) * 0.5;
    std::printf("patients %lld\nbootstrap %d\nopen_score_ms %.3f\nagreement_ms %.3f\nagreement_min_ms %.3f\ncheck %lld\n",
                static_cast<long long>(records.size()), options.bootstrapReplicates, openScore, middle, times.front(),
                static_cast<long long>(check));
    return 0;
}
