/*
 * Tests that cells come back as they were written and that a save which fails, is cancelled or is
 * killed leaves the target folder as it was. A test usually writes into a temporary folder of its
 * own, through OutputDocument directly or through the two workbook writers, and then reads the
 * file back or compares folder listing, content and permissions. The program has two roles: main()
 * normally runs the tests, but with --child-save it becomes the process that
 * killedSaveLeavesExistingFile() starts and kills.
 */
#include "analysisworkbook.h"
#include "outputdocument.h"
#include "resultsworkbook.h"
#include "sheetreader.h"
#include "writerfixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

using xlsx::OutputDocument;

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so compare the result
// with content that is not empty.
QByteArray contentOf(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A short write counts as failure, so that a test does not start from a half-written file.
bool writeFile(const QString &fileName, const QByteArray &content)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// Hidden and system entries are included so that a leftover temporary file with a leading dot, a
// pipe or a dangling link shows up. Sorting by name lets the lists be compared directly.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Uses /proc, so it works on Linux. Listing the folder takes a descriptor itself, so compare two
// counts and do not read meaning into a single one.
int openDescriptors()
{
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size();
}

// The values follow from the indices, so each run writes the same data. They lie between 30.5 and
// 119.5: for k = 1 and i = 2 the sum is 7 + 26 = 33, which gives 63.5.
QVector<PatientRecord> cohort(int count)
{
    QVector<PatientRecord> records(count);
    for (int k = 0; k < count; ++k) {
        records[k].id = QStringLiteral("patient %1").arg(k);
        for (int i = 0; i < 24; ++i)
            records[k].values.append(30.0 + (k * 7 + i * 13) % 90 + 0.5);
    }
    return records;
}

// The different divisors keep the scores from moving in step. Patient 4 gets convergence 1, 2, 0
// and variability 4, 4, 4, while patient 12 gets 2, 0, -1 and 1, 12, 12.
QVector<PatientScores> cohortScores(const QVector<PatientRecord> &records)
{
    QVector<PatientScores> scores(records.size());
    for (int k = 0; k < records.size(); ++k) {
        scores[k].id = records[k].id;
        scores[k].convergence = {{double(k % 7) - 3, double(k % 5) - 2, double(k % 3) - 1}};
        scores[k].variability = {{double(k % 11), double(k % 13), double(k % 17)}};
    }
    return scores;
}

// Each coordinate is the middle of the range that cohortScores() gives, such as 5 for 0 to 10 and
// 8 for 0 to 16. A large enough cohort thus has patients on both sides of the centre and some
// exactly on it.
PatientScores cohortCentre()
{
    PatientScores centre;
    centre.convergence = {{0.0, 0.0, 0.0}};
    centre.variability = {{5.0, 6.0, 8.0}};
    return centre;
}

// Lets a data-driven test pick the writer by name; any kind other than "results" means the
// analysis workbook.
bool writeWorkbook(const QString &kind, const QString &fileName, const QVector<PatientRecord> &records, QString *error,
                   const ProgressCallback &progress)
{
    if (kind == QLatin1String("results"))
        return writeResultsWorkbook(fileName, records, cohortScores(records), error, progress);
    return writeAnalysisWorkbook(fileName, records, cohortScores(records), cohortCentre(), error, progress);
}

// Run in a child process that the test kills: writes rows until killed, or, with "close", a
// workbook large enough that packing it takes a while, announcing each phase on stdout.
int childSave(const QString &fileName, bool killDuringClose)
{
    OutputDocument document(fileName);
    document.addSheet(QStringLiteral("Data"));
    // 60,000 rows of 20 columns make 1.2 million cells to pack. In the other case the row limit is
    // so high that the kill comes long before it.
    const int rows = killDuringClose ? 60000 : std::numeric_limits<int>::max() / 2;
    // Stops as soon as a write fails, so that the child does not keep running on a failed
    // document.
    for (int row = 1; row <= rows && !document.hasFailed(); ++row) {
        for (int column = 1; column <= 20; ++column)
            document.write(row, column, row * 0.37 + column);
        // Announced after 100 full rows, so the kill is sure to hit a document that already has
        // cells.
        if (row == 100 && !killDuringClose) {
            std::fputs("writing\n", stdout);
            // Output to a pipe is buffered in blocks; without the flush the parent would wait for
            // a word still held in this process.
            std::fflush(stdout);
        }
    }
    // Printed just before save(), so a parent that kills on this word hits the save at its
    // beginning or while it runs.
    std::fputs("closing\n", stdout);
    std::fflush(stdout);
    return document.save() ? 0 : 1;
}

// Mounts a small file system for as long as the object lives. Declare it after the QTemporaryDir
// that holds the folder: destruction runs in reverse, so the unmount comes before the folder is
// removed.
struct TmpfsMount
{
    QString path;
    bool mounted = false;
    TmpfsMount(const QString &folder, const QString &size) : path(folder)
    {
        // execute() gives a negative number when the program cannot start or crashes, so only 0
        // counts as mounted.
        mounted = QProcess::execute(QStringLiteral("mount"),
                                    {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                     QStringLiteral("size=") + size, QStringLiteral("tmpfs"), folder})
                  == 0;
    }
    ~TmpfsMount()
    {
        // Without a successful mount there is nothing of ours to unmount.
        if (mounted)
            QProcess::execute(QStringLiteral("umount"), {path});
    }
};

} // namespace

