// The streaming writer of workbooks that hold only cells must write the XML that libxlsxwriter
// (through OutputDocument) writes for the same cells, part by part and byte for byte, whatever the
// cells, the number of threads and the size of its blocks; and like OutputDocument it leaves no
// file behind when a save is cancelled or fails.

#include "celltext.h"
#include "outputdocument.h"
#include "sheetreader.h"
#include "streamingworkbook.h"
#include "writerfixtures.h"
#include "zipentries.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <zip.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>

#include <unistd.h>

using xlsx::OutputDocument;

namespace {

// Rows and columns count from 1. The stored type of value decides which write call both writers
// receive, so a number must be put in as exactly the type under test.
struct Cell
{
    int row;
    int column;
    QVariant value; // QString, double, qint64 or quint64
};

struct TestSheet
{
    QString name;
    // sortCells raises this to the last row of a cell. A larger value set beforehand stays, which
    // offers the streaming writer empty rows at the end.
    int rowCount = 0; // rows offered to the streaming writer; at least the last row of a cell
    std::vector<Cell> cells; // sorted by row, then column
};

using TestBook = std::vector<TestSheet>;

// Must run on every sheet before RowIndex sees it: the index needs the cells of a row side by
// side, and the streaming writer refuses cells that do not come from left to right.
void sortCells(TestSheet &sheet)
{
    std::stable_sort(sheet.cells.begin(), sheet.cells.end(), [](const Cell &a, const Cell &b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    for (const Cell &cell : sheet.cells)
        sheet.rowCount = std::max(sheet.rowCount, cell.row);
}

// Writes the reference file. It picks the overload by the stored type, and streamingSheets has to
// make the same choice for the same types, or the two files would be compared for different input.
bool writeThroughLibxlsxwriter(const QString &file, const TestBook &book, QString *error)
{
    OutputDocument document(file);
    for (const TestSheet &sheet : book) {
        document.addSheet(sheet.name);
        for (const Cell &cell : sheet.cells) {
            const int type = cell.value.userType();
            if (type == QMetaType::QString)
                document.write(cell.row, cell.column, cell.value.toString());
            else if (type == QMetaType::LongLong)
                document.write(cell.row, cell.column, cell.value.value<qint64>());
            else if (type == QMetaType::ULongLong)
                document.write(cell.row, cell.column, cell.value.value<quint64>());
            else
                document.write(cell.row, cell.column, cell.value.toDouble());
        }
    }
    const bool saved = document.save();
    *error = document.errorString();
    return saved;
}

// The rows of each sheet, indexed for the fill functions.
struct RowIndex
{
    // One map per sheet, from a row to the half-open range of its cells in TestSheet::cells. Cells
    // in rows 2, 2 and 5 give 2 -> {0, 2} and 5 -> {2, 3}. Rows without cells have no entry.
    std::vector<std::map<int, std::pair<std::size_t, std::size_t>>> rows;
    explicit RowIndex(const TestBook &book)
    {
        for (const TestSheet &sheet : book) {
            std::map<int, std::pair<std::size_t, std::size_t>> index;
            for (std::size_t k = 0; k < sheet.cells.size(); ++k) {
                // The first cell of a row opens a range of one and later cells only move its end.
                // If the cells were not sorted by row, a row that came up again would take in the
                // cells of the rows between.
                auto it = index.find(sheet.cells[k].row);
                if (it == index.end())
                    index[sheet.cells[k].row] = {k, k + 1};
                else
                    it->second.second = k + 1;
            }
            rows.push_back(std::move(index));
        }
    }
};

// The returned fill functions keep plain pointers into book and index, so both must outlive the
// sheets, and index must have been built from this same book.
std::vector<xlsx::SheetRows> streamingSheets(const TestBook &book, const RowIndex &index)
{
    std::vector<xlsx::SheetRows> sheets;
    for (std::size_t s = 0; s < book.size(); ++s) {
        // Taken as a pointer so that the lambda can copy it; a captured reference to the loop's
        // own variables would dangle once the loop moves on.
        const TestSheet *sheet = &book[s];
        const auto *rows = &index.rows[s];
        sheets.push_back({sheet->name, sheet->rowCount, [sheet, rows](int row, xlsx::RowCells &cells) {
                              // The lookup only reads the map, so calls for different rows do not
                              // depend on each other or on their order.
                              const auto it = rows->find(row);
                              // A row without cells returns with nothing added, which is how the
                              // gaps between rows reach the streaming writer.
                              if (it == rows->end())
                                  return;
                              for (std::size_t k = it->second.first; k < it->second.second; ++k) {
                                  const Cell &cell = sheet->cells[k];
                                  // The same choice as in writeThroughLibxlsxwriter, except that a
                                  // quint64 is turned into a double here. Its largest value,
                                  // 18446744073709551615, becomes 18446744073709551616.
                                  const int type = cell.value.userType();
                                  if (type == QMetaType::QString)
                                      cells.text(cell.column, cell.value.toString());
                                  else if (type == QMetaType::LongLong)
                                      cells.integer(cell.column, cell.value.value<qint64>());
                                  else if (type == QMetaType::ULongLong)
                                      cells.number(cell.column, double(cell.value.value<quint64>()));
                                  else
                                      cells.number(cell.column, cell.value.toDouble());
                              }
                          }});
    }
    return sheets;
}

// Every entry of a zip file, uncompressed, by name; a reason in problem when one cannot be read.
std::map<QString, QByteArray> zipParts(const QString &fileName, QString *problem)
{
    std::map<QString, QByteArray> parts;
    for (auto &entry : zipEntries(fileName, problem))
        parts[entry.first] = std::move(entry.second);
    return parts;
}

// The creation time is the one thing the two files may differ in.
QByteArray withoutTimes(QByteArray xml)
{
    // Matches UTC times to the second, ending in Z. Any other form of time stays in the text and
    // would show up as a difference.
    static const QRegularExpression time(QStringLiteral("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ"));
    return QString::fromUtf8(xml).replace(time, QStringLiteral("TIME")).toUtf8();
}

// The first difference of two texts, with a little context.
QString firstDifference(const QByteArray &a, const QByteArray &b)
{
    int at = 0;
    // When one text is the beginning of the other, the loop stops at the end of the shorter one,
    // and the two sizes in the message show what happened.
    while (at < a.size() && at < b.size() && a.at(at) == b.at(at))
        ++at;
    // The excerpt is 140 bytes long and starts up to 60 before the difference. A difference at
    // byte 200 shows bytes 140 to 279, one at byte 10 shows bytes 0 to 139.
    const int from = std::max(0, at - 60);
    // Both excerpts go into one arg call, which replaces its markers together. With separate
    // calls, a percent sign and digit within the first excerpt could be taken for a marker.
    return QStringLiteral("at byte %1 of %2/%3:\n libxlsxwriter: %4\n streaming:     %5")
        .arg(at)
        .arg(a.size())
        .arg(b.size())
        .arg(QString::fromUtf8(a.mid(from, 140)), QString::fromUtf8(b.mid(from, 140)));
}

// Doubles whose shortest or rounded decimal form is easy to get wrong: fixed edge cases in column
// 2 of rows 1 to 33, then 3000 rows of random ones in columns 1, 3 and 4.
TestBook numbersBook()
{
    TestSheet sheet{QStringLiteral("Numbers"), 0, {}};
    // Includes both zeros, the smallest subnormal, the largest and smallest normal doubles, and
    // values near the change between plain and exponent notation. 9007199254740993.0 is 2^53 + 1,
    // which no double holds, so it is stored as 9007199254740992.
    const double fixed[] = {0.1, 1.0 / 3.0, 2.0 / 3.0, 1e300, -1, 1e-5, 1e16, 1.234567890123457e17, -0.0, 0.0,
                            5e-324, std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::min(), 123456.789, 0.000123, 1e15, 999999999999999.9,
                            9007199254740993.0, 9999999999999998.0, 1e-4, 0.0001234567890123456789, 12.5, 0.125,
                            0.375, 1.0 / 9.0, 8.0 / 9.0, 0.5, 100000, 1234567, 53.5, -2.5e-10, 4.35e+21};
    int row = 1;
    for (double v : fixed)
        sheet.cells.push_back({row++, 2, v});
    // The fixed seed gives the same numbers in each run, so a difference found once can be found
    // again.
    QRandomGenerator random(20261218);
    for (int k = 0; k < 3000; ++k) {
        // Taking 64 random bits as a double spreads the values over the whole range of exponents.
        // It can also give a NaN or an infinity, which both writers then have to treat alike.
        quint64 bits = random.generate64();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        // The upper bound of bounded is exclusive, so the powers run from -20 to 20, and the
        // factor before them lies from -0.5 up to but not including 0.5.
        const double scaled = (random.generateDouble() - 0.5) * std::pow(10.0, random.bounded(-20, 21));
        sheet.cells.push_back({row, 1, v});
        sheet.cells.push_back({row, 3, scaled});
        // Numbers with at most one decimal have short texts where they are of ordinary size. A
        // small negative value such as -0.004 rounds to negative zero.
        sheet.cells.push_back({row, 4, std::round(scaled * 10) / 10});
        ++row;
    }
    sortCells(sheet);
    return {sheet};
}

// Whole numbers around the limits where precision or notation changes: the 32-bit and 64-bit
// bounds, 2^53 + 1, which a double cannot hold, and the steps from 15 to 16 and from 16 to 17
// digits.
TestBook integersBook()
{
    TestSheet sheet{QStringLiteral("Integers"), 0, {}};
    const qint64 values[] = {0, 1, -1, 4, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(),
                             qint64(std::numeric_limits<quint32>::max()), (qint64(1) << 53) + 1,
                             std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min(),
                             999999999999999, 1000000000000000, 9999999999999999, 10000000000000000};
    int row = 1;
    for (qint64 v : values)
        sheet.cells.push_back({row++, 1, QVariant(v)});
    // The one value above the range of qint64. It is stored as quint64 so that it takes the branch
    // for unsigned numbers in both writers.
    sheet.cells.push_back({row++, 1, QVariant(std::numeric_limits<quint64>::max())});
    sortCells(sheet);
    return {sheet};
}

// The escape IDs fill column 1 and the further texts column 2 of the rows below.
// readBackByOurReader uses this book too and compares every value as a string, so it must hold
// only texts.
TestBook textsBook()
{
    TestSheet sheet{QStringLiteral("Texts"), 0, {}};
    int row = 1;
    for (const EscapeId &e : escapeIds())
        sheet.cells.push_back({row++, 1, e.id});
    // The last two entries test size. 32767 characters is the most a cell takes, and 10000 times
    // U+010C makes 20000 bytes of UTF-8, so counting bytes instead of characters would show.
    // U+007F, U+0085 and U+00A0 are unusual characters that XML 1.0 nevertheless allows.
    const QStringList more = {QStringLiteral("Patient ID"), QStringLiteral("=1+1"), QStringLiteral("a \"quoted\" 'x'"),
                              QStringLiteral("\t"), QStringLiteral(" "), QStringLiteral("\n"), QStringLiteral("x\r"),
                              QStringLiteral("&"), QStringLiteral("<t>"), QStringLiteral("]]>"),
                              QStringLiteral("Pacient č. 5 ü 日本"), QString(QChar(0x7F)) + QChar(0x85) + QChar(0xA0),
                              QString(32767, QLatin1Char('x')), QString(10000, QChar(0x10C))};
    for (const QString &text : more)
        sheet.cells.push_back({row++, 2, text});
    sortCells(sheet);
    return {sheet};
}

// Null strings, NaN and infinity stand at the edges of the sheets and between real values, so the
// used range and the rows written have to agree even where a cell has nothing to show.
TestBook emptyCellsBook()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    TestSheet gaps{QStringLiteral("Gaps"), 0, {{2, 2, nan}, {3, 1, QString()}, {3, 5, 1.5}, {7, 3, -inf}, {9, 2, 2.0}}};
    TestSheet onlyEmpty{QStringLiteral("Only empty"), 0, {{1, 1, nan}, {4, 3, QString()}}};
    TestSheet none{QStringLiteral("None"), 0, {}};
    TestSheet single{QStringLiteral("Single"), 0, {{3, 4, 1.0}}};
    TestSheet oneRow{QStringLiteral("One row"), 0, {{2, 3, 1.0}, {2, 9, QStringLiteral("x")}}};
    TestSheet oneColumn{QStringLiteral("One column"), 0, {{5, 2, 1.0}, {8, 2, 2.0}}};
    // sortCells counts the NaN in row 6, so six rows are offered although the last real value is
    // in row 1.
    TestSheet emptyTail{QStringLiteral("Empty tail"), 0, {{1, 1, 1.0}, {6, 4, nan}}};
    TestBook book = {gaps, onlyEmpty, none, single, oneRow, oneColumn, emptyTail};
    for (TestSheet &sheet : book)
        sortCells(sheet);
    book[2].rowCount = 0;
    return book;
}

// Sheets that reach the format's limits. The first fills one row up to the last column. The second
// has 120000 short rows, then a long empty stretch, then cells in the last two rows.
TestBook extremesBook()
{
    TestSheet wide{QStringLiteral("Widest"), 0, {}};
    // Every third column holds a text and the others a fraction, so the two kinds of cell
    // alternate along the whole row.
    for (int column = 1; column <= OutputDocument::kMaxColumns; ++column)
        wide.cells.push_back({2, column, column % 3 ? QVariant(double(column) / 7) : QVariant(QStringLiteral("c"))});
    TestSheet longest{QStringLiteral("Longest"), 0, {}};
    // The column moves through 2, 3, 1 from row to row, so neighbouring rows start at different
    // columns.
    for (int row = 1; row <= 120000; ++row)
        longest.cells.push_back({row, 1 + row % 3, QVariant(qint64(row % 5))});
    longest.cells.push_back({OutputDocument::kMaxRows - 1, 1, QStringLiteral("second last")});
    longest.cells.push_back({OutputDocument::kMaxRows, 7, 0.5});
    // The bottom right corner has the longest cell reference a sheet allows. It also makes
    // rowCount the full kMaxRows, so the streaming writer is asked for all the empty rows before
    // it.
    longest.cells.push_back({OutputDocument::kMaxRows, OutputDocument::kMaxColumns, QStringLiteral("last")});
    TestBook book = {wide, longest};
    for (TestSheet &sheet : book)
        sortCells(sheet);
    return book;
}

// The shape of the data analysis sheets: IDs, quadrants, fractions and notes beside the rows.
TestBook analysisShapedBook()
{
    TestBook book;
    // The ampersand in one name has to be escaped where the sheet names are written.
    const QString names[] = {QStringLiteral("Median"), QStringLiteral("Compare 1"), QStringLiteral("AnovaMedian"),
                             QStringLiteral("Convergence&Variability"), QStringLiteral("IdealCompare")};
    for (const QString &name : names) {
        TestSheet sheet{name, 0, {}};
        // One sheet is much wider than the rest, so the blocks of different sheets hold very
        // different numbers of rows.
        const int columns = name == QLatin1String("AnovaMedian") ? 216 : 11;
        for (int column = 2; column <= columns; ++column)
            sheet.cells.push_back({1, column, QStringLiteral("Median difference + Standard Deviation")});
        for (int p = 0; p < 2500; ++p) {
            sheet.cells.push_back({p + 2, 1, QStringLiteral("P%1").arg(p, 7, 10, QLatin1Char('0'))});
            // Whole numbers from 0 to 4 fill the middle columns. The last column is left for the
            // fraction below, which runs from 0 to 8/9.
            for (int column = 2; column < columns; ++column)
                sheet.cells.push_back({p + 2, column, QVariant(qint64((p * column) % 5))});
            sheet.cells.push_back({p + 2, columns, (p % 9) / 9.0});
        }
        // Leaves one empty column after the table: with 11 columns the notes stand in column 13.
        // They are added after the rows they belong to, so it is sortCells that puts them in
        // place.
        sheet.cells.push_back({5, columns + 2, QStringLiteral("Information")});
        sheet.cells.push_back({6, columns + 2, QStringLiteral("1 - same, 0 - different")});
        sortCells(sheet);
        book.push_back(sheet);
    }
    return book;
}

// Holds functions rather than finished books, so the large ones are built only when their own test
// row runs. The keys are the names that sameXmlAsLibxlsxwriter_data hands to the test.
const std::map<QString, TestBook (*)()> &books()
{
    static const std::map<QString, TestBook (*)()> all = {
        {QStringLiteral("numbers"), numbersBook},           {QStringLiteral("integers"), integersBook},
        {QStringLiteral("texts"), textsBook},               {QStringLiteral("empty cells"), emptyCellsBook},
        {QStringLiteral("widest and longest"), extremesBook}, {QStringLiteral("analysis-shaped"), analysisShapedBook},
    };
    return all;
}

// Many blocks on several sheets: 30,000 rows of 12 cells each.
std::vector<xlsx::SheetRows> manyBlocks()
{
    std::vector<xlsx::SheetRows> sheets;
    // The fill function captures nothing and computes each cell from its row and column, so these
    // sheets depend on no other object's lifetime. The numbers are eighths from 0 to 2, which a
    // double holds exactly.
    for (int s = 1; s <= 3; ++s)
        sheets.push_back({QStringLiteral("Sheet %1").arg(s), 30000, [](int row, xlsx::RowCells &cells) {
                              cells.text(1, QStringLiteral("P%1").arg(row));
                              for (int column = 2; column <= 12; ++column)
                                  cells.number(column, (row * column % 17) / 8.0);
                          }});
    return sheets;
}

// Hidden and system entries are listed as well, so a temporary file left behind under such a name
// cannot go unnoticed.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Gives an empty array when the file cannot be opened, as when the name is that of a folder. A
// test must therefore compare with content that is not empty.
QByteArray contentOf(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &fileName, const QByteArray &content)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the slot without that ending. Each test works in its own temporary folder, which is removed
// when the test returns, so no state passes between them.
class TestStreamingWorkbook : public QObject
{
    Q_OBJECT

private slots:
    void sameXmlAsLibxlsxwriter_data()
    {
        QTest::addColumn<QString>("book");
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("blockBytes");
        // Each book runs twice. One thread with blocks of 1 MiB needs few joins between blocks,
        // while four threads with blocks of 3000 bytes need many and may finish them out of order.
        for (const auto &entry : books()) {
            QTest::newRow(qPrintable(entry.first + QStringLiteral(", 1 thread, large blocks")))
                << entry.first << 1 << (1 << 20);
            QTest::newRow(qPrintable(entry.first + QStringLiteral(", 4 threads, small blocks")))
                << entry.first << 4 << 3000;
        }
    }

    void sameXmlAsLibxlsxwriter()
    {
        QFETCH(QString, book);
        QFETCH(int, threads);
        QFETCH(int, blockBytes);
        // This book and the index below must stay alive until the streaming writer returns,
        // because the fill functions point into them.
        const TestBook cells = books().at(book)();
        QTemporaryDir dir;
        const QString reference = dir.filePath(QStringLiteral("libxlsxwriter.xlsx"));
        const QString streamed = dir.filePath(QStringLiteral("streaming.xlsx"));
        QString error;
        QVERIFY2(writeThroughLibxlsxwriter(reference, cells, &error), qPrintable(error));
        const RowIndex index(cells);
        xlsx::StreamingOptions options;
        options.threads = threads;
        options.blockBytes = std::size_t(blockBytes);
        // The empty braces stand for no progress function, so this save cannot be cancelled.
        QVERIFY2(xlsx::writeStreamingWorkbook(streamed, streamingSheets(cells, index), &error, {}, options),
                 qPrintable(error));

        QString problem;
        const auto expected = zipParts(reference, &problem);
        // Both calls share problem, which is written only on a failure, so the single check below
        // covers both files.
        const auto actual = zipParts(streamed, &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QStringList expectedNames, actualNames;
        for (const auto &part : expected)
            expectedNames << part.first;
        for (const auto &part : actual)
            actualNames << part.first;
        // Comparing the names first gives a clear message for a missing or extra part, and ensures
        // that actual.at finds each part in the loop below.
        QCOMPARE(actualNames, expectedNames);
        for (const auto &part : expected) {
            // Times are masked in this one part only. A time that appeared in another part would
            // still count as a difference.
            const QByteArray want = part.first == QLatin1String("docProps/core.xml") ? withoutTimes(part.second)
                                                                                     : part.second;
            const QByteArray got = part.first == QLatin1String("docProps/core.xml")
                                       ? withoutTimes(actual.at(part.first))
                                       : actual.at(part.first);
            QVERIFY2(got == want, qPrintable(part.first + QLatin1Char(' ') + firstDifference(want, got)));
        }
    }

    // Equal XML shows that the two writers agree; this test shows that the texts also survive the
    // way back, with the escapes undone.
    void readBackByOurReader()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("texts.xlsx"));
        const TestBook cells = textsBook();
        const RowIndex index(cells);
        QString error;
        xlsx::StreamingOptions options;
        // Far below the 32767 characters of the longest text, so a single cell is larger than a
        // whole block.
        options.blockBytes = 2000;
        QVERIFY2(xlsx::writeStreamingWorkbook(file, streamingSheets(cells, index), &error, {}, options),
                 qPrintable(error));
        SheetReader reader(file, QStringLiteral("Texts"));
        QVERIFY2(reader.isLoaded(), qPrintable(reader.errorString()));
        for (const Cell &cell : cells[0].cells)
            QCOMPARE(reader.read(cell.row, cell.column).toString(), cell.value.toString());
    }

    // The callback refuses once percent reaches stopAt. With 0 the very first report cancels, 40
    // falls in the middle of the work, and 99 is the last step before completion.
    void cancelledSaveLeavesNothing_data()
    {
        QTest::addColumn<int>("stopAt");
        QTest::addColumn<bool>("existing");
        QTest::newRow("at the start, new file") << 0 << false;
        QTest::newRow("while compressing, new file") << 40 << false;
        QTest::newRow("while compressing, existing file") << 40 << true;
        QTest::newRow("at the last block, existing file") << 99 << true;
    }

    void cancelledSaveLeavesNothing()
    {
        QFETCH(int, stopAt);
        QFETCH(bool, existing);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("cancel.xlsx"));
        // Not a workbook at all, only bytes that are easy to recognise, so any change to the old
        // file shows in the comparison at the end.
        const QByteArray old("the workbook from yesterday");
        if (existing)
            QVERIFY(writeFile(target, old));
        xlsx::StreamingOptions options;
        options.threads = 4;
        options.blockBytes = 16384;
        QVector<int> seen;
        QString error;
        const bool saved = xlsx::writeStreamingWorkbook(target, manyBlocks(), &error,
                                                        [&](int percent) {
                                                            seen.append(percent);
                                                            // Returning false asks the writer to stop. With
                                                            // stopAt 40 the reports 0 to 39 continue and 40
                                                            // cancels.
                                                            return percent < stopAt;
                                                        },
                                                        options);
        QVERIFY(!saved);
        QVERIFY2(error.contains(QLatin1String("cancelled")) && error.contains(QLatin1String("cancel.xlsx")),
                 qPrintable(error));
        QVERIFY(!seen.isEmpty());
        // Holds only if the writer does not step over stopAt and makes no further report after the
        // refusal.
        QCOMPARE(seen.last(), stopAt);
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
        // The folder may hold the old file or nothing; a partial or temporary file would be one
        // entry too many.
        QCOMPARE(entriesOf(dir.path()), existing ? QStringList(QStringLiteral("cancel.xlsx")) : QStringList());
        if (existing)
            QCOMPARE(contentOf(target), old);
    }

