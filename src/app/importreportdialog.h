// What an import left out, before its patients open: a summary and the table of every line left
// out and every same-day duplicate, to copy or save as CSV.
#pragma once

#include "importer.h"

#include <QDialog>

class CImportReport;
class Prompts;
class QLabel;
class QPushButton;
class QTableView;

class ImportReportDialog : public QDialog
{
    Q_OBJECT
public:
    // exec() gives Accepted to open the patients, Back to change the import's choices, Rejected to
    // leave everything as it was.
    enum Answer { Back = 2 };

    ImportReportDialog(const QString &fileName, const labexport::ImportResult &result, bool workbook,
                       labexport::SameDay sameDay, Prompts *prompts, const QString &folder, QWidget *parent = nullptr);

    // The selected rows, or all rows when none is selected, to the clipboard.
    void copy();
    // Asks for a file and writes the report as CSV; false when cancelled or it could not be written.
    bool saveAs();

    QLabel *summaryLabel = nullptr;
    QTableView *reportView = nullptr;
    QPushButton *copyButton = nullptr;
    QPushButton *saveButton = nullptr;
    QPushButton *openButton = nullptr;
    QPushButton *backButton = nullptr;
    CImportReport *reportModel = nullptr;
    // Where the report was saved last.
    QString savedFile;

private:
    labexport::ImportReport m_report;
    QString m_fileName;
    QString m_folder;
    Prompts *m_prompts;
};
