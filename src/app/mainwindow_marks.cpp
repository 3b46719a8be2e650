// The ideal quadrant marks: set from the patients table's menu, imported, exported, kept from loss.
#include "mainwindow.h"

#include "marksfile.h"
#include "prompts.h"
#include "workbookfiles.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTableView>

// Lets the user set, import and export the ideal quadrant of each patient, held in records as 1 to
// 4, or -1 for none. The context menu stores its row in contextRow, and its slots write to that
// row through markContextRow; an import replaces the marks from a file. savedMarks is a copy in
// the order of records of the marks last known to be stored, and keepMarks compares against it
// before they would be lost. Code that changes a mark calls marksChanged afterwards, so that the
// patients table and its filter follow.
void MainWindow::customMenuRequested(QPoint pos)
{
    const int row = patientRow(patientsView->indexAt(pos));
    if (row < 0)
        return;
    // The slots take no arguments and run later, so the row waits here. It is an index into
    // records, not a position in the sorted view.
    contextRow = row;

    auto *menu = new QMenu(this);
    // A new menu is built for every request; each goes once it has closed.
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    // The title says what the entries are for; it is not a command. The line under it is the
    // title's own, so the separator after it stays in the list but is not drawn twice.
    QAction *title = menu->addSection(tr("Select ideal kvadrant"));
    title->setEnabled(false);
    menu->addSeparator()->setVisible(false);
    const auto addMark = [this, menu](const QString &text, void (MainWindow::*slot)()) {
        QAction *action = menu->addAction(text);
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    // The order matters: below, mark 3 checks marks[2]. A value outside 1 to 4 and -1 checks
    // nothing.
    QAction *marks[] = {
        addMark(tr("Kvadrant 1 (W/W)"), &MainWindow::setKvad1),
        addMark(tr("Kvadrant 2 (B/W)"), &MainWindow::setKvad2),
        addMark(tr("Kvadrant 3 (B/B)"), &MainWindow::setKvad3),
        addMark(tr("Kvadrant 4 (W/B)"), &MainWindow::setKvad4),
    };
    menu->addSeparator();
    QAction *noIdeal = addMark(tr("No ideal"), &MainWindow::setNoIdeal);

    const qint32 mark = records.at(contextRow).idealKvadrant;
    if (mark >= 1 && mark <= 4)
        marks[mark - 1]->setChecked(true);
    else if (mark == -1)
        noIdeal->setChecked(true);

    // popup returns before anything is chosen, so the menu must outlive this method. It hides
    // before the chosen action triggers, and deleteLater keeps it alive until that slot has run.
    menu->popup(patientsView->viewport()->mapToGlobal(pos));
}

void MainWindow::showContextMenuForCurrentRow()
{
    const QModelIndex current = patientsView->currentIndex();
    if (!current.isValid())
        return;
    // Scrolling comes first: the rectangle of a row out of sight lies outside the viewport, and
    // indexAt would find no patient there.
    patientsView->scrollTo(current);
    customMenuRequested(patientsView->visualRect(current).center());
}

void MainWindow::markContextRow(qint32 kvadrant)
{
    // The row was stored when the menu opened, so it is checked against the records as they are
    // now.
    if (contextRow >= 0 && contextRow < records.size()) {
        records[contextRow].idealKvadrant = kvadrant;
        marksChanged(contextRow, contextRow);
    }
}

void MainWindow::setKvad1() { markContextRow(1); }
void MainWindow::setKvad2() { markContextRow(2); }
void MainWindow::setKvad3() { markContextRow(3); }
void MainWindow::setKvad4() { markContextRow(4); }
void MainWindow::setNoIdeal() { markContextRow(-1); }

QVector<qint32> MainWindow::currentMarks() const
{
    QVector<qint32> marks;
    marks.reserve(records.size());
    for (const PatientRecord &record : records)
        marks.append(record.idealKvadrant);
    return marks;
}

int MainWindow::changedMarks() const
{
    int changed = 0;
    for (int i = 0; i < records.size(); ++i) {
        // A record beyond the end of savedMarks counts as saved without a mark. With savedMarks
        // empty, the marks 2, -1 and 4 give two changes.
        const qint32 saved = i < savedMarks.size() ? savedMarks[i] : -1;
        if (records[i].idealKvadrant != saved)
            ++changed;
    }
    return changed;
}

// True means that the caller may go on and replace the records: nothing changed, the export
// succeeded or the user chose to discard.
bool MainWindow::keepMarks()
{
    const int changed = changedMarks();
    if (changed == 0)
        return true;
    const int answer = prompts->question(
        this, tr("Unsaved marks"),
        tr("The ideal quadrant marks changed since they were last exported or written into a "
           "data analysis workbook (patients whose mark changed: %1). Export them before they "
           "are lost?")
            .arg(changed),
        {tr("Export marks"), tr("Discard"), tr("Cancel")});
    // The answer is the position in the button list above. A file dialog cancelled during the
    // export also returns false and so stops the caller.
    if (answer == 0)
        return exportMarksFile();
    return answer == 1;
}

void MainWindow::importMarks()
{
    if (records.isEmpty()) {
        prompts->information(this, tr("No data"),
                             tr("Open a workbook first: the marks belong to its patients."));
        return;
    }
    const QString fileName = prompts->openFileName(this, tr("Import marks"), lastFolder,
                                                   tr("Marks (*.csv);;All files (*)"));
    if (fileName.isEmpty())
        return;
    rememberFolder(fileName);

    QByteArray text;
    QString error;
    if (!readMarksFile(fileName, &text, &error)) {
        prompts->information(this, tr("Import marks"),
                             tr("No mark was changed: %1").arg(error));
        return;
    }
    QVector<IdealMark> marks;
    IdealFileError fault;
    // The marks go into a copy first, so a fault halfway through the file leaves records
    // untouched.
    QVector<PatientRecord> marked = records;
    // Applying is tried only after parsing succeeded, so fault comes from the step that failed.
    if (!parseIdealMarks(text, &marks, &fault) || !applyIdealMarks(marks, &marked, &fault)) {
        prompts->information(this, tr("Import marks"),
                             tr("%1, line %2: %3\n\nNo mark was changed.")
                                 .arg(QDir::toNativeSeparators(fileName))
                                 .arg(fault.line)
                                 .arg(fault.reason));
        return;
    }
    // A file without a single mark is most likely the wrong file; importing it would say "0".
    if (marks.isEmpty()) {
        prompts->information(this, tr("Import marks"),
                             tr("%1 holds no marks: %2. No mark was changed.")
                                 .arg(QDir::toNativeSeparators(fileName), noMarksReason(text)));
        return;
    }
    for (int i = 0; i < records.size(); ++i)
        records[i].idealKvadrant = marked[i].idealKvadrant;
    marksChanged();

    // When the file holds every mark there is, it keeps them as well as an export would.
    QVector<PatientRecord> fileAlone = records;
    // All marks are cleared and the file's alone applied. Say A is marked 2 and B 3, and the file
    // names only A: the result is 2 and -1, which differs at B, so savedMarks stays and B can
    // still count as unsaved.
    for (PatientRecord &record : fileAlone)
        record.idealKvadrant = -1;
    // No fault is asked for, as a failure here only means that savedMarks is not renewed.
    if (applyIdealMarks(marks, &fileAlone, nullptr)) {
        bool same = true;
        for (int i = 0; same && i < records.size(); ++i)
            same = fileAlone[i].idealKvadrant == records[i].idealKvadrant;
        if (same)
            savedMarks = currentMarks();
    }
    prompts->information(this, tr("Import marks"),
                         tr("Marks imported from %1: %2.")
                             .arg(QDir::toNativeSeparators(fileName))
                             .arg(marks.size()));
}

void MainWindow::exportMarks()
{
    exportMarksFile();
}

// True only once the file is written; keepMarks relies on this before it lets the marks go.
bool MainWindow::exportMarksFile()
{
    if (records.isEmpty()) {
        prompts->information(this, tr("No data"), tr("No data to save"));
        return false;
    }
    // The marks belong to the workbook; a name after it tells the files of several cohorts apart.
    const QString proposal =
        workbookFile.isEmpty()
            ? lastFolder
            : QDir(lastFolder).filePath(
                tr("%1 marks.csv").arg(QFileInfo(workbookFile).completeBaseName()));
    // For a workbook cohort.v2.xlsx the proposal is "cohort.v2 marks.csv", since completeBaseName
    // drops only the last suffix. Without a workbook the dialog just starts in the last folder.
    const QString fileName =
        prompts->saveFileName(this, tr("Export marks"), proposal, tr("Marks (*.csv)"));
    if (fileName.isEmpty())
        return false;
    rememberFolder(fileName);

    QString error;
    if (!writeMarksFile(fileName, records, &error)) {
        prompts->information(
            this, tr("Export marks"),
            failureMessage(tr("The marks could not be exported to %1: %2"), fileName, error));
        return false;
    }
    // Renewed only after the write succeeded, so that after a failure keepMarks still asks.
    savedMarks = currentMarks();
    showSaved(fileName);
    return true;
}
