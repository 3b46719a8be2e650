/*
 * Exercises the CConfig settings store against a real config.ini: what loading yields, when
 * loading repairs the file, how numbers become counts, and what saving does when the file or
 * folder refuses it. init() starts each test, and each row of a table, in a fresh temporary folder
 * without a loaded instance. A test therefore prepares the file, permissions or write switch first
 * and calls CConfig::instance() afterwards, since the first call reads the file. File contents are
 * mostly compared byte for byte, so blanks and blank lines in the expected texts matter.
 */
#include "cconfig.h"
#include "configfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopedPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <clocale>
#include <cmath>
#include <limits>

namespace {

// 2^63 is the count that toCount() gives for NaN, for both infinities and for numbers from 2^64
// upwards.
constexpr quint64 kTwoTo63 = quint64(1) << 63;
// 2^64 - 1, which is what -1 becomes when it wraps around.
constexpr quint64 kMax = std::numeric_limits<quint64>::max();

// A failed QCOMPARE returns from this helper alone: the test is marked as failed, but the calling
// function carries on with its next line.
void compareSettings(quint64 convergence, quint64 variance, quint64 median, quint64 skip,
                     quint64 show)
{
    // If no instance exists yet, this call creates it and so loads the file.
    const CConfig *config = CConfig::instance();
    QCOMPARE(config->convergenceMethod(), convergence);
    QCOMPARE(config->varianceMethod(), variance);
    QCOMPARE(config->useMedian(), median);
    QCOMPARE(config->offsetCount(), skip);
    QCOMPARE(config->showInfo(), show);
}

// Root writes through any permission bits, so read-only cases cannot be staged for it.
bool canStillWrite(const QString &path)
{
    // Append mode leaves the content of an existing file as it was, whereas a plain WriteOnly open
    // would empty it before the test proper begins.
    QFile probe(path);
    // Must be asked before open(), because opening for append creates a missing file.
    const bool existed = probe.exists();
    const bool writable = probe.open(QIODevice::Append);
    probe.close();
    // Removes the file that the probe itself created, so that a test about a missing file still
    // finds none.
    if (!existed)
        probe.remove();
    return writable;
}

}

// Qt Test runs the private slots as tests in the order of their declaration. init() and cleanup()
// surround each run, and a slot ending in _data supplies the rows for the test of the same name.
class TestCConfig : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loading_data();
    void loading();
    void toCount_data();
    void toCount();
    void numbersReadWithAPointInAnyLocale();
    void missingFileThenDefaults();
    void folderInPlaceOfFile();
    void saveValues_data();
    void saveValues();
    void savedValuesSurviveRestart();
    void minimumVisits_data();
    void minimumVisits();
    void fileReadOnce();
    void unwritableFile_data();
    void unwritableFile();
    void readOnlyFolderWithoutFile();
    void readOnlyFolderWritesInPlace();
    void notWritable_data();
    void notWritable();
    void rewriteKeepsFileMode();
    void rewriteFollowsSymlink();

private:
    // One object serves the whole run; enter() puts a new temporary folder into it for each test.
    ConfigFolder m_folder;
};

void TestCConfig::init()
{
    m_folder.enter();
}

void TestCConfig::cleanup()
{
    // Cleanup also runs after a failed or skipped test, so what a test changed is undone here and
    // not at the end of that test.
    CConfig::resetInstance();
    // notWritable() switches writing off for the class and not for one instance, so dropping the
    // instance would not be enough to restore it.
    CConfig::setWritable(true);
    // Some tests take write permission away from the folder. It has to be given back before
    // leave(), or the temporary folder could not delete the files in it.
    QFile::setPermissions(m_folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                 | QFileDevice::ExeOwner);
    m_folder.leave();
}

