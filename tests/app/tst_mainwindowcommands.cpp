/*
 * Drives a real MainWindow through its actions, buttons, drops and context menus and checks what
 * the user would see: models, records, scores, graph windows, saved files and message boxes.
 * init() gives each test row its own temporary folder with a config.ini, a fresh CConfig,
 * installed fake prompts and a shown window; cleanup() takes these apart in the opposite order. A
 * typical test writes a workbook, queues the answers the dialogs will give, triggers a command and
 * then compares both the window's state and what the fake recorded. Answers must be queued before
 * the command that asks for them, and a file or print dialog without a queued answer counts as
 * cancelled. Rows filled in by the _data slots vary the situation while the slot of the same name
 * holds the checks.
 */
#include "cconfig.h"
#include "centres.h"
#include "fakeprompts.h"
#include "graphsubwindow.h"
#include "mainwindow.h"
#include "patientscore.h"
#include "patientsmodel.h"
#include "quadrant.h"
#include "resultsubwindow.h"
#include "settingsdialog.h"
#include "testworkbook.h"
#include "variability.h"

#include <QAbstractProxyModel>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <cmath>
#include <memory>

// Test data columns are stored and fetched by metatype; percentValues_data() has a column of
// nested vectors, one inner vector for each patient.
Q_DECLARE_METATYPE(QVector<double>)
Q_DECLARE_METATYPE(QVector<QVector<double>>)

