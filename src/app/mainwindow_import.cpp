// File > Import laboratory export: the import dialog, the full read with progress and Cancel,
// the report of what was left out; the patients then open as a workbook's do.
#include "mainwindow.h"
#include "recentfiles.h"

#include "detection.h"
#include "importdialog.h"
#include "importer.h"
#include "importreportdialog.h"
#include "longworkbook.h"
#include "prompts.h"
#include "workprogress.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

namespace {

// Takes a laboratory export from the file dialog to an open set of patients. importLabExport
// settles unsaved marks and asks for a name; importExport checks the file, tells a workbook from
// text by its first bytes, lets the user confirm the detected layout, reads the lines and passes
// the records to openWorkbook. The options dialog lives outside the loop, so a read without
// measurements or a step back from the report returns to it with the choices still made. A loaded
// workbook is shared by the preview and every attempt, while text is imported by file name each
// time.
QString shown(const QString &fileName) { return QDir::toNativeSeparators(fileName); }

} // namespace

// The recent files menu must exist already, because the new action is inserted in front of it.
void MainWindow::createImportAction()
{
    importExportAction = new QAction(tr("Import &laboratory export..."), this);
    importExportAction->setStatusTip(tr("Read a laboratory's export of one HbA1c measurement per line (CSV or a "
                                        "workbook), with dates and units"));
    connect(importExportAction, &QAction::triggered, this, &MainWindow::importLabExport);
    // Beside the other imports, after the commands that keep their places.
    fileMenu->insertAction(recentFiles->menu()->menuAction(), importExportAction);
}

void MainWindow::importLabExport()
{
    // Asked before a file is chosen, so that cancelling here, or an export of the marks that
    // fails, leaves the open patients as they are.
    if (!keepMarks())
        return;
    const QString fileName =
        prompts->openFileName(this, tr("Import laboratory export"), lastFolder,
                              tr("Laboratory export (*.csv *.tsv *.txt *.xlsx)") + QStringLiteral(";;")
                                  + tr("All files (*)"));
    if (fileName.isEmpty())
        return;
    importExport(fileName);
}

// Returns what openWorkbook returns, and false after a refusal or a cancel. It does not ask about
// unsaved marks itself: a caller has to call keepMarks first, as importLabExport does.
bool MainWindow::importExport(const QString &fileName)
{
    rememberFolder(fileName);
    const QString title = tr("Import laboratory export");
    // Returns false so that a check can report and leave in one statement.
    const auto refuse = [&](const QString &text) {
        prompts->information(this, title, text);
        return false;
    };

    const QFileInfo info(fileName);
    if (!info.exists())
        return refuse(tr("Cannot import %1: the file does not exist.").arg(shown(fileName)));
    if (info.isDir())
        return refuse(tr("Cannot import %1: it is a folder, not a file.").arg(shown(fileName)));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(tr("Cannot import %1: %2").arg(shown(fileName), file.errorString()));
    // Only a sample is read here. When the file goes on after it, complete is false and the last
    // line of head may be cut off in the middle, so the detection and the dialog are told.
    const QByteArray head = file.read(labexport::kSampleBytes);
    const bool complete = file.atEnd();
    file.close();
    if (head.isEmpty())
        return refuse(tr("%1 is empty: it holds no lines to import.").arg(shown(fileName)));

    // A workbook is loaded once, with its date cells, for the preview and the import alike.
    std::shared_ptr<xlsx::Document> document;
    std::unique_ptr<ImportDialog> dialog;
    // These four bytes open a ZIP archive, which is what an .xlsx file is. The content decides and
    // not the suffix, so a workbook renamed to .csv is still read as a workbook.
    if (head.startsWith("PK\x03\x04")) {
        QString error;
        bool cancelled = false;
        {
            // The inner block ends the wait cursor and the progress before an error message or the
            // dialog appears.
            WaitCursor waitCursor;
            WorkProgress progress(this, prompts, title, tr("Reading %1").arg(shown(fileName)));
            document = openExportWorkbook(fileName, progress.step(0, 100), &error, &cancelled);
        }
        // After a cancel nothing is said, since the user asked for it; any other failure shows its
        // error.
        if (!document)
            return cancelled ? false : refuse(error);
        WorkbookLines lines(document);
        const QVector<labexport::SampleLine> sample = labexport::readSample(lines, labexport::kSampleLines);
        labexport::ImportOptions detected;
        // Workbooks count days from 1900 or from 1904, and the same day number means dates 1462
        // days apart. The flag is set before detectLayout, which receives these options.
        detected.date1904 = document->uses1904Dates();
        QStringList notes;
        labexport::detectLayout(sample, false, &detected, &notes);
        dialog = std::make_unique<ImportDialog>(fileName, document->sheetName(), sample, detected, notes, this);
    } else {
        dialog = std::make_unique<ImportDialog>(fileName, head, complete, labexport::detectText(head, complete), this);
    }

    // Each pass is one attempt: continue goes back to the dialog, and every other way out returns.
    for (;;) {
        if (prompts->exec(dialog.get()) != QDialog::Accepted || !dialog->canImport())
            return false;
        const labexport::ImportOptions options = dialog->options();
        labexport::ImportResult result;
        {
            WaitCursor waitCursor;
            WorkProgress progress(this, prompts, title, tr("Importing %1").arg(shown(fileName)));
            if (document) {
                WorkbookLines lines(document);
                result = labexport::importLines(lines, options, progress.step(0, 100));
            } else {
                result = labexport::importTextFile(fileName, options, progress.step(0, 100));
            }
        }
        if (result.cancelled)
            return false;
        if (!result.ok)
            return refuse(tr("Cannot import %1: %2").arg(shown(fileName), result.error));
        // A readable file without one usable line is not refused: other choices of columns or
        // units may still find measurements, so the dialog comes back. With leftOut at 0 there
        // were no lines to judge; otherwise the first three reasons are given.
        if (result.records.isEmpty()) {
            prompts->information(this, title,
                                 result.report.leftOut == 0
                                     ? tr("%1 holds no measurements after the column names.").arg(shown(fileName))
                                     : tr("No line of %1 reads as an HbA1c measurement with these choices: %2")
                                           .arg(shown(fileName), result.report.firstReasons(3)));
            continue;
        }
        // The report comes up only when it has lines or invalid bytes to tell of; otherwise the
        // patients open at once.
        if (!result.report.lines.isEmpty() || result.report.invalidBytes > 0) {
            ImportReportDialog report(fileName, result, bool(document), options.sameDay, prompts, lastFolder, this);
            const int answer = prompts->exec(&report);
            if (answer == ImportReportDialog::Back)
                continue;
            if (answer != QDialog::Accepted)
                return false;
        }
        // The records belong to this pass of the loop, so the pointer holds only while
        // openWorkbook runs. Text has no sheet, hence the empty name.
        return openWorkbook(fileName, &result.records, document ? document->sheetName() : QString());
    }
}