// Status is 0 for a file that was loaded and -1 for one that was not. The last column is the
// content expected on disk after loading, which differs from the first content when a value was
// repaired.
void TestCConfig::loading_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("status");
    QTest::addColumn<quint64>("convergence");
    QTest::addColumn<quint64>("variance");
    QTest::addColumn<quint64>("median");
    QTest::addColumn<quint64>("skip");
    QTest::addColumn<quint64>("show");
    QTest::addColumn<QByteArray>("after");

    // Files that must not be rewritten are written compactly ("key=value"): a rewrite would add
    // blanks around "=" and show up in the comparison.
    auto kept = [](const char *name, const QByteArray &content, quint64 convergence,
                   quint64 variance, quint64 median, quint64 skip, quint64 show) {
        // The content is passed twice, as the file before and after loading.
        QTest::newRow(name) << true << content << 0 << convergence << variance << median << skip
                            << show << content;
    };
    auto repaired = [](const char *name, const QByteArray &content, quint64 convergence,
                       quint64 variance, quint64 median, quint64 skip, quint64 show,
                       const QByteArray &after) {
        QTest::newRow(name) << true << content << 0 << convergence << variance << median << skip
                            << show << after;
    };

    // A missing file gives 0 for each of the five settings, not the values of the default file,
    // and loading does not create the file.
    QTest::newRow("missing file") << false << QByteArray() << -1 << quint64(0) << quint64(0)
                                  << quint64(0) << quint64(0) << quint64(0) << QByteArray();
    // An empty file counts as loaded: the values are those of a missing file, but the status is 0.
    kept("empty file", "", 0, 0, 0, 0, 0);
    kept("default file", kDefaultFile, 0, 0, 1, 3, 1);
    kept("all keys in range", "[Method]\nConvergence=2\nVariance=1\n[Result]\nMedian=0\n"
                              "[Variable]\nSkip=12\n[Info]\nShow=1\n",
         2, 1, 0, 12, 1);
    // One bad value causes the whole file to be written anew, so Variance keeps its 2 but gains
    // blanks around the equals sign.
    repaired("convergence 3 reset in place", "[Method]\nConvergence=3\nVariance=2\n", 0, 2, 0, 0,
             0, "[Method]\nConvergence = 0\nVariance = 2\n");
    repaired("convergence -1 reset, no keys added", "[Method]\nConvergence=-1\n", 0, 0, 0, 0, 0,
             "[Method]\nConvergence = 0\n");
    // The range applies to the truncated number: -0.5 becomes 0 and 2.99 becomes 2, both within 0
    // to 2, so the file stays untouched.
    kept("convergence -0.5 kept", "[Method]\nConvergence=-0.5\n", 0, 0, 0, 0, 0);
    kept("convergence 0.9 kept", "[Method]\nConvergence=0.9\n", 0, 0, 0, 0, 0);
    kept("convergence 2.99 truncated to 2", "[Method]\nConvergence=2.99\n", 2, 0, 0, 0, 0);
    // Text that is not a number reads as 0, which is in range, so it is left in the file. The same
    // holds for 2x, which is not read as 2.
    kept("convergence letters", "[Method]\nConvergence=abc\n", 0, 0, 0, 0, 0);
    kept("convergence number followed by letters", "[Method]\nConvergence=2x\n", 0, 0, 0, 0, 0);
    kept("convergence empty", "[Method]\nConvergence=\n", 0, 0, 0, 0, 0);
    // 62 zeros and the digit 2 make 63 characters, the longest value that is still read; one more
    // zero, in the next row, turns the result into 0.
    kept("value of 63 characters is read",
         "[Method]\nConvergence=" + QByteArray(62, '0') + "2\n", 2, 0, 0, 0, 0);
    kept("value of 64 characters reads as 0",
         "[Method]\nConvergence=" + QByteArray(63, '0') + "2\n", 0, 0, 0, 0, 0);
    kept("show 1.7 valid, reads 1", "[Info]\nShow=1.7\n", 0, 0, 0, 0, 1);
    // The replacement depends on the key: Show and Median fall back to 1, Convergence and Variance
    // to 0.
    repaired("show 2 reset to 1", "[Info]\nShow=2\n", 0, 0, 0, 0, 1, "[Info]\nShow = 1\n");
    repaired("variance 3 reset to 0", "[Method]\nVariance=3\n", 0, 0, 0, 0, 0,
             "[Method]\nVariance = 0\n");
    repaired("median 2 reset to 1", "[Result]\nMedian=2\n", 0, 0, 1, 0, 0,
             "[Result]\nMedian = 1\n");
    kept("lower-case names found", "[method]\nconvergence=2\nvariance=1\n[result]\nmedian=1\n"
                                   "[variable]\nskip=8\n[info]\nshow=1\n",
         2, 1, 1, 8, 1);
    repaired("lower-case names repaired in place", "[info]\nshow=4\n", 0, 0, 0, 0, 1,
             "[info]\nshow = 1\n");
    kept("repeated key, later wins", "[Method]\nConvergence=2\nConvergence=1\n", 1, 0, 0, 0, 0);
    // The later 7 decides and is out of range, so the result is 0 and not the earlier 1. The
    // rewrite leaves one line for the key.
    repaired("repeated key, later out of range", "[Method]\nConvergence=1\nConvergence=7\n", 0,
             0, 0, 0, 0, "[Method]\nConvergence = 0\n");
    // Skip has no range check: -1 wraps to 2^64 - 1 and the text in the file remains.
    kept("skip -1 wraps and is never reset", "[Variable]\nSkip=-1\n", 0, 0, 0, kMax, 0);
    kept("skip nan", "[Variable]\nSkip=nan\n", 0, 0, 0, kTwoTo63, 0);
    kept("skip inf", "[Variable]\nSkip=inf\n", 0, 0, 0, kTwoTo63, 0);
    kept("skip 1e30", "[Variable]\nSkip=1e30\n", 0, 0, 0, kTwoTo63, 0);
    // Four values are reset (Show 3 to 1, Convergence 9 to 0, Variance -4 to 0, Median 2 to 1),
    // while Skip keeps its -1. The sections stay in the order of the file, not in that of the
    // default layout.
    repaired("several resets, one repaired file",
             "[Info]\nShow=3\n[Method]\nConvergence=9\nVariance=-4\n[Result]\nMedian=2\n"
             "[Variable]\nSkip=-1\n",
             0, 0, 1, kMax, 1,
             "[Info]\nShow = 1\n\n\n[Method]\nConvergence = 0\nVariance = 0\n\n\n"
             "[Result]\nMedian = 1\n\n\n[Variable]\nSkip = -1\n");
    // A comment stays in front of the section or key that it preceded, and a rewrite sets a blank
    // line before a comment inside a section.
    repaired("comments and extra keys kept in place",
             "; file comment\n\n; method comment\n[Method]\n; conv comment\nConvergence = 5\n"
             "Extra = abc\nVariance = 1\n\n[Other]\nKey = value\n",
             0, 1, 0, 0, 0,
             "; file comment\n\n\n; method comment\n[Method]\n\n; conv comment\n"
             "Convergence = 0\nExtra = abc\nVariance = 1\n\n\n[Other]\nKey = value\n");
    repaired("crlf line ends", "[Method]\r\nConvergence=4\r\nVariance=1\r\n", 0, 1, 0, 0, 0,
             "[Method]\nConvergence = 0\nVariance = 1\n");
}

