// Entries inflated on a thread of their own, ahead of the reads: they must read exactly as the
// entries inflated by the reads themselves (bytes, read counts, progress, failures and where
// they surface), the thread must stop whenever the reader stops, and the workbook reader must
// read and refuse large sheets as before.

#include "document.h"
#include "packagebuilder.h"
#include "zipentry.h"

#include <QTemporaryDir>
#include <QtTest>

#include <zip.h>

#include <algorithm>
#include <limits>

using xlsx::detail::ByteSource;
using xlsx::detail::InflateAhead;
using xlsx::detail::ZipArchive;
using xlsx::detail::ZipLimits;

namespace {

// A small deterministic generator, so that every run reads the same entries.
struct Lcg
{
    quint64 state;
    quint32 next()
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return quint32(state >> 33);
    }
};

// Text of mixed random digits and letters: deflate shrinks it only about twice, so a few
// megabytes of it stay well above the size from which entries are inflated ahead.
QByteArray noisyText(int size, quint64 seed)
{
    QByteArray text(size, '\0');
    Lcg random{seed};
    for (int i = 0; i < size; ++i) {
        const quint32 r = random.next();
        text[i] = (i % 61 == 60) ? '\n' : char((r & 1) ? '0' + r % 10 : 'a' + r % 26);
    }
    return text;
}

// A worksheet of random values with two decimals, about the given size in bytes.
QByteArray noisySheet(int rows, int columns, quint64 seed, const QByteArray &insertAfterFirstRow = {})
{
    Lcg random{seed};
    QByteArray xml;
    xml.reserve(rows * columns * 28 + 200);
    for (int r = 1; r <= rows; ++r) {
        xml += "<row r=\"" + QByteArray::number(r) + "\">";
        for (int c = 0; c < columns; ++c) {
            xml += "<c r=\"";
            xml += char('A' + c);
            const quint32 whole = random.next() % 1000000;
            const quint32 cents = 10 + random.next() % 90;
            xml += QByteArray::number(r) + "\"><v>" + QByteArray::number(whole) + '.' + QByteArray::number(cents)
                + "</v></c>";
        }
        xml += "</row>";
        if (r == 1)
            xml += insertAfterFirstRow;
    }
    return package::worksheet(xml);
}

double noisyValue(int row, int column, int columns, quint64 seed)
{
    Lcg random{seed};
    for (int i = 0; i < ((row - 1) * columns + (column - 1)) * 2; ++i)
        random.next();
    const quint32 whole = random.next() % 1000000;
    const quint32 cents = 10 + random.next() % 90;
    return QByteArray(QByteArray::number(whole) + '.' + QByteArray::number(cents)).toDouble();
}

struct Reading
{
    QByteArray bytes;
    QVector<qint64> counts;
    QVector<quint64> progress;
    QString error;
};

// Read sizes that cycle through tiny ones and ones larger than the chunks of the thread.
QVector<qint64> readPattern(const QString &name)
{
    if (name == QLatin1String("tiny"))
        return {1, 2, 3, 5, 8, 13, 1, 21, 4, 7};
    if (name == QLatin1String("scanner"))
        return {256 * 1024};
    if (name == QLatin1String("odd"))
        return {300001, 17, 65536, 999};
    return {(qint64(1) << 20) + 7, 3};
}

Reading readAll(ByteSource &source, const QVector<qint64> &pattern, QVector<quint64> *progress)
{
    Reading reading;
    QByteArray buffer(int(*std::max_element(pattern.cbegin(), pattern.cend())), '\0');
    for (int i = 0;; ++i) {
        const qint64 n = source.read(buffer.data(), pattern[i % pattern.size()]);
        reading.counts.append(n);
        if (n <= 0)
            break;
        reading.bytes.append(buffer.constData(), int(n));
    }
    reading.error = source.errorString();
    reading.progress = *progress;
    return reading;
}

