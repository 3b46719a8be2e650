#include "workprogress.h"

#include "prompts.h"

#include <QApplication>

#include <algorithm>

namespace {
// How often a step that stays on one percent still lets the dialog see its Cancel button.
constexpr qint64 kAdvanceIntervalMs = 100;
constexpr int kShowAfterMs = 1000;
}

WaitCursor::WaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    QApplication::restoreOverrideCursor();
}

WorkProgress::WorkProgress(QWidget *parent, Prompts *prompts, const QString &title,
                           const QString &label)
    : m_dialog(parent), m_prompts(prompts)
{
    m_dialog.setWindowTitle(title);
    m_dialog.setWindowModality(Qt::WindowModal);
    m_dialog.setLabelText(label);
    m_dialog.setRange(0, 100);
    m_dialog.setMinimumDuration(kShowAfterMs);
    // Reaching 100 must not reset the dialog while the command still finishes its work.
    m_dialog.setAutoReset(false);
    m_dialog.setAutoClose(false);
    m_dialog.setValue(0);
    m_sinceAdvance.start();
}

bool WorkProgress::report(int percent)
{
    if (m_cancelled)
        return false;
    percent = std::clamp(percent, 0, 100);
    if (percent == m_percent && m_sinceAdvance.elapsed() < kAdvanceIntervalMs)
        return true;
    m_percent = percent;
    m_sinceAdvance.restart();
    m_cancelled = !m_prompts->advance(&m_dialog, percent);
    return !m_cancelled;
}

ProgressCallback WorkProgress::step(int first, int last)
{
    return [this, first, last](int percent) {
        const int clamped = std::clamp(percent, 0, 100);
        return report(first + (last - first) * clamped / 100);
    };
}
