#pragma once

#include "patient.h"
#include "progress.h"
#include "timeaxis.h"

#include <QMainWindow>
#include <QStringList>

class CPatientScore;
class CPatientsFilter;
class CPatientsModel;
class CResultsColumns;
class FilterChoices;
class Prompts;
class RecentFiles;
class SubWindowPlacer;
class WindowMenu;
class QAction;
class QDialog;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPushButton;
class QTableView;
class QVBoxLayout;
struct GraphPage;

// The one top-level window. It owns the data of the open workbook and the two table models,
// which read that data through references, so the data members never move while it lives.
// Its parts are public so that the commands can be checked from outside, as for the dialogs.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    MainWindow();
    ~MainWindow() override;

public slots:
    void open();
    void save();
    void saveSvg();
    void printGraph();
    void savePrepareAnova();
    void split();
    void editConfig();
    void resetSelect();
    void selectItems();
    void closeFile();
    void customMenuRequested(QPoint pos);
    void setKvad1();
    void setKvad2();
    void setKvad3();
    void setKvad4();
    void setNoIdeal();
    void importMarks();
    void exportMarks();
    void showMethods();
    void showAbout();
    void methodAgreement();
    void importLabExport();
    void exportReport();

signals:
    // The ideal marks changed: a mark from the menu, or an import.
    void idealMarksChanged();
    // The patients, their scores or the centres changed: a workbook opened, or the settings
    // computed them again.
    void dataChanged();

public:
    // Opens fileName as "Open File" does once the user has chosen it: a file that cannot be read
    // is reported and leaves the window as it was. True when the workbook opened. A laboratory
    // export (.csv, .tsv, .txt, or a workbook of one measurement per row) goes to the import.
    // imported: patients already read from fileName by the import, to be scored and shown.
    bool openWorkbook(const QString &fileName, QVector<PatientRecord> *imported = nullptr,
                      const QString &importedSheet = QString());
    // The import dialog on fileName, then its patients in place of the open workbook's; a
    // cancel or a failure leaves the window as it was. True when the patients opened.
    bool importExport(const QString &fileName);
    // The workbooks named on the command line: the first opens, the others are named in a box.
    void openAtStart(const QStringList &fileNames);

    qint32 contextRow = -1;
    QVector<PatientRecord> records;
    QVector<PatientScores> scores;
    PatientScores medianCenter;
    PatientScores averageCenter;
    // The axis the convergence measures of the open patients are on: years only when the setting
    // asks for it and the patients carry visit dates.
    TimeAxis timeAxis = TimeAxis::Visit;
    QAction *openAction = nullptr;
    QAction *saveAction = nullptr;
    QAction *exportGraphAction = nullptr;
    QAction *printAction = nullptr;
    QAction *saveAnalysisAction = nullptr;
    QAction *groupsGraphAction = nullptr;
    QAction *settingsAction = nullptr;
    QAction *exitAction = nullptr;
    QAction *closeFileAction = nullptr;
    QAction *importMarksAction = nullptr;
    QAction *exportMarksAction = nullptr;
    QAction *importExportAction = nullptr;
    QMenu *fileMenu = nullptr;
    QMdiArea *mdiArea = nullptr;
    QTableView *patientsView = nullptr;
    QTableView *resultsView = nullptr;
    QVBoxLayout *sidePanelLayout = nullptr;
    QPushButton *showGraphButton = nullptr;
    QPushButton *resetSelectionButton = nullptr;
    CPatientsModel *patientsModel = nullptr;
    CPatientScore *scoresModel = nullptr;
    QLabel *convergenceMethodLabel = nullptr;
    QLabel *variabilityMethodLabel = nullptr;
    QLabel *centerMethodLabel = nullptr;
    QLabel *offsetLabel = nullptr;
    QMenu *analysisMenu = nullptr;
    QAction *agreementAction = nullptr;
    QAction *exportReportAction = nullptr;
    QMenu *helpMenu = nullptr;
    QAction *methodsAction = nullptr;
    QAction *aboutAction = nullptr;
    // "Window": the sub-windows of mdiArea, which open whole in view (placer).
    QMenu *windowMenu = nullptr;
    WindowMenu *windowActions = nullptr;
    SubWindowPlacer *placer = nullptr;
    // "File > Open Recent".
    RecentFiles *recentFiles = nullptr;
    // Where the file dialogs open: the folder of the last file opened or saved in this run, at
    // first the working directory.
    QString lastFolder;
    // Where "Methods" looks for the description of the methods; the first file found is shown.
    QStringList methodsFiles;
    // Made on the first "Methods" and kept for the next.
    QDialog *methodsDialog = nullptr;
    // "Filter IDs" above the patients table. The table shows patientsModel through
    // patientsFilter, so a row of patientsView is a patient only after patientRow().
    QLineEdit *filterEdit = nullptr;
    CPatientsFilter *patientsFilter = nullptr;
    // The verdict and mark the patients shown must have, beside "Filter IDs".
    FilterChoices *filterChoices = nullptr;
    // The method results table shows scoresModel through resultsColumns: the patients that the
    // patients table shows, in its order.
    CResultsColumns *resultsColumns = nullptr;
    // The record behind a row of patientsView, -1 for none.
    int patientRow(const QModelIndex &viewIndex) const;
    // The workbook open and the sheet its patients came from, as the title shows them.
    QString workbookFile;
    QString workbookSheet;
    // The absolute path of the workbook open, empty when none is.
    QString workbookPath;
    // The marks of the patients as they were last exported or written into a data analysis
    // workbook, or as a workbook opened; the marks are safe while they match it.
    QVector<qint32> savedMarks;
    // How many patients' marks differ from savedMarks.
    int changedMarks() const;

