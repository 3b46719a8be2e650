/*
 * Two read-only table models: one shows sample lines as the current options read them, the other
 * lists the lines of an import report. In the preview, setLines() and setOptions() both end in
 * evaluate(), which stores a state and a reason for each line; the cells, the colours and the
 * import dialog's counts are taken from these. Its column 0 holds the reason, so field n stands in
 * column n + 1. The report model has no setters and can also give its rows as tab-separated text.
 */
#include "importmodels.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QLocale>
#include <QPalette>

namespace {

// More columns than an export has are not worth a column of the preview each.
constexpr int kMaxPreviewColumns = 64;

QColor leftOutTint() { return QColor(0xfd, 0xe2, 0xe1); }

} // namespace

CImportPreview::CImportPreview(QObject *parent) : QAbstractTableModel(parent) {}

void CImportPreview::setLines(const QVector<labexport::SampleLine> &lines, bool workbook)
{
    // The reset encloses the change of lines and the evaluation, so a view does not ask for rows
    // while m_lines and m_states differ in length.
    beginResetModel();
    m_lines = lines;
    m_workbook = workbook;
    m_fieldColumns = 0;
    // The longest line sets the number of columns: lines of 3, 5 and 4 fields give 5, and
    // columnCount() adds one for the reason.
    for (const labexport::SampleLine &line : m_lines)
        m_fieldColumns = std::max(m_fieldColumns, int(line.fields.size()));
    m_fieldColumns = std::min(m_fieldColumns, kMaxPreviewColumns);
    evaluate();
    endResetModel();
}

void CImportPreview::setOptions(const labexport::ImportOptions &options)
{
    beginResetModel();
    m_options = options;
    evaluate();
    endResetModel();
}

// Judges the lines from top to bottom, because whether a line is the header depends on those
// before it. The results are appended in step with m_lines, one state and one reason per line, so
// that a row number fits all three lists.
void CImportPreview::evaluate()
{
    m_states.clear();
    m_reasons.clear();
    const QDate today = m_options.effectiveToday();
    // Without a header the flag is set from the start, and no line is taken for column names.
    bool headerSeen = !m_options.header;
    for (const labexport::SampleLine &line : m_lines) {
        LineState state = LineState::Read;
        QString reason;
        // Compares the line's number in the source and not its row here.
        if (line.line < m_options.startLine) {
            state = LineState::BeforeStart;
            reason = tr("Not read: before the start line");
        } else if (!headerSeen && line.fault.isEmpty()) {
            headerSeen = true;
            state = LineState::Header;
            reason = tr("Column names");
        } else if (!line.fault.isEmpty()) {
            // A faulty line uses up the header's place: if the start line has a fault, the next
            // line is read as data and not as column names.
            headerSeen = true;
            state = LineState::LeftOut;
            reason = line.fault;
        } else {
            // The views point into line.fields, which stays unchanged while they are in use.
            QVector<QStringView> fields;
            fields.reserve(line.fields.size());
            for (const QString &field : line.fields)
                fields.append(QStringView(field));
            labexport::Measurement measurement;
            if (m_options.idColumn < 0 || m_options.valueColumn < 0) {
                state = LineState::LeftOut;
                reason = tr("Choose the columns of the patient IDs and the values");
            } else {
                const labexport::LineVerdict verdict =
                    labexport::readMeasurement(fields, line.cells, m_options, today, &measurement);
                // Tested before the other faults, so that a blank line is not counted or tinted as
                // left out.
                if (verdict.fault == labexport::LineFault::EmptyLine) {
                    state = LineState::Blank;
                    reason = tr("Blank line: skipped");
                } else if (verdict.fault != labexport::LineFault::None) {
                    state = LineState::LeftOut;
                    reason = labexport::describeFault(verdict, fields, m_options, today);
                } else {
                    reason = tr("%1 mmol/mol").arg(QLocale().toString(measurement.value, 'g', 6));
                }
            }
        }
        m_states.append(state);
        m_reasons.append(reason);
    }
}

CImportPreview::LineState CImportPreview::state(int row) const
{
    // A row out of range gets a state that is neither counted nor tinted.
    return row >= 0 && row < m_states.size() ? m_states.at(row) : LineState::BeforeStart;
}

QString CImportPreview::reason(int row) const { return row >= 0 && row < m_reasons.size() ? m_reasons.at(row) : QString(); }

// Takes the first text found in the column from the start line on. That is normally the header's,
// but without a header, or with an empty cell in it, a value from a later line stands in. Lines
// with a fault of their own are passed over.
QString CImportPreview::columnName(int column) const
{
    for (int row = 0; row < m_lines.size(); ++row) {
        const LineState lineState = state(row);
        if (lineState == LineState::BeforeStart || !m_lines.at(row).fault.isEmpty())
            continue;
        if (lineState == LineState::Header || lineState == LineState::Read || lineState == LineState::LeftOut) {
            // value() gives an empty string where the line has fewer fields, and the search goes
            // on.
            const QString name = m_lines.at(row).fields.value(column).trimmed();
            if (!name.isEmpty())
                return name;
        }
    }
    return QString();
}

int CImportPreview::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_lines.size()); }

int CImportPreview::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || m_lines.isEmpty() ? 0 : m_fieldColumns + 1;
}

