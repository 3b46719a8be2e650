// The bare writer that the two output workbooks are measured against: libxlsxwriter in
// constant-memory mode writing the same sheets with the same number of cells of the same kinds
// (texts and numbers, sheet by sheet) as the program's writers do for the same cohort, and nothing
// else: no scoring, no checks, no temporary file and rename.
//
// Usage: hba1c-bench-write-reference analysis|results OUT.xlsx N [--seed S] [--offset K]
//
// The cohort is regenerated from its seed, so IDs and series are those of bench/cache/cohort-N.xlsx.
// Where a series is too short for a method the program leaves the cell empty; the same cells are
// left empty here, so the counts match. The numbers in the analysis sheets (quadrants, flags) are
// drawn at random: they are one digit each whatever they say, and the comparisons and fractions
// are worked out from them as the program does, so their texts have the same lengths too.

#include "cohort.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Turns a mode, a patient count, a seed and an offset into one workbook, with main choosing
// between writeAnalysis and writeResults. Both take IDs and series lengths from shapeOf, ask
// validFor which methods have a number, and pass their cells to one Writer, which sends them to
// the sheet added last. In constant-memory mode a row is finished once a later one is begun, so
// cells go down each sheet in row order and patientRows merges side notes into the rows they
// share. Failed cell writes are only counted until close(), which must come last: it saves the
// workbook and gives the exit status.
struct Note
{
    int row;
    int column;
    const char *text;
};

// Owns the workbook from the constructor to close(). There is no destructor to save it, so a
// function that has written sheets must end in close().
class Writer
{
public:
    explicit Writer(const std::string &fileName)
    {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        // Zip64 lets the package and its parts grow past the 4 GB limit of the plain zip format.
        options.use_zip64 = LXW_TRUE;
        m_workbook = workbook_new_opt(fileName.c_str(), &options);
    }

    bool isOpen() const { return m_workbook != nullptr; }
    lxw_workbook *workbook() const { return m_workbook; }
    lxw_worksheet *current() const { return m_sheet; }

    // Makes the new sheet the target of text() and number() from here on. There is no way back to
    // an earlier sheet, so each must be complete before the next is added.
    void addSheet(const std::string &name) { m_sheet = workbook_add_worksheet(m_workbook, name.c_str()); }

    // Rows and columns count from 1, as in the program's own layer.
    void text(int row, int column, const std::string &value)
    {
        // The library counts from 0, so cell (1, 1) goes out as (0, 0), which is A1. Row 0 would
        // wrap round to a huge unsigned row, which the library refuses and note() counts.
        note(worksheet_write_string(m_sheet, lxw_row_t(row - 1), lxw_col_t(column - 1), value.c_str(), nullptr));
    }
    void number(int row, int column, double value)
    {
        note(worksheet_write_number(m_sheet, lxw_row_t(row - 1), lxw_col_t(column - 1), value, nullptr));
    }

    // Patient rows from firstRow down, with the notes written in their rows (also below the last
    // patient), as constant-memory mode requires.
    template <typename WritePatient>
    void patientRows(int firstRow, int count, const std::vector<Note> &notes, WritePatient writePatient)
    {
        // The notes must be sorted by row, because next only moves forward and lastNoteRow is
        // taken from the last one.
        std::size_t next = 0;
        const int lastNoteRow = notes.empty() ? 0 : notes.back().row;
        // Runs until both the patients and the notes are used up. Three patients from row 2 fill
        // rows 2 to 4, and a last note in row 6 carries the loop on through rows 5 and 6. The
        // callback may write only to the row it is given: earlier rows are already gone, and
        // touching a later one would close this row before its notes.
        for (int row = firstRow; row < firstRow + count || row <= lastNoteRow; ++row) {
            if (row - firstRow < count)
                writePatient(row, row - firstRow);
            // Passes over notes that lie above firstRow. The loop below matches equal rows only,
            // so one such note would otherwise hold up all that follow it.
            while (next < notes.size() && notes[next].row < row)
                ++next;
            // Several notes can share a row, as the two in row 7 of compareNotes do, so this takes
            // them all before moving on.
            for (; next < notes.size() && notes[next].row == row; ++next)
                text(row, notes[next].column, notes[next].text);
        }
    }

