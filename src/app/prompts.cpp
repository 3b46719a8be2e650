#include "prompts.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>

namespace {
Prompts g_standardPrompts;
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
    if (accepted)
        *text = answer;
    return accepted;
}

void Prompts::information(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::information(parent, title, text);
}

void Prompts::about(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::about(parent, title, text);
}

int Prompts::exec(QDialog *dialog)
{
    return dialog->exec();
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
