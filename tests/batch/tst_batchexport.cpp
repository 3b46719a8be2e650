// The batch command on laboratory exports: the same detection as the import dialog, each of its
// options over it, the note line and the report of lines left out, and the exit statuses.
#include "commandline.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The -1 stays when the process never starts, so a missing executable can't pass for one of the
// exit statuses 0, 1 and 2 the tests expect.
struct Result
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the built executable as a separate process, so the tests see its real exit status and its
// two output streams apart. The working directory is set to dir, which lets a test pass a bare
// file name such as usage.csv.
Result runBatch(const QString &dir, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(dir);
    process.start(QStringLiteral(HBA1C_BATCH_EXE), arguments);
    Result result;
    if (!process.waitForStarted(30000))
        return result;
    process.waitForFinished(300000);
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    // An exit code has meaning only after a normal exit. A crash becomes -1000, which differs from
    // both the -1 of a failed start and every expected status.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1000;
    return result;
}

// "id:count:mean" of every patient from the --extended scores CSV (IDs without commas).
QString patientsOf(const QByteArray &csv)
{
    // Without trimmed() the final line end would leave an empty last element, and the loop would
    // report it as a bad line. Empty output gives a header without the two columns and no further
    // lines, so the result is an empty string.
    const QList<QByteArray> lines = csv.trimmed().split('\n');
    if (lines.isEmpty())
        return QString();
    const QList<QByteArray> header = lines.first().split(',');
    // The columns are found by their exact header names, so their order may change; the ID alone
    // is taken by position, as the first field. A missing name gives -1, which the loop catches.
    const int count = int(header.indexOf("count"));
    const int mean = int(header.indexOf("mean"));
    QStringList patients;
    for (int i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines.at(i).split(',');
        // The offending line is returned in place of the list, so the caller's comparison fails
        // and shows it.
        if (count < 0 || mean < 0 || fields.size() <= std::max(count, mean))
            return QStringLiteral("bad line: ") + QString::fromUtf8(lines.at(i));
        // Six significant digits keep rounding noise out of the comparison: 56.75 stays 56.75, and
        // a longer fraction is cut to a form such as 58.4701.
        patients.append(QStringLiteral("%1:%2:%3")
                            .arg(QString::fromUtf8(fields.at(0)), QString::fromUtf8(fields.at(count)))
                            .arg(fields.at(mean).toDouble(), 0, 'g', 6));
    }
    return patients.join(QLatin1Char(' '));
}

// Encodes text into single bytes. A letter at some index in letters takes the byte at the same
// index in codes, so a letter added to one must be added to the other at the same place. Other
// characters keep only the low 8 bits of their code, which leaves ASCII unchanged.
QByteArray cp1250(const QString &text)
{
    static const QString letters = QString::fromUtf8("íčšáýřž");
    static const QByteArray codes("\xED\xE8\x9A\xE1\xFD\xF8\x9E");
    QByteArray bytes;
    for (QChar c : text) {
        const int index = int(letters.indexOf(c));
        bytes.append(index >= 0 ? codes.at(index) : char(c.unicode()));
    }
    return bytes;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the slot of the same name without that ending.
class TestBatchExport : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this first and runs no other test if it fails, so the tests may rely on the
    // directory.
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void readsExports_data();
    void readsExports();
    void noLineReads();
    void rejectedReport();
    void badUsage_data();
    void badUsage();
    void parsesOptions();
    void longWorkbookDetected();
    void wideWorkbookAsBefore();

private:
    // Returns the full path, or an empty string if opening or writing fails, which callers must
    // check. The file is closed as the function returns, so the content is on disk before a
    // process reads it. An existing file of that name is replaced.
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile file(m_dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return file.fileName();
    }
    // Shared by all tests and removed with the object, so tests need file names of their own.
    QTemporaryDir m_dir;
};