    int close()
    {
        // The library assembles the xlsx file here, so a path that cannot be written is reported
        // at this point. It also frees the workbook whether or not saving worked, hence the
        // pointer is cleared at once and never used again.
        const lxw_error closed = workbook_close(m_workbook);
        m_workbook = nullptr;
        if (closed != LXW_NO_ERROR) {
            std::fprintf(stderr, "hba1c-bench-write-reference: saving: %s\n", lxw_strerror(closed));
            return 1;
        }
        // The file has been saved by now, but with cells lacking it no longer holds the intended
        // number of cells, so the run still ends with status 1.
        if (m_failures) {
            std::fprintf(stderr, "hba1c-bench-write-reference: %llu cell writes failed\n", m_failures);
            return 1;
        }
        return 0;
    }

private:
    // Counts instead of stopping, so that a run with many refused cells prints one line at the end
    // and the write calls need no checks of their own.
    void note(lxw_error error)
    {
        if (error != LXW_NO_ERROR)
            ++m_failures;
    }

    lxw_workbook *m_workbook = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    unsigned long long m_failures = 0;
};

// Which methods give a number for a series of n values: the program's scoring gives NaN to the
// convergence methods and the interquartile range below two values, to the offset deviation when
// fewer than two values remain after the offset, and to everything for an empty series.
struct Valid
{
    // Indexed in the order of the name tables: median difference, linear regression, exponential
    // fit.
    std::array<bool, 3> convergence;
    // Likewise standard deviation, difference deviation with offset, interquartile range.
    std::array<bool, 3> variability;
};

Valid validFor(std::size_t n, unsigned offset)
{
    // An offset that is not smaller than the series counts as none. With offset 3, a series of 3
    // values skips nothing and needs 2, so it is valid; one of 4 skips 3 and needs 5, so it is
    // not; one of 5 is valid again.
    const std::size_t skip = offset < n ? offset : 0;
    return {{n >= 2, n >= 2, n >= 2}, {n >= 1, n >= skip + 2, n >= 2}};
}

// Two parallel lists indexed by patient number. The values themselves are not kept, which holds
// memory to an ID and one byte per patient.
struct Cohort
{
    std::vector<std::string> ids;
    std::vector<unsigned char> lengths;
};

// Patient p depends on the seed and p alone, which lets writeResults generate the same patient
// again later and rely on the length recorded here.
Cohort shapeOf(std::uint64_t seed, int patients)
{
    Cohort result;
    result.ids.reserve(std::size_t(patients));
    result.lengths.reserve(std::size_t(patients));
    cohort::Patient patient;
    for (int p = 0; p < patients; ++p) {
        cohort::makePatient(seed, std::uint64_t(p), &patient);
        result.ids.push_back(patient.id);
        // One byte limits a series to 255 values; a longer one would wrap and give wrong lengths
        // to validFor and the chart ranges.
        result.lengths.push_back(static_cast<unsigned char>(patient.values.size()));
    }
    return result;
}

