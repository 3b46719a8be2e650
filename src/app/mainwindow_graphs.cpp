/*
 * Prints the graph of the active sub-window on an A4 page. The window is first turned into a
 * GraphPage, which carries a title, an orientation and a paint function; a null page means there
 * is nothing to print. The printer is set up from that page, then the user confirms, and only then
 * does painting start.
 */
#include "mainwindow.h"

#include "agreementwindow.h"
#include "graphpage.h"
#include "prompts.h"
#include "workprogress.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

void MainWindow::createPrintAction()
{
    printAction = new QAction(tr("&Print..."), this);
    printAction->setShortcut(QKeySequence(tr("ctrl+shift+p"), QKeySequence::NativeText));
    printAction->setStatusTip(tr("Print the current graph window"));
    connect(printAction, &QAction::triggered, this, &MainWindow::printGraph);
}

GraphPage MainWindow::currentGraphPage() const
{
    QMdiSubWindow *subWindow = mdiArea->currentSubWindow();
    return subWindow ? graphPageOf(subWindow->widget(), subWindow->windowTitle()) : GraphPage();
}

void MainWindow::printGraph()
{
    QMdiSubWindow *subWindow = mdiArea->currentSubWindow();
    GraphPage page = currentGraphPage();
    if (page.isNull() && subWindow)
        page = agreementPage(qobject_cast<AgreementWindow *>(subWindow->widget()));
    if (page.isNull()) {
        prompts->information(this, tr("Print"), tr("No graph window to print"));
        return;
    }

    // At the screen's resolution, so that what is drawn in a widget's units and fonts lands on
    // the page at the size it has there; the printer's output stays drawn in lines and letters.
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // Set before the dialog, so that it starts from the page's own orientation.
    printer.setPageOrientation(page.orientation);
    printer.setDocName(page.title);
    if (!prompts->print(this, &printer))
        return;

    QPainter painter;
    // Beginning fails when the printer cannot start its job, and nothing has been drawn by then.
    if (!painter.begin(&printer)) {
        prompts->information(this, tr("Print"),
                             tr("The graph could not be printed: the printer did not start."));
        return;
    }
    {
        WaitCursor waitCursor;
        // Measured after the dialog, because the user may have changed paper or margins there. The
        // painter's origin is already the corner of the printable area, so only the size is passed
        // on; keeping the rectangle's own offset would add the margins twice.
        const QRectF printable = printer.pageRect(QPrinter::DevicePixel);
        page.paint(&painter, QRectF(QPointF(0, 0), printable.size()));
    }
    painter.end();
}
