/*
 * Puts each question to the user through a Qt dialog and keeps the process-wide pointer that
 * decides which Prompts object does the asking. Callers fetch that object with installed() and
 * call its virtual methods, so an installed subclass replaces the dialogs without any change in
 * the callers. Until install() is given an object, a static standard one answers.
 */
#include "prompts.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>

namespace {
// Has static lifetime, so installed() has something to return even when nothing was installed.
Prompts g_standardPrompts;
// Not owned: an object given to install() must stay alive until another one, or nullptr, takes its
// place.
Prompts *g_installed = nullptr;
}

Prompts::~Prompts() = default;

QString Prompts::openFileName(QWidget *parent, const QString &caption, const QString &folder,
                              const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString Prompts::saveFileName(QWidget *parent, const QString &caption, const QString &folder,
                              const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, folder, filter);
}

bool Prompts::textLine(QWidget *parent, const QString &title, const QString &label, QString *text)
{
    bool accepted = false;
    const QString answer =
        QInputDialog::getText(parent, title, label, QLineEdit::Normal, *text, &accepted);
    // After a cancel *text still holds the caller's proposal.
    if (accepted)
        *text = answer;
    return accepted;
}

void Prompts::information(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::information(parent, title, text);
}

int Prompts::question(QWidget *parent, const QString &title, const QString &text,
                      const QStringList &answers)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, parent);
    QList<QAbstractButton *> buttons;
    for (int i = 0; i < answers.size(); ++i) {
        // The role follows from the position: three answers get accept, destructive and reject.
        // The test for the first comes first, so a single answer is an accept button, although it
        // is also the last.
        const QMessageBox::ButtonRole role = i == 0 ? QMessageBox::AcceptRole
            : i == answers.size() - 1               ? QMessageBox::RejectRole
                                                    : QMessageBox::DestructiveRole;
        buttons.append(box.addButton(answers[i], role));
    }
    // first() and last() must not be called on an empty list.
    if (!buttons.isEmpty()) {
        box.setDefaultButton(qobject_cast<QPushButton *>(buttons.first()));
        box.setEscapeButton(buttons.last());
    }
    box.exec();
    // indexOf gives -1 when the clicked button is not one of ours or there is none; that counts as
    // the last answer. With no answers at all the result is -1.
    const int answer = int(buttons.indexOf(box.clickedButton()));
    return answer >= 0 ? answer : int(answers.size()) - 1;
}

void Prompts::about(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::about(parent, title, text);
}

int Prompts::exec(QDialog *dialog)
{
    return dialog->exec();
}

bool Prompts::print(QWidget *parent, QPrinter *printer)
{
    QPrintDialog dialog(printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool Prompts::advance(QProgressDialog *dialog, int percent)
{
    dialog->setValue(percent);
    // setValue lets events through only when the value changes; a step that stays on one
    // percent for long must still see a click on Cancel.
    if (dialog->isVisible())
        QCoreApplication::processEvents();
    return !dialog->wasCanceled();
}

void Prompts::install(Prompts *prompts)
{
    g_installed = prompts;
}

Prompts *Prompts::installed()
{
    return g_installed ? g_installed : &g_standardPrompts;
}
