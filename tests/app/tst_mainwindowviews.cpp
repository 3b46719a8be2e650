/*
 * Drives a real main window with no user at the screen and checks what it then shows. Before a
 * test body runs, init() makes a temporary folder the working directory, writes config.ini there,
 * resets the configuration and installs fake prompts. A test then queues the answers for the
 * coming prompts, triggers the action that asks for them, and compares widgets, records or saved
 * files with the expected values. Answers must be queued before the action, because the fake
 * prompts have nothing else to reply with. cleanup() takes the setup down in reverse, after
 * letting pending deletions run.
 */
#include "cconfig.h"
#include "fakeprompts.h"
#include "mainwindow.h"
#include "patientsmodel.h"
#include "settingsdialog.h"
#include "testworkbook.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTranslator>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {

// init() writes this text to config.ini for each test, and the side panel test uses it again as
// one of its two configurations. A change here therefore reaches the whole class.
const QByteArray kConfig = "[Method]\nConvergence = 1\nVariance = 1\n[Result]\nMedian = 1\n"
                           "[Variable]\nSkip = 0\n[Info]\nShow = 1\n";

// IDs that a filter tells apart: upper and lower case, a digit run inside another, characters
// that a pattern would read as wildcards.
const QVector<WorkbookRow> kCohort = {
    {"ID", "1", "2", "3"},
    {"P1", 50, 52, 54},
    {"P2", 60, 58, 57},
    {"P10", 45, 47, 44},
    {"ap1x", 80, 85, 90},
    {"Q.5", 70, 71, 69},
    {"Q*6", 66, 64, 62},
};

// Reads column 0 through the model the view uses, not through the records, so filtered rows are
// missing and the order is the one on screen.
QStringList shownIds(const MainWindow &window)
{
    QStringList ids;
    // A view without a model gives an empty list instead of a crash.
    const QAbstractItemModel *model = window.patientsView->model();
    for (int row = 0; model && row < model->rowCount(); ++row)
        ids.append(model->index(row, 0).data().toString());
    return ids;
}

// Takes the numbers from the vertical header data of the view's model. Under a filter they are the
// numbers of the full table: the filter "p1" shows three rows numbered 1, 3 and 4.
QStringList shownRowNumbers(const MainWindow &window)
{
    QStringList numbers;
    const QAbstractItemModel *model = window.patientsView->model();
    for (int row = 0; model && row < model->rowCount(); ++row)
        numbers.append(model->headerData(row, Qt::Vertical).toString());
    return numbers;
}

// A file that cannot be opened reads as empty, just like an empty file. Callers that need to tell
// the two apart have to check something more, as the SVG test does by looking for "<svg".
QByteArray readFile(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The title as the window system shows it (Qt takes "[*]" out of the title text).
QString shownTitle(const QWidget &window)
{
    // A widget has no window handle until its native window exists, so a window that was never
    // shown gives an empty title.
    return window.windowHandle() ? window.windowHandle()->title() : QString();
}

} // namespace

// The main window as its user first meets it: its size and the graph windows in it, the names
// they get, the patients table with its row numbers and ID filter, the side panel's texts, the
// title that names the workbook and sheet.
class TestMainWindowViews : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    // Qt Test pairs a slot with its data slot by the suffix _data and runs the test once per data
    // row, with init() and cleanup() around each run. Renaming one of a pair means renaming the
    // other.
    void newGraphWindowFits_data();
    void newGraphWindowFits();
    void placeRemembered();
    void graphNameProposals_data();
    void graphNameProposals();
    void rowNumbers_data();
    void rowNumbers();
    void sidePanelTextsWrap_data();
    void sidePanelTextsWrap();
    void settingsDialogOverWindow();
    void filterShowsMatchingIds_data();
    void filterShowsMatchingIds();
    void showGraphThroughFilter_data();
    void showGraphThroughFilter();
    void markThroughFilter_data();
    void markThroughFilter();
    void titleNamesFileAndSheet_data();
    void titleNamesFileAndSheet();

private:
    QString workbook(const QString &name, const QVector<WorkbookRow> &rows,
                     const QString &sheet = QString(), bool chartSheet = false);
    void openFile(MainWindow &window, const QString &fileName);
    std::unique_ptr<MainWindow> newWindow();

    // Holds config.ini, the workbooks and the saved files of one test. The folder is deleted with
    // this object.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Made anew for each test, so that answers left in a queue or counts of message boxes do not
    // carry over to the next one.
    std::unique_ptr<InstalledPrompts> m_prompts;
};

