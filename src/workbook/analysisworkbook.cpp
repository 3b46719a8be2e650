#include "analysisworkbook.h"

#include "cconfig.h"
#include "outputdocument.h"
#include "quadrant.h"
#include "streamingworkbook.h"
#include "timeaxis.h"
#include "writersupport.h"

#include <algorithm>
#include <array>
#include <vector>

using xlsx::OutputDocument;

namespace {

// Three convergence methods times three variability methods. Combination c stands for convergence
// method c / 3 and variability method c % 3, so c = 5 pairs convergence 1 with variability 2.
constexpr int kCombinations = 9;

bool failWith(QString *error, const QString &message)
{
    // The message is optional, but the result is false either way, so a caller can report and
    // return in one statement.
    if (error)
        *error = message;
    return false;
}

// What the sheets show of one patient, worked out before any sheet is written: the workbook is
// streamed row by row, and later sheets read what earlier ones show.
struct PatientJudgement
{
    std::array<quint8, kCombinations> quadrant{}; // 1 to 4, or 0 for none
    // One flag per method, in the index order of the score arrays: 1 when the patient is worse
    // than the centre, otherwise 0. The default 0 stays in place for a patient that is not
    // classified.
    std::array<quint8, 3> convergenceWorse{};
    std::array<quint8, 3> variabilityWorse{};
};

// The header texts, built once per workbook and shared by the sheets. The combination arrays are
// indexed by c from 0 to 8, the others by method from 0 to 2.
struct Texts
{
    std::array<QString, kCombinations> names;
    std::array<QString, kCombinations> references;
    std::array<QString, 3> convergenceNames;
    std::array<QString, 3> convergenceReferences;
    std::array<QString, 3> variabilityNames;
    std::array<QString, 3> variabilityReferences;
};

Texts makeTexts(const QString &offset, bool perYear)
{
    // Only the convergence names get the unit, since the time axis has no part in the variability
    // measures.
    const QString unit = perYear ? QStringLiteral(" per year") : QString();
    const std::array<QString, 3> convergence = {QStringLiteral("Median difference") + unit,
                                                QStringLiteral("Simple linear regression") + unit,
                                                QStringLiteral("C*e^(k*x)") + unit};
    const std::array<QString, 3> variability = {QStringLiteral("Standard Deviation"),
                                                QStringLiteral("Difference standard Deviation + offset ") + offset,
                                                QStringLiteral("Interquartile range")};
    Texts texts;
    for (int c = 0; c < kCombinations; ++c) {
        // The division and remainder fix the order of the combinations: c = 7 gives convergence 2,
        // the exponential, with variability 1, the difference deviation.
        texts.names[c] = convergence[c / 3] + QStringLiteral(" + ") + variability[c % 3];
        texts.references[c] = QStringLiteral("Reference: ") + texts.names[c];
    }
    texts.convergenceNames = convergence;
    // The sheets on single methods word these names differently from the combinations, so the
    // local array cannot be reused here.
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
    // One judgement per score, at the same index, each starting with all quadrants and flags at 0.
    std::vector<PatientJudgement> judgements(std::size_t(scores.size()));
    for (int p = 0; p < scores.size(); ++p) {
        const PatientScores &s = scores.at(p);
        PatientJudgement &j = judgements[std::size_t(p)];
        for (std::size_t c = 0; c < kCombinations; ++c) {
            const quint32 q = combinationQuadrant(s, centre, int(c));
            // A result above 4 is not a quadrant and is stored as 0, so the sheets have a single
            // value to test for "none".
            j.quadrant[c] = q <= 4 ? quint8(q) : 0;
        }
        // A patient that is not classified has no quadrant and, as for a NaN value, the flag 0.
        for (std::size_t k = 0; k < 3 && s.classified; ++k) {
            j.convergenceWorse[k] = isWorse(s.convergence[k], centre.convergence[k]) ? 1 : 0;
            j.variabilityWorse[k] = isWorse(s.variability[k], centre.variability[k]) ? 1 : 0;
        }
    }
    return judgements;
}

// A fixed text in a given cell of a sheet whose rows otherwise hold one patient each.
struct Note
{
    int row;
    int column;
    QString text;
};

// A sheet of header rows (1 to firstRow - 1), one row per patient from firstRow on, and notes,
// which lie to the right of the patients' cells, also below the last patient.
template <typename Header, typename Patient>
xlsx::SheetRows patientSheet(const QString &name, int firstRow, int patients, std::vector<Note> notes, Header header,
                             Patient patient)
{
    // Notes can reach below the patients. With firstRow 2 and three patients the rows end at 4,
    // but a note in row 8 raises the count to 8.
    int rowCount = firstRow - 1 + patients;
    for (const Note &note : notes)
        rowCount = std::max(rowCount, note.row);
    // The row function outlives this call, so it captures the notes and both callbacks by value.
    // What those callbacks themselves point to must be kept alive by the caller.
    return {name, rowCount, [=](int row, xlsx::RowCells &cells) {
                if (row < firstRow)
                    header(row, cells);
                else if (row - firstRow < patients)
                    patient(row - firstRow, cells);
                // Notes are added after the row's own cells and in list order, which keeps the
                // columns ascending within a row. Rows past the last patient get nothing but
                // notes.
                for (const Note &note : notes) {
                    if (note.row == row)
                        cells.text(note.column, note.text);
                }
            }};
}

// The sheets' contents, in the workbook's order. Each row is built from the judgements alone, so
// that rows can be written on any thread and in any order.
class AnalysisSheets
{
public:
    AnalysisSheets(const QVector<PatientRecord> &patientRecords,
                   const std::vector<PatientJudgement> &patientJudgements, const Texts &sheetTexts)
        : records(patientRecords), judgements(patientJudgements), texts(sheetTexts),
          patients(patientRecords.size())
    {}