void TestCConfig::loading()
{
    QFETCH(bool, present);
    QFETCH(QByteArray, content);
    QFETCH(int, status);
    QFETCH(quint64, convergence);
    QFETCH(quint64, variance);
    QFETCH(quint64, median);
    QFETCH(quint64, skip);
    QFETCH(quint64, show);
    QFETCH(QByteArray, after);

    if (present)
        writeConfig(content);

    // This first call to instance() loads the file and makes any repair, so it has to come before
    // the file is compared.
    QCOMPARE(CConfig::instance()->status(), status);
    compareSettings(convergence, variance, median, skip, show);
    QCOMPARE(QFile::exists(kFile), present);
    QCOMPARE(readConfig(), after);
}

// The rows fix the conversion rule: drop the fraction towards zero, wrap finite negative numbers
// modulo 2^64, and give 2^63 for whatever is not finite or is 2^64 and above.
void TestCConfig::toCount_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<quint64>("count");

    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("zero") << 0.0 << quint64(0);
    QTest::newRow("negative zero") << -0.0 << quint64(0);
    QTest::newRow("0.9 truncates") << 0.9 << quint64(0);
    QTest::newRow("2.99 truncates") << 2.99 << quint64(2);
    QTest::newRow("-0.5 reads 0") << -0.5 << quint64(0);
    QTest::newRow("-0.999 reads 0") << -0.999 << quint64(0);
    QTest::newRow("-1 wraps to the maximum") << -1.0 << kMax;
    // Truncation comes first: -1.5 becomes -1 and then 2^64 - 1.
    QTest::newRow("-1.5 truncates, then wraps") << -1.5 << kMax;
    QTest::newRow("-2 wraps") << -2.0 << kMax - 1;
    // Above 2^53 a double holds just even whole numbers at first; this one is exact and must come
    // through without rounding.
    QTest::newRow("2^53 + 2") << 9007199254740994.0 << quint64(9007199254740994ULL);
    QTest::newRow("2^63") << 9223372036854775808.0 << kTwoTo63;
    // Doubles just below 2^64 are 2048 apart, so the largest is 2^64 - 2048. It still converts
    // directly, while 2^64 itself gives 2^63.
    QTest::newRow("largest below 2^64") << 18446744073709549568.0
                                        << quint64(18446744073709549568ULL);
    QTest::newRow("2^64") << 18446744073709551616.0 << kTwoTo63;
    QTest::newRow("1e30") << 1e30 << kTwoTo63;
    QTest::newRow("largest double") << std::numeric_limits<double>::max() << kTwoTo63;
    QTest::newRow("infinity") << inf << kTwoTo63;
    // Minus infinity is not treated as a very large negative number: it gives 2^63, whereas -1e300
    // gives 0.
    QTest::newRow("minus infinity") << -inf << kTwoTo63;
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << kTwoTo63;
    QTest::newRow("-2^63 wraps to 2^63") << -9223372036854775808.0 << kTwoTo63;
    // 2^64 - (2^63 + 2048) is 2^63 - 2048, or 9223372036854773760.
    QTest::newRow("-(2^63 + 2048) wraps") << -9223372036854777856.0
                                          << quint64(9223372036854773760ULL);
    QTest::newRow("-2^64 wraps to 0") << -18446744073709551616.0 << quint64(0);
    // Past one full turn the remainder counts: -(2^64 + 4096) leaves -4096, which wraps to 2^64 -
    // 4096.
    QTest::newRow("-(2^64 + 4096) wraps") << -18446744073709555712.0
                                          << quint64(18446744073709547520ULL);
    // A double of this size is a multiple of 2^64, so nothing remains after the wrap.
    QTest::newRow("-1e300 wraps to 0") << -1e300 << quint64(0);
}

