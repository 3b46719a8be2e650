// The Help menu of the main window: the description of the methods and the About box.
#include "mainwindow.h"

#include "helpmarkdown.h"
#include "prompts.h"
#include "workbookfiles.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

// Shows the description of the methods and the About box, both based on methodsFiles, a list of
// candidate paths of which the first that is a regular file wins. The methods dialog is built on
// the first request that succeeds and kept in methodsDialog, so later requests bring the same one
// back. A failed request leaves that member unset, and the next one searches again. The About text
// is composed as HTML at each call and handed to prompts.
void MainWindow::showMethods()
{
    if (!methodsDialog) {
        QString fileName;
        for (const QString &candidate : methodsFiles) {
            if (QFileInfo(candidate).isFile()) {
                fileName = candidate;
                break;
            }
        }
        if (fileName.isEmpty()) {
            prompts->information(this, tr("Methods"),
                                 tr("The description of the methods was not found: %1")
                                     .arg(nativeNames(methodsFiles).join(QStringLiteral(", "))));
            return;
        }
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly)) {
            prompts->information(this, tr("Methods"),
                                 tr("The description of the methods could not be read from %1: %2")
                                     .arg(QDir::toNativeSeparators(fileName), file.errorString()));
            return;
        }

        auto *dialog = new QDialog(this);
        dialog->setWindowTitle(tr("Methods"));
        auto *layout = new QVBoxLayout(dialog);
        auto *browser = new QTextBrowser;
        browser->setOpenExternalLinks(true);
        // Relative links and images resolve against the file's own folder; setMarkdown gets a bare
        // string, which tells the browser nothing about where the text came from.
        browser->setSearchPaths({QFileInfo(fileName).absolutePath()});
        browser->setMarkdown(helpMarkdown(QString::fromUtf8(file.readAll())));
        layout->addWidget(browser);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
        // Close has the reject role, so rejected is the signal that arrives. Rejecting only hides
        // the dialog, which is what lets methodsDialog be shown again.
        connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
        layout->addWidget(buttons);
        // Nine tenths of the screen at most: 1366 x 768 available gives 900 x 691, as 768 * 9 / 10
        // is 691 in whole numbers.
        const QSize available = screen() ? screen()->availableSize() : QSize(1024, 768);
        dialog->resize(qMin(900, available.width() * 9 / 10),
                       qMin(800, available.height() * 9 / 10));
        methodsDialog = dialog;
    }
    methodsDialog->show();
    // show() does nothing for a dialog that is already open, perhaps behind other windows, so it
    // is raised and activated as well.
    methodsDialog->raise();
    methodsDialog->activateWindow();
}

void MainWindow::showAbout()
{
    QString methods = tr("%1 > %2 describes how every measure, centre and quadrant is computed.")
                          .arg(helpMenu->menuAction()->iconText(), methodsAction->iconText())
                          .toHtmlEscaped();
    // The same search as in showMethods, so the path named here is the file it would read now;
    // with no file found the sentence is left out.
    for (const QString &candidate : methodsFiles) {
        if (QFileInfo(candidate).isFile()) {
            methods += QLatin1Char(' ')
                + tr("The same text is in %1.")
                      .arg(QDir::toNativeSeparators(QFileInfo(candidate).absoluteFilePath()))
                      .toHtmlEscaped();
            break;
        }
    }
    const QString configFile =
        QDir::toNativeSeparators(QDir::current().absoluteFilePath(QStringLiteral("config.ini")));
    const QString paragraph = QStringLiteral("<p>%1</p>");
    // Each text is filled in and escaped before it enters its paragraph. A path with & or <
    // therefore shows as it is, and a %1 inside a path is not replaced, because arg runs once on
    // each paragraph template.
    const QString text =
        paragraph.arg(QStringLiteral("<b>%1</b> %2").arg(
            tr("Glycated Hemoglobin").toHtmlEscaped(),
            tr("version %1").arg(QStringLiteral(HBA1C_VERSION)).toHtmlEscaped()))
        + paragraph.arg(tr("Scores every patient's series of HbA1c values (mmol/mol) on three "
                           "convergence and three variability measures, compares each patient "
                           "with the population's median or average and places the patient in "
                           "one of four quadrants.")
                            .toHtmlEscaped())
        + paragraph.arg(tr("The settings are kept in config.ini in the working directory: %1")
                            .arg(configFile)
                            .toHtmlEscaped())
        + paragraph.arg(methods);
    prompts->about(this, tr("About Glycated Hemoglobin"), text);
}