// Runs through main() below instead of a Qt Test macro, because the same program must also serve
// as the child process.
class TestOutputDocument : public QObject
{
    Q_OBJECT

private:
    // Holds what useOffsetCount() needs for the whole run, apart from the folders in which the
    // tests look for leftovers.
    QTemporaryDir m_config;

private slots:
    void initTestCase()
    {
        QVERIFY(m_config.isValid());
        QVERIFY(useOffsetCount(m_config, 3));
    }

    // Each row pairs a written value with what the reader must return; the two differ where a
    // value cannot be stored or changes its type.
    void cellValues_data()
    {
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<QVariant>("expected");
        // An invalid QVariant, which the comparison takes as an empty cell.
        const QVariant empty;
        // This text and the next three look like formulas to a spreadsheet but must come back as
        // plain text.
        QTest::newRow("formula-like text") << QVariant(QStringLiteral("=1+1")) << QVariant(QStringLiteral("=1+1"));
        QTest::newRow("plus sign text") << QVariant(QStringLiteral("+420777")) << QVariant(QStringLiteral("+420777"));
        QTest::newRow("minus sign text") << QVariant(QStringLiteral("-2+3")) << QVariant(QStringLiteral("-2+3"));
        QTest::newRow("at sign text") << QVariant(QStringLiteral("@SUM(A1)")) << QVariant(QStringLiteral("@SUM(A1)"));
        QTest::newRow("markup characters")
            << QVariant(QStringLiteral("<a & \"b\">")) << QVariant(QStringLiteral("<a & \"b\">"));
        QTest::newRow("surrounding blanks kept")
            << QVariant(QStringLiteral("  P 1  ")) << QVariant(QStringLiteral("  P 1  "));
        QTest::newRow("non-ASCII text") << QVariant(QStringLiteral("Pacient č. 5 ü"))
                                        << QVariant(QStringLiteral("Pacient č. 5 ü"));
        // The letter z is no hex digit, so the escape ends after 01; a letter from a to f would
        // become part of the character code.
        QTest::newRow("control character") << QVariant(QStringLiteral("a\x01z")) << QVariant(QStringLiteral("a\x01z"));
        QTest::newRow("number-like text stays text")
            << QVariant(QStringLiteral("42")) << QVariant(QStringLiteral("42"));
        // The QVariant still has the type QString, so this goes through the text overload of
        // write().
        QTest::newRow("empty text is an empty cell") << QVariant(QString()) << empty;
        QTest::newRow("fraction") << QVariant(0.1) << QVariant(0.1);
        QTest::newRow("large double") << QVariant(1e300) << QVariant(1e300);
        // A cell cannot hold NaN or an infinity as a number, so these three rows expect it to stay
        // empty.
        QTest::newRow("NaN is an empty cell") << QVariant(std::nan("")) << empty;
        QTest::newRow("infinity is an empty cell") << QVariant(std::numeric_limits<double>::infinity()) << empty;
        QTest::newRow("minus infinity is an empty cell") << QVariant(-std::numeric_limits<double>::infinity()) << empty;
        // Integers come back as double, since a cell has a single kind of number.
        QTest::newRow("signed integer") << QVariant(qint32(-1)) << QVariant(-1.0);
        // 2 to the power of 40 does not fit into 32 bits but is exact in a double, so a truncated
        // value would be noticed.
        QTest::newRow("unsigned 64-bit integer") << QVariant(quint64(1) << 40) << QVariant(double(quint64(1) << 40));
    }