    // The order of the calls is the order of the tabs: 1 + 9 + 1 + 1 + 3 + 1 + 3 + 1 + 1 = 21
    // sheets. The convergence and variability groups share their builders and differ in the names
    // and the flag array passed in.
    std::vector<xlsx::SheetRows> all() const
    {
        std::vector<xlsx::SheetRows> sheets;
        sheets.push_back(median());
        for (int reference = 0; reference < kCombinations; ++reference)
            sheets.push_back(compare(reference));
        sheets.push_back(anovaMedian());
        sheets.push_back(flags());
        for (int reference = 0; reference < 3; ++reference)
            sheets.push_back(methodCompare(QStringLiteral("Covergence compare %1"), reference, texts.convergenceNames,
                                           texts.convergenceReferences, &PatientJudgement::convergenceWorse));
        sheets.push_back(methodAnova(QStringLiteral("ConvAnova"), texts.convergenceNames,
                                     &PatientJudgement::convergenceWorse));
        for (int reference = 0; reference < 3; ++reference)
            sheets.push_back(methodCompare(QStringLiteral("Variability compare %1"), reference, texts.variabilityNames,
                                           texts.variabilityReferences, &PatientJudgement::variabilityWorse));
        sheets.push_back(methodAnova(QStringLiteral("VarAnova"), texts.variabilityNames,
                                     &PatientJudgement::variabilityWorse));
        sheets.push_back(ideal());
        return sheets;
    }

private:
    using Flags = std::array<quint8, 3> PatientJudgement::*;

    // There is no range check here: the patient number comes from the row function, which stays
    // below the patient count, and the entry function has made sure there are as many scores as
    // records.
    const PatientJudgement &at(int patient) const { return judgements[std::size_t(patient)]; }
    const QString &id(int patient) const { return records.at(patient).id; }

    xlsx::SheetRows median() const
    {
        // Patients fill columns 1 to 10, so column 12 keeps the notes one blank column away.
        const std::vector<Note> notes = {{5, 12, QStringLiteral("Information")},
                                         {6, 12, QStringLiteral("Numbers in columns 2 and higher = kvadrants")}};
        return patientSheet(
            QStringLiteral("Median"), 2, patients, notes,
            [this](int, xlsx::RowCells &cells) {
                cells.text(1, QStringLiteral("Patient ID"));
                for (int c = 0; c < kCombinations; ++c)
                    cells.text(c + 2, texts.names[std::size_t(c)]);
            },
            [this](int p, xlsx::RowCells &cells) {
                cells.text(1, id(p));
                for (int c = 0; c < kCombinations; ++c) {
                    const quint8 q = at(p).quadrant[std::size_t(c)];
                    // A missing quadrant leaves its cell empty here, whereas the compare sheets
                    // write the 0.
                    if (q != 0)
                        cells.integer(c + 2, q);
                }
            });
    }

