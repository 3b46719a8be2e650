// Faults while saving, for the batch command and for the program: the target's folder missing,
// a read-only target, a read-only folder, a full disk, and the process killed in the middle of
// a save. Each time the file that was there before must be there byte for byte, nothing else may
// be left in the folder, and the reason must reach the user. Also a config.ini that cannot be
// written: the program goes on with the settings in memory.
//
// File permissions do not stop root, so when the tests run as root the permission cases run the
// saving process as the user nobody (setpriv); the full disk is a small tmpfs mounted for the
// test, which needs root.

#include "cohortfile.h"
#include "recordingprompts.h"

#include "cconfig.h"
#include "mainwindow.h"
#include "variability.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

bool isRoot() { return ::geteuid() == 0; }

// The command that runs a program as a user whom file permissions stop; empty when this
// process is such a user already. whyNot says why there is none.
QStringList unprivilegedPrefix(QString *whyNot)
{
    if (!isRoot())
        return {};
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty()) {
        *whyNot = QStringLiteral("running as root, and setpriv is not there to run the save as nobody");
        return {};
    }
    const QStringList prefix{setpriv, QStringLiteral("--reuid=%1").arg(kNobody), QStringLiteral("--regid=%1").arg(kNobody),
                             QStringLiteral("--clear-groups"), QStringLiteral("--")};
    if (QProcess::execute(prefix.first(), prefix.mid(1) + QStringList{QStringLiteral("/bin/true")}) != 0) {
        *whyNot = QStringLiteral("running as root, and this machine does not let setpriv switch to nobody");
        return {};
    }
    return prefix;
}

// Gives a file or folder to the user that unprivilegedPrefix() runs as.
bool giveAway(const QString &path, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    if (isRoot() && ::chown(name.constData(), kNobody, kNobody) != 0)
        return false;
    return ::chmod(name.constData(), mode) == 0;
}

struct TmpfsMount
{
    QString path;
    bool mounted = false;
    TmpfsMount(const QString &folder, const QString &size) : path(folder)
    {
        mounted = isRoot()
            && QProcess::execute(QStringLiteral("mount"),
                                 {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                  QStringLiteral("size=%1,mode=0755").arg(size), QStringLiteral("hba1c-test"), folder})
                == 0;
    }
    ~TmpfsMount()
    {
        if (mounted)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), path});
    }
};

struct Run
{
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QByteArray out;
    QByteArray err;
};

