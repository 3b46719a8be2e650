#pragma once

#include "agreementtables.h"
#include "methodagreement.h"

#include <QFutureWatcher>
#include <QWidget>

class AgreementGraph;
class AgreementHeatmap;
class AgreementIdealGraph;
class QLabel;
class QPainter;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimer;

// What the method agreement is computed from: copies of the open workbook's patients, scores and
// median centre, with the bootstrap's settings; workbook names the file for the caption.
struct AgreementInput
{
    QVector<PatientRecord> records;
    QVector<PatientScores> scores;
    PatientScores medianCenter;
    agreement::AgreementOptions options;
    QString workbook;
};

// The method agreement window: the nine combinations against each other ("Combinations"), against
// the ideal marks ("Ideal marks"), and the single measures ("Measures"). It follows the open
// workbook: setInput with new data (another workbook, changed marks or settings) computes the
// comparison again off the interface's thread and shows it when done, the old figures staying
// in sight until then.
class AgreementWindow : public QWidget
{
    Q_OBJECT
public:
    // Computes the first comparison at once.
    explicit AgreementWindow(AgreementInput input, QWidget *parent = nullptr);
    ~AgreementWindow() override;

    enum Tab { CombinationsTab = 0, IdealTab = 1, MeasuresTab = 2 };

    const agreement::MethodAgreement &agreement() const { return result; }
    const AgreementInput &input() const { return current; }
    // True from setInput until the figures of its data are shown.
    bool isUpdating() const;
    QTabWidget *tabs() const { return tabWidget; }
    // The picture of the current tab, which "Export graph" writes.
    AgreementGraph *currentGraph() const;
    // The table of numbers that goes beside the current tab's picture on its exported page.
    AgreementTables::Table currentPageTable() const;
    // What "Copy" of that tab puts on the clipboard: tab-separated lines, a header first.
    QString tableText(int tab) const;
    // The combination whose confusion matrix, quadrants and tests the Ideal marks tab shows.
    int selectedCombination() const;

    QLabel *captionLabel = nullptr;
    AgreementHeatmap *combinationsGraph = nullptr;
    AgreementIdealGraph *idealGraph = nullptr;
    AgreementHeatmap *measuresGraph = nullptr;
    QTableWidget *idealTable = nullptr;
    QLabel *selectedLabel = nullptr;
    QTableWidget *quadrantTable = nullptr;
    QTableWidget *testsTable = nullptr;
    QTableWidget *measureTable = nullptr;
    QLabel *noMarksLabel = nullptr;
    // Beside the tabs, so that it is in sight however small the window: copies the current tab's table.
    QPushButton *copyButton = nullptr;

public slots:
    void copyTable(int tab);
    // Computes the comparison of input again, once the changes of the moment have settled.
    void setInput(AgreementInput input);

signals:
    // The figures of the latest input are shown.
    void updated();

private:
    QWidget *makeCombinationsTab();
    QWidget *makeIdealTab();
    QWidget *makeMeasuresTab();
    void startComputing();
    void computed();
    // Fills every table, picture and caption from result.
    void showResult();
    void showSelected(int combination);

    AgreementInput current;
    agreement::MethodAgreement result;
    QTabWidget *tabWidget = nullptr;
    QTimer *settle = nullptr;
    QFutureWatcher<agreement::MethodAgreement> *watcher = nullptr;
    // A newer input arrived while the comparison of an older one ran.
    bool pending = false;
    bool waiting = false;
};

// The page of the window's current tab in area: its picture, and below it the table of its figures.
// The exported SVG page and the printed page both are this.
void drawAgreementPage(QPainter *painter, AgreementWindow *window, const QRectF &area);

// Writes the picture of the window's current tab to fileName as an A4 SVG page, with the table of
// its figures below it, through the picture's own drawing routine, via a temporary file renamed
// into place. On failure returns false and sets error to the reason.
bool writeAgreementSvg(const QString &fileName, AgreementWindow *window, QString *error = nullptr);