void TestMainWindowViews::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The name config.ini below is relative, so the working directory has to change first.
    // Otherwise the file would land wherever the tests were started.
    QVERIFY(QDir::setCurrent(m_dir->path()));
    QFile config(QStringLiteral("config.ini"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(kConfig);
    config.close();
    // Comes after the file is written and closed, so that a configuration read from here on finds
    // the complete text and not values kept from an earlier test.
    CConfig::resetInstance();
    m_prompts = std::make_unique<InstalledPrompts>();
}

void TestMainWindowViews::cleanup()
{
    // deleteLater() works through posted events. Delivering them here lets objects still waiting
    // for deletion go while the prompts and the folder exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_prompts.reset();
    CConfig::resetInstance();
    // placeRemembered() sets an organization name. Clearing it here keeps the tests after it from
    // running under that name.
    QCoreApplication::setOrganizationName(QString());
    // Leaves the temporary folder before it is removed, because some systems refuse to delete a
    // current directory.
    QDir::setCurrent(QDir::tempPath());
    m_dir.reset();
}

// Writes the workbook into the test's folder and returns its path. A failed write gives just a
// warning and the path is returned all the same, so the failure shows up in the caller's check of
// the records.
QString TestMainWindowViews::workbook(const QString &name, const QVector<WorkbookRow> &rows,
                                      const QString &sheet, bool chartSheet)
{
    const QString fileName = m_dir->filePath(name);
    if (!writeTestWorkbook(fileName, rows, sheet, chartSheet))
        qWarning("could not write %s", qPrintable(fileName));
    return fileName;
}

void TestMainWindowViews::openFile(MainWindow &window, const QString &fileName)
{
    // The answer goes into the queue first: trigger() asks for the file name before it returns.
    m_prompts->fake.openAnswers.enqueue(fileName);
    window.openAction->trigger();
}

// Returns a window that is already on screen, since sizes, visibility and the native title mean
// little before that. The caller owns it, and it is destroyed at the end of the test body, before
// cleanup() runs.
std::unique_ptr<MainWindow> TestMainWindowViews::newWindow()
{
    auto window = std::make_unique<MainWindow>();
    window->show();
    // QVERIFY leaves the function with a plain return, which does not fit a function that returns
    // a value, so a failure is reported as a warning here.
    if (!QTest::qWaitForWindowExposed(window.get()))
        qWarning("the main window was not shown");
    return window;
}

void TestMainWindowViews::newGraphWindowFits_data()
{
    QTest::addColumn<bool>("groups");
    QTest::newRow("Show graph") << false;
    QTest::newRow("Groups graph") << true;
}

// Opens one graph window by either route, then accepts one of two outcomes: the graph lies wholly
// inside the graph area, or the screen is too small for that and scroll bars reach the rest.
void TestMainWindowViews::newGraphWindowFits()
{
    QFETCH(bool, groups);

    std::unique_ptr<MainWindow> window = newWindow();
    openFile(*window, workbook("cohort.xlsx", kCohort));
    // kCohort has seven rows, and the header row is not a patient.
    QCOMPARE(window->records.size(), 6);
    if (groups) {
        window->split();
    } else {
        window->patientsView->selectAll();
        // selectItems() asks for a name, so an answer has to wait in the queue. The groups route
        // above needs none.
        m_prompts->fake.nameAnswers.enqueue(QString());
        window->selectItems();
    }
    // value(0) gives a null pointer for an empty list, which the next check reports as a failure
    // instead of reading past the end.
    QMdiSubWindow *graph = window->mdiArea->subWindowList().value(0);
    QVERIFY(graph);
    // Lets pending layout and resize events take effect before the geometry is measured.
    QCoreApplication::processEvents();

    const QRect available = window->screen()->availableGeometry();
    QVERIFY2(window->width() <= available.width() && window->height() <= available.height(),
             qPrintable(QStringLiteral("%1 x %2 on a screen of %3 x %4")
                            .arg(window->width())
                            .arg(window->height())
                            .arg(available.width())
                            .arg(available.height())));
    // The geometry of a sub-window is relative to this viewport, so the two rectangles can be
    // compared directly.
    const QRect area = window->mdiArea->viewport()->rect();
    const QRect placed = graph->geometry();
    const QString sizes = QStringLiteral("graph window %1 x %2 at (%3, %4) in a graph area of %5 x %6")
                              .arg(placed.width())
                              .arg(placed.height())
                              .arg(placed.x())
                              .arg(placed.y())
                              .arg(area.width())
                              .arg(area.height());
    // The graph is drawn whole, not squeezed below what it needs.
    QVERIFY2(placed.width() >= graph->minimumSizeHint().width()
                 && placed.height() >= graph->minimumSizeHint().height(),
             qPrintable(sizes));
    if (area.contains(placed))
        return;
    // Only a screen too small for the window to grow enough leaves part of the graph window
    // outside; the graph area then scrolls to it.
    const QSize grown = window->size() + placed.size() - area.size();
    // The size the main window would need to hold the graph. With a window of 1000 x 700, an area
    // of 700 x 600 and a graph of 800 x 500 that is 1100 x 600: acceptable on a screen 1024 wide,
    // but a failure on one 1920 x 1080, where the window had room to grow.
    QVERIFY2(grown.width() > available.width() || grown.height() > available.height(),
             qPrintable(sizes));
    if (placed.right() > area.right())
        QVERIFY2(window->mdiArea->horizontalScrollBar()->maximum() > 0, qPrintable(sizes));
    if (placed.bottom() > area.bottom())
        QVERIFY2(window->mdiArea->verticalScrollBar()->maximum() > 0, qPrintable(sizes));
}

// Uses three windows in turn: the first is resized and destroyed, the second must come up in that
// size, and the third must come up in the start size once the settings file is gone.
void TestMainWindowViews::placeRemembered()
{
    // The user's settings of a test program, in the test's own folder.
    QStandardPaths::setTestModeEnabled(true);
    // QSettings needs an organization name to know where to store anything, and it has to be set
    // before the first window is made.
    QCoreApplication::setOrganizationName(QStringLiteral("hba1c-test"));
    const QString userFolder = m_dir->filePath(QStringLiteral("user"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, userFolder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, userFolder);
    // Kept to show later that remembering the window size leaves config.ini untouched.
    const QByteArray configBefore = readFile(QStringLiteral("config.ini"));

    QSize startSize;
    {
        // The block destroys the first window before its settings are looked for, so a size stored
        // as late as the destructor is on disk by then.
        std::unique_ptr<MainWindow> first = newWindow();
        startSize = first->size();
        // A size other than the start size, so the second window cannot pass just by using its
        // default. Smaller also means that it still fits the screen.
        first->resize(startSize - QSize(40, 30));
        QCoreApplication::processEvents();
    }
    const QString stored = QSettings().fileName();
    // Stops the test if the settings were not redirected into its own folder. Without this check
    // the remove further down could delete a file elsewhere.
    QVERIFY2(stored.startsWith(userFolder), qPrintable(stored));
    QVERIFY2(QFile::exists(stored), qPrintable(stored));
    QCOMPARE(readFile(QStringLiteral("config.ini")), configBefore);

    std::unique_ptr<MainWindow> second = newWindow();
    QCOMPARE(second->size(), startSize - QSize(40, 30));
    // The second window has to be gone before the file is removed. If it stored its size on
    // closing afterwards, the file would be back and the third window would read it.
    second.reset();

    // Without stored settings the window starts as at first.
    QVERIFY(QFile::remove(stored));
    std::unique_ptr<MainWindow> third = newWindow();
    QCOMPARE(third->size(), startSize);
}

void TestMainWindowViews::graphNameProposals_data()
{
    // Steps: "show" accepts the proposal, "show:NAME" answers NAME, "groups" opens a groups
    // window, "close:TITLE" closes the window of that title.
    QTest::addColumn<QStringList>("steps");
    // One entry for each step that opens a named graph, whatever the answer was; "groups" and
    // "close" steps add none. The rows fit one rule: start from the number of open named graphs
    // plus one and count up while that name is taken.
    QTest::addColumn<QStringList>("proposals");
    // The windows left open at the end, in the order they were created.
    QTest::addColumn<QStringList>("titles");

    QTest::newRow("first window") << QStringList{"show"} << QStringList{"Graph 1"}
                                  << QStringList{"Graph 1"};
    QTest::newRow("two windows") << QStringList{"show", "show"}
                                 << QStringList{"Graph 1", "Graph 2"}
                                 << QStringList{"Graph 1", "Graph 2"};
    QTest::newRow("Graph 1 closed: Graph 2 is in use")
        << QStringList{"show", "show", "close:Graph 1", "show"}
        << QStringList{"Graph 1", "Graph 2", "Graph 3"} << QStringList{"Graph 2", "Graph 3"};
    QTest::newRow("Graph 2 closed: its name is free again")
        << QStringList{"show", "show", "close:Graph 2", "show"}
        << QStringList{"Graph 1", "Graph 2", "Graph 2"} << QStringList{"Graph 1", "Graph 2"};
    QTest::newRow("empty answer after a close gives the free name")
        << QStringList{"show", "show", "close:Graph 1", "show:"}
        << QStringList{"Graph 1", "Graph 2", "Graph 3"} << QStringList{"Graph 2", "Graph 3"};
    // The first proposal, Graph 1, is answered with Graph 2. With one window open the next try is
    // 2, which is taken, so Graph 3 is proposed and accepted as typed. With two open, 3 is taken
    // and Graph 4 follows.
    QTest::newRow("own names taking the next numbers")
        << QStringList{"show:Graph 2", "show:Graph 3", "show"}
        << QStringList{"Graph 1", "Graph 3", "Graph 4"}
        << QStringList{"Graph 2", "Graph 3", "Graph 4"};
    // After two closes just Graph 3 is open, so counting starts at 1 + 1 = 2. Graph 2 is free and
    // is proposed, while the free Graph 1 is passed over.
    QTest::newRow("numbers below the count stay unused")
        << QStringList{"show", "show", "show", "close:Graph 1", "close:Graph 2", "show"}
        << QStringList{"Graph 1", "Graph 2", "Graph 3", "Graph 2"}
        << QStringList{"Graph 3", "Graph 2"};
    QTest::newRow("groups windows have their own name and take no number")
        << QStringList{"groups", "show", "groups", "show"} << QStringList{"Graph 1", "Graph 2"}
        << QStringList{"Groups graph", "Graph 1", "Groups graph", "Graph 2"};
    QTest::newRow("a name that differs in case is another name")
        << QStringList{"show:graph 1", "show"} << QStringList{"Graph 1", "Graph 2"}
        << QStringList{"graph 1", "Graph 2"};
}

// Plays the steps against one window, then compares the names the fake prompt was offered and the
// titles still open.
void TestMainWindowViews::graphNameProposals()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, proposals);
    QFETCH(QStringList, titles);

    std::unique_ptr<MainWindow> window = newWindow();
    openFile(*window, workbook("cohort.xlsx", kCohort));
    FakePrompts &fake = m_prompts->fake;
    for (const QString &step : steps) {
        if (step == QLatin1String("groups")) {
            window->split();
        } else if (step.startsWith(QLatin1String("close:"))) {
            // Skips the six characters of "close:". The five of "show:" are skipped in the same
            // way further down.
            const QString title = step.mid(6);
            QMdiSubWindow *found = nullptr;
            for (QMdiSubWindow *subWindow : window->mdiArea->subWindowList())
                if (subWindow->windowTitle() == title)
                    found = subWindow;
            QVERIFY2(found, qPrintable(title));
            found->close();
            // A sub-window that deletes itself on closing does so through a posted event.
            // Delivering it now takes the window out of the list before the next name is proposed.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        } else {
            window->patientsView->selectRow(0);
            fake.nameAnswers.enqueue(step == QLatin1String("show") ? FakePrompts::acceptProposal()
                                                                   : step.mid(5));
            window->selectItems();
            // An empty queue shows that the name prompt really came up and took the answer. A
            // leftover would otherwise be used by the next step.
            QVERIFY(fake.nameAnswers.isEmpty());
        }
    }

    QCOMPARE(fake.proposedNames, proposals);
    QStringList open;
    for (const QMdiSubWindow *subWindow : window->mdiArea->subWindowList())
        open.append(subWindow->windowTitle());
    // subWindowList() defaults to creation order, so this comparison does not depend on which
    // window is active.
    QCOMPARE(open, titles);
}