Run run(const QStringList &prefix, const QString &program, const QStringList &arguments, const QString &workingDir)
{
    QProcess process;
    process.setWorkingDirectory(workingDir);
    const QStringList command = prefix + QStringList{program} + arguments;
    process.start(command.first(), command.mid(1));
    Run result;
    if (!process.waitForStarted() || !process.waitForFinished(300000)) {
        process.kill();
        process.waitForFinished();
        result.err = "the process did not start or did not finish";
        return result;
    }
    result.exitCode = process.exitCode();
    result.status = process.exitStatus();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

enum class Fault { MissingFolder, ReadOnlyTarget, ReadOnlyFolder, DiskFull };

// A folder laid out for one fault: the target (with an earlier save in it, except when its
// folder is missing), and the prefix that runs the saving process.
struct Scene
{
    QTemporaryDir root;
    QString input;      // a cohort large enough to overflow the full disk
    QString smallInput; // what the earlier save was made from
    QString folder;
    QString target;
    QStringList prefix;
    std::unique_ptr<TmpfsMount> mount;
    QString skip;

    Scene(Fault fault, const QString &targetName)
    {
        if (!root.isValid() || ::chmod(QFile::encodeName(root.path()).constData(), 0755) != 0) {
            skip = QStringLiteral("no temporary folder");
            return;
        }
        input = root.filePath(QStringLiteral("cohort.xlsx"));
        smallInput = root.filePath(QStringLiteral("small.xlsx"));
        folder = root.filePath(fault == Fault::MissingFolder ? QStringLiteral("gone") : QStringLiteral("out"));
        target = folder + QLatin1Char('/') + targetName;
        faults::writeCohort(input, fault == Fault::DiskFull ? 10000 : 300, 24);
        faults::writeCohort(smallInput, 3, 5);
        if (fault == Fault::MissingFolder)
            return;
        QDir().mkpath(folder);
        if (fault == Fault::DiskFull) {
            mount = std::make_unique<TmpfsMount>(folder, QStringLiteral("256k"));
            if (!mount->mounted)
                skip = isRoot() ? QStringLiteral("this machine does not allow mounting a tmpfs")
                                : QStringLiteral("mounting a small file system for the full disk needs root");
        }
        if (fault == Fault::ReadOnlyTarget || fault == Fault::ReadOnlyFolder) {
            prefix = unprivilegedPrefix(&skip);
            if (!giveAway(folder, 0755))
                skip = QStringLiteral("cannot hand the folder to nobody");
        }
    }

    // A read-only folder would keep the temporary folder from being removed.
    ~Scene()
    {
        if (!folder.isEmpty())
            ::chmod(QFile::encodeName(folder).constData(), 0755);
    }

    // Permissions go on only after the earlier save is in place.
    bool applyFault(Fault fault)
    {
        if (fault == Fault::ReadOnlyTarget)
            return giveAway(target, 0444);
        if (fault == Fault::ReadOnlyFolder)
            return giveAway(target, 0644) && giveAway(folder, 0555);
        return true;
    }
};

QString optionOf(const QString &kind)
{
    return QStringLiteral("--") + kind;
}

QString targetNameOf(const QString &kind)
{
    return kind == QLatin1String("csv") ? QStringLiteral("scores.csv") : kind + QStringLiteral(".xlsx");
}

void addFaultRows(bool withCsv)
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    struct Row
    {
        const char *name;
        Fault fault;
        const char *kind;
        const char *reason;
    };
    const Row rows[] = {
        {"CSV, folder missing", Fault::MissingFolder, "csv", "No such file or directory"},
        {"CSV, read-only target", Fault::ReadOnlyTarget, "csv", "is not writable"},
        {"CSV, read-only folder", Fault::ReadOnlyFolder, "csv", "Permission denied"},
        {"CSV, disk full", Fault::DiskFull, "csv", "No space left on device"},
        {"results, folder missing", Fault::MissingFolder, "results", "does not exist"},
        {"results, read-only target", Fault::ReadOnlyTarget, "results", "the file is read-only"},
        {"results, read-only folder", Fault::ReadOnlyFolder, "results", "no permission to write in the folder"},
        {"results, disk full", Fault::DiskFull, "results", "No space left on device"},
        {"analysis, folder missing", Fault::MissingFolder, "analysis", "does not exist"},
        {"analysis, read-only target", Fault::ReadOnlyTarget, "analysis", "the file is read-only"},
        {"analysis, read-only folder", Fault::ReadOnlyFolder, "analysis", "no permission to write in the folder"},
        {"analysis, disk full", Fault::DiskFull, "analysis", "No space left on device"},
    };
    for (const Row &row : rows) {
        if (withCsv || qstrcmp(row.kind, "csv") != 0)
            QTest::newRow(row.name) << int(row.fault) << QString::fromLatin1(row.kind) << QString::fromLatin1(row.reason);
    }
}

// --child-save KIND INPUT TARGET: the program opens INPUT and saves the results (KIND
// "results") or the analysis workbook to TARGET; every box it shows goes to standard output.
int childSave(const QString &kind, const QString &input, const QString &target)
{
    RecordingPrompts prompts;
    Prompts::install(&prompts);
    CConfig::setWritable(false);
    {
        MainWindow window;
        prompts.openAnswers.enqueue(input);
        window.open();
        if (window.records.isEmpty()) {
            std::fprintf(stderr, "the input did not open: %s\n", qPrintable(prompts.boxes.join(QLatin1Char('\n'))));
            return 2;
        }
        prompts.boxes.clear();
        prompts.saveAnswers.enqueue(target);
        if (kind == QLatin1String("results"))
            window.save();
        else
            window.savePrepareAnova();
    }
    Prompts::install(nullptr);
    std::fputs(qPrintable(prompts.boxes.join(QLatin1Char('\n')) + QLatin1Char('\n')), stdout);
    return 0;
}

