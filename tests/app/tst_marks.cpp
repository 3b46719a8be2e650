/*
 * Drives the main window through a whole cycle of quadrant marks: open a workbook, mark patients,
 * import or export the marks as CSV, and leave the workbook. Each test runs in its own temporary
 * folder with a fresh window, and the installed prompts stand in for file dialogs, message boxes
 * and questions. A test queues its answers before it triggers the command that will ask for them,
 * then reads what was asked from the recorded lists. Results are checked through the window's
 * records, its count of changed marks and the bytes of the files written.
 */
#include "cconfig.h"
#include "fakeprompts.h"
#include "mainwindow.h"
#include "testworkbook.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QUrl>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Goes into config.ini in the test's own folder, so that settings left by another test or by the
// user have no say in the results.
const QByteArray kConfig = "[Method]\nConvergence = 0\nVariance = 0\n[Result]\nMedian = 1\n"
                           "[Variable]\nSkip = 3\n[Info]\nShow = 1\n";

// IDs that a CSV file must quote, or keep exactly as they are, beside plain ones.
const QVector<WorkbookRow> kCohort = {
    {"ID", "1", "2", "3", "4"},
    {"P1", 50, 52, 55, 53},
    {"a,b", 60, 58, 57, 59},
    {"say \"hi\"", 70, 66, 64, 61},
    {" P4 ", 45, 47, 44, 48},
    {QString::fromUtf8("Pacient \xC5\x98"), 80, 85, 90, 88},
    {"P6", 62, 61},
};

// The same ID in two rows: marks go by row.
const QVector<WorkbookRow> kTwins = {
    {"ID", "1", "2"},
    {"T1", 50, 52},
    {"T2", 60, 58},
    {"T1", 70, 66},
};

// An unreadable or missing file gives the same empty array as an empty one, so tests compare
// against content that is not empty, or check for existence separately.
QByteArray readFile(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Existing content is replaced. The file is closed, and so flushed, when the local object goes out
// of scope, so a command triggered afterwards reads the full bytes. Empty input succeeds too and
// leaves an empty file, since 0 bytes written equals a size of 0.
bool writeFile(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Marks in the order of the records, which is the order of the workbook's rows below its header;
// -1 stands for a patient without a mark. With kCohort, index 0 is P1 and index 5 is P6.
QVector<qint32> marksOf(const MainWindow &window)
{
    QVector<qint32> marks;
    for (const PatientRecord &record : window.records)
        marks.append(record.idealKvadrant);
    return marks;
}

} // namespace

// Importing and exporting the ideal quadrant marks, and the question that keeps changed marks from
// being lost, driven through the window's commands with every question answered by the test.
class TestMarks : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void importThenExportGivesTheSameFile_data();
    void importThenExportGivesTheSameFile();
    void importReplacesOnlyTheNamedPatients();
    void importRefusesBadFiles_data();
    void importRefusesBadFiles();
    void importOfAFileWithoutMarks_data();
    void importOfAFileWithoutMarks();
    void importWithoutWorkbook();
    void exportReplacesFileWhole();
    void exportFailureKeepsFile();

    void questionOnlyWhenMarksChanged_data();
    void questionOnlyWhenMarksChanged();
    void answers_data();
    void answers();
    void closingWindowAsksOnce();

    void marksComeBackAfterRestart();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QString workbook(const QString &name, const QVector<WorkbookRow> &rows);
    void openWorkbook(const QString &fileName);
    void mark(int row, int quadrant);
    bool importFile(const QString &fileName);
    QString saveAnalysis(const QString &name);
    void newWindow();

    // The window is declared after the prompts it relies on, and both after the folder, so even
    // default destruction would take them down in the right order: window, prompts, folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<InstalledPrompts> m_prompts;
    std::unique_ptr<MainWindow> m_window;
};

// The order matters. The configuration is found by a relative name, so the current folder is
// changed and the file written before the old CConfig instance is dropped; the prompts are
// installed before the window exists, so no real dialog can block the run.
void TestMarks::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
    QVERIFY(writeFile(QStringLiteral("config.ini"), kConfig));
    CConfig::resetInstance();
    m_prompts = std::make_unique<InstalledPrompts>();
    newWindow();
}