void TestMainWindowViews::rowNumbers_data()
{
    QTest::addColumn<int>("patients");
    QTest::newRow("one patient") << 1;
    QTest::newRow("six patients") << 6;
    QTest::newRow("a thousand patients") << 1000;
}

// Builds a workbook with the given number of patients and expects the header to count from 1
// without gaps, with room for the widest number.
void TestMainWindowViews::rowNumbers()
{
    QFETCH(int, patients);

    QVector<WorkbookRow> rows{{"ID", "1"}};
    // The values run from 50 to 69 and repeat, so a thousand patients still have plausible
    // numbers.
    for (int i = 0; i < patients; ++i)
        rows.append({QStringLiteral("P%1").arg(i), 50 + i % 20});
    std::unique_ptr<MainWindow> window = newWindow();
    openFile(*window, workbook("numbered.xlsx", rows));
    QCOMPARE(window->records.size(), patients);

    QStringList expected;
    for (int i = 1; i <= patients; ++i)
        expected.append(QString::number(i));
    QCOMPARE(shownRowNumbers(*window), expected);
    QHeaderView *header = window->patientsView->verticalHeader();
    QVERIFY(header->isVisible());
    // Wide enough for the largest number.
    const int digits = header->fontMetrics().horizontalAdvance(QString::number(patients));
    QVERIFY2(header->width() > digits, qPrintable(QString::number(header->width())));

    // Closing the workbook must empty the table, row numbers included.
    window->closeFile();
    QVERIFY(shownRowNumbers(*window).isEmpty());
}

