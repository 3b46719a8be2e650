#pragma once

#include "outputdocument.h"
#include "progress.h"

#include <QString>

#include <vector>

namespace xlsx {

// Turns cells written into percentages for the progress callback. Writing the cells takes
// writingShare percent; the rest belongs to packing the file, which reports nothing on its way.
class SaveProgress
{
public:
    SaveProgress(const ProgressCallback &callback, double totalCells, int writingShare);

    // False once the callback has asked to stop.
    bool advance(double cells);
    bool finish();
    bool cancelled() const { return m_cancelled; }

private:
    bool report(int percent);

    const ProgressCallback &m_callback;
    double m_total;
    double m_done = 0;
    int m_share;
    int m_last = -1;
    bool m_cancelled = false;
};

// A fixed text that sits in the given cell of a sheet whose rows otherwise hold one patient each.
struct Note
{
    int row;
    int column;
    const char *text;
};

// Writes a sheet's rows from firstRow down: patient p (0 to count - 1) in row firstRow + p through
// writePatient(row, p), and every note in its row, also where the notes lie below the last patient.
// Notes must be sorted by row. Stops early when the document fails or the progress is cancelled.
template <typename WritePatient>
bool writePatientRows(OutputDocument &document, SaveProgress &progress, int firstRow, int count,
                      double cellsPerPatient, const std::vector<Note> &notes, WritePatient writePatient)
{
    std::size_t next = 0;
    const int lastNoteRow = notes.empty() ? 0 : notes.back().row;
    for (int row = firstRow; row < firstRow + count || row <= lastNoteRow; ++row) {
        const int patient = row - firstRow;
        if (patient < count)
            writePatient(row, patient);
        while (next < notes.size() && notes[next].row < row)
            ++next;
        for (; next < notes.size() && notes[next].row == row; ++next)
            document.write(row, notes[next].column, QString::fromUtf8(notes[next].text));
        if (document.hasFailed())
            return false;
        if (patient < count && !progress.advance(cellsPerPatient))
            return false;
    }
    return true;
}

// Messages shared by the two workbook writers.
QString cancelledMessage(const QString &fileName);
QString mismatchMessage(const QString &fileName, int records, int scores);
QString tooManyRowsMessage(const QString &fileName, int patients, int maxPatients);

} // namespace xlsx
