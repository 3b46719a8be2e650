// Inputs on which the fuzz targets found a fault, kept so that the fault stays mended. The sheet
// rows go through the fast scanner (in reads of the given size) and through expat: the scanner
// must take the sheet and read the cells that expat reads.

#include "sheetparser.h"

#include <QtTest>

#include <vector>

using namespace xlsx::detail;

namespace {

struct Cell
{
    quint32 row;
    quint32 column;
    QString text; // the cell's text, or its number in shortest form
    bool operator==(const Cell &other) const
    {
        return row == other.row && column == other.column && text == other.text;
    }
};

std::vector<Cell> cellsOf(const CellStore &cells, const StringPool &strings)
{
    std::vector<Cell> list;
    cells.forEach([&](quint32 row, quint32 column, quint64 value) {
        list.push_back({row, column,
                        cell::isString(value) ? strings.at(cell::stringIndex(value))
                        : cell::isBoolean(value) ? QStringLiteral("bool %1").arg(cell::boolean(value))
                                                 : QString::number(cell::number(value), 'g', 17)});
    });
    return list;
}

} // namespace

class TestFuzzFindings : public QObject
{
    Q_OBJECT

private slots:
    void fastScannerReadsWhatExpatReads_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<int>("readSize");
        QTest::addColumn<int>("cells");

        const QByteArray declared = "<?xml version=\"1.0\"?>\n<worksheet "
                                    "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                                    "<row r=\"2\"><c r=\"B2\"><v>53</v></c></row></sheetData></worksheet>";
        // The scanner took a declaration cut by the end of a read for a processing instruction.
        QTest::newRow("declaration cut after 4 bytes") << declared << 4 << 1;
        QTest::newRow("declaration cut after 8 bytes") << declared << 8 << 1;
        QTest::newRow("declaration after a byte order mark, cut") << "\xEF\xBB\xBF" + declared << 5 << 1;
        QTest::newRow("declaration in one read") << declared << 4096 << 1;
    }

    void fastScannerReadsWhatExpatReads()
    {
        QFETCH(QByteArray, xml);
        QFETCH(int, readSize);
        QFETCH(int, cells);

        StringPool fastStrings;
        CellStore fastCells;
        QString error;
        MemorySource fastSource(xml.constData(), size_t(xml.size()), size_t(readSize));
        QCOMPARE(parseSheetXmlFast(fastSource, &fastStrings, 0, &fastCells, &error), FastScanResult::Done);

        StringPool slowStrings;
        CellStore slowCells;
        MemorySource slowSource(xml.constData(), size_t(xml.size()));
        QVERIFY2(parseSheetXmlExpat(slowSource, &slowStrings, 0, &slowCells, &error), qPrintable(error));
        QCOMPARE(int(fastCells.size()), cells);
        QVERIFY(cellsOf(fastCells, fastStrings) == cellsOf(slowCells, slowStrings));
    }
};

QTEST_GUILESS_MAIN(TestFuzzFindings)
#include "tst_fuzzfindings.moc"