void TestCConfig::toCount()
{
    QFETCH(double, value);
    QFETCH(quint64, count);
    QCOMPARE(CConfig::toCount(value), count);
}

void TestCConfig::numbersReadWithAPointInAnyLocale()
{
    // With a null name setlocale() just reports the current locale. The text is copied because a
    // later setlocale() call may overwrite it.
    const QByteArray previous = setlocale(LC_NUMERIC, nullptr);
    bool commaLocale = false;
    // A name that is not installed makes setlocale() return null. The decimal sign is checked too,
    // since a locale with a point would prove nothing here.
    for (const char *name : {"cs_CZ.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", "ru_RU.UTF-8"}) {
        if (setlocale(LC_NUMERIC, name) && localeconv()->decimal_point[0] == ',') {
            commaLocale = true;
            break;
        }
    }
    // QSKIP leaves the function at once, so the locale has to be restored before it.
    if (!commaLocale) {
        setlocale(LC_NUMERIC, previous.constData());
        QSKIP("No locale with a decimal comma is installed.");
    }

    // With the point as decimal sign, 1.7 and 1.9 truncate to 1, and "2,5" is not a number and
    // reads as 0. A reader that followed the locale would turn "2,5" into 2.
    writeConfig("[Info]\nShow=1.7\n[Method]\nConvergence=2,5\nVariance=1.9\n");
    const CConfig *config = CConfig::instance();
    // The values are copied and the locale is put back before any comparison, because a failing
    // QCOMPARE returns early and would leave the comma locale to the tests that follow.
    const quint64 show = config->showInfo();
    const quint64 convergence = config->convergenceMethod();
    const quint64 variance = config->varianceMethod();
    setlocale(LC_NUMERIC, previous.constData());

    QCOMPARE(show, quint64(1));
    QCOMPARE(convergence, quint64(0));
    QCOMPARE(variance, quint64(1));
}

