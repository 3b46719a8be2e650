/*
 * Runs the main window, settings dialog, patient table and workbook reader with the Czech
 * translation installed and compares the texts they show. The translator stays installed for the
 * whole run, while init and cleanup give every test its own directory, default settings and
 * recording prompts. Message boxes therefore never open: their texts collect in SilentPrompts,
 * where the tests read them. The last test leaves the program aside and parses the translation
 * source file, collecting every entry that would not fit where its text is used.
 */
#include "cconfig.h"
#include "inputreader.h"
#include "mainwindow.h"
#include "patientsmodel.h"
#include "prompts.h"
#include "settingsdialog.h"
#include "../app/testworkbook.h"
#include "../support/menutext.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

namespace {

// These settings decide which method labels mainWindowInCzech expects: median of differences,
// standard deviation and median centre.
const char kDefaultConfig[] = "[Method]\nConvergence = 0\nVariance = 0\n\n\n[Result]\nMedian = 1\n\n\n"
                              "[Variable]\nSkip = 3\n\n\n[Info]\nShow = 1\n";

// The window must come up without asking anything: every question is a failure here.
class SilentPrompts : public Prompts
{
public:
    // A real box would wait for a click and hang the test. Recording title and text in call order
    // lets tests check how many messages came and which came first.
    void information(QWidget *, const QString &title, const QString &text) override
    {
        asked << title + QStringLiteral(": ") + text;
    }
    // The About box, as title and plain text.
    void about(QWidget *, const QString &title, const QString &text) override
    {
        // The HTML is reduced to plain text, so that expectations need no tags and markup cannot
        // split a phrase.
        abouts << title + QStringLiteral(": ") + QTextDocumentFragment::fromHtml(text).toPlainText();
    }
    QStringList asked;
    QStringList abouts;
};

// One message of the translation file, together with the context it was found under.
struct Entry
{
    QString context;
    QString source;
    QString translation;
    // True only when the translation element has no type attribute; any type, such as
    // "unfinished", leaves it false.
    bool finished = false;
};

// Reads the file as a stream: a context's name is remembered, each message starts a fresh entry,
// its child elements fill it, and its end tag stores it. The error text is written only on
// failure, so callers must pass an empty string. After an XML error the entries read so far are
// still returned, which is why the error has to be checked first.
QVector<Entry> readEntries(const QString &fileName, QString *error)
{
    QVector<Entry> entries;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return entries;
    }
    QXmlStreamReader xml(&file);
    QString context;
    Entry entry;
    bool obsolete = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("name")) {
                // The name stands ahead of its messages and applies to all of them until the next
                // name.
                context = xml.readElementText();
            } else if (xml.name() == QLatin1String("message")) {
                // Starting from an empty entry keeps a message without a source or translation
                // from inheriting the texts of the one before.
                entry = Entry{context, {}, {}, false};
                obsolete = false;
            } else if (xml.name() == QLatin1String("source")) {
                entry.source = xml.readElementText();
            } else if (xml.name() == QLatin1String("translation")) {
                // The attributes belong to the current start tag, so they must be read before
                // readElementText moves the reader past it.
                const QString type = xml.attributes().value(QLatin1String("type")).toString();
                // Entries whose source text is gone from the program stay in the file under these
                // types; they are dropped at the end tag because nothing shows them.
                obsolete = type == QLatin1String("vanished") || type == QLatin1String("obsolete");
                entry.finished = type.isEmpty();
                // By default readElementText raises an error on a child element, so a translation
                // with nested plural forms would surface through hasError rather than as an empty
                // text.
                entry.translation = xml.readElementText();
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message") && !obsolete) {
            entries << entry;
        }
    }
    if (xml.hasError())
        *error = xml.errorString();
    return entries;
}

// Lists the numbered arg() markers of a text, both "%1" and the localized "%L1". Sorting lets a
// translation change their order: "%1 of %2" and "%2: %1" give the same list. Repeats are kept, so
// a marker used twice in one text and once in the other counts as a difference.
QStringList placeholders(const QString &text)
{
    QStringList found;
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("%L?\\d+")).globalMatch(text);
    while (it.hasNext())
        found << it.next().captured();
    found.sort();
    return found;
}

} // namespace

