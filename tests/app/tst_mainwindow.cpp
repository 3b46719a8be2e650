/*
 * Runs Qt tests that build a main window with no workbook loaded and check its labels, menus,
 * message boxes, settings dialog and help, plus the lookup order for translation files. For every
 * data row, init() makes a fresh temporary folder the working directory and installs fake prompts,
 * and cleanup() undoes both. A test usually writes config.ini first, because the window reads it
 * while it is being constructed, then triggers an action or calls a method. Results are read from
 * the window's widgets, from the boxes and questions that the fake prompts recorded, and from the
 * files left on disk.
 */
#include "../support/menutext.h"
#include "cconfig.h"
#include "fakeprompts.h"
#include "mainwindow.h"
#include "settingsdialog.h"
#include "translationfile.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocumentFragment>
#include <QTranslator>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// The blank lines between sections matter: wrongConfigOnMissingFile() compares the file that the
// window creates with this text byte for byte.
const char kDefaultConfig[] = "[Method]\nConvergence = 0\nVariance = 0\n\n\n[Result]\nMedian = 1\n\n\n"
                              "[Variable]\nSkip = 3\n\n\n[Info]\nShow = 1\n";

// Gives an empty array when the file cannot be opened, so a missing file and an empty one look the
// same to the caller.
QByteArray readFile(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed check here marks the running test as failed but returns only from this helper, so the
// calling test still goes on to its next statement.
void writeFile(const QString &fileName, const QByteArray &content)
{
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), qint64(content.size()));
}

// Fills the four place markers in order: configText(1, 2, 0, "5") gives Convergence = 1, Variance
// = 2, Median = 0 and Skip = 5. The skip value is passed as text so that a row can also write
// "-1". Sections follow each other without the blank lines of kDefaultConfig.
QByteArray configText(int convergence, int variance, int median, const char *skip)
{
    return QStringLiteral("[Method]\nConvergence = %1\nVariance = %2\n[Result]\nMedian = %3\n"
                          "[Variable]\nSkip = %4\n[Info]\nShow = 1\n")
        .arg(convergence)
        .arg(variance)
        .arg(median)
        .arg(QLatin1String(skip))
        .toUtf8();
}

// Maps a few of the main window's texts to others, as a translation file would.
class RemappingTranslator : public QTranslator
{
public:
    // Answers for the MainWindow context only. A null string means "no translation here", so Qt
    // goes on to other translators and finally shows the source text; that keeps the texts not
    // listed here unchanged.
    QString translate(const char *context, const char *sourceText, const char *,
                      int) const override
    {
        if (qstrcmp(context, "MainWindow") != 0)
            return QString();
        if (qstrcmp(sourceText, "ctrl+o") == 0)
            return QStringLiteral("ctrl+k");
        if (qstrcmp(sourceText, "&Open File") == 0)
            return QStringLiteral("Otevrit soubor");
        return QString();
    }
    // A translator without a loaded file counts as empty by default, and installTranslator()
    // returns false for an empty one, which would fail the check in shortcutsFollowTranslation().
    bool isEmpty() const override { return false; }
};

// The smallest file that QTranslator loads: the header of a .qm file without any messages.
const QByteArray kEmptyQm = QByteArray::fromHex("3cb86418caef9c95cd211cbf60a1bddd");

} // namespace

// The main window without a workbook: construction, settings shown, menu, and the commands that
// must refuse politely when there is nothing to work on.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init() and cleanup() around every test function, and around every row of a
    // function that has a _data() partner, so rows cannot see each other's files or settings.
    void init();
    void cleanup();

    void valueLabels_data();
    void valueLabels();
    void wrongConfigOnMissingFile();
    void actions_data();
    void actions();
    void menusHaveKeyboardLetters();
    void shortcutsFollowTranslation();
    void startState();
    void commandsWithoutData_data();
    void commandsWithoutData();
    void closeFileAndResetSelectWithoutData();
    void editConfigWithoutWorkbook();
    void editConfigCancelled();
    void helpMenu_data();
    void helpMenu();
    void aboutBox();
    void methodsWindow();
    void methodsFromTheBuildFolder();
    void methodsMissing();
    void translationFile_data();
    void translationFile();

private:
    // Owns the folder that holds config.ini and the other files of one row; destroying it deletes
    // them.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Holds the fake that records message boxes and file questions and supplies prepared answers.
    // It must exist before a window is built, since the constructor itself may show a box.
    std::unique_ptr<InstalledPrompts> m_prompts;
};

void TestMainWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The tests name config.ini by a relative path, so the working directory has to change before
    // the file is written or a window is built.
    QVERIFY(QDir::setCurrent(m_dir->path()));
    // Drops the shared configuration object, so that values read for an earlier row cannot leak
    // into this one.
    CConfig::resetInstance();
    m_prompts = std::make_unique<InstalledPrompts>();
}

void TestMainWindow::cleanup()
{
    m_prompts.reset();
    CConfig::resetInstance();
    // Leaves the temporary folder before it is deleted, because some systems refuse to remove a
    // directory that is in use as the working directory. This also covers tests that moved into a
    // subfolder.
    QDir::setCurrent(QDir::tempPath());
    m_dir.reset();
}

// Each row pairs a config.ini with the four labels it must produce. Together the rows cover the
// codes 0, 1 and 2 for Convergence and Variance, and show that Median = 1 selects the median while
// 0 selects the average.
void TestMainWindow::valueLabels_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QString>("convergence");
    QTest::addColumn<QString>("variability");
    QTest::addColumn<QString>("center");
    QTest::addColumn<QString>("offset");

    QTest::newRow("defaults") << QByteArray(kDefaultConfig) << "Median difference"
                              << "Standard deviation"
                              << "Median"
                              << "3";
    QTest::newRow("linear, interquartile, average, 5")
        << configText(1, 2, 0, "5") << "Linear least squares"
        << "Interquartile range"
        << "Average"
        << "5";
    QTest::newRow("exponential, offset-based, 0")
        << configText(2, 1, 1, "0") << "C*e^(k*x)"
        << "Difference standard deviation offset"
        << "Median"
        << "0";
    // A convergence code outside the known ones is treated as 0, and valueLabels() also demands
    // that this happens without a message box.
    QTest::newRow("convergence 7 repaired to 0")
        << configText(7, 0, 1, "3") << "Median difference"
        << "Standard deviation"
        << "Median"
        << "3";
    // The offset is shown as an unsigned 64-bit number, so -1 becomes 2^64 - 1, which is
    // 18446744073709551615.
    QTest::newRow("skip -1 wraps around")
        << configText(0, 0, 1, "-1") << "Median difference"
        << "Standard deviation"
        << "Median"
        << "18446744073709551615";
    // Missing keys read as 0, not as the defaults: Median becomes 0 and shows "Average", where the
    // default file shows "Median". An existing but empty file also brings up no box, unlike a
    // missing one.
    QTest::newRow("empty file reads zeros")
        << QByteArray() << "Median difference"
        << "Standard deviation"
        << "Average"
        << "0";
}

void TestMainWindow::valueLabels()
{
    QFETCH(QByteArray, config);
    QFETCH(QString, convergence);
    QFETCH(QString, variability);
    QFETCH(QString, center);
    QFETCH(QString, offset);

    // Has to come before the window, whose constructor fills the labels from this file.
    writeFile(QStringLiteral("config.ini"), config);
    MainWindow window;
    QVERIFY(m_prompts->fake.boxes.isEmpty());
    QCOMPARE(window.convergenceMethodLabel->text(), convergence);
    QCOMPARE(window.variabilityMethodLabel->text(), variability);
    QCOMPARE(window.centerMethodLabel->text(), center);
    QCOMPARE(window.offsetLabel->text(), offset);
}

void TestMainWindow::wrongConfigOnMissingFile()
{
    FakePrompts &fake = m_prompts->fake;
    // Both flags start with the value that fails the test, so a hook that never runs cannot pass
    // unnoticed.
    bool fileExistedAtBox = true;
    bool windowShownAtBox = true;
    // Runs at the moment the box would appear, which is the only time to see that the default file
    // has not been written yet and that the window is still hidden.
    fake.onInformation = [&](const FakePrompts::Box &box) {
        fileExistedAtBox = QFile::exists(QStringLiteral("config.ini"));
        windowShownAtBox = box.parent && box.parent->isVisible();
    };

    MainWindow window;

    QCOMPARE(fake.boxes.size(), 1);
    QCOMPARE(fake.boxes[0].parent, &window);
    QCOMPARE(fake.boxes[0].title, QStringLiteral("Wrong Config"));
    QCOMPARE(fake.boxes[0].text,
             QStringLiteral("Config file doesn't exist or has invalid format. Default config will "
                            "be created"));
    QVERIFY(!fileExistedAtBox);
    QVERIFY(!windowShownAtBox);
    // By the end of the constructor the file exists with exactly the default text, and the labels
    // below already show the same defaults.
    QCOMPARE(readFile(QStringLiteral("config.ini")), QByteArray(kDefaultConfig));
    QCOMPARE(window.convergenceMethodLabel->text(), QStringLiteral("Median difference"));
    QCOMPARE(window.variabilityMethodLabel->text(), QStringLiteral("Standard deviation"));
    QCOMPARE(window.centerMethodLabel->text(), QStringLiteral("Median"));
    QCOMPARE(window.offsetLabel->text(), QStringLiteral("3"));
}