    xlsx::SheetRows compare(int reference) const
    {
        // The patient's cells end at column 11 with the share, so the notes start at 13.
        const std::vector<Note> notes = {{5, 13, QStringLiteral("Information")},
                                         {6, 13, QStringLiteral("First column: Patient ID")},
                                         {7, 13, QStringLiteral("Second column: Reference value")},
                                         {7, 14, QStringLiteral("Number in second column = kvadrants")},
                                         {8, 13, QStringLiteral("Rest columns except last = compared to reference")},
                                         {8, 14, QStringLiteral("1 - same, 0 - different")}};
        return patientSheet(
            QStringLiteral("Compare %1").arg(reference + 1), 2, patients, notes,
            [this, reference](int, xlsx::RowCells &cells) {
                cells.text(1, QStringLiteral("Patient ID/Methods"));
                cells.text(2, texts.references[std::size_t(reference)]);
                // The column moves on only for combinations that are written, so the eight others
                // fill columns 3 to 10 without a gap. With reference 4, combination 3 lands in
                // column 6 and combination 5 in column 7.
                for (int c = 0, column = 3; c < kCombinations; ++c) {
                    if (c == reference)
                        continue;
                    // Combination 5 has a header of its own on these sheets, with no space before
                    // the plus sign.
                    if (c == 5)
                        cells.text(column++, texts.convergenceNames[1] + QStringLiteral("+ Interquartile range"));
                    else
                        cells.text(column++, texts.names[std::size_t(c)]);
                }
                cells.text(11, QStringLiteral("% same as reference"));
            },
            [this, reference](int p, xlsx::RowCells &cells) {
                const auto &q = at(p).quadrant;
                const quint8 own = q[std::size_t(reference)];
                cells.text(1, id(p));
                cells.integer(2, own);
                int same = 0;
                // This must skip and count exactly as the header loop does, or the values would
                // stand under the wrong names.
                for (int c = 0, column = 3; c < kCombinations; ++c) {
                    if (c == reference)
                        continue;
                    // Two missing quadrants count as the same, since 0 equals 0. A patient without
                    // a quadrant in any combination therefore gets 1 in all eight columns and a
                    // share of 1.
                    const int equal = q[std::size_t(c)] == own ? 1 : 0;
                    same += equal;
                    cells.integer(column++, equal);
                }
                // The divisor is the number of combinations other than the reference. Six matches
                // give 0.75, stored as a fraction.
                cells.number(11, same / 8.0);
            });
    }

    xlsx::SheetRows anovaMedian() const
    {
        return patientSheet(
            QStringLiteral("AnovaMedian"), 2, patients, {},
            [this](int, xlsx::RowCells &cells) {
                // Every ordered pair of different combinations gets two columns and a blank one
                // after them, 9 * 8 = 72 pairs in all. Pair 0 takes columns 2 and 3, pair 1 takes
                // 5 and 6, and pair 71 ends at column 216.
                for (int reference = 0, pair = 0; reference < kCombinations; ++reference) {
                    for (int c = 0; c < kCombinations; ++c) {
                        if (c == reference)
                            continue;
                        cells.text(2 + 3 * pair, texts.names[std::size_t(reference)]);
                        cells.text(3 + 3 * pair, texts.names[std::size_t(c)]);
                        ++pair;
                    }
                }
            },
            [this](int p, xlsx::RowCells &cells) {
                const auto &q = at(p).quadrant;
                // The same walk as in the header, so pair numbers match. Both orders of a pair
                // appear, and a missing quadrant is written as 0.
                for (int reference = 0, pair = 0; reference < kCombinations; ++reference) {
                    for (int c = 0; c < kCombinations; ++c) {
                        if (c == reference)
                            continue;
                        cells.integer(2 + 3 * pair, q[std::size_t(reference)]);
                        cells.integer(3 + 3 * pair, q[std::size_t(c)]);
                        ++pair;
                    }
                }
            });
    }