QVariant CImportPreview::data(const QModelIndex &index, int role) const
{
    // The column may equal m_fieldColumns, since column 0 is taken by the reason.
    if (!index.isValid() || index.row() >= m_lines.size() || index.column() > m_fieldColumns)
        return QVariant();
    const labexport::SampleLine &line = m_lines.at(index.row());
    const LineState lineState = state(index.row());
    const bool statusColumn = index.column() == 0;
    const int field = index.column() - 1;
    switch (role) {
    case Qt::DisplayRole:
        if (statusColumn)
            return reason(index.row());
        // A faulty line shows its raw text in the first field column and leaves the others empty.
        if (!line.fault.isEmpty())
            return field == 0 ? line.text : QString();
        return line.fields.value(field);
    case Qt::ToolTipRole:
        return reason(index.row());
    case Qt::BackgroundRole:
        if (lineState == LineState::LeftOut)
            return QBrush(leftOutTint());
        return QVariant();
    case Qt::ForegroundRole:
        // The tint is light whatever the palette, so the text is set to black; a dark theme's pale
        // text would be hard to read on it.
        if (lineState == LineState::LeftOut)
            return QBrush(QColor(Qt::black));
        if (lineState == LineState::BeforeStart || lineState == LineState::Blank)
            return QBrush(QPalette().color(QPalette::Disabled, QPalette::Text));
        return QVariant();
    case Qt::FontRole:
        if (lineState == LineState::Header) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant CImportPreview::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return QVariant();
    if (orientation == Qt::Vertical) {
        if (section < 0 || section >= m_lines.size())
            return QVariant();
        // The number in the source, which is also the one the dialog's status names.
        return QString::number(m_lines.at(section).line);
    }
    if (section < 0 || section > m_fieldColumns || m_lines.isEmpty())
        return QVariant();
    if (section == 0)
        return role == Qt::ToolTipRole ? tr("What the import makes of the line") : tr("Read as");
    // The fields follow the column of what the import makes of the line.
    --section;
    // With the ID in column 0, section 1 becomes 0 and reads "1" above "Patient ID". A unit column
    // counts as not read unless the unit is taken per line. The dialog splits the text at its line
    // break to measure it.
    QString roleName;
    if (section == m_options.idColumn)
        roleName = tr("Patient ID");
    else if (section == m_options.dateColumn)
        roleName = tr("Date");
    else if (section == m_options.valueColumn)
        roleName = tr("HbA1c value");
    else if (section == m_options.unitColumn && m_options.unit == labexport::Unit::PerLine)
        roleName = tr("Unit");
    else
        roleName = tr("not read");
    if (role == Qt::ToolTipRole)
        return tr("Column %1: %2").arg(section + 1).arg(roleName);
    return tr("%1\n%2").arg(section + 1).arg(roleName);
}

CImportReport::CImportReport(const labexport::ImportReport &report, bool workbook, QObject *parent)
    : QAbstractTableModel(parent), m_report(report), m_workbook(workbook)
{
}

int CImportReport::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_report.lines.size()); }

int CImportReport::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 3; }

QVariant CImportReport::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_report.lines.size() || index.column() >= 3)
        return QVariant();
    const labexport::ReportLine &line = m_report.lines.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        switch (index.column()) {
        case 0:
            return role == Qt::DisplayRole ? QVariant(line.line) : QVariant();
        case 1:
            return line.text;
        case 2:
            return line.reason;
        }
    }
    if (role == Qt::TextAlignmentRole && index.column() == 0)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    // Duplicates keep the view's own colours, which sets them apart from the other reported lines.
    if (role == Qt::BackgroundRole && !line.duplicate)
        return QBrush(leftOutTint());
    if (role == Qt::ForegroundRole && !line.duplicate)
        return QBrush(QColor(Qt::black));
    return QVariant();
}

QVariant CImportReport::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= 3)
        return QVariant();
    switch (section) {
    case 0:
        return m_workbook ? tr("Row") : tr("Line");
    case 1:
        return m_workbook ? tr("Row as read") : tr("Line as read");
    default:
        return tr("Reason");
    }
}

// Gives the column titles and then the chosen rows, one per line with tabs between the fields and
// a line break after the last row too. An empty list stands for the whole report.
QString CImportReport::text(const QList<int> &rows) const
{
    // A tab or line break inside a field would shift the columns or split the row, so it becomes a
    // space.
    const auto clean = [](QString text) {
        text.replace(QLatin1Char('\t'), QLatin1Char(' '));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        return text;
    };
    QString out = headerData(0, Qt::Horizontal).toString() + QLatin1Char('\t') + headerData(1, Qt::Horizontal).toString()
        + QLatin1Char('\t') + headerData(2, Qt::Horizontal).toString() + QLatin1Char('\n');
    const auto append = [&](const labexport::ReportLine &line) {
        out += QString::number(line.line) + QLatin1Char('\t') + clean(line.text) + QLatin1Char('\t') + clean(line.reason)
            + QLatin1Char('\n');
    };
    if (rows.isEmpty()) {
        for (const labexport::ReportLine &line : m_report.lines)
            append(line);
    } else {
        // Rows come out in the order given, and numbers out of range are skipped.
        for (int row : rows) {
            if (row >= 0 && row < m_report.lines.size())
                append(m_report.lines.at(row));
        }
    }
    return out;
}
