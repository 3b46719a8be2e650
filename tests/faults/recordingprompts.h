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

    QString openFileName(QWidget *, const QString &, const QString &) override
    {
        return openAnswers.isEmpty() ? QString() : openAnswers.dequeue();
    }
    QString saveFileName(QWidget *, const QString &, const QString &) override
    {
        return saveAnswers.isEmpty() ? QString() : saveAnswers.dequeue();
    }
    bool textLine(QWidget *, const QString &, const QString &, QString *) override { return true; }
    void information(QWidget *, const QString &title, const QString &text) override
    {
        boxes << title + QStringLiteral(": ") + text;
    }
    int exec(QDialog *) override { return QDialog::Rejected; }
    bool advance(QProgressDialog *, int) override { return true; }
};
