/*
 * Runs the main window around one open workbook: its patients are read, scored, listed in two
 * tables, drawn in graph windows and written out again. openWorkbook() builds records, scores and
 * centres aside and swaps them in only when all of it has succeeded. Records and scores run in
 * parallel, so one row number addresses both, and rows of the filtered table must go through
 * patientRow() to get it. The open command, a drop, closing the file and closing the window ask
 * keepMarks() first and stop when it returns false. Changed settings rescore the open data in
 * place in editConfig().
 */
#include "mainwindow.h"

#include "agreementwindow.h"
#include "analysisworkbook.h"
#include "cconfig.h"
#include "centres.h"
#include "contextmenukeys.h"
#include "convergence.h"
#include "filterchoices.h"
#include "filterfield.h"
#include "graphpage.h"
#include "graphprovenance.h"
#include "graphsubwindow.h"
#include "graphwindowsize.h"
#include "inputreader.h"
#include "methodchoice.h"
#include "patientscore.h"
#include "patientsfilter.h"
#include "patientsmodel.h"
#include "prompts.h"
#include "recentfiles.h"
#include "resultscolumns.h"
#include "resultsubwindow.h"
#include "resultsworkbook.h"
#include "settingsdialog.h"
#include "svgexport.h"
#include "timeaxis.h"
#include "units.h"
#include "variability.h"
#include "workbookfiles.h"
#include "workprogress.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {

// Share of an open that goes to reading the file; scoring takes the rest.
constexpr int kReadingShare = 80;

// The view does not delete the selection model that it replaces; the model's own goes with the
// model, the empty model's would stay for good.
void attachModel(QTableView *view, QAbstractItemModel *model)
{
    // Fetched before setModel(), which gives the view a new selection model; afterwards the old
    // one could not be reached through the view. closeFile() passes a null model, so detaching a
    // table takes the same path.
    QItemSelectionModel *previous = view->selectionModel();
    view->setModel(model);
    if (previous)
        previous->deleteLater();
}

// "[*]" in a window title stands for the modified mark; a file name keeps its own.
QString titlePart(const QString &text)
{
    // A doubled placeholder is shown by Qt as a single literal one: the file "a[*].xlsx" becomes
    // "a[*][*].xlsx" here and reads "a[*].xlsx" in the title bar. replace() changes the string in
    // place, hence the copy.
    QString escaped = text;
    return escaped.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
}

} // namespace

// Where the installation puts methods.md, relative to the program's folder, and the source tree's
// copy for a program run from its build folder.
#ifndef HBA1C_DOCS_FROM_BIN
#define HBA1C_DOCS_FROM_BIN "../share/doc/hba1c"
#endif

MainWindow::MainWindow() : prompts(Prompts::installed())
{
    setWindowTitle(tr("Glycated Hemoglobin"));
    setAcceptDrops(true);
    lastFolder = QDir::currentPath();
    const QDir programFolder(QCoreApplication::applicationDirPath());
    // cleanPath() resolves the "..": with the program in /opt/hba1c/bin and the default folder
    // this gives /opt/hba1c/share/doc/hba1c/methods.md. The installed copy stands first in the
    // list; the source tree's follows only when the build defines its folder.
    methodsFiles.append(QDir::cleanPath(
        programFolder.filePath(QStringLiteral(HBA1C_DOCS_FROM_BIN "/methods.md"))));
#ifdef HBA1C_SOURCE_DOCS_DIR
    methodsFiles.append(QStringLiteral(HBA1C_SOURCE_DOCS_DIR "/methods.md"));
#endif

    // The configuration must be settled before createWidgets(), which fills the side panel's
    // labels from it. A status of -1 is reported and then replaced by defaults.
    CConfig *config = CConfig::instance();
    if (config->status() == -1) {
        prompts->information(
            this, tr("Wrong Config"),
            tr("Config file doesn't exist or has invalid format. Default config will be created"));
        config->writeDefaults();
    }

    // The order counts: createActions() makes the menu bar's menus, among them the window menu
    // that createWidgets() has filled once the graph area exists. The window is placed last, when
    // its contents are built.
    createActions();
    createImportAction();
    createWidgets();
    placeAtStart();
}

MainWindow::~MainWindow()
{
    // The place is stored while the window and its widgets still exist. The child widgets outlive
    // this body, so the views let go of their models before the models are deleted.
    rememberPlace();
    patientsView->setModel(nullptr);
    resultsView->setModel(nullptr);
    delete patientsModel;
    delete scoresModel;
}