// The Czech translation as the program shows it: the built czech_cs.qm installed through a
// QTranslator, read back through the windows and functions that show the texts; and the
// translation file itself, whose texts must fit the places they are put in.
class TestCzech : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs initTestCase and cleanupTestCase once, but init and cleanup around every test
    // function, and around each data row as well.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void mainWindowInCzech();
    void menusHaveKeyboardLetters();
    void helpMenuInCzech();
    void commandLineOpenInCzech();
    void percentNoteInCzech();
    void shortcutsKeepTheirKeys_data();
    void shortcutsKeepTheirKeys();
    void settingsDialogInCzech();
    void tablesInCzech();
    void readerMessagesInCzech();
    void otherContextsInCzech_data();
    void otherContextsInCzech();
    void translationsFitTheirPlaces();

private:
    // Installing a translator does not hand over ownership, so it lives here, as long as the test
    // object.
    QTranslator m_translator;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Prompts is handed a plain pointer to this object, so it must be uninstalled before it is
    // destroyed.
    std::unique_ptr<SilentPrompts> m_prompts;
};

void TestCzech::initTestCase()
{
    QVERIFY2(m_translator.load(QStringLiteral(HBA1C_QM_FILE)), HBA1C_QM_FILE);
    // This has to happen before any window exists: texts are looked up when a widget sets them,
    // and one built earlier would keep its English.
    QVERIFY(QCoreApplication::installTranslator(&m_translator));
}

void TestCzech::cleanupTestCase()
{
    QCoreApplication::removeTranslator(&m_translator);
}

