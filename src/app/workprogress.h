#pragma once

#include "progress.h"

#include <QElapsedTimer>
#include <QProgressDialog>

class Prompts;
class QWidget;

// The wait cursor for as long as the object lives.
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// A modal progress dialog with a Cancel button for one long command. It appears only when the
// work lasts longer than about a second; shorter work shows nothing but the wait cursor. The
// dialog must be gone before the command shows a message box, so keep the object in a scope
// that ends first.
class WorkProgress
{
public:
    WorkProgress(QWidget *parent, Prompts *prompts, const QString &title, const QString &label);
    WorkProgress(const WorkProgress &) = delete;
    WorkProgress &operator=(const WorkProgress &) = delete;

    // Reports the whole command at percent (0 to 100); false once the user cancelled.
    bool report(int percent);
    // A callback for one step of the command: its 0 to 100 cover first to last of the whole.
    ProgressCallback step(int first, int last);
    bool cancelled() const { return m_cancelled; }

private:
    QProgressDialog m_dialog;
    Prompts *m_prompts;
    QElapsedTimer m_sinceAdvance;
    int m_percent = -1;
    bool m_cancelled = false;
};
