#pragma once

#include "methodagreement.h"

#include <QWidget>

class AgreementGraph;
class AgreementHeatmap;
class AgreementIdealGraph;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;

// The method agreement window: the nine combinations against each other ("Combinations"), against
// the ideal marks ("Ideal marks"), and the single measures ("Measures"). It keeps its own copy of
// the patients, scores and median centre it was computed from; a later change in the main window
// does not reach it.
class AgreementWindow : public QWidget
{
    Q_OBJECT
public:
    AgreementWindow(QVector<PatientRecord> records, QVector<PatientScores> scores, PatientScores medianCenter,
                    QWidget *parent = nullptr);

    enum Tab { CombinationsTab = 0, IdealTab = 1, MeasuresTab = 2 };

    const agreement::MethodAgreement &agreement() const { return result; }
    QTabWidget *tabs() const { return tabWidget; }
    // The picture of the current tab, which "Export graph" writes.
    AgreementGraph *currentGraph() const;
    // What "Copy" of that tab puts on the clipboard: tab-separated lines, a header first.
    QString tableText(int tab) const;

    AgreementHeatmap *combinationsGraph = nullptr;
    AgreementIdealGraph *idealGraph = nullptr;
    AgreementHeatmap *measuresGraph = nullptr;
    QTableWidget *idealTable = nullptr;
    QTableWidget *measureTable = nullptr;
    QLabel *noMarksLabel = nullptr;
    // Beside the tabs, so that it is in sight however small the window: copies the current tab's table.
    QPushButton *copyButton = nullptr;

public slots:
    void copyTable(int tab);

private:
    QWidget *makeCombinationsTab();
    QWidget *makeIdealTab();
    QWidget *makeMeasuresTab();

    QVector<PatientRecord> records;
    QVector<PatientScores> scores;
    PatientScores medianCenter;
    agreement::MethodAgreement result;
    QTabWidget *tabWidget = nullptr;
};

// Writes the picture of the window's current tab to fileName as an A4 SVG page, through the
// picture's own drawing routine, via a temporary file renamed into place. On failure returns false
// and sets error to the reason.
bool writeAgreementSvg(const QString &fileName, AgreementWindow *window, QString *error = nullptr);