namespace {

// Several tests depend on these values: offsetLabel is expected to read 0 until settings are
// accepted, and offsetChangeRecomputes() builds its expected verdicts from convergence[0],
// variability[1] and the median centre. Changing a value here means changing those expectations
// too.
const QByteArray kConfig = "[Method]\nConvergence = 0\nVariance = 1\n[Result]\nMedian = 1\n"
                           "[Variable]\nSkip = 0\n[Info]\nShow = 1\n";

// Five patients; the first three are built so that skipping three values turns the verdicts on
// the offset-based variability of the first two around.
const QVector<WorkbookRow> kCohort = {
    {"ID", "1", "2", "3", "4", "5", "6"},
    {"P1", 50, 90, 50, 60, 60, 60},
    {"P2", 60, 62, 60, 62, 60, 62},
    {"P3", 60, 60, 60, 50, 90, 50},
    {"P4", 45, 47, 44, 48, 46, 45},
    {"P5", 80, 85, 90, 88, 95, 99},
};

// NaN differs from itself under ==, so two NaN scores need a case of their own to count as equal.
// Other values must match exactly, which is fair where both sides come from the same function on
// the same input.
bool sameNumber(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

// Compares all three methods of one kind of score, with NaN in the same place counting as a match.
bool sameTriple(const MethodTriple &a, const MethodTriple &b)
{
    return sameNumber(a[0], b[0]) && sameNumber(a[1], b[1]) && sameNumber(a[2], b[2]);
}

// An unreadable or missing file gives the same empty array as an empty file, so callers compare
// with content that is not empty or check existence separately. Relative names resolve against the
// temporary folder that init() makes current.
QByteArray readFile(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads column 1 of the model the view shows, so the texts come in displayed order and a row
// hidden by the ID filter would be left out.
QStringList verdicts(const MainWindow &window)
{
    QStringList texts;
    const QAbstractItemModel *model = window.patientsView->model();
    for (int row = 0; row < model->rowCount(); ++row)
        texts.append(model->index(row, 1).data().toString());
    return texts;
}

// The patients model behind the patients table, which shows it through the ID filter.
const QAbstractItemModel *shownModel(const MainWindow &window)
{
    // The cast fails when the table shows a model directly, or none at all; then the view's own
    // model is returned, so callers can compare with patientsModel in either case.
    const auto *filter = qobject_cast<const QSortFilterProxyModel *>(window.patientsView->model());
    return filter ? filter->sourceModel() : window.patientsView->model();
}

// selectedRows() of the selection model reports rows whose columns are all selected, in no order a
// test should lean on here; sorting lets the result be compared with a plain list.
QList<int> selectedRows(const MainWindow &window)
{
    QList<int> rows;
    for (const QModelIndex &index : window.patientsView->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace

// The main window's commands on an open workbook, driven through the real slots with every
// question answered by the test.
class TestMainWindowCommands : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls init() and cleanup() around each data row, not just around each slot, so no row
    // sees the workbook, marks or queued answers of another.
    void init();
    void cleanup();

    void openReadsRowsAsInTheTables();
    void openScoresEveryPatient();
    void openCancelledDialogChangesNothing();
    // A slot ending in _data is not a test itself: QtTest calls it first to fill the table whose
    // rows the slot of the same name then fetches with QFETCH.
    void openFailureKeepsWorkbook_data();
    void openFailureKeepsWorkbook();
    void openCancelledKeepsWorkbook();
    void openReplacesWorkbook();
    void closeFileAfterOpen();
    void commandLineOpen_data();
    void commandLineOpen();
    void dropWorkbook_data();
    void dropWorkbook();
    void dialogsStartInLastFolder();
    void percentValues_data();
    void percentValues();

    void contextMenuTicks_data();
    void contextMenuTicks();
    void rightClickBelowLastRow();
    void menuActsOnRightClickedRowOnly();
    void keyboardMenu_data();
    void keyboardMenu();
    void marksSurviveSettingsAndGraphs();

    void graphWindowNames_data();
    void graphWindowNames();
    void groupsWindowTakesNoNumber();
    void graphCopiesSelectedRowsInSelectionOrder();
    void cancelledNameKeepsSelection();
    void noSelectionShowsBox();

    void exportAndPrintEachWindowKind_data();
    void exportAndPrintEachWindowKind();
    void printCancelled();
    void exportOutcome_data();
    void exportOutcome();

    void saveOutcome_data();
    void saveOutcome();

    void offsetChangeRecomputes();
    void settingsCancelledKeepsData();
    void minimumVisitsThroughSettings();
    void exitEndsTheEventLoop();

private:
    // The helpers below are not slots, as QtTest would otherwise run them as tests of their own.
    QString workbook(const QString &name, const QVector<WorkbookRow> &rows);
    void openFile(MainWindow &window, const QString &fileName);
    QMenu *rightClick(MainWindow &window, QPoint pos);
    QMenu *rightClickRow(MainWindow &window, int row);
    void closeMenu(QMenu *menu);
    void acceptSettingsWithOffset(int offset);

    // Declared in the order they are built. Members are destroyed in reverse, so even without
    // cleanup() the window would go before the prompts it asks and the folder would go last.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<InstalledPrompts> m_prompts;
    std::unique_ptr<MainWindow> m_window;
};

// The order matters: the folder must be current before config.ini is written by its relative name,
// the file must exist before CConfig is used again, and the prompts must be in place before a
// window can ask anything. A failed QVERIFY here makes QtTest skip the test function.
void TestMainWindowCommands::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Relative names, such as config.ini and the command line arguments in commandLineOpen(),
    // resolve inside the test's own folder from here on.
    QVERIFY(QDir::setCurrent(m_dir->path()));
    QFile config(QStringLiteral("config.ini"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(kConfig);
    config.close();
    // CConfig is shared by the whole process; without the reset, settings accepted in an earlier
    // test, such as an offset of 3, would carry over into this one.
    CConfig::resetInstance();
    m_prompts = std::make_unique<InstalledPrompts>();
    m_window = std::make_unique<MainWindow>();
    // A fixed size leaves room below the five rows of kCohort, which rightClickBelowLastRow()
    // needs, and keeps positions alike between tests.
    m_window->resize(1200, 800);
    m_window->show();
    // Row positions, mouse clicks and popups depend on a window that is laid out and on screen, so
    // no test starts before it is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

// Runs after failed tests as well, since a failed check just returns from the test function. It
// must therefore cope with a window that still has a file or graphs open.
void TestMainWindowCommands::cleanup()
{
    m_window.reset();
    // Objects handed to deleteLater() wait for an event loop that may not run again in this test;
    // delivering their deletion here keeps them from outliving the prompts and the folder.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_prompts.reset();
    CConfig::resetInstance();
    // Leaves the temporary folder before it is removed, because some platforms refuse to delete
    // the current directory of a running process.
    QDir::setCurrent(QDir::tempPath());
    m_dir.reset();
}

// Returns the full path whether or not writing worked; a failure is only warned about and then
// shows in the caller's checks. A name may contain a folder, as in "in/cohort.xlsx", provided the
// test has created that folder.
QString TestMainWindowCommands::workbook(const QString &name, const QVector<WorkbookRow> &rows)
{
    const QString fileName = m_dir->filePath(name);
    if (!writeTestWorkbook(fileName, rows))
        qWarning("could not write %s", qPrintable(fileName));
    return fileName;
}

// Queues exactly one answer and triggers the action that uses it up. Any further question on the
// way, such as the one about marks that would be lost, needs its answer queued before this call.
void TestMainWindowCommands::openFile(MainWindow &window, const QString &fileName)
{
    m_prompts->fake.openAnswers.enqueue(fileName);
    window.openAction->trigger();
}

// The position is in viewport coordinates, the same ones visualRect() gives. The event is
// delivered synchronously, so a menu that pops up without blocking is already the active popup on
// return. The result is null when no menu came up, and callers must check that before using it.
QMenu *TestMainWindowCommands::rightClick(MainWindow &window, QPoint pos)
{
    QWidget *viewport = window.patientsView->viewport();
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, viewport->mapToGlobal(pos));
    QApplication::sendEvent(viewport, &event);
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

// Aims at the middle of the verdict cell. The row is one of the view's model, and it must be
// visible, as visualRect() has no usable area for a hidden row.
QMenu *TestMainWindowCommands::rightClickRow(MainWindow &window, int row)
{
    const QModelIndex index = window.patientsView->model()->index(row, 1);
    return rightClick(window, window.patientsView->visualRect(index).center());
}

// Accepts null, so it can follow a right click that opened nothing. The deferred deletion is
// delivered at once, after which the menu pointer must not be used again.
void TestMainWindowCommands::closeMenu(QMenu *menu)
{
    if (menu)
        menu->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Installs the answer for dialogs still to come, so it has to be called before the settings are
// opened, and it stays in force until replaced. The offset is captured by value because the
// function object outlives this call.
void TestMainWindowCommands::acceptSettingsWithOffset(int offset)
{
    m_prompts->fake.dialogAnswer = [offset](QDialog *dialog) {
        auto *settings = qobject_cast<SettingsDialog *>(dialog);
        // Another kind of dialog, or one without the needed widgets, is answered as rejected; the
        // test then fails on its own checks rather than on a null pointer.
        if (!settings || !settings->offsetSpinBox || !settings->okButton)
            return int(QDialog::Rejected);
        settings->offsetSpinBox->setValue(offset);
        // Clicking the real button runs the dialog's own accept path, which setting a result
        // directly would bypass.
        QTest::mouseClick(settings->okButton, Qt::LeftButton);
        return settings->result();
    };
}

// Pins down how sheet rows become patients: which rows count, where a row's values end and how IDs
// are spelled.
void TestMainWindowCommands::openReadsRowsAsInTheTables()
{
    // Values end at the first cell that is not a usable number: 50, 48, 0, 52 gives {50, 48}, and
    // 60, "abc", 61 gives {60}. An ID without values is still a patient and a repeated ID gives a
    // second one. The row whose ID is just spaces ends the table, so P8 below it is not read and
    // seven patients remain.
    const QString fileName = workbook(
        "edges.xlsx", {{"ID", "values"},
                       {"P1", 50, 48, 0, 52},
                       {" 17 ", 60, "abc", 61},
                       {"P3"},
                       {"P1", 70, 71, 72},
                       {17, 40, 41},
                       {20000000, 55, 56},
                       {-15, 50},
                       {"   ", 99},
                       {"P8", 10}});
    openFile(*m_window, fileName);

    FakePrompts &fake = m_prompts->fake;
    // On failure this prints the text of the first box, which usually explains why the workbook
    // did not open; value(0) yields an empty box when there is none.
    QVERIFY2(fake.boxes.isEmpty(), qPrintable(fake.boxes.value(0).text));
    QCOMPARE(fake.openQuestions.size(), 1);
    QCOMPARE(fake.openQuestions[0].caption, QStringLiteral("Open file"));
    QCOMPARE(fake.openQuestions[0].filter,
             QStringLiteral("Xlsx document (*.xlsx);;Laboratory export (*.csv *.tsv *.txt)"));

    // A numeric ID reads as the sheet shows it, not as "2e+07".
    const QStringList ids{"P1", " 17 ", "P3", "P1", "17", "20000000", "-15"};
    const QVector<QVector<double>> values{{50, 48}, {60}, {}, {70, 71, 72}, {40, 41}, {55, 56}, {50}};
    const QAbstractItemModel *patients = m_window->patientsView->model();
    QCOMPARE(shownModel(*m_window), m_window->patientsModel);
    QCOMPARE(patients->rowCount(), ids.size());
    // The results table lies on its side compared with the patients table: one column for each
    // patient, with the ID in the horizontal header.
    QCOMPARE(m_window->resultsView->model()->columnCount(), ids.size());
    QCOMPARE(m_window->records.size(), ids.size());
    QCOMPARE(m_window->scores.size(), ids.size());
    // Position i must mean the same patient in both models, in records and in scores; the
    // duplicate P1 at 0 and 3 shows that the ID cannot serve as the key.
    for (int i = 0; i < ids.size(); ++i) {
        QCOMPARE(patients->index(i, 0).data().toString(), ids[i]);
        QCOMPARE(m_window->resultsView->model()->headerData(i, Qt::Horizontal).toString(), ids[i]);
        QCOMPARE(m_window->records[i].id, ids[i]);
        QCOMPARE(m_window->scores[i].id, ids[i]);
        QCOMPARE(m_window->records[i].values, values[i]);
        // -1 stands for a patient without an ideal kvadrant, the state of all patients after
        // opening.
        QCOMPARE(m_window->records[i].idealKvadrant, -1);
    }
    QVERIFY(m_window->closeFileAction->isEnabled());
    QVERIFY(m_window->showGraphButton->isEnabled());
    QVERIFY(m_window->resetSelectionButton->isEnabled());
    // The ID takes the width that the verdict and the mark leave; together they fill the view.
    QHeaderView *header = m_window->patientsView->horizontalHeader();
    QCOMPARE(header->sectionResizeMode(0), QHeaderView::Stretch);
    QCOMPARE(header->count(), 3);
}

// The expected numbers come from the same scoring functions the program links against, so this
// checks that the window feeds them the right records and offset and stores the results in the
// right places, not the arithmetic itself.
void TestMainWindowCommands::openScoresEveryPatient()
{
    openFile(*m_window, workbook("cohort.xlsx", kCohort));
    QCOMPARE(m_window->records.size(), 5);

    const quint64 offset = CConfig::instance()->offsetCount();
    for (int i = 0; i < m_window->records.size(); ++i) {
        const PatientScores expected = scorePatient(m_window->records[i], offset);
        QVERIFY(sameTriple(m_window->scores[i].convergence, expected.convergence));
        QVERIFY(sameTriple(m_window->scores[i].variability, expected.variability));
    }
    PatientScores median;
    PatientScores average;
    computeCentres(m_window->scores, &median, &average);
    QVERIFY(sameTriple(m_window->medianCenter.convergence, median.convergence));
    QVERIFY(sameTriple(m_window->medianCenter.variability, median.variability));
    QVERIFY(sameTriple(m_window->averageCenter.convergence, average.convergence));
    QVERIFY(sameTriple(m_window->averageCenter.variability, average.variability));
    // A centre belongs to no patient and so carries no ID.
    QVERIFY(m_window->medianCenter.id.isEmpty());
    QVERIFY(m_window->averageCenter.id.isEmpty());

    // Without at least one report the comparison that follows would hold trivially as 0 == 0.
    QVERIFY(m_prompts->fake.progressReports > 0);
    QCOMPARE(m_prompts->fake.reportsUnderWaitCursor, m_prompts->fake.progressReports);
    // Override cursors stack, so one left behind would keep the wait cursor over the whole
    // application after opening.
    QVERIFY(!QApplication::overrideCursor());
}

// Nothing is queued for the second question, so the fake answers it as cancelled.
void TestMainWindowCommands::openCancelledDialogChangesNothing()
{
    openFile(*m_window, workbook("cohort.xlsx", kCohort));
    // The model's address is compared afterwards: equal content would not tell whether the model
    // had been rebuilt, while the same pointer does.
    CPatientsModel *model = m_window->patientsModel;

    m_window->open();

    QCOMPARE(m_prompts->fake.openQuestions.size(), 2);
    QVERIFY(m_prompts->fake.boxes.isEmpty());
    QCOMPARE(m_window->patientsModel, model);
    QCOMPARE(m_window->records.size(), 5);
}

// Each row is a file that cannot become a workbook with patients. asWorkbook picks a real workbook
// holding just a header row, otherwise content is written as it stands, and the row named "missing
// file" writes nothing.
void TestMainWindowCommands::openFailureKeepsWorkbook_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("asWorkbook");

    QTest::newRow("text file named .xlsx") << "notes.xlsx" << QByteArray("just some text\n") << false;
    QTest::newRow("empty file") << "empty.xlsx" << QByteArray() << false;
    QTest::newRow("header only") << "header.xlsx" << QByteArray() << true;
    QTest::newRow("missing file") << "nowhere.xlsx" << QByteArray() << false;
}

// Opening must not touch the current workbook until the new one has been read in full, so after a
// failure records, marks and both models are still the old ones.
void TestMainWindowCommands::openFailureKeepsWorkbook()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, asWorkbook);

    openFile(*m_window, workbook("cohort.xlsx", kCohort));
    QCOMPARE(m_window->records.size(), 5);
    // Set directly rather than through the menu. A mark that would be lost makes the window ask
    // before opening, which is why an answer is queued further down.
    m_window->records[1].idealKvadrant = 3;
    CPatientsModel *patientsModel = m_window->patientsModel;
    CPatientScore *scoresModel = m_window->scoresModel;

    QString fileName = m_dir->filePath(name);
    if (asWorkbook) {
        fileName = workbook(name, {{"ID", "1", "2"}});
    } else if (QTest::currentDataTag() != QByteArray("missing file")) {
        // The file object closes at the end of this block, which flushes the content before the
        // window tries to read it.
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // The mark is given up for the new workbook, which then fails: the mark stays.
    m_prompts->fake.questionAnswers.enqueue(1);
    openFile(*m_window, fileName);

    const FakePrompts &fake = m_prompts->fake;
    QCOMPARE(fake.boxes.size(), 1);
    QCOMPARE(fake.boxes[0].parent, m_window.get());
    QCOMPARE(fake.boxes[0].title, QStringLiteral("Open file"));
    QVERIFY2(fake.boxes[0].text.contains(name), qPrintable(fake.boxes[0].text));
    // A message box under the wait cursor would look as if the program were still busy, so the
    // cursor has to be restored before the box appears, not just afterwards.
    QVERIFY(!fake.boxes[0].underWaitCursor);
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(m_window->records.size(), 5);
    QCOMPARE(m_window->records[1].idealKvadrant, 3);
    // Identical pointers prove that the old models stayed in place instead of being replaced by
    // equal ones.
    QCOMPARE(m_window->patientsModel, patientsModel);
    QCOMPARE(m_window->scoresModel, scoresModel);
    QCOMPARE(m_window->patientsView->model()->rowCount(), 5);
    QVERIFY(m_window->closeFileAction->isEnabled());
}

// Cancels a read that has already begun, unlike openCancelledDialogChangesNothing(), where no file
// is chosen at all.
void TestMainWindowCommands::openCancelledKeepsWorkbook()
{
    openFile(*m_window, workbook("cohort.xlsx", kCohort));
    // This workbook is readable and has one patient, so the cancellation alone can explain why the
    // five old patients stay.
    const QString other = workbook("other.xlsx", {{"ID"}, {"Q1", 50, 51}});
    // With 0 the fake asks to cancel as soon as progress is reported. It is set after the first
    // workbook is open, which would otherwise be cancelled as well.
    m_prompts->fake.cancelAfterReports = 0;

    openFile(*m_window, other);

    // Shows that reading really started; the rest would also hold if the file had not been
    // touched.
    QVERIFY(m_prompts->fake.progressReports > 0);
    QVERIFY(m_prompts->fake.boxes.isEmpty());
    QCOMPARE(m_window->records.size(), 5);
    QCOMPARE(m_window->records[0].id, QStringLiteral("P1"));
    QCOMPARE(m_window->patientsView->model()->rowCount(), 5);
}

// The counterpart of the failure tests: models, marks and scores all change over, while graph
// windows of the old workbook stay open.
void TestMainWindowCommands::openReplacesWorkbook()
{
    openFile(*m_window, workbook("cohort.xlsx", kCohort));
    QMenu *menu = rightClickRow(*m_window, 1);
    QVERIFY(menu);
    // Entry 3 of the menu is kvadrant 2, as entries 0 and 1 are the title and a separator; the
    // mark is therefore the entry's index minus 1.
    menu->actions()[3]->trigger();
    closeMenu(menu);
    QCOMPARE(m_window->records[1].idealKvadrant, 2);
    m_window->split();
    QCOMPARE(m_window->mdiArea->subWindowList().size(), 1);
    // A QPointer turns null when its object is destroyed, which lets the test see that the old
    // models were deleted and not merely detached from the views.
    QPointer<CPatientsModel> oldPatients = m_window->patientsModel;
    QPointer<CPatientScore> oldScores = m_window->scoresModel;

    m_prompts->fake.questionAnswers.enqueue(1); // the mark is discarded
    openFile(*m_window, workbook("other.xlsx", {{"ID"}, {"Q1", 50, 51}, {"Q2", 60, 59, 58}}));

    QVERIFY(m_prompts->fake.boxes.isEmpty());
    QCOMPARE(m_window->records.size(), 2);
    for (const PatientRecord &record : m_window->records)
        QCOMPARE(record.idealKvadrant, -1);
    // No deferred deletion is delivered between opening and this check, so the old models have to
    // be gone by the time opening returns.
    QVERIFY(!oldPatients);
    QVERIFY(!oldScores);
    QCOMPARE(shownModel(*m_window), m_window->patientsModel);
    // The results view also sits on a proxy. Its source must be the new model; a proxy left on the
    // old one would show an empty table.
    auto *results = qobject_cast<QAbstractProxyModel *>(m_window->resultsView->model());
    QVERIFY(results);
    QCOMPARE(results->sourceModel(), m_window->scoresModel);
    QCOMPARE(results->columnCount(), 2);
    QCOMPARE(m_window->patientsView->model()->rowCount(), 2);
    // Still the window opened by split() before the change: replacing a workbook does not close
    // graphs, whereas closing the file does.
    QCOMPARE(m_window->mdiArea->subWindowList().size(), 1);
    QCOMPARE(m_window->offsetLabel->text(), QStringLiteral("0"));
}

// Closing the file returns the window to its state before any workbook: no models, no data, no
// graphs and the commands that need data disabled.
void TestMainWindowCommands::closeFileAfterOpen()
{
    openFile(*m_window, workbook("cohort.xlsx", kCohort));
    m_window->split();
    // value(0) gives null for an empty list where indexing would be invalid, so a missing window
    // ends in a failed check instead of a crash.
    QPointer<QMdiSubWindow> graph = m_window->mdiArea->subWindowList().value(0);
    QVERIFY(graph);

    m_window->closeFileAction->trigger();
    // Windows handed to deleteLater() are destroyed only when that event is delivered, so the
    // QPointer is checked after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QVERIFY(!graph);
    QVERIFY(m_window->mdiArea->subWindowList().isEmpty());
    QVERIFY(!m_window->patientsModel);
    QVERIFY(!m_window->scoresModel);
    QVERIFY(!m_window->patientsView->model());
    QVERIFY(!m_window->resultsView->model());
    QVERIFY(m_window->records.isEmpty());
    QVERIFY(m_window->scores.isEmpty());
    QVERIFY(!m_window->closeFileAction->isEnabled());
    QVERIFY(!m_window->showGraphButton->isEnabled());
    QVERIFY(!m_window->resetSelectionButton->isEnabled());

    // These three actions can still be triggered without a workbook, and each has to answer with a
    // box of its own. The boxes are compared in the order of the triggers.
    m_window->saveAction->trigger();
    m_window->groupsGraphAction->trigger();
    m_window->saveAnalysisAction->trigger();
    const QVector<FakePrompts::Box> &boxes = m_prompts->fake.boxes;
    QCOMPARE(boxes.size(), 3);
    QCOMPARE(boxes[0].text, QStringLiteral("No data to save"));
    QCOMPARE(boxes[1].text, QStringLiteral("No data to visualize"));
    QCOMPARE(boxes[2].text, QStringLiteral("No data to save"));
}

void TestMainWindowCommands::commandLineOpen_data()
{
    // Names relative to the working directory, as a shell passes them.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("patients");

    QTest::newRow("workbook") << QStringList{"cohort.xlsx"} << 5;
    QTest::newRow("text file named .xlsx") << QStringList{"notes.xlsx"} << 0;
    QTest::newRow("missing file") << QStringList{"absent.xlsx"} << 0;
    QTest::newRow("two workbooks: the first opens") << QStringList{"cohort.xlsx", "other.xlsx"}
                                                    << 5;
    // The first name decides: although cohort.xlsx is a good workbook it comes second, so no
    // patients are loaded.
    QTest::newRow("two files: the first fails") << QStringList{"notes.xlsx", "cohort.xlsx"} << 0;
}

// Runs a command line through openAtStart(), then opens the same first file through the dialog and
// demands the same outcome from both ways.
void TestMainWindowCommands::commandLineOpen()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, patients);

    // Both workbooks and the text file exist in every row, so absent.xlsx is the one name that
    // refers to no file.
    workbook("cohort.xlsx", kCohort);
    workbook("other.xlsx", {{"ID"}, {"Q1", 50, 51}});
    QFile notes(m_dir->filePath(QStringLiteral("notes.xlsx")));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("just some text\n");
    notes.close();
    FakePrompts &fake = m_prompts->fake;

    m_window->openAtStart(arguments);

    QVERIFY(fake.openQuestions.isEmpty());
    QCOMPARE(m_window->records.size(), patients);
    QCOMPARE(m_window->closeFileAction->isEnabled(), patients > 0);
    // Before any successful opening there is no model at all, which is different from a model with
    // zero rows.
    QCOMPARE(bool(m_window->patientsModel), patients > 0);
    // A copy, because the extra box is removed from it below while the fake keeps recording into
    // its own list.
    QVector<FakePrompts::Box> boxes = fake.boxes;
    // More than one file brings an additional first box that names both. For notes.xlsx with
    // cohort.xlsx there are two boxes, that one and the read failure; once the first is removed,
    // one is left to compare with the menu's single failure box.
    if (arguments.size() > 1) {
        QVERIFY(!boxes.isEmpty());
        QCOMPARE(boxes[0].parent, m_window.get());
        QCOMPARE(boxes[0].title, QStringLiteral("Open file"));
        QVERIFY2(boxes[0].text.contains(arguments[0]) && boxes[0].text.contains(arguments[1]),
                 qPrintable(boxes[0].text));
        boxes.removeFirst();
    }

    // The same file through "Open File" gives the same outcome and the same message.
    const int before = fake.boxes.size();
    openFile(*m_window, arguments[0]);
    QCOMPARE(m_window->records.size(), patients);
    const QVector<FakePrompts::Box> fromMenu = fake.boxes.mid(before);
    QCOMPARE(boxes.size(), fromMenu.size());
    for (int i = 0; i < boxes.size(); ++i) {
        QCOMPARE(boxes[i].parent, fromMenu[i].parent);
        QCOMPARE(boxes[i].title, fromMenu[i].title);
        QCOMPARE(boxes[i].text, fromMenu[i].text);
    }
}

// Acceptance needs exactly one local file with a known suffix, in upper or lower case. Two files
// are refused even though each would do alone.
void TestMainWindowCommands::dropWorkbook_data()
{
    // File names in the test folder, or whole URLs.
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<bool>("accepted");
    // A laboratory export opens the import dialog (which the test's prompts cancel).
    QTest::addColumn<bool>("importDialog");

    QTest::newRow("one .xlsx file") << QStringList{"cohort.xlsx"} << true << false;
    QTest::newRow("upper-case suffix") << QStringList{"COHORT.XLSX"} << true << false;
    QTest::newRow("a laboratory export, csv") << QStringList{"cohort.csv"} << true << true;
    QTest::newRow("a laboratory export, tsv") << QStringList{"cohort.TSV"} << true << true;
    QTest::newRow("a laboratory export, txt") << QStringList{"cohort.txt"} << true << true;
    QTest::newRow("old .xls file") << QStringList{"cohort.xls"} << false << false;
    QTest::newRow("no suffix") << QStringList{"cohort"} << false << false;
    QTest::newRow("two .xlsx files") << QStringList{"cohort.xlsx", "COHORT.XLSX"} << false << false;
    QTest::newRow("remote .xlsx") << QStringList{"https://example.org/cohort.xlsx"} << false << false;
    QTest::newRow("text without files") << QStringList() << false << false;
}

// Sends both events straight to the window, so the decision on entering and the decision on
// dropping are checked separately and have to agree.
void TestMainWindowCommands::dropWorkbook()
{
    QFETCH(QStringList, urls);
    QFETCH(bool, accepted);
    QFETCH(bool, importDialog);

    // Files exist for each local name, refused ones included, so a refusal cannot come from a
    // missing file. Where names ignore case, some of these overwrite each other with the same
    // content.
    for (const char *name : {"cohort.xlsx", "COHORT.XLSX", "cohort.csv", "cohort.TSV", "cohort.txt", "cohort.xls", "cohort"})
        workbook(QLatin1String(name), kCohort);
    // The events keep just a pointer to this object, so it must live until both have been handled.
    QMimeData mimeData;
    QList<QUrl> list;
    for (const QString &url : urls)
        list.append(url.contains(QLatin1String("://")) ? QUrl(url)
                                                       : QUrl::fromLocalFile(m_dir->filePath(url)));
    // A workbook's path given as plain text is still text: without URLs the drop must be refused.
    if (list.isEmpty())
        mimeData.setText(m_dir->filePath(QStringLiteral("cohort.xlsx")));
    else
        mimeData.setUrls(list);
    const QPoint pos = m_window->rect().center();

    QDragEnterEvent enter(pos, Qt::CopyAction, &mimeData, Qt::LeftButton, Qt::NoModifier);
    // Clears the accepted flag first, so that finding it set afterwards can only be the work of
    // the window's handler.
    enter.ignore();
    QApplication::sendEvent(m_window.get(), &enter);
    QCOMPARE(enter.isAccepted(), accepted);

    QDropEvent drop(pos, Qt::CopyAction, &mimeData, Qt::LeftButton, Qt::NoModifier);
    drop.ignore();
    QApplication::sendEvent(m_window.get(), &drop);
    QCOMPARE(drop.isAccepted(), accepted);

    if (accepted && importDialog) {
        // QTRY_COMPARE keeps the event loop turning, so the import may start after the drop event
        // has returned. The dialog is cancelled by the fake, hence no records.
        QTRY_COMPARE(m_prompts->fake.dialogsRun, 1);
        QVERIFY(m_window->records.isEmpty());
    } else if (accepted) {
        QTRY_COMPARE(m_window->records.size(), 5);
        QCOMPARE(m_window->patientsView->model()->rowCount(), 5);
    } else {
        // Lets posted work run before checking that nothing was opened; an immediate check could
        // pass before a delayed opening took place.
        QCoreApplication::processEvents();
        QVERIFY(m_window->records.isEmpty());
    }
    QVERIFY(m_prompts->fake.boxes.isEmpty());
    QVERIFY(m_prompts->fake.openQuestions.isEmpty());
}

// Follows one remembered folder through all kinds of file dialogs. Each question shows the folder
// left by the step before it, so the steps cannot be reordered without changing the expectations.
void TestMainWindowCommands::dialogsStartInLastFolder()
{
    const QDir root(m_dir->path());
    for (const char *folder : {"in", "out", "third"})
        QVERIFY(root.mkpath(QLatin1String(folder)));
    const QString in = root.filePath(QStringLiteral("in"));
    const QString out = root.filePath(QStringLiteral("out"));
    const QString third = root.filePath(QStringLiteral("third"));
    FakePrompts &fake = m_prompts->fake;

    // At first the working directory.
    openFile(*m_window, workbook("in/cohort.xlsx", kCohort));
    QCOMPARE(fake.openQuestions.last().folder, QDir::currentPath());
    QCOMPARE(m_window->records.size(), 5);

    // No answer is queued, so this dialog is cancelled. It starts in the folder of the workbook
    // opened just before, and the next save must start there again.
    m_window->saveAction->trigger();
    QCOMPARE(fake.saveQuestions.last().folder, in);
    // A cancelled dialog changes nothing.
    fake.saveAnswers.enqueue(out + QStringLiteral("/results.xlsx"));
    m_window->saveAction->trigger();
    QCOMPARE(fake.saveQuestions.last().folder, in);

    fake.saveAnswers.enqueue(third + QStringLiteral("/analysis.xlsx"));
    m_window->saveAnalysisAction->trigger();
    QCOMPARE(fake.saveQuestions.last().folder, out);

    m_window->patientsView->selectRow(0);
    fake.nameAnswers.enqueue(QStringLiteral("graph"));
    m_window->selectItems();
    // Export works on the active graph window, so the test activates it explicitly instead of
    // relying on focus.
    m_window->mdiArea->setActiveSubWindow(m_window->mdiArea->subWindowList().value(0));
    fake.saveAnswers.enqueue(out + QStringLiteral("/graph.svg"));
    m_window->exportGraphAction->trigger();
    QCOMPARE(fake.saveQuestions.last().folder, third);
    QVERIFY(QFile::exists(out + QStringLiteral("/graph.svg")));

    // A folder that does not exist is no place to start in.
    fake.saveAnswers.enqueue(root.filePath(QStringLiteral("missing/results.xlsx")));
    m_window->saveAction->trigger();
    // The question is asked before the missing folder is chosen, so this still reflects the graph
    // export. The open dialog right after it shows that "missing" was not remembered.
    QCOMPARE(fake.saveQuestions.last().folder, out);
    m_window->open();
    QCOMPARE(fake.openQuestions.last().folder, out);

    // Workbooks opened without the dialog count as well, readable or not.
    m_window->openAtStart({workbook("third/other.xlsx", {{"ID"}, {"Q1", 50, 51}})});
    QCOMPARE(m_window->records.size(), 1);
    m_window->open();
    QCOMPARE(fake.openQuestions.last().folder, third);
    // The file is absent but its folder exists, and that is enough for the folder to be
    // remembered.
    m_window->openAtStart({in + QStringLiteral("/absent.xlsx")});
    m_window->open();
    QCOMPARE(fake.openQuestions.last().folder, in);

    // Goes over all the questions asked in this test, including those from open() calls that were
    // cancelled.
    for (const FakePrompts::FileQuestion &question : fake.openQuestions) {
        QCOMPARE(question.caption, QStringLiteral("Open file"));
        QCOMPARE(question.filter,
                 QStringLiteral("Xlsx document (*.xlsx);;Laboratory export (*.csv *.tsv *.txt)"));
    }
}

// The notice is expected when there is at least one value and all values of all patients lie from
// 3 to 20. One value outside is enough to suppress it: {5.5, 20.5} and {2.9, 5.5} do not qualify,
// while {3, 20} does.
void TestMainWindowCommands::percentValues_data()
{
    // One series per patient.
    QTest::addColumn<QVector<QVector<double>>>("series");
    QTest::addColumn<bool>("shown");

    using Series = QVector<QVector<double>>;
    QTest::newRow("percent 5.5, 6.1, 7.0") << Series{{5.5, 6.1, 7.0}} << true;
    QTest::newRow("percent over patients, one without values")
        << Series{{5.5, 6.1}, {}, {7.0}} << true;
    QTest::newRow("3 and 20 still percent") << Series{{3, 20}} << true;
    QTest::newRow("mmol/mol") << Series{{48, 53, 60}, {42, 44}} << false;
    QTest::newRow("mix: percent and mmol/mol patients") << Series{{5.5, 6.1}, {53, 60}} << false;
    QTest::newRow("mix within one series") << Series{{6.1, 53}} << false;
    QTest::newRow("just above 20") << Series{{5.5, 20.5}} << false;
    QTest::newRow("just below 3") << Series{{2.9, 5.5}} << false;
    // Without any value "all in range" would hold trivially, so this case needs its own rule: no
    // values, no notice.
    QTest::newRow("no values at all") << Series{{}, {}} << false;
}

// Checks when the percent notice appears, what it says, and that it neither changes the values nor
// returns while the workbook stays open.
void TestMainWindowCommands::percentValues()
{
    QFETCH(QVector<QVector<double>>, series);
    QFETCH(bool, shown);

    // Turns the series into sheet rows named P1, P2 and so on; an empty series gives a row with an
    // ID alone, which still counts as a patient.
    QVector<WorkbookRow> rows{{"ID", "1", "2", "3"}};
    for (int i = 0; i < series.size(); ++i) {
        WorkbookRow row{QStringLiteral("P%1").arg(i + 1)};
        for (const double value : series[i])
            row.append(value);
        rows.append(row);
    }
    const QString fileName = workbook("cohort.xlsx", rows);
    FakePrompts &fake = m_prompts->fake;
    int rowsShownAtBox = -1;
    // Called while the box is being shown, to catch how many rows the table has at that moment. It
    // must equal the number of patients: the table is filled before the user is told about it. The
    // -1 stands for no box or no model.
    fake.onInformation = [&](const FakePrompts::Box &) {
        rowsShownAtBox = m_window->patientsView->model() ? m_window->patientsView->model()->rowCount() : -1;
    };

    openFile(*m_window, fileName);

    QCOMPARE(m_window->records.size(), series.size());
    QCOMPARE(fake.boxes.size(), shown ? 1 : 0);
    if (shown) {
        QCOMPARE(fake.boxes[0].parent, m_window.get());
        QCOMPARE(fake.boxes[0].title, QStringLiteral("HbA1c in percent?"));
        const QString &text = fake.boxes[0].text;
        QVERIFY2(text.contains(QStringLiteral("cohort.xlsx")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("percent (NGSP/DCCT)")), qPrintable(text));
        // By this formula 7.0 percent gives 10.929 x (7.0 - 2.15), about 53 mmol/mol.
        QVERIFY2(text.contains(QStringLiteral("mmol/mol = 10.929 x (percent - 2.15)")),
                 qPrintable(text));
        QCOMPARE(rowsShownAtBox, series.size());
    }
    // The values are scored as they stand.
    const quint64 offset = CConfig::instance()->offsetCount();
    for (int i = 0; i < series.size(); ++i) {
        // Even when the notice was shown, 7.0 stays 7.0: it informs and converts nothing.
        QCOMPARE(m_window->records[i].values, series[i]);
        const PatientScores expected = scorePatient(m_window->records[i], offset);
        QVERIFY(sameTriple(m_window->scores[i].convergence, expected.convergence));
        QVERIFY(sameTriple(m_window->scores[i].variability, expected.variability));
    }

    // Once for every workbook opened, not again while it stays open.
    acceptSettingsWithOffset(2);
    // Accepting a new offset recomputes the scores but must not raise the notice again; the
    // reopening that follows must, giving two boxes in all.
    m_window->editConfig();
    QCOMPARE(fake.boxes.size(), shown ? 1 : 0);
    openFile(*m_window, fileName);
    QCOMPARE(fake.boxes.size(), shown ? 2 : 0);
}

void TestMainWindowCommands::contextMenuTicks_data()
{
    // Entries: 0 title (a section, which draws its own line), 1 separator (not drawn), 2 to 5
    // Kvadrant 1 to 4, 6 separator, 7 "No ideal".
    QTest::addColumn<QList<int>>("chosen");
    // For entries 2 to 5 the mark is the index minus 1, and for "No ideal" it is -1. The ticked
    // column holds an entry index, not a mark, so a mark of 3 goes with a tick at 4.
    QTest::addColumn<int>("mark");
    QTest::addColumn<int>("ticked");

    QTest::newRow("never marked") << QList<int>{} << -1 << 7;
    QTest::newRow("kvadrant 1") << QList<int>{2} << 1 << 2;
    QTest::newRow("kvadrant 2") << QList<int>{3} << 2 << 3;
    QTest::newRow("kvadrant 3") << QList<int>{4} << 3 << 4;
    QTest::newRow("kvadrant 4") << QList<int>{5} << 4 << 5;
    // Two choices in a row: entry 4 sets mark 3, then entry 7 takes it back to -1 and the tick
    // moves to 7.
    QTest::newRow("no ideal after kvadrant 3") << QList<int>{4, 7} << -1 << 7;
    // Choosing the ticked entry again must not act as a toggle that removes the mark.
    QTest::newRow("same entry twice") << QList<int>{3, 3} << 2 << 3;
    QTest::newRow("title entry changes nothing") << QList<int>{5, 0} << 4 << 5;
}

// Applies the chosen entries one after another to row 2, then opens the menu once more to see
// which entry carries the tick.
void TestMainWindowCommands::contextMenuTicks()
{
    QFETCH(QList<int>, chosen);
    QFETCH(int, mark);
    QFETCH(int, ticked);

    openFile(*m_window, workbook("cohort.xlsx", kCohort));
    QCOMPARE(m_window->records.size(), 5);

    for (int entry : chosen) {
        // A new right click for each choice, because a closed menu is deleted by closeMenu().
        QMenu *menu = rightClickRow(*m_window, 2);
        QVERIFY(menu);
        menu->actions()[entry]->trigger();
        closeMenu(menu);
    }
    // The other rows are checked as well, so a mark that lands on the wrong patient is caught.
    for (int row = 0; row < m_window->records.size(); ++row)
        QCOMPARE(m_window->records[row].idealKvadrant, row == 2 ? mark : -1);

    QMenu *menu = rightClickRow(*m_window, 2);
    QVERIFY(menu);
    QCOMPARE(m_window->contextRow, 2);
    QCOMPARE(menu->parentWidget(), m_window.get());
    const QList<QAction *> entries = menu->actions();
    QCOMPARE(entries.size(), 8);
    const QStringList texts{"Select ideal kvadrant", "",  "Kvadrant 1 (W/W)", "Kvadrant 2 (B/W)",
                            "Kvadrant 3 (B/B)",      "Kvadrant 4 (W/B)", "",  "No ideal"};
    for (int i = 0; i < entries.size(); ++i) {
        // Entry 0 counts as a separator because a menu section is a separator action with a text;
        // entries 1 and 6 have none.
        const bool separator = i <= 1 || i == 6;
        QCOMPARE(entries[i]->isSeparator(), separator);
        QCOMPARE(entries[i]->text(), texts[i]);
        QCOMPARE(entries[i]->isCheckable(), i >= 2 && !separator);
        // Exactly one entry is ticked, "No ideal" included, so an unmarked patient shows a tick
        // too.
        QCOMPARE(entries[i]->isChecked(), i == ticked);
        // The title is no command: it cannot be chosen.
        QCOMPARE(entries[i]->isEnabled(), i >= 2);
    }
    QVERIFY(!entries[1]->isVisible());
    closeMenu(menu);
    // Every request builds its own menu; none stays behind once closed.
    QVERIFY(m_window->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
}

// A right click on empty space must open nothing and must not change the remembered row.
void TestMainWindowCommands::rightClickBelowLastRow()
{
    openFile(*m_window, workbook("cohort.xlsx", kCohort));
    // First gives contextRow the known value 1, so that an unwanted change by the second click
    // would be visible.
    QMenu *menu = rightClickRow(*m_window, 1);
    QVERIFY(menu);
    closeMenu(menu);
    QCOMPARE(m_window->contextRow, 1);

    // Row 4 is the last of the five patients; 20 pixels below its lower edge there is no row left.
    const QRect last = m_window->patientsView->visualRect(m_window->patientsView->model()->index(4, 0));
    const QPoint below(last.center().x(), last.bottom() + 20);
    // Guards the test itself: a point outside the viewport would open no menu for the wrong
    // reason.
    QVERIFY(below.y() < m_window->patientsView->viewport()->height());
    QVERIFY(!rightClick(*m_window, below));
    QCOMPARE(m_window->contextRow, 1);
}

// The selection is for graphs and has no say in marking. Rows 0, 2 and 4 are selected, row 3 is
// clicked, and row 3 alone gets the mark.
void TestMainWindowCommands::menuActsOnRightClickedRowOnly()
{
    openFile(*m_window, workbook("cohort.xlsx", kCohort));
    QItemSelectionModel *selection = m_window->patientsView->selectionModel();
    for (int row : {0, 2, 4})
        selection->select(m_window->patientsView->model()->index(row, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);

    QMenu *menu = rightClickRow(*m_window, 3);
    QVERIFY(menu);
    // Entry 5 is kvadrant 4.
    menu->actions()[5]->trigger();
    closeMenu(menu);

    for (int row = 0; row < 5; ++row)
        QCOMPARE(m_window->records[row].idealKvadrant, row == 3 ? 4 : -1);
}

// The three ways a menu can be asked for without the mouse; the number picks the branch in
// keyboardMenu().
void TestMainWindowCommands::keyboardMenu_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("menu key") << 0;
    QTest::newRow("shift+f10") << 1;
    QTest::newRow("context menu event from the platform") << 2;
}

// From the keyboard the menu belongs to the current row, wherever the mouse happens to be.
void TestMainWindowCommands::keyboardMenu()
{
    QFETCH(int, how);

    openFile(*m_window, workbook("cohort.xlsx", kCohort));
    QTableView *view = m_window->patientsView;
    // Row 3 becomes current while the position used in the last case lies over row 0, so the two
    // possible answers can be told apart.
    view->setCurrentIndex(m_window->patientsView->model()->index(3, 0));

    if (how == 0) {
        QTest::keyClick(view, Qt::Key_Menu);
    } else if (how == 1) {
        QTest::keyClick(view, Qt::Key_F10, Qt::ShiftModifier);
    } else {
        // Platforms send this for the Menu key at the mouse position, here over the first row.
        const QPoint overFirstRow = view->visualRect(m_window->patientsView->model()->index(0, 0)).center();
        QContextMenuEvent event(QContextMenuEvent::Keyboard, overFirstRow,
                                view->mapToGlobal(overFirstRow));
        // Sent to the view itself, not to its viewport as rightClick() does, since the keyboard
        // focus is on the view.
        QApplication::sendEvent(view, &event);
    }

    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QCOMPARE(m_window->contextRow, 3);
    menu->actions()[2]->trigger();
    closeMenu(menu);
    QCOMPARE(m_window->records[3].idealKvadrant, 1);
    // Row 0 lies under the position sent with the event and must stay unmarked.
    QCOMPARE(m_window->records[0].idealKvadrant, -1);
}

// Recomputing the scores and opening graphs must leave the marks in records alone. Entry 4 of the
// menu gives mark 3.
void TestMainWindowCommands::marksSurviveSettingsAndGraphs()
{
    openFile(*m_window, workbook("cohort.xlsx", kCohort));
    QMenu *menu = rightClickRow(*m_window, 1);
    QVERIFY(menu);
    menu->actions()[4]->trigger();
    closeMenu(menu);

    acceptSettingsWithOffset(2);
    m_window->editConfig();
    m_window->split();
    m_window->patientsView->selectRow(1);
    m_prompts->fake.nameAnswers.enqueue(QStringLiteral("marked"));
    m_window->selectItems();

    QCOMPARE(m_window->offsetLabel->text(), QStringLiteral("2"));
    // One window from split() and one from the selection, so both commands really ran while the
    // mark was set.
    QCOMPARE(m_window->mdiArea->subWindowList().size(), 2);
    QCOMPARE(m_window->records[1].idealKvadrant, 3);
}

void TestMainWindowCommands::graphWindowNames_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("title");

    QTest::newRow("proposal accepted") << "Graph 1" << "Graph 1";
    QTest::newRow("empty name gives the proposal again") << "" << "Graph 1";
    // An empty name falls back to the proposal but a space does not: the text is tested for being
    // empty and is not trimmed.
    QTest::newRow("single space kept") << " " << " ";
    QTest::newRow("own name with markup characters") << "Cohort <A> & \"B\"" << "Cohort <A> & \"B\"";
}

// Follows a graph from selected rows to its window: proposed name, title, minimum size, both tabs,
// and the selection that is cleared afterwards.
void TestMainWindowCommands::graphWindowNames()
{
    QFETCH(QString, answer);
    QFETCH(QString, title);

    openFile(*m_window, workbook("cohort.xlsx", kCohort));
    // selectRow() replaces the selection, so the second row has to be added through the selection
    // model with the Select flag.
    m_window->patientsView->selectRow(3);
    m_window->patientsView->selectionModel()->select(
        m_window->patientsView->model()->index(0, 0),
        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    m_prompts->fake.nameAnswers.enqueue(answer);

    QTest::mouseClick(m_window->showGraphButton, Qt::LeftButton);

    QCOMPARE(m_prompts->fake.proposedNames, QStringList{"Graph 1"});
    const QList<QMdiSubWindow *> windows = m_window->mdiArea->subWindowList();
    QCOMPARE(windows.size(), 1);
    QMdiSubWindow *subWindow = windows[0];
    QCOMPARE(subWindow->windowTitle(), title);
    QCOMPARE(subWindow->minimumSize(), QSize(715, 415));
    auto *tabs = qobject_cast<QTabWidget *>(subWindow->widget());
    QVERIFY(tabs);
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(0), QStringLiteral("HbA1c value graph"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Patient result graph"));
    auto *valueGraph = qobject_cast<GraphSubWindow *>(tabs->widget(0));
    QVERIFY(valueGraph);
    QCOMPARE(valueGraph->windowTitle(), title);
    QVERIFY(qobject_cast<ResultSubWindow *>(tabs->widget(1)));
    // The selection is given up once the graph exists; cancelledNameKeepsSelection() covers the
    // case where it must stay.
    QVERIFY(m_window->patientsView->selectionModel()->selectedRows().isEmpty());
    QVERIFY(m_prompts->fake.boxes.isEmpty());
}

// Groups windows do not use up a graph number: with one opened before and one between the
// selection graphs, the proposals are still "Graph 1" and "Graph 2".
void TestMainWindowCommands::groupsWindowTakesNoNumber()
{
    openFile(*m_window, workbook("cohort.xlsx", kCohort));
    FakePrompts &fake = m_prompts->fake;

    m_window->groupsGraphAction->trigger();
    QMdiSubWindow *groups = m_window->mdiArea->subWindowList().value(0);
    QVERIFY(groups);
    QCOMPARE(groups->windowTitle(), QStringLiteral("Groups graph"));
    QCOMPARE(groups->minimumSize(), QSize(700, 400));
    QVERIFY(qobject_cast<ResultSubWindow *>(groups->widget()));

    m_window->patientsView->selectRow(0);
    // An empty string accepts the dialog without a name, so each window takes its proposed one.
    fake.nameAnswers.enqueue(QString());
    m_window->selectItems();
    m_window->split();
    m_window->patientsView->selectRow(2);
    fake.nameAnswers.enqueue(QString());
    m_window->selectItems();

    QCOMPARE(fake.proposedNames, (QStringList{"Graph 1", "Graph 2"}));
    QCOMPARE(m_window->mdiArea->subWindowList().size(), 4);
    // Windows are listed in the order they were created: groups, Graph 1, groups, Graph 2.
    QCOMPARE(m_window->mdiArea->subWindowList()[2]->windowTitle(), QStringLiteral("Groups graph"));
    QCOMPARE(m_window->mdiArea->subWindowList()[3]->windowTitle(), QStringLiteral("Graph 2"));

    // A closed window is gone for good: it no longer holds its copy of the patients nor counts.
    QPointer<QMdiSubWindow> closed = groups;
    // Closing must also destroy the window, not just hide it; otherwise the count would stay at
    // four.
    groups->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!closed);
    QCOMPARE(m_window->mdiArea->subWindowList().size(), 3);
}

// Selects P4 before P1 and expects the graph in that order rather than in table order.
void TestMainWindowCommands::graphCopiesSelectedRowsInSelectionOrder()
{
    openFile(*m_window, workbook("cohort.xlsx", kCohort));
    QItemSelectionModel *selection = m_window->patientsView->selectionModel();
    for (int row : {3, 0})
        selection->select(m_window->patientsView->model()->index(row, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    m_prompts->fake.nameAnswers.enqueue(QStringLiteral("two"));
    m_window->selectItems();
    const QString fileName = m_dir->filePath(QStringLiteral("two.svg"));
    // Queued after the name because the export asks later; each kind of answer has its own queue.
    m_prompts->fake.saveAnswers.enqueue(fileName);

    m_window->saveSvg();

    // Both graphs name the patients they were given, in the order they were given them.
    const QByteArray svg = readFile(fileName);
    // The angle brackets tie the match to the whole text of an element, so an ID that merely
    // occurs inside a longer text does not count.
    QVERIFY2(svg.contains(">P4<") && svg.contains(">P1<"), svg.left(400).constData());
    QVERIFY(svg.indexOf(">P4<") < svg.indexOf(">P1<"));
    for (const char *absent : {">P2<", ">P3<", ">P5<"})
        QVERIFY2(!svg.contains(absent), absent);
}

// nullopt means the name dialog was cancelled, in contrast to an empty string, which accepts it.
// The first makes no window and leaves rows 1 and 2 selected for another try.
void TestMainWindowCommands::cancelledNameKeepsSelection()
{
    openFile(*m_window, workbook("cohort.xlsx", kCohort));
    m_window->patientsView->selectRow(1);
    m_window->patientsView->selectionModel()->select(
        m_window->patientsView->model()->index(2, 0),
        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    m_prompts->fake.nameAnswers.enqueue(std::nullopt);

    m_window->selectItems();

    QCOMPARE(m_prompts->fake.proposedNames.size(), 1);
    QVERIFY(m_window->mdiArea->subWindowList().isEmpty());
    QCOMPARE(selectedRows(*m_window), (QList<int>{1, 2}));
}

// Selecting a row first gives the reset button something to clear, so the empty selection comes
// from the button and not from the start state.
void TestMainWindowCommands::noSelectionShowsBox()
{
    openFile(*m_window, workbook("cohort.xlsx", kCohort));
    m_window->patientsView->selectRow(2);
    QTest::mouseClick(m_window->resetSelectionButton, Qt::LeftButton);
    QVERIFY(selectedRows(*m_window).isEmpty());

    m_window->selectItems();

    const FakePrompts &fake = m_prompts->fake;
    QCOMPARE(fake.boxes.size(), 1);
    QCOMPARE(fake.boxes[0].parent, m_window.get());
    QCOMPARE(fake.boxes[0].title, QStringLiteral("0 selected"));
    QCOMPARE(fake.boxes[0].text,
             QStringLiteral("Please select rows from table above to display as graph"));
    // The check for an empty selection comes before the question for a name, so the user is not
    // asked in vain.
    QVERIFY(fake.proposedNames.isEmpty());
    QVERIFY(m_window->mdiArea->subWindowList().isEmpty());
}

// Three kinds of window times two outputs give six rows. The texts are used by the export rows, as
// the printed page is checked by its orientation and page count instead.
void TestMainWindowCommands::exportAndPrintEachWindowKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("print");
    // Texts the page must carry.
    QTest::addColumn<QStringList>("texts");
    for (const bool print : {false, true}) {
        const char *how = print ? "printed" : "exported";
        QTest::newRow(qPrintable(QStringLiteral("selection graph window %1").arg(how)))
            << "selection" << print << QStringList{"P1", "mmol/mol", "W/W"};
        QTest::newRow(qPrintable(QStringLiteral("groups graph window %1").arg(how)))
            << "groups" << print << QStringList{"P1", "P5", "W/W", "Convergence: Median difference"};
        QTest::newRow(qPrintable(QStringLiteral("method agreement window %1").arg(how)))
            << "agreement" << print << QStringList{"Med. diff. + SD", "Kappa"};
    }
}

// Sends each kind of graph window through the real print and export actions and reads the result
// back from disk.
void TestMainWindowCommands::exportAndPrintEachWindowKind()
{
    QFETCH(QString, kind);
    QFETCH(bool, print);
    QFETCH(QStringList, texts);

    openFile(*m_window, workbook("cohort.xlsx", kCohort));
    if (kind == QLatin1String("selection")) {
        m_window->patientsView->selectRow(0);
        m_prompts->fake.nameAnswers.enqueue(QStringLiteral("selection"));
        m_window->selectItems();
    } else if (kind == QLatin1String("groups")) {
        m_window->split();
    } else {
        m_window->methodAgreement();
    }
    // Each branch above opens one window in an empty area, so the first one is the one to test.
    QMdiSubWindow *window = m_window->mdiArea->subWindowList().value(0);
    QVERIFY(window);
    m_window->mdiArea->setActiveSubWindow(window);
    // Gives all kinds the same size, which keeps the layout of the page from depending on the
    // window's default.
    window->resize(900, 600);
    FakePrompts &fake = m_prompts->fake;
    const QString fileName = m_dir->filePath(print ? QStringLiteral("page.pdf") : QStringLiteral("page.svg"));

    if (print) {
        fake.printAnswers.enqueue(fileName);
        m_window->printAction->trigger();
        QVERIFY2(fake.boxes.isEmpty(), qPrintable(fake.boxes.value(0).text));
        QCOMPARE(fake.printQuestions.size(), 1);
        // A wide groups graph goes onto a page turned to suit it.
        QCOMPARE(fake.printQuestions[0].orientation,
                 kind == QLatin1String("groups") ? QPageLayout::Landscape : QPageLayout::Portrait);
        const QByteArray pdf = readFile(fileName);
        QVERIFY2(pdf.startsWith("%PDF-"), pdf.left(20).constData());
        // The page count in the PDF's page tree: the graph has to fit on a single page.
        QVERIFY(pdf.contains("/Count 1"));
        return;
    }

    fake.saveAnswers.enqueue(fileName);
    m_window->exportGraphAction->trigger();
    QCOMPARE(fake.boxes.size(), 1);
    QCOMPARE(fake.boxes[0].title, QStringLiteral("Graphs export"));
    QCOMPARE(fake.boxes[0].text, QStringLiteral("Graph successfully exported"));
    const QByteArray svg = readFile(fileName);
    QXmlStreamReader reader(svg);
    QStringList found;
    bool page = false;
    // Walks the whole document rather than searching for strings, so the export must also be
    // well-formed XML. Texts are gathered from text elements and a root with a viewBox is noted on
    // the way.
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("svg"))
            page = reader.attributes().hasAttribute(QLatin1String("viewBox"));
        else if (reader.name() == QLatin1String("text"))
            found << reader.readElementText();
    }
    // The loop also ends on a parse error. readElementText() raises one for child elements inside
    // a text, so this check covers those as well as a file cut short.
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    QVERIFY(page);
    for (const QString &text : texts)
        QVERIFY2(found.contains(text), qPrintable(text + QLatin1String(" not in ") + found.join(QLatin1String("; "))));
}

// With no print answer queued the dialog counts as cancelled: it is asked once, nothing is written
// and no box appears.
void TestMainWindowCommands::printCancelled()
{
    openFile(*m_window, workbook("cohort.xlsx", kCohort));
    m_window->split();
    m_window->printGraph();
    QCOMPARE(m_prompts->fake.printQuestions.size(), 1);
    QVERIFY(m_prompts->fake.boxes.isEmpty());
    QCOMPARE(QDir(m_dir->path()).entryList(QStringList{"*.pdf"}, QDir::Files), QStringList());
}

// An empty message stands for "no fixed text": for the missing folder the box is checked for the
// file name instead. An empty target stands for a cancelled dialog.
void TestMainWindowCommands::exportOutcome_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("message");

    QTest::newRow("written") << "graph.svg" << "Graph successfully exported";
    QTest::newRow("folder missing") << "missing/graph.svg" << "";
    QTest::newRow("dialog cancelled") << "" << "";
}

// Exporting must end in exactly one box, telling of success or failure, except after a cancelled
// dialog, where silence is right.
void TestMainWindowCommands::exportOutcome()
{
    QFETCH(QString, target);
    QFETCH(QString, message);

    openFile(*m_window, workbook("cohort.xlsx", kCohort));
    m_window->patientsView->selectRow(0);
    m_prompts->fake.nameAnswers.enqueue(QStringLiteral("Export me"));
    m_window->selectItems();
    m_window->mdiArea->setActiveSubWindow(m_window->mdiArea->subWindowList().value(0));
    const QString fileName = target.isEmpty() ? QString() : m_dir->filePath(target);
    m_prompts->fake.saveAnswers.enqueue(fileName);

    m_window->saveSvg();

    const FakePrompts &fake = m_prompts->fake;
    QCOMPARE(fake.saveQuestions.size(), 1);
    QCOMPARE(fake.saveQuestions[0].caption, QStringLiteral("Save SVG"));
    QCOMPARE(fake.saveQuestions[0].filter, QStringLiteral("SVG files (*.svg)"));
    if (fileName.isEmpty()) {
        QVERIFY(fake.boxes.isEmpty());
        return;
    }
    QCOMPARE(fake.boxes.size(), 1);
    QCOMPARE(fake.boxes[0].parent, m_window.get());
    QCOMPARE(fake.boxes[0].title, QStringLiteral("Graphs export"));
    if (message.isEmpty()) {
        // The box shows the path as the platform writes it, with backslashes on Windows, so the
        // expected text is converted the same way.
        QVERIFY2(fake.boxes[0].text.contains(QDir::toNativeSeparators(fileName)),
                 qPrintable(fake.boxes[0].text));
        QVERIFY(!QFile::exists(fileName));
    } else {
        QCOMPARE(fake.boxes[0].text, message);
        const QByteArray svg = readFile(fileName);
        QVERIFY(svg.contains("<svg"));
        // The window's name is part of the exported picture, not just of its title bar.
        QVERIFY(svg.contains("Export me"));
    }
}

// Two kinds of workbook times five situations give ten rows; the situation text is also what
// saveOutcome() branches on, so both places must use the same words.
void TestMainWindowCommands::saveOutcome_data()
{
    QTest::addColumn<bool>("analysis");
    QTest::addColumn<QString>("situation");

    for (const bool analysis : {false, true}) {
        const char *kind = analysis ? "analysis workbook" : "results workbook";
        for (const char *situation :
             {"written", "dialog cancelled", "folder missing", "target is a folder",
              "cancelled while writing over a file"})
            QTest::addRow("%s, %s", kind, situation) << analysis << QString::fromLatin1(situation);
    }
}

// Both save commands have to keep the same promises: a failed or cancelled save leaves the folder
// as it was, and the loaded patients are untouched in all cases.
void TestMainWindowCommands::saveOutcome()
{
    QFETCH(bool, analysis);
    QFETCH(QString, situation);

    openFile(*m_window, workbook("cohort.xlsx", kCohort));
    QCOMPARE(m_window->records.size(), 5);
    FakePrompts &fake = m_prompts->fake;
    const QString caption = analysis ? QStringLiteral("Save analysis") : QStringLiteral("Save file");

    QString fileName = m_dir->filePath(QStringLiteral("out.xlsx"));
    const QByteArray oldContent("an older file the user keeps");
    if (situation == "dialog cancelled") {
        fileName.clear();
    } else if (situation == "folder missing") {
        fileName = m_dir->filePath(QStringLiteral("missing/out.xlsx"));
    } else if (situation == "target is a folder") {
        // A folder bearing the target's name cannot be replaced by a file. The file inside it
        // shows whether the attempt removed or emptied the folder.
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("out.xlsx")));
        QFile keep(fileName + QStringLiteral("/keep.txt"));
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.write(oldContent);
    } else if (situation == "cancelled while writing over a file") {
        QFile old(fileName);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(oldContent);
        // Set after the workbook was opened, so the cancellation hits the writing and not the
        // reading.
        fake.cancelAfterReports = 0;
    }
    // Listed after the situation is prepared and before the command, so any difference later is
    // the command's doing, such as a half-written or temporary file left behind.
    const QStringList before = QDir(m_dir->path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    fake.saveAnswers.enqueue(fileName);

    (analysis ? m_window->saveAnalysisAction : m_window->saveAction)->trigger();

    QCOMPARE(fake.saveQuestions.size(), 1);
    QCOMPARE(fake.saveQuestions[0].caption, caption);
    QCOMPARE(fake.saveQuestions[0].filter, QStringLiteral("Xlsx document (*.xlsx)"));
    const QStringList after = QDir(m_dir->path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);

    QVERIFY(!QApplication::overrideCursor());
    if (situation == "written") {
        QVERIFY2(fake.boxes.isEmpty(), qPrintable(fake.boxes.value(0).text));
        // An .xlsx file is a zip archive, and those begin with the letters PK.
        QVERIFY(readFile(fileName).startsWith("PK"));
        QVERIFY(fake.progressReports > 0);
        QCOMPARE(fake.reportsUnderWaitCursor, fake.progressReports);
    } else if (situation == "dialog cancelled" || situation.startsWith("cancelled")) {
        QVERIFY(fake.boxes.isEmpty());
        QCOMPARE(after, before);
        if (situation.startsWith("cancelled")) {
            QVERIFY(fake.progressReports > 0);
            // Cancelling halfway must not cost the user the file that was there before, so its old
            // bytes are compared in full.
            QCOMPARE(readFile(fileName), oldContent);
        }
    } else {
        QCOMPARE(fake.boxes.size(), 1);
        QCOMPARE(fake.boxes[0].parent, m_window.get());
        QCOMPARE(fake.boxes[0].title, caption);
        QVERIFY2(fake.boxes[0].text.contains(QDir::toNativeSeparators(fileName)),
                 qPrintable(fake.boxes[0].text));
        // The wait cursor shown during writing has to be gone before the failure is reported.
        QVERIFY(!fake.boxes[0].underWaitCursor);
        QCOMPARE(after, before);
        if (situation == "target is a folder")
            QCOMPARE(readFile(fileName + QStringLiteral("/keep.txt")), oldContent);
    }
    QCOMPARE(m_window->records.size(), 5);
}

// Raises the offset from 0 to 3 through the settings and checks what must follow, namely one
// variability method, the centres, the verdicts and both tables, and what must not: the other
// scores and the graph already open.
void TestMainWindowCommands::offsetChangeRecomputes()
{
    openFile(*m_window, workbook("cohort.xlsx", kCohort));
    QCOMPARE(m_window->records.size(), 5);
    m_window->split();
    auto *graph = qobject_cast<ResultSubWindow *>(m_window->mdiArea->subWindowList()[0]->widget());
    QVERIFY(graph);
    // Rendered before the change and compared at the end: an open graph works on its own copy of
    // the scores and so must look the same.
    const QImage graphBefore = graph->grab().toImage();
    const QVector<PatientScores> before = m_window->scores;
    const QStringList verdictsBefore = verdicts(*m_window);
    // The spies accept a data change or a full reset, as either makes the views read the new
    // values.
    QSignalSpy patientsChanged(m_window->patientsModel, &QAbstractItemModel::dataChanged);
    QSignalSpy patientsReset(m_window->patientsModel, &QAbstractItemModel::modelReset);
    QSignalSpy scoresChanged(m_window->scoresModel, &QAbstractItemModel::dataChanged);
    QSignalSpy scoresReset(m_window->scoresModel, &QAbstractItemModel::modelReset);
    acceptSettingsWithOffset(3);

    m_window->settingsAction->trigger();

    QCOMPARE(m_window->offsetLabel->text(), QStringLiteral("3"));
    for (int i = 0; i < before.size(); ++i) {
        const PatientScores &now = m_window->scores[i];
        QVERIFY(sameTriple(now.convergence, before[i].convergence));
        QVERIFY(sameNumber(now.variability[0], before[i].variability[0]));
        QVERIFY(sameNumber(now.variability[2], before[i].variability[2]));
        // Method 1 is the one that takes the offset, so its new value is worked out afresh from
        // the patient's values; methods 0 and 2 must equal the old ones.
        QVERIFY(sameNumber(now.variability[1],
                           differenceStandardDeviation(m_window->records[i].values, 3)));
    }
    PatientScores median;
    PatientScores average;
    computeCentres(m_window->scores, &median, &average);
    QVERIFY(sameTriple(m_window->medianCenter.variability, median.variability));
    QVERIFY(sameTriple(m_window->averageCenter.variability, average.variability));
    QVERIFY(sameTriple(m_window->medianCenter.convergence, median.convergence));

    // Convergence method 0, variability method 1, median centre (the test's config.ini).
    QStringList expected;
    for (const PatientScores &score : m_window->scores)
        expected.append(QString(isBetter(score.convergence[0], median.convergence[0]) ? "B/" : "W/")
                        + (isWorse(score.variability[1], median.variability[1]) ? "W" : "B"));
    QCOMPARE(verdicts(*m_window), expected);
    // Keeps the test from passing on verdicts that did not depend on the offset. kCohort is built
    // for this: after three skipped values P1 has 60, 60, 60 left and so no variation, while P2
    // still alternates between 60 and 62.
    QVERIFY(verdicts(*m_window) != verdictsBefore);
    QVERIFY(patientsChanged.count() + patientsReset.count() > 0);
    QVERIFY(scoresChanged.count() + scoresReset.count() > 0);
    QCOMPARE(graph->grab().toImage(), graphBefore);
}

// Edits the offset and then rejects the dialog: neither config.ini nor the label nor the scores
// may pick up the 5.
void TestMainWindowCommands::settingsCancelledKeepsData()
{
    openFile(*m_window, workbook("cohort.xlsx", kCohort));
    const QVector<PatientScores> before = m_window->scores;
    const QByteArray configBefore = readFile(QStringLiteral("config.ini"));
    m_prompts->fake.dialogAnswer = [](QDialog *dialog) {
        if (auto *settings = qobject_cast<SettingsDialog *>(dialog); settings && settings->offsetSpinBox)
            settings->offsetSpinBox->setValue(5);
        // reject() sets the dialog's result, which is then returned as a real dialog run would
        // return it.
        dialog->reject();
        return dialog->result();
    };

    m_window->editConfig();

    QCOMPARE(readFile(QStringLiteral("config.ini")), configBefore);
    QCOMPARE(m_window->offsetLabel->text(), QStringLiteral("0"));
    QCOMPARE(m_window->scores.size(), before.size());
    for (int i = 0; i < before.size(); ++i)
        QVERIFY(sameTriple(m_window->scores[i].variability, before[i].variability));
}

// A patient with a single value leaves the centres alone once the minimum is 2, and shows "–"
// without colours; the choice is kept in config.ini for the next workbook.
void TestMainWindowCommands::minimumVisitsThroughSettings()
{
    // The patient with one value comes first, so index 0 below means that patient in verdicts, in
    // scores and in the columns of the results table.
    const QVector<WorkbookRow> rows = {
        {"ID", "1", "2", "3"}, {"once", 40}, {"A", 60, 58, 61}, {"B", 50, 52, 55}, {"C", 70, 66},
    };
    openFile(*m_window, workbook("short.xlsx", rows));
    QCOMPARE(m_window->records.size(), 4);
    // A full verdict has three characters, such as "B/W"; the dash that replaces it has one. With
    // the starting settings even the single value gets a full verdict.
    for (const QString &verdict : verdicts(*m_window))
        QCOMPARE(verdict.size(), 3);
    // Standard deviations 0, 1.247, 2.055 and 2: the single value pulls the median down.
    QCOMPARE(m_window->medianCenter.variability[0], (1.247219128924647 + 2.0) * 0.5);

    m_prompts->fake.dialogAnswer = [](QDialog *dialog) {
        auto *settings = qobject_cast<SettingsDialog *>(dialog);
        if (!settings || !settings->minVisitsSpinBox)
            return int(QDialog::Rejected);
        // Set through the dialog like the offset in acceptSettingsWithOffset(); the answer stays
        // installed but is used just once here.
        settings->minVisitsSpinBox->setValue(2);
        QTest::mouseClick(settings->okButton, Qt::LeftButton);
        return settings->result();
    };
    m_window->settingsAction->trigger();

    QVERIFY(readFile(QStringLiteral("config.ini")).endsWith("[Include]\nMinVisits = 2\n"));
    const QStringList shown = verdicts(*m_window);
    QCOMPARE(shown.at(0), QString::fromUtf8("–"));
    for (int p = 1; p < shown.size(); ++p)
        QCOMPARE(shown.at(p).size(), 3);
    // The patient is left out of the classification but keeps a score: one value has a standard
    // deviation of 0, which is still stored and shown.
    QVERIFY(!m_window->scores.at(0).classified);
    QCOMPARE(m_window->scores.at(0).variability[0], 0.0);
    // With the single value gone the deviations are 1.247, 2 and 2.055, whose middle one is 2;
    // before, the median of four was (1.247 + 2) / 2, about 1.62.
    QCOMPARE(m_window->medianCenter.variability[0], 2.0);
    const QAbstractItemModel *results = m_window->resultsView->model();
    // Row 3 holds this deviation and columns are patients: column 0 has no background colour but
    // still shows its number, while column 1 is coloured as usual.
    QVERIFY(!results->index(3, 0).data(Qt::BackgroundRole).isValid());
    QCOMPARE(results->index(3, 0).data().toString(), QStringLiteral("0"));
    QVERIFY(results->index(3, 1).data(Qt::BackgroundRole).isValid());

    // Opened without visiting the settings again, so the dash and the median of 2 can come only
    // from the kept minimum.
    openFile(*m_window, workbook("again.xlsx", rows));
    QCOMPARE(verdicts(*m_window).at(0), QString::fromUtf8("–"));
    QCOMPARE(m_window->medianCenter.variability[0], 2.0);
}

// Runs a real event loop and expects Exit to end it with code 0, without a question or a box,
// although a workbook and a graph are open.
void TestMainWindowCommands::exitEndsTheEventLoop()
{
    openFile(*m_window, workbook("cohort.xlsx", kCohort));
    m_window->split();
    // A timer of 0 fires once the loop is running; triggering before exec() would ask a loop to
    // quit that has not started.
    QTimer::singleShot(0, m_window->exitAction, &QAction::trigger);
    // Should Exit not end the loop, this ends it with a code the test tells apart.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    // Ten seconds are far more than Exit needs, and they keep a failure from hanging the whole
    // test run.
    guard.start(10000);

    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(m_prompts->fake.boxes.isEmpty());
    QVERIFY(m_prompts->fake.saveQuestions.isEmpty());
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestMainWindowCommands)
#include "tst_mainwindowcommands.moc"