// The row name is also the expected menu text, and position is the zero-based place in the File
// menu. A new entry in the middle shifts the positions of the rows after it and changes the total
// that actions() checks.
void TestMainWindow::actions_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<QString>("statusTip");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("Open File") << 0 << QKeySequence(Qt::CTRL | Qt::Key_O)
                               << "Open xlsx file with data" << true;
    QTest::newRow("Save file") << 1 << QKeySequence(Qt::CTRL | Qt::Key_S) << "" << true;
    // A standard key, which Qt resolves for the platform. It belongs to the graph export, so
    // "Print..." further down has a combination of its own.
    QTest::newRow("Export graph") << 2 << QKeySequence(QKeySequence::Print)
                                  << "Export currently selected graph to svg" << true;
    QTest::newRow("Settings") << 3 << QKeySequence(Qt::CTRL | Qt::Key_T) << "" << true;
    QTest::newRow("Groups graph") << 4 << QKeySequence(Qt::CTRL | Qt::Key_L) << "" << true;
    QTest::newRow("Save data analysis") << 5 << QKeySequence(Qt::CTRL | Qt::Key_D) << "" << true;
    QTest::newRow("Import marks...") << 6 << QKeySequence(Qt::CTRL | Qt::Key_M)
                                     << "Read ideal quadrant marks from a CSV file" << true;
    QTest::newRow("Export marks...") << 7 << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M)
                                     << "Write the ideal quadrant marks to a CSV file" << true;
    QTest::newRow("Import laboratory export...") << 8 << QKeySequence()
                                                 << "Read a laboratory's export of one HbA1c measurement per line (CSV or a "
                                                    "workbook), with dates and units"
                                                 << true;
    // The files opened last: none yet, so the submenu cannot open.
    QTest::newRow("Open Recent") << 9 << QKeySequence() << "Open one of the workbooks opened last"
                                 << false;
    QTest::newRow("Print...") << 10 << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)
                              << "Print the current graph window" << true;
    QTest::newRow("Export report...")
        << 11 << QKeySequence()
        << "Write a PDF report of the workbook: its groups graph, the method agreement and the methods" << false;
    // Disabled like the report entry, because both need an open workbook.
    QTest::newRow("Close file") << 12 << QKeySequence(Qt::CTRL | Qt::Key_H) << "" << false;
    QTest::newRow("Exit") << 13 << QKeySequence(Qt::CTRL | Qt::Key_Q) << "" << true;
}

void TestMainWindow::actions()
{
    QFETCH(int, position);
    QFETCH(QKeySequence, shortcut);
    QFETCH(QString, statusTip);
    QFETCH(bool, enabled);

    writeFile(QStringLiteral("config.ini"), kDefaultConfig);
    MainWindow window;

    const QList<QAction *> menus = window.menuBar()->actions();
    QCOMPARE(menus.size(), 4);
    QCOMPARE(shownText(menus[0]), QStringLiteral("File"));
    QCOMPARE(menus[0]->menu(), window.fileMenu);
    QCOMPARE(shownText(menus[1]), QStringLiteral("Analysis"));
    QCOMPARE(menus[1]->menu(), window.analysisMenu);
    QCOMPARE(shownText(menus[2]), QStringLiteral("Window"));
    QCOMPARE(menus[2]->menu(), window.windowMenu);
    QCOMPARE(shownText(menus[3]), QStringLiteral("Help"));
    QCOMPARE(menus[3]->menu(), window.helpMenu);

    const QList<QAction *> entries = window.fileMenu->actions();
    // Separators would be counted here as well, since menu separators are actions too; the rows
    // take up all positions from 0 to 13.
    QCOMPARE(entries.size(), 14);
    QAction *action = entries[position];
    QCOMPARE(shownText(action), QString::fromLatin1(QTest::currentDataTag()));
    QCOMPARE(action->shortcut(), shortcut);
    QCOMPARE(action->statusTip(), statusTip);
    QCOMPARE(action->isEnabled(), enabled);
    // The action that stands for a submenu belongs to that submenu and not to the window, so the
    // "Open Recent" row skips the parent check.
    if (!action->menu())
        QCOMPARE(action->parent(), &window);
}