void TestMarks::cleanup()
{
    // The window goes first, and deferred deletions are carried out at once, so that objects it
    // left behind are destroyed while the prompts still stand. The folder is removed last, after
    // the process has stepped out of it, because some platforms refuse to delete a current folder.
    m_window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_prompts.reset();
    CConfig::resetInstance();
    QDir::setCurrent(QDir::tempPath());
    m_dir.reset();
}

// Also used in the middle of a test to stand for a restart: the old window is destroyed before the
// new one is built, while the prompts and their recorded lists live on. A failed check here
// returns from this helper alone, so the calling test runs on, though it is already counted as
// failed.
void TestMarks::newWindow()
{
    m_window.reset();
    m_window = std::make_unique<MainWindow>();
    m_window->resize(1000, 700);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

QString TestMarks::workbook(const QString &name, const QVector<WorkbookRow> &rows)
{
    const QString fileName = path(name);
    // A warning and not QVERIFY, because that macro returns without a value and this function has
    // to return a string.
    if (!writeTestWorkbook(fileName, rows))
        qWarning("could not write %s", qPrintable(fileName));
    return fileName;
}

void TestMarks::openWorkbook(const QString &fileName)
{
    m_prompts->fake.openAnswers.enqueue(fileName);
    m_window->openAction->trigger();
}

// Acts as the context menu would: the row is set first because the commands called next take no
// row of their own. The row is a 0-based index into the records, not a row number of the workbook.
// Any quadrant outside 1 to 4, such as -1, takes the mark away.
void TestMarks::mark(int row, int quadrant)
{
    m_window->contextRow = row;
    switch (quadrant) {
    case 1: m_window->setKvad1(); break;
    case 2: m_window->setKvad2(); break;
    case 3: m_window->setKvad3(); break;
    case 4: m_window->setKvad4(); break;
    default: m_window->setNoIdeal(); break;
    }
}

// True when the import showed exactly one new box and that box reports success. A refusal shows a
// box with another text and so gives false, as would no box or two; counting from the size before
// the call keeps earlier boxes from being taken for this one.
bool TestMarks::importFile(const QString &fileName)
{
    const int boxes = m_prompts->fake.boxes.size();
    m_prompts->fake.openAnswers.enqueue(fileName);
    m_window->importMarksAction->trigger();
    return m_prompts->fake.boxes.size() == boxes + 1
        && m_prompts->fake.boxes.last().text.startsWith(QLatin1String("Marks imported from"));
}

// Returns the path whether or not the workbook was written; it does not check the outcome itself.
QString TestMarks::saveAnalysis(const QString &name)
{
    m_prompts->fake.saveAnswers.enqueue(path(name));
    m_window->saveAnalysisAction->trigger();
    return path(name);
}

void TestMarks::importThenExportGivesTheSameFile_data()
{
    QTest::addColumn<bool>("twins");
    QTest::addColumn<QByteArray>("file");

    // Covers a comma, doubled quotes inside quotes, outer spaces that must survive, and UTF-8
    // beyond ASCII. The -1 line for "a,b" is read without complaint but has no counterpart in the
    // export.
    QTest::newRow("id form, IDs that need quotes")
        << false
        << QByteArray("id,quadrant\nP1,2\n\"a,b\",-1\n\"say \"\"hi\"\"\",4\n\" P4 \",1\n"
                      "Pacient \xC5\x98,3\n");
    QTest::newRow("id form, one patient") << false << QByteArray("id,quadrant\nP6,4\n");
    QTest::newRow("id form, no patient marked") << false << QByteArray("id,quadrant\nP6,-1\n");
    // IDs cannot tell the two T1 patients apart, so the export switches to row numbers. These
    // count the workbook's rows with the header as row 1: 2 is the first T1 and 4 the second,
    // while T2 in row 3 stays unmarked.
    QTest::newRow("row form where an ID is held twice")
        << true << QByteArray("row,quadrant\n2,1\n4,3\n");
}

void TestMarks::importThenExportGivesTheSameFile()
{
    QFETCH(bool, twins);
    QFETCH(QByteArray, file);

    openWorkbook(workbook("cohort.xlsx", twins ? kTwins : kCohort));
    QVERIFY(writeFile(path("marks.csv"), file));
    QVERIFY(importFile(path("marks.csv")));

    m_prompts->fake.saveAnswers.enqueue(path("again.csv"));
    m_window->exportMarksAction->trigger();

    const QByteArray exported = readFile(path("again.csv"));
    // A mark of -1 names a patient without one, and an export lists only marked patients.
    QByteArray expected = file;
    // Drops the lines an export would not write. For the file with P6,-1 alone, just the header
    // line is left, so an export without any marks still writes a file.
    expected.replace("\"a,b\",-1\n", "").replace("P6,-1\n", "");
    QCOMPARE(exported, expected);
    QCOMPARE(m_prompts->fake.saveQuestions.last().caption, QStringLiteral("Export marks"));
    // The suggested name is built from the workbook's: cohort.xlsx gives "cohort marks.csv" in the
    // same folder.
    QCOMPARE(m_prompts->fake.saveQuestions.last().folder, path("cohort marks.csv"));
    QCOMPARE(m_window->changedMarks(), 0);
}

void TestMarks::importReplacesOnlyTheNamedPatients()
{
    openWorkbook(workbook("cohort.xlsx", kCohort));
    mark(0, 3);
    mark(1, 1);
    // The byte order mark, the CRLF line ends and the blank line are what spreadsheets and editors
    // tend to add; none of them may disturb the import or be counted as a patient.
    QVERIFY(writeFile(path("marks.csv"), "\xEF\xBB\xBFid,quadrant\r\n\"a,b\",4\r\n\r\nP6,2\r\n"));

    QVERIFY(importFile(path("marks.csv")));

    // P1 is not named in the file and keeps its 3, "a,b" goes from 1 to 4, and P6 gets its first
    // mark, 2. The box counts the two patients the file named, not the three now marked.
    QCOMPARE(marksOf(*m_window), (QVector<qint32>{3, 4, -1, -1, -1, 2}));
    const FakePrompts::Box &box = m_prompts->fake.boxes.last();
    QCOMPARE(box.title, QStringLiteral("Import marks"));
    QCOMPARE(box.text, QStringLiteral("Marks imported from %1: 2.").arg(QDir::toNativeSeparators(path("marks.csv"))));
    QCOMPARE(m_prompts->fake.openQuestions.last().caption, QStringLiteral("Import marks"));
    // P1's mark is in no file yet.
    QCOMPARE(m_window->changedMarks(), 3);
}

void TestMarks::importRefusesBadFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("told"); // pieces of the box's text

    QTest::newRow("unknown ID") << "marks.csv" << QByteArray("id,quadrant\nP1,2\nP9,1\n")
                                << QStringList{"line 3", "\"P9\""};
    QTest::newRow("ID trimmed by a spreadsheet") << "marks.csv" << QByteArray("id,quadrant\nP4,2\n")
                                                 << QStringList{"line 2", "\"P4\""};
    QTest::newRow("bad quadrant") << "marks.csv" << QByteArray("id,quadrant\nP1,2\nP6,7\n")
                                  << QStringList{"line 3", "\"7\""};
    QTest::newRow("ID given twice") << "marks.csv" << QByteArray("id,quadrant\nP1,2\nP1,3\n")
                                    << QStringList{"line 3", "line 2"};
    QTest::newRow("unclosed quote") << "marks.csv" << QByteArray("id,quadrant\nP1,2\n\"a,b,1\n")
                                    << QStringList{"line 3", "double quote"};
    QTest::newRow("row past the last patient") << "marks.csv" << QByteArray("2,1\n9,2\n")
                                               << QStringList{"line 2", "rows 2 to 7"};
    // Without a header the ID form is not accepted, so the first line is refused already and the
    // message names the header it expects.
    QTest::newRow("IDs without the header") << "marks.csv" << QByteArray("P1,2\n")
                                            << QStringList{"line 1", "id,quadrant"};
    // The empty content means that no file gets written for this row, nor for the next, where a
    // folder of that name is made instead.
    QTest::newRow("missing file") << "none.csv" << QByteArray() << QStringList{"none.csv"};
    QTest::newRow("folder") << "folder" << QByteArray() << QStringList{"folder"};
}

