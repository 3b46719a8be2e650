/*
 * Turns counts of written cells into whole percentages for a callback that may cancel, and builds
 * the translated messages for saves that fail. Construction reports 0, advance moves within the
 * writing share and finish reports 100; once the callback has answered false, later reports return
 * false without calling it again.
 */
#include "writersupport.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>

namespace xlsx {

// A total below 1 counts as 1, so that advance cannot divide by zero.
SaveProgress::SaveProgress(const ProgressCallback &callback, double totalCells, int writingShare)
    : m_callback(callback), m_total(std::max(totalCells, 1.0)), m_share(std::clamp(writingShare, 0, 100))
{
    report(0);
}

bool SaveProgress::report(int percent)
{
    if (m_cancelled)
        return false;
    // Repeats of a percentage are dropped: with 1000 cells and a share of 80, 12 cells give
    // int(0.96) = 0, already reported.
    if (!m_callback || percent == m_last)
        return true;
    m_last = percent;
    if (!m_callback(percent))
        m_cancelled = true;
    return !m_cancelled;
}

bool SaveProgress::advance(double cells)
{
    m_done = std::min(m_done + cells, m_total);
    return report(int(m_done / m_total * m_share));
}

bool SaveProgress::finish()
{
    return report(100);
}

QString cancelledMessage(const QString &fileName)
{
    return QCoreApplication::translate("Workbook", "Saving \"%1\" was cancelled; no file was written.")
        .arg(QDir::toNativeSeparators(fileName));
}

QString mismatchMessage(const QString &fileName, int records, int scores)
{
    return QCoreApplication::translate("Workbook",
                                       "Could not save \"%1\": there are %2 patients but %3 sets of results.")
        .arg(QDir::toNativeSeparators(fileName))
        .arg(records)
        .arg(scores);
}

QString tooManyRowsMessage(const QString &fileName, int patients, int maxPatients)
{
    return QCoreApplication::translate("Workbook",
                                       "Could not save \"%1\": a sheet holds at most %2 patients, and there are "
                                       "%3.")
        .arg(QDir::toNativeSeparators(fileName))
        .arg(maxPatients)
        .arg(patients);
}

} // namespace xlsx