// Draws all quadrants and flags first and then writes the sheets one after another, because the
// same numbers are used again on several sheets and must agree between them.
int writeAnalysis(const std::string &fileName, int patients, std::uint64_t seed, unsigned offset)
{
    const Cohort shape = shapeOf(seed, patients);
    const std::string offsetText = std::to_string(offset);
    // Combination c pairs convergence method c / 3 with variability method c % 3, so 5 is linear
    // regression with the interquartile range. The quadrant table uses the same numbering, so the
    // order here cannot change alone.
    const std::string names[9] = {
        "Median difference + Standard Deviation",
        "Median difference + Difference standard Deviation + offset " + offsetText,
        "Median difference + Interquartile range",
        "Simple linear regression + Standard Deviation",
        "Simple linear regression + Difference standard Deviation + offset " + offsetText,
        "Simple linear regression + Interquartile range",
        "C*e^(k*x) + Standard Deviation",
        "C*e^(k*x) + Difference standard Deviation + offset " + offsetText,
        "C*e^(k*x) + Interquartile range",
    };
    const std::string convergenceNames[3] = {"Median difference", "Simple linear regression", "C*e^(k*x)"};
    const std::string variabilityNames[3] = {"Standard deviation", "Difference standard deviation offset " + offsetText,
                                             "Interquartile range"};

    // Quadrant table (0 where a method has no number) and worse flags, drawn at random.
    std::vector<unsigned char> quadrant(std::size_t(patients) * 9);
    // Six flags per patient: 0 to 2 for the convergence methods, 3 to 5 for the variability
    // methods.
    std::vector<unsigned char> flags(std::size_t(patients) * 6);
    cohort::Random random(seed ^ 0x5DEECE66DULL);
    for (int p = 0; p < patients; ++p) {
        const Valid valid = validFor(shape.lengths[std::size_t(p)], offset);
        for (int c = 0; c < 9; ++c) {
            // A combination needs both of its methods. For 4 values and offset 3 the difference
            // deviation is missing, so combinations 1, 4 and 7 get 0 and the others a quadrant
            // from 1 to 4.
            const bool has = valid.convergence[std::size_t(c / 3)] && valid.variability[std::size_t(c % 3)];
            quadrant[std::size_t(p) * 9 + std::size_t(c)] = has ? static_cast<unsigned char>(1 + random.next() % 4) : 0;
        }
        for (int j = 0; j < 3; ++j) {
            // Here 0 stands both for "better" and for a method without a number. The flag sheets
            // write it either way, so short series leave no gaps there.
            flags[std::size_t(p) * 6 + std::size_t(j)] = valid.convergence[std::size_t(j)] ? random.next() % 2 : 0;
            flags[std::size_t(p) * 6 + 3 + std::size_t(j)] = valid.variability[std::size_t(j)] ? random.next() % 2 : 0;
        }
    }
    const auto q = [&](int p, int c) { return quadrant[std::size_t(p) * 9 + std::size_t(c)]; };
    // The return type is spelled out because a deduced one would copy the string for each row.
    const auto id = [&](int p) -> const std::string & { return shape.ids[std::size_t(p)]; };

    Writer out(fileName);
    if (!out.isOpen()) {
        std::fprintf(stderr, "hba1c-bench-write-reference: cannot create %s\n", fileName.c_str());
        return 1;
    }

    out.addSheet("Median");
    out.text(1, 1, "Patient ID");
    for (int c = 0; c < 9; ++c)
        out.text(1, c + 2, names[c]);
    out.patientRows(2, patients, {{5, 12, "Information"}, {6, 12, "Numbers in columns 2 and higher = kvadrants"}},
                    [&](int row, int p) {
                        out.text(row, 1, id(p));
                        // Only this sheet leaves out a missing quadrant. The comparison sheets
                        // below write it as the number 0.
                        for (int c = 0; c < 9; ++c) {
                            if (q(p, c))
                                out.number(row, c + 2, q(p, c));
                        }
                    });

    const std::vector<Note> compareNotes = {
        {5, 13, "Information"},
        {6, 13, "First column: Patient ID"},
        {7, 13, "Second column: Reference value"},
        {7, 14, "Number in second column = kvadrants"},
        {8, 13, "Rest columns except last = compared to reference"},
        {8, 14, "1 - same, 0 - different"},
    };
    // One sheet per reference combination r. The column counter moves only for the other eight, so
    // they fill columns 3 to 10 without a gap and the share always lands in column 11.
    for (int r = 0; r < 9; ++r) {
        out.addSheet("Compare " + std::to_string(r + 1));
        out.text(1, 1, "Patient ID/Methods");
        out.text(1, 2, "Reference: " + names[r]);
        for (int c = 0, column = 3; c < 9; ++c) {
            if (c == r)
                continue;
            // Combination 5 is headed here without the space before the plus sign, while the
            // reference heading takes names[5] with it.
            out.text(1, column++, c == 5 ? std::string("Simple linear regression+ Interquartile range") : names[c]);
        }
        out.text(1, 11, "% same as reference");
        out.patientRows(2, patients, compareNotes, [&](int row, int p) {
            out.text(row, 1, id(p));
            out.number(row, 2, q(p, r));
            int same = 0;
            for (int c = 0, column = 3; c < 9; ++c) {
                if (c == r)
                    continue;
                // Two missing quadrants count as equal, both being 0. For 4 values, offset 3 and
                // reference 1, combinations 4 and 7 match and the other six do not, so the share
                // is 2 / 8 = 0.25.
                const int equal = q(p, c) == q(p, r) ? 1 : 0;
                same += equal;
                out.number(row, column++, equal);
            }
            out.number(row, 11, same / 8.0);
        });
    }

    out.addSheet("AnovaMedian");
    // All ordered pairs of different combinations, 9 * 8 = 72, each in two columns followed by an
    // empty one. Column 1 stays empty too. Reference 1 against 0 is pair 8, in columns 26 and 27;
    // the last pair ends in column 216.
    for (int r = 0, j = 0; r < 9; ++r) {
        for (int c = 0; c < 9; ++c) {
            if (c == r)
                continue;
            out.text(1, 2 + 3 * j, names[r]);
            out.text(1, 3 + 3 * j, names[c]);
            ++j;
        }
    }
    out.patientRows(2, patients, {}, [&](int row, int p) {
        // Must walk the pairs exactly as the heading loop does, since j alone ties a number to its
        // heading.
        for (int r = 0, j = 0; r < 9; ++r) {
            for (int c = 0; c < 9; ++c) {
                if (c == r)
                    continue;
                out.number(row, 2 + 3 * j, q(p, r));
                out.number(row, 3 + 3 * j, q(p, c));
                ++j;
            }
        }
    });

    const auto flag = [&](int p, int kind, int method) { return flags[std::size_t(p) * 6 + std::size_t(3 * kind + method)]; };
    out.addSheet("Convergence&Variability");
    out.text(1, 1, "Convergence");
    out.text(1, 6, "Variability");
    // The second heading row is passed off as index 0, hence patients + 1. Patient p therefore
    // sits in row p + 3 here, one lower than on the other sheets.
    out.patientRows(2, patients + 1, {{5, 11, "Information"}, {6, 11, "1 - worse than median, 0 better than median"}},
                    [&](int row, int index) {
                        if (index == 0) {
                            out.text(row, 1, "Patient ID");
                            for (int j = 0; j < 3; ++j)
                                out.text(row, 2 + j, convergenceNames[j]);
                            out.text(row, 6, "Patient ID");
                            for (int j = 0; j < 3; ++j)
                                out.text(row, 7 + j, variabilityNames[j]);
                            return;
                        }
                        const int p = index - 1;
                        out.text(row, 1, id(p));
                        for (int j = 0; j < 3; ++j)
                            out.number(row, 2 + j, flag(p, 0, j));
                        out.text(row, 6, id(p));
                        for (int j = 0; j < 3; ++j)
                            out.number(row, 7 + j, flag(p, 1, j));
                    });

    const std::vector<Note> kindNotes = {
        {5, 7, "Information"},
        {6, 7, "First column: Patient ID"},
        {7, 7, "Second column: Reference value"},
        {7, 8, "1 - worse than median or equal, 0 - better than median"},
        {8, 7, "3, 4 column: Compared to second column"},
        {8, 8, "1 - same, 0 - different"},
    };
    for (int kind = 0; kind < 2; ++kind) {
        // Points at the first of three names, so the loops below serve both kinds; kind also
        // selects the matching half of the flags.
        const std::string *methodNames = kind == 0 ? convergenceNames : variabilityNames;
        for (int r = 0; r < 3; ++r) {
            out.addSheet((kind == 0 ? "Covergence compare " : "Variability compare ") + std::to_string(r + 1));
            out.text(1, 1, "Patient ID");
            out.text(1, 2, "Reference: " + methodNames[r]);
            for (int c = 0, column = 3; c < 3; ++c) {
                if (c != r)
                    out.text(1, column++, methodNames[c]);
            }
            out.text(1, 5, "% same as reference");
            out.patientRows(2, patients, kindNotes, [&](int row, int p) {
                out.text(row, 1, id(p));
                out.number(row, 2, flag(p, kind, r));
                int same = 0;
                for (int c = 0, column = 3; c < 3; ++c) {
                    if (c == r)
                        continue;
                    const int equal = flag(p, kind, c) == flag(p, kind, r) ? 1 : 0;
                    same += equal;
                    out.number(row, column++, equal);
                }
                // There are two other methods, so each match is worth a half and the share is 0,
                // 0.5 or 1.
                out.number(row, 5, same * 0.5);
            });
        }
        out.addSheet(kind == 0 ? "ConvAnova" : "VarAnova");
        // Laid out like AnovaMedian but starting in column 1: 3 * 2 = 6 pairs, the last in columns
        // 16 and 17.
        for (int r = 0, j = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                if (c == r)
                    continue;
                out.text(1, 1 + 3 * j, methodNames[r]);
                out.text(1, 2 + 3 * j, methodNames[c]);
                ++j;
            }
        }
        out.patientRows(2, patients, {}, [&](int row, int p) {
            for (int r = 0, j = 0; r < 3; ++r) {
                for (int c = 0; c < 3; ++c) {
                    if (c == r)
                        continue;
                    out.number(row, 1 + 3 * j, flag(p, kind, r));
                    out.number(row, 2 + 3 * j, flag(p, kind, c));
                    ++j;
                }
            }
        });
    }

    // Nobody has an ideal quadrant in a batch run without --ideal: -1, nine zeros and 0.
    out.addSheet("IdealCompare");
    out.text(1, 1, "Patient ID");
    out.text(1, 2, "Ideal kvadrant");
    for (int c = 0; c < 9; ++c)
        out.text(1, c + 3, names[c]);
    out.text(1, 12, "% same as reference");
    out.patientRows(2, patients, {}, [&](int row, int p) {
        out.text(row, 1, id(p));
        out.number(row, 2, -1);
        for (int c = 0; c < 9; ++c)
            out.number(row, c + 3, 0);
        out.number(row, 12, 0.0);
    });

    return out.close();
}

