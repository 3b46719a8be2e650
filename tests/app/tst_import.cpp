// File > Import laboratory export through the window, every question answered by the test: the
// dialog shows what detection found and reads as the choices say, the report lists what was left
// out, and a cancel or a failure leaves the open workbook as it was.
#include "cconfig.h"
#include "fakeprompts.h"
#include "importdialog.h"
#include "importmodels.h"
#include "importreportdialog.h"
#include "mainwindow.h"
#include "testworkbook.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// init() writes these settings to config.ini in a fresh directory and then resets CConfig, so
// every test starts from the same known settings.
const QByteArray kConfig = "[Method]\nConvergence = 0\nVariance = 0\n[Result]\nMedian = 1\n"
                           "[Variable]\nSkip = 3\n[Info]\nShow = 1\n";

// Built from the source directory so that it does not hang on the current directory, which init()
// changes for each test.
QString czechExample() { return QStringLiteral(HBA1C_SOURCE_DIR "/examples/lab-export-cz.csv"); }

// A file that cannot be opened gives the same empty array as an empty file, so a missing example
// shows up as a failed comparison later on, not as an error here.
QByteArray fileBytes(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when every byte was accepted. An empty array counts as success, since 0 bytes written
// equals a size of 0; the "empty" row of cancelKeepsTheOpenWorkbook() relies on this.
bool writeFile(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Selects the first entry whose item data equals the value, as the data stays the same when labels
// are reworded. Setting the index emits the box's change signals, so the dialog reacts as it would
// to a user. The type T must be the one the data converts to: int for columns and enums, QString
// for separators.
template <typename T> void choose(QComboBox *box, const T &value)
{
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemData(i).value<T>() == value) {
            box->setCurrentIndex(i);
            return;
        }
    }
    // QFAIL marks the test as failed but returns only from choose(); the calling test carries on
    // with its next line.
    QFAIL("no such item");
}

// A long export as a workbook with real date cells, written by libxlsxwriter.
bool writeDatedWorkbook(const QString &fileName)
{
    lxw_workbook *workbook = workbook_new(fileName.toUtf8().constData());
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "Export");
    lxw_format *date = workbook_add_format(workbook);
    // A workbook stores a date as a plain number; the number format on the cell is what makes it a
    // date to a reader.
    format_set_num_format(date, "dd/mm/yyyy");
    worksheet_write_string(sheet, 0, 0, "Patient", nullptr);
    worksheet_write_string(sheet, 0, 1, "Sample date", nullptr);
    worksheet_write_string(sheet, 0, 2, "HbA1c", nullptr);
    // Patient A's rows are out of date order and one carries a time of 8:30, so that
    // longWorkbookOpensTheImport() can tell whether the import sorts by date and keeps only the
    // day.
    const struct
    {
        const char *id;
        lxw_datetime when;
        double value;
    } rows[] = {{"A", {2026, 3, 1, 0, 0, 0}, 55}, {"A", {2026, 1, 15, 8, 30, 0}, 60}, {"B", {2025, 12, 2, 0, 0, 0}, 48}};
    for (int i = 0; i < 3; ++i) {
        worksheet_write_string(sheet, lxw_row_t(i + 1), 0, rows[i].id, nullptr);
        // The library takes a non-const pointer to the date, so the const row needs a copy that
        // can be written to.
        lxw_datetime when = rows[i].when;
        worksheet_write_datetime(sheet, lxw_row_t(i + 1), 1, &when, date);
        worksheet_write_number(sheet, lxw_row_t(i + 1), 2, rows[i].value, nullptr);
    }
    // Closing is what writes the file, and it also frees the workbook with its sheet and format,
    // so none of these pointers may be used afterwards.
    return workbook_close(workbook) == LXW_NO_ERROR;
}

} // namespace