void TestCConfig::missingFileThenDefaults()
{
    CConfig *config = CConfig::instance();
    QCOMPARE(config->status(), -1);
    QVERIFY(!QFile::exists(kFile));

    QCOMPARE(config->writeDefaults(), SI_OK);
    QCOMPARE(readConfig(), kDefaultFile);
    compareSettings(0, 0, 1, 3, 1);
    // The status tells how loading went, so it stays -1 even though the file now exists.
    QCOMPARE(config->status(), -1);
}

void TestCConfig::folderInPlaceOfFile()
{
    QVERIFY(QDir().mkdir(kFile));
    CConfig *config = CConfig::instance();
    QCOMPARE(config->status(), -1);

    // A folder with the file's name cannot be opened for writing, so SI_FILE is returned; the
    // default values still take effect in memory.
    QCOMPARE(config->writeDefaults(), SI_FILE);
    compareSettings(0, 0, 1, 3, 1);
    QVERIFY(QFileInfo(kFile).isDir());
}

void TestCConfig::saveValues_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("convergence");
    QTest::addColumn<int>("variance");
    QTest::addColumn<int>("median");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("show");
    QTest::addColumn<QByteArray>("after");

    // The layout of the default file with the values 2, 1, 0, 5 and 0 that the first three rows
    // save.
    const QByteArray layout = "[Method]\nConvergence = 2\nVariance = 1\n\n\n[Result]\nMedian = 0\n"
                              "\n\n[Variable]\nSkip = 5\n\n\n[Info]\nShow = 0\n";
    QTest::newRow("missing file gets the default layout")
        << false << QByteArray() << 2 << 1 << 0 << 5 << 0 << layout;
    QTest::newRow("empty file gets the default layout")
        << true << QByteArray() << 2 << 1 << 0 << 5 << 0 << layout;
    QTest::newRow("default file keeps its layout")
        << true << kDefaultFile << 2 << 1 << 0 << 5 << 0 << layout;
    // Convergence is added after Extra, the last key of its section, and the missing sections
    // [Result] and [Variable] follow after [Info].
    QTest::newRow("missing keys appended at the end of their section")
        << true << QByteArray("[Method]\nVariance=1\n; note\nExtra=x\n\n[Info]\nShow=1\n") << 1
        << 2 << 0 << 7 << 1
        << QByteArray("[Method]\nVariance = 2\n\n; note\nExtra = x\nConvergence = 1\n\n\n"
                      "[Info]\nShow = 1\n\n\n[Result]\nMedian = 0\n\n\n[Variable]\nSkip = 7\n");
    QTest::newRow("lower-case names keep their spelling")
        << true << QByteArray("[method]\nconvergence=0\n[variable]\nskip=1\n") << 1 << 0 << 1
        << 4 << 1
        << QByteArray("[method]\nconvergence = 1\nVariance = 0\n\n\n[variable]\nskip = 4\n\n\n"
                      "[Result]\nMedian = 1\n\n\n[Info]\nShow = 1\n");
    // Saving does not check ranges, so Convergence = -1 is written as it is. The smallest int is
    // spelled as a subtraction because 2147483648 does not fit an int.
    QTest::newRow("extreme numbers as plain decimal text")
        << true << kDefaultFile << -1 << 0 << 1 << 2147483647 << int(-2147483647 - 1)
        << QByteArray("[Method]\nConvergence = -1\nVariance = 0\n\n\n[Result]\nMedian = 1\n\n\n"
                      "[Variable]\nSkip = 2147483647\n\n\n[Info]\nShow = -2147483648\n");
}