// --child-config INPUT: the program starts in the working directory, whose config.ini cannot be
// written; then the settings change as the settings dialog changes them, and INPUT is opened.
// Prints the boxes shown, the settings read back and whether the scores used the new offset.
int childConfig(const QString &input)
{
    RecordingPrompts prompts;
    Prompts::install(&prompts);
    {
        MainWindow window;
        CConfig *config = CConfig::instance();
        std::printf("status %d\n", config->status());
        std::printf("loaded %llu %llu %llu %llu %llu\n", qulonglong(config->convergenceMethod()),
                    qulonglong(config->varianceMethod()), qulonglong(config->useMedian()),
                    qulonglong(config->offsetCount()), qulonglong(config->showInfo()));
        config->saveValues(2, 1, 0, 5, 0);
        std::printf("changed %llu %llu %llu %llu %llu\n", qulonglong(config->convergenceMethod()),
                    qulonglong(config->varianceMethod()), qulonglong(config->useMedian()),
                    qulonglong(config->offsetCount()), qulonglong(config->showInfo()));
        prompts.openAnswers.enqueue(input);
        window.open();
        bool offsetUsed = !window.records.isEmpty();
        for (int i = 0; i < window.records.size(); ++i) {
            const double expected = differenceStandardDeviation(window.records[i].values, 5);
            const double got = window.scores[i].variability[1];
            offsetUsed = offsetUsed && (got == expected || (std::isnan(got) && std::isnan(expected)));
        }
        std::printf("patients %d offset used %s\n", int(window.records.size()), offsetUsed ? "yes" : "no");
    }
    Prompts::install(nullptr);
    for (const QString &box : prompts.boxes)
        std::printf("box %s\n", qPrintable(box));
    return 0;
}

} // namespace

class TestSaveFaults : public QObject
{
    Q_OBJECT

private slots:
    void batchKeepsTheOldFile_data() { addFaultRows(true); }

    void batchKeepsTheOldFile()
    {
        QFETCH(int, fault);
        QFETCH(QString, kind);
        QFETCH(QString, reason);

        Scene scene(Fault(fault), targetNameOf(kind));
        if (!scene.skip.isEmpty())
            QSKIP(qPrintable(scene.skip));
        if (Fault(fault) != Fault::MissingFolder) {
            const Run earlier = run({}, QStringLiteral(HBA1C_BATCH_EXE), {optionOf(kind), scene.target, scene.smallInput},
                                    scene.root.path());
            QVERIFY2(earlier.exitCode == 0, earlier.err.constData());
            QVERIFY(scene.applyFault(Fault(fault)));
        }
        const QByteArray before = contentOf(scene.target);
        const QStringList entries = entriesOf(scene.folder);

        const Run failed = run(scene.prefix, QStringLiteral(HBA1C_BATCH_EXE), {optionOf(kind), scene.target, scene.input},
                               scene.root.path());
        QVERIFY2(failed.status == QProcess::NormalExit, failed.err.constData());
        QVERIFY2(failed.exitCode == 3, failed.err.constData());
        // libxlsxwriter prints lines of its own before ours when the disk is full.
        const QString err = QString::fromLocal8Bit(failed.err).trimmed().split(QLatin1Char('\n')).last();
        QVERIFY2(err.startsWith(QLatin1String("hba1c-batch: cannot write the ")) && err.contains(scene.target)
                     && err.contains(reason),
                 failed.err.constData());
        QCOMPARE(contentOf(scene.target), before);
        QCOMPARE(entriesOf(scene.folder), entries);
    }

