// The sub-windows of the graph area: where they open, the "Window" menu, the titles that say
// which workbook a graph window's data came from; and the word in the status bar that a file was
// written, the files opened last.
#include "mainwindow.h"

#include "graphprovenance.h"
#include "prompts.h"
#include "recentfiles.h"
#include "subwindowplacement.h"
#include "windowmenu.h"

#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStatusBar>

namespace {

// How long the status bar says that a file was written.
constexpr int kSavedMessageMs = 10000;

} // namespace

void MainWindow::createWindowMenu()
{
    placer = new SubWindowPlacer(mdiArea);
    windowActions = new WindowMenu(mdiArea, placer, windowMenu);
}

void MainWindow::addGraphWindow(QMdiSubWindow *subWindow, const QString &name, bool selectedPatients)
{
    GraphProvenance::attach(subWindow, name, {workbookPath, workbookSheet},
                            selectedPatients ? GraphProvenance::SelectedPatients
                                             : GraphProvenance::AllPatients);
    GraphProvenance::retitle(subWindow, {workbookPath, workbookSheet});
}

void MainWindow::retitleGraphWindows()
{
    for (QMdiSubWindow *subWindow : mdiArea->subWindowList())
        GraphProvenance::retitle(subWindow, {workbookPath, workbookSheet});
}

void MainWindow::showSaved(const QString &fileName)
{
    statusBar()->showMessage(tr("Saved %1").arg(QFileInfo(fileName).fileName()), kSavedMessageMs);
}

void MainWindow::openRecent(const QString &fileName)
{
    if (!keepMarks())
        return;
    if (!openWorkbook(fileName) && !QFileInfo::exists(fileName))
        recentFiles->remove(fileName);
}