void MainWindow::createActions()
{
    // The key texts go through tr(), so a translation can assign other keys. NativeText makes
    // QKeySequence read them in the form in which the user's system shows shortcuts.
    const auto shortcut = [](const QString &text) {
        return QKeySequence(text, QKeySequence::NativeText);
    };

    openAction = new QAction(tr("&Open File"), this);
    openAction->setShortcut(shortcut(tr("ctrl+o")));
    openAction->setStatusTip(tr("Open xlsx file with data"));
    connect(openAction, &QAction::triggered, this, &MainWindow::open);

    saveAction = new QAction(tr("&Save file"), this);
    saveAction->setShortcut(shortcut(tr("ctrl+s")));
    connect(saveAction, &QAction::triggered, this, &MainWindow::save);

    exitAction = new QAction(tr("E&xit"), this);
    exitAction->setShortcut(shortcut(tr("ctrl+q")));
    connect(exitAction, &QAction::triggered, this, [this] {
        // close() runs closeEvent(), where the user can still refuse because of the marks. The
        // program quits only when the window really closed.
        if (close())
            QCoreApplication::quit();
    });

    exportGraphAction = new QAction(tr("&Export graph"), this);
    // The platform's print keys, Ctrl+P on most systems, belong to the graph export. Another
    // action of this window with the same keys would make the shortcut ambiguous, and Qt would
    // then trigger neither.
    exportGraphAction->setShortcuts(QKeySequence::Print);
    exportGraphAction->setStatusTip(tr("Export currently selected graph to svg"));
    connect(exportGraphAction, &QAction::triggered, this, &MainWindow::saveSvg);
    // Has to run before the File menu is put together below, where printAction is added.
    createPrintAction();

    settingsAction = new QAction(tr("Se&ttings"), this);
    settingsAction->setShortcut(shortcut(tr("ctrl+t")));
    connect(settingsAction, &QAction::triggered, this, &MainWindow::editConfig);

    saveAnalysisAction = new QAction(tr("Save data &analysis"), this);
    saveAnalysisAction->setShortcut(shortcut(tr("ctrl+d")));
    connect(saveAnalysisAction, &QAction::triggered, this, &MainWindow::savePrepareAnova);

    importMarksAction = new QAction(tr("&Import marks..."), this);
    importMarksAction->setShortcut(shortcut(tr("ctrl+m")));
    importMarksAction->setStatusTip(tr("Read ideal quadrant marks from a CSV file"));
    connect(importMarksAction, &QAction::triggered, this, &MainWindow::importMarks);
    exportMarksAction = new QAction(tr("Export &marks..."), this);
    exportMarksAction->setShortcut(shortcut(tr("ctrl+shift+m")));
    exportMarksAction->setStatusTip(tr("Write the ideal quadrant marks to a CSV file"));
    connect(exportMarksAction, &QAction::triggered, this, &MainWindow::exportMarks);

    groupsGraphAction = new QAction(tr("&Groups graph"), this);
    groupsGraphAction->setShortcut(shortcut(tr("ctrl+l")));
    connect(groupsGraphAction, &QAction::triggered, this, &MainWindow::split);

    closeFileAction = new QAction(tr("&Close file"), this);
    closeFileAction->setShortcut(shortcut(tr("ctrl+h")));
    connect(closeFileAction, &QAction::triggered, this, &MainWindow::closeFile);

    recentFiles = new RecentFiles(new QMenu(tr("Ope&n Recent"), menuBar()));
    recentFiles->menu()->menuAction()->setStatusTip(tr("Open one of the workbooks opened last"));
    connect(recentFiles, &RecentFiles::openRequested, this, &MainWindow::openRecent);

    // The first six commands keep the places they have always had, so that a hand used to the
    // menu (or a script driving it) finds them where they were; later commands follow them.
    fileMenu = menuBar()->addMenu(tr("&File"));
    fileMenu->addAction(openAction);
    fileMenu->addAction(saveAction);
    fileMenu->addAction(exportGraphAction);
    fileMenu->addAction(settingsAction);
    fileMenu->addAction(groupsGraphAction);
    fileMenu->addAction(saveAnalysisAction);
    fileMenu->addAction(importMarksAction);
    fileMenu->addAction(exportMarksAction);
    fileMenu->addMenu(recentFiles->menu());
    fileMenu->addAction(printAction);
    createReportAction();
    fileMenu->addAction(closeFileAction);
    fileMenu->addAction(exitAction);
    // Enabled by openWorkbook() and disabled by closeFile(). editConfig() reads this state as the
    // sign that a workbook is open, so it must follow the data exactly.
    closeFileAction->setEnabled(false);

    agreementAction = new QAction(tr("&Method agreement"), this);
    agreementAction->setShortcut(shortcut(tr("ctrl+g")));
    agreementAction->setStatusTip(tr("How far the method combinations agree with each other and with the ideal marks"));
    agreementAction->setEnabled(false);
    connect(agreementAction, &QAction::triggered, this, &MainWindow::methodAgreement);
    analysisMenu = menuBar()->addMenu(tr("&Analysis"));
    analysisMenu->addAction(agreementAction);

    methodsAction = new QAction(tr("&Methods"), this);
    methodsAction->setShortcuts(QKeySequence::HelpContents);
    methodsAction->setStatusTip(tr("How every measure, centre and quadrant is computed"));
    connect(methodsAction, &QAction::triggered, this, &MainWindow::showMethods);

    aboutAction = new QAction(tr("&About"), this);
    // On macOS Qt moves an action with this role to the application menu, whatever menu it is
    // added to here.
    aboutAction->setMenuRole(QAction::AboutRole);
    connect(aboutAction, &QAction::triggered, this, &MainWindow::showAbout);

    // Filled once the graph area is there.
    windowMenu = menuBar()->addMenu(tr("&Window"));

    helpMenu = menuBar()->addMenu(tr("&Help"));
    helpMenu->addAction(methodsAction);
    helpMenu->addAction(aboutAction);
}

