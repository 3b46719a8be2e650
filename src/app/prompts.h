#pragma once

#include <QString>
#include <QStringList>

class QDialog;
class QPrinter;
class QProgressDialog;
class QWidget;

// Every question the main window puts to the user goes through one Prompts object, so that the
// window's commands can be driven without a person (tests install their own answers). The base
// class answers with Qt's standard dialogs.
class Prompts
{
public:
    virtual ~Prompts();

    // The file dialogs open in folder. Empty when the user cancels.
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &folder,
                                 const QString &filter);
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &folder,
                                 const QString &filter);
    // Asks for one line of text; *text holds the proposal on entry and the answer on return.
    // False when the user cancels.
    virtual bool textLine(QWidget *parent, const QString &title, const QString &label,
                          QString *text);
    // An information box with the single button OK.
    virtual void information(QWidget *parent, const QString &title, const QString &text);
    // A question answered by one of the buttons answers: the first is the default, the last
    // what Escape or closing the box gives (Cancel), the ones between discard something.
    // Returns the index of the answer.
    virtual int question(QWidget *parent, const QString &title, const QString &text,
                         const QStringList &answers);
    // The program's About box; text may hold rich text.
    virtual void about(QWidget *parent, const QString &title, const QString &text);
    // Runs a dialog modally and returns its result.
    virtual int exec(QDialog *dialog);
    // Lets the user choose a printer and its settings for printer; false when the user cancels.
    virtual bool print(QWidget *parent, QPrinter *printer);
    // Moves a progress dialog to percent and lets it see its Cancel button; false when the user
    // asked to stop.
    virtual bool advance(QProgressDialog *dialog, int percent);

    // The prompts that main windows use from their construction on (the constructor may already
    // ask something). nullptr brings back the standard dialogs. The caller keeps ownership.
    static void install(Prompts *prompts);
    static Prompts *installed();
};
