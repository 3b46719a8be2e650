#pragma once

#include "prompts.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QPrinter>
#include <QQueue>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <functional>
#include <optional>

// Answers the main window's questions from queues filled by the test and records what it was
// asked. An empty queue answers as a user who cancels.
class FakePrompts : public Prompts
{
public:
    struct Box
    {
        QWidget *parent;
        QString title;
        QString text;
        bool underWaitCursor;
    };
    struct Question
    {
        QWidget *parent;
        QString title;
        QString text;
        QStringList answers;
    };
    struct FileQuestion
    {
        QString caption;
        QString folder;
        QString filter;
    };

    QQueue<QString> openAnswers;
    QQueue<QString> saveAnswers;
    QQueue<std::optional<QString>> nameAnswers;
    // As a name answer: the user accepts the proposed text as it stands.
    static QString acceptProposal() { return QStringLiteral("\u0001accept the proposal"); }
    // Indexes into the answers of a question; an empty queue gives the last (Cancel).
    QQueue<int> questionAnswers;
    // Called when a question is put, before it is answered.
    std::function<void(const Question &)> onQuestion;
    // Runs in place of the dialog's event loop; returns the dialog's result.
    std::function<int(QDialog *)> dialogAnswer;
    // Called when a box is shown, before the command goes on.
    std::function<void(const Box &)> onInformation;
    // From this many progress reports on, the user has pressed Cancel (-1: never).
    int cancelAfterReports = -1;
    // Answers to the print dialog: a PDF file the printer writes to, or nothing for Cancel (as an
    // empty queue answers).
    QQueue<std::optional<QString>> printAnswers;
    // The printers the print dialog was shown: their page orientation and document name.
    struct PrintQuestion
    {
        QPageLayout::Orientation orientation;
        QString documentName;
    };
    QVector<PrintQuestion> printQuestions;

    QVector<Box> boxes;
    QVector<Box> abouts;
    QVector<Question> questions;
    QVector<FileQuestion> openQuestions;
    QVector<FileQuestion> saveQuestions;
    QStringList proposedNames;
    int progressReports = 0;
    int reportsUnderWaitCursor = 0;
    int dialogsRun = 0;

    QString openFileName(QWidget *, const QString &caption, const QString &folder,
                         const QString &filter) override
    {
        openQuestions.append({caption, folder, filter});
        return openAnswers.isEmpty() ? QString() : openAnswers.dequeue();
    }
    QString saveFileName(QWidget *, const QString &caption, const QString &folder,
                         const QString &filter) override
    {
        saveQuestions.append({caption, folder, filter});
        return saveAnswers.isEmpty() ? QString() : saveAnswers.dequeue();
    }
    bool textLine(QWidget *, const QString &, const QString &, QString *text) override
    {
        proposedNames.append(*text);
        const std::optional<QString> answer =
            nameAnswers.isEmpty() ? std::nullopt : nameAnswers.dequeue();
        if (answer && *answer != acceptProposal())
            *text = *answer;
        return answer.has_value();
    }
    void information(QWidget *parent, const QString &title, const QString &text) override
    {
        boxes.append({parent, title, text, waitCursorShown()});
        if (onInformation)
            onInformation(boxes.last());
    }
    int question(QWidget *parent, const QString &title, const QString &text,
                 const QStringList &answers) override
    {
        questions.append({parent, title, text, answers});
        if (onQuestion)
            onQuestion(questions.last());
        return questionAnswers.isEmpty() ? int(answers.size()) - 1 : questionAnswers.dequeue();
    }
    void about(QWidget *parent, const QString &title, const QString &text) override
    {
        abouts.append({parent, title, text, waitCursorShown()});
    }
    int exec(QDialog *dialog) override
    {
        ++dialogsRun;
        return dialogAnswer ? dialogAnswer(dialog) : int(QDialog::Rejected);
    }
    bool print(QWidget *, QPrinter *printer) override
    {
        printQuestions.append({printer->pageLayout().orientation(), printer->docName()});
        const std::optional<QString> answer =
            printAnswers.isEmpty() ? std::nullopt : printAnswers.dequeue();
        if (!answer)
            return false;
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(*answer);
        return true;
    }
    bool advance(QProgressDialog *, int) override
    {
        const bool cancelled = cancelAfterReports >= 0 && progressReports >= cancelAfterReports;
        ++progressReports;
        if (waitCursorShown())
            ++reportsUnderWaitCursor;
        return !cancelled;
    }

    static bool waitCursorShown()
    {
        const QCursor *cursor = QApplication::overrideCursor();
        return cursor && cursor->shape() == Qt::WaitCursor;
    }
};

// Installs a FakePrompts for the lifetime of the object.
class InstalledPrompts
{
public:
    InstalledPrompts() { Prompts::install(&fake); }
    ~InstalledPrompts() { Prompts::install(nullptr); }
    FakePrompts fake;
};