void TestCConfig::saveValues()
{
    QFETCH(bool, present);
    QFETCH(QByteArray, before);
    QFETCH(int, convergence);
    QFETCH(int, variance);
    QFETCH(int, median);
    QFETCH(int, offset);
    QFETCH(int, show);
    QFETCH(QByteArray, after);

    if (present)
        writeConfig(before);
    CConfig *config = CConfig::instance();
    // saveValues() writes the file by itself; no call to save() follows.
    config->saveValues(convergence, variance, median, offset, show);

    QCOMPARE(readConfig(), after);
    // Integers read back as their two's-complement pattern, the reading rule's wrap-around.
    auto asRead = [](int value) { return static_cast<quint64>(static_cast<qint64>(value)); };
    // The same instance is asked, so this covers the values in memory: a saved -1 shows as 2^64 -
    // 1. savedValuesSurviveRestart() covers reading them back from disk.
    compareSettings(asRead(convergence), asRead(variance), asRead(median), asRead(offset),
                    asRead(show));
}

// Unlike the other keys, a bad minimum is not repaired on loading, and a negative one does not
// wrap: it counts as 0.
void TestCConfig::minimumVisits_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<quint64>("read");
    QTest::addColumn<int>("set");
    QTest::addColumn<QByteArray>("after"); // once set and saved

    // Setting 0 while the key is absent adds no [Include] section; where the key is present, a
    // later row expects the 0 to be written.
    QTest::newRow("absent: every patient, and the file keeps its layout")
        << kDefaultFile << quint64(0) << 0 << kDefaultFile;
    QTest::newRow("absent, then set: a section of its own at the end")
        << kDefaultFile << quint64(0) << 2 << QByteArray(kDefaultFile + "\n\n[Include]\nMinVisits = 2\n");
    QTest::newRow("present, set where it stands")
        << QByteArray("[Include]\nMinVisits = 4\n[Info]\nShow = 1\n") << quint64(4) << 0
        << QByteArray("[Include]\nMinVisits = 0\n\n\n[Info]\nShow = 1\n");
    QTest::newRow("lower-case names") << QByteArray("[include]\nminvisits = 3\n") << quint64(3) << 3
                                      << QByteArray("[include]\nminvisits = 3\n");
    QTest::newRow("a fraction is truncated") << QByteArray("[Include]\nMinVisits = 2.9\n") << quint64(2) << 2
                                             << QByteArray("[Include]\nMinVisits = 2\n");
    QTest::newRow("below 0 means no minimum") << QByteArray("[Include]\nMinVisits = -1\n") << quint64(0) << 0
                                              << QByteArray("[Include]\nMinVisits = 0\n");
    // By toCount()'s rule -1e19 would wrap to 8446744073709551616, which is below 2^63. A check
    // for a negative sign after the conversion would therefore miss it.
    QTest::newRow("far below 0 means no minimum")
        << QByteArray("[Include]\nMinVisits = -1e19\n") << quint64(0) << 0 << QByteArray("[Include]\nMinVisits = 0\n");
    // toCount() gives 2^63 for NaN, which as a minimum would shut out every patient; here it has
    // to read as 0.
    QTest::newRow("not a number means no minimum") << QByteArray("[Include]\nMinVisits = nan\n") << quint64(0)
                                                   << 1 << QByteArray("[Include]\nMinVisits = 1\n");
    QTest::newRow("letters mean no minimum") << QByteArray("[Include]\nMinVisits = two\n") << quint64(0) << 0
                                             << QByteArray("[Include]\nMinVisits = 0\n");
}