protected:
    // A single local .xlsx file dropped on the window opens as with "Open File".
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // Marks that would be lost are exported or discarded first, as the user chooses.
    void closeEvent(QCloseEvent *event) override;

private:
    void createActions();
    void createPrintAction();
    // The page of the current sub-window's graphs (selection or groups graph window); null for
    // none, or for a window of another kind.
    GraphPage currentGraphPage() const;
    void createImportAction();
    void createReportAction();
    void createWidgets();
    // The parts of the window that hold its sub-windows: the placer, the "Window" menu, the
    // titles that name where a graph window's data came from.
    void createWindowMenu();
    void addGraphWindow(QMdiSubWindow *subWindow, const QString &name, bool selectedPatients);
    void retitleGraphWindows();
    // Sorting by the headers of both tables and the method results table's columns following
    // the patients table.
    void createTableSorting();
    void patientsSortClicked(int column);
    void methodSortClicked(int row);
    void followPatientsTable();
    // The patients table and the method results table, after marks changed for rows first to
    // last (all rows without arguments).
    void marksChanged(int first = 0, int last = -1);
    // Shows the visit columns when the patients have dates, the panel then wide enough for them.
    void fitPatientsColumns();
    // The status bar's word that a file was written.
    void showSaved(const QString &fileName);
    void openRecent(const QString &fileName);
    // The size and place the window starts with: where the user left it in the last run, else
    // large enough for a new graph window to fit whole in the graph area.
    void placeAtStart();
    void rememberPlace() const;
    void updateWindowTitle();
    // The side panel's and the results table's convergence names follow timeAxis.
    void showTimeAxis();
    QString defaultGraphName() const;
    void showContextMenuForCurrentRow();
    void markContextRow(qint32 kvadrant);
    void rememberFolder(const QString &fileName);
    QVector<qint32> currentMarks() const;
    // Asks what becomes of marks that changed, before they would be lost; false when the user
    // cancels or the export they chose did not happen.
    bool keepMarks();
    bool exportMarksFile();
    void saveWorkbook(const QString &caption,
                      const std::function<bool(const QString &, QString *,
                                               const ProgressCallback &)> &write);

    Prompts *prompts;
    // The sort the user chose by a header: a column of the patients table or a method row of
    // the method results table (-1 for none), and its direction.
    int patientsSortColumn = -1;
    int methodSortRow = -1;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
};