void TestMainWindowViews::sidePanelTextsWrap_data()
{
    QTest::addColumn<bool>("czech");
    QTest::addColumn<QByteArray>("config");

    const QByteArray longest = kConfig;
    const QByteArray shortest = "[Method]\nConvergence = 2\nVariance = 2\n[Result]\nMedian = 0\n"
                                "[Variable]\nSkip = 99\n[Info]\nShow = 1\n";
    QTest::newRow("English, longest method names") << false << longest;
    QTest::newRow("English, other methods") << false << shortest;
    QTest::newRow("Czech, longest method names") << true << longest;
    QTest::newRow("Czech, other methods") << true << shortest;
}

// Builds the window under a given configuration and language, then measures each label's text as
// the label would lay it out and compares that with the space it has.
void TestMainWindowViews::sidePanelTextsWrap()
{
    QFETCH(bool, czech);
    QFETCH(QByteArray, config);

    // Replaces the text from init(). The reset after it is needed again, and both have to come
    // before the window is built.
    QFile file(QStringLiteral("config.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(config);
    file.close();
    CConfig::resetInstance();
    QTranslator translator;
    if (czech) {
        QVERIFY2(translator.load(QStringLiteral(HBA1C_QM_FILE)), HBA1C_QM_FILE);
        // Installed before the window exists, so the texts it sets while being built come out in
        // Czech.
        QVERIFY(QCoreApplication::installTranslator(&translator));
    }
    std::unique_ptr<MainWindow> window = newWindow();
    // Czech is needed just while the window is built. The texts must stay as they were set, which
    // the last loop of this test relies on.
    if (czech)
        QCoreApplication::removeTranslator(&translator);
    QCoreApplication::processEvents();

    QWidget *sidePanel = window->patientsView->parentWidget();
    QCOMPARE(sidePanel->width(), 275);
    const QList<QLabel *> labels = sidePanel->findChildren<QLabel *>();
    // Keeps the loop below from passing because it found few labels or none.
    QVERIFY(labels.size() >= 12);
    for (const QLabel *label : labels) {
        const QString why = QStringLiteral("\"%1\": %2 x %3 at x %4")
                                .arg(label->text())
                                .arg(label->width())
                                .arg(label->height())
                                .arg(label->x());
        QVERIFY2(label->isVisible(), qPrintable(why));
        // right() is the last pixel column inside the label: at x 10 with a width of 265 it is
        // 274, which still fits a panel 275 wide.
        QVERIFY2(label->geometry().right() < sidePanel->width(), qPrintable(why));
        // Every line of the text within the label, and every line shown.
        const QRect needed = label->fontMetrics().boundingRect(
            QRect(0, 0, label->contentsRect().width(), 100000),
            int(Qt::AlignLeft | Qt::AlignTop) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0)
                | (label->buddy() ? int(Qt::TextShowMnemonic) : 0),
            label->text());
        // The text was laid out in the label's width with almost unlimited height, wrapped if the
        // label wraps, and without the "&" of a shortcut if it has a buddy. It can still be too
        // wide, for instance through one long word that cannot be broken.
        QVERIFY2(needed.width() <= label->contentsRect().width(), qPrintable(why));
        // Too little height means that the last lines would be cut off.
        QVERIFY2(needed.height() <= label->contentsRect().height(),
                 qPrintable(why + QStringLiteral(", needs %1 x %2").arg(needed.width()).arg(needed.height())));
    }
    if (czech) {
        // "Information" is one of the English texts, so finding it means the translation did not
        // reach the panel.
        for (const QLabel *label : labels)
            QVERIFY2(label->text() != QLatin1String("Information"), "not translated");
    }
}

void TestMainWindowViews::settingsDialogOverWindow()
{
    std::unique_ptr<MainWindow> window = newWindow();
    QWidget *parent = nullptr;
    bool settings = false;
    bool ownWindow = false;
    // Runs inside trigger() in place of a user. It notes what it sees in local variables, because
    // the dialog may no longer exist when trigger() returns, and it rejects the dialog so that no
    // settings are accepted.
    m_prompts->fake.dialogAnswer = [&](QDialog *dialog) {
        parent = dialog->parentWidget();
        settings = qobject_cast<SettingsDialog *>(dialog) != nullptr;
        ownWindow = dialog->isWindow();
        dialog->reject();
        return dialog->result();
    };
    window->settingsAction->trigger();
    // Exactly one dialog ran, so the values noted above come from that one and are not the initial
    // ones.
    QCOMPARE(m_prompts->fake.dialogsRun, 1);
    QCOMPARE(parent, window.get());
    QVERIFY(settings);
    QVERIFY(ownWindow);
}

void TestMainWindowViews::filterShowsMatchingIds_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("ids");
    // Row numbers in the whole workbook, not positions in the filtered list.
    QTest::addColumn<QStringList>("numbers");

    const QStringList all{"P1", "P2", "P10", "ap1x", "Q.5", "Q*6"};
    QTest::newRow("empty shows everyone") << "" << all << QStringList{"1", "2", "3", "4", "5", "6"};
    // P1, P10 and ap1x contain "p1" when case is ignored, and they are patients 1, 3 and 4 of the
    // cohort.
    QTest::newRow("lower case finds upper case") << "p1" << QStringList{"P1", "P10", "ap1x"}
                                                 << QStringList{"1", "3", "4"};
    QTest::newRow("upper case finds lower case") << "AP" << QStringList{"ap1x"} << QStringList{"4"};
    QTest::newRow("substring inside") << "1x" << QStringList{"ap1x"} << QStringList{"4"};
    QTest::newRow("whole ID") << "P10" << QStringList{"P10"} << QStringList{"3"};
    QTest::newRow("dot is a dot") << "." << QStringList{"Q.5"} << QStringList{"5"};
    QTest::newRow("star is a star") << "*" << QStringList{"Q*6"} << QStringList{"6"};
    QTest::newRow("no match") << "zz" << QStringList{} << QStringList{};
    // No ID contains a blank, so nothing is left. A filter that trimmed its text would show
    // everyone here.
    QTest::newRow("blank is a character") << " " << QStringList{} << QStringList{};
}