// Qt Test runs each private slot as a test, with init() before it and cleanup() after it, and does
// so again for each data row. The slot ending in _data is not a test: it supplies the rows for its
// namesake.
class TestImport : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void dialogShowsWhatDetectionFound();
    void dialogEnablesImportOnlyWhenTheChoicesRead();
    void newSeparatorSplitsAgain();
    void previewMarksEachLine();
    void importOpensThePatientsWithDates();
    void openFileAndCommandLineLeadToTheImport();
    void longWorkbookOpensTheImport();
    void cancelKeepsTheOpenWorkbook_data();
    void cancelKeepsTheOpenWorkbook();
    void backReturnsToTheChoices();
    void reportCopiesAndSaves();
    void noLineReadsIsSaid();

private:
    void newWindow();
    // Opens a workbook of one patient per row, which a failed import must leave open.
    void openWideWorkbook();

    // Members are destroyed from the last to the first, so the window goes before the prompts and
    // the prompts before the directory, the same order cleanup() keeps.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<InstalledPrompts> m_prompts;
    std::unique_ptr<MainWindow> m_window;
};

// The order matters: the current directory must change before config.ini is written by its
// relative name, CConfig is reset once that file is there, and the prompts are in place before the
// window is built.
void TestImport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
    QVERIFY(writeFile(QStringLiteral("config.ini"), kConfig));
    CConfig::resetInstance();
    m_prompts = std::make_unique<InstalledPrompts>();
    newWindow();
}

void TestImport::cleanup()
{
    m_window.reset();
    // Objects handed to deleteLater() wait for an event loop that may not run again between tests.
    // A null receiver deletes all those pending now, while the fake prompts still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_prompts.reset();
    CConfig::resetInstance();
    // Some systems refuse to remove a directory that is the current one, so the process steps out
    // before the temporary directory is deleted.
    QDir::setCurrent(QDir::tempPath());
    m_dir.reset();
}

// The old window is destroyed before the new one is built. A bare assignment would build the new
// one first and have both alive for a moment.
void TestImport::newWindow()
{
    m_window.reset();
    m_window = std::make_unique<MainWindow>();
    m_window->resize(1000, 700);
    m_window->show();
}

void TestImport::openWideWorkbook()
{
    const QString path = m_dir->filePath(QStringLiteral("wide.xlsx"));
    // The first row holds the headings, so the two rows W1 and W2 make the two records checked
    // below.
    QVERIFY(writeTestWorkbook(path, {{"ID", "1", "2"}, {"W1", 50, 52}, {"W2", 60, 58}}));
    QVERIFY(m_window->openWorkbook(path));
    QCOMPARE(m_window->records.size(), 2);
}

void TestImport::dialogShowsWhatDetectionFound()
{
    const QByteArray head = fileBytes(czechExample());
    ImportDialog dialog(czechExample(), head, true, labexport::detectText(head, true));
    QCOMPARE(dialog.encodingBox->currentText(), QStringLiteral("Windows-1250"));
    QCOMPARE(dialog.separatorBox->currentData().toString(), QStringLiteral(";"));
    QCOMPARE(dialog.decimalBox->currentData().toString(), QStringLiteral(","));
    QCOMPARE(dialog.startLineBox->value(), 2);
    QVERIFY(dialog.headerBox->isChecked());
    // Labels count columns from 1 while the item data counts from 0: "4: Výsledek" is the entry
    // that choose(dialog.valueBox, 3) picks.
    QCOMPARE(dialog.idBox->currentText(), QString::fromUtf8("1: Číslo pacienta"));
    QCOMPARE(dialog.dateBox->currentText(), QString::fromUtf8("2: Datum odběru"));
    QCOMPARE(dialog.valueBox->currentText(), QString::fromUtf8("4: Výsledek"));
    QCOMPARE(dialog.unitColumnBox->currentText(), QString::fromUtf8("5: Jednotka"));
    QCOMPARE(dialog.dateFormBox->currentData().toInt(), int(labexport::DateForm::DayMonthYear));
    QCOMPARE(dialog.unitBox->currentData().toInt(), int(labexport::Unit::PerLine));
    QCOMPARE(dialog.sameDayBox->currentText(), QStringLiteral("keep each, in the order of the file"));
    QVERIFY(dialog.canImport());
    QVERIFY(dialog.importButton->isEnabled());
    // The numbers add up with the preview: 92 lines, less the title and the heading line, leave
    // 90, which is 85 read and 5 left out.
    QVERIFY2(dialog.statusText().startsWith(QLatin1String("The whole file: 85 read, 5 left out (first line 54")),
             qPrintable(dialog.statusText()));
}

