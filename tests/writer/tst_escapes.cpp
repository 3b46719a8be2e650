/*
 * Checks that patient IDs holding awkward characters survive being written to a workbook and read
 * back. escapeIds() supplies the IDs, and initTestCase() writes one patient per ID into a results
 * and an analysis workbook. The tests that follow read those two files and change neither, so they
 * depend on that step. The checks go from small to large: the bytes made for a single text, then
 * the XML of the worksheets, then the ID cells as SheetReader returns them.
 */
#include "analysisworkbook.h"
#include "celltext.h"
#include "resultsworkbook.h"
#include "sheetreader.h"
#include "writerfixtures.h"

#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <zip.h>

namespace {

// Keeps the order of escapeIds(), because idsComeBack_data() turns an index in that list straight
// into a row or column.
QVector<PatientRecord> escapeRecords()
{
    QVector<PatientRecord> records;
    for (const EscapeId &e : escapeIds()) {
        PatientRecord record;
        record.id = e.id;
        record.values = {50.0, 52.5, 51.0};
        record.idealKvadrant = 2;
        records.append(record);
    }
    return records;
}

// Walks a second, freshly built escapeRecords(), so scores and records agree in length, order and
// ID.
QVector<PatientScores> escapeScores()
{
    QVector<PatientScores> scores;
    for (const PatientRecord &record : escapeRecords()) {
        PatientScores s;
        s.id = record.id;
        s.convergence = {{-1.0, 0.5, 1.0}};
        s.variability = {{2.0, 20.0, 3.0}};
        scores.append(s);
    }
    return scores;
}

// Every worksheet part must be well-formed XML 1.0, whatever the IDs hold.
QString checkWellFormed(const QString &fileName)
{
    int status = 0;
    zip_t *archive = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &status);
    if (!archive)
        return QStringLiteral("not a zip archive");
    QString problem;
    int sheets = 0;
    // Stops at the first problem, so the message names the first sheet that failed.
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0) && problem.isEmpty(); ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) != 0)
            continue;
        const QString name = QString::fromUtf8(stat.name);
        if (!name.startsWith(QLatin1String("xl/worksheets/")))
            continue;
        // Counted so that an archive without worksheets is reported below instead of passing
        // because nothing was checked.
        ++sheets;
        // stat.size is the uncompressed size, so one read must fill the buffer exactly; a shorter
        // read counts as a problem.
        QByteArray xml(int(stat.size), '\0');
        zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        if (!file || zip_fread(file, xml.data(), stat.size) != zip_int64_t(stat.size))
            problem = name + QStringLiteral(": cannot be read");
        // zip_fopen_index() gives null on failure, and there is then nothing to close.
        if (file)
            zip_fclose(file);
        QXmlStreamReader reader(xml);
        // atEnd() also becomes true at a parse error, so malformed XML ends the loop and
        // hasError() tells the two endings apart.
        while (!reader.atEnd())
            reader.readNext();
        // A read failure found above is kept; otherwise the XML error of a half-filled buffer
        // would hide the real cause.
        if (problem.isEmpty() && reader.hasError())
            problem = QStringLiteral("%1: line %2: %3").arg(name).arg(reader.lineNumber()).arg(reader.errorString());
    }
    // Closes the archive without writing anything back to the file.
    zip_discard(archive);
    if (problem.isEmpty() && sheets == 0)
        problem = QStringLiteral("no worksheet");
    return problem;
}

} // namespace