// Types the filter as a user would, then follows it through opening a second workbook, clearing
// with Esc and closing.
void TestMainWindowViews::filterShowsMatchingIds()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, ids);
    QFETCH(QStringList, numbers);

    std::unique_ptr<MainWindow> window = newWindow();
    QVERIFY(window->filterEdit);
    QCOMPARE(window->filterEdit->placeholderText(), QStringLiteral("Filter IDs"));
    // Above the table.
    QVERIFY(window->filterEdit->geometry().bottom() < window->patientsView->geometry().top());
    openFile(*window, workbook("cohort.xlsx", kCohort));

    QTest::keyClicks(window->filterEdit, filter);
    QCOMPARE(window->filterEdit->text(), filter);
    QCOMPARE(shownIds(*window), ids);
    QCOMPARE(shownRowNumbers(*window), numbers);
    // The filter only hides rows: every patient stays in the workbook.
    QCOMPARE(window->records.size(), 6);

    // A workbook opened while a filter is set is filtered too.
    openFile(*window, workbook("again.xlsx", kCohort));
    // The text in the field was not typed again, so the filter itself has to outlast the change of
    // workbook.
    QCOMPARE(shownIds(*window), ids);

    // Esc empties the field and shows everyone again.
    QTest::keyClick(window->filterEdit, Qt::Key_Escape);
    QVERIFY(window->filterEdit->text().isEmpty());
    // The extra parentheses keep the macro from reading the commas inside the braces as separate
    // arguments.
    QCOMPARE(shownIds(*window), (QStringList{"P1", "P2", "P10", "ap1x", "Q.5", "Q*6"}));

    window->closeFile();
    QVERIFY(shownIds(*window).isEmpty());
}

