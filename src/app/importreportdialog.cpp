/*
 * Shows what an import read and left out, and waits for one of three answers: open the patients,
 * go back to the import's choices, or cancel. The constructor turns the counts of the report into
 * a summary and hands the listed lines to a CImportReport for the table. Copying takes its text
 * from that model and the table's selection, while saving writes the dialog's own copy of the
 * report and ignores the selection. Neither closes the dialog, so both can be repeated before the
 * user answers.
 */
#include "importreportdialog.h"

#include "importmodels.h"
#include "prompts.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSaveFile>
#include <QTableView>
#include <QVBoxLayout>

#include <set>

ImportReportDialog::ImportReportDialog(const QString &fileName, const labexport::ImportResult &result, bool workbook,
                                       labexport::SameDay sameDay, Prompts *prompts, const QString &folder,
                                       QWidget *parent)
    : QDialog(parent), m_report(result.report), m_fileName(fileName), m_folder(folder), m_prompts(prompts)
{
    setWindowTitle(tr("Import report"));
    // The default locale groups the digits of the counts, so 12345 reads 12,345 in an English
    // locale. Container sizes are cast to qlonglong to pick one overload of toString() whatever
    // integer type size() returns.
    const QLocale locale;
    const labexport::ImportReport &report = result.report;
    QStringList summary;
    summary.append(tr("%1 measurements of %2 patients read from “%3”.")
                       .arg(locale.toString(report.measurements), locale.toString(qlonglong(result.records.size())),
                            QFileInfo(fileName).fileName()));
    // Each sentence from here on is added only when its count is above zero, so an import without
    // losses keeps a one-sentence summary.
    if (report.leftOut > 0)
        summary.append(workbook ? tr("%1 rows were left out.").arg(locale.toString(report.leftOut))
                                : tr("%1 lines were left out.").arg(locale.toString(report.leftOut)));
    // The same count needs two wordings, because sameDay decides what became of the duplicates:
    // averaged per day with Mean, otherwise all kept in file order.
    if (report.duplicates > 0)
        summary.append(sameDay == labexport::SameDay::Mean
                           ? tr("%1 measurements fall on the same day as an earlier one of the same patient; each "
                                "day's values are averaged.")
                                 .arg(locale.toString(report.duplicates))
                           : tr("%1 measurements fall on the same day as an earlier one of the same patient; all "
                                "are kept, in the order of the file.")
                                 .arg(locale.toString(report.duplicates)));
    if (report.blankLines > 0)
        summary.append(tr("%1 blank lines were skipped.").arg(locale.toString(report.blankLines)));
    // The report can count more lines than it carries. With 1000 entries in report.lines and
    // notListed at 250, the text says the first 1000 are shown and 250 more are not.
    if (report.notListed > 0)
        summary.append(tr("The list shows the first %1; %2 more are not listed.")
                           .arg(locale.toString(qlonglong(report.lines.size())), locale.toString(report.notListed)));
    if (report.invalidBytes > 0)
        summary.append(tr("%1 bytes are not text in the encoding chosen and read as “�”: check the encoding.")
                           .arg(locale.toString(report.invalidBytes)));

    auto *layout = new QVBoxLayout(this);
    summaryLabel = new QLabel(summary.join(QLatin1Char(' ')));
    summaryLabel->setWordWrap(true);
    layout->addWidget(summaryLabel);

    // A view does not own its model, so the dialog is made the parent and deletes it.
    reportModel = new CImportReport(report, workbook, this);
    reportView = new QTableView;
    reportView->setModel(reportModel);
    reportView->setSelectionBehavior(QAbstractItemView::SelectRows);
    reportView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    reportView->setWordWrap(false);
    reportView->verticalHeader()->hide();
    reportView->horizontalHeader()->setStretchLastSection(true);
    // Column 0 is fitted to its contents and column 1, the line as read, gets a fixed width,
    // because a long line would otherwise push the reason out of sight. The last column takes the
    // space that is left.
    reportView->resizeColumnToContents(0);
    reportView->setColumnWidth(1, 380);
    layout->addWidget(reportView, 1);

    auto *copyAction = new QAction(tr("Copy"), reportView);
    copyAction->setShortcuts(QKeySequence::Copy);
    // With the widget context the copy keys work only while the table itself has the focus, so
    // they do not take over copying in other widgets.
    copyAction->setShortcutContext(Qt::WidgetShortcut);
    connect(copyAction, &QAction::triggered, this, &ImportReportDialog::copy);
    reportView->addAction(copyAction);

    auto *buttons = new QDialogButtonBox;
    // Buttons with the action or reset role do not make the button box emit accepted() or
    // rejected(). Copy, save and back are therefore connected one by one below, and only the open
    // and cancel buttons go through the box.
    copyButton = buttons->addButton(tr("&Copy"), QDialogButtonBox::ActionRole);
    copyButton->setToolTip(tr("Copies the selected lines, or all, for a spreadsheet"));
    saveButton = buttons->addButton(tr("&Save as CSV..."), QDialogButtonBox::ActionRole);
    backButton = buttons->addButton(tr("&Back"), QDialogButtonBox::ResetRole);
    backButton->setToolTip(tr("Back to the import's choices"));
    openButton = buttons->addButton(tr("&Open the patients"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    openButton->setDefault(true);
    connect(copyButton, &QPushButton::clicked, this, &ImportReportDialog::copy);
    connect(saveButton, &QPushButton::clicked, this, [this] { saveAs(); });
    // Back is 2, apart from QDialog's Rejected (0) and Accepted (1), so the caller of exec() can
    // tell the three answers apart.
    connect(backButton, &QPushButton::clicked, this, [this] { done(Back); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(900, 520);
}

void ImportReportDialog::copy()
{
    // The selection lists one index per cell, so a selected row turns up once for each of its
    // columns. The set reduces them to one entry per row and sorts them: picking row 5 and then
    // row 2 still copies 2, 5. An empty set makes text() return all rows.
    std::set<int> rows;
    for (const QModelIndex &index : reportView->selectionModel()->selectedIndexes())
        rows.insert(index.row());
    QApplication::clipboard()->setText(reportModel->text(QList<int>(rows.begin(), rows.end())));
}

bool ImportReportDialog::saveAs()
{
    const QFileInfo source(m_fileName);
    // Only the last suffix is dropped: "lab.march.csv" proposes "lab.march-left-out.csv" in the
    // folder passed to the constructor.
    const QString proposal = QDir(m_folder).filePath(source.completeBaseName() + tr("-left-out") + QStringLiteral(".csv"));
    const QString target = m_prompts->saveFileName(this, tr("Save the report"), proposal, tr("CSV file (*.csv)"));
    if (target.isEmpty())
        return false;
    // Absolute paths are compared, so a relative name for the same file is recognised as well.
    if (QFileInfo(target).absoluteFilePath() == source.absoluteFilePath()) {
        m_prompts->information(this, tr("Save the report"),
                               tr("The report cannot replace the export it reports on. Choose another file name."));
        return false;
    }
    QSaveFile file(target);
    const QByteArray csv = labexport::reportCsv(m_report);
    // QSaveFile writes to a temporary file and puts it in the target's place in commit(). After a
    // failed open, a short write or a failed commit, an existing target keeps its old contents.
    // The order matters, since each step needs the one before it.
    if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size() || !file.commit()) {
        m_prompts->information(this, tr("Save the report"),
                               tr("Cannot write %1: %2").arg(QDir::toNativeSeparators(target), file.errorString()));
        return false;
    }
    // Set only after a successful commit, so a cancelled or failed save leaves the name of the
    // last good one.
    savedFile = target;
    return true;
}
