// Whichever codec reads, the streaming writer deflates its blocks with zlib. The same workbook
// written while each codec is in force must hold the same parts, each inflating to the same bytes,
// deflate to the same size, and read back the same through our reader (on either codec, so that
// ISA-L inflates what the writer's blocks joined into one stream) and through openpyxl.

#include "analysisworkbook.h"
#include "codec.h"
#include "sheetreader.h"
#include "streamingworkbook.h"
#include "writerfixtures.h"
#include "zipentries.h"

#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <zip.h>

#include <cmath>
#include <map>

using xlsx::detail::Codec;

namespace {

constexpr int kPatients = 3000;

// Patients with series of 1 to 30 values, scores with many digits, and some not numbers.
void cohort(QVector<PatientRecord> *records, QVector<PatientScores> *scores)
{
    QRandomGenerator random(20270103);
    const QVector<EscapeId> odd = escapeIds();
    for (int k = 0; k < kPatients; ++k) {
        PatientRecord record;
        record.id = k < odd.size() ? odd[k].id : QStringLiteral("P%1").arg(k + 1, 7, 10, QLatin1Char('0'));
        const int count = 1 + int(random.bounded(30));
        for (int v = 0; v < count; ++v)
            record.values.append(std::round(300 + random.bounded(900.0)) / 10);
        record.idealKvadrant = k % 5 == 0 ? -1 : k % 4 + 1;
        PatientScores score;
        score.id = record.id;
        for (int m = 0; m < 3; ++m) {
            score.convergence[std::size_t(m)] = k % 17 == m ? kNotANumber : random.bounded(4.0) - 2;
            score.variability[std::size_t(m)] = k % 23 == m ? kNotANumber : random.bounded(20.0);
        }
        records->append(record);
        scores->append(score);
    }
}

// Texts of every kind and size in small blocks, with long runs of rows without cells, so that
// blocks of nothing but a flush fall between the others.
std::vector<xlsx::SheetRows> textsWithGaps()
{
    std::vector<xlsx::SheetRows> sheets;
    sheets.push_back({QStringLiteral("Texts"), 40000, [](int row, xlsx::RowCells &cells) {
                          if (row % 5000 >= 300)
                              return;
                          const QVector<EscapeId> &odd = escapeIds();
                          cells.text(1, odd[row % odd.size()].id);
                          cells.number(2, row / 7.0);
                          if (row % 97 == 0)
                              cells.text(3, QString(1 + row % 32767, QChar(0x10C + row % 40)));
                          cells.text(4, QStringLiteral("Pacient č. %1 ü 日本 & <t>").arg(row));
                      }});
    sheets.push_back({QStringLiteral("Empty"), 0, [](int, xlsx::RowCells &) {}});
    sheets.push_back({QStringLiteral("Sparse"), 20000, [](int row, xlsx::RowCells &cells) {
                          if (row == 1 || row == 20000)
                              cells.number(30, row);
                      }});
    return sheets;
}

QString runPython(const QStringList &arguments)
{
    QProcess python;
    python.setProcessChannelMode(QProcess::MergedChannels);
    python.start(QStringLiteral(HBA1C_PYTHON3), arguments);
    if (!python.waitForStarted())
        return QStringLiteral("python3 could not be started");
    if (!python.waitForFinished(300000))
        return QStringLiteral("python3 did not finish in time");
    const QString output = QString::fromUtf8(python.readAll());
    if (output.contains(QLatin1String("No module named 'openpyxl'")))
        return QStringLiteral("this test needs openpyxl for the system's python3 (Debian package python3-openpyxl)");
    if (python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
        return output.isEmpty() ? QStringLiteral("check_same_cells.py failed") : output;
    return {};
}

} // namespace

class TestWriterCodecs : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    Codec m_initial = xlsx::detail::codec();