void TestMarks::importRefusesBadFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, file);
    QFETCH(QStringList, told);

    openWorkbook(workbook("cohort.xlsx", kCohort));
    // Marks set before the import prove that a refusal is all or nothing: P1,2 in several of the
    // files would turn this 4 into a 2 if lines were applied as they were read.
    mark(0, 4);
    mark(5, 1);
    if (name == QLatin1String("folder"))
        QVERIFY(QDir(m_dir->path()).mkdir(name));
    else if (!file.isEmpty())
        QVERIFY(writeFile(path(name), file));

    QVERIFY(!importFile(path(name)));

    const FakePrompts &fake = m_prompts->fake;
    QCOMPARE(fake.boxes.size(), 1);
    QCOMPARE(fake.boxes[0].parent, m_window.get());
    QCOMPARE(fake.boxes[0].title, QStringLiteral("Import marks"));
    QVERIFY2(fake.boxes[0].text.contains(QDir::toNativeSeparators(path(name))), qPrintable(fake.boxes[0].text));
    for (const QString &piece : told)
        QVERIFY2(fake.boxes[0].text.contains(piece), qPrintable(fake.boxes[0].text));
    QVERIFY2(fake.boxes[0].text.contains(QLatin1String("No mark was changed")), qPrintable(fake.boxes[0].text));
    QCOMPARE(marksOf(*m_window), (QVector<qint32>{4, -1, -1, -1, -1, 1}));
    // Both marks made by hand still count as changed, so a refused import neither keeps nor loses
    // them.
    QCOMPARE(m_window->changedMarks(), 2);
}