void TestCConfig::minimumVisits()
{
    QFETCH(QByteArray, before);
    QFETCH(quint64, read);
    QFETCH(int, set);
    QFETCH(QByteArray, after);

    writeConfig(before);
    CConfig *config = CConfig::instance();
    QCOMPARE(config->minimumVisits(), read);
    // Loading never writes the key, whatever it holds.
    QCOMPARE(readConfig(), before);
    config->setMinimumVisits(set);
    QCOMPARE(config->minimumVisits(), quint64(set));
    // saveValues() has no parameter for this key, so the test calls save() directly.
    QCOMPARE(config->save(), SI_OK);
    QCOMPARE(readConfig(), after);
}

void TestCConfig::savedValuesSurviveRestart()
{
    writeConfig(kDefaultFile);
    CConfig::instance()->saveValues(2, 2, 0, 42, 0);
    // Dropping the instance stands for a restart: the next instance() call has to read the file
    // again.
    CConfig::resetInstance();

    QCOMPARE(CConfig::instance()->status(), 0);
    compareSettings(2, 2, 0, 42, 0);
}

void TestCConfig::fileReadOnce()
{
    writeConfig("[Variable]\nSkip=4\n");
    CConfig *first = CConfig::instance();
    QCOMPARE(first->offsetCount(), quint64(4));

    // The file changes behind the store's back. The same pointer and the old 4 show that a second
    // instance() call does not read it again.
    writeConfig("[Variable]\nSkip=9\n");
    QCOMPARE(CConfig::instance(), first);
    QCOMPARE(CConfig::instance()->offsetCount(), quint64(4));
}

void TestCConfig::unwritableFile_data()
{
    // In a writable folder a read-only file could still be replaced by renaming a new one over it.
    // The first row makes sure that this does not happen; the second closes that way too.
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::newRow("read-only file") << false;
    QTest::newRow("read-only file in a read-only folder") << true;
}

void TestCConfig::unwritableFile()
{
    QFETCH(bool, readOnlyFolder);

    const QByteArray content = "[Method]\nConvergence=5\nVariance=1\n";
    writeConfig(content);
    const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ReadUser;
    QVERIFY(QFile::setPermissions(kFile, readOnly));
    // The execute bit stays, because without it the files in the folder could not be reached at
    // all.
    if (readOnlyFolder)
        QVERIFY(QFile::setPermissions(m_folder.path(), readOnly | QFileDevice::ExeOwner));
    if (canStillWrite(kFile))
        QSKIP("Permissions do not stop this user (root) from writing; nothing to check.");

    CConfig *config = CConfig::instance();
    QCOMPARE(config->status(), 0);
    // Convergence=5 is reset to 0 in memory although the repair cannot reach the file, and the
    // status is still 0.
    compareSettings(0, 1, 0, 0, 0);

    config->saveValues(1, 2, 0, 7, 1);
    // The new values hold for the running program even when they could not be saved.
    compareSettings(1, 2, 0, 7, 1);
    QCOMPARE(config->save(), SI_FILE);
    QCOMPARE(config->writeDefaults(), SI_FILE);
    compareSettings(0, 0, 1, 3, 1);

    QCOMPARE(readConfig(), content);
    // Hidden files are listed as well, so a temporary file left behind by a failed write would
    // show up.
    QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{kFile});
}

