// The method agreement window, which follows the open workbook, and the PDF report.
#include "mainwindow.h"

#include "agreementreport.h"
#include "agreementwindow.h"
#include "cconfig.h"
#include "prompts.h"
#include "workbookfiles.h"
#include "workprogress.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

namespace {

// Found by the type of the widget each sub-window holds, so no pointer to the window has to be
// kept in step when the user closes it. Null when none is open.
AgreementWindow *agreementWindowIn(const QMdiArea *area)
{
    for (QMdiSubWindow *window : area->subWindowList()) {
        if (auto *agreementWindow = qobject_cast<AgreementWindow *>(window->widget()))
            return agreementWindow;
    }
    return nullptr;
}

// Reads the setting on every call, so a later computation uses the replicate count configured by
// then. The remaining options keep their defaults.
agreement::AgreementOptions agreementOptions()
{
    agreement::AgreementOptions options;
    options.bootstrapReplicates = CConfig::instance()->bootstrapReplicates();
    return options;
}

} // namespace

// fileMenu must exist before this runs, because the action is appended to it at once.
void MainWindow::createReportAction()
{
    exportReportAction = new QAction(tr("Export &report..."), this);
    exportReportAction->setStatusTip(
        tr("Write a PDF report of the workbook: its groups graph, the method agreement and the methods"));
    exportReportAction->setEnabled(false);
    connect(exportReportAction, &QAction::triggered, this, &MainWindow::exportReport);
    fileMenu->addAction(exportReportAction);
}

void MainWindow::methodAgreement()
{
    if (records.isEmpty()) {
        prompts->information(this, tr("No data"), tr("No data to compare"));
        return;
    }
    // One window is enough: it always shows the open workbook.
    if (AgreementWindow *open = agreementWindowIn(mdiArea)) {
        // A widget set on a QMdiSubWindow becomes its child, so the parent is the frame to bring
        // forward. showNormal() comes first because activation alone would leave a minimized
        // window minimized.
        if (auto *subWindow = qobject_cast<QMdiSubWindow *>(open->parentWidget())) {
            subWindow->showNormal();
            mdiArea->setActiveSubWindow(subWindow);
        }
        return;
    }
    // Captures only this, so each call collects the members as they are at that moment. The first
    // fill and both updates below therefore share one definition of the input.
    const auto input = [this] {
        return AgreementInput{records, scores, medianCenter, agreementOptions(), workbookFile};
    };
    AgreementWindow *window = nullptr;
    {
        WaitCursor waitCursor;
        window = new AgreementWindow(input());
    }
    // The window is also the context object of both connections: Qt drops them when it is
    // destroyed, so the captured pointer is not used after the sub-window closes and deletes its
    // contents.
    connect(this, &MainWindow::idealMarksChanged, window, [window, input] { window->setInput(input()); });
    connect(this, &MainWindow::dataChanged, window, [window, input] { window->setInput(input()); });

    auto *subWindow = new QMdiSubWindow;
    subWindow->setAttribute(Qt::WA_DeleteOnClose);
    subWindow->setWindowTitle(tr("Method agreement"));
    mdiArea->addSubWindow(subWindow);
    // Small enough to fit the graph area of the smallest main window; what does not fit scrolls.
    subWindow->setMinimumSize(360, 280);
    // The sub-window takes ownership of the widget here. The resize that follows reads back the
    // minimum just set: a viewport of 1600 by 700 gives 1200 by 700, and one of 300 by 200 gives
    // 360 by 280.
    subWindow->setWidget(window);
    // As large as the area shows, so that the tables, the Copy button and the captions are in sight.
    subWindow->resize(mdiArea->viewport()->size().boundedTo(QSize(1200, 900)).expandedTo(subWindow->minimumSize()));
    subWindow->show();
}

void MainWindow::exportReport()
{
    if (records.isEmpty()) {
        prompts->information(this, tr("No data"), tr("No data to report"));
        return;
    }
    const QString fileName = prompts->saveFileName(this, tr("Export report"), lastFolder, tr("PDF files (*.pdf)"));
    if (fileName.isEmpty())
        return;
    // The folder is remembered as soon as a name is chosen, even if writing then fails.
    rememberFolder(fileName);

    const CConfig *config = CConfig::instance();
    ReportInput input;
    input.workbookFile = workbookFile;
    input.sheet = workbookSheet;
    input.created = QDateTime::currentDateTime();
    input.programVersion = QStringLiteral(HBA1C_VERSION);
    // The cap is applied to the unsigned setting before it narrows to int: 1 stays 1, while 7
    // becomes 2.
    input.convergenceMethod = int(qMin<quint64>(config->convergenceMethod(), 2));
    input.variabilityMethod = int(qMin<quint64>(config->varianceMethod(), 2));
    input.medianCentre = config->useMedian() == 1;
    input.offset = config->offsetCount();
    input.minimumVisits = config->minimumVisits();
    // Taken from the member, not the setting, since patients without visit dates stay on the visit
    // axis even when years are asked for.
    input.yearsAxis = timeAxis == TimeAxis::Years;
    input.scores = scores;
    input.medianCenter = medianCenter;
    input.averageCenter = averageCenter;

    QString error;
    bool written = false;
    {
        WaitCursor waitCursor;
        // An open agreement window that is up to date has the figures already.
        const AgreementWindow *open = agreementWindowIn(mdiArea);
        // While the window is updating, its figures may belong to earlier data, so they are
        // computed afresh from the current records.
        input.agreement = open && !open->isUpdating()
            ? open->agreement()
            : agreement::computeAgreement(records, scores, medianCenter, {}, agreementOptions());
        written = writeAgreementReport(fileName, input, &error);
    }
    if (written) {
        showSaved(fileName);
        prompts->information(this, tr("Export report"),
                             tr("The report was written to %1.").arg(QDir::toNativeSeparators(fileName)));
    } else
        prompts->information(this, tr("Export report"),
                             failureMessage(tr("The report could not be written to %1: %2"), fileName, error));
}
