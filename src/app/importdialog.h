// The import of a laboratory export, in the manner of a spreadsheet program's text import: what
// detection found, each choice overridable, and a live preview of the first lines as the choices
// read them. OK ("Import") is enabled only when the choices read a line.
#pragma once

#include "detection.h"
#include "importoptions.h"
#include "linesource.h"

#include <QDialog>

class CImportPreview;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableView;

class ImportDialog : public QDialog
{
    Q_OBJECT
public:
    // A text export: head holds its first bytes (the whole file when complete).
    ImportDialog(const QString &fileName, const QByteArray &head, bool complete, const labexport::Detection &detection,
                 QWidget *parent = nullptr);
    // A workbook's sheet in long form: sample holds its first rows.
    ImportDialog(const QString &fileName, const QString &sheetName, const QVector<labexport::SampleLine> &sample,
                 const labexport::ImportOptions &detected, const QStringList &notes, QWidget *parent = nullptr);

    labexport::ImportOptions options() const { return m_options; }
    // Shows the options in the controls (the encoding and separator read the sample again).
    void setOptions(const labexport::ImportOptions &options);
    // Whether the options read: the columns needed are chosen and a line of the preview reads.
    bool canImport() const { return m_canImport; }
    QString statusText() const;

    // The lines the preview shows.
    static constexpr int kPreviewLines = 200;

    QComboBox *encodingBox = nullptr;
    QComboBox *separatorBox = nullptr;
    QComboBox *decimalBox = nullptr;
    QSpinBox *startLineBox = nullptr;
    QCheckBox *headerBox = nullptr;
    QComboBox *idBox = nullptr;
    QComboBox *dateBox = nullptr;
    QComboBox *valueBox = nullptr;
    QComboBox *unitColumnBox = nullptr;
    QComboBox *dateFormBox = nullptr;
    QComboBox *unitBox = nullptr;
    QComboBox *sameDayBox = nullptr;
    QTableView *previewView = nullptr;
    QLabel *notesLabel = nullptr;
    QLabel *statusLabel = nullptr;
    QPushButton *importButton = nullptr;
    CImportPreview *previewModel = nullptr;

private:
    void build(const QString &fileName, const QString &sheetName);
    void readSample();
    void fillColumnBoxes();
    void showOptions();
    void takeControls();
    void textChosen();
    void refresh();

    bool m_workbook;
    QByteArray m_head;
    bool m_complete = false;
    QVector<labexport::SampleLine> m_sample;
    labexport::ImportOptions m_options;
    QStringList m_notes;
    bool m_canImport = false;
    bool m_showing = false;
    QGroupBox *m_textGroup = nullptr;
};