void MainWindow::createWidgets()
{
    // The widgets are built once and live as long as the window. Tables start without a model and
    // the buttons that need patients start disabled; openWorkbook() attaches the models and
    // enables the buttons. Only the configuration is needed here, for the first texts of the
    // labels.
    const CConfig *config = CConfig::instance();

    auto *central = new QWidget;
    auto *centralLayout = new QHBoxLayout(central);

    auto *graphColumn = new QVBoxLayout;
    mdiArea = new QMdiArea;
    // Graph windows that reach past the graph area stay reachable.
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    graphColumn->addWidget(mdiArea);
    createWindowMenu();

    auto *bottom = new QWidget;
    bottom->setMinimumHeight(200);
    auto *bottomLayout = new QHBoxLayout(bottom);
    resultsView = new QTableView;
    bottomLayout->addWidget(resultsView);
    auto *legend = new QVBoxLayout;
    legend->setAlignment(Qt::AlignTop);
    legend->addWidget(new QLabel(tr("Legend")));
    legend->addWidget(new QLabel(tr("Better value color: Green")));
    legend->addWidget(new QLabel(tr("Worse value color: Red")));
    legend->addWidget(new QLabel(tr("Center value color: Blue")));
    auto *axisNote = new QLabel(
        tr("Additional info: In brackets is on which axis that specific method will be displayed."));
    axisNote->setWordWrap(true);
    legend->addWidget(axisNote);
    bottomLayout->addLayout(legend);
    graphColumn->addWidget(bottom);
    centralLayout->addLayout(graphColumn);

    auto *sidePanel = new QWidget;
    sidePanel->setFixedWidth(275);
    sidePanelLayout = new QVBoxLayout(sidePanel);

    // The panel keeps its width: texts longer than it wrap (method names, and the Czech texts).
    const auto wrapping = [](const QString &text) {
        auto *label = new QLabel(text);
        label->setWordWrap(true);
        return label;
    };
    auto *information = new QVBoxLayout;
    information->addWidget(wrapping(tr("Information")));
    information->addWidget(wrapping(tr("Method Results: Convergence/Variability")));
    information->addWidget(wrapping(tr("Convergence: B - Better, W - Worse")));
    information->addWidget(wrapping(tr("Variability: B - Better, W - Worse ")));
    // The value label comes from the caller because it is a member whose text changes later, in
    // editConfig() and showTimeAxis(). The stretch of 1 gives it the rest of the row, so that long
    // method names wrap inside the fixed width of the panel.
    const auto addValueRow = [information](const QString &caption, QLabel *value) {
        auto *row = new QHBoxLayout;
        row->setAlignment(Qt::AlignLeft);
        auto *captionLabel = new QLabel(caption);
        captionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        row->addWidget(captionLabel, 0, Qt::AlignTop);
        value->setWordWrap(true);
        value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        row->addWidget(value, 1);
        information->addLayout(row);
    };
    // No workbook is open yet, so the name is asked for without a time axis. showTimeAxis() sets
    // the text again once a file decides whether convergence counts per visit or per year.
    convergenceMethodLabel = new QLabel(convergenceMethodName(config->convergenceMethod()));
    variabilityMethodLabel = new QLabel(variabilityMethodName(config->varianceMethod()));
    centerMethodLabel = new QLabel(centerMethodName(config->useMedian()));
    offsetLabel = new QLabel(QString::number(config->offsetCount()));
    addValueRow(tr("Convergence:"), convergenceMethodLabel);
    addValueRow(tr("Variability:"), variabilityMethodLabel);
    addValueRow(tr("Center method:"), centerMethodLabel);
    addValueRow(tr("Offset:"), offsetLabel);
    sidePanelLayout->addLayout(information);

    filterEdit = new FilterField;
    filterEdit->setPlaceholderText(tr("Filter IDs"));
    filterEdit->setAccessibleName(tr("Filter IDs"));
    filterEdit->setToolTip(tr("Shows only the patients whose ID contains this text, upper and "
                              "lower case alike. Esc shows all patients again."));
    // One filter serves every workbook: opening a file changes only its source model, so these
    // connections hold and the text, verdict and mark chosen stay in force for the next file.
    patientsFilter = new CPatientsFilter(this);
    connect(filterEdit, &QLineEdit::textChanged, patientsFilter, &CPatientsFilter::setText);
    filterChoices = new FilterChoices;
    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(filterEdit, 1);
    filterRow->addWidget(filterChoices);
    sidePanelLayout->addLayout(filterRow);
    connect(filterChoices, &FilterChoices::verdictChosen, patientsFilter,
            &CPatientsFilter::setVerdict);
    connect(filterChoices, &FilterChoices::markChosen, patientsFilter, &CPatientsFilter::setMark);

    patientsView = new QTableView;
    // selectItems() relies on this: selectedRows() returns only rows that are selected across all
    // columns, so selecting single cells would yield nothing to draw.
    patientsView->setSelectionBehavior(QAbstractItemView::SelectRows);
    patientsView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    patientsView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(patientsView, &QWidget::customContextMenuRequested, this,
            &MainWindow::customMenuRequested);
    // Besides the mouse request above, this event filter reports menu requests from the keyboard.
    // They go to a slot of their own, which works from the current row instead of a mouse
    // position.
    auto *menuKeys = new ContextMenuKeys(patientsView);
    patientsView->installEventFilter(menuKeys);
    connect(menuKeys, &ContextMenuKeys::requested, this,
            &MainWindow::showContextMenuForCurrentRow);
    sidePanelLayout->addWidget(patientsView);
    createTableSorting();

    auto *buttons = new QHBoxLayout;
    showGraphButton = new QPushButton(tr("Show graph"));
    showGraphButton->setEnabled(false);
    connect(showGraphButton, &QPushButton::clicked, this, &MainWindow::selectItems);
    resetSelectionButton = new QPushButton(tr("Reset selection"));
    resetSelectionButton->setEnabled(false);
    connect(resetSelectionButton, &QPushButton::clicked, this, &MainWindow::resetSelect);
    buttons->addWidget(showGraphButton);
    buttons->addWidget(resetSelectionButton);
    sidePanelLayout->addLayout(buttons);

    centralLayout->addWidget(sidePanel);
    setCentralWidget(central);
    // Shows the status tips of the menus, and what a command has done.
    statusBar();
}