void TestImport::dialogEnablesImportOnlyWhenTheChoicesRead()
{
    const QByteArray head = fileBytes(czechExample());
    ImportDialog dialog(czechExample(), head, true, labexport::detectText(head, true));
    // The data -1 stands for no column chosen.
    choose(dialog.valueBox, -1);
    QVERIFY(!dialog.importButton->isEnabled());
    QCOMPARE(dialog.statusText(), QStringLiteral("Choose the column of the HbA1c values."));
    // Column 0 already holds the patient ID, so this choice makes two roles share one column.
    choose(dialog.valueBox, 0);
    QCOMPARE(dialog.statusText(),
             QStringLiteral("The patient ID, the date, the value and the unit must each have a column of their own."));
    choose(dialog.valueBox, 2);
    QVERIFY(!dialog.importButton->isEnabled());
    QVERIFY2(dialog.statusText().startsWith(QString::fromUtf8("Nothing in the preview reads with these choices; line 3: "
                                                              "The HbA1c value “HbA1c”")),
             qPrintable(dialog.statusText()));
    choose(dialog.valueBox, 3);
    QVERIFY(dialog.importButton->isEnabled());
    // The unit is still set to be read per line, which needs a unit column. One fixed unit for all
    // values, chosen next, settles it without a column.
    choose(dialog.unitColumnBox, -1);
    QCOMPARE(dialog.statusText(), QStringLiteral("Choose the unit column, or one unit for all values."));
    choose(dialog.unitBox, int(labexport::Unit::MmolPerMol));
    QVERIFY(dialog.importButton->isEnabled());
    dialog.startLineBox->setValue(1);
    // The title line is then taken for the column names, and the real ones are left out.
    QVERIFY2(dialog.statusText().contains(QLatin1String("line 2:")), qPrintable(dialog.statusText()));
    choose(dialog.dateFormBox, int(labexport::DateForm::MonthDayYear));
    QVERIFY(dialog.options().dateForm == labexport::DateForm::MonthDayYear);
}

void TestImport::newSeparatorSplitsAgain()
{
    // The last line has a decimal comma in a comma-separated file, so it splits into four fields
    // where the others have three. The preview takes the widest line, hence 4 columns.
    const QByteArray head("id,date,value\nA,2026-01-01,50\nA,2026-02-01,52,5\n");
    ImportDialog dialog(QStringLiteral("x.csv"), head, true, labexport::detectText(head, true));
    QCOMPARE(dialog.previewModel->fieldColumns(), 4);
    choose(dialog.separatorBox, QStringLiteral(";"));
    QCOMPARE(dialog.previewModel->fieldColumns(), 1);
    QVERIFY(!dialog.importButton->isEnabled());
    // A new separator changes what the columns are, so they are guessed afresh: the ID and value
    // columns come back without being chosen again.
    choose(dialog.separatorBox, QStringLiteral(","));
    QCOMPARE(dialog.idBox->currentData().toInt(), 0);
    QCOMPARE(dialog.valueBox->currentData().toInt(), 2);
    QVERIFY(dialog.importButton->isEnabled());
    // Another encoding keeps the columns the user chose.
    choose(dialog.dateBox, -1);
    choose(dialog.encodingBox, int(labexport::Encoding::Windows1252));
    QCOMPARE(dialog.dateBox->currentData().toInt(), -1);
    QCOMPARE(dialog.options().encoding, labexport::Encoding::Windows1252);
}