void TestMainWindowViews::showGraphThroughFilter_data()
{
    QTest::addColumn<QString>("filter");
    // Rows as the filtered view counts them, in the order they are selected.
    QTest::addColumn<QList<int>>("select");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("no filter, rows 4 and 1") << "" << QList<int>{4, 1} << QStringList{"Q.5", "P2"};
    QTest::newRow("filter p1, all shown") << "p1" << QList<int>{0, 1, 2}
                                          << QStringList{"P1", "P10", "ap1x"};
    QTest::newRow("filter p1, second row") << "p1" << QList<int>{1} << QStringList{"P10"};
    // The filter leaves Q.5 in row 0 and Q*6 in row 1. Selecting 1 and then 0 must draw Q*6 first.
    QTest::newRow("filter q, last row then first") << "q" << QList<int>{1, 0}
                                                    << QStringList{"Q*6", "Q.5"};
}

// Selects rows in the filtered view, draws them, and reads the patients back from the saved SVG,
// where each ID stands as text.
void TestMainWindowViews::showGraphThroughFilter()
{
    QFETCH(QString, filter);
    QFETCH(QList<int>, select);
    QFETCH(QStringList, shown);

    std::unique_ptr<MainWindow> window = newWindow();
    openFile(*window, workbook("cohort.xlsx", kCohort));
    window->filterEdit->setText(filter);
    QItemSelectionModel *selection = window->patientsView->selectionModel();
    // Adds one row at a time without clearing the earlier ones, so the order of selection is
    // known. Selecting them all at once would lose it.
    for (int row : select)
        selection->select(window->patientsView->model()->index(row, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    m_prompts->fake.nameAnswers.enqueue(QStringLiteral("filtered"));
    QTest::mouseClick(window->showGraphButton, Qt::LeftButton);
    QCOMPARE(window->mdiArea->subWindowList().size(), 1);

    const QString fileName = m_dir->filePath(QStringLiteral("filtered.svg"));
    m_prompts->fake.saveAnswers.enqueue(fileName);
    // Makes the new graph the active window, so that the save that follows has it as its current
    // graph.
    window->mdiArea->setActiveSubWindow(window->mdiArea->subWindowList().value(0));
    window->saveSvg();
    const QByteArray svg = readFile(fileName);
    QVERIFY(svg.contains("<svg"));
    int previous = -1;
    for (const QString &id : shown) {
        // The brackets around the ID make it match a whole text: ">P1<" is not found in ">P10<".
        // The ID is escaped because the SVG is XML.
        const QByteArray text = ">" + id.toHtmlEscaped().toUtf8() + "<";
        const int at = svg.indexOf(text);
        QVERIFY2(at >= 0, text.constData());
        // In the order of the selection.
        QVERIFY2(at > previous, text.constData());
        previous = at;
    }
    // The other direction: a patient who was not selected must not be drawn, which would happen if
    // view rows were taken for record rows.
    for (const PatientRecord &record : window->records) {
        if (!shown.contains(record.id))
            QVERIFY2(!svg.contains(">" + record.id.toHtmlEscaped().toUtf8() + "<"),
                     qPrintable(record.id));
    }
}

void TestMainWindowViews::markThroughFilter_data()
{
    // Context menu entries: 0 title, 1 separator, 2 to 5 Kvadrant 1 to 4, 6 separator, 7 "No ideal".
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("keyboard");
    // Index into the records, counted from 0. With the filter "p1" the last shown row is 2, but
    // that patient, ap1x, is record 3.
    QTest::addColumn<int>("marked");

    QTest::newRow("no filter, row 3") << "" << 3 << false << 3;
    QTest::newRow("filter p1, first row") << "p1" << 0 << false << 0;
    QTest::newRow("filter p1, last row") << "p1" << 2 << false << 3;
    QTest::newRow("filter q, second row") << "Q" << 1 << false << 5;
    QTest::newRow("filter p1, last row by the Menu key") << "p1" << 2 << true << 3;
}

// Opens the context menu on a filtered row, marks the patient, and checks that the mark went to
// the record behind that row and to no other.
void TestMainWindowViews::markThroughFilter()
{
    QFETCH(QString, filter);
    QFETCH(int, row);
    QFETCH(bool, keyboard);
    QFETCH(int, marked);

    std::unique_ptr<MainWindow> window = newWindow();
    openFile(*window, workbook("cohort.xlsx", kCohort));
    window->filterEdit->setText(filter);
    QTableView *view = window->patientsView;
    const QModelIndex index = view->model()->index(row, 1);
    QVERIFY(index.isValid());

    // Opens the menu by key or by mouse and returns it, or null if no menu came up. The menu must
    // not block, since it is picked up after the event has been handled.
    const auto openMenu = [&]() -> QMenu * {
        if (keyboard) {
            // The Menu key carries no mouse position, so the current cell decides which row is
            // meant.
            view->setCurrentIndex(index);
            QTest::keyClick(view, Qt::Key_Menu);
        } else {
            const QPoint pos = view->visualRect(index).center();
            // Scrolling views take context menu events on their viewport, and visualRect() uses
            // viewport coordinates too, so the event is built for and sent to the viewport rather
            // than the view.
            QContextMenuEvent event(QContextMenuEvent::Mouse, pos, view->viewport()->mapToGlobal(pos));
            QApplication::sendEvent(view->viewport(), &event);
        }
        return qobject_cast<QMenu *>(QApplication::activePopupWidget());
    };

    QMenu *menu = openMenu();
    QVERIFY(menu);
    QCOMPARE(window->contextRow, marked);
    // Entry 3 is Kvadrant 2, as the entries for 1 to 4 start at index 2. Hence the value 2
    // expected below.
    menu->actions()[3]->trigger();
    menu->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Goes through all records, because a mark on the wrong one matters as much as a missing one.
    // -1 stands for no mark.
    for (int i = 0; i < window->records.size(); ++i)
        QCOMPARE(window->records[i].idealKvadrant, i == marked ? 2 : -1);

    // The next menu on the same row ticks that record's mark.
    menu = openMenu();
    QVERIFY(menu);
    QVERIFY(menu->actions()[3]->isChecked());
    // "No ideal" must lose its tick once a quadrant is marked.
    QVERIFY(!menu->actions()[7]->isChecked());
    menu->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestMainWindowViews::titleNamesFileAndSheet_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<bool>("chartSheet");
    QTest::addColumn<QString>("title");

    const QString dash = QString::fromUtf8(" \u2014 ");
    QTest::newRow("Excel's first sheet") << "cohort.xlsx" << "" << false
                                         << "cohort.xlsx" + dash + "Sheet1" + dash + "Glycated Hemoglobin";
    QTest::newRow("named sheet") << "registry 2026.xlsx" << "HbA1c 2026" << false
                                 << "registry 2026.xlsx" + dash + "HbA1c 2026" + dash
            + "Glycated Hemoglobin";
    // A chart sheet has no patients to read, so the title must name the worksheet the data came
    // from and not the active sheet.
    QTest::newRow("chart sheet active: the worksheet read")
        << "charts.xlsx" << "Patients" << true
        << "charts.xlsx" + dash + "Patients" + dash + "Glycated Hemoglobin";
    // "[*]" is Qt's marker for a modified document and "%1" a marker for QString::arg(). Both are
    // legal in names, so they must reach the title as typed instead of being replaced.
    QTest::newRow("placeholder characters kept") << "a[*].xlsx" << "b%1" << false
                                                 << "a[*].xlsx" + dash + "b%1" + dash + "Glycated Hemoglobin";
}

// Follows the title through its states: the bare program name, a workbook, a failed open, and the
// bare name again after closing.
void TestMainWindowViews::titleNamesFileAndSheet()
{
    QFETCH(QString, file);
    QFETCH(QString, sheet);
    QFETCH(bool, chartSheet);
    QFETCH(QString, title);

    std::unique_ptr<MainWindow> window = newWindow();
    QCOMPARE(shownTitle(*window), QStringLiteral("Glycated Hemoglobin"));
    openFile(*window, workbook(file, kCohort, sheet, chartSheet));
    QCOMPARE(window->records.size(), 6);
    QCOMPARE(shownTitle(*window), title);

    // A file that fails to open leaves the title with the workbook still open.
    openFile(*window, m_dir->filePath(QStringLiteral("missing.xlsx")));
    // One box in the whole test: the failed open was reported, and the successful one before it
    // raised none.
    QCOMPARE(m_prompts->fake.boxes.size(), 1);
    QCOMPARE(shownTitle(*window), title);

    window->closeFile();
    QCOMPARE(shownTitle(*window), QStringLiteral("Glycated Hemoglobin"));
}

// Makes the application object and runs the slots. The include after it is needed because a class
// with Q_OBJECT is defined in a source file, so its generated code has to be compiled here.
QTEST_MAIN(TestMainWindowViews)
#include "tst_mainwindowviews.moc"