void TestMarks::importOfAFileWithoutMarks_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("why");

    QTest::newRow("empty file") << QByteArray() << "it is empty";
    // After the byte order mark there is an empty line and one with just a tab. White space alone
    // does not make a line, so the reason given is the same as for a file of no bytes.
    QTest::newRow("blank lines after a byte order mark") << QByteArray("\xEF\xBB\xBF\r\n\t\n") << "it is empty";
    QTest::newRow("header line only") << QByteArray("id,quadrant\n") << "it holds only its header line";
    QTest::newRow("row form header only, no line end") << QByteArray("row,quadrant")
                                                       << "it holds only its header line";
}

// Most likely the wrong file: the user hears so, and the marks stay as they were, still waiting
// to be exported.
void TestMarks::importOfAFileWithoutMarks()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, why);

    openWorkbook(workbook("cohort.xlsx", kCohort));
    mark(0, 4);
    mark(5, 1);
    QVERIFY(writeFile(path("marks.csv"), file));

    QVERIFY(!importFile(path("marks.csv")));

    const FakePrompts &fake = m_prompts->fake;
    QCOMPARE(fake.boxes.size(), 1);
    QCOMPARE(fake.boxes[0].parent, m_window.get());
    QCOMPARE(fake.boxes[0].title, QStringLiteral("Import marks"));
    QCOMPARE(fake.boxes[0].text, QStringLiteral("%1 holds no marks: %2. No mark was changed.")
                                     .arg(QDir::toNativeSeparators(path("marks.csv")), why));
    QCOMPARE(marksOf(*m_window), (QVector<qint32>{4, -1, -1, -1, -1, 1}));
    QCOMPARE(m_window->changedMarks(), 2);
}

// Both commands stop at a "No data" box before any file dialog opens, which is why no answers are
// queued here and both question lists must stay empty.
void TestMarks::importWithoutWorkbook()
{
    m_window->importMarksAction->trigger();
    m_window->exportMarksAction->trigger();

    const FakePrompts &fake = m_prompts->fake;
    QVERIFY(fake.openQuestions.isEmpty());
    QVERIFY(fake.saveQuestions.isEmpty());
    QCOMPARE(fake.boxes.size(), 2);
    QCOMPARE(fake.boxes[0].title, QStringLiteral("No data"));
    QCOMPARE(fake.boxes[1].title, QStringLiteral("No data"));
}

void TestMarks::exportReplacesFileWhole()
{
    openWorkbook(workbook("cohort.xlsx", kCohort));
    // Far longer than the 17 bytes the export writes, so any part of the old content left behind
    // would show up in the comparison.
    QVERIFY(writeFile(path("marks.csv"), QByteArray(10000, 'x')));
    mark(5, 2);

    m_prompts->fake.saveAnswers.enqueue(path("marks.csv"));
    m_window->exportMarksAction->trigger();

    QVERIFY(m_prompts->fake.boxes.isEmpty());
    QCOMPARE(readFile(path("marks.csv")), QByteArray("id,quadrant\nP6,2\n"));
    // The trailing * in the pattern also catches names such as marks.csv with something appended,
    // so a temporary file left beside the target would fail the test.
    QCOMPARE(QDir(m_dir->path()).entryList({"*.csv*"}, QDir::Files), QStringList{"marks.csv"});
    QCOMPARE(m_window->changedMarks(), 0);
}