// Writes the series, then the method values turned on their side, then a chart that refers to the
// "Data" sheet by name and position, so a change to that sheet's layout must be carried over to
// the chart ranges.
int writeResults(const std::string &fileName, int patients, std::uint64_t seed, unsigned offset)
{
    Writer out(fileName);
    if (!out.isOpen()) {
        std::fprintf(stderr, "hba1c-bench-write-reference: cannot create %s\n", fileName.c_str());
        return 1;
    }

    const Cohort shape = shapeOf(seed, patients);
    int longest = 0;
    for (unsigned char n : shape.lengths)
        longest = std::max(longest, int(n));

    out.addSheet("Data");
    // Numbers the measurements 1, 2, ... up to the longest series; for 24 values these are columns
    // 2 to 25. The chart uses this row as its x values.
    for (int column = 2; column <= longest + 1; ++column)
        out.number(1, column, column - 1);
    cohort::Patient patient;
    out.patientRows(2, patients, {}, [&](int row, int p) {
        // Generates the patient afresh into one reused object, so only a single series is in
        // memory at a time.
        cohort::makePatient(seed, std::uint64_t(p), &patient);
        out.text(row, 1, patient.id);
        for (std::size_t i = 0; i < patient.values.size(); ++i)
            out.number(row, int(i) + 2, patient.values[i]);
    });

    // Method values of the lengths the program writes: the median difference and the quartiles
    // are multiples of 0.05 of values given to 0.1, the fitted and averaged measures full doubles.
    const auto methodValue = [&](int p, int method) {
        // The seed depends on the cell alone, so a value does not change with the order in which
        // cells are visited. As method is below 6, p * 6 + method differs for each cell, and
        // multiplying by an odd number modulo 2^64 keeps the results distinct.
        cohort::Random random(seed ^ (std::uint64_t(p) * 6 + std::uint64_t(method)) * 0x9FB21C651E98DF25ULL);
        const double u = random.uniform();
        switch (method) {
        // For example, u = 0.75 gives 0.25 * 80 = 20 steps of 0.05, which is 1.
        case 0: return std::round((u - 0.5) * 80.0) * 0.05;
        case 5: return std::round(u * 400.0) * 0.05;
        case 2: return (u - 0.5) * 0.08;
        default: return (u - 0.2) * 5.0;
        }
    };
    // The first three are convergence methods and the last three variability methods, which the
    // method < 3 test below depends on.
    const std::string labels[6] = {
        "Median difference",  "Linear least squares", "C*e^(k*x)", "Standard deviation",
        "Standard deviation difference offset" + std::to_string(offset), "Interquartile range",
    };
    // Patients run across the sheet; past the columns of one sheet they go on in
    // "Method result 2", ... as the program does.
    constexpr int kPerSheet = 16383;
    // Division rounded up: a sheet has 16384 columns and the first holds the labels. So 16383
    // patients need one sheet and 16384 need two.
    const int sheets = std::max(1, (patients + kPerSheet - 1) / kPerSheet);
    for (int part = 0; part < sheets; ++part) {
        const int first = part * kPerSheet;
        const int last = std::min(patients, first + kPerSheet);
        out.addSheet(part == 0 ? std::string("Method result") : "Method result " + std::to_string(part + 1));
        for (int p = first; p < last; ++p)
            out.text(1, p - first + 2, shape.ids[std::size_t(p)]);
        // Methods are the outer loop because each is a row. With patients outside, the second
        // patient would return to rows that constant-memory mode has already closed.
        for (int method = 0; method < 6; ++method) {
            out.text(method + 2, 1, labels[method]);
            for (int p = first; p < last; ++p) {
                const Valid valid = validFor(shape.lengths[std::size_t(p)], offset);
                const bool has = method < 3 ? valid.convergence[std::size_t(method)]
                                            : valid.variability[std::size_t(method - 3)];
                if (has)
                    out.number(method + 2, p - first + 2, methodValue(p, method));
            }
        }
    }

    out.addSheet("Graph");
    lxw_chart *chart = workbook_add_chart(out.workbook(), LXW_CHART_SCATTER);
    int series = 0;
    // Excel allows 255 series in a chart. Patients without values are passed over and do not use
    // up that number.
    for (int p = 0; p < patients && series < 255; ++p) {
        const int n = shape.lengths[std::size_t(p)];
        if (n == 0)
            continue;
        lxw_chart_series *s = chart_add_series(chart, nullptr, nullptr);
        // These calls take rows and columns from 0: row 0, columns 1 to n, are the measurement
        // numbers in the heading of "Data".
        chart_series_set_categories(s, "Data", 0, 1, 0, lxw_col_t(n));
        // Patient p is in row p + 2 of "Data" counted from 1, which is p + 1 here.
        chart_series_set_values(s, "Data", lxw_row_t(p + 1), 1, lxw_row_t(p + 1), lxw_col_t(n));
        ++series;
    }
    lxw_chart_options options{};
    // The scales are relative to the library's default chart of 480 by 288 pixels, giving 1400 by
    // 500.
    options.x_scale = 1400.0 / 480.0;
    options.y_scale = 500.0 / 288.0;
    // Needs "Graph" to be the sheet added last, as current() returns that one. The chart's corner
    // is at B2.
    worksheet_insert_chart_opt(out.current(), 1, 1, chart, &options);

    return out.close();
}

// Status 2 marks wrong arguments, apart from the 1 that a failed write returns.
int usage()
{
    std::fprintf(stderr, "usage: hba1c-bench-write-reference analysis|results OUT.xlsx N [--seed S] [--offset K]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4)
        return usage();
    const std::string mode = argv[1];
    const std::string fileName = argv[2];
    char *end = nullptr;
    const long patients = std::strtol(argv[3], &end, 10);
    // Refuses trailing characters such as "100x"; an empty argument parses as 0 and is refused as
    // well. The upper limit is Excel's 1048576 rows less one heading row.
    if (*end != '\0' || patients <= 0 || patients > 1048575)
        return usage();
    std::uint64_t seed = cohort::kDefaultSeed;
    unsigned offset = 3;
    for (int i = 4; i < argc; ++i) {
        // An option given last without its value fails the i + 1 test and ends in usage().
        if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc)
            seed = std::strtoull(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "--offset") == 0 && i + 1 < argc)
            offset = unsigned(std::strtoul(argv[++i], nullptr, 10));
        else
            return usage();
    }
    if (mode == "analysis")
        return writeAnalysis(fileName, int(patients), seed, offset);
    if (mode == "results")
        return writeResults(fileName, int(patients), seed, offset);
    return usage();
}