void TestCConfig::readOnlyFolderWithoutFile()
{
    QVERIFY(QFile::setPermissions(m_folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // The probe has to follow the change of permissions. Where it does succeed, it removes its
    // file again.
    if (canStillWrite(kFile))
        QSKIP("Permissions do not stop this user (root) from writing; nothing to check.");

    CConfig *config = CConfig::instance();
    QCOMPARE(config->status(), -1);
    QCOMPARE(config->writeDefaults(), SI_FILE);
    compareSettings(0, 0, 1, 3, 1);
    QVERIFY(!QFile::exists(kFile));
}

void TestCConfig::readOnlyFolderWritesInPlace()
{
    writeConfig(kDefaultFile);
    // With the folder read-only no new file can be made beside config.ini, so saving has to write
    // into the existing one. No probe for root is needed, since the save succeeds for root as
    // well.
    QVERIFY(QFile::setPermissions(m_folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));

    CConfig *config = CConfig::instance();
    config->saveValues(1, 1, 1, 1, 1);
    QCOMPARE(config->save(), SI_OK);
    QCOMPARE(readConfig(), QByteArray("[Method]\nConvergence = 1\nVariance = 1\n\n\n"
                                      "[Result]\nMedian = 1\n\n\n[Variable]\nSkip = 1\n\n\n"
                                      "[Info]\nShow = 1\n"));
}

void TestCConfig::notWritable_data()
{
    QTest::addColumn<bool>("present");
    QTest::newRow("file with a value to repair") << true;
    QTest::newRow("missing file") << false;
}

void TestCConfig::notWritable()
{
    QFETCH(bool, present);

    const QByteArray content = "[Info]\nShow=6\n";
    if (present)
        writeConfig(content);
    // Switched off before the first instance() call, so that the repair made while loading is held
    // back too.
    CConfig::setWritable(false);

    CConfig *config = CConfig::instance();
    QCOMPARE(config->status(), present ? 0 : -1);
    // Show=6 is reset to 1 in memory; without a file the value is 0.
    QCOMPARE(config->showInfo(), present ? quint64(1) : quint64(0));

    // With writing switched off, not writing is the agreed behaviour and not an error, so SI_OK is
    // returned and the values change in memory.
    QCOMPARE(config->writeDefaults(), SI_OK);
    compareSettings(0, 0, 1, 3, 1);
    config->saveValues(2, 1, 0, 9, 0);
    compareSettings(2, 1, 0, 9, 0);
    QCOMPARE(config->save(), SI_OK);

    QCOMPARE(QFile::exists(kFile), present);
    QCOMPARE(readConfig(), present ? content : QByteArray());
}

void TestCConfig::rewriteKeepsFileMode()
{
    writeConfig(kDefaultFile);
    // Group may read and others may not. Under the common umask of 022 a newly created file would
    // be readable by others, so a lost mode shows.
    const QFileDevice::Permissions mode =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    QVERIFY(QFile::setPermissions(kFile, mode));
    // The "User" flags describe the current user's access, not the stored mode.
    const QFileDevice::Permissions stored =
        ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);

    CConfig::instance()->saveValues(1, 0, 1, 3, 1);
    // Confirms that the file was really rewritten; otherwise an unchanged mode would prove
    // nothing.
    QVERIFY(readConfig().contains("Convergence = 1\n"));
    QCOMPARE(QFile::permissions(kFile) & stored, mode);
}

void TestCConfig::rewriteFollowsSymlink()
{
    QVERIFY(QDir().mkdir("shared"));
    const QString target = QStringLiteral("shared/hba1c.ini");
    QFile targetFile(target);
    QVERIFY(targetFile.open(QIODevice::WriteOnly));
    targetFile.write(kDefaultFile);
    // Closing flushes the buffered bytes, so the store finds the full content when it loads.
    targetFile.close();
    // The target is a relative path and the link lies in the working folder, so it resolves from
    // there.
    QVERIFY(QFile::link(target, kFile));

    CConfig *config = CConfig::instance();
    QCOMPARE(config->offsetCount(), quint64(3));
    config->saveValues(0, 0, 1, 8, 1);

    // Replacing config.ini by a renamed new file would leave a plain file here. As it is still a
    // link, the text read next comes from the target in the shared folder.
    QVERIFY(QFileInfo(kFile).isSymLink());
    QVERIFY(readConfig().contains("Skip = 8\n"));
}

QTEST_GUILESS_MAIN(TestCConfig)
#include "tst_cconfig.moc"