    xlsx::SheetRows flags() const
    {
        const std::vector<Note> notes = {{5, 11, QStringLiteral("Information")},
                                         {6, 11, QStringLiteral("1 - worse than median, 0 better than median")}};
        // Two header rows put the first patient in row 3. The sheet holds two tables side by side,
        // columns 1 to 4 and 6 to 9, with the patient ID repeated so that each can be read alone.
        return patientSheet(
            QStringLiteral("Convergence&Variability"), 3, patients, notes,
            [this](int row, xlsx::RowCells &cells) {
                // Row 1 carries only the two table titles; the column names follow in row 2.
                if (row == 1) {
                    cells.text(1, QStringLiteral("Convergence"));
                    cells.text(6, QStringLiteral("Variability"));
                    return;
                }
                cells.text(1, QStringLiteral("Patient ID"));
                for (int m = 0; m < 3; ++m)
                    cells.text(2 + m, texts.convergenceNames[std::size_t(m)]);
                cells.text(6, QStringLiteral("Patient ID"));
                for (int m = 0; m < 3; ++m)
                    cells.text(7 + m, texts.variabilityNames[std::size_t(m)]);
            },
            [this](int p, xlsx::RowCells &cells) {
                const PatientJudgement &j = at(p);
                cells.text(1, id(p));
                for (int m = 0; m < 3; ++m)
                    cells.integer(2 + m, j.convergenceWorse[std::size_t(m)]);
                cells.text(6, id(p));
                for (int m = 0; m < 3; ++m)
                    cells.integer(7 + m, j.variabilityWorse[std::size_t(m)]);
            });
    }

    xlsx::SheetRows methodCompare(const QString &sheetName, int reference, const std::array<QString, 3> &names,
                                  const std::array<QString, 3> &references, Flags flagsOf) const
    {
        const std::vector<Note> notes = {
            {5, 7, QStringLiteral("Information")},
            {6, 7, QStringLiteral("First column: Patient ID")},
            {7, 7, QStringLiteral("Second column: Reference value")},
            {7, 8, QStringLiteral("1 - worse than median or equal, 0 - better than median")},
            {8, 7, QStringLiteral("3, 4 column: Compared to second column")},
            {8, 8, QStringLiteral("1 - same, 0 - different")}};
        // Pointers let the header function carry the addresses of the arrays instead of copies of
        // their strings. They lead into the shared texts, which must therefore live until the rows
        // are written.
        const std::array<QString, 3> *namesOf = &names;
        const std::array<QString, 3> *referencesOf = &references;
        return patientSheet(
            sheetName.arg(reference + 1), 2, patients, notes,
            [namesOf, referencesOf, reference](int, xlsx::RowCells &cells) {
                cells.text(1, QStringLiteral("Patient ID"));
                cells.text(2, (*referencesOf)[std::size_t(reference)]);
                // The two methods that are not the reference take columns 3 and 4 in index order:
                // with reference 1, method 0 goes to 3 and method 2 to 4.
                for (int m = 0, column = 3; m < 3; ++m) {
                    if (m != reference)
                        cells.text(column++, (*namesOf)[std::size_t(m)]);
                }
                cells.text(5, QStringLiteral("% same as reference"));
            },
            [this, reference, flagsOf](int p, xlsx::RowCells &cells) {
                // The member pointer selects the convergence or the variability flags, so one row
                // function serves both groups.
                const std::array<quint8, 3> &f = at(p).*flagsOf;
                const quint8 own = f[std::size_t(reference)];
                cells.text(1, id(p));
                cells.integer(2, own);
                int same = 0;
                for (int m = 0, column = 3; m < 3; ++m) {
                    if (m == reference)
                        continue;
                    // Flags are compared as stored, so a 0 that stands for "not classified" or NaN
                    // matches any other 0.
                    const int equal = f[std::size_t(m)] == own ? 1 : 0;
                    same += equal;
                    cells.integer(column++, equal);
                }
                // Two methods are compared, so the share is 0, 0.5 or 1.
                cells.number(5, same * 0.5);
            });
    }