    // Writes the workbook of the given kind to fileName on the given codec.
    bool write(const QString &kind, Codec codec, const QString &fileName, QString *error)
    {
        xlsx::detail::setCodec(codec);
        bool ok = false;
        if (kind == QLatin1String("analysis")) {
            QVector<PatientRecord> records;
            QVector<PatientScores> scores;
            cohort(&records, &scores);
            PatientScores centre;
            centre.convergence = {{0.0, 0.0, 0.0}};
            centre.variability = {{10.0, 10.0, 10.0}};
            ok = writeAnalysisWorkbook(fileName, records, scores, centre, error);
        } else {
            xlsx::StreamingOptions options;
            options.threads = 4;
            options.blockBytes = 3000;
            ok = xlsx::writeStreamingWorkbook(fileName, textsWithGaps(), error, {}, options);
        }
        xlsx::detail::setCodec(m_initial);
        return ok;
    }

private slots:
    void initTestCase()
    {
        if (!xlsx::detail::isalBuiltIn())
            QSKIP("this build has zlib alone");
        QVERIFY(m_dir.isValid());
        QVERIFY(useOffsetCount(m_dir, 3));
    }

    void cleanup() { xlsx::detail::setCodec(m_initial); }

    void sameWorkbookOnBothCodecs_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        // The same deflate either way: only the time of the save in docProps/core.xml may differ.
        QTest::addColumn<double>("largestRatio");
        QTest::newRow("data analysis workbook, 3,000 patients")
            << "analysis" << "AnovaMedian" << kPatients + 2 << 220 << 1.0001;
        QTest::newRow("texts and empty rows in blocks of 3,000 bytes, 4 threads")
            << "texts" << "Texts" << 40001 << 5 << 1.0001;
    }

    void sameWorkbookOnBothCodecs()
    {
        QFETCH(QString, kind);
        QFETCH(QString, sheet);
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(double, largestRatio);
        const QString onZlib = m_dir.filePath(kind + QStringLiteral("-zlib.xlsx"));
        const QString onIsal = m_dir.filePath(kind + QStringLiteral("-isal.xlsx"));
        QString error;
        QVERIFY2(write(kind, Codec::Zlib, onZlib, &error), qPrintable(error));
        QVERIFY2(write(kind, Codec::Isal, onIsal, &error), qPrintable(error));

        QString problem;
        const auto expected = zipEntries(onZlib, &problem);
        const auto actual = zipEntries(onIsal, &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(actual.size(), expected.size());
        for (std::size_t k = 0; k < expected.size(); ++k) {
            QCOMPARE(actual[k].first, expected[k].first);
            // docProps/core.xml holds the time of the save, which the two may differ in.
            if (expected[k].first != QLatin1String("docProps/core.xml"))
                QVERIFY2(actual[k].second == expected[k].second, qPrintable(expected[k].first));
        }

        const double ratio = double(QFileInfo(onIsal).size()) / double(QFileInfo(onZlib).size());
        QVERIFY2(ratio <= largestRatio, qPrintable(QStringLiteral("the file written under ISA-L is %1 of the one under zlib").arg(ratio)));

        // Our reader, on each codec, reads both files alike.
        for (Codec reading : {Codec::Zlib, Codec::Isal}) {
            xlsx::detail::setCodec(reading);
            SheetReader fromZlib(onZlib, sheet);
            SheetReader fromIsal(onIsal, sheet);
            QVERIFY2(fromZlib.isLoaded(), qPrintable(fromZlib.errorString()));
            QVERIFY2(fromIsal.isLoaded(), qPrintable(fromIsal.errorString()));
            int filled = 0;
            for (int row = 1; row <= rows; ++row) {
                for (int column = 1; column <= columns; ++column) {
                    const QVariant want = fromZlib.read(row, column);
                    filled += want.isValid() ? 1 : 0;
                    QString why;
                    QVERIFY2(sameCell(fromIsal.read(row, column), want, &why),
                             qPrintable(QStringLiteral("row %1, column %2: %3").arg(row).arg(column).arg(why)));
                }
            }
            QVERIFY(filled > 1000);
        }

        const QString difference =
            runPython({QStringLiteral(HBA1C_TEST_DATA_DIR "/check_same_cells.py"), onZlib, onIsal});
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
};

QTEST_GUILESS_MAIN(TestWriterCodecs)
#include "tst_writercodecs.moc"