void TestMarks::exportFailureKeepsFile()
{
    openWorkbook(workbook("cohort.xlsx", kCohort));
    mark(5, 2);
    QVERIFY(QDir(m_dir->path()).mkdir("locked"));
    QVERIFY(writeFile(path("locked/marks.csv"), "id,quadrant\nP1,1\n"));
    // Without write permission on the folder, files in it can be read but none can be created or
    // replaced by renaming, though the existing marks.csv is itself still writable. Keeping its
    // content therefore rests on the export going through a new file.
    QVERIFY(QFile::setPermissions(path("locked"), QFile::ReadOwner | QFile::ExeOwner));
    // Permissions do not bind root, so the test tries to create a file and skips when that works,
    // as the export would then succeed too.
    if (QFile(path("locked/probe")).open(QIODevice::WriteOnly))
        QSKIP("the folder stays writable (running as root)");

    m_prompts->fake.saveAnswers.enqueue(path("locked/marks.csv"));
    m_window->exportMarksAction->trigger();
    // Given back before the checks, because a failing check returns at once and the temporary
    // folder could not be emptied while this one is locked.
    QFile::setPermissions(path("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QCOMPARE(m_prompts->fake.boxes.size(), 1);
    QCOMPARE(m_prompts->fake.boxes[0].title, QStringLiteral("Export marks"));
    QVERIFY(m_prompts->fake.boxes[0].text.contains(QDir::toNativeSeparators(path("locked/marks.csv"))));
    QCOMPARE(readFile(path("locked/marks.csv")), QByteArray("id,quadrant\nP1,1\n"));
    QCOMPARE(m_window->changedMarks(), 1);
}

// Each step: "mark R Q", "export", "export cancelled", "analysis", "analysis cancelled",
// "import FILE" (a file written beforehand), "settings".
void TestMarks::questionOnlyWhenMarksChanged_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("changed"); // patients whose mark differs from the kept one

    QTest::newRow("nothing marked") << QStringList{} << 0;
    QTest::newRow("one mark") << QStringList{"mark 2 3"} << 1;
    QTest::newRow("marked and taken back") << QStringList{"mark 2 3", "mark 2 -1"} << 0;
    QTest::newRow("no ideal chosen again") << QStringList{"mark 2 -1"} << 0;
    QTest::newRow("marks exported") << QStringList{"mark 2 3", "mark 4 1", "export"} << 0;
    // The export makes its state the kept one, so only the mark set afterwards, in row 4, differs
    // from it.
    QTest::newRow("marked after the export") << QStringList{"mark 2 3", "export", "mark 4 1"} << 1;
    QTest::newRow("export cancelled") << QStringList{"mark 2 3", "export cancelled"} << 1;
    // Writing the analysis workbook keeps the marks just as an export does, so no question
    // follows.
    QTest::newRow("analysis workbook written") << QStringList{"mark 2 3", "analysis"} << 0;
    QTest::newRow("analysis cancelled") << QStringList{"mark 2 3", "analysis cancelled"} << 1;
    QTest::newRow("a file with every mark imported") << QStringList{"import all.csv"} << 0;
    // all.csv marks "a,b" and P6 but not P1, so the import does not count as keeping the marks and
    // all three patients differ from the unmarked state. In the next row the mark of "a,b" is
    // overwritten by the file, which then holds every mark, and the count drops to 0.
    QTest::newRow("imported over a mark of another patient")
        << QStringList{"mark 0 2", "import all.csv"} << 3;
    QTest::newRow("imported over the same patient's mark")
        << QStringList{"mark 1 2", "import all.csv"} << 0;
    QTest::newRow("a refused import") << QStringList{"import bad.csv"} << 0;
    QTest::newRow("settings changed") << QStringList{"settings"} << 0;
}

// Runs the steps, checks the count, then tries the ways out. The steps themselves must not raise
// the question; only leaving the workbook may.
void TestMarks::questionOnlyWhenMarksChanged()
{
    QFETCH(QStringList, steps);
    QFETCH(int, changed);
    const bool asked = changed > 0;

    openWorkbook(workbook("cohort.xlsx", kCohort));
    QVERIFY(writeFile(path("all.csv"), "id,quadrant\n\"a,b\",4\nP6,2\n"));
    QVERIFY(writeFile(path("bad.csv"), "id,quadrant\n\"a,b\",4\nP9,2\n"));
    FakePrompts &fake = m_prompts->fake;
    for (const QString &step : steps) {
        const QStringList words = step.split(QLatin1Char(' '));
        if (words[0] == QLatin1String("mark")) {
            mark(words[1].toInt(), words[2].toInt());
        } else if (step == QLatin1String("export")) {
            fake.saveAnswers.enqueue(path("out.csv"));
            m_window->exportMarksAction->trigger();
        } else if (step == QLatin1String("export cancelled")) {
            // No answer is queued, which the prompts treat as a cancelled dialog; the same holds
            // for the cancelled analysis below.
            m_window->exportMarksAction->trigger();
        } else if (step == QLatin1String("analysis")) {
            saveAnalysis("analysis.xlsx");
        } else if (step == QLatin1String("analysis cancelled")) {
            m_window->saveAnalysisAction->trigger();
        } else if (words[0] == QLatin1String("import")) {
            fake.openAnswers.enqueue(path(words[1]));
            m_window->importMarksAction->trigger();
        } else if (step == QLatin1String("settings")) {
            fake.dialogAnswer = [](QDialog *) { return int(QDialog::Accepted); };
            m_window->settingsAction->trigger();
        }
    }
    QVERIFY(fake.questions.isEmpty());
    QCOMPARE(m_window->changedMarks(), changed);

    // Every path away from the workbook asks, or none does.
    m_window->closeFileAction->trigger();
    QCOMPARE(fake.questions.size(), asked ? 1 : 0);
    // No answer is queued for the question, and the workbook has to stay open then; without
    // changed marks, closing goes through and empties the records.
    QCOMPARE(m_window->records.isEmpty(), !asked);
    if (asked) {
        const FakePrompts::Question &question = fake.questions[0];
        QCOMPARE(question.parent, m_window.get());
        QCOMPARE(question.title, QStringLiteral("Unsaved marks"));
        QCOMPARE(question.answers, (QStringList{"Export marks", "Discard", "Cancel"}));
        QVERIFY2(question.text.contains(QStringLiteral("changed: %1)").arg(changed)), qPrintable(question.text));
        // As the last question changed nothing, each further way out must ask again: the count
        // goes to 2 here and to 3 on closing, which is refused.
        m_window->openAction->trigger();
        QCOMPARE(fake.questions.size(), 2);
        QVERIFY(!m_window->close());
        QCOMPARE(fake.questions.size(), 3);
        QVERIFY(m_window->isVisible());
    }
}

// The four ways away from the open workbook, and each answer to the question.
void TestMarks::answers_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("goesOn");
    QTest::addColumn<bool>("exported");

    // Five ways by five answers give 25 rows. Leaving goes on after a successful export or a
    // discard; a cancelled dialog or a failed write counts as a cancel, so that marks are not lost
    // by an export that never happened.
    for (const char *way : {"Open File", "a dropped workbook", "Close file", "Exit", "close the window"}) {
        QTest::addRow("%s, Export marks", way) << way << "export" << true << true;
        QTest::addRow("%s, Export marks, file dialog cancelled", way) << way << "export cancelled" << false << false;
        QTest::addRow("%s, Export marks, writing fails", way) << way << "export fails" << false << false;
        QTest::addRow("%s, Discard", way) << way << "discard" << true << false;
        QTest::addRow("%s, Cancel", way) << way << "cancel" << false << false;
    }
}

