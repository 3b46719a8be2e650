#pragma once

#include "patient.h"
#include "progress.h"
#include "timeaxis.h"

#include <QMainWindow>
#include <QStringList>

class CPatientScore;
class CPatientsFilter;
class CPatientsModel;
class Prompts;
class QAction;
class QDialog;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMenu;
class QPushButton;
class QTableView;
class QVBoxLayout;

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
    QMenu *helpMenu = nullptr;
    QAction *methodsAction = nullptr;
    QAction *aboutAction = nullptr;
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
    // The record behind a row of patientsView, -1 for none.
    int patientRow(const QModelIndex &viewIndex) const;
    // The workbook open and the sheet its patients came from, as the title shows them.
    QString workbookFile;
    QString workbookSheet;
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
    void createImportAction();
    void createWidgets();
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
};