    xlsx::SheetRows methodAnova(const QString &sheetName, const std::array<QString, 3> &names, Flags flagsOf) const
    {
        const std::array<QString, 3> *namesOf = &names;
        return patientSheet(
            sheetName, 2, patients, {},
            [namesOf](int, xlsx::RowCells &cells) {
                // Three methods give six ordered pairs, again two columns and a blank. There is no
                // offset for a first column here: pair 0 takes columns 1 and 2, pair 5 takes 16
                // and 17.
                for (int reference = 0, pair = 0; reference < 3; ++reference) {
                    for (int m = 0; m < 3; ++m) {
                        if (m == reference)
                            continue;
                        cells.text(1 + 3 * pair, (*namesOf)[std::size_t(reference)]);
                        cells.text(2 + 3 * pair, (*namesOf)[std::size_t(m)]);
                        ++pair;
                    }
                }
            },
            [this, flagsOf](int p, xlsx::RowCells &cells) {
                const std::array<quint8, 3> &f = at(p).*flagsOf;
                // Must visit the pairs in the header's order: (0,1), (0,2), (1,0), (1,2), (2,0),
                // (2,1).
                for (int reference = 0, pair = 0; reference < 3; ++reference) {
                    for (int m = 0; m < 3; ++m) {
                        if (m == reference)
                            continue;
                        cells.integer(1 + 3 * pair, f[std::size_t(reference)]);
                        cells.integer(2 + 3 * pair, f[std::size_t(m)]);
                        ++pair;
                    }
                }
            });
    }

    xlsx::SheetRows ideal() const
    {
        return patientSheet(
            QStringLiteral("IdealCompare"), 2, patients, {},
            [this](int, xlsx::RowCells &cells) {
                cells.text(1, QStringLiteral("Patient ID"));
                cells.text(2, QStringLiteral("Ideal kvadrant"));
                for (int c = 0; c < kCombinations; ++c)
                    cells.text(c + 3, texts.names[std::size_t(c)]);
                cells.text(12, QStringLiteral("% same as reference"));
            },
            [this](int p, xlsx::RowCells &cells) {
                const qint32 wanted = records.at(p).idealKvadrant;
                // Only a real quadrant can match: "none" must not agree with a missing quadrant (0).
                const bool marked = wanted >= 1 && wanted <= 4;
                cells.text(1, id(p));
                // The wanted value is written as it stands, even when it is no quadrant, such as
                // the -1 that readPatients sets.
                cells.integer(2, wanted);
                int same = 0;
                for (int c = 0; c < kCombinations; ++c) {
                    const int equal = marked && at(p).quadrant[std::size_t(c)] == wanted ? 1 : 0;
                    same += equal;
                    cells.integer(c + 3, equal);
                }
                // No combination serves as the reference here, so all nine count: three matches
                // give a third. A patient without a wanted quadrant gets 0.
                cells.number(12, same / 9.0);
            });
    }

    // Held by reference, and the row functions capture this object's address. The object and all
    // three sources must stay alive and unchanged until the last row has been written.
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
    // Records and scores are matched by index alone, so unequal counts would pair patients with
    // missing scores.
    if (scores.size() != patients)
        return failWith(error, xlsx::mismatchMessage(fileName, patients, scores.size()));
    // The flag rows of "Convergence&Variability" start one row lower than the other sheets'.
    if (patients > OutputDocument::kMaxRows - 2)
        return failWith(error, xlsx::tooManyRowsMessage(fileName, patients, OutputDocument::kMaxRows - 2));

    // Named as the scores were computed: on years only for patients with visit dates.
    const bool perYear =
        timeAxisInForce(timeAxisFromSetting(CConfig::instance()->timeAxis()), records) == TimeAxis::Years;
    // The offset serves only as text in the names here; the scores were computed before this call.
    const Texts texts = makeTexts(QString::number(CConfig::instance()->offsetCount()), perYear);
    const std::vector<PatientJudgement> judgements = judge(scores, medianCenter);
    // Nothing reads the scores after judging. Clearing can keep the capacity, so squeeze() follows
    // to give up the memory before the long write begins.
    scores.clear();
    scores.squeeze();

    // Declared after the records, judgements and texts it refers to, and in the same scope as the
    // write, so that everything the row functions reach outlives them.
    const AnalysisSheets sheets(records, judgements, texts);
    return xlsx::writeStreamingWorkbook(fileName, sheets.all(), error, progress);
}