void TestMarks::answers()
{
    QFETCH(QString, way);
    QFETCH(QString, answer);
    QFETCH(bool, goesOn);
    QFETCH(bool, exported);

    openWorkbook(workbook("cohort.xlsx", kCohort));
    const QString other = workbook("other.xlsx", {{"ID", "1"}, {"Q1", 50}, {"Q2", 60}});
    mark(1, 3);
    mark(5, 4);
    FakePrompts &fake = m_prompts->fake;
    // Opening the cohort has already recorded one file dialog, so the check compares with this
    // count and not with 0.
    const int dialogsBefore = fake.saveQuestions.size() + fake.openQuestions.size();

    // Answers to the question are indexes into its buttons: 0 is Export marks, 1 is Discard and 2
    // is Cancel.
    if (answer == QLatin1String("export")) {
        fake.questionAnswers.enqueue(0);
        fake.saveAnswers.enqueue(path("kept.csv"));
    } else if (answer == QLatin1String("export cancelled")) {
        fake.questionAnswers.enqueue(0);
    } else if (answer == QLatin1String("export fails")) {
        fake.questionAnswers.enqueue(0);
        // The folder does not exist, so writing fails without any change of permissions and works
        // for root as well.
        fake.saveAnswers.enqueue(path("no/such/folder/kept.csv"));
    } else if (answer == QLatin1String("discard")) {
        fake.questionAnswers.enqueue(1);
    } else {
        fake.questionAnswers.enqueue(2);
    }
    // The question comes before any file dialog of the command itself.
    int dialogsAtQuestion = -1;
    // Takes the count at the moment of the question, since afterwards it could no longer be told
    // which came first. The starting value -1 would remain if no question came. The lambda refers
    // to locals of this test, so it must not be called once the test has returned.
    fake.onQuestion = [&](const FakePrompts::Question &) {
        dialogsAtQuestion = fake.saveQuestions.size() + fake.openQuestions.size();
    };

    bool closed = false;
    if (way == QLatin1String("Open File")) {
        fake.openAnswers.enqueue(other);
        m_window->openAction->trigger();
    } else if (way == QLatin1String("a dropped workbook")) {
        // The events hold just a pointer to this object, so it has to outlive both of them.
        QMimeData mimeData;
        mimeData.setUrls({QUrl::fromLocalFile(other)});
        const QPoint pos = m_window->rect().center();
        QDragEnterEvent enter(pos, Qt::CopyAction, &mimeData, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_window.get(), &enter);
        QDropEvent drop(pos, Qt::CopyAction, &mimeData, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_window.get(), &drop);
        QVERIFY(drop.isAccepted());
        // The drop opens the workbook once the drag has ended.
        QTRY_COMPARE(fake.questions.size(), 1);
    } else if (way == QLatin1String("Close file")) {
        m_window->closeFileAction->trigger();
    } else if (way == QLatin1String("Exit")) {
        m_window->exitAction->trigger();
        closed = !m_window->isVisible();
    } else {
        closed = m_window->close();
    }

    QCOMPARE(fake.questions.size(), 1);
    QCOMPARE(dialogsAtQuestion, dialogsBefore);
    QCOMPARE(QFile::exists(path("kept.csv")), exported);
    if (exported)
        QCOMPARE(readFile(path("kept.csv")), QByteArray("id,quadrant\n\"a,b\",3\nP6,4\n"));
    QCOMPARE(fake.boxes.size(), answer == QLatin1String("export fails") ? 1 : 0);

    if (way == QLatin1String("Open File")) {
        QCOMPARE(m_window->records.size(), goesOn ? 2 : 6);
        // The open dialog of the command appears only once the question lets it through: one
        // dialog from opening the cohort, and a second if it goes on. Otherwise the answer queued
        // for it stays unused.
        QCOMPARE(fake.openQuestions.size(), goesOn ? 2 : 1);
    } else if (way == QLatin1String("a dropped workbook")) {
        QCOMPARE(m_window->records.size(), goesOn ? 2 : 6);
    } else if (way == QLatin1String("Close file")) {
        QCOMPARE(m_window->records.isEmpty(), goesOn);
    } else {
        QCOMPARE(closed, goesOn);
        QCOMPARE(m_window->isVisible(), !goesOn);
        // Closing the window, unlike Close file, leaves the records in place, whatever the answer
        // was.
        QCOMPARE(m_window->records.size(), 6);
    }
    if (!goesOn) {
        // Everything as it was, the changed marks included: the next way away asks again.
        QCOMPARE(marksOf(*m_window), (QVector<qint32>{-1, 3, -1, -1, -1, 4}));
        QCOMPARE(m_window->changedMarks(), 2);
        QVERIFY(m_window->closeFileAction->isEnabled());
    }
}