    void progressRunsUpTo100()
    {
        QTemporaryDir dir;
        xlsx::StreamingOptions options;
        options.blockBytes = 16384;
        QVector<int> seen;
        QString error;
        QVERIFY2(xlsx::writeStreamingWorkbook(dir.filePath(QStringLiteral("p.xlsx")), manyBlocks(), &error,
                                              [&](int percent) {
                                                  seen.append(percent);
                                                  return true;
                                              },
                                              options),
                 qPrintable(error));
        // Guards against a writer that reports only the start and the end, which the checks below
        // would accept.
        QVERIFY(seen.size() > 50);
        QCOMPARE(seen.first(), 0);
        QCOMPARE(seen.last(), 100);
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
    }

    void failedSaveLeavesExistingFile_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("disk full while compressing") << QStringLiteral("full disk");
        QTest::newRow("target is a folder") << QStringLiteral("folder");
        QTest::newRow("missing folder") << QStringLiteral("missing");
    }

    void failedSaveLeavesExistingFile()
    {
        QFETCH(QString, fault);
        QTemporaryDir dir;
        // A folder of its own inside the temporary one, because the full disk case mounts a small
        // file system over it.
        const QString folder = dir.filePath(QStringLiteral("small"));
        QVERIFY(QDir().mkpath(folder));
        QString target = folder + QStringLiteral("/patients.xlsx");
        const QByteArray old(4096, 'x');
        if (fault == QLatin1String("full disk")) {
            // Mounting needs root, so elsewhere this case is skipped rather than failed, while the
            // other two cases still run.
            if (::geteuid() != 0)
                QSKIP("mounting a small file system for the full disk needs root");
            // The file system holds only 256 KiB, meant to run out while the three sheets of 30000
            // rows are being written.
            if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                            QStringLiteral("-o"), QStringLiteral("size=256k"),
                                                            QStringLiteral("tmpfs"), folder})
                != 0)
                QSKIP("this machine does not allow mounting a tmpfs");
            // Written after mounting, since the mount hides whatever the folder held before.
            QVERIFY(writeFile(target, old));
        } else if (fault == QLatin1String("folder")) {
            // The target name itself becomes a folder, so a file cannot take its place.
            QVERIFY(QDir().mkpath(target));
        } else {
            target = dir.filePath(QStringLiteral("missing/patients.xlsx"));
        }
        const QStringList before = entriesOf(folder);
        xlsx::StreamingOptions options;
        options.threads = 3;
        options.blockBytes = 16384;
        QString error;
        const bool saved = xlsx::writeStreamingWorkbook(target, manyBlocks(), &error, {}, options);
        // The listing and the content have to be read before the umount, because the files of a
        // tmpfs vanish with it.
        const QStringList after = entriesOf(folder);
        const QByteArray content = contentOf(target);
        // Comes before the checks because a failing QVERIFY returns at once, which would leave the
        // file system mounted and keep the temporary folder from being removed.
        if (fault == QLatin1String("full disk"))
            QProcess::execute(QStringLiteral("umount"), {folder});
        QVERIFY(!saved);
        QVERIFY2(error.contains(QLatin1String("patients.xlsx")), qPrintable(error));
        QCOMPARE(after, before);
        if (fault == QLatin1String("full disk")) {
            // The message must carry the system's own text for a full disk, so a failure for some
            // other reason does not pass this case.
            QVERIFY2(error.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(error));
            QCOMPARE(content, old);
        }
    }

    // The number selects the fault that refusedSheets builds in, and reason is a piece of text the
    // error must contain, so a refusal on other grounds fails the test.
    void refusedSheets_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("cells given right to left") << 0 << QStringLiteral("from left to right");
        QTest::newRow("column past the last") << 1 << QStringLiteral("outside");
        QTest::newRow("text longer than a cell holds") << 2 << QStringLiteral("32767");
        QTest::newRow("sheet name with a slash") << 3 << QStringLiteral("a/b");
        QTest::newRow("same sheet name twice") << 4 << QStringLiteral("TWICE");
        QTest::newRow("no file name") << 5 << QStringLiteral("no file name");
    }

    void refusedSheets()
    {
        QFETCH(int, fault);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString file = fault == 5 ? QString() : dir.filePath(QStringLiteral("refused.xlsx"));
        std::vector<xlsx::SheetRows> sheets;
        sheets.push_back({fault == 3 ? QStringLiteral("a/b") : QStringLiteral("Twice"), 50,
                          [fault](int row, xlsx::RowCells &cells) {
                              // Comes at row 40 of 50, so the fault appears only after good rows
                              // have been accepted.
                              if (fault == 0 && row == 40) {
                                  cells.number(3, 1.0);
                                  cells.number(2, 1.0);
                              } else if (fault == 1 && row == 7) {
                                  cells.number(OutputDocument::kMaxColumns + 1, 1.0);
                              } else if (fault == 2 && row == 9) {
                                  // As given the text has 32760 + 7 = 32767 characters, which
                                  // would just fit. Its literal escape must be stored as
                                  // _x005F_x0041_, six characters longer, which makes 32773. So
                                  // the limit has to be applied to the escaped text.
                                  cells.text(1, QString(int(xlsx::kMaxCellTextLength) - 7, QLatin1Char('a'))
                                                    + QStringLiteral("_x0041_"));
                              } else {
                                  cells.number(1, double(row));
                              }
                          }});
        // Differs from the first name only in case, which must still count as the same name.
        if (fault == 4)
            sheets.push_back({QStringLiteral("TWICE"), 1, [](int, xlsx::RowCells &) {}});
        QString error;
        QVERIFY(!xlsx::writeStreamingWorkbook(file, sheets, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        // A refused workbook leaves the folder empty, even when the fault came up while rows were
        // being filled.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
};

// Runs without a graphical session, since no test needs a window. The include that follows brings
// in the moc code that a Q_OBJECT class defined in a source file needs.
QTEST_GUILESS_MAIN(TestStreamingWorkbook)
#include "tst_streamingworkbook.moc"