    void programKeepsTheOldFile_data() { addFaultRows(false); }

    void programKeepsTheOldFile()
    {
        QFETCH(int, fault);
        QFETCH(QString, kind);
        QFETCH(QString, reason);

        Scene scene(Fault(fault), targetNameOf(kind));
        if (!scene.skip.isEmpty())
            QSKIP(qPrintable(scene.skip));
        const QString self = QCoreApplication::applicationFilePath();
        if (Fault(fault) != Fault::MissingFolder) {
            const Run earlier = run({}, self, {QStringLiteral("--child-save"), kind, scene.smallInput, scene.target},
                                    scene.root.path());
            QVERIFY2(earlier.exitCode == 0 && earlier.out.trimmed().isEmpty(), earlier.out + earlier.err);
            QVERIFY(scene.applyFault(Fault(fault)));
        }
        const QByteArray before = contentOf(scene.target);
        const QStringList entries = entriesOf(scene.folder);

        const Run failed = run(scene.prefix, self, {QStringLiteral("--child-save"), kind, scene.input, scene.target},
                               scene.root.path());
        QVERIFY2(failed.status == QProcess::NormalExit && failed.exitCode == 0, failed.err.constData());
        // One box, naming the file and the reason.
        const QString boxes = QString::fromLocal8Bit(failed.out).trimmed();
        QVERIFY2(!boxes.contains(QLatin1Char('\n')) && boxes.contains(scene.target) && boxes.contains(reason),
                 failed.out.constData());
        QCOMPARE(contentOf(scene.target), before);
        QCOMPARE(entriesOf(scene.folder), entries);
    }