class TestEscapes : public QObject
{
    Q_OBJECT

private:
    // Must outlive the tests, since both workbooks lie in it; its destructor removes them.
    QTemporaryDir m_dir;
    QString m_results;
    QString m_analysis;

private slots:
    // Qt Test runs this before the test functions and skips them if a check here fails.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(useOffsetCount(m_dir, 3));
        m_results = m_dir.filePath(QStringLiteral("results.xlsx"));
        m_analysis = m_dir.filePath(QStringLiteral("analysis.xlsx"));
        QString error;
        QVERIFY2(writeResultsWorkbook(m_results, escapeRecords(), escapeScores(), &error), qPrintable(error));
        QVERIFY2(writeAnalysisWorkbook(m_analysis, escapeRecords(), escapeScores(), PatientScores(), &error),
                 qPrintable(error));
    }

    void fileText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("plain") << QStringLiteral("P-1 <&>") << QByteArray("P-1 <&>");
        QTest::newRow("U+FFFF") << QString(QChar(0xFFFF)) << QByteArray("_xFFFF_");
        // U+0001 is not allowed in XML 1.0, and a parser would turn a raw carriage return into a
        // line feed, so both are escaped. Tab and line feed stay as they are.
        QTest::newRow("control and carriage return")
            << QStringLiteral("a\x01\r\tb\n") << QByteArray("a_x0001__x000D_\tb\n");
        // Half a surrogate pair has no UTF-8 form, so it is escaped, while the full pair in the
        // next row becomes one four-byte sequence.
        QTest::newRow("lone surrogate") << QString(QChar(0xDBFF)) << QByteArray("_xDBFF_");
        QTest::newRow("pair") << QString::fromUtf8("\xF0\x9F\x98\x80") << QByteArray("\xF0\x9F\x98\x80");
        QTest::newRow("non-ASCII") << QStringLiteral("č") << QByteArray("\xC4\x8D");
        // Text that already looks like an escape gets its first underscore escaped as _x005F_;
        // otherwise a reader would turn _x0041_ into "A".
        QTest::newRow("literal escape") << QStringLiteral("_x0041_") << QByteArray("_x005F_x0041_");
        QTest::newRow("two literal escapes in a row")
            << QStringLiteral("_x0041__x0042_") << QByteArray("_x005F_x0041__x005F_x0042_");
        QTest::newRow("escape cut short") << QStringLiteral("_x004") << QByteArray("_x004");
        QTest::newRow("upper-case X is no escape") << QStringLiteral("_X0041_") << QByteArray("_X0041_");
    }

    void fileText()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, expected);
        QCOMPARE(xlsx::cellTextUtf8(text), expected);
    }

    void workbooksAreWellFormed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("results") << QStringLiteral("results");
        QTest::newRow("analysis") << QStringLiteral("analysis");
    }

    void workbooksAreWellFormed()
    {
        QFETCH(QString, kind);
        const QString problem = checkWellFormed(kind == QLatin1String("results") ? m_results : m_analysis);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void idsComeBack_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("sheetName");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("id");
        // Where the first ID of a sheet stands. With across set, the following IDs go to the
        // right, otherwise downwards.
        struct Place
        {
            const char *kind;
            const char *sheet;
            int firstRow;
            int column;
            bool across;
        };
        // For the third ID, k = 2: "Method result" gives row 1, column 2 + 2 = 4, and
        // "Convergence&Variability" gives row 3 + 2 = 5, column 6.
        const Place places[] = {
            {"results", "Data", 2, 1, false},
            {"results", "Method result", 1, 2, true},
            {"analysis", "Median", 2, 1, false},
            {"analysis", "Compare 4", 2, 1, false},
            {"analysis", "Convergence&Variability", 3, 6, false},
            {"analysis", "Variability compare 2", 2, 1, false},
            {"analysis", "IdealCompare", 2, 1, false},
        };
        const QVector<EscapeId> ids = escapeIds();
        for (const Place &place : places) {
            for (int k = 0; k < ids.size(); ++k) {
                const int row = place.across ? place.firstRow : place.firstRow + k;
                const int column = place.across ? place.column + k : place.column;
                QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(place.sheet),
                                                                     QLatin1String(ids[k].name))))
                    << QString::fromLatin1(place.kind) << QString::fromUtf8(place.sheet) << row << column
                    << ids[k].id;
            }
        }
    }

    void idsComeBack()
    {
        QFETCH(QString, kind);
        QFETCH(QString, sheetName);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, id);
        SheetReader reader(kind == QLatin1String("results") ? m_results : m_analysis, sheetName);
        QVERIFY2(reader.isLoaded(), qPrintable(reader.errorString()));
        const QVariant value = reader.read(row, column);
        // The type is checked first, because a number would also convert with toString() and could
        // then pass as the ID.
        QCOMPARE(value.userType(), int(QMetaType::QString));
        QCOMPARE(value.toString(), id);
    }
};

QTEST_GUILESS_MAIN(TestEscapes)
#include "tst_escapes.moc"