void TestMarks::closingWindowAsksOnce()
{
    openWorkbook(workbook("cohort.xlsx", kCohort));
    mark(2, 1);
    // One answer, Discard, is queued for the two times the window is closed.
    m_prompts->fake.questionAnswers.enqueue(1);

    QVERIFY(m_window->close());
    // Closing again, as the application does with every window when it quits, asks no more.
    m_window->show();
    QVERIFY(m_window->close());
    QCOMPARE(m_prompts->fake.questions.size(), 1);
}

// Mark, leave with "Export marks", start again, import: the analysis workbook is the one that the
// marks gave before.
void TestMarks::marksComeBackAfterRestart()
{
    const QString cohort = workbook("cohort.xlsx", kCohort);
    openWorkbook(cohort);
    // Saved before any mark is set, as the counterexample for the last comparison.
    const QString unmarked = saveAnalysis("unmarked.xlsx");
    mark(0, 1);
    mark(1, 2);
    mark(3, 3);
    mark(4, 4);
    const QString before = saveAnalysis("before.xlsx");
    // Saving the analysis has just made the four marks the kept state, so without this further
    // mark Exit would not ask and marks.csv would not be written.
    mark(5, 1);

    m_prompts->fake.questionAnswers.enqueue(0);
    m_prompts->fake.saveAnswers.enqueue(path("marks.csv"));
    m_window->exitAction->trigger();
    QVERIFY(!m_window->isVisible());
    QCOMPARE(m_prompts->fake.questions.size(), 1);
    QCOMPARE(readFile(path("marks.csv")),
             QByteArray("id,quadrant\nP1,1\n\"a,b\",2\n\" P4 \",3\nPacient \xC5\x98,4\nP6,1\n"));

    // The new window starts with no marks, so those found after the import can come only from
    // marks.csv.
    newWindow();
    openWorkbook(cohort);
    QVERIFY(importFile(path("marks.csv")));
    QCOMPARE(marksOf(*m_window), (QVector<qint32>{1, 2, -1, 3, 4, 1}));
    // Takes back the mark that was added after before.xlsx was saved, so that both workbooks are
    // written from the same marks.
    mark(5, -1);
    const QString after = saveAnalysis("after.xlsx");

    // The workbooks compared part by part, all but the one that holds the time of writing.
    const auto sameWorkbooks = [](const QString &a, const QString &b) {
        QProcess python;
        // HBA1C_PYTHON3 has to be a string literal defined by the build. The script compares the
        // sorted names of the zip entries and then their unpacked bytes, so differences in the zip
        // container itself do not matter.
        python.start(QStringLiteral(HBA1C_PYTHON3),
                     {QStringLiteral("-c"),
                      QStringLiteral("import sys, zipfile\n"
                                     "a, b = (zipfile.ZipFile(p) for p in sys.argv[1:])\n"
                                     "names = sorted(n for n in a.namelist() if n != 'docProps/core.xml')\n"
                                     "other = sorted(n for n in b.namelist() if n != 'docProps/core.xml')\n"
                                     "print('same' if names == other and "
                                     "all(a.read(n) == b.read(n) for n in names) else 'different')\n"),
                      a, b});
        // A Python that fails to start, hangs for over 60 seconds or ends with an error gives a
        // text that is neither "same" nor "different", so both comparisons fail and show the
        // reason.
        if (!python.waitForFinished(60000) || python.exitCode() != 0)
            return QByteArray("python failed: ") + python.readAllStandardError();
        return python.readAllStandardOutput().trimmed();
    };
    QCOMPARE(sameWorkbooks(after, before), QByteArray("same"));
    // Shows that the comparison can tell workbooks apart and that marks do reach the analysis;
    // without it, the check above could pass even if marks had no effect.
    QCOMPARE(sameWorkbooks(before, unmarked), QByteArray("different"));
}

// The moc file included next is needed because a Q_OBJECT class is defined in this source file. Qt
// Test finds the private slots through it and runs each test once per row of the slot with the
// same name plus _data.
QTEST_MAIN(TestMarks)
#include "tst_marks.moc"