    void killedSave_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("phase");
        QTest::newRow("analysis, killed while writing its cells") << "analysis" << "cells";
        QTest::newRow("analysis, killed while packing the file") << "analysis" << "packing";
        QTest::newRow("results, killed while packing the file") << "results" << "packing";
        QTest::newRow("CSV, killed while writing") << "csv" << "writing";
    }

    // The batch command is killed with SIGKILL once it has started writing the target: the
    // earlier file must stay as it was, and nothing else may be left. The workbook writers and
    // QSaveFile (the CSV) write into an unnamed temporary file (O_TMPFILE) that vanishes with the
    // process; where the file system lacks it, a named one would stay behind.
    void killedSave()
    {
        QFETCH(QString, kind);
        QFETCH(QString, phase);

        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString input = root.filePath(QStringLiteral("cohort.xlsx"));
        const QString small = root.filePath(QStringLiteral("small.xlsx"));
        // Large enough that the write is still going 200 ms after the cells began: the data
        // analysis workbook of 10,000 patients takes less than that on a few idle cores.
        const bool large = kind == QLatin1String("csv") || phase == QLatin1String("cells");
        QVERIFY(faults::writeCohort(input, large ? 200000 : 10000, 24));
        QVERIFY(faults::writeCohort(small, 3, 5));
        const QString folder = root.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(folder));
        const QString target = folder + QLatin1Char('/') + targetNameOf(kind);
        const Run earlier = run({}, QStringLiteral(HBA1C_BATCH_EXE), {optionOf(kind), target, small}, root.path());
        QVERIFY2(earlier.exitCode == 0, earlier.err.constData());
        const QByteArray before = contentOf(target);

        QProcess child;
        child.setWorkingDirectory(root.path());
        child.start(QStringLiteral(HBA1C_BATCH_EXE), {optionOf(kind), target, input});
        QVERIFY(child.waitForStarted());
        const QString fds = QStringLiteral("/proc/%1/fd").arg(child.processId());
        // Waits for the phase: a file that the child holds open in the target's folder (an
        // unnamed temporary file shows as "folder/#inode (deleted)"), empty while the cells are
        // written, growing while the workbook is packed or the CSV written.
        bool reached = false;
        QElapsedTimer timer;
        timer.start();
        while (!reached && timer.elapsed() < 240000 && !child.waitForFinished(1)) {
            for (const QString &fd : QDir(fds).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
                const QString link = QFile::symLinkTarget(fds + QLatin1Char('/') + fd);
                if (!link.startsWith(folder + QLatin1Char('/')))
                    continue;
                struct stat info;
                if (::stat(QFile::encodeName(fds + QLatin1Char('/') + fd).constData(), &info) != 0)
                    continue;
                reached = phase == QLatin1String("cells") ? true : info.st_size > 0;
            }
        }
        if (reached && phase == QLatin1String("cells"))
            QThread::msleep(200);
        QVERIFY2(reached, "the child finished, or never reached the phase, before it could be killed");
        QVERIFY2(child.state() == QProcess::Running, "the child finished before it could be killed");
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        QCOMPARE(contentOf(target), before);
        QCOMPARE(entriesOf(folder), QStringList{targetNameOf(kind)});
    }

    void unwritableConfig_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<QString>("box");
        QTest::newRow("config.ini read-only") << QByteArray("[Method]\nConvergence = 1\nVariance = 2\n\n\n[Result]\nMedian = 1\n\n\n"
                                                           "[Variable]\nSkip = 4\n\n\n[Info]\nShow = 1\n")
                                              << "loaded 1 2 1 4 1" << QString();
        QTest::newRow("config.ini to repair, read-only")
            << QByteArray("[Method]\nConvergence = 7\n") << "loaded 0 0 0 0 0" << QString();
        QTest::newRow("no config.ini, read-only folder") << QByteArray() << "loaded 0 0 1 3 1" << "box Wrong Config: ";
    }

    void unwritableConfig()
    {
        QFETCH(QByteArray, config);
        QFETCH(QString, loaded);
        QFETCH(QString, box);

        QString skip;
        const QStringList prefix = unprivilegedPrefix(&skip);
        if (!skip.isEmpty())
            QSKIP(qPrintable(skip));
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QVERIFY(::chmod(QFile::encodeName(root.path()).constData(), 0755) == 0);
        const QString input = root.filePath(QStringLiteral("cohort.xlsx"));
        QVERIFY(faults::writeCohort(input, 20, 12));
        const QString folder = root.filePath(QStringLiteral("work"));
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/config.ini");
        if (!config.isEmpty()) {
            QVERIFY(writeFile(file, config));
            QVERIFY(::chmod(QFile::encodeName(file).constData(), 0444) == 0);
        }
        // As root the folder stays root's, which nobody may not write; otherwise it is made
        // read-only.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);

        const Run result = run(prefix, QCoreApplication::applicationFilePath(), {QStringLiteral("--child-config"), input}, folder);
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        QVERIFY2(result.status == QProcess::NormalExit && result.exitCode == 0, result.err.constData());
        const QStringList lines = QString::fromLocal8Bit(result.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY2(lines.size() >= 4, result.out.constData());
        QCOMPARE(lines[1], loaded);
        QCOMPARE(lines[2], QStringLiteral("changed 2 1 0 5 0"));
        QCOMPARE(lines[3], QStringLiteral("patients 20 offset used yes"));
        if (box.isEmpty())
            QCOMPARE(lines.size(), 4);
        else
            QVERIFY2(lines.size() == 5 && lines[4].startsWith(box), result.out.constData());
        QCOMPARE(contentOf(file), config.isEmpty() ? QByteArray("<missing>") : config);
        QCOMPARE(entriesOf(folder), config.isEmpty() ? QStringList() : QStringList{QStringLiteral("config.ini")});
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc == 5 && qstrcmp(argv[1], "--child-save") == 0)
        return childSave(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    if (argc == 3 && qstrcmp(argv[1], "--child-config") == 0)
        return childConfig(QString::fromLocal8Bit(argv[2]));
    TestSaveFaults test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_savefaults.moc"
