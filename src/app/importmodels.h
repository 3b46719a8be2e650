// The tables of the import: the preview of an export's first lines as the options read them, and
// the report of the lines left out.
#pragma once

#include "importer.h"
#include "importoptions.h"
#include "linesource.h"
#include "measurement.h"

#include <QAbstractTableModel>

// One row per line of the sample: what the import makes of it, then its fields. Lines left out
// are tinted, the header line is bold, lines before the start are grey.
class CImportPreview : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum class LineState { BeforeStart, Header, Read, Blank, LeftOut };

    explicit CImportPreview(QObject *parent = nullptr);

    // workbook: the lines are a workbook's rows (the vertical header says "Row").
    void setLines(const QVector<labexport::SampleLine> &lines, bool workbook);
    void setOptions(const labexport::ImportOptions &options);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    int fieldColumns() const { return m_fieldColumns; }
    const QVector<labexport::SampleLine> &lines() const { return m_lines; }
    LineState state(int row) const;
    QString reason(int row) const;
    // The text the column's name gives: the header line's field, else the first value.
    QString columnName(int column) const;

private:
    void evaluate();

    QVector<labexport::SampleLine> m_lines;
    labexport::ImportOptions m_options;
    bool m_workbook = false;
    int m_fieldColumns = 0;
    QVector<LineState> m_states;
    QStringList m_reasons;
};

// The report: line, the line as read, the reason.
class CImportReport : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit CImportReport(const labexport::ImportReport &report, bool workbook, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The rows given (all when empty) as tab-separated text with a header line, for a spreadsheet.
    QString text(const QList<int> &rows = {}) const;

private:
    labexport::ImportReport m_report;
    bool m_workbook;
};