void TestCzech::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QFile config(m_dir->filePath(QStringLiteral("config.ini")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    QVERIFY(config.write(kDefaultConfig) > 0);
    config.close();
    // The file must be complete and its directory current before the settings are reset, since the
    // next use of CConfig looks for config.ini there.
    QVERIFY(QDir::setCurrent(m_dir->path()));
    CConfig::resetInstance();
    m_prompts = std::make_unique<SilentPrompts>();
    // Installed before a test builds its window, so that questions asked during construction are
    // recorded too.
    Prompts::install(m_prompts.get());
}

void TestCzech::cleanup()
{
    // Teardown takes the prompts out of use before deleting them, and leaves the temporary
    // directory before removing it, because some platforms refuse to delete the current directory.
    Prompts::install(nullptr);
    m_prompts.reset();
    CConfig::resetInstance();
    QDir::setCurrent(QDir::tempPath());
    m_dir.reset();
}

void TestCzech::mainWindowInCzech()
{
    MainWindow window;
    // Checked first, because a message at startup would mean the window did not come up in its
    // normal state.
    QVERIFY2(m_prompts->asked.isEmpty(), qPrintable(m_prompts->asked.join('\n')));

    QCOMPARE(window.windowTitle(), QStringLiteral("Glykovaný hemoglobin"));
    // shownText removes the "&", so a translator can move the keyboard letter without breaking
    // these comparisons.
    QCOMPARE(shownText(window.fileMenu->title()), QStringLiteral("Soubor"));
    QCOMPARE(shownText(window.openAction), QStringLiteral("Otevřít soubor"));
    QCOMPARE(window.openAction->statusTip(), QStringLiteral("Otevřít soubor xlsx s daty"));
    QCOMPARE(shownText(window.saveAction), QStringLiteral("Uložit soubor"));
    QCOMPARE(shownText(window.exportGraphAction), QStringLiteral("Exportovat graf"));
    QCOMPARE(shownText(window.saveAnalysisAction), QStringLiteral("Uložit analýzu dat"));
    QCOMPARE(shownText(window.groupsGraphAction), QStringLiteral("Graf skupin"));
    QCOMPARE(shownText(window.settingsAction), QStringLiteral("Nastavení"));
    QCOMPARE(shownText(window.closeFileAction), QStringLiteral("Zavřít soubor"));
    QCOMPARE(shownText(window.exitAction), QStringLiteral("Ukončit"));
    QCOMPARE(window.showGraphButton->text(), QStringLiteral("Zobrazit graf"));
    QCOMPARE(window.resetSelectionButton->text(), QStringLiteral("Zrušit výběr"));

    // The value labels of the side panel, from the default settings.
    QCOMPARE(window.convergenceMethodLabel->text(), QStringLiteral("Medián rozdílů"));
    QCOMPARE(window.variabilityMethodLabel->text(), QStringLiteral("Směrodatná odchylka"));
    QCOMPARE(window.centerMethodLabel->text(), QStringLiteral("Medián"));

    // No label of the window may be left in English when its text has a translation.
    QStringList labels;
    for (const QLabel *label : window.findChildren<QLabel *>())
        labels << label->text();
    // The Czech labels are required as well, because the two negative checks alone would pass if
    // no labels were found.
    QVERIFY(labels.contains(QStringLiteral("Legenda")));
    QVERIFY(labels.contains(QStringLiteral("Informace")));
    QVERIFY(!labels.contains(QStringLiteral("Legend")));
    QVERIFY(!labels.contains(QStringLiteral("Information")));
}

// Keyboard letters sit inside the translated texts, so two Czech entries can clash where the
// English ones do not.
void TestCzech::menusHaveKeyboardLetters()
{
    MainWindow window;
    const QStringList faults = mnemonicFaults(window.menuBar());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestCzech::helpMenuInCzech()
{
    MainWindow window;
    QCOMPARE(shownText(window.helpMenu->title()), QStringLiteral("Nápověda"));
    QCOMPARE(shownText(window.methodsAction), QStringLiteral("Metody"));
    QCOMPARE(window.methodsAction->statusTip(),
             QStringLiteral("Jak se počítají jednotlivé ukazatele, středy a kvadranty"));
    QCOMPARE(shownText(window.aboutAction), QStringLiteral("O programu"));
    // The Help menu holds the Methods window, then the About box.
    QCOMPARE(window.helpMenu->actions(), (QList<QAction *>{window.methodsAction, window.aboutAction}));

    // Triggering the action takes the same path as a click and ends in SilentPrompts::about, so
    // the box is recorded and asked stays empty.
    window.aboutAction->trigger();
    QVERIFY2(m_prompts->asked.isEmpty(), qPrintable(m_prompts->asked.join('\n')));
    // QCOMPARE returns on a mismatch, so the indexing below is reached only when there is exactly
    // one text.
    QCOMPARE(m_prompts->abouts.size(), 1);
    const QString &about = m_prompts->abouts[0];
    QVERIFY2(about.startsWith(QStringLiteral("O programu Glykovaný hemoglobin: ")), qPrintable(about));
    // The expected piece stops before the version number, and the config.ini one below before the
    // folder, as both can change from run to run or build to build.
    QVERIFY2(about.contains(QStringLiteral("Glykovaný hemoglobin verze ")), qPrintable(about));
    QVERIFY2(about.contains(QStringLiteral("třemi ukazateli konvergence a třemi ukazateli variability")),
             qPrintable(about));
    QVERIFY2(about.contains(QStringLiteral("config.ini v pracovní složce: ")), qPrintable(about));
    // The menu path is put together from the translated menu and action titles.
    QVERIFY2(about.contains(QStringLiteral("Nápověda > Metody popisuje, jak se počítají")), qPrintable(about));
}

void TestCzech::commandLineOpenInCzech()
{
    // Two workbooks named at start: the first is opened (here it does not exist), the other named.
    const QString first = m_dir->filePath(QStringLiteral("first.xlsx"));
    const QString second = m_dir->filePath(QStringLiteral("second.xlsx"));
    MainWindow window;
    window.openAtStart({first, second});

    // Order matters: the notice that only one workbook can be open comes before the failure to
    // open it.
    QCOMPARE(m_prompts->asked.size(), 2);
    QCOMPARE(m_prompts->asked[0],
             QStringLiteral("Otevřít soubor: Najednou lze mít otevřený jen jeden sešit. Otevře se %1; "
                            "neotevřené soubory: %2")
                 .arg(QDir::toNativeSeparators(first), QDir::toNativeSeparators(second)));
    // The reader's message for the first one reaches the box in Czech as well.
    const QString &failure = m_prompts->asked[1];
    // Only fragments are compared, which leaves the file path out of the expectation.
    QVERIFY2(failure.startsWith(QStringLiteral("Otevřít soubor: ")), qPrintable(failure));
    QVERIFY2(failure.contains(QStringLiteral("nelze otevřít")), qPrintable(failure));
    QVERIFY2(failure.contains(QStringLiteral("Soubor neexistuje.")), qPrintable(failure));
}

void TestCzech::percentNoteInCzech()
{
    const QString fileName = m_dir->filePath(QStringLiteral("procenta.xlsx"));
    // P2 has no third value, so the note must also appear for a table with a gap. All five values
    // lie between 3 and 20, the range the note names.
    QVERIFY(writeTestWorkbook(fileName, {{"ID", "1", "2", "3"}, {"P1", 5.5, 6.1, 7.0}, {"P2", 6.4, 6.8}}));
    MainWindow window;
    // The note is advice only: opening must still succeed.
    QVERIFY(window.openWorkbook(fileName));

    QCOMPARE(m_prompts->asked.size(), 1);
    const QString &note = m_prompts->asked[0];
    QVERIFY2(note.startsWith(QStringLiteral("HbA1c v procentech?: Všechny hodnoty HbA1c v souboru procenta.xlsx "
                                            "leží mezi 3 a 20")),
             qPrintable(note));
    QVERIFY2(note.contains(QStringLiteral("procenta (NGSP/DCCT), nikoli jako mmol/mol (IFCC)")), qPrintable(note));
    // The Czech formula uses decimal commas and a true minus sign, not a hyphen. By it, 5.5 % is
    // 10.929 × 3.35, about 36.6 mmol/mol.
    QVERIFY2(note.contains(QStringLiteral("mmol/mol = 10,929 × (procenta − 2,15)")), qPrintable(note));
}

// Rows name the action as text because they are built before any window exists; the test looks the
// name up in a window of its own.
void TestCzech::shortcutsKeepTheirKeys_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QKeySequence>("keys");
    QTest::newRow("Open File") << "openAction" << QKeySequence(Qt::CTRL | Qt::Key_O);
    QTest::newRow("Save file") << "saveAction" << QKeySequence(Qt::CTRL | Qt::Key_S);
    QTest::newRow("Settings") << "settingsAction" << QKeySequence(Qt::CTRL | Qt::Key_T);
    QTest::newRow("Groups graph") << "groupsGraphAction" << QKeySequence(Qt::CTRL | Qt::Key_L);
    QTest::newRow("Save data analysis") << "saveAnalysisAction" << QKeySequence(Qt::CTRL | Qt::Key_D);
    QTest::newRow("Close file") << "closeFileAction" << QKeySequence(Qt::CTRL | Qt::Key_H);
    QTest::newRow("Exit") << "exitAction" << QKeySequence(Qt::CTRL | Qt::Key_Q);
    // A standard key, resolved to the platform's own print shortcut instead of a fixed
    // combination.
    QTest::newRow("Export graph") << "exportGraphAction" << QKeySequence(QKeySequence::Print);
}

void TestCzech::shortcutsKeepTheirKeys()
{
    QFETCH(QString, action);
    QFETCH(QKeySequence, keys);
    MainWindow window;
    const QHash<QString, QAction *> actions = {
        {QStringLiteral("openAction"), window.openAction},
        {QStringLiteral("saveAction"), window.saveAction},
        {QStringLiteral("settingsAction"), window.settingsAction},
        {QStringLiteral("groupsGraphAction"), window.groupsGraphAction},
        {QStringLiteral("saveAnalysisAction"), window.saveAnalysisAction},
        {QStringLiteral("closeFileAction"), window.closeFileAction},
        {QStringLiteral("exitAction"), window.exitAction},
        {QStringLiteral("exportGraphAction"), window.exportGraphAction},
    };
    // An unknown name yields a null pointer, so a misspelt row fails here instead of crashing on
    // the next line.
    QVERIFY(actions.value(action));
    QCOMPARE(actions.value(action)->shortcut(), keys);
}

void TestCzech::settingsDialogInCzech()
{
    SettingsDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Nastavení"));
    QCOMPARE(dialog.okButton->text(), QStringLiteral("OK"));
    QCOMPARE(dialog.cancelButton->text(), QStringLiteral("Zrušit"));
    // Items are fetched by position, so a changed order of methods fails here just as a wrong
    // translation does.
    QCOMPARE(dialog.convergenceComboBox->itemText(1), QStringLiteral("Lineární regrese"));
    QCOMPARE(dialog.variabilityComboBox->itemText(2), QStringLiteral("Mezikvartilové rozpětí"));
}

// One record with default scores is enough: the headers do not depend on results, and unscored
// data still gets a verdict to show.
void TestCzech::tablesInCzech()
{
    QVector<PatientRecord> records(1);
    records[0].id = QStringLiteral("P001");
    QVector<PatientScores> scores(1);
    PatientScores averageCenter;
    PatientScores medianCenter;
    CPatientsModel model(records, scores, averageCenter, medianCenter);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("ID pacienta"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Výsledky metod"));
    // The verdict letters are kept as the quadrant names spell them.
    QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("W/B"));
}

void TestCzech::readerMessagesInCzech()
{
    QVector<PatientRecord> records;
    QString message;
    const QString missing = m_dir->filePath(QStringLiteral("missing.xlsx"));
    // A failed read must return false and explain itself in three parts: what could not be done,
    // why, and what kind of file is expected.
    QVERIFY(!readPatients(missing, &records, &message));
    QVERIFY2(message.contains(QStringLiteral("nelze otevřít")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("Soubor neexistuje.")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("Vstupní sešit je soubor .xlsx")), qPrintable(message));
}

// Covers texts that the other tests do not bring up on screen, by asking the translator for them
// directly.
void TestCzech::otherContextsInCzech_data()
{
    QTest::addColumn<QByteArray>("context");
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QString>("czech");
    QTest::newRow("results table row") << QByteArray("CPatientScore") << QByteArray("Interquartile range (y)")
                                       << "Mezikvartilové rozpětí (y)";
    QTest::newRow("result graph axis") << QByteArray("ResultSubWindow") << QByteArray("Variability")
                                       << "Variabilita";
    QTest::newRow("ideal quadrant menu") << QByteArray("MainWindow") << QByteArray("Select ideal kvadrant")
                                         << "Vyberte ideální kvadrant";
    QTest::newRow("svg export") << QByteArray("SvgExport")
                                << QByteArray("The graph window holds no graphs to export.")
                                << "Okno grafu neobsahuje žádné grafy k exportu.";
    QTest::newRow("save cancelled") << QByteArray("Workbook")
                                    << QByteArray("Saving \"%1\" was cancelled; no file was written.")
                                    << "Ukládání „%1“ bylo zrušeno; žádný soubor nebyl zapsán.";
    QTest::newRow("part of unexpected content") << QByteArray("Workbook")
                                                << QByteArray("Its content is not what this part should hold.")
                                                << "Obsah této části neodpovídá tomu, co má obsahovat.";
}

void TestCzech::otherContextsInCzech()
{
    QFETCH(QByteArray, context);
    QFETCH(QByteArray, source);
    QFETCH(QString, czech);
    // translate returns the source text when context or source has no match, so a string reworded
    // in only one place shows up as English here. Markers such as "%1" stay in place, since no
    // arg() follows.
    QCOMPARE(QCoreApplication::translate(context.constData(), source.constData()), czech);
}

// A translation goes where the English text went: into arg() calls, after other texts, into file
// dialogs' filters and into key sequences. Each must still fit there.
void TestCzech::translationsFitTheirPlaces()
{
    QString error;
    const QVector<Entry> entries = readEntries(QStringLiteral(HBA1C_TS_FILE), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Without this an empty or wrongly structured file would pass, as the loop below would find
    // nothing to object to.
    QVERIFY(!entries.isEmpty());

    // Matches a file dialog pattern such as "(*.xlsx)"; a translation may change the words around
    // it but must keep it character for character.
    const QRegularExpression filter(QStringLiteral("\\(\\*\\.\\w+\\)"));
    // Anchored at both ends, so only a source that is nothing but a shortcut, such as "Ctrl+T",
    // counts, not a sentence that mentions one.
    const QRegularExpression shortcut(QStringLiteral("^ctrl\\+\\w$"), QRegularExpression::CaseInsensitiveOption);
    // Faults are collected rather than checked one by one, so a single run lists every entry that
    // needs work.
    QStringList faults;
    for (const Entry &entry : entries) {
        const QString where = entry.context + QStringLiteral(" \"") + entry.source + QStringLiteral("\": ");
        if (!entry.finished || entry.translation.isEmpty()) {
            // The remaining checks are skipped, as an empty text would only add follow-on faults
            // for the same entry.
            faults << where + QStringLiteral("no finished translation");
            continue;
        }
        if (placeholders(entry.source) != placeholders(entry.translation))
            faults << where + QStringLiteral("placeholders differ in \"%1\"").arg(entry.translation);
        const QRegularExpressionMatch pattern = filter.match(entry.source);
        if (pattern.hasMatch() && !entry.translation.contains(pattern.captured()))
            faults << where + QStringLiteral("file filter lost in \"%1\"").arg(entry.translation);
        // Both sides are parsed into key sequences, so a difference in spelling such as "ctrl+t"
        // for "Ctrl+T" is accepted while another key is not.
        if (shortcut.match(entry.source).hasMatch()
            && QKeySequence(entry.translation, QKeySequence::NativeText)
                != QKeySequence(entry.source, QKeySequence::NativeText))
            faults << where + QStringLiteral("shortcut changed to \"%1\"").arg(entry.translation);
        // Texts that other texts are appended to, or that end in a blank before a number.
        if (entry.source.endsWith(QLatin1Char(' ')) != entry.translation.endsWith(QLatin1Char(' ')))
            faults << where + QStringLiteral("trailing blank differs in \"%1\"").arg(entry.translation);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// Widgets need a full QApplication, so the GUI-less main of the scoring tests would not do here.
QTEST_MAIN(TestCzech)
#include "tst_czech.moc"