void TestImport::previewMarksEachLine()
{
    const QByteArray head = fileBytes(czechExample());
    ImportDialog dialog(czechExample(), head, true, labexport::detectText(head, true));
    // The tester checks the model's own consistency and reports a breach as a failure of this
    // test.
    QAbstractItemModelTester tester(dialog.previewModel, QAbstractItemModelTester::FailureReportingMode::QtTest);
    CImportPreview *preview = dialog.previewModel;
    QCOMPARE(preview->rowCount(), 92);
    QCOMPARE(preview->state(0), CImportPreview::LineState::BeforeStart);
    QCOMPARE(preview->state(1), CImportPreview::LineState::Header);
    QCOMPARE(preview->state(2), CImportPreview::LineState::Read);
    QCOMPARE(preview->state(53), CImportPreview::LineState::LeftOut);
    QCOMPARE(preview->headerData(53, Qt::Vertical).toString(), QStringLiteral("54"));
    // Column 0 of the preview shows how the line was read, so field n of the file sits in column
    // n: column 4 is the fourth field, the result.
    QCOMPARE(preview->data(preview->index(53, 4)).toString(), QStringLiteral("<20"));
    QVERIFY(preview->data(preview->index(53, 0), Qt::BackgroundRole).isValid());
    QVERIFY(!preview->data(preview->index(2, 0), Qt::BackgroundRole).isValid());
    QCOMPARE(preview->headerData(1, Qt::Horizontal).toString(), QStringLiteral("1\nPatient ID"));
    QCOMPARE(preview->headerData(3, Qt::Horizontal).toString(), QStringLiteral("3\nnot read"));
    QCOMPARE(preview->data(preview->index(2, 0)).toString(), QStringLiteral("72 mmol/mol"));
    QCOMPARE(preview->data(preview->index(2, 1)).toString(), QStringLiteral("CZ-1037"));
}

void TestImport::importOpensThePatientsWithDates()
{
    FakePrompts &fake = m_prompts->fake;
    QStringList dialogs;
    // The fake calls this for each dialog. Noting the class names proves both which dialogs came
    // and in what order.
    fake.dialogAnswer = [&dialogs](QDialog *dialog) {
        dialogs.append(QString::fromLatin1(dialog->metaObject()->className()));
        return int(QDialog::Accepted);
    };
    QVERIFY(m_window->importExport(czechExample()));
    QCOMPARE(dialogs, (QStringList{"ImportDialog", "ImportReportDialog"}));
    QCOMPARE(m_window->records.size(), 12);
    QCOMPARE(m_window->scores.size(), 12);
    const PatientRecord &first = m_window->records.first();
    QCOMPARE(first.id, QStringLiteral("CZ-1037"));
    QCOMPARE(first.values.size(), 7);
    QCOMPARE(first.dates.size(), 7);
    QCOMPARE(first.dates.first(), QDate(2023, 1, 12));
    QCOMPARE(first.values.first(), 72.0);
    // Dates and values are parallel lists, so the dates must rise and the first value, 72, must
    // belong to the first date, 12 January 2023.
    QVERIFY(std::is_sorted(first.dates.cbegin(), first.dates.cend()));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("lab-export-cz.csv — Glycated Hemoglobin"));
    QVERIFY(m_window->closeFileAction->isEnabled());
    QCOMPARE(m_window->patientsView->model()->rowCount(), 12);
    // value(0) gives a default box for an empty list, so the message can be built even when no box
    // was shown.
    QVERIFY2(fake.boxes.isEmpty(), qPrintable(fake.boxes.value(0).text));
}

void TestImport::openFileAndCommandLineLeadToTheImport()
{
    FakePrompts &fake = m_prompts->fake;
    int runs = 0;
    // Each import should raise two dialogs, the choices and the report. Others are refused but
    // still counted, so an extra one would upset the totals of 2 and 4.
    fake.dialogAnswer = [&runs](QDialog *dialog) {
        ++runs;
        return qobject_cast<ImportDialog *>(dialog) || qobject_cast<ImportReportDialog *>(dialog) ? int(QDialog::Accepted)
                                                                                                  : int(QDialog::Rejected);
    };
    fake.openAnswers.enqueue(czechExample());
    m_window->open();
    QCOMPARE(runs, 2);
    QCOMPARE(m_window->records.size(), 12);

    // A fresh window starts without records; otherwise the 12 from the previous import would
    // satisfy the next check by themselves.
    newWindow();
    m_window->openAtStart({czechExample()});
    QCOMPARE(runs, 4);
    QCOMPARE(m_window->records.size(), 12);

    // The menu's own command asks for the file first.
    newWindow();
    // The answer is queued first because trigger() runs the command before it returns.
    fake.openAnswers.enqueue(czechExample());
    m_window->importExportAction->trigger();
    QCOMPARE(fake.openQuestions.last().caption, QStringLiteral("Import laboratory export"));
    QCOMPARE(m_window->records.size(), 12);
}