void TestMainWindow::menusHaveKeyboardLetters()
{
    writeFile(QStringLiteral("config.ini"), kDefaultConfig);
    MainWindow window;
    // The helper returns one line per problem, so an empty list passes and a failure prints all
    // the problems together.
    const QStringList faults = mnemonicFaults(window.menuBar());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestMainWindow::shortcutsFollowTranslation()
{
    writeFile(QStringLiteral("config.ini"), kDefaultConfig);
    RemappingTranslator translator;
    // Must be in place before the window is built, because the constructor looks up the action
    // texts and shortcuts.
    QVERIFY(QCoreApplication::installTranslator(&translator));
    MainWindow window;
    // Removed before the checks, so a failing check, which returns early, cannot leave it
    // installed. The checks then read what the constructor stored in the actions.
    QCoreApplication::removeTranslator(&translator);

    QCOMPARE(window.openAction->text(), QStringLiteral("Otevrit soubor"));
    QCOMPARE(window.openAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));
    // The translator has no entry for this shortcut, so it keeps its usual key while the one for
    // opening becomes Ctrl+K.
    QCOMPARE(window.saveAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
}

void TestMainWindow::startState()
{
    writeFile(QStringLiteral("config.ini"), kDefaultConfig);
    MainWindow window;

    QCOMPARE(window.windowTitle(), QStringLiteral("Glycated Hemoglobin"));
    QVERIFY(!window.showGraphButton->isEnabled());
    QVERIFY(!window.resetSelectionButton->isEnabled());
    QCOMPARE(window.showGraphButton->text(), QStringLiteral("Show graph"));
    QCOMPARE(window.resetSelectionButton->text(), QStringLiteral("Reset selection"));
    // No models exist until a workbook is loaded, so code that uses them has to allow for null.
    QVERIFY(!window.patientsModel);
    QVERIFY(!window.scoresModel);

    QWidget *sidePanel = window.patientsView->parentWidget();
    QCOMPARE(sidePanel->layout(), window.sidePanelLayout);
    // Equal minimum and maximum widths fix the panel at 275 pixels, whatever the size of the
    // window.
    QCOMPARE(sidePanel->minimumWidth(), 275);
    QCOMPARE(sidePanel->maximumWidth(), 275);
    QCOMPARE(window.patientsView->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(window.patientsView->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(window.patientsView->contextMenuPolicy(), Qt::CustomContextMenu);

    // Gathers the texts of all labels below the window, at any depth, so the legend can be checked
    // without a member for each label. Whole strings are compared, which is why the trailing space
    // after "Worse" counts.
    QStringList texts;
    for (const QLabel *label : window.findChildren<QLabel *>())
        texts.append(label->text());
    for (const char *text : {"Legend", "Better value color: Green", "Worse value color: Red",
                             "Center value color: Blue", "Information",
                             "Variability: B - Better, W - Worse ", "Offset:"})
        QVERIFY2(texts.contains(QLatin1String(text)), text);
}

// The command column is a key into the action map of commandsWithoutData(). An empty title means
// that the command must do nothing and show no box.
void TestMainWindow::commandsWithoutData_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    QTest::newRow("save file") << "saveAction" << "No data" << "No data to save";
    QTest::newRow("save data analysis") << "saveAnalysisAction" << "No data" << "No data to save";
    QTest::newRow("groups graph") << "groupsGraphAction" << "No data" << "No data to visualize";
    QTest::newRow("export graph") << "exportGraphAction" << "Svg export"
                                  << "No graphs selected for export";
    QTest::newRow("print") << "printAction" << "Print" << "No graph window to print";
    // Not a key of the action map, so this row takes the else branch and calls selectItems()
    // directly.
    QTest::newRow("show graph") << "selectItems" << QString() << QString();
}

void TestMainWindow::commandsWithoutData()
{
    QFETCH(QString, command);
    QFETCH(QString, title);
    QFETCH(QString, text);

    writeFile(QStringLiteral("config.ini"), kDefaultConfig);
    MainWindow window;
    FakePrompts &fake = m_prompts->fake;
    // A file name stands ready, yet the checks at the end require that nobody asked for one: a
    // command has to notice the missing data before it opens a file dialog.
    fake.saveAnswers.enqueue(m_dir->filePath(QStringLiteral("never.xlsx")));

    const QMap<QString, QAction *> actions{{"saveAction", window.saveAction},
                                           {"saveAnalysisAction", window.saveAnalysisAction},
                                           {"groupsGraphAction", window.groupsGraphAction},
                                           {"exportGraphAction", window.exportGraphAction},
                                           {"printAction", window.printAction}};
    if (actions.contains(command))
        actions[command]->trigger();
    else
        window.selectItems();

    if (title.isEmpty()) {
        QVERIFY(fake.boxes.isEmpty());
    } else {
        QCOMPARE(fake.boxes.size(), 1);
        QCOMPARE(fake.boxes[0].parent, &window);
        QCOMPARE(fake.boxes[0].title, title);
        QCOMPARE(fake.boxes[0].text, text);
    }
    // Beyond the box, a refused command must leave no trace: no question for a file or printer, no
    // proposed name and no graph window.
    QVERIFY(fake.saveQuestions.isEmpty());
    QVERIFY(fake.printQuestions.isEmpty());
    QVERIFY(fake.proposedNames.isEmpty());
    QVERIFY(window.mdiArea->subWindowList().isEmpty());
}

void TestMainWindow::closeFileAndResetSelectWithoutData()
{
    writeFile(QStringLiteral("config.ini"), kDefaultConfig);
    MainWindow window;

    // Called directly, since the matching buttons and actions are disabled without a workbook. The
    // calls have to cope with null models and empty lists, also when closing is repeated.
    window.resetSelect();
    window.closeFile();
    window.closeFileAction->trigger();

    QVERIFY(!window.closeFileAction->isEnabled());
    QVERIFY(!window.showGraphButton->isEnabled());
    QVERIFY(!window.resetSelectionButton->isEnabled());
    QVERIFY(window.records.isEmpty());
    QVERIFY(window.scores.isEmpty());
    QVERIFY(!window.patientsView->model());
    QVERIFY(!window.resultsView->model());
    QVERIFY(m_prompts->fake.boxes.isEmpty());
}

void TestMainWindow::editConfigWithoutWorkbook()
{
    writeFile(QStringLiteral("config.ini"), kDefaultConfig);
    MainWindow window;
    bool dialogBuilt = false;
    // Plays the user: the fake calls this in place of running the dialog, and the returned value
    // is the dialog's result. It has to be set before the action is triggered.
    m_prompts->fake.dialogAnswer = [&](QDialog *dialog) {
        auto *settings = qobject_cast<SettingsDialog *>(dialog);
        dialogBuilt = settings && settings->convergenceComboBox && settings->variabilityComboBox
            && settings->averageCheckBox && settings->offsetSpinBox && settings->okButton;
        // With another dialog type or a missing widget, the hook gives up here, and the check of
        // dialogBuilt after the trigger reports it instead of a null pointer being used.
        if (!dialogBuilt)
            return int(QDialog::Rejected);
        settings->convergenceComboBox->setCurrentIndex(2);
        settings->variabilityComboBox->setCurrentIndex(1);
        // The box asks for the average while the file stores the opposite question, so a checked
        // box ends up as Median = 0.
        settings->averageCheckBox->setChecked(true);
        settings->offsetSpinBox->setValue(7);
        // Clicks the real button instead of calling accept(), so its connection is tested as well;
        // result() then tells how the dialog ended.
        QTest::mouseClick(settings->okButton, Qt::LeftButton);
        return settings->result();
    };

    window.settingsAction->trigger();

    QVERIFY2(dialogBuilt, "the settings dialog has no widgets yet");
    QCOMPARE(m_prompts->fake.dialogsRun, 1);
    QCOMPARE(window.convergenceMethodLabel->text(), QStringLiteral("C*e^(k*x)"));
    QCOMPARE(window.variabilityMethodLabel->text(),
             QStringLiteral("Difference standard deviation offset"));
    QCOMPARE(window.centerMethodLabel->text(), QStringLiteral("Average"));
    QCOMPARE(window.offsetLabel->text(), QStringLiteral("7"));
    // Reads the file back to show that the accepted values were stored as well as displayed: codes
    // 2 and 1, average, offset 7.
    const QByteArray stored = readFile(QStringLiteral("config.ini"));
    QVERIFY2(stored.contains("Convergence = 2") && stored.contains("Variance = 1")
                 && stored.contains("Median = 0") && stored.contains("Skip = 7"),
             stored.constData());
    QVERIFY(window.records.isEmpty());
    QVERIFY(!window.patientsModel);
}

void TestMainWindow::editConfigCancelled()
{
    // Uses values that all differ from the defaults, so falling back to the defaults would show in
    // the labels.
    writeFile(QStringLiteral("config.ini"), configText(1, 2, 0, "5"));
    MainWindow window;
    m_prompts->fake.dialogAnswer = [](QDialog *dialog) {
        // Changes the offset from 5 to 9 before rejecting, so there is an edit that must be thrown
        // away.
        if (auto *settings = qobject_cast<SettingsDialog *>(dialog); settings && settings->offsetSpinBox)
            settings->offsetSpinBox->setValue(9);
        dialog->reject();
        return dialog->result();
    };

    window.editConfig();

    QCOMPARE(m_prompts->fake.dialogsRun, 1);
    // Compared byte for byte, so even a rewrite of the same values with the blank lines of
    // kDefaultConfig would be noticed.
    QCOMPARE(readFile(QStringLiteral("config.ini")), configText(1, 2, 0, "5"));
    QCOMPARE(window.convergenceMethodLabel->text(), QStringLiteral("Linear least squares"));
    QCOMPARE(window.variabilityMethodLabel->text(), QStringLiteral("Interquartile range"));
    QCOMPARE(window.centerMethodLabel->text(), QStringLiteral("Average"));
    QCOMPARE(window.offsetLabel->text(), QStringLiteral("5"));
}

// As in actions_data(), the row name is the expected menu text. The help shortcut is a standard
// key that depends on the platform.
void TestMainWindow::helpMenu_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QKeySequence>("shortcut");

    QTest::newRow("Methods") << 0 << QKeySequence(QKeySequence::HelpContents);
    QTest::newRow("About") << 1 << QKeySequence();
}

void TestMainWindow::helpMenu()
{
    QFETCH(int, position);
    QFETCH(QKeySequence, shortcut);

    writeFile(QStringLiteral("config.ini"), kDefaultConfig);
    MainWindow window;

    const QList<QAction *> entries = window.helpMenu->actions();
    QCOMPARE(entries.size(), 2);
    QAction *action = entries[position];
    QCOMPARE(shownText(action), QString::fromLatin1(QTest::currentDataTag()));
    QCOMPARE(action->shortcut(), shortcut);
    QVERIFY(action->isEnabled());
    QCOMPARE(action->parent(), &window);
}

void TestMainWindow::aboutBox()
{
    // Markup characters in the folder must reach the box as text.
    const QString folder = m_dir->filePath(QStringLiteral("R&D <cohort>"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir::setCurrent(folder));
    // The relative name now points into the folder with the markup characters, and the about text
    // must report that full path.
    writeFile(QStringLiteral("config.ini"), kDefaultConfig);
    MainWindow window;
    FakePrompts &fake = m_prompts->fake;

    window.aboutAction->trigger();

    QVERIFY(fake.boxes.isEmpty());
    QCOMPARE(fake.abouts.size(), 1);
    QCOMPARE(fake.abouts[0].parent, &window);
    QCOMPARE(fake.abouts[0].title, QStringLiteral("About Glycated Hemoglobin"));
    // The box text is HTML, so it is turned into plain text as a reader would see it. An unescaped
    // "<cohort>" would be taken for a tag and vanish, and the path check below would fail.
    const QString text = QTextDocumentFragment::fromHtml(fake.abouts[0].text).toPlainText();
    QVERIFY2(text.contains(QStringLiteral("Glycated Hemoglobin version " HBA1C_VERSION)),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("config.ini in the working directory: ")
                           + QDir::toNativeSeparators(folder + QStringLiteral("/config.ini"))),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Help > Methods")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("methods.md")), qPrintable(text));
}

void TestMainWindow::methodsWindow()
{
    writeFile(QStringLiteral("config.ini"), kDefaultConfig);
    const QString fileName = m_dir->filePath(QStringLiteral("methods.md"));
    writeFile(fileName, "# Median difference\n\nThe *median* of the differences.\n\n"
                        "| n | h |\n|---|---|\n| 2 | 1 |\n");
    MainWindow window;
    // The candidates are tried in order: the first one does not exist and must be skipped without
    // a message, and the second is shown.
    window.methodsFiles = QStringList{m_dir->filePath(QStringLiteral("absent.md")), fileName};

    window.methodsAction->trigger();

    QVERIFY(m_prompts->fake.boxes.isEmpty());
    const QList<QDialog *> dialogs = window.findChildren<QDialog *>();
    QCOMPARE(dialogs.size(), 1);
    QDialog *dialog = dialogs[0];
    QVERIFY(dialog->isVisible());
    // The window stays usable while the help is open, so the dialog must not block it.
    QVERIFY(!dialog->isModal());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Methods"));
    auto *browser = dialog->findChild<QTextBrowser *>();
    QVERIFY(browser);
    QVERIFY(browser->isReadOnly());
    // Shown as formatted text, not as the markdown source.
    const QString shown = browser->toPlainText();
    QVERIFY2(shown.contains(QStringLiteral("Median difference")), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("The median of the differences.")), qPrintable(shown));
    // The sample has a heading and a table, so a leftover # or | would mean that the markdown was
    // not rendered.
    QVERIFY2(!shown.contains(QLatin1Char('#')) && !shown.contains(QLatin1Char('|')),
             qPrintable(shown));

    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    QVERIFY(buttons && buttons->button(QDialogButtonBox::Close));
    buttons->button(QDialogButtonBox::Close)->click();
    QVERIFY(!dialog->isVisible());

    window.methodsAction->trigger();
    // The list compares pointers: opening the help again must show the same dialog and not add
    // another one below the window.
    QCOMPARE(window.findChildren<QDialog *>(), dialogs);
    QVERIFY(dialog->isVisible());
}

// Leaves methodsFiles as the constructor filled it, to prove that the default candidates find the
// project's real document.
void TestMainWindow::methodsFromTheBuildFolder()
{
    writeFile(QStringLiteral("config.ini"), kDefaultConfig);
    MainWindow window;
    QFile source(QStringLiteral(HBA1C_TEST_DATA_DIR "/../../docs/methods.md"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    // Strips the heading marks and outer spaces, so "# Title" becomes "Title", the form in which
    // the rendered text starts.
    const QString firstLine = QString::fromUtf8(source.readLine()).remove(QLatin1Char('#')).trimmed();
    QVERIFY(!firstLine.isEmpty());

    window.showMethods();

    // The message argument may be evaluated even when the check passes, so value(0) is used: on an
    // empty list it returns a default box, where an index would be out of range.
    QVERIFY2(m_prompts->fake.boxes.isEmpty(), qPrintable(m_prompts->fake.boxes.value(0).text));
    auto *browser = window.findChild<QTextBrowser *>();
    QVERIFY(browser);
    QVERIFY(browser->toPlainText().startsWith(firstLine));
}

void TestMainWindow::methodsMissing()
{
    writeFile(QStringLiteral("config.ini"), kDefaultConfig);
    MainWindow window;
    const QString absent = m_dir->filePath(QStringLiteral("absent.md"));
    // Replaces the default candidates, so no usable document is left to find.
    window.methodsFiles = QStringList{absent};

    window.methodsAction->trigger();

    const FakePrompts &fake = m_prompts->fake;
    QCOMPARE(fake.boxes.size(), 1);
    QCOMPARE(fake.boxes[0].parent, &window);
    QCOMPARE(fake.boxes[0].title, QStringLiteral("Methods"));
    // The box has to name the path that was tried, written in the platform's style, so the user
    // knows where a file is expected.
    QVERIFY2(fake.boxes[0].text.contains(QDir::toNativeSeparators(absent)),
             qPrintable(fake.boxes[0].text));
    QVERIFY(window.findChildren<QDialog *>().isEmpty());
}

// The rows fix the search order: the working directory for any system language, then, on a Czech
// system only, the installed folder and the program's folder. A file that does not load is passed
// over for the next place, and an empty expected path means that nothing is loaded.
void TestMainWindow::translationFile_data()
{
    // Paths below one temporary folder: work/ is the working directory, prefix/bin/ the
    // program's folder, prefix/share/hba1c/translations/ the installed translations.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("broken");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("expected");

    const QString work = QStringLiteral("work/czech_cs.qm");
    const QString installed = QStringLiteral("prefix/share/hba1c/translations/czech_cs.qm");
    const QString program = QStringLiteral("prefix/bin/czech_cs.qm");
    // Test data must have exactly the type of its column, so the enum values are stored as int;
    // the Slovak row casts for the same reason.
    const int czech = QLocale::Czech;
    const int english = QLocale::English;

    QTest::newRow("working directory, English system") << QStringList{work} << QStringList()
                                                        << english << work;
    QTest::newRow("working directory before the installed one")
        << QStringList{work, installed, program} << QStringList() << czech << work;
    // QTranslator itself shortens a name it cannot find, here from czech_cs.qm to czech.qm. That
    // is accepted in the working directory and wins over the installed file.
    QTest::newRow("shorter name in the working directory, as Qt looks it up")
        << QStringList{"work/czech.qm", installed} << QStringList() << english << "work/czech.qm";
    QTest::newRow("installed, English system") << QStringList{installed, program} << QStringList()
                                               << english << "";
    QTest::newRow("installed, Slovak system") << QStringList{installed} << QStringList()
                                              << int(QLocale::Slovak) << "";
    QTest::newRow("installed, Czech system") << QStringList{installed} << QStringList() << czech
                                             << installed;
    QTest::newRow("installed before the program folder")
        << QStringList{installed, program} << QStringList() << czech << installed;
    QTest::newRow("program folder, as in the build") << QStringList{program} << QStringList()
                                                     << czech << program;
    QTest::newRow("broken file in the working directory")
        << QStringList{installed} << QStringList{work} << czech << installed;
    QTest::newRow("broken installed file") << QStringList{program} << QStringList{installed}
                                           << czech << program;
    // The counterpart of the shorter name in the working directory: in the installed and program
    // folders only the full name counts, so neither czech.qm nor czech is picked up.
    QTest::newRow("no shorter names in the installation")
        << QStringList{"prefix/share/hba1c/translations/czech.qm", "prefix/bin/czech"}
        << QStringList() << czech << "";
    QTest::newRow("none anywhere") << QStringList() << QStringList() << czech << "";
}

void TestMainWindow::translationFile()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, broken);
    QFETCH(int, language);
    QFETCH(QString, expected);

    const QDir root(m_dir->path());
    // All folders are created for every row, so rows differ only in the files they contain.
    for (const char *folder : {"work", "prefix/bin", "prefix/share/hba1c/translations"})
        QVERIFY(root.mkpath(QLatin1String(folder)));
    for (const QString &file : files)
        writeFile(root.filePath(file), kEmptyQm);
    for (const QString &file : broken)
        writeFile(root.filePath(file), "not a translation");
    // The first place searched is the working directory, so it has to be set before
    // loadTranslation() is called.
    QVERIFY(QDir::setCurrent(root.filePath(QStringLiteral("work"))));

    QTranslator translator;
    // The installed folder is given relative to the program's folder: prefix/bin with
    // ../share/hba1c/translations leads to prefix/share/hba1c/translations.
    const QString loaded =
        loadTranslation(&translator, root.filePath(QStringLiteral("prefix/bin")),
                        QStringLiteral("../share/hba1c/translations"), QLocale::Language(language));

    if (expected.isEmpty()) {
        QCOMPARE(loaded, QString());
        QVERIFY(translator.filePath().isEmpty());
    } else {
        // Canonical paths remove the ".." and resolve symbolic links in the temporary path, so
        // different spellings of one file compare equal. A file that does not exist gives an empty
        // path, which cannot match the expected file written above.
        QCOMPARE(QFileInfo(loaded).canonicalFilePath(),
                 QFileInfo(root.filePath(expected)).canonicalFilePath());
        // The returned name must also be the file that the translator really holds, not just a
        // candidate that was tried.
        QCOMPARE(QFileInfo(translator.filePath()).canonicalFilePath(),
                 QFileInfo(loaded).canonicalFilePath());
    }
}

// Supplies main() with the application object that widgets need. The moc file is included
// afterwards because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
