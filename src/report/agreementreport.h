#pragma once

#include "methodagreement.h"
#include "patient.h"

#include <QDateTime>
#include <QString>
#include <QVector>

// The report of one workbook's analysis as a PDF file of A4 pages: where the data came from and
// with which settings, how the patients fall into the quadrants (the groups graph), how the
// method combinations agree with the ideal marks and with each other, and the methods with their
// references. Drawn with Qt Gui alone (a QGuiApplication must exist), through the paint room's
// routines, so that the program and the batch command write the same report.
struct ReportInput
{
    QString workbookFile; // the file name, without its folder
    QString sheet;
    QDateTime created;
    QString programVersion;
    // The settings in force: they choose the groups graph's methods and centre.
    int convergenceMethod = 0;
    int variabilityMethod = 0;
    bool medianCentre = true;
    quint64 offset = 3;
    quint64 minimumVisits = 0; // 0: every patient is classified
    bool yearsAxis = false;    // the convergence measures per year since the first visit
    QVector<PatientScores> scores;
    PatientScores medianCenter;
    PatientScores averageCenter;
    agreement::MethodAgreement agreement;
};

// Writes the report to fileName through a temporary file beside it, renamed into place when
// complete, so that a failure leaves an existing file as it was. On failure returns false and
// sets error to the reason.
bool writeAgreementReport(const QString &fileName, const ReportInput &input, QString *error = nullptr);

// The number of pages writeAgreementReport writes.
int agreementReportPages();
