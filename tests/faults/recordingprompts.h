#pragma once

// Answers the main window's questions from queues and writes down every box it shows, so that
// a test (or a child process of one) can drive the program's commands without a person.

#include "prompts.h"

#include <QDialog>
#include <QQueue>
#include <QString>
#include <QStringList>

class RecordingPrompts : public Prompts
{
public:
    QQueue<QString> openAnswers;
    QQueue<QString> saveAnswers;
    QStringList boxes; // "title: text"

    // The file questions in both forms, with and without a start folder, so that these
    // answers hold whichever the main window asks; the one that matches overrides.
    QString openFileName(QWidget *, const QString &, const QString &) { return nextOpen(); }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) { return nextOpen(); }
    QString saveFileName(QWidget *, const QString &, const QString &) { return nextSave(); }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) { return nextSave(); }
    bool textLine(QWidget *, const QString &, const QString &, QString *) { return true; }
    void information(QWidget *, const QString &title, const QString &text) { boxes << title + QStringLiteral(": ") + text; }
    int exec(QDialog *) { return QDialog::Rejected; }
    bool advance(QProgressDialog *, int) { return true; }

private:
    QString nextOpen() { return openAnswers.isEmpty() ? QString() : openAnswers.dequeue(); }
    QString nextSave() { return saveAnswers.isEmpty() ? QString() : saveAnswers.dequeue(); }
};