void MainWindow::open()
{
    // Asked before the file dialog, because openWorkbook() replaces the records without asking. A
    // command that calls it while a workbook is open has to do this first.
    if (!keepMarks())
        return;
    const QString fileName =
        prompts->openFileName(this, tr("Open file"), lastFolder,
                              tr("Xlsx document (*.xlsx)") + QStringLiteral(";;")
                                  + tr("Laboratory export (*.csv *.tsv *.txt)"));
    if (fileName.isEmpty())
        return;
    openWorkbook(fileName);
}

void MainWindow::openAtStart(const QStringList &fileNames)
{
    if (fileNames.isEmpty())
        return;
    // The window holds one workbook, so the first name wins. With a.xlsx, b.xlsx and c.xlsx, the
    // message names a.xlsx as opened and lists b.xlsx and c.xlsx as not opened.
    if (fileNames.size() > 1)
        prompts->information(this, tr("Open file"),
                             tr("Only one workbook can be open at a time. %1 is opened; not "
                                "opened: %2")
                                 .arg(QDir::toNativeSeparators(fileNames.first()),
                                      nativeNames(fileNames.mid(1)).join(QStringLiteral(", "))));
    openWorkbook(fileNames.first());
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    // Uses the same test as dropEvent(), so the cursor promises a drop exactly when the data names
    // a file the window would try to open.
    if (droppedWorkbook(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    // The name is taken out now and copied into the timer's lambda, because the event and its data
    // are gone by the time the lambda runs.
    const QString fileName = droppedWorkbook(event->mimeData());
    if (fileName.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Opening shows progress and message boxes; the drag must have ended first.
    QTimer::singleShot(0, this, [this, fileName] {
        if (keepMarks())
            openWorkbook(fileName);
    });
}

void MainWindow::rememberFolder(const QString &fileName)
{
    // Gives the next file dialog its starting folder. A folder that does not exist is ignored, so
    // the last usable one stays. openWorkbook() calls this before reading, so even a file that
    // fails to open moves the folder.
    const QFileInfo info(fileName);
    if (info.absoluteDir().exists())
        lastFolder = info.absolutePath();
}

bool MainWindow::openWorkbook(const QString &fileName, QVector<PatientRecord> *imported,
                              const QString &importedSheet)
{
    // Text exports go through the import. When the import hands its finished records back through
    // this method, imported is set and this branch is skipped; without that test the same file
    // would start the import again.
    if (!imported && isTextExport(fileName))
        return importExport(fileName);
    rememberFolder(fileName);

    // Everything is read and scored aside first: a file that fails, or a cancel, leaves the
    // open workbook as it was.
    QVector<PatientRecord> newRecords;
    QVector<PatientScores> newScores;
    PatientScores newMedian;
    PatientScores newAverage;
    InputSheet sheet;
    QString message;
    bool read = false;
    bool cancelled = false;
    TimeAxis axis = TimeAxis::Visit;
    {
        // The block ends the wait cursor and the progress display before any message box or the
        // import can appear below.
        WaitCursor waitCursor;
        WorkProgress progress(this, prompts, tr("Open file"),
                              tr("Reading %1").arg(QDir::toNativeSeparators(fileName)));
        if (imported) {
            // The caller's vector is emptied here, even if scoring is cancelled afterwards.
            newRecords = std::move(*imported);
            sheet.name = importedSheet;
            read = true;
        } else {
            read = readPatients(fileName, &newRecords, &message, progress.step(0, kReadingShare),
                                &sheet);
        }
        // A file that could be read but holds no patients counts as a failure, so it cannot
        // replace the open workbook by an empty one.
        if (read && newRecords.isEmpty()) {
            read = false;
            message = tr("%1 holds no patients. The workbook needs the patient IDs in column A "
                         "from row 2 and their HbA1c values from column B on.")
                          .arg(QDir::toNativeSeparators(fileName));
        }
        if (read) {
            // Read here, once: the scoring threads must not touch the settings store.
            const quint64 offset = CConfig::instance()->offsetCount();
            // The setting is only a wish: the axis in force also depends on the records just read,
            // so it can be settled only at this point and must be known before scoring.
            axis = timeAxisInForce(timeAxisFromSetting(CConfig::instance()->timeAxis()), newRecords);
            // Scoring reports into the last fifth of the bar: kReadingShare is 80, so reading
            // covers 0 to 80 and scoring 80 to 100.
            const ProgressCallback scoring = progress.step(kReadingShare, 100);
            read = scorePatients(newRecords, offset, axis, &newScores, scoring);
            if (read) {
                // The minimum of visits may change scores, so it is applied before the centres are
                // computed from them.
                applyMinimumVisits(newRecords, &newScores, CConfig::instance()->minimumVisits());
                computeCentres(newScores, &newMedian, &newAverage);
                // The last progress step can still report a cancel. Its result goes into read, so
                // a cancel at the very end also leaves the old workbook in place.
                read = scoring(100);
            }
        }
        cancelled = progress.cancelled();
    }
    // A sheet in long form is no failure but a case for the import, which takes over and gives
    // this call's result. After a cancel nothing more is opened.
    if (!read && sheet.longForm && !cancelled)
        return importExport(fileName);
    if (!read) {
        if (!cancelled)
            prompts->information(this, tr("Open file"), message);
        return false;
    }

    // Nothing below can fail any more; up to here the members still describe the previous
    // workbook. The baseline for unsaved marks is taken after the new records and scores are in,
    // so a freshly opened file counts as unchanged.
    records = std::move(newRecords);
    scores = std::move(newScores);
    savedMarks = currentMarks();
    medianCenter = newMedian;
    averageCenter = newAverage;
    timeAxis = axis;

    // The old models are kept until the filter and the column model point to the new ones, and are
    // deleted further down. Deleting them first would leave both proxies with a source that is
    // gone.
    CPatientsModel *oldPatientsModel = patientsModel;
    CPatientScore *oldScoresModel = scoresModel;
    patientsModel = new CPatientsModel(records, scores, averageCenter, medianCenter);
    patientsFilter->setSourceModel(patientsModel);
    // The views keep their proxies from one file to the next, so attaching is needed only for the
    // first file and after closeFile() has detached them.
    if (patientsView->model() != patientsFilter)
        attachModel(patientsView, patientsFilter);
    showGraphButton->setEnabled(true);
    resetSelectionButton->setEnabled(true);
    scoresModel = new CPatientScore(averageCenter, scores, medianCenter);
    resultsColumns->setSourceModel(scoresModel);
    if (resultsView->model() != resultsColumns)
        attachModel(resultsView, resultsColumns);
    followPatientsTable();
    fitPatientsColumns();
    closeFileAction->setEnabled(true);
    agreementAction->setEnabled(true);
    exportReportAction->setEnabled(true);
    delete oldPatientsModel;
    delete oldScoresModel;
    // Needs the new scoresModel and timeAxis: it sets the label and tells the model whether
    // convergence is per year.
    showTimeAxis();
    workbookFile = QFileInfo(fileName).fileName();
    workbookSheet = sheet.name;
    workbookPath = QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
    updateWindowTitle();
    retitleGraphWindows();
    recentFiles->add(fileName);
    emit dataChanged();

    // Only a hint, given after the file is fully open; the values are not converted. By the
    // formula shown, 7.0 percent is 10.929 x 4.85, about 53.0 mmol/mol.
    if (looksLikePercent(records))
        prompts->information(
            this, tr("HbA1c in percent?"),
            tr("All HbA1c values in %1 lie between 3 and 20, so they look like percent "
               "(NGSP/DCCT) rather than mmol/mol (IFCC); the program scores them as they stand. "
               "To convert: mmol/mol = 10.929 x (percent - 2.15).")
                .arg(QFileInfo(fileName).fileName()));
    return true;
}

void MainWindow::save()
{
    if (records.isEmpty()) {
        prompts->information(this, tr("No data"), tr("No data to save"));
        return;
    }
    saveWorkbook(tr("Save file"),
                 [this](const QString &fileName, QString *error, const ProgressCallback &progress) {
                     return writeResultsWorkbook(fileName, records, scores, error, progress);
                 });
}

void MainWindow::saveSvg()
{
    // The current window is either an agreement window, with a writer of its own, or one that
    // yields a graph page. Only when it is neither is there nothing to export.
    QMdiSubWindow *subWindow = mdiArea->currentSubWindow();
    auto *agreementWindow = subWindow ? qobject_cast<AgreementWindow *>(subWindow->widget()) : nullptr;
    const GraphPage page = currentGraphPage();
    if (!agreementWindow && page.isNull()) {
        prompts->information(this, tr("Svg export"), tr("No graphs selected for export"));
        return;
    }

    const QString fileName =
        prompts->saveFileName(this, tr("Save SVG"), lastFolder, tr("SVG files (*.svg)"));
    if (fileName.isEmpty())
        return;
    rememberFolder(fileName);

    QString error;
    bool written = false;
    {
        WaitCursor waitCursor;
        written = agreementWindow ? writeAgreementSvg(fileName, agreementWindow, &error)
                                  : writeGraphPageSvg(fileName, page, &error);
    }
    if (written) {
        showSaved(fileName);
        prompts->information(this, tr("Graphs export"), tr("Graph successfully exported"));
    } else
        prompts->information(
            this, tr("Graphs export"),
            failureMessage(tr("The graph could not be exported to %1: %2"), fileName, error));
}

void MainWindow::savePrepareAnova()
{
    if (records.isEmpty()) {
        prompts->information(this, tr("No data"), tr("No data to save"));
        return;
    }
    saveWorkbook(tr("Save analysis"),
                 [this](const QString &fileName, QString *error, const ProgressCallback &progress) {
                     // The marks are noted before writing and become the saved baseline only if
                     // the file was written, so a failed or cancelled save leaves them as unsaved.
                     // save() does not touch the baseline.
                     const QVector<qint32> marks = currentMarks();
                     const bool written = writeAnalysisWorkbook(fileName, records, scores,
                                                                medianCenter, error, progress);
                     if (written)
                         savedMarks = marks;
                     return written;
                 });
}

void MainWindow::saveWorkbook(
    const QString &caption,
    const std::function<bool(const QString &, QString *, const ProgressCallback &)> &write)
{
    // Shared by both workbook commands: it asks for the name, shows the progress and reports the
    // outcome, while the caller's function does the writing. That function returns false on
    // failure, with the reason in the error string.
    const QString fileName =
        prompts->saveFileName(this, caption, lastFolder, tr("Xlsx document (*.xlsx)"));
    if (fileName.isEmpty())
        return;
    rememberFolder(fileName);

    QString error;
    bool written = false;
    bool cancelled = false;
    {
        // The block closes the progress display before the result is shown. A cancel is the user's
        // own choice and gets no message; other failures do.
        WaitCursor waitCursor;
        WorkProgress progress(this, prompts, caption,
                              tr("Writing %1").arg(QDir::toNativeSeparators(fileName)));
        written = write(fileName, &error, progress.step(0, 100));
        cancelled = progress.cancelled();
    }
    if (written)
        showSaved(fileName);
    else if (!cancelled)
        prompts->information(
            this, caption, failureMessage(tr("The file %1 could not be saved: %2"), fileName, error));
}

void MainWindow::split()
{
    if (records.isEmpty()) {
        prompts->information(this, tr("No data"), tr("No data to visualize"));
        return;
    }

    // The configured methods choose which centres and axes the graph uses. They are read as the
    // window is made, for all patients, whatever the filter hides.
    const GraphCentres centres = graphCentres(medianCenter, averageCenter);
    auto *resultGraph =
        new ResultSubWindow(scores, centres.variabilityMethod, centres.convergenceMethod,
                            centres.variabilityCentre, centres.convergenceCentre);
    resultGraph->setConvergencePerYear(timeAxis == TimeAxis::Years);
    auto *subWindow = new QMdiSubWindow;
    subWindow->setAttribute(Qt::WA_DeleteOnClose);
    subWindow->setMinimumSize(700, 400);
    addGraphWindow(subWindow, tr("Groups graph"), false);
    mdiArea->addSubWindow(subWindow);
    subWindow->setWidget(resultGraph);
    subWindow->resize(subWindow->sizeHint().expandedTo(subWindow->minimumSize()));
    subWindow->show();
}

void MainWindow::editConfig()
{
    SettingsDialog dialog(this);
    // Set before the dialog runs, so that it knows whether the open records carry visit dates.
    // Without a workbook the records are empty.
    dialog.setDatesKnown(hasVisitDates(records));
    const int result = prompts->exec(&dialog);
    const CConfig *config = CConfig::instance();
    if (result != QDialog::Accepted)
        return;

    convergenceMethodLabel->setText(convergenceMethodName(config->convergenceMethod(), timeAxis == TimeAxis::Years));
    if (config->varianceMethod() <= 2)
        variabilityMethodLabel->setText(variabilityMethodName(config->varianceMethod()));
    centerMethodLabel->setText(centerMethodName(config->useMedian()));
    offsetLabel->setText(QString::number(config->offsetCount()));

    // Without an open workbook the labels are all there is to update; the new settings take effect
    // when the next file is scored.
    if (!closeFileAction->isEnabled() || !patientsModel || !scoresModel)
        return;

    const TimeAxis axis = timeAxisInForce(timeAxisFromSetting(config->timeAxis()), records);
    {
        WaitCursor waitCursor;
        const quint64 offset = config->offsetCount();
        for (int i = 0; i < records.size() && i < scores.size(); ++i) {
            // Only what a setting can change is computed again: entry 1 of the variability depends
            // on the offset, and convergence depends on the time axis, so it is redone only if the
            // axis differs. A new measure that depends on a setting must be added here too, or it
            // stays stale until the file is reopened.
            scores[i].variability[1] = differenceStandardDeviation(records.at(i).values, offset);
            if (axis != timeAxis)
                scores[i].convergence = convergenceTriple(records.at(i), axis);
        }
        // Same order as in openWorkbook(): first the minimum of visits, then the centres, which
        // are computed from the adjusted scores.
        applyMinimumVisits(records, &scores, config->minimumVisits());
        computeCentres(scores, &medianCenter, &averageCenter);
    }
    timeAxis = axis;
    showTimeAxis();
    // Both models get the new results before either is refreshed, and dataChanged() comes last, so
    // whatever listens to it finds scores, centres and tables in agreement.
    scoresModel->setResults(scores, medianCenter, averageCenter);
    patientsModel->setResults(scores, medianCenter, averageCenter);
    scoresModel->refresh();
    patientsModel->refresh();
    patientsFilter->refresh();
    emit dataChanged();
}

void MainWindow::resetSelect()
{
    if (patientsModel)
        patientsView->clearSelection();
}

QString MainWindow::defaultGraphName() const
{
    // Counted from the number of graph windows of selected patients open, and past the names in
    // use: after "Graph 1" has closed, "Graph 2" must not be proposed a second time.
    const QList<QMdiSubWindow *> windows = mdiArea->subWindowList();
    QSet<QString> taken;
    qint64 numbered = 0;
    for (const QMdiSubWindow *window : windows) {
        const GraphProvenance *provenance = GraphProvenance::of(window);
        // The name given at creation is preferred to the window title; a window without provenance
        // is known by its title alone.
        taken.insert(provenance ? provenance->name : window->windowTitle());
        if (provenance && provenance->kind == GraphProvenance::SelectedPatients)
            ++numbered;
    }
    // With "Graph 1" closed and "Graph 2" still open, numbered is 1, the search starts at 2, finds
    // that name taken and returns "Graph 3". The loop ends because only finitely many names are
    // taken.
    for (qint64 number = numbered + 1;; ++number) {
        const QString name = tr("Graph ") + QString::number(number);
        if (!taken.contains(name))
            return name;
    }
}

int MainWindow::patientRow(const QModelIndex &viewIndex) const
{
    // Translates a row of the sorted and filtered table into an index into records and scores. An
    // invalid index, one from another model or a row past the records gives -1, which callers must
    // check before using it.
    if (!viewIndex.isValid() || !patientsModel || viewIndex.model() != patientsFilter)
        return -1;
    const int row = patientsFilter->mapToSource(viewIndex).row();
    return row < records.size() ? row : -1;
}

void MainWindow::selectItems()
{
    if (!patientsModel)
        return;

    const QModelIndexList rows = patientsView->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        prompts->information(this, tr("0 selected"),
                             tr("Please select rows from table above to display as graph"));
        return;
    }

    // The prompt edits the proposed name in place. Cancelling it makes no window, while clearing
    // the text falls back to the proposal.
    QString name = defaultGraphName();
    if (!prompts->textLine(this, tr("Graph name"), tr("Name"), &name))
        return;
    if (name.isEmpty())
        name = defaultGraphName();

    // The two lists are filled together, so that entry i of both is the same patient. A row that
    // does not map to both records and scores is skipped in both.
    QVector<PatientRecord> selectedRecords;
    QVector<PatientScores> selectedScores;
    selectedRecords.reserve(rows.size());
    selectedScores.reserve(rows.size());
    for (const QModelIndex &index : rows) {
        const int row = patientRow(index);
        if (row < 0 || row >= records.size() || row >= scores.size())
            continue;
        selectedRecords.append(records.at(row));
        selectedScores.append(scores.at(row));
    }

    auto *subWindow = new QMdiSubWindow;
    subWindow->setAttribute(Qt::WA_DeleteOnClose);
    addGraphWindow(subWindow, name, true);
    auto *valueGraph = new GraphSubWindow(name, selectedRecords);
    const GraphCentres centres = graphCentres(medianCenter, averageCenter);
    // Only the selected patients are drawn, but the centres are those of the whole workbook, so a
    // patient falls in the same quadrant here as in the groups graph.
    auto *resultGraph =
        new ResultSubWindow(selectedScores, centres.variabilityMethod, centres.convergenceMethod,
                            centres.variabilityCentre, centres.convergenceCentre);
    resultGraph->setConvergencePerYear(timeAxis == TimeAxis::Years);
    auto *tabs = new QTabWidget;
    tabs->addTab(valueGraph, tr("HbA1c value graph"));
    tabs->addTab(resultGraph, tr("Patient result graph"));
    mdiArea->addSubWindow(subWindow);
    subWindow->setMinimumSize(kGraphWindowMinimum);
    subWindow->setWidget(tabs);
    // The least size would cut off the bottom of the value graph and its legend.
    subWindow->resize(subWindow->sizeHint().expandedTo(subWindow->minimumSize()));
    subWindow->show();

    patientsView->clearSelection();
}

void MainWindow::closeFile()
{
    if (!keepMarks())
        return;
    closeFileAction->setEnabled(false);
    agreementAction->setEnabled(false);
    exportReportAction->setEnabled(false);
    showGraphButton->setEnabled(false);
    resetSelectionButton->setEnabled(false);

    // Detach first, delete after: the views leave their proxies, the proxies leave their sources,
    // and only then do the models go. The pointers are set to null because other methods test them
    // to see whether a file is open.
    attachModel(patientsView, nullptr);
    patientsFilter->setSourceModel(nullptr);
    attachModel(resultsView, nullptr);
    resultsColumns->setSourceModel(nullptr);
    delete patientsModel;
    patientsModel = nullptr;
    delete scoresModel;
    scoresModel = nullptr;
    fitPatientsColumns();

    records.clear();
    scores.clear();
    // Back to the default axis before the label is updated. scoresModel is already null, so
    // showTimeAxis() changes only the label.
    timeAxis = TimeAxis::Visit;
    showTimeAxis();
    workbookFile.clear();
    workbookSheet.clear();
    workbookPath.clear();
    updateWindowTitle();
    // With the records gone there are no marks left to lose, so the baseline is emptied with them.
    savedMarks.clear();

    mdiArea->closeAllSubWindows();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window open and makes close() return false, which the exit
    // command relies on.
    if (!keepMarks()) {
        event->ignore();
        return;
    }
    // Whatever the user chose is settled: the window goes, and must not ask again on the way.
    savedMarks = currentMarks();
    QMainWindow::closeEvent(event);
}

void MainWindow::showTimeAxis()
{
    const bool perYear = timeAxis == TimeAxis::Years;
    convergenceMethodLabel->setText(convergenceMethodName(CConfig::instance()->convergenceMethod(), perYear));
    // The model exists only while a workbook is open, but the label is always there, so the label
    // is set either way.
    if (scoresModel)
        scoresModel->setPerYear(perYear);
}

void MainWindow::updateWindowTitle()
{
    // The title has three forms: the program's name alone, with the file, or with file and sheet.
    // The file and sheet names pass through titlePart(), since Qt would take a "[*]" in them for
    // its modified mark.
    if (workbookFile.isEmpty())
        setWindowTitle(tr("Glycated Hemoglobin"));
    else if (workbookSheet.isEmpty())
        setWindowTitle(tr("%1 — %2").arg(titlePart(workbookFile), tr("Glycated Hemoglobin")));
    else
        setWindowTitle(tr("%1 — %2 — %3")
                           .arg(titlePart(workbookFile), titlePart(workbookSheet),
                                tr("Glycated Hemoglobin")));
}