void TestImport::longWorkbookOpensTheImport()
{
    const QString path = m_dir->filePath(QStringLiteral("dated.xlsx"));
    QVERIFY(writeDatedWorkbook(path));
    FakePrompts &fake = m_prompts->fake;
    bool shown = false;
    // Starts as true so that the check below also fails if the dialog never came up.
    bool textChoices = true;
    fake.dialogAnswer = [&](QDialog *dialog) {
        auto *import = qobject_cast<ImportDialog *>(dialog);
        // A refused report cancels an import, as cancelKeepsTheOpenWorkbook() shows, so success
        // here also means that no report was raised: all three rows were read.
        if (!import)
            return int(QDialog::Rejected);
        shown = true;
        // A workbook needs no encoding or separators.
        textChoices = import->encodingBox->isVisibleTo(import) || import->separatorBox->isVisibleTo(import);
        return import->canImport() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    QVERIFY(m_window->openWorkbook(path));
    QVERIFY(shown);
    QVERIFY(!textChoices);
    QCOMPARE(m_window->records.size(), 2);
    // The file has 1 March before 15 January; the dates come out sorted and the values move with
    // them, 60 before 55.
    QCOMPARE(m_window->records[0].dates, (QVector<QDate>{QDate(2026, 1, 15), QDate(2026, 3, 1)}));
    QCOMPARE(m_window->records[0].values, (QVector<double>{60, 55}));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("dated.xlsx — Export — Glycated Hemoglobin"));
}

void TestImport::cancelKeepsTheOpenWorkbook_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("the import dialog cancelled") << "dialog";
    QTest::newRow("the report cancelled") << "report";
    QTest::newRow("the progress cancelled") << "progress";
    QTest::newRow("the file is empty") << "empty";
    QTest::newRow("the file is missing") << "missing";
}

void TestImport::cancelKeepsTheOpenWorkbook()
{
    QFETCH(QString, how);
    openWideWorkbook();
    const QString titleBefore = m_window->windowTitle();
    FakePrompts &fake = m_prompts->fake;
    // Refuses only the dialog the row names. In the other rows both dialogs are accepted, so the
    // import must stop for another reason.
    fake.dialogAnswer = [how](QDialog *dialog) {
        if (qobject_cast<ImportDialog *>(dialog))
            return how == QLatin1String("dialog") ? int(QDialog::Rejected) : int(QDialog::Accepted);
        return how == QLatin1String("report") ? int(QDialog::Rejected) : int(QDialog::Accepted);
    };
    if (how == QLatin1String("progress"))
        fake.cancelAfterReports = 0;
    QString file = czechExample();
    if (how == QLatin1String("empty")) {
        file = m_dir->filePath(QStringLiteral("empty.csv"));
        QVERIFY(writeFile(file, QByteArray()));
    } else if (how == QLatin1String("missing")) {
        file = m_dir->filePath(QStringLiteral("absent.csv"));
    }
    // The import must report failure in every row, and the two records, the first ID and the title
    // must still be those of the wide workbook.
    QVERIFY(!m_window->importExport(file));
    QCOMPARE(m_window->records.size(), 2);
    QCOMPARE(m_window->records[0].id, QStringLiteral("W1"));
    QCOMPARE(m_window->windowTitle(), titleBefore);
    // A cancel is the user's own doing and needs no message; a file that is empty or missing gets
    // exactly one box.
    QCOMPARE(fake.boxes.size(), how == QLatin1String("empty") || how == QLatin1String("missing") ? 1 : 0);
}