    void cellValues()
    {
        QFETCH(QVariant, written);
        QFETCH(QVariant, expected);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("cells.xlsx"));
        {
            // The inner block destroys the document before the reader opens the file.
            OutputDocument document(file);
            QVERIFY(document.addSheet(QStringLiteral("Cells")));
            // Chooses the overload of write() by the type stored in the QVariant. Converting
            // everything to one type would leave the integer overloads untested.
            switch (written.userType()) {
            case QMetaType::QString:
                QVERIFY(document.write(2, 3, written.toString()));
                break;
            case QMetaType::Int:
                QVERIFY(document.write(2, 3, qint32(written.toInt())));
                break;
            case QMetaType::ULongLong:
                QVERIFY(document.write(2, 3, quint64(written.toULongLong())));
                break;
            default:
                QVERIFY(document.write(2, 3, written.toDouble()));
            }
            // A cell in the next row shows that the tested cell, even when left empty, does not
            // spoil what follows.
            QVERIFY(document.write(3, 1, QStringLiteral("next row")));
            QVERIFY2(document.save(), qPrintable(document.errorString()));
        }
        SheetReader reader(file, QStringLiteral("Cells"));
        QVERIFY2(reader.isLoaded(), qPrintable(reader.errorString()));
        QString why;
        QVERIFY2(sameCell(reader.read(2, 3), expected, &why), qPrintable(why));
        QCOMPARE(reader.read(3, 1).toString(), QStringLiteral("next row"));
    }

    // Rows must be written from top to bottom. Several cells in row 5 are fine, but going back to
    // row 3 fails, and the failure is final for the document.
    void writingAboveAWrittenRowFails()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("order.xlsx"));
        OutputDocument document(file);
        QVERIFY(document.addSheet(QStringLiteral("Sheet")));
        QVERIFY(document.write(5, 1, 1.0));
        QVERIFY(document.write(5, 9, 2.0));
        QVERIFY(!document.write(3, 1, 3.0));
        QVERIFY(document.hasFailed());
        // Row 3, column 1 is cell A3, and the message has to name it.
        QVERIFY2(document.errorString().contains(QLatin1String("A3")), qPrintable(document.errorString()));
        // Row 6 would be in order, so this refusal comes from the earlier failure alone.
        QVERIFY(!document.write(6, 1, 4.0));
        QVERIFY(!document.save());
        QVERIFY(!QFile::exists(file));
        // The document still exists at this point, so its temporary files must already be out of
        // the folder, not just after its destructor.
        QCOMPARE(entriesOf(dir.path()), QStringList());
    }

    void refusedRequests_data()
    {
        // The number selects a case in the switch of refusedRequests(), and the reason is a piece
        // of text that the error must contain.
        QTest::addColumn<int>("request");
        QTest::addColumn<QString>("reason");
        QTest::newRow("cell before any sheet") << 0 << QStringLiteral("before any sheet");
        QTest::newRow("row 0") << 1 << QStringLiteral("outside");
        QTest::newRow("column past the last") << 2 << QStringLiteral("outside");
        QTest::newRow("sheet name with a slash") << 3 << QStringLiteral("a/b");
        QTest::newRow("same sheet name twice") << 4 << QStringLiteral("Twice");
        QTest::newRow("inverted series range") << 5 << QStringLiteral("at least one cell");
        QTest::newRow("series of another document") << 6 << QStringLiteral("not part of the workbook");
        QTest::newRow("series past the most a chart holds") << 7 << QStringLiteral("255");
    }

    void refusedRequests()
    {
        QFETCH(int, request);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("refused.xlsx"));
        OutputDocument document(file);
        // Has a sheet of the same name, so case 6 offers a sheet that differs from the right one
        // only in the document it belongs to.
        OutputDocument other(dir.filePath(QStringLiteral("other.xlsx")));
        other.addSheet(QStringLiteral("Data"));
        // Case 0 needs a document that has no sheet yet.
        if (request != 0)
            QVERIFY(document.addSheet(QStringLiteral("Data")));
        xlsx::Chart *chart = nullptr;
        // The chart cases get one written cell and a chart first, and these steps must succeed so
        // that the refusal comes from the request itself.
        if (request >= 5) {
            QVERIFY(document.write(1, 2, 1.0));
            chart = document.insertChart(2, 2, QSize(400, 300));
            QVERIFY(chart);
        }
        const xlsx::Sheet *data = document.sheet(QStringLiteral("Data"));
        // Starts as true, so a request number without a case in the switch fails the test.
        bool accepted = true;
        switch (request) {
        case 0:
            accepted = document.write(1, 1, 1.0);
            break;
        case 1:
            accepted = document.write(0, 1, QStringLiteral("x"));
            break;
        case 2:
            accepted = document.write(1, OutputDocument::kMaxColumns + 1, 1.0);
            break;
        case 3:
            accepted = document.addSheet(QStringLiteral("a/b"));
            break;
        case 4:
            QVERIFY(document.addSheet(QStringLiteral("Twice")));
            accepted = document.addSheet(QStringLiteral("Twice"));
            break;
        case 5:
            accepted = chart->addSeries({2, 2, 2, 1}, data, {1, 2, 1, 1});
            break;
        case 6:
            accepted = chart->addSeries({1, 2, 1, 2}, other.sheet(QStringLiteral("Data")), {1, 2, 1, 2});
            break;
        case 7:
            // Fills the chart exactly to its limit, and each of these series must be accepted; the
            // one after them is the first to be refused.
            for (int k = 0; k < xlsx::Chart::kMaxSeries; ++k)
                QVERIFY(chart->addSeries({1, 2, 1, 2}, data, {1, 2, 1, 2}));
            accepted = chart->addSeries({1, 2, 1, 2}, data, {1, 2, 1, 2});
            break;
        }
        QVERIFY(!accepted);
        QVERIFY(document.hasFailed());
        QVERIFY2(document.errorString().contains(reason), qPrintable(document.errorString()));
        // The message must name the file of this document, also in case 6, where a second document
        // is involved.
        QVERIFY2(document.errorString().contains(QLatin1String("refused.xlsx")), qPrintable(document.errorString()));
        QVERIFY(!document.save());
        QVERIFY(!QFile::exists(file));
    }

    // A chart that never got a series must not make the save fail or the sheet unreadable.
    void chartWithoutSeriesIsLeftOut()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("nochart.xlsx"));
        OutputDocument document(file);
        QVERIFY(document.addSheet(QStringLiteral("Graph")));
        QVERIFY(document.insertChart(2, 2, QSize(1400, 500)));
        QVERIFY2(document.save(), qPrintable(document.errorString()));
        SheetReader reader(file, QStringLiteral("Graph"));
        QVERIFY2(reader.isLoaded(), qPrintable(reader.errorString()));
    }

    // Destroys a document with three started sheets without saving it. Afterwards the process must
    // hold as many descriptors as before and the folder must be empty.
    void abandonedDocumentReleasesItsFiles()
    {
        QTemporaryDir dir;
        // Counted before the document exists, so whatever it opens and does not close shows as a
        // difference.
        const int before = openDescriptors();
        {
            OutputDocument document(dir.filePath(QStringLiteral("abandoned.xlsx")));
            for (int sheet = 0; sheet < 3; ++sheet) {
                QVERIFY(document.addSheet(QStringLiteral("S%1").arg(sheet)));
                for (int row = 1; row <= 100; ++row)
                    QVERIFY(document.write(row, 1, double(row)));
            }
        }
        QCOMPARE(openDescriptors(), before);
        QCOMPARE(entriesOf(dir.path()), QStringList());
    }

    // An empty name makes the document fail in its constructor, before the first call. The two
    // workbook writers must report it as well, through their return value and the error text.
    void emptyFileNameIsRefused()
    {
        OutputDocument document{QString()};
        QVERIFY(document.hasFailed());
        QVERIFY(!document.addSheet(QStringLiteral("Data")));
        QVERIFY(!document.save());
        QVERIFY(!document.errorString().isEmpty());
        QString error;
        QVERIFY(!writeResultsWorkbook(QString(), resultsRecords(), resultsScores(), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!writeAnalysisWorkbook(QString(), analysisRecords(), analysisScores(), analysisCentre(), &error));
        QVERIFY(!error.isEmpty());
    }

    void replacingKeepsPermissionsAndLinks()
    {
        QTemporaryDir dir;
        const QString real = dir.filePath(QStringLiteral("real.xlsx"));
        const QString link = dir.filePath(QStringLiteral("link.xlsx"));
        QVERIFY(writeFile(real, "old"));
        // Mode 0640 differs from the 0644 that a new file gets under the umask used below, so a
        // mode that was not carried over would show.
        QVERIFY(::chmod(QFile::encodeName(real).constData(), 0640) == 0);
        QVERIFY(QFile::link(real, link));
        QString error;
        QVERIFY2(writeResultsWorkbook(link, resultsRecords(), resultsScores(), &error), qPrintable(error));
        // Saving through a link must replace the content of the file it points to and leave the
        // link itself in place.
        QVERIFY(QFileInfo(link).isSymLink());
        // A zip archive, and so an xlsx file, starts with the letters PK.
        QVERIFY(contentOf(real).startsWith("PK"));
        struct stat info;
        QVERIFY(::stat(QFile::encodeName(real).constData(), &info) == 0);
        // The mask strips the file type from st_mode and leaves the permission bits.
        QCOMPARE(int(info.st_mode & 07777), 0640);
        QCOMPARE(entriesOf(dir.path()), QStringList({QStringLiteral("link.xlsx"), QStringLiteral("real.xlsx")}));

        // Fixes the umask so that the expected mode does not depend on the user's settings: 0666
        // without 022 is 0644. It is put back before the next check, because a failing QVERIFY
        // leaves the function at once.
        const mode_t mask = ::umask(022);
        const QString fresh = dir.filePath(QStringLiteral("fresh.xlsx"));
        const bool written =
            writeAnalysisWorkbook(fresh, analysisRecords(), analysisScores(), analysisCentre(), &error);
        ::umask(mask);
        QVERIFY2(written, qPrintable(error));
        QVERIFY(::stat(QFile::encodeName(fresh).constData(), &info) == 0);
        QCOMPARE(int(info.st_mode & 07777), 0644);
    }

    void failedSaveLeavesExistingFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("fault");
        // Two kinds of workbook times five faults make ten rows.
        for (const char *kind : {"results", "analysis"}) {
            for (const char *fault :
                 {"missing folder", "target is a folder", "target is a pipe", "read-only folder", "read-only file"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(kind), QLatin1String(fault))))
                    << QString::fromLatin1(kind) << QString::fromLatin1(fault);
        }
    }

    void failedSaveLeavesExistingFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, fault);
        QTemporaryDir dir;
        const bool root = ::geteuid() == 0;
        // A folder inside the temporary one, so that its permissions can be changed without
        // locking the temporary folder itself.
        const QString folder = dir.filePath(QStringLiteral("folder"));
        QVERIFY(QDir().mkpath(folder));
        QString target = folder + QStringLiteral("/patients.xlsx");
        const QByteArray old("an earlier workbook the user keeps");
        if (fault == QLatin1String("missing folder")) {
            target = dir.filePath(QStringLiteral("missing/patients.xlsx"));
        } else if (fault == QLatin1String("target is a folder")) {
            QVERIFY(QDir().mkpath(target));
        } else if (fault == QLatin1String("target is a pipe")) {
            // Stands for /dev/null and other special files: a rename would replace them.
            QVERIFY(::mkfifo(QFile::encodeName(target).constData(), 0644) == 0);
        } else {
            // Permission bits do not stop root, so the two read-only cases need an ordinary user.
            if (root)
                QSKIP("root may write anywhere, so a read-only file or folder cannot make the save fail");
            QVERIFY(writeFile(target, old));
            // The two cases differ: in a read-only folder no new file can be created, while a
            // read-only file could still be replaced by a rename, which needs rights on the folder
            // alone. The save must fail in both.
            const QString locked = fault == QLatin1String("read-only folder") ? folder : target;
            QVERIFY(
                ::chmod(QFile::encodeName(locked).constData(), fault == QLatin1String("read-only folder") ? 0555 : 0444)
                == 0);
        }
        // Taken after the fault is set up, so the folder or pipe standing at the target is part of
        // the expected listing.
        const QStringList before = entriesOf(folder);
        QString error;
        // The chmod that follows comes before the checks, so the temporary folder can be removed
        // even when one of them fails. The listing below also needs the folder to be readable.
        const bool saved = writeWorkbook(kind, target, cohort(20), &error, {});
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        QVERIFY(!saved);
        QVERIFY2(error.contains(QFileInfo(target).fileName()), qPrintable(error));
        QCOMPARE(entriesOf(folder), before);
        // A missing folder must be reported, not created on the way.
        if (fault == QLatin1String("missing folder"))
            QVERIFY(!QFileInfo::exists(QFileInfo(target).path()));
        else if (fault == QLatin1String("target is a pipe")) {
            struct stat info;
            QVERIFY(::stat(QFile::encodeName(target).constData(), &info) == 0);
            // A save that renamed a new file over the target would have left a regular file in
            // place of the pipe.
            QVERIFY(S_ISFIFO(info.st_mode));
        }
        else if (QFileInfo(target).isFile())
            QCOMPARE(contentOf(target), old);
    }

    void cancelledSaveLeavesNothing_data()
    {
        QTest::addColumn<QString>("kind");
        // The percentage from which the callback asks to stop: 0 cancels at the first call, 30
        // lets the work begin first.
        QTest::addColumn<int>("stopAt");
        QTest::addColumn<bool>("existing");
        for (const char *kind : {"results", "analysis"}) {
            const QString k = QString::fromLatin1(kind);
            QTest::newRow(qPrintable(k + QStringLiteral(", at the start, new file"))) << k << 0 << false;
            QTest::newRow(qPrintable(k + QStringLiteral(", while writing cells, new file"))) << k << 30 << false;
            QTest::newRow(qPrintable(k + QStringLiteral(", while writing cells, existing file"))) << k << 30 << true;
        }
    }

    void cancelledSaveLeavesNothing()
    {
        QFETCH(QString, kind);
        QFETCH(int, stopAt);
        QFETCH(bool, existing);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("cancel.xlsx"));
        const QByteArray old("kept");
        if (existing)
            QVERIFY(writeFile(target, old));
        int calls = 0;
        QString error;
        // Returning false cancels. With stopAt = 30 the calls up to 29 return true, and the first
        // at 30 or above returns false.
        const bool saved = writeWorkbook(kind, target, cohort(400), &error, [&](int percent) {
            ++calls;
            return percent < stopAt;
        });
        QVERIFY(!saved);
        // Shows that the callback was really asked, so the failed save can be put down to the
        // cancellation.
        QVERIFY(calls > 0);
        QVERIFY2(error.contains(QLatin1String("cancelled")), qPrintable(error));
        QVERIFY2(error.contains(QLatin1String("cancel.xlsx")), qPrintable(error));
        // With an existing file it must be the only entry; without one the folder must stay empty.
        QCOMPARE(entriesOf(dir.path()), existing ? QStringList(QStringLiteral("cancel.xlsx")) : QStringList());
        if (existing)
            QCOMPARE(contentOf(target), old);
    }

    void progressRunsUpTo100_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("results") << QStringLiteral("results");
        QTest::newRow("analysis") << QStringLiteral("analysis");
    }

    void progressRunsUpTo100()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QVector<int> seen;
        QString error;
        QVERIFY2(writeWorkbook(kind, dir.filePath(QStringLiteral("p.xlsx")), cohort(300), &error,
                               [&](int percent) {
                                   seen.append(percent);
                                   return true;
                               }),
                 qPrintable(error));
        // More than ten calls, so that a jump straight from 0 to 100 does not pass as progress.
        QVERIFY(seen.size() > 10);
        QCOMPARE(seen.first(), 0);
        QCOMPARE(seen.last(), 100);
        // The percentage may repeat but must never go back.
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
    }

    void fullDiskLeavesExistingFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("results") << QStringLiteral("results");
        QTest::newRow("analysis") << QStringLiteral("analysis");
    }

    // Needs root for the mount, whereas the read-only cases of failedSaveLeavesExistingFile() need
    // an ordinary user, so no single run covers both.
    void fullDiskLeavesExistingFile()
    {
        QFETCH(QString, kind);
        if (::geteuid() != 0)
            QSKIP("mounting a small file system for the full disk needs root");
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("small"));
        QVERIFY(QDir().mkpath(folder));
        // 128 KiB hold the old file of 4,096 bytes with room to spare, but not the new workbook of
        // 3,000 patients next to it.
        TmpfsMount mount(folder, QStringLiteral("128k"));
        if (!mount.mounted)
            QSKIP("this machine does not allow mounting a tmpfs");
        const QString target = folder + QStringLiteral("/patients.xlsx");
        const QByteArray old(4096, 'x');
        QVERIFY(writeFile(target, old));
        QString error;
        QVERIFY(!writeWorkbook(kind, target, cohort(3000), &error, {}));
        QVERIFY2(error.contains(QLatin1String("patients.xlsx")), qPrintable(error));
        QCOMPARE(contentOf(target), old);
        // What was written before the space ran out must be gone too, or the small disk would stay
        // full.
        QCOMPARE(entriesOf(folder), QStringList(QStringLiteral("patients.xlsx")));
    }

    void killedSaveLeavesExistingFile_data()
    {
        QTest::addColumn<bool>("duringClose");
        QTest::newRow("killed while writing cells") << false;
        QTest::newRow("killed while packing the file") << true;
    }

    // Checks what is left when the saving process dies without any chance to clean up. The child
    // is this same program, started with --child-save.
    void killedSaveLeavesExistingFile()
    {
        QFETCH(bool, duringClose);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("patients.xlsx"));
        const QByteArray old("the workbook from yesterday");
        QVERIFY(writeFile(target, old));
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--child-save"), target, duringClose ? QStringLiteral("close") : QString()});
        QVERIFY(child.waitForStarted());
        // The word that childSave() prints when it reaches the phase in which it is to be killed.
        const QByteArray phase = duringClose ? "closing" : "writing";
        QByteArray output;
        // Waits for the word instead of a fixed time, so slow machines do not upset the test. The
        // loop also ends when the child stops, and the checks below then report it.
        while (!output.contains(phase) && child.state() == QProcess::Running) {
            child.waitForReadyRead(1000);
            output += child.readAllStandardOutput();
        }
        QVERIFY2(output.contains(phase), output.constData());
        // A child that had already finished would have replaced the file, and the kill would prove
        // nothing.
        QVERIFY2(child.state() == QProcess::Running, "the child finished before it could be killed");
        // On Unix this sends SIGKILL, which a process cannot catch, so no destructor of the child
        // runs.
        child.kill();
        QVERIFY(child.waitForFinished());
        // CrashExit confirms that the child died from the signal and did not end by itself.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(contentOf(target), old);
        // Since the child could not clean up, this holds only if the unfinished output never had a
        // visible name in the folder.
        QCOMPARE(entriesOf(dir.path()), QStringList(QStringLiteral("patients.xlsx")));
    }
};

int main(int argc, char **argv)
{
    // Decided before Qt Test sees the arguments, because it would reject --child-save as an
    // unknown option. The target path follows in argv[2].
    if (argc >= 3 && qstrcmp(argv[1], "--child-save") == 0) {
        QCoreApplication app(argc, argv);
        // Any third argument other than "close", the empty one included, means writing rows until
        // killed.
        return childSave(QString::fromLocal8Bit(argv[2]), argc >= 4 && qstrcmp(argv[3], "close") == 0);
    }
    QCoreApplication app(argc, argv);
    TestOutputDocument test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_outputdocument.moc"