qint64 entryIndex(const ZipArchive &archive, const char *name)
{
    const qint64 index = archive.find(name);
    if (index < 0)
        qFatal("no entry %s", name);
    return index;
}

quint64 compressedSize(const QString &path, const char *name)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    zip_stat_t stat;
    zip_stat_init(&stat);
    const bool found = archive && zip_stat(archive, name, 0, &stat) == 0;
    if (archive)
        zip_discard(archive);
    return found ? stat.comp_size : 0;
}

// Where the data of the first entry of a zip file starts and how long it is.
bool firstEntryData(const QByteArray &bytes, int *start, int *size)
{
    if (bytes.size() < 30 || !bytes.startsWith("PK\x03\x04"))
        return false;
    auto u16 = [&](int at) { return int(quint8(bytes[at])) | int(quint8(bytes[at + 1])) << 8; };
    auto u32 = [&](int at) { return quint32(u16(at)) | quint32(u16(at + 2)) << 16; };
    *size = int(u32(18));
    *start = 30 + u16(26) + u16(28);
    return *start + *size <= bytes.size();
}

void putU32(QByteArray *bytes, int at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        (*bytes)[at + i] = char((value >> (8 * i)) & 0xFF);
}

} // namespace

class TestInflateAhead : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    int files = 0;
    const QByteArray text = noisyText(4 << 20, 7);
    QString deflated;
    QString stored;

    QString write(const package::Entries &entries)
    {
        const QString path = dir.filePath(QStringLiteral("entry%1.zip").arg(++files));
        if (!package::writeZip(path, entries))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    QString writeBytes(const QByteArray &bytes)
    {
        const QString path = dir.filePath(QStringLiteral("bytes%1.zip").arg(++files));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    static QByteArray bytesOf(const QString &path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    // Reads the entry once each way, with the same reads and limits.
    static void readBothWays(const QString &path, const QVector<qint64> &pattern, const ZipLimits &limits,
                             Reading *byReads, Reading *ahead)
    {
        ZipArchive archive;
        QString why;
        QVERIFY2(archive.open(path, &why), qPrintable(why));
        const qint64 index = entryIndex(archive, "data.txt");
        for (const InflateAhead mode : {InflateAhead::Never, InflateAhead::Always}) {
            QVector<quint64> progress;
            const auto record = [&](quint64 done, quint64 total) {
                progress.append(done);
                progress.append(total);
                return true;
            };
            std::unique_ptr<ByteSource> source = archive.openEntry(index, limits, record, &why, mode);
            QVERIFY2(source, qPrintable(why));
            *(mode == InflateAhead::Never ? byReads : ahead) = readAll(*source, pattern, &progress);
        }
    }

    static void compareReadings(const Reading &byReads, const Reading &ahead)
    {
        QCOMPARE(ahead.bytes.size(), byReads.bytes.size());
        QVERIFY(ahead.bytes == byReads.bytes);
        QCOMPARE(ahead.counts, byReads.counts);
        QCOMPARE(ahead.progress, byReads.progress);
        QCOMPARE(ahead.error, byReads.error);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        deflated = write({{QStringLiteral("data.txt"), text}});
        stored = write({{QStringLiteral("data.txt"), text, true}});
    }

    void readsAlikeBothWays_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("isStored");
        QTest::newRow("tiny reads, deflated") << "tiny" << false;
        QTest::newRow("reads of the scanner's size, deflated") << "scanner" << false;
        QTest::newRow("odd reads, deflated") << "odd" << false;
        QTest::newRow("reads larger than all chunks, deflated") << "large" << false;
        QTest::newRow("tiny reads, stored") << "tiny" << true;
        QTest::newRow("odd reads, stored") << "odd" << true;
    }

    void readsAlikeBothWays()
    {
        QFETCH(QString, pattern);
        QFETCH(bool, isStored);

        const QString path = isStored ? stored : deflated;
        QVERIFY(compressedSize(path, "data.txt") > xlsx::detail::kInflateAheadMinCompressedBytes);
        Reading byReads;
        Reading ahead;
        readBothWays(path, readPattern(pattern), ZipLimits(), &byReads, &ahead);
        QVERIFY(ahead.bytes == text);
        QCOMPARE(ahead.counts.last(), qint64(0));
        QVERIFY2(ahead.error.isEmpty(), qPrintable(ahead.error));
        compareReadings(byReads, ahead);
    }

    // The reader stops early in every way it can: the thread must stop and be joined before the
    // stream goes, which the archive checks when it opens the next stream or closes.
    void stopsWhenTheReaderStops_data()
    {
        QTest::addColumn<int>("readBytes");
        QTest::addColumn<int>("cancelAfterCalls");
        QTest::newRow("no read at all") << 0 << 0;
        QTest::newRow("a few KB in tiny reads") << 3000 << 0;
        QTest::newRow("past the first chunks") << 900 * 1024 << 0;
        QTest::newRow("cancelled through progress") << std::numeric_limits<int>::max() << 50;
        QTest::newRow("cancelled at the first read") << std::numeric_limits<int>::max() << 1;
    }

    void stopsWhenTheReaderStops()
    {
        QFETCH(int, readBytes);
        QFETCH(int, cancelAfterCalls);

        ZipArchive archive;
        QString why;
        QVERIFY2(archive.open(deflated, &why), qPrintable(why));
        const qint64 index = entryIndex(archive, "data.txt");
        // Many times over, so that the stop meets the thread in every state.
        for (int round = 0; round < 20; ++round) {
            int calls = 0;
            const auto progress = [&](quint64, quint64) { return cancelAfterCalls == 0 || ++calls < cancelAfterCalls; };
            std::unique_ptr<ByteSource> source =
                archive.openEntry(index, ZipLimits(), progress, &why, InflateAhead::Always);
            QVERIFY2(source, qPrintable(why));
            QByteArray read;
            char buffer[16];
            qint64 n = 1;
            while (read.size() < readBytes && (n = source->read(buffer, 1 + read.size() % 11)) > 0)
                read.append(buffer, int(n));
            if (cancelAfterCalls > 0) {
                QCOMPARE(n, qint64(-1));
                QCOMPARE(source->errorString(), QStringLiteral("Reading was cancelled."));
                QCOMPARE(calls, cancelAfterCalls);
                QVERIFY(source->read(buffer, 1) == -1);
            } else {
                QVERIFY(read == text.left(read.size()));
                QVERIFY(read.size() >= readBytes);
            }
            source.reset();
        }
        // The archive still reads after all those stops.
        std::unique_ptr<ByteSource> source = archive.openEntry(index, ZipLimits(), {}, &why, InflateAhead::Always);
        QVERIFY2(source, qPrintable(why));
        QVector<quint64> none;
        QVERIFY(readAll(*source, {256 * 1024}, &none).bytes == text);
    }

    void boundsAlikeBothWays_data()
    {
        QTest::addColumn<quint64>("ratioCheckBytes");
        QTest::addColumn<quint64>("maxRatio");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("error");
        QTest::newRow("ratio past the bound after 2 MB, tiny reads")
            << quint64(2) << quint64(1) << "tiny" << "more than 1 times its compressed size";
        QTest::newRow("ratio past the bound after 2 MB, odd reads")
            << quint64(2) << quint64(1) << "odd" << "more than 1 times its compressed size";
        QTest::newRow("within the bound") << quint64(2) << quint64(200) << "odd" << "";
    }

    void boundsAlikeBothWays()
    {
        QFETCH(quint64, ratioCheckBytes);
        QFETCH(quint64, maxRatio);
        QFETCH(QString, pattern);
        QFETCH(QString, error);

        const QString path = deflated;
        ZipLimits limits;
        limits.ratioCheckBytes = ratioCheckBytes << 20;
        limits.maxRatio = maxRatio;
        Reading byReads;
        Reading ahead;
        readBothWays(path, readPattern(pattern), limits, &byReads, &ahead);
        if (error.isEmpty()) {
            QVERIFY(ahead.bytes == text);
        } else {
            QCOMPARE(ahead.counts.last(), qint64(-1));
            QVERIFY2(ahead.error.contains(error), qPrintable(ahead.error));
            QVERIFY(ahead.bytes.size() > (2 << 20) && ahead.bytes.size() < text.size());
        }
        compareReadings(byReads, ahead);
    }

    // Damage far past the first chunk of the thread surfaces where and as it did.
    void reportsDamageAlikeBothWays_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("error");
        for (const char *pattern : {"tiny", "scanner", "odd"}) {
            QTest::addRow("stored entry with a changed byte, %s reads", pattern)
                << "stored byte" << pattern << "fails its checksum (CRC error)";
            QTest::addRow("deflated entry with a wrong checksum, %s reads", pattern)
                << "checksum" << pattern << "fails its checksum (CRC error)";
            QTest::addRow("deflated entry with changed compressed bytes, %s reads", pattern)
                << "deflated bytes" << pattern << "The file is damaged";
            QTest::addRow("deflated entry cut short, %s reads", pattern)
                << "cut" << pattern << "The file is damaged or incomplete";
        }
    }

    void reportsDamageAlikeBothWays()
    {
        QFETCH(QString, damage);
        QFETCH(QString, pattern);
        QFETCH(QString, error);

        const bool isStored = damage == QLatin1String("stored byte");
        QByteArray bytes = bytesOf(isStored ? stored : deflated);
        int start = 0;
        int size = 0;
        QVERIFY(firstEntryData(bytes, &start, &size));
        QVERIFY(size > 4 * int(xlsx::detail::kInflateAheadChunkBytes));
        if (isStored) {
            const int at = start + (3 << 20) + 3;
            bytes[at] = bytes[at] == 'x' ? 'y' : 'x';
        } else if (damage == QLatin1String("checksum")) {
            const int central = bytes.lastIndexOf("PK\x01\x02");
            QVERIFY(central > 0);
            putU32(&bytes, 14, ~quint32(0));
            putU32(&bytes, central + 16, ~quint32(0));
        } else if (damage == QLatin1String("deflated bytes")) {
            for (int i = 0; i < 64; ++i)
                bytes[start + size / 2 + i] = char(0xA5 ^ i);
        } else {
            // The sizes still promise the whole entry, but its data stops halfway: the central
            // directory is moved up to follow what is left.
            const int central = bytes.indexOf("PK\x01\x02", start + size);
            QVERIFY(central > 0);
            const int cut = size / 2;
            QByteArray tail = bytes.mid(central);
            const int end = tail.lastIndexOf("PK\x05\x06");
            QVERIFY(end > 0);
            putU32(&tail, end + 16, quint32(start + cut));
            bytes = bytes.left(start + cut) + tail;
        }
        const QString path = writeBytes(bytes);

        Reading byReads;
        Reading ahead;
        readBothWays(path, readPattern(pattern), ZipLimits(), &byReads, &ahead);
        QCOMPARE(ahead.counts.last(), qint64(-1));
        QVERIFY2(ahead.error.contains(error), qPrintable(ahead.error));
        if (isStored || damage == QLatin1String("checksum"))
            QCOMPARE(ahead.bytes.size(), text.size());
        else
            QVERIFY(ahead.bytes.size() > int(xlsx::detail::kInflateAheadChunkBytes));
        if (damage != QLatin1String("deflated bytes") || pattern == QLatin1String("scanner")) {
            compareReadings(byReads, ahead);
            return;
        }
        // Where the compressed data goes wrong, libzip drops what the failing inflate step had
        // produced, so how much comes before the failure depends on the size of the reads. The
        // thread reads in the parsers' size, where both ways agree (above); with other reads
        // both ways still give a part of the same stream and then the same failure.
        QCOMPARE(ahead.error, byReads.error);
        QCOMPARE(byReads.counts.last(), qint64(-1));
        const int common = std::min(ahead.bytes.size(), byReads.bytes.size());
        QVERIFY(ahead.bytes.left(common) == byReads.bytes.left(common));
        QVERIFY(std::abs(ahead.bytes.size() - byReads.bytes.size()) < int(xlsx::detail::kInflateAheadChunkBytes));
        QVERIFY(byReads.bytes.left(1 << 20) == text.left(1 << 20));
    }

    // Through the whole reader: a sheet large enough to be inflated ahead.
    void readsLargeSheet()
    {
        const int rows = 30000;
        const int columns = 8;
        const quint64 seed = 11;
        const QString path = write(package::workbook(noisySheet(rows, columns, seed)));
        QVERIFY(compressedSize(path, "xl/worksheets/sheet1.xml") > xlsx::detail::kInflateAheadMinCompressedBytes);

        QVector<int> seen;
        const xlsx::Document document(path, [&](int percent) {
            seen.append(percent);
            return true;
        });
        QVERIFY2(document.isLoaded(), qPrintable(document.errorString()));
        QCOMPARE(seen.last(), 100);
        QVERIFY(std::is_sorted(seen.cbegin(), seen.cend()));
        const int cells[][2] = {{1, 1}, {1, 8}, {2, 3}, {15000, 5}, {29999, 2}, {30000, 8}};
        for (const auto &cell : cells)
            QCOMPARE(document.read(cell[0], cell[1]).toDouble(), noisyValue(cell[0], cell[1], columns, seed));
        QVERIFY(!document.read(30001, 1).isValid());
    }

    void cancelsLargeSheet_data()
    {
        QTest::addColumn<int>("calls");
        QTest::newRow("at the first report") << 1;
        QTest::newRow("a few reports in") << 8;
    }

    void cancelsLargeSheet()
    {
        QFETCH(int, calls);

        const QString path = write(package::workbook(noisySheet(30000, 8, 5)));
        int made = 0;
        const xlsx::Document document(path, [&](int) { return ++made < calls; });
        QVERIFY(!document.isLoaded());
        QVERIFY(document.wasCancelled());
        QCOMPARE(made, calls);
        QVERIFY(document.errorString().contains("cancelled"));
    }

    // The fast scanner hands the sheet over to expat after its first row: the first stream
    // stops early, and a second one reads it all.
    void readsLargeSheetThatTheScannerHandsOver()
    {
        const int columns = 8;
        const quint64 seed = 3;
        const QString path = write(package::workbook(noisySheet(30000, columns, seed, "<!-- a comment -->")));
        const xlsx::Document document(path);
        QVERIFY2(document.isLoaded(), qPrintable(document.errorString()));
        QCOMPARE(document.read(30000, 8).toDouble(), noisyValue(30000, 8, columns, seed));
        QCOMPARE(document.read(2, 1).toDouble(), noisyValue(2, 1, columns, seed));
    }

    void refusesLargeSheetWithBadChecksum()
    {
        package::Entries entries = package::workbook(noisySheet(30000, 8, 9));
        for (package::Entry &entry : entries) {
            if (entry.name == QLatin1String("xl/worksheets/sheet1.xml"))
                entry.stored = true;
        }
        QByteArray bytes = bytesOf(write(entries));
        // A digit of a value near the end changed after the checksum was taken.
        const int at = bytes.lastIndexOf("<v>") + 3;
        QVERIFY(at > (4 << 20));
        bytes[at] = bytes[at] == '1' ? '2' : '1';
        const xlsx::Document document(writeBytes(bytes));
        QVERIFY(!document.isLoaded());
        QVERIFY(!document.wasCancelled());
        QVERIFY2(document.errorString().contains("fails its checksum (CRC error)"), qPrintable(document.errorString()));
    }
};

QTEST_GUILESS_MAIN(TestInflateAhead)
#include "tst_inflateahead.moc"
