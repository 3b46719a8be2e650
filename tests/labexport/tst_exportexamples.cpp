// The two example exports give the patients, dates and values a person reads in them: detection
// alone finds how to read them, and the result is compared with an independent reading in Python
// (check_examples.py: the csv module and openpyxl).
#include "detection.h"
#include "importer.h"
#include "longworkbook.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

namespace {

// HBA1C_SOURCE_DIR must be defined by the build as a quoted string, since it is joined to the
// literal beside it at compile time.
QString example(const char *name) { return QStringLiteral(HBA1C_SOURCE_DIR "/examples/") + QLatin1String(name); }

// Gives the script's standard output, which has to match summary() character for character. A
// failure comes back as text instead of stopping the test: it cannot equal a summary, so the
// comparison fails and prints the Python error.
QString independentReading(const QString &kind, const QString &path)
{
    QProcess python;
    python.start(QStringLiteral(HBA1C_PYTHON3), {QStringLiteral(HBA1C_TEST_DATA_DIR "/check_examples.py"), kind, path});
    // False also when the interpreter could not be started or runs longer than 60 seconds.
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return QStringLiteral("python failed: ") + QString::fromUtf8(python.readAllStandardError());
    return QString::fromUtf8(python.readAllStandardOutput());
}

// One line per patient: ID, number of values, mean, first and last date, parted by tabs. Each
// record must have at least one value and one date, as the mean divides by the count and first()
// needs an element.
QString summary(const QVector<PatientRecord> &records)
{
    QString text;
    for (const PatientRecord &record : records) {
        double sum = 0;
        for (double value : record.values)
            sum += value;
        text += QStringLiteral("%1\t%2\t%3\t%4\t%5\n")
                    .arg(record.id)
                    .arg(record.values.size())
                    .arg(QString::number(sum / record.values.size(), 'g', 9))
                    .arg(record.dates.first().toString(Qt::ISODate), record.dates.last().toString(Qt::ISODate));
    }
    return text;
}

} // namespace

class TestExportExamples : public QObject
{
    Q_OBJECT

private slots:
    void czechCsv();
    void americanWorkbook();
};

void TestExportExamples::czechCsv()
{
    const QString path = example("lab-export-cz.csv");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(labexport::kSampleBytes);
    // atEnd() is asked after the read, so it tells whether the sample took in the whole file.
    labexport::Detection detection = labexport::detectText(head, file.atEnd());
    labexport::ImportOptions &options = detection.options;
    QCOMPARE(options.encoding, labexport::Encoding::Windows1250);
    QCOMPARE(options.separator, QLatin1Char(';'));
    QCOMPARE(options.decimal, QLatin1Char(','));
    QCOMPARE(options.startLine, qint64(2));
    QCOMPARE(options.dateForm, labexport::DateForm::DayMonthYear);
    QCOMPARE(options.unit, labexport::Unit::PerLine);
    QVERIFY2(detection.notes.isEmpty(), qPrintable(detection.notes.join(QLatin1Char('\n'))));
    // A fixed day keeps the check for future dates, and with it the counts below, the same
    // whenever the test runs.
    options.today = QDate(2026, 12, 18);

    const labexport::ImportResult result = labexport::importTextFile(path, options);
    QVERIFY(result.ok);
    // The text is compared whole, so the order of the patients must agree as well.
    QCOMPARE(summary(result.records), independentReading(QStringLiteral("cz"), path));
    QCOMPARE(result.report.leftOut, qint64(5));
    QCOMPARE(result.report.duplicates, qint64(2));
    QCOMPARE(result.report.invalidBytes, qint64(0));
}

void TestExportExamples::americanWorkbook()
{
    const QString path = example("lab-export-us.xlsx");
    QString error;
    const std::shared_ptr<xlsx::Document> document = openExportWorkbook(path, {}, &error);
    QVERIFY2(document, qPrintable(error));
    QVERIFY(isLongForm(*document));
    WorkbookLines sample(document);
    labexport::ImportOptions options;
    QStringList notes;
    // Workbook cells need no encoding or separator, so only the layout is detected, into options
    // that start from their defaults.
    labexport::detectLayout(labexport::readSample(sample, labexport::kSampleLines), false, &options, &notes);
    QCOMPARE(options.unit, labexport::Unit::Percent);
    QCOMPARE((QList<int>{options.idColumn, options.dateColumn, options.valueColumn}), (QList<int>{0, 1, 3}));
    options.today = QDate(2026, 12, 18);

    // The import gets a line source of its own, as the sample has already taken lines from the
    // first one.
    WorkbookLines lines(document);
    const labexport::ImportResult result = labexport::importLines(lines, options);
    QVERIFY(result.ok);
    QCOMPARE(summary(result.records), independentReading(QStringLiteral("us"), path));
    QCOMPARE(result.report.leftOut, qint64(2));
}

QTEST_GUILESS_MAIN(TestExportExamples)
#include "tst_exportexamples.moc"