void TestImport::backReturnsToTheChoices()
{
    FakePrompts &fake = m_prompts->fake;
    int importDialogs = 0;
    // The path is choices, report, Back, choices again, report accepted. The count goes up only
    // for the import dialog, so the report can tell from it which round it is in.
    fake.dialogAnswer = [&importDialogs](QDialog *dialog) {
        if (auto *import = qobject_cast<ImportDialog *>(dialog)) {
            // The second time round the user asks for the mean of the same day.
            if (++importDialogs == 2)
                choose(import->sameDayBox, int(labexport::SameDay::Mean));
            return int(QDialog::Accepted);
        }
        return importDialogs == 1 ? int(ImportReportDialog::Back) : int(QDialog::Accepted);
    };
    QVERIFY(m_window->importExport(czechExample()));
    QCOMPARE(importDialogs, 2);
    // CZ-1074 had two samples on 15.2.2023 (72 and 74): one mean value now.
    const PatientRecord &patient = m_window->records[2];
    QCOMPARE(patient.id, QStringLiteral("CZ-1074"));
    // (72 + 74) / 2 = 73, and the day now appears once in the dates, so the two samples were
    // merged and not just averaged for show.
    QCOMPARE(patient.values.first(), 73.0);
    QCOMPARE(patient.dates.count(QDate(2023, 2, 15)), 1);
}

void TestImport::reportCopiesAndSaves()
{
    const QByteArray head = fileBytes(czechExample());
    labexport::Detection detection = labexport::detectText(head, true);
    // The import runs without a window here, so the report dialog can be tested alone with a known
    // result.
    const labexport::ImportResult result = labexport::importTextFile(czechExample(), detection.options);
    FakePrompts &fake = m_prompts->fake;
    ImportReportDialog report(czechExample(), result, false, labexport::SameDay::Keep, &fake, m_dir->path());
    QAbstractItemModelTester tester(report.reportModel, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY2(report.summaryLabel->text().startsWith(QString::fromUtf8("85 measurements of 12 patients read from "
                                                                  "“lab-export-cz.csv”. 5 lines were left out. 2 "
                                                                  "measurements fall on the same day")),
             qPrintable(report.summaryLabel->text()));
    // Seven rows: the 5 lines left out and the 2 measurements that share a day.
    QCOMPARE(report.reportModel->rowCount(), 7);

    report.copy();
    const QStringList copied = QApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One heading line and the 7 rows. Empty parts are skipped so that a final line break does not
    // count as a line.
    QCOMPARE(copied.size(), 8);
    QCOMPARE(copied.first(), QStringLiteral("Line\tLine as read\tReason"));

    const QString target = m_dir->filePath(QStringLiteral("left-out.csv"));
    fake.saveAnswers.enqueue(target);
    QVERIFY(report.saveAs());
    // The suggested name is made from the export's name, while the answer given is another one, so
    // the next check shows that the file goes where the user said.
    QCOMPARE(fake.saveQuestions.last().folder, m_dir->filePath(QStringLiteral("lab-export-cz-left-out.csv")));
    QCOMPARE(fileBytes(target), labexport::reportCsv(result.report));
    // Never over the export itself.
    fake.saveAnswers.enqueue(czechExample());
    QVERIFY(!report.saveAs());
    QCOMPARE(fake.boxes.size(), 1);
}

void TestImport::noLineReadsIsSaid()
{
    const QString file = m_dir->filePath(QStringLiteral("bad.csv"));
    // The headings and the separator are fine, but neither "nelze" nor "<4" is a plain number, so
    // both data lines fail on their value.
    QVERIFY(writeFile(file, "id;date;value\nA;2026-01-01;nelze\nB;2026-01-01;<4\n"));
    FakePrompts &fake = m_prompts->fake;
    int dialogs = 0;
    // The first import reads nothing; the second time round the user gives up.
    fake.dialogAnswer = [&dialogs](QDialog *dialog) {
        auto *import = qobject_cast<ImportDialog *>(dialog);
        // The && stops before the count for any other dialog, so only import dialogs are counted,
        // and only the first of them is accepted.
        return import && ++dialogs == 1 ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    // The dialog itself keeps Import disabled: nothing in its preview reads.
    QVERIFY(!m_window->importExport(file));
    QCOMPARE(dialogs, 1);
    QVERIFY(m_window->records.isEmpty());
}

// These tests need widgets and a clipboard, so a full QApplication must exist before the first one
// runs. The include below is needed because a class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_MAIN(TestImport)
#include "tst_import.moc"
