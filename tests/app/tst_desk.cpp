/*
 * Drives a shown MainWindow by triggering its actions, clicking its headers and setting its
 * widgets, then reads back titles, models, menus and geometry. Before each test init() makes a
 * temporary folder the current one, writes config.ini there and installs fake prompts, and
 * cleanup() takes this down again. A test queues the answer to a prompt before it triggers the
 * command that asks, because an empty queue answers as Cancel. The cascadePlace and helpMarkdown
 * tests call free functions with tables of data and open no window.
 */
#include "../support/menutext.h"
#include "cconfig.h"
#include "fakeprompts.h"
#include "filterchoices.h"
#include "graphsubwindow.h"
#include "helpmarkdown.h"
#include "mainwindow.h"
#include "patientsfilter.h"
#include "patientsmodel.h"
#include "recentfiles.h"
#include "resultsubwindow.h"
#include "subwindowplacement.h"
#include "testworkbook.h"
#include "windowmenu.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolButton>
#include <QtTest>

#include <memory>
#include <set>
#include <utility>

namespace {

// init() writes this to config.ini. The verdicts listed for the cohort below, and so the expected
// orders and filter results, hold for these settings; change them together.
const QByteArray kConfig = "[Method]\nConvergence = 0\nVariance = 0\n[Result]\nMedian = 1\n"
                           "[Variable]\nSkip = 3\n[Info]\nShow = 1\n";

// Verdicts with these settings (median centre, median difference and standard deviation):
// P1 B/B, P10 W/W, P2 W/B, P3 B/W, p20 W/W.
const QVector<WorkbookRow> kCohort = {
    {"ID", "1", "2", "3"},
    {"P10", 60, 64, 70},
    {"P2", 60, 61, 62},
    {"p20", 50, 58, 50},
    {"P1", 60, 59, 58},
    {"P3", 70, 60, 69},
};

// Reads through the view's model, so the list has the filter and the sort order applied. Without a
// model it is empty.
QStringList shownIds(const MainWindow &window)
{
    QStringList ids;
    const QAbstractItemModel *model = window.patientsView->model();
    for (int row = 0; model && row < model->rowCount(); ++row)
        ids.append(model->index(row, 0).data().toString());
    return ids;
}

// The method results table is turned round: each patient is a column, and the column title is the
// ID. Comparing this with shownIds() checks that both tables show the same patients in the same
// order.
QStringList resultColumns(const MainWindow &window)
{
    QStringList ids;
    const QAbstractItemModel *model = window.resultsView->model();
    for (int column = 0; model && column < model->columnCount(); ++column)
        ids.append(model->headerData(column, Qt::Horizontal).toString());
    return ids;
}

// subWindowList() gives the windows in order of creation by default, so index 0 is the one opened
// first, whichever is active.
QStringList titles(const MainWindow &window)
{
    QStringList list;
    for (const QMdiSubWindow *subWindow : window.mdiArea->subWindowList())
        list.append(subWindow->windowTitle());
    return list;
}

void clickSection(QHeaderView *header, int section)
{
    // The viewport position takes scrolling into account. The middle of the section keeps the
    // click off its edges, where a press would start a resize instead of a sort.
    const int middle = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
    const QPoint point = header->orientation() == Qt::Horizontal
        ? QPoint(middle, header->height() / 2)
        : QPoint(header->width() / 2, middle);
    // Item views receive their mouse events on the viewport, not on the header widget itself.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, point);
}

} // namespace

// The main window's desk: sub-windows that open in view, the Window menu, the titles that say
// which workbook a graph came from, the status bar, the files opened last, the tables sorted by
// their headers and narrowed by verdict and mark, and the formulas of the Methods help.
class TestDesk : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void cascadePlace_data();
    void cascadePlace();
    void windowsOpenInView_data();
    void windowsOpenInView();
    void windowMenu();
    void graphTitlesNameTheirWorkbook();
    void statusBar();
    void recentFiles();
    void sortByHeaders();
    void markChoiceThroughTheWidgets();
    void visitColumns();
    void helpMarkdown_data();
    void helpMarkdown();
    void methodsShowFormulas();

private:
    QString workbook(const QString &name, const QVector<WorkbookRow> &rows = kCohort);
    std::unique_ptr<MainWindow> newWindow(const QSize &size = QSize());
    void openFile(MainWindow &window, const QString &fileName);
    void showGraph(MainWindow &window, const QList<int> &rows, const QString &name = QString());

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<InstalledPrompts> m_prompts;
};

