/*
 * Condenses one run into a JSON object. A single pass over the patients tallies quadrants,
 * classified patients and values per measure; the tallies are then put together with the run's
 * facts and both centres, and returned as text. Quadrants are counted against the median centre,
 * whichever centre the settings name for the verdict.
 */
#include "summaryjson.h"

#include "methodagreement.h"
#include "quadrant.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <cmath>

namespace batch {

namespace {

// JSON has no NaN or infinity; a centre without a value is null.
QJsonValue number(double value)
{
    // QJsonValue is given an explicit null so that the key stays in the object and a reader can
    // tell a missing value from a missing key.
    return std::isfinite(value) ? QJsonValue(value) : QJsonValue(QJsonValue::Null);
}

// Counts past 2^53 do not occur; a count read from config.ini may be anything, and is written as the
// nearest double.
QJsonValue count(quint64 value)
{
    // QJsonValue has no unsigned 64-bit form, and a double holds whole numbers exactly up to 2^53.
    return QJsonValue(double(value));
}

double measureOf(const PatientScores &patient, int measure)
{
    // Numbers the two score arrays as one run: 0 to 2 are convergence, and from 3 on variability,
    // so measure 4 is variability[1].
    return measure < 3 ? patient.convergence[std::size_t(measure)] : patient.variability[std::size_t(measure - 3)];
}

// The keys come from agreement::measureKey, as they do for with_value, so a centre's value and its
// patient count can be matched by name.
QJsonObject measures(const PatientScores &centre)
{
    QJsonObject object;
    for (int measure = 0; measure < agreement::kProgramMeasures; ++measure)
        object.insert(QString::fromLatin1(agreement::measureKey(measure)), number(measureOf(centre, measure)));
    return object;
}

} // namespace

QByteArray summaryJson(const RunFacts &facts, const QVector<PatientScores> &scores, const PatientScores &medianCenter,
                       const PatientScores &averageCenter)
{
    qint64 classified = 0;
    std::array<qint64, agreement::kProgramMeasures> withValue{};
    // One row per combination. Slots 1 to 4 count the quadrants and slot 0 the patients without
    // one.
    std::array<std::array<qint64, 5>, kCombinationCount> quadrants{};
    for (const PatientScores &patient : scores) {
        for (int c = 0; c < kCombinationCount; ++c) {
            const quint32 quadrant = combinationQuadrant(patient, medianCenter, c);
            // Done before the classified check, so patients left out are tallied too and the five
            // counts of a combination add up to the number of patients read. A number above 4 goes
            // to slot 0, which also keeps the index within the row.
            ++quadrants[std::size_t(c)][quadrant <= 4 ? quadrant : 0];
        }
        if (!patient.classified)
            continue;
        ++classified;
        // Classified patients may still lack single measures, so these counts can differ from each
        // other and are at most the classified count.
        for (int measure = 0; measure < agreement::kProgramMeasures; ++measure)
            withValue[std::size_t(measure)] += std::isnan(measureOf(patient, measure)) ? 0 : 1;
    }

    QJsonObject values;
    for (int measure = 0; measure < agreement::kProgramMeasures; ++measure)
        values.insert(QString::fromLatin1(agreement::measureKey(measure)), double(withValue[std::size_t(measure)]));
    QJsonArray combinations;
    for (int c = 0; c < kCombinationCount; ++c) {
        // Each entry carries its combination number along with the two methods it stands for:
        // combination 5 is convergence 5 / 3 = 1 and variability 5 % 3 = 2.
        const std::array<qint64, 5> &counts = quadrants[std::size_t(c)];
        combinations.append(QJsonObject{{QStringLiteral("combination"), c},
                                        {QStringLiteral("convergence"), c / 3},
                                        {QStringLiteral("variability"), c % 3},
                                        {QStringLiteral("quadrant_1"), double(counts[1])},
                                        {QStringLiteral("quadrant_2"), double(counts[2])},
                                        {QStringLiteral("quadrant_3"), double(counts[3])},
                                        {QStringLiteral("quadrant_4"), double(counts[4])},
                                        {QStringLiteral("none"), double(counts[0])}});
    }

    // QJsonObject keeps its keys sorted, so the order written here is not the order in the text;
    // only the combinations, being an array, stay in sequence. Of 100 patients read with 90
    // classified, left_out is 10.
    const QJsonObject summary{
        {QStringLiteral("program"), QStringLiteral("hba1c-batch")},
        {QStringLiteral("version"), facts.version},
        {QStringLiteral("input"),
         QJsonObject{{QStringLiteral("file"), facts.input},
                     {QStringLiteral("sheet"), facts.sheet},
                     {QStringLiteral("looks_like_percent"), facts.looksLikePercent}}},
        {QStringLiteral("settings"),
         QJsonObject{{QStringLiteral("convergence"), count(facts.convergence)},
                     {QStringLiteral("variability"), count(facts.variability)},
                     {QStringLiteral("centre"), facts.median ? QStringLiteral("median") : QStringLiteral("average")},
                     {QStringLiteral("offset"), count(facts.offset)},
                     {QStringLiteral("minimum_visits"), count(facts.minimumVisits)},
                     {QStringLiteral("time_axis"), facts.years ? QStringLiteral("years") : QStringLiteral("visit")}}},
        {QStringLiteral("patients"),
         QJsonObject{{QStringLiteral("read"), double(scores.size())},
                     {QStringLiteral("classified"), double(classified)},
                     {QStringLiteral("left_out"), double(scores.size() - classified)},
                     {QStringLiteral("with_value"), values}}},
        {QStringLiteral("centres"),
         QJsonObject{{QStringLiteral("median"), measures(medianCenter)},
                     {QStringLiteral("average"), measures(averageCenter)}}},
        {QStringLiteral("quadrants"),
         QJsonObject{{QStringLiteral("centre"), QStringLiteral("median")},
                     {QStringLiteral("combinations"), combinations}}},
    };
    return QJsonDocument(summary).toJson(QJsonDocument::Indented);
}

} // namespace batch