// The patients column has the form patientsOf returns. An empty note means that the error stream
// must stay empty.
void TestBatchExport::readsExports_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("patients");
    QTest::addColumn<QString>("note");

    // A has 53.5 and 60, mean 56.75. The "<20" of B is not a number to average and is left out, so
    // B keeps one reading of 48.
    const QByteArray czech = cp1250(QString::fromUtf8(
        "Pacient;Datum odběru;Výsledek\nA;3.2.2026;53,5\nA;1.1.2026;60\nB;5.5.2026;<20\nB;6.5.2026;48\n"));
    QTest::newRow("czech CSV, all detected") << "cz.csv" << czech << QStringList{} << "A:2:56.75 B:1:48"
                                             << "1 of 4 lines left out";
    // The scores are in mmol/mol: 7 and 8 percent are about 53.0 and 63.9, with a mean of 58.47.
    QTest::newRow("percent given") << "us.csv" << QByteArray("MRN,Date,A1c\n1,2026-01-01,7\n1,2026-02-01,8\n")
                                   << QStringList{"--units", "percent"} << "1:2:58.4701" << "";
    // The same rows as in the next case, but here the option wins: 7 and 8 stay as they are, and
    // with nothing guessed there is no note.
    QTest::newRow("mmol given over a guess of percent")
        << "small.csv" << QByteArray("id,date,value\nA,2026-01-01,7\nA,2026-02-01,8\n") << QStringList{"--units", "mmol"}
        << "A:2:7.5" << "";
    QTest::newRow("a guess of percent is told") << "guess.csv" << QByteArray("id,date,value\nA,2026-01-01,7\nA,2026-02-01,8\n")
                                                << QStringList{} << "A:2:58.4701" << "percent (NGSP)";
    // Covers a column given by number, counted from 1, and one given by name in another letter
    // case: WHAT finds what. The mean of 50.5 and 40 is 45.25.
    QTest::newRow("columns by name and number, other separators")
        << "pipes.txt" << QByteArray("who|when|lab|what\nX|18/12/2025|L1|50,5\nX|1/12/2025|L1|40\n")
        << QStringList{"--separator", "|", "--decimal", ",", "--id-column", "who", "--date-column", "2",
                       "--value-column", "WHAT", "--date-format", "d/M/yyyy"}
        << "X:2:45.25" << "";
    QTest::newRow("tab named tab") << "tabs.tsv" << QByteArray("id\tdate\tvalue\nA\t2026-01-01\t50\n")
                                   << QStringList{"--separator", "tab"} << "A:1:50" << "";
    // The two readings merge into one before scoring, hence a count of 1 with the value 55.
    QTest::newRow("mean of the same day") << "same.csv" << QByteArray("id;date;value\nA;2026-01-01;50\nA;2026-01-01;60\n")
                                          << QStringList{"--same-day", "mean"} << "A:1:55"
                                          << "1 same-day duplicate averaged";
    // The two bytes stand for other characters in windows-1250, so the expected ID appears only if
    // the given encoding is used.
    QTest::newRow("encoding given") << "latin2.csv" << QByteArray("id;date;value\n\xA9\xB9;2026-01-01;50\n")
                                    << QStringList{"--encoding", "iso-8859-2"} << QString::fromUtf8("Šš:1:50") << "";
    QTest::newRow("excel day numbers in a CSV")
        << "serial.csv" << QByteArray("id;date;value\nA;46374;50\nA;46000;40\n") << QStringList{"--date-format", "excel"}
        << "A:2:45" << "";
    QTest::newRow("--long reads any file name") << "export.dat" << QByteArray("id;date;value\nA;2026-01-01;50\n")
                                                << QStringList{"--long"} << "A:1:50" << "";
}