// Runs before every test function and, for the tests with data, before every row. The order
// matters: the folder must be current before config.ini is written by its relative name.
void TestDesk::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
    QFile config(QStringLiteral("config.ini"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(kConfig);
    config.close();
    // Comes after the file is written, so that a configuration created from here on belongs to
    // this test's config.ini and not to the one before.
    CConfig::resetInstance();
    m_prompts = std::make_unique<InstalledPrompts>();
}

void TestDesk::cleanup()
{
    // Delivers pending deleteLater() calls while the prompts and the folder still exist, since no
    // event loop runs between tests to do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_prompts.reset();
    CConfig::resetInstance();
    // recentFiles() sets an organization name to turn on stored settings; clearing it keeps them
    // out of the tests that follow.
    QCoreApplication::setOrganizationName(QString());
    // Leaves the temporary folder before it is removed: some platforms refuse to delete a
    // process's current folder, and elsewhere relative paths would point nowhere.
    QDir::setCurrent(QDir::tempPath());
    m_dir.reset();
}

// Writes a workbook in the test's folder and returns its full path. The name may contain a
// subfolder, as in "other/first.xlsx", which is created first. A failed write is only a warning
// here; the path is returned all the same, and the checks after opening it fail.
QString TestDesk::workbook(const QString &name, const QVector<WorkbookRow> &rows)
{
    const QString fileName = m_dir->filePath(name);
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    if (!writeTestWorkbook(fileName, rows))
        qWarning("could not write %s", qPrintable(fileName));
    return fileName;
}

std::unique_ptr<MainWindow> TestDesk::newWindow(const QSize &size)
{
    auto window = std::make_unique<MainWindow>();
    window->show();
    // Geometry and mouse clicks mean little before the window is exposed. This warns instead of
    // using QVERIFY, which returns without a value and so does not fit a function that returns
    // one.
    if (!QTest::qWaitForWindowExposed(window.get()))
        qWarning("the main window was not shown");
    // A default QSize is invalid and keeps the window's own start size.
    if (size.isValid()) {
        window->resize(size);
        // Lets the layout follow the new size before a test opens sub-windows, whose places depend
        // on the area.
        QCoreApplication::processEvents();
    }
    return window;
}

// The answer has to be in the queue before the action is triggered, since the action asks for the
// file name while it runs.
void TestDesk::openFile(MainWindow &window, const QString &fileName)
{
    m_prompts->fake.openAnswers.enqueue(fileName);
    window.openAction->trigger();
}

// The rows are those of the view as it is sorted and filtered at the moment, not rows of the
// workbook. An empty name accepts the title the program proposes.
void TestDesk::showGraph(MainWindow &window, const QList<int> &rows, const QString &name)
{
    // The loop below adds to the selection, so rows left from an earlier call would end up in the
    // graph too.
    window.patientsView->clearSelection();
    for (int row : rows)
        window.patientsView->selectionModel()->select(
            window.patientsView->model()->index(row, 0),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    m_prompts->fake.nameAnswers.enqueue(name.isEmpty() ? FakePrompts::acceptProposal() : name);
    window.selectItems();
}

void TestDesk::cascadePlace_data()
{
    QTest::addColumn<QRect>("visible");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("minimum");
    // Top left corners of the windows already open; a corner may occur more than once.
    QTest::addColumn<QVector<QPoint>>("taken");
    QTest::addColumn<QRect>("expected");

    // A window of 700 x 400 leaves 100 pixels free both ways in this area, so with a step of 20
    // there are six places that keep it whole: (0, 0), (20, 20) and on to (100, 100).
    const QRect area(0, 0, 800, 500);
    QTest::newRow("first window at the top left")
        << area << QSize(700, 400) << QSize(100, 100) << QVector<QPoint>{} << QRect(0, 0, 700, 400);
    QTest::newRow("next one a step down and right")
        << area << QSize(700, 400) << QSize(100, 100) << QVector<QPoint>{{0, 0}}
        << QRect(20, 20, 700, 400);
    QTest::newRow("a place freed is taken again")
        << area << QSize(700, 400) << QSize(100, 100) << QVector<QPoint>{{20, 20}, {40, 40}}
        << QRect(0, 0, 700, 400);
    QTest::newRow("the last place that keeps the window whole")
        << area << QSize(700, 400) << QSize(100, 100)
        << QVector<QPoint>{{0, 0}, {20, 20}, {40, 40}, {60, 60}, {80, 80}} << QRect(100, 100, 700, 400);
    QTest::newRow("every place taken: wraps to the top left")
        << area << QSize(700, 400) << QSize(100, 100)
        << QVector<QPoint>{{0, 0}, {20, 20}, {40, 40}, {60, 60}, {80, 80}, {100, 100}}
        << QRect(0, 0, 700, 400);
    // (0, 0) is taken twice and the other five places once, so the first of those five is next.
    QTest::newRow("second round: the place taken least")
        << area << QSize(700, 400) << QSize(100, 100)
        << QVector<QPoint>{{0, 0}, {20, 20}, {40, 40}, {60, 60}, {80, 80}, {100, 100}, {0, 0}}
        << QRect(20, 20, 700, 400);
    // Neither (5, 300) nor (20, 0) is a corner on the diagonal of places, so the first place
    // counts as free.
    QTest::newRow("windows elsewhere take no place")
        << area << QSize(700, 400) << QSize(100, 100) << QVector<QPoint>{{5, 300}, {20, 0}}
        << QRect(0, 0, 700, 400);
    // Cut down to 800 x 500 the window has no room to move, which leaves (0, 0) as its one place
    // even though it is taken.
    QTest::newRow("larger than the area: as large as the area")
        << area << QSize(1200, 900) << QSize(100, 100) << QVector<QPoint>{{0, 0}}
        << QRect(0, 0, 800, 500);
    // The wanted 900 x 600 is cut to the area's 800 x 500 and then raised to the least size of 850
    // x 550: the minimum wins over the area.
    QTest::newRow("least size larger than the area: from the top left")
        << area << QSize(900, 600) << QSize(850, 550) << QVector<QPoint>{{0, 0}}
        << QRect(0, 0, 850, 550);
    // One step of 20 from the visible corner (30, 10) gives (50, 30).
    QTest::newRow("area scrolled: places from its visible corner")
        << QRect(30, 10, 800, 500) << QSize(700, 400) << QSize(100, 100) << QVector<QPoint>{{30, 10}}
        << QRect(50, 30, 700, 400);
}

void TestDesk::cascadePlace()
{
    QFETCH(QRect, visible);
    QFETCH(QSize, size);
    QFETCH(QSize, minimum);
    QFETCH(QVector<QPoint>, taken);
    QFETCH(QRect, expected);

    // The leading colons pick the program's function; without them the name would mean this test
    // method. The 20 is the step between places.
    QCOMPARE(::cascadePlace(visible, size, minimum, 20, taken), expected);
}

void TestDesk::windowsOpenInView_data()
{
    // Steps: "show" a graph of two patients, "groups", "agreement".
    QTest::addColumn<QSize>("windowSize");
    QTest::addColumn<QStringList>("steps");

    // Mixes three kinds of windows with different least sizes, with repeats, so a place has to be
    // found after a window of another size.
    const QStringList mixed{"show", "groups", "agreement", "show", "show", "groups", "show", "show"};
    QTest::newRow("start size, graphs of selected patients")
        << QSize() << QStringList{"show", "show", "show", "show", "show", "show", "show"};
    QTest::newRow("start size, every kind") << QSize() << mixed;
    QTest::newRow("large window") << QSize(1500, 1300) << mixed;
    // Meant to reach the second branch of the check below, where a window's least size exceeds the
    // area.
    QTest::newRow("window too small for a graph window") << QSize(700, 520) << mixed;
}

void TestDesk::windowsOpenInView()
{
    QFETCH(QSize, windowSize);
    QFETCH(QStringList, steps);

    std::unique_ptr<MainWindow> window = newWindow(windowSize);
    openFile(*window, workbook("cohort.xlsx"));
    QCOMPARE(window->records.size(), 5);
    for (const QString &step : steps) {
        if (step == QLatin1String("groups"))
            window->groupsGraphAction->trigger();
        else if (step == QLatin1String("agreement"))
            window->agreementAction->trigger();
        else
            showGraph(*window, {0, 3});
        // Showing and laying out the new window partly happens through posted events, so its
        // geometry is read after they have run.
        QCoreApplication::processEvents();

        QMdiSubWindow *opened = window->mdiArea->activeSubWindow();
        QVERIFY(opened);
        // Sub-windows are children of the viewport, so their geometry and this rectangle share one
        // coordinate system.
        const QRect area = window->mdiArea->viewport()->rect();
        const QRect placed = opened->geometry();
        // Only used as the message of a failing check, so that it gives the sizes and the place at
        // fault.
        const QString why = QStringLiteral("%1: %2 x %3 at (%4, %5) in an area of %6 x %7")
                                .arg(opened->windowTitle())
                                .arg(placed.width())
                                .arg(placed.height())
                                .arg(placed.x())
                                .arg(placed.y())
                                .arg(area.width())
                                .arg(area.height());
        // Whole in view; a window that cannot shrink to the area starts at its top left, where
        // its title bar and the scroll bars reach it.
        const QSize least = opened->minimumSize().expandedTo(opened->minimumSizeHint());
        if (least.width() <= area.width() && least.height() <= area.height())
            QVERIFY2(area.contains(placed), qPrintable(why));
        else
            QVERIFY2(placed.topLeft() == area.topLeft(), qPrintable(why));
        // Never squeezed below what its contents need.
        QVERIFY2(placed.width() >= least.width() && placed.height() >= least.height(), qPrintable(why));
    }
    // Each step must have opened a window of its own: a repeated "groups" or "agreement" adds
    // another one and does not reuse the first.
    QCOMPARE(window->mdiArea->subWindowList().size(), steps.size());
}

void TestDesk::windowMenu()
{
    // Large enough for the cascade of three graph windows.
    std::unique_ptr<MainWindow> window = newWindow(QSize(1500, 1300));
    WindowMenu *menu = window->windowActions;
    QVERIFY(menu);
    QCOMPARE(menu->menu(), window->windowMenu);

    // Nothing to act on without windows.
    menu->updateMenu();
    for (QAction *action : {menu->closeAction, menu->closeAllAction, menu->tileAction,
                            menu->cascadeAction, menu->nextAction, menu->previousAction})
        QVERIFY2(!action->isEnabled(), qPrintable(action->text()));

    openFile(*window, workbook("cohort.xlsx"));
    // The name holds two texts with a special meaning in Qt: "&" marks a shortcut letter in a
    // menu, and "[*]" is the placeholder for the modified sign in a window title. Both must come
    // out as typed.
    showGraph(*window, {0}, QStringLiteral("R&D [*] first"));
    window->split();
    // The proposed title accepted here is "Graph 2" although it is the third window, so the groups
    // graph does not use up a number.
    showGraph(*window, {1});
    QCoreApplication::processEvents();
    menu->updateMenu();
    QStringList texts;
    for (const QAction *action : window->windowMenu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : shownText(action));
    QCOMPARE(texts, (QStringList{"Close", "Close all", "-", "Tile", "Cascade", "-", "Next",
                                 "Previous", "-", "1 R&D [*] first", "2 Groups graph", "3 Graph 2"}));
    // The first nine actions are fixed, six commands and three separators; the windows follow from
    // index 9, in the order they were opened.
    const QList<QAction *> entries = window->windowMenu->actions().mid(9);
    QCOMPARE(entries.size(), 3);
    // The window opened last is the active one, and it alone carries the check mark.
    QVERIFY(entries[2]->isChecked());
    QVERIFY(!entries[0]->isChecked() && !entries[1]->isChecked());
    for (QAction *action : {menu->closeAction, menu->closeAllAction, menu->tileAction,
                            menu->cascadeAction, menu->nextAction, menu->previousAction})
        QVERIFY2(action->isEnabled(), qPrintable(action->text()));

    // Choosing a window makes it the current one, and the next menu says so.
    entries[0]->trigger();
    QCOMPARE(window->mdiArea->activeSubWindow(), window->mdiArea->subWindowList().value(0));
    // The entries are read from the menu again after the update and the old list is not used any
    // more, because updateMenu() may have replaced the actions.
    menu->updateMenu();
    QVERIFY(window->windowMenu->actions().value(9)->isChecked());
    QVERIFY(!window->windowMenu->actions().value(11)->isChecked());

    // Cascade keeps every window whole in view, each on its own place.
    menu->cascadeAction->trigger();
    // A set keeps equal corners once, so a size of 3 proves that no two of the three windows share
    // a place.
    std::set<std::pair<int, int>> corners;
    for (const QMdiSubWindow *subWindow : window->mdiArea->subWindowList()) {
        QVERIFY(window->mdiArea->viewport()->rect().contains(subWindow->geometry()));
        corners.insert({subWindow->x(), subWindow->y()});
    }
    QCOMPARE(corners.size(), std::size_t(3));
    menu->tileAction->trigger();
    // Asks less than after the cascade: a tile may reach past the area but must show at least in
    // part.
    for (const QMdiSubWindow *subWindow : window->mdiArea->subWindowList())
        QVERIFY(window->mdiArea->viewport()->rect().intersects(subWindow->geometry()));

    menu->closeAction->trigger();
    // A closed sub-window goes through a deferred delete, which would otherwise wait for the event
    // loop. Without this line the window could still be in the list that is counted next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(window->mdiArea->subWindowList().size(), 2);
    menu->closeAllAction->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window->mdiArea->subWindowList().isEmpty());
    // No updateMenu() comes before this check, so the action has to follow the closing of the last
    // window by itself.
    QVERIFY(!menu->closeAllAction->isEnabled());
}

void TestDesk::graphTitlesNameTheirWorkbook()
{
    std::unique_ptr<MainWindow> window = newWindow();
    const QString first = workbook("first.xlsx");
    openFile(*window, first);
    showGraph(*window, {0, 1, 2});
    window->split();
    QCOMPARE(titles(*window), (QStringList{"Graph 1", "Groups graph"}));

    // Another workbook: the windows keep their patients and say where they came from.
    openFile(*window, workbook("second.xlsx", {{"ID"}, {"Q1", 50, 52}, {"Q2", 61, 60, 58}}));
    QCOMPARE(window->records.size(), 2);
    QCOMPARE(titles(*window), (QStringList{"Graph 1 (from first.xlsx)", "Groups graph (from first.xlsx)"}));
    // The windows are listed in order of creation: index 0 is the graph of patients, with a tab
    // widget inside, and index 1 the groups graph, which is a ResultSubWindow itself.
    auto *groups = qobject_cast<ResultSubWindow *>(window->mdiArea->subWindowList()[1]->widget());
    QVERIFY(groups);
    // The counts still add up to the five patients of the first workbook, while the window's
    // records are already the two of the second.
    QCOMPARE(groups->quadrantCounts().placed() + groups->quadrantCounts().leftOut(), qint64(5));
    auto *tabs = qobject_cast<QTabWidget *>(window->mdiArea->subWindowList()[0]->widget());
    QVERIFY(tabs);
    // The source is added to the sub-window's title alone; the page inside keeps the plain one.
    QCOMPARE(tabs->widget(0)->windowTitle(), QStringLiteral("Graph 1"));

    // A graph of the new workbook is titled by its name alone; the numbering goes on.
    showGraph(*window, {1});
    QCOMPARE(titles(*window).last(), QStringLiteral("Graph 2"));

    // The first workbook again: its windows are its own once more.
    openFile(*window, first);
    // The suffix is worked out again at every opening: it goes from the windows of the reopened
    // workbook and appears on the graph made from the second.
    QCOMPARE(titles(*window),
             (QStringList{"Graph 1", "Groups graph", "Graph 2 (from second.xlsx)"}));

    // A workbook of the same name in another folder is told apart by its folder.
    openFile(*window, workbook("other/first.xlsx"));
    // With another first.xlsx open, "from first.xlsx" would seem to mean the current workbook, so
    // the whole path is shown in the platform's own notation.
    QCOMPARE(titles(*window).first(),
             QStringLiteral("Graph 1 (from %1)").arg(QDir::toNativeSeparators(QFileInfo(first).absoluteFilePath())));

    window->closeFile();
    // Unlike closing through the Window menu, closeFile() has to leave the list empty at once,
    // with no deferred deletes delivered in between.
    QVERIFY(window->mdiArea->subWindowList().isEmpty());
}

void TestDesk::statusBar()
{
    std::unique_ptr<MainWindow> window = newWindow();
    QStatusBar *bar = window->statusBar();
    QVERIFY(bar->isVisible());

    // A status tip shows while its entry is under the pointer.
    window->openAction->showStatusText(window.get());
    // The tip is sent as the menu would send it, with the main window as the receiver, so no
    // pointer has to be moved.
    QCOMPARE(bar->currentMessage(), QStringLiteral("Open xlsx file with data"));

    openFile(*window, workbook("cohort.xlsx"));
    FakePrompts &fake = m_prompts->fake;
    fake.saveAnswers.enqueue(m_dir->filePath(QStringLiteral("results.xlsx")));
    window->saveAction->trigger();
    QCOMPARE(bar->currentMessage(), QStringLiteral("Saved results.xlsx"));
    fake.saveAnswers.enqueue(m_dir->filePath(QStringLiteral("analysis.xlsx")));
    window->saveAnalysisAction->trigger();
    QCOMPARE(bar->currentMessage(), QStringLiteral("Saved analysis.xlsx"));
    fake.saveAnswers.enqueue(m_dir->filePath(QStringLiteral("marks.csv")));
    window->exportMarksAction->trigger();
    QCOMPARE(bar->currentMessage(), QStringLiteral("Saved marks.csv"));
    // A successful save is reported in the status bar and nowhere else; none of the three may have
    // opened a box.
    QVERIFY(fake.boxes.isEmpty());

    // A save that fails says so in its box, and the status bar claims nothing.
    bar->clearMessage();
    // The folder does not exist, so the file cannot be created. The message was cleared first, as
    // "Saved marks.csv" could otherwise still stand there and hide whether this save set one.
    fake.saveAnswers.enqueue(m_dir->filePath(QStringLiteral("no such folder/results.xlsx")));
    window->saveAction->trigger();
    QCOMPARE(fake.boxes.size(), 1);
    QVERIFY(bar->currentMessage().isEmpty());
}

void TestDesk::recentFiles()
{
    // The user's settings of a test program, in the test's own folder.
    QStandardPaths::setTestModeEnabled(true);
    // Without an organization name a default QSettings has no place to store anything. cleanup()
    // takes the name away again.
    QCoreApplication::setOrganizationName(QStringLiteral("hba1c-test"));
    const QString userFolder = m_dir->filePath(QStringLiteral("user"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, userFolder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, userFolder);
    // Where the native format is not a file, as in the Windows registry, the path set above has no
    // effect on it, so entries of an earlier run are removed here.
    QSettings().clear();

    QStringList files;
    // The names count from 1 and the list from 0: files[4] is cohort 5. The "&" checks again that
    // a menu shows it as a character.
    for (int i = 1; i <= 10; ++i)
        files.append(workbook(QStringLiteral("cohort %1 & co.xlsx").arg(i)));
    {
        // This window lives in a block of its own, so it is gone before the second one is made;
        // what that one offers must come from the stored settings.
        std::unique_ptr<MainWindow> window = newWindow();
        QVERIFY(!window->recentFiles->menu()->menuAction()->isEnabled());
        for (const QString &file : files)
            QVERIFY(window->openWorkbook(file));
        // Opening a file again brings it to the top.
        QVERIFY(window->openWorkbook(files[4]));
        // A file that could not be read is not remembered.
        QVERIFY(!window->openWorkbook(m_dir->filePath(QStringLiteral("missing.xlsx"))));
        // The missing file raised a box. It is dropped here so that the count of 1 further down
        // belongs to the deleted file alone.
        m_prompts->fake.boxes.clear();
    }

    // The next run offers the last eight, newest first.
    std::unique_ptr<MainWindow> window = newWindow();
    QMenu *menu = window->recentFiles->menu();
    QVERIFY(menu->menuAction()->isEnabled());
    // The menu is never opened on screen, so the signal on which it refreshes its entries is sent
    // by hand, here and before each later look at it.
    emit menu->aboutToShow();
    QStringList shown;
    for (const QAction *action : menu->actions())
        shown.append(action->isSeparator() ? QStringLiteral("-") : shownText(action));
    // Opened in the order 1 to 10 and then 5 again, the list reads 5, 10, 9, 8, 7, 6, 4, 3;
    // cohorts 2 and 1 fall off the end at eight entries.
    QCOMPARE(shown, (QStringList{"1 cohort 5 & co.xlsx", "2 cohort 10 & co.xlsx", "3 cohort 9 & co.xlsx",
                                 "4 cohort 8 & co.xlsx", "5 cohort 7 & co.xlsx", "6 cohort 6 & co.xlsx",
                                 "7 cohort 4 & co.xlsx", "8 cohort 3 & co.xlsx", "-", "Clear list"}));
    // The entry shows the bare file name, and the status tip gives the full path.
    QCOMPARE(menu->actions()[1]->statusTip(), QDir::toNativeSeparators(files[9]));

    // Choosing one opens it.
    menu->actions()[2]->trigger();
    // The third entry was cohort 9, which is files[8]; opening it also moves it to the top.
    QCOMPARE(window->workbookPath, files[8]);
    emit menu->aboutToShow();
    QCOMPARE(shownText(menu->actions()[0]), QStringLiteral("1 cohort 9 & co.xlsx"));

    // One that has gone is named in a box and taken off the list.
    QVERIFY(QFile::remove(files[2]));
    emit menu->aboutToShow();
    // The order is now 9, 5, 10, 8, 7, 6, 4, 3, so index 7 is cohort 3, the file just deleted.
    menu->actions()[7]->trigger();
    QCOMPARE(m_prompts->fake.boxes.size(), 1);
    // The failed attempt leaves the workbook that was open in place.
    QCOMPARE(window->workbookPath, files[8]);
    QVERIFY(!window->recentFiles->files().contains(files[2]));
    // Eight less the one removed: cohorts 1 and 2, which fell off earlier, do not come back to
    // fill the gap.
    QCOMPARE(window->recentFiles->files().size(), 7);

    window->recentFiles->clearAction->trigger();
    QVERIFY(window->recentFiles->files().isEmpty());
    QVERIFY(!menu->menuAction()->isEnabled());
    // Clearing must reach the stored settings as well, or the next run would offer the files
    // again.
    QVERIFY(QSettings().value(QStringLiteral("MainWindow/recentFiles")).toStringList().isEmpty());
}

void TestDesk::sortByHeaders()
{
    std::unique_ptr<MainWindow> window = newWindow();
    openFile(*window, workbook("cohort.xlsx"));
    QHeaderView *columns = window->patientsView->horizontalHeader();
    const QStringList workbookOrder{"P10", "P2", "p20", "P1", "P3"};

    // Each click on a title: ascending, descending, the workbook's order again.
    clickSection(columns, 0);
    // IDs are compared with their numbers as numbers: P2 comes before P10, where a plain text
    // order would put P10 first.
    QCOMPARE(shownIds(*window), (QStringList{"P1", "P2", "P3", "P10", "p20"}));
    QCOMPARE(columns->sortIndicatorSection(), 0);
    QCOMPARE(columns->sortIndicatorOrder(), Qt::AscendingOrder);
    QCOMPARE(resultColumns(*window), shownIds(*window));
    clickSection(columns, 0);
    QCOMPARE(shownIds(*window), (QStringList{"p20", "P10", "P3", "P2", "P1"}));
    QCOMPARE(columns->sortIndicatorOrder(), Qt::DescendingOrder);
    clickSection(columns, 0);
    // The third click removes the sorting altogether, and both tables return to the order of the
    // workbook.
    QCOMPARE(shownIds(*window), workbookOrder);
    QCOMPARE(resultColumns(*window), workbookOrder);

    // The verdict by quadrant number: W/W, B/W, B/B, W/B.
    clickSection(columns, 1);
    // P10 and p20 are both W/W and keep their workbook order among themselves.
    QCOMPARE(shownIds(*window), (QStringList{"P10", "p20", "P3", "P1", "P2"}));

    // A method of the method results table orders both tables by its result.
    clickSection(window->resultsView->verticalHeader(), 0);
    // The first method is the median difference between visits: P1 -1, P3 -0.5 (from -10 and 9),
    // p20 0 (from 8 and -8), P2 1 and P10 5 (from 4 and 6).
    QCOMPARE(shownIds(*window), (QStringList{"P1", "P3", "p20", "P2", "P10"}));
    QCOMPARE(resultColumns(*window), shownIds(*window));
    // The patients table is now ordered by something that is not one of its columns, so none of
    // them may carry the arrow; the icon at the method's title shows the sorting instead.
    QCOMPARE(columns->sortIndicatorSection(), -1);
    QVERIFY(!window->resultsView->model()->headerData(0, Qt::Vertical, Qt::DecorationRole).isNull());

    // An ID of the method results table sorts both by ID.
    clickSection(window->resultsView->horizontalHeader(), 0);
    QCOMPARE(shownIds(*window), (QStringList{"P1", "P2", "P3", "P10", "p20"}));
    QCOMPARE(resultColumns(*window), shownIds(*window));
    QCOMPARE(columns->sortIndicatorSection(), 0);
    QVERIFY(window->resultsView->model()->headerData(0, Qt::Vertical, Qt::DecorationRole).isNull());
    // Back to the order by method, which the checks on row numbers, graph and filter below rely
    // on.
    clickSection(window->resultsView->verticalHeader(), 0);

    // The row numbers stay the patients' own, and a graph takes the rows chosen.
    QCOMPARE(window->patientsView->model()->headerData(0, Qt::Vertical).toInt(), 4);
    // The first two rows shown are P1 and P3, which are rows 3 and 4 of the records. The tool tips
    // below fail if view rows are used as record rows.
    showGraph(*window, {0, 1});
    auto *tabs = qobject_cast<QTabWidget *>(window->mdiArea->subWindowList().value(0)->widget());
    QVERIFY(tabs);
    auto *graph = qobject_cast<ResultSubWindow *>(tabs->widget(1));
    QVERIFY(graph);
    QVERIFY2(graph->patientToolTip(0).contains(QLatin1String("P1")), qPrintable(graph->patientToolTip(0)));
    QVERIFY2(graph->patientToolTip(1).contains(QLatin1String("P3")), qPrintable(graph->patientToolTip(1)));

    // A filter keeps the order; the method results table shows the same patients.
    window->filterEdit->setText(QStringLiteral("p"));
    // Every ID contains the letter in one case or the other, so all five remain: the filter
    // ignores case.
    QCOMPARE(shownIds(*window), (QStringList{"P1", "P3", "p20", "P2", "P10"}));
    window->filterEdit->setText(QStringLiteral("2"));
    QCOMPARE(shownIds(*window), (QStringList{"p20", "P2"}));
    QCOMPARE(resultColumns(*window), shownIds(*window));

    // A new workbook is shown in the order chosen.
    window->filterEdit->clear();
    // One click after a sort by method starts afresh with ascending IDs. The next workbook lists
    // b10 before b9, so the order seen there can only come from the sort.
    clickSection(columns, 0);
    openFile(*window, workbook("next.xlsx", {{"ID"}, {"b10", 50, 52}, {"b9", 61, 60, 58}}));
    QCOMPARE(shownIds(*window), (QStringList{"b9", "b10"}));
    QCOMPARE(resultColumns(*window), shownIds(*window));
}

void TestDesk::markChoiceThroughTheWidgets()
{
    std::unique_ptr<MainWindow> window = newWindow();
    openFile(*window, workbook("cohort.xlsx"));
    FilterChoices *choices = window->filterChoices;
    QVERIFY(choices);
    // Each button opens a list of choices; a button that narrows the list stays pressed.
    const auto choose = [](QToolButton *button, const QString &text) {
        QAction *found = nullptr;
        for (QAction *action : button->menu()->actions())
            if (shownText(action) == text)
                found = action;
        // Ends the lambda when there is no such entry, before the null action would be used.
        QVERIFY2(found, qPrintable(text));
        found->trigger();
        QVERIFY(found->isChecked());
    };

    // A mark shows in the table at once.
    window->contextRow = 1;
    // contextRow counts the patients in workbook order, so 1 is P2 and 4 is P3. Setting it by hand
    // stands in for a context menu opened on that patient.
    window->setKvad3();
    window->contextRow = 4;
    window->setKvad2();
    QCOMPARE(window->patientsView->model()->index(1, 2).data().toString(), QStringLiteral("B/B"));
    QCOMPARE(window->patientsView->model()->index(0, 2).data().toString(), QString());

    QCOMPARE(choices->markButton->text(), QStringLiteral("Ideal"));
    QVERIFY(!choices->markButton->isChecked());
    choose(choices->markButton, QStringLiteral("Marked"));
    QCOMPARE(shownIds(*window), (QStringList{"P2", "P3"}));
    // The button's caption does not change with the choice; the pressed state and the tool tip
    // tell which one is active.
    QCOMPARE(choices->markButton->text(), QStringLiteral("Ideal"));
    QVERIFY(choices->markButton->isChecked());
    QVERIFY(choices->markButton->toolTip().contains(QLatin1String("Now: Marked.")));
    QCOMPARE(resultColumns(*window), shownIds(*window));
    choose(choices->markButton, QStringLiteral("Ideal B/W"));
    QCOMPARE(shownIds(*window), (QStringList{"P3"}));

    // The patients still to mark: each one marked through the menu leaves the list.
    choose(choices->markButton, QStringLiteral("Not marked"));
    QCOMPARE(shownIds(*window), (QStringList{"P10", "p20", "P1"}));
    // Row 1 of the narrowed list is p20, the third patient of the workbook.
    const QRect row = window->patientsView->visualRect(window->patientsView->model()->index(1, 0));
    window->customMenuRequested(row.center());
    // The menu has to translate the row under the pointer into the patient's own row: 2 in the
    // records, not 1 as in the view. Otherwise the mark would land on P2.
    QCOMPARE(window->contextRow, 2);
    window->setKvad1();
    QCOMPARE(shownIds(*window), (QStringList{"P10", "P1"}));
    QCOMPARE(window->records[2].idealKvadrant, 1);
    QCOMPARE(resultColumns(*window), shownIds(*window));

    // With the verdict as well: W/W and not marked.
    choose(choices->verdictButton, QStringLiteral("Verdict W/W"));
    // Both choices must hold at once: p20 is W/W as well but has just been marked, and P1 is
    // unmarked but B/B.
    QCOMPARE(shownIds(*window), (QStringList{"P10"}));
    choose(choices->markButton, QStringLiteral("All marks"));
    QCOMPARE(shownIds(*window), (QStringList{"P10", "p20"}));
    QVERIFY(!choices->markButton->isChecked());
    QVERIFY(choices->verdictButton->isChecked());
    QVERIFY(choices->verdictButton->toolTip().contains(QLatin1String("Now: Verdict W/W.")));

    // Imported marks count at once.
    const QString marks = m_dir->filePath(QStringLiteral("marks.csv"));
    QFile file(marks);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("id,quadrant\nP10,4\n");
    file.close();
    choose(choices->markButton, QStringLiteral("Not marked"));
    m_prompts->fake.openAnswers.enqueue(marks);
    window->importMarksAction->trigger();
    // The verdict choice is still W/W, so P10 was the only patient left in the list; its imported
    // mark takes it out, with no new choice made.
    QCOMPARE(shownIds(*window), QStringList{});
}

void TestDesk::visitColumns()
{
    std::unique_ptr<MainWindow> window = newWindow();
    openFile(*window, workbook("cohort.xlsx"));
    QWidget *sidePanel = window->patientsView->parentWidget();
    QCOMPARE(sidePanel->width(), 275);
    QHeaderView *header = window->patientsView->horizontalHeader();
    // Without dates the table has three columns: the ID, the verdict and the mark.
    QCOMPARE(header->count(), 3);

    // Patients that come with their visit dates, installed as an import installs them.
    for (PatientRecord &record : window->records) {
        record.dates.clear();
        // Visits are four months apart and start later by the length of the ID. For p20, with
        // three characters and three values, they run from 2020-04-15 to 2020-12-15.
        for (int i = 0; i < record.values.size(); ++i)
            record.dates.append(QDate(2020, 1, 15).addMonths(4 * i + int(record.id.size())));
    }
    CPatientsModel *previous = window->patientsModel;
    // The new model is made and handed to the filter before the old one is deleted, so the filter
    // does not lose its source in between.
    window->patientsModel = new CPatientsModel(window->records, window->scores,
                                               window->averageCenter, window->medianCenter);
    window->patientsFilter->setSourceModel(window->patientsModel);
    delete previous;
    QCoreApplication::processEvents();

    QCOMPARE(header->count(), 5);
    const QAbstractItemModel *shown = window->patientsView->model();
    QCOMPARE(shown->headerData(3, Qt::Horizontal).toString(), QStringLiteral("First visit"));
    QCOMPARE(shown->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Last visit"));
    QCOMPARE(shown->index(2, 3).data().toString(), QStringLiteral("2020-04-15"));
    QCOMPARE(shown->index(2, 4).data().toString(), QStringLiteral("2020-12-15"));
    // The panel grows by the two columns, and a date fits its column whole.
    QVERIFY2(sidePanel->width() > 275, qPrintable(QString::number(sidePanel->width())));
    const int dateWidth = window->patientsView->fontMetrics().horizontalAdvance(QStringLiteral("2020-12-15"));
    for (int column : {3, 4})
        QVERIFY2(header->sectionSize(column) > dateWidth, qPrintable(QString::number(header->sectionSize(column))));
    QVERIFY(header->sectionSize(0) > dateWidth / 2);

    // Sorted by the last visit, latest first; a tie keeps the workbook order.
    clickSection(header, 4);
    // The second click turns ascending into descending. P10 and p20 end in December and the
    // two-character IDs in November; within each group the workbook order stays and is not
    // reversed.
    clickSection(header, 4);
    QCOMPARE(shownIds(*window), (QStringList{"P10", "p20", "P2", "P1", "P3"}));

    window->closeFile();
    // Closing the workbook removes the date columns, and the panel must give back the width it had
    // gained.
    QCOMPARE(sidePanel->width(), 275);
}

void TestDesk::helpMarkdown_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("expected");

    // Unescaped, the two stars would pair up as emphasis and vanish from the formula. In these
    // literals "\\*" is one backslash and a star.
    QTest::newRow("a product of letters and brackets") << "fit of C*e^(k*x) by" << "fit of C\\*e^(k\\*x) by";
    QTest::newRow("numbers and brackets") << "2*(a+b)*c" << "2\\*(a+b)\\*c";
    QTest::newRow("emphasis stays") << "changes *per visit* and **bold y_i** text"
                                    << "changes *per visit* and **bold y_i** text";
    // The star that opens the line is the list marker and must survive; only the one inside the
    // product is escaped.
    QTest::newRow("a list item stays") << "* C*e" << "* C\\*e";
    QTest::newRow("a table cell") << "| C*e^(k*x) | SD |" << "| C\\*e^(k\\*x) | SD |";
    QTest::newRow("a code span stays") << "`C*e^(k*x)` and C*e" << "`C*e^(k*x)` and C\\*e";
    // A span opened by two backticks ends at the next two, so the single one inside does not close
    // it.
    QTest::newRow("a longer code span") << "``a*b ` c*d`` e*f" << "``a*b ` c*d`` e\\*f";
    QTest::newRow("an unclosed backtick is text") << "`a*b" << "`a\\*b";
    // A second backslash would escape the first and put a visible backslash in the text.
    QTest::newRow("escaped already") << "C\\*e" << "C\\*e";
    QTest::newRow("a fenced block stays") << "```\na*b\n```\nc*d" << "```\na*b\n```\nc\\*d";
    // A fence of four tildes is not closed by three, so x*y is still code and stays untouched.
    QTest::newRow("a tilde fence stays") << "~~~~\na*b\n~~~\nx*y\n~~~~\nc*d"
                                         << "~~~~\na*b\n~~~\nx*y\n~~~~\nc\\*d";
    // A blank line inside an indented block does not end it; the first line that is not indented
    // does.
    QTest::newRow("an indented block stays") << "text\n\n    a*b\n\n    c*d\nnext e*f"
                                             << "text\n\n    a*b\n\n    c*d\nnext e\\*f";
    // With no blank line before it an indented line continues the paragraph, so it is text and its
    // star is escaped.
    QTest::newRow("an indented continuation line") << "text a*b\n    c*d" << "text a\\*b\n    c\\*d";
}

void TestDesk::helpMarkdown()
{
    QFETCH(QString, markdown);
    QFETCH(QString, expected);

    QCOMPARE(::helpMarkdown(markdown), expected);
}

void TestDesk::methodsShowFormulas()
{
    // The program's own description of the methods, as the help window shows it.
    std::unique_ptr<MainWindow> window = newWindow();
    window->methodsAction->trigger();
    // The help window is found through its text browser, which must be a descendant of the main
    // window.
    auto *browser = window->findChild<QTextBrowser *>();
    QVERIFY(browser);
    // Plain text is taken after the Markdown has been rendered, so a star seen here survived as a
    // character.
    const QString shown = browser->toPlainText();
    QVERIFY2(shown.contains(QStringLiteral("2 \"C*e^(k*x)\": exponent of an exponential fit")),
             qPrintable(shown.left(3000)));
    QVERIFY(shown.contains(QStringLiteral("Σ y_i · (ln y_i - a - k·x_i)²")));
    // The renderer has to use up each escape; a backslash left before a star would be visible to
    // the reader.
    QVERIFY(!shown.contains(QStringLiteral("\\*")));
}

// The tests need widgets and a window, hence a main function with a full QApplication.
QTEST_MAIN(TestDesk)
#include "tst_desk.moc"
