#include "analysisworkbook.h"

#include "cconfig.h"
#include "outputdocument.h"
#include "quadrant.h"
#include "writersupport.h"

#include <array>
#include <vector>

using xlsx::Note;
using xlsx::OutputDocument;

namespace {

constexpr int kCombinations = 9;

// Cells per patient row on each sheet family, for the progress.
constexpr double kMedianCells = 10;
constexpr double kCompareCells = 11;
constexpr double kAnovaCells = 144;
constexpr double kFlagCells = 8;
constexpr double kMethodCompareCells = 5;
constexpr double kMethodAnovaCells = 12;
constexpr double kIdealCells = 12;
constexpr double kCellsPerPatient = kMedianCells + 9 * kCompareCells + kAnovaCells + kFlagCells
                                    + 2 * (3 * kMethodCompareCells + kMethodAnovaCells) + kIdealCells;

bool failWith(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// What the sheets show of one patient, worked out before any sheet is written: the workbook is
// streamed row by row, and later sheets read what earlier ones show.
struct PatientJudgement
{
    std::array<quint8, kCombinations> quadrant{}; // 1 to 4, or 0 for none
    std::array<quint8, 3> convergenceWorse{};
    std::array<quint8, 3> variabilityWorse{};
};

struct Texts
{
    std::array<QString, kCombinations> names;
    std::array<QString, kCombinations> references;
    std::array<QString, 3> convergenceNames;
    std::array<QString, 3> convergenceReferences;
    std::array<QString, 3> variabilityNames;
    std::array<QString, 3> variabilityReferences;
};

Texts makeTexts(const QString &offset)
{
    const std::array<QString, 3> convergence = {
        QStringLiteral("Median difference"), QStringLiteral("Simple linear regression"), QStringLiteral("C*e^(k*x)")};
    const std::array<QString, 3> variability = {QStringLiteral("Standard Deviation"),
                                                QStringLiteral("Difference standard Deviation + offset ") + offset,
                                                QStringLiteral("Interquartile range")};
    Texts texts;
    for (int c = 0; c < kCombinations; ++c) {
        texts.names[c] = convergence[c / 3] + QStringLiteral(" + ") + variability[c % 3];
        texts.references[c] = QStringLiteral("Reference: ") + texts.names[c];
    }
    texts.convergenceNames = convergence;
    texts.variabilityNames = {QStringLiteral("Standard deviation"),
                              QStringLiteral("Difference standard deviation offset ") + offset,
                              QStringLiteral("Interquartile range")};
    for (int m = 0; m < 3; ++m) {
        texts.convergenceReferences[m] = QStringLiteral("Reference: ") + texts.convergenceNames[m];
        texts.variabilityReferences[m] = QStringLiteral("Reference: ") + texts.variabilityNames[m];
    }
    return texts;
}

std::vector<PatientJudgement> judge(const QVector<PatientScores> &scores, const PatientScores &centre)
{
    std::vector<PatientJudgement> judgements(std::size_t(scores.size()));
    for (int p = 0; p < scores.size(); ++p) {
        const PatientScores &s = scores.at(p);
        PatientJudgement &j = judgements[std::size_t(p)];
        for (std::size_t c = 0; c < kCombinations; ++c) {
            const quint32 q = combinationQuadrant(s, centre, int(c));
            j.quadrant[c] = q <= 4 ? quint8(q) : 0;
        }
        for (std::size_t k = 0; k < 3; ++k) {
            j.convergenceWorse[k] = isWorse(s.convergence[k], centre.convergence[k]) ? 1 : 0;
            j.variabilityWorse[k] = isWorse(s.variability[k], centre.variability[k]) ? 1 : 0;
        }
    }
    return judgements;
}

// The sheets' contents, in the workbook's order.
class AnalysisWriter
{
public:
    AnalysisWriter(OutputDocument &document, xlsx::SaveProgress &progress, const QVector<PatientRecord> &records,
                   const std::vector<PatientJudgement> &judgements, const Texts &texts)
        : doc(document), steps(progress), records(records), judgements(judgements), texts(texts),
          patients(records.size())
    {}

    bool writeAll()
    {
        if (!median())
            return false;
        for (int reference = 0; reference < kCombinations; ++reference) {
            if (!compare(reference))
                return false;
        }
        if (!anovaMedian() || !flags())
            return false;
        for (int reference = 0; reference < 3; ++reference) {
            if (!methodCompare(QStringLiteral("Covergence compare %1"), reference, texts.convergenceNames,
                               texts.convergenceReferences, &PatientJudgement::convergenceWorse))
                return false;
        }
        if (!methodAnova(QStringLiteral("ConvAnova"), texts.convergenceNames, &PatientJudgement::convergenceWorse))
            return false;
        for (int reference = 0; reference < 3; ++reference) {
            if (!methodCompare(QStringLiteral("Variability compare %1"), reference, texts.variabilityNames,
                               texts.variabilityReferences, &PatientJudgement::variabilityWorse))
                return false;
        }
        if (!methodAnova(QStringLiteral("VarAnova"), texts.variabilityNames, &PatientJudgement::variabilityWorse))
            return false;
        return ideal();
    }

private:
    using Flags = std::array<quint8, 3> PatientJudgement::*;

    const PatientJudgement &at(int patient) const { return judgements[std::size_t(patient)]; }
    const QString &id(int patient) const { return records.at(patient).id; }

    bool median()
    {
        doc.addSheet(QStringLiteral("Median"));
        doc.write(1, 1, QStringLiteral("Patient ID"));
        for (int c = 0; c < kCombinations; ++c)
            doc.write(1, c + 2, texts.names[std::size_t(c)]);
        const std::vector<Note> notes = {{5, 12, "Information"},
                                         {6, 12, "Numbers in columns 2 and higher = kvadrants"}};
        return xlsx::writePatientRows(doc, steps, 2, patients, kMedianCells, notes, [&](int row, int p) {
            doc.write(row, 1, id(p));
            for (int c = 0; c < kCombinations; ++c) {
                const quint8 q = at(p).quadrant[std::size_t(c)];
                if (q != 0)
                    doc.write(row, c + 2, quint32(q));
            }
        });
    }

    bool compare(int reference)
    {
        doc.addSheet(QStringLiteral("Compare %1").arg(reference + 1));
        doc.write(1, 1, QStringLiteral("Patient ID/Methods"));
        doc.write(1, 2, texts.references[std::size_t(reference)]);
        for (int c = 0, column = 3; c < kCombinations; ++c) {
            if (c == reference)
                continue;
            doc.write(1, column++,
                      c == 5 ? QStringLiteral("Simple linear regression+ Interquartile range")
                             : texts.names[std::size_t(c)]);
        }
        doc.write(1, 11, QStringLiteral("% same as reference"));
        const std::vector<Note> notes = {{5, 13, "Information"},
                                         {6, 13, "First column: Patient ID"},
                                         {7, 13, "Second column: Reference value"},
                                         {7, 14, "Number in second column = kvadrants"},
                                         {8, 13, "Rest columns except last = compared to reference"},
                                         {8, 14, "1 - same, 0 - different"}};
        return xlsx::writePatientRows(doc, steps, 2, patients, kCompareCells, notes, [&](int row, int p) {
            const auto &q = at(p).quadrant;
            const quint8 own = q[std::size_t(reference)];
            doc.write(row, 1, id(p));
            doc.write(row, 2, quint32(own));
            int same = 0;
            for (int c = 0, column = 3; c < kCombinations; ++c) {
                if (c == reference)
                    continue;
                const quint32 equal = q[std::size_t(c)] == own ? 1 : 0;
                same += int(equal);
                doc.write(row, column++, equal);
            }
            doc.write(row, 11, same / 8.0);
        });
    }

    bool anovaMedian()
    {
        doc.addSheet(QStringLiteral("AnovaMedian"));
        for (int reference = 0, pair = 0; reference < kCombinations; ++reference) {
            for (int c = 0; c < kCombinations; ++c) {
                if (c == reference)
                    continue;
                doc.write(1, 2 + 3 * pair, texts.names[std::size_t(reference)]);
                doc.write(1, 3 + 3 * pair, texts.names[std::size_t(c)]);
                ++pair;
            }
        }
        return xlsx::writePatientRows(doc, steps, 2, patients, kAnovaCells, {}, [&](int row, int p) {
            const auto &q = at(p).quadrant;
            for (int reference = 0, pair = 0; reference < kCombinations; ++reference) {
                for (int c = 0; c < kCombinations; ++c) {
                    if (c == reference)
                        continue;
                    doc.write(row, 2 + 3 * pair, quint32(q[std::size_t(reference)]));
                    doc.write(row, 3 + 3 * pair, quint32(q[std::size_t(c)]));
                    ++pair;
                }
            }
        });
    }

    bool flags()
    {
        doc.addSheet(QStringLiteral("Convergence&Variability"));
        doc.write(1, 1, QStringLiteral("Convergence"));
        doc.write(1, 6, QStringLiteral("Variability"));
        doc.write(2, 1, QStringLiteral("Patient ID"));
        doc.write(2, 6, QStringLiteral("Patient ID"));
        for (int m = 0; m < 3; ++m) {
            doc.write(2, 2 + m, texts.convergenceNames[std::size_t(m)]);
            doc.write(2, 7 + m, texts.variabilityNames[std::size_t(m)]);
        }
        const std::vector<Note> notes = {{5, 11, "Information"},
                                         {6, 11, "1 - worse than median, 0 better than median"}};
        return xlsx::writePatientRows(doc, steps, 3, patients, kFlagCells, notes, [&](int row, int p) {
            const PatientJudgement &j = at(p);
            doc.write(row, 1, id(p));
            doc.write(row, 6, id(p));
            for (int m = 0; m < 3; ++m) {
                doc.write(row, 2 + m, quint32(j.convergenceWorse[std::size_t(m)]));
                doc.write(row, 7 + m, quint32(j.variabilityWorse[std::size_t(m)]));
            }
        });
    }

    bool methodCompare(const QString &sheetName, int reference, const std::array<QString, 3> &names,
                       const std::array<QString, 3> &references, Flags flagsOf)
    {
        doc.addSheet(sheetName.arg(reference + 1));
        doc.write(1, 1, QStringLiteral("Patient ID"));
        doc.write(1, 2, references[std::size_t(reference)]);
        for (int m = 0, column = 3; m < 3; ++m) {
            if (m != reference)
                doc.write(1, column++, names[std::size_t(m)]);
        }
        doc.write(1, 5, QStringLiteral("% same as reference"));
        const std::vector<Note> notes = {{5, 7, "Information"},
                                         {6, 7, "First column: Patient ID"},
                                         {7, 7, "Second column: Reference value"},
                                         {7, 8, "1 - worse than median or equal, 0 - better than median"},
                                         {8, 7, "3, 4 column: Compared to second column"},
                                         {8, 8, "1 - same, 0 - different"}};
        return xlsx::writePatientRows(doc, steps, 2, patients, kMethodCompareCells, notes, [&](int row, int p) {
            const std::array<quint8, 3> &f = at(p).*flagsOf;
            const quint8 own = f[std::size_t(reference)];
            doc.write(row, 1, id(p));
            doc.write(row, 2, quint32(own));
            int same = 0;
            for (int m = 0, column = 3; m < 3; ++m) {
                if (m == reference)
                    continue;
                const quint32 equal = f[std::size_t(m)] == own ? 1 : 0;
                same += int(equal);
                doc.write(row, column++, equal);
            }
            doc.write(row, 5, same * 0.5);
        });
    }

    bool methodAnova(const QString &sheetName, const std::array<QString, 3> &names, Flags flagsOf)
    {
        doc.addSheet(sheetName);
        for (int reference = 0, pair = 0; reference < 3; ++reference) {
            for (int m = 0; m < 3; ++m) {
                if (m == reference)
                    continue;
                doc.write(1, 1 + 3 * pair, names[std::size_t(reference)]);
                doc.write(1, 2 + 3 * pair, names[std::size_t(m)]);
                ++pair;
            }
        }
        return xlsx::writePatientRows(doc, steps, 2, patients, kMethodAnovaCells, {}, [&](int row, int p) {
            const std::array<quint8, 3> &f = at(p).*flagsOf;
            for (int reference = 0, pair = 0; reference < 3; ++reference) {
                for (int m = 0; m < 3; ++m) {
                    if (m == reference)
                        continue;
                    doc.write(row, 1 + 3 * pair, quint32(f[std::size_t(reference)]));
                    doc.write(row, 2 + 3 * pair, quint32(f[std::size_t(m)]));
                    ++pair;
                }
            }
        });
    }

    bool ideal()
    {
        doc.addSheet(QStringLiteral("IdealCompare"));
        doc.write(1, 1, QStringLiteral("Patient ID"));
        doc.write(1, 2, QStringLiteral("Ideal kvadrant"));
        for (int c = 0; c < kCombinations; ++c)
            doc.write(1, c + 3, texts.names[std::size_t(c)]);
        doc.write(1, 12, QStringLiteral("% same as reference"));
        return xlsx::writePatientRows(doc, steps, 2, patients, kIdealCells, {}, [&](int row, int p) {
            const qint32 wanted = records.at(p).idealKvadrant;
            // Only a real quadrant can match: "none" must not agree with a missing quadrant (0).
            const bool marked = wanted >= 1 && wanted <= 4;
            doc.write(row, 1, id(p));
            doc.write(row, 2, wanted);
            int same = 0;
            for (int c = 0; c < kCombinations; ++c) {
                const quint32 equal = marked && at(p).quadrant[std::size_t(c)] == wanted ? 1 : 0;
                same += int(equal);
                doc.write(row, c + 3, equal);
            }
            doc.write(row, 12, same / 9.0);
        });
    }

    OutputDocument &doc;
    xlsx::SaveProgress &steps;
    const QVector<PatientRecord> &records;
    const std::vector<PatientJudgement> &judgements;
    const Texts &texts;
    const int patients;
};

} // namespace

bool writeAnalysisWorkbook(const QString &fileName, QVector<PatientRecord> records, QVector<PatientScores> scores,
                           PatientScores medianCenter, QString *error, const ProgressCallback &progress)
{
    const int patients = records.size();
    if (scores.size() != patients)
        return failWith(error, xlsx::mismatchMessage(fileName, patients, scores.size()));
    // The flag rows of "Convergence&Variability" start one row lower than the other sheets'.
    if (patients > OutputDocument::kMaxRows - 2)
        return failWith(error, xlsx::tooManyRowsMessage(fileName, patients, OutputDocument::kMaxRows - 2));

    const Texts texts = makeTexts(QString::number(CConfig::instance()->offsetCount()));
    const std::vector<PatientJudgement> judgements = judge(scores, medianCenter);
    scores.clear();
    scores.squeeze();

    xlsx::SaveProgress steps(progress, kCellsPerPatient * patients, 50);
    OutputDocument document(fileName);
    AnalysisWriter writer(document, steps, records, judgements, texts);
    if (document.hasFailed() || steps.cancelled() || !writer.writeAll() || steps.cancelled())
        return failWith(error, steps.cancelled() ? xlsx::cancelledMessage(fileName) : document.errorString());
    if (!document.save())
        return failWith(error, document.errorString());
    steps.finish();
    return true;
}