void TestBatchExport::readsExports()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, arguments);
    QFETCH(QString, patients);
    QFETCH(QString, note);

    const QString path = write(name, content);
    QVERIFY(!path.isEmpty());
    // The options --csv and - send the scores to standard output, and --extended adds the count
    // and mean that patientsOf needs.
    const Result result = runBatch(m_dir.path(), arguments + QStringList{"--extended", "--csv", "-", path});
    QVERIFY2(result.exitCode == 0, result.err.constData());
    QCOMPARE(patientsOf(result.out), patients);
    if (note.isEmpty()) {
        QVERIFY2(result.err.isEmpty(), result.err.constData());
    } else {
        QVERIFY2(QString::fromUtf8(result.err).contains(note), result.err.constData());
        // The note must be the only line, so an additional warning fails the test too.
        QCOMPARE(result.err.count('\n'), 1);
    }
}

void TestBatchExport::noLineReads()
{
    // Four data lines, none usable: three have a value that is not a plain number, and one has a
    // bad date.
    const QString path = write(QStringLiteral("bad.csv"), "id;date;value\nA;2026-01-01;nelze\nB;2026-01-02;<4\nC;x;50\nD;2026-01-03;?\n");
    const QString rejected = m_dir.filePath(QStringLiteral("bad-rejected.csv"));
    const Result result = runBatch(m_dir.path(), {QStringLiteral("--rejected"), rejected, path});
    QCOMPARE(result.exitCode, 1);
    QVERIFY(result.out.isEmpty());
    const QString err = QString::fromUtf8(result.err);
    QVERIFY2(err.contains(QLatin1String("no line of")), qPrintable(err));
    QVERIFY2(err.contains(QLatin1String("line 2:")) && err.contains(QLatin1String("line 3:"))
                 && err.contains(QLatin1String("line 4:")) && !err.contains(QLatin1String("line 5:")),
             qPrintable(err));
    // The whole report is still written, for the user to see every line.
    QFile report(rejected);
    QVERIFY(report.open(QIODevice::ReadOnly));
    // The header and the four rejected lines.
    QCOMPARE(report.readAll().count('\n'), 5);
}

void TestBatchExport::rejectedReport()
{
    const QString example = QStringLiteral(HBA1C_SOURCE_DIR "/examples/lab-export-cz.csv");
    const QString rejected = m_dir.filePath(QStringLiteral("cz-rejected.csv"));
    const Result result = runBatch(m_dir.path(), {QStringLiteral("--rejected"), rejected, QStringLiteral("--csv"),
                                                  QStringLiteral("-"), example});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out.count('\n'), 13);
    const QString err = QString::fromUtf8(result.err);
    // Left-out lines and dropped duplicates are counted apart here but share the report, which
    // gives the 5 + 2 = 7 entries checked below.
    QVERIFY2(err.contains(QLatin1String("5 of 90 lines left out, 2 same-day duplicates kept; listed in")), qPrintable(err));
    QFile report(rejected);
    QVERIFY(report.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = report.readAll().split('\n');
    QCOMPARE(lines.first(), QByteArray("\xEF\xBB\xBF" "line,text,reason"));
    QCOMPARE(lines.size(), 9); // the header, 7 lines, the empty rest after the last line end
    // The third entry. It starts with the line number in the source file, followed by the source
    // line with its own semicolons.
    QVERIFY(lines.at(3).startsWith("54,CZ-1037;4.3.2024;HbA1c;<20;"));
}

