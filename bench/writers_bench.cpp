// The program's two workbook writers on their own: the cohort is generated and scored in memory
// (not counted), then writeAnalysisWorkbook or writeResultsWorkbook is timed. This measures the
// writers without the reading in front of them, and works before the reader does.
//
// Usage: hba1c-bench-writers analysis|results OUT.xlsx N [--seed S]
// Prints "write_ms X" (and the preparation time); run in a scratch folder, since the settings store
// reads config.ini from the working directory.

#include "analysisworkbook.h"
#include "cconfig.h"
#include "centres.h"
#include "cohort.h"
#include "resultsworkbook.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: hba1c-bench-writers analysis|results OUT.xlsx N [--seed S]\n");
        return 2;
    }
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString fileName = QString::fromLocal8Bit(argv[2]);
    const int patients = std::atoi(argv[3]);
    std::uint64_t seed = cohort::kDefaultSeed;
    if (argc == 6 && std::strcmp(argv[4], "--seed") == 0)
        seed = std::strtoull(argv[5], nullptr, 10);
    if (patients <= 0 || (mode != QLatin1String("analysis") && mode != QLatin1String("results"))) {
        std::fprintf(stderr, "usage: hba1c-bench-writers analysis|results OUT.xlsx N [--seed S]\n");
        return 2;
    }

    // As the batch command does: never touch the user's config.ini, and without one, the defaults.
    CConfig::setWritable(false);
    if (CConfig::instance()->status() == -1)
        CConfig::instance()->writeDefaults();
    QElapsedTimer timer;
    timer.start();
    QVector<PatientRecord> records;
    QVector<PatientScores> scores;
    records.reserve(patients);
    scores.reserve(patients);
    const quint64 offset = CConfig::instance()->offsetCount();
    cohort::Patient patient;
    for (int p = 0; p < patients; ++p) {
        cohort::makePatient(seed, std::uint64_t(p), &patient);
        PatientRecord record;
        record.id = QString::fromStdString(patient.id);
        record.values = QVector<double>(patient.values.begin(), patient.values.end());
        scores.append(scorePatient(record, offset));
        records.append(record);
    }
    PatientScores medianCenter;
    PatientScores averageCenter;
    computeCentres(scores, &medianCenter, &averageCenter);
    std::printf("prepare_ms %.3f\n", timer.nsecsElapsed() / 1e6);

    timer.restart();
    QString error;
    const bool written = mode == QLatin1String("analysis")
        ? writeAnalysisWorkbook(fileName, records, scores, medianCenter, &error)
        : writeResultsWorkbook(fileName, records, scores, &error);
    std::printf("write_ms %.3f\n", timer.nsecsElapsed() / 1e6);
    if (!written) {
        std::fprintf(stderr, "hba1c-bench-writers: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