void TestBatchExport::badUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    // A relative name, resolved in the working directory that runBatch sets, where badUsage writes
    // the file.
    const QString in = QStringLiteral("usage.csv");
    QTest::newRow("separator of two characters") << QStringList{"--separator", ";;", in} << "--separator";
    QTest::newRow("decimal other than point or comma") << QStringList{"--decimal", "x", in} << "--decimal";
    QTest::newRow("unknown encoding") << QStringList{"--encoding", "ebcdic", in} << "ebcdic";
    QTest::newRow("unknown date format") << QStringList{"--date-format", "yyyy.MM.dd", in} << "--date-format";
    QTest::newRow("units other than mmol or percent") << QStringList{"--units", "mg/dl", in} << "mmol or percent";
    QTest::newRow("units and a unit column") << QStringList{"--units", "mmol", "--unit-column", "3", in}
                                             << "exclude each other";
    QTest::newRow("no column of that name") << QStringList{"--id-column", "Patient", in} << "'Patient'";
    QTest::newRow("column number 0") << QStringList{"--value-column", "0", in} << "--value-column";
    // The number 1 and the name id mean the same column of this file, so the clash shows only once
    // the header is known.
    QTest::newRow("two options, one column") << QStringList{"--id-column", "1", "--value-column", "id", in}
                                             << "same column";
    // Writing the report would destroy the export being read.
    QTest::newRow("report over the input") << QStringList{"--rejected", in, in} << "same file";
    QTest::newRow("same-day other than keep or mean") << QStringList{"--same-day", "median", in} << "keep or mean";
}

void TestBatchExport::badUsage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    // The file itself is valid, so status 2 can come only from the arguments.
    QVERIFY(!write(QStringLiteral("usage.csv"), "id;date;value\nA;2026-01-01;50\n").isEmpty());
    const Result result = runBatch(m_dir.path(), arguments);
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(QString::fromUtf8(result.err).contains(message), result.err.constData());
    QVERIFY(result.out.isEmpty());
}

// Calls the parser directly, without a process, and covers the --name=value spelling; the other
// tests pass name and value separately.
void TestBatchExport::parsesOptions()
{
    batch::Options options;
    QString error;
    QVERIFY(batch::parseArguments({QStringLiteral("--separator=tab"), QStringLiteral("--units=percent"),
                                   QStringLiteral("in.xlsx")},
                                  &options, &error));
    QCOMPARE(*batch::exportSeparator(options.separator), QLatin1Char('\t'));
    // No --long was given: the export options are enough to choose this way of reading. A plain
    // workbook name, as below, is not.
    QVERIFY(batch::readsExport(options));
    batch::Options wide;
    QVERIFY(batch::parseArguments({QStringLiteral("cohort.xlsx")}, &wide, &error));
    QVERIFY(!batch::readsExport(wide));
    const QString help = batch::usageText();
    for (const char *option : {"--long", "--id-column", "--date-column", "--value-column", "--unit-column", "--separator",
                               "--decimal", "--encoding", "--date-format", "--units", "--rejected"})
        QVERIFY2(help.contains(QLatin1String(option)), option);
}

// A workbook in long form is found without --long and read as the dialog reads it.
void TestBatchExport::longWorkbookDetected()
{
    const Result result = runBatch(m_dir.path(), {QStringLiteral("--extended"), QStringLiteral("--csv"), QStringLiteral("-"),
                                                  QStringLiteral(HBA1C_SOURCE_DIR "/examples/lab-export-us.xlsx")});
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(QString::fromUtf8(result.err).contains(QLatin1String("2 of 43 lines left out")), result.err.constData());
    // Splitting at spaces works because the IDs in this example contain none.
    const QStringList patients = patientsOf(result.out).split(QLatin1Char(' '));
    QCOMPARE(patients.size(), 10);
    // 4410226: 6.5 % and six more, as check_examples.py reads them.
    QCOMPARE(patients.first(), QStringLiteral("4410226:7:44.4186"));
}

// A workbook of one patient per row reads as it always did: no note, the same patients.
void TestBatchExport::wideWorkbookAsBefore()
{
    // No --csv here: the scores go to standard output by default.
    const Result result = runBatch(m_dir.path(), {QStringLiteral(HBA1C_SOURCE_DIR "/examples/sample-cohort.xlsx")});
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.err.isEmpty(), result.err.constData());
    QCOMPARE(result.out.count('\n'), 41);
}

// Starts the tests with a core application only, so no display is needed. The moc file is included
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestBatchExport)
#include "tst_batchexport.moc"
