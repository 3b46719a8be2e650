/*
 * Checks the analysis workbook cell by cell, by writing it from fixture data and reading its
 * sheets back. initTestCase() writes one workbook, which cells() compares with the rows of
 * cells_data() through the shared sheet cache. offsetTextInNames() and notClassifiedLikeNaN()
 * write workbooks of their own, for other offset counts and for a patient left out of the
 * classification. The expected positions rest on one numbering: combination = 3 * convergence
 * method + variability method, both counted from 0.
 */
#include "analysisworkbook.h"
#include "cellvalues.h"
#include "sheetreader.h"
#include "writerfixtures.h"

#include <QTemporaryDir>
#include <QtTest>


namespace {

// The 3 at the end is the count that initTestCase() passes to useOffsetCount(), so change both
// together.
const char kCombination1[] = "Median difference + Difference standard Deviation + offset 3";
const char kCombination7[] = "C*e^(k*x) + Difference standard Deviation + offset 3";

} // namespace

class TestAnalysisWorkbook : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_file;
    SheetReaders sheet;

    // The values must be streamed in the order in which cells_data() adds its columns.
    void addCell(const char *name, const char *sheetName, int row, int column, const QVariant &expected)
    {
        QTest::newRow(name) << QString::fromUtf8(sheetName) << row << column << expected;
    }

private slots:
    // Qt Test runs this before the other slots and skips them if a check here fails, so cells()
    // can rely on the file.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(useOffsetCount(m_dir, 3));
        m_file = m_dir.filePath(QStringLiteral("analysis.xlsx"));
        sheet.setFile(m_file);
        QString error;
        QVERIFY2(writeAnalysisWorkbook(m_file, analysisRecords(), analysisScores(), analysisCentre(), &error),
                 qPrintable(error));
    }

    void cells_data()
    {
        QTest::addColumn<QString>("sheetName");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("expected");

        // Median has a header row and then one row per patient, so patient p, counted from 0, is
        // in row p + 2. Combination c is in column c + 2: combination 5 in column 7.
        addCell("Median: header of IDs", "Median", 1, 1, text("Patient ID"));
        addCell("Median: name of combination 1 with offset", "Median", 1, 3, text(kCombination1));
        addCell("Median: name of combination 5 keeps its blank", "Median", 1, 7,
                text("Simple linear regression + Interquartile range"));
        addCell("Median: first ID", "Median", 2, 1, text("nan-conv2"));
        addCell("Median: quadrant 3 under combination 0", "Median", 2, 2, number(3));
        addCell("Median: NaN convergence 2 leaves combination 6 empty", "Median", 2, 8, empty);
        addCell("Median: NaN convergence 2 leaves combination 8 empty", "Median", 2, 10, empty);
        // This patient has convergence flags 1, 0, 0 and variability flags 1, 0, 1, where 1 means
        // worse or equal. The two flags of a combination give its quadrant: 1 and 1 give 1, 0 and
        // 1 give 2, 0 and 0 give 3, 1 and 0 give 4. Combination 0 is thus 1 and combination 1 is
        // 4.
        addCell("Median: equal to the centre is worse", "Median", 5, 2, number(1));
        addCell("Median: quadrant 4", "Median", 5, 3, number(4));
        addCell("Median: information", "Median", 5, 12, text("Information"));
        addCell("Median: information text", "Median", 6, 12, text("Numbers in columns 2 and higher = kvadrants"));
        addCell("Median: formula-like ID stays text", "Median", 6, 1, text("=1+1"));
        addCell("Median: nothing below the last patient", "Median", 7, 1, empty);

        // Compare r has combination r - 1 as its reference in column 2; the other eight follow in
        // columns 3 to 10. A combination before the reference is in column c + 3, one after it in
        // column c + 2, so combination 5 is in column 7 both here and in Compare 5.
        addCell("Compare 1: header", "Compare 1", 1, 1, text("Patient ID/Methods"));
        addCell("Compare 1: reference text", "Compare 1", 1, 2,
                text("Reference: Median difference + Standard Deviation"));
        addCell("Compare 1: first compared is combination 1", "Compare 1", 1, 3, text(kCombination1));
        addCell("Compare 1: combination 5 without its blank", "Compare 1", 1, 7,
                text("Simple linear regression+ Interquartile range"));
        addCell("Compare 1: last compared is combination 8", "Compare 1", 1, 10,
                text("C*e^(k*x) + Interquartile range"));
        addCell("Compare 1: fraction header", "Compare 1", 1, 11, text("% same as reference"));
        addCell("Compare 1: quadrant 3 everywhere, first cell", "Compare 1", 3, 3, number(1));
        addCell("Compare 1: quadrant 3 everywhere, last cell", "Compare 1", 3, 10, number(1));
        addCell("Compare 1: quadrant 3 everywhere, fraction", "Compare 1", 3, 11, number(1.0));
        addCell("Compare 1: information block", "Compare 1", 5, 13, text("Information"));
        addCell("Compare 1: information below the patients", "Compare 1", 8, 14, text("1 - same, 0 - different"));
        addCell("Compare 1: information beside", "Compare 1", 7, 14, text("Number in second column = kvadrants"));
        addCell("Compare 5: column 7 holds combination 5", "Compare 5", 1, 7,
                text("Simple linear regression+ Interquartile range"));
        addCell("Compare 5: reference text with offset", "Compare 5", 1, 2,
                text("Reference: Simple linear regression + Difference standard Deviation + offset 3"));
        // A missing quadrant shows as 0 here, while Median leaves the cell empty, and two missing
        // ones count as equal. Against combination 6 only 7 and 8 agree, so the fraction is 2 / 8
        // = 0.25.
        addCell("Compare 7: missing reference shows 0", "Compare 7", 2, 2, number(0));
        addCell("Compare 7: quadrant 3 differs from none", "Compare 7", 2, 3, number(0));
        addCell("Compare 7: two missing quadrants are equal (7)", "Compare 7", 2, 9, number(1));
        addCell("Compare 7: two missing quadrants are equal (8)", "Compare 7", 2, 10, number(1));
        addCell("Compare 7: fraction 2 of 8", "Compare 7", 2, 11, number(0.25));
        addCell("Compare 9: last compared is combination 7", "Compare 9", 1, 10, text(kCombination7));
        addCell("Compare 9: quadrant 2 against reference 2", "Compare 9", 5, 2, number(2));
        // The quadrants of this patient are 1, 4, 1, 2, 3, 2, 2, 3, 2 for combinations 0 to 8.
        // Against the last one, combinations 3, 5 and 6 agree: 3 / 8 = 0.375.
        addCell("Compare 9: fraction 3 of 8", "Compare 9", 5, 11, number(0.375));

        // AnovaMedian lists the ordered pairs of different combinations, 9 * 8 = 72, as reference,
        // compared and an empty column. Pair k starts in column 2 + 3 * k. A reference goes
        // through its eight partners before the next one starts, so pair 8 is combination 1
        // against 0 in columns 26 and 27, and pair 71 is 8 against 7 in columns 215 and 216.
        addCell("AnovaMedian: column 1 empty", "AnovaMedian", 2, 1, empty);
        addCell("AnovaMedian: pair 0 reference name", "AnovaMedian", 1, 2,
                text("Median difference + Standard Deviation"));
        addCell("AnovaMedian: pair 0 compared name", "AnovaMedian", 1, 3, text(kCombination1));
        addCell("AnovaMedian: gap after pair 0", "AnovaMedian", 1, 4, empty);
        addCell("AnovaMedian: pair 0 reference value", "AnovaMedian", 5, 2, number(1));
        addCell("AnovaMedian: pair 0 compared value", "AnovaMedian", 5, 3, number(4));
        addCell("AnovaMedian: gap value", "AnovaMedian", 5, 4, empty);
        addCell("AnovaMedian: pair 8 reference name", "AnovaMedian", 1, 26, text(kCombination1));
        addCell("AnovaMedian: pair 8 compared name", "AnovaMedian", 1, 27,
                text("Median difference + Standard Deviation"));
        addCell("AnovaMedian: pair 8 reference value", "AnovaMedian", 5, 26, number(4));
        addCell("AnovaMedian: pair 8 compared value", "AnovaMedian", 5, 27, number(1));
        // Pair 48 = 6 * 8 is the first with combination 6 as reference, which has no quadrant for
        // patient 0.
        addCell("AnovaMedian: missing quadrant written as 0", "AnovaMedian", 2, 2 + 3 * 48, number(0));
        addCell("AnovaMedian: last pair reference name", "AnovaMedian", 1, 215,
                text("C*e^(k*x) + Interquartile range"));
        addCell("AnovaMedian: last pair compared name", "AnovaMedian", 1, 216, text(kCombination7));
        addCell("AnovaMedian: last pair values", "AnovaMedian", 5, 216, number(3));
        addCell("AnovaMedian: nothing after the last pair", "AnovaMedian", 1, 217, empty);

        // This sheet has a title row and a name row, so patient p is in row p + 3, one lower than
        // in Median. Columns 2 to 4 hold the convergence flags and 7 to 9 the variability flags,
        // with a gap in 5 and the IDs again in 6.
        addCell("Flags: convergence title", "Convergence&Variability", 1, 1, text("Convergence"));
        addCell("Flags: variability title", "Convergence&Variability", 1, 6, text("Variability"));
        addCell("Flags: method name", "Convergence&Variability", 2, 3, text("Simple linear regression"));
        addCell("Flags: variability name with offset", "Convergence&Variability", 2, 8,
                text("Difference standard deviation offset 3"));
        addCell("Flags: first patient in row 3", "Convergence&Variability", 3, 1, text("nan-conv2"));
        // A missing flag is not left empty: NaN gives 0, the value that otherwise means better
        // than the median.
        addCell("Flags: NaN gives flag 0", "Convergence&Variability", 3, 4, number(0));
        addCell("Flags: 1, 0, 0 first", "Convergence&Variability", 6, 2, number(1));
        addCell("Flags: 1, 0, 0 second", "Convergence&Variability", 6, 3, number(0));
        addCell("Flags: 1, 0, 0 third", "Convergence&Variability", 6, 4, number(0));
        addCell("Flags: column 5 empty", "Convergence&Variability", 6, 5, empty);
        addCell("Flags: ID repeated", "Convergence&Variability", 6, 6, text("flags-100"));
        addCell("Flags: variability equal to median", "Convergence&Variability", 6, 7, number(1));
        addCell("Flags: information", "Convergence&Variability", 6, 11,
                text("1 - worse than median, 0 better than median"));
        addCell("Flags: last patient in row N+2", "Convergence&Variability", 7, 1, text("=1+1"));

        // The layout is that of Compare with three methods: reference in column 2, the other two
        // in 3 and 4, the fraction in 5. With flags 1, 0, 0, reference 0 matches neither of the
        // others and reference 1 matches one of two, 0.5. Sheets are found by exact name, so the
        // spelling must stay that of the workbook.
        addCell("Covergence compare 1: reference text", "Covergence compare 1", 1, 2,
                text("Reference: Median difference"));
        addCell("Covergence compare 1: flags 1,0,0 reference", "Covergence compare 1", 5, 2, number(1));
        addCell("Covergence compare 1: flags 1,0,0 method 1", "Covergence compare 1", 5, 3, number(0));
        addCell("Covergence compare 1: flags 1,0,0 method 2", "Covergence compare 1", 5, 4, number(0));
        addCell("Covergence compare 1: flags 1,0,0 fraction", "Covergence compare 1", 5, 5, number(0.0));
        addCell("Covergence compare 2: headers method 0", "Covergence compare 2", 1, 3, text("Median difference"));
        addCell("Covergence compare 2: headers method 2", "Covergence compare 2", 1, 4, text("C*e^(k*x)"));
        addCell("Covergence compare 2: flags 1,0,0 reference", "Covergence compare 2", 5, 2, number(0));
        addCell("Covergence compare 2: flags 1,0,0 method 0", "Covergence compare 2", 5, 3, number(0));
        addCell("Covergence compare 2: flags 1,0,0 method 2", "Covergence compare 2", 5, 4, number(1));
        addCell("Covergence compare 2: flags 1,0,0 fraction", "Covergence compare 2", 5, 5, number(0.5));
        addCell("Covergence compare 3: information", "Covergence compare 3", 7, 8,
                text("1 - worse than median or equal, 0 - better than median"));
        addCell("Covergence compare 3: information below", "Covergence compare 3", 8, 7,
                text("3, 4 column: Compared to second column"));

        // ConvAnova and VarAnova have no empty first column: pair k has its reference in column 1
        // + 3 * k and the compared method beside it. The six pairs run 0-1, 0-2, 1-0, 1-2, 2-0,
        // 2-1, so column 2 names method 1 and pair 5 has method 2 in column 16.
        addCell("ConvAnova: pair 0 names", "ConvAnova", 1, 2, text("Simple linear regression"));
        addCell("ConvAnova: pair 2 reference", "ConvAnova", 1, 7, text("Simple linear regression"));
        addCell("ConvAnova: pair 2 compared", "ConvAnova", 1, 8, text("Median difference"));
        addCell("ConvAnova: pair 2 values", "ConvAnova", 5, 8, number(1));
        addCell("ConvAnova: gap", "ConvAnova", 1, 9, empty);
        addCell("ConvAnova: pair 5 reference", "ConvAnova", 1, 16, text("C*e^(k*x)"));
        addCell("ConvAnova: pair 5 compared", "ConvAnova", 1, 17, text("Simple linear regression"));
        addCell("ConvAnova: pair 5 values", "ConvAnova", 4, 16, number(1));

        addCell("Variability compare 1: header 3", "Variability compare 1", 1, 3,
                text("Difference standard deviation offset 3"));
        addCell("Variability compare 2: reference text", "Variability compare 2", 1, 2,
                text("Reference: Difference standard deviation offset 3"));
        addCell("Variability compare 2: header 4", "Variability compare 2", 1, 4, text("Interquartile range"));
        addCell("Variability compare 3: header 4", "Variability compare 3", 1, 4,
                text("Difference standard deviation offset 3"));
        addCell("Variability compare 3: flags 1,0,1 fraction", "Variability compare 3", 5, 5, number(0.5));
        addCell("VarAnova: pair 3 compared", "VarAnova", 1, 11, text("Interquartile range"));
        addCell("VarAnova: pair 3 value", "VarAnova", 5, 11, number(1));

        // The ideal quadrant takes column 2, so combination c moves to column c + 3. The fraction
        // is out of nine, because no combination serves as the reference.
        addCell("IdealCompare: ideal header", "IdealCompare", 1, 2, text("Ideal kvadrant"));
        addCell("IdealCompare: combination 8 header", "IdealCompare", 1, 11, text("C*e^(k*x) + Interquartile range"));
        addCell("IdealCompare: fraction header", "IdealCompare", 1, 12, text("% same as reference"));
        // -1 differs from the quadrants 1 to 4 and from the 0 that stands for a missing one, so
        // nothing matches a patient without an ideal.
        addCell("IdealCompare: no ideal gives -1", "IdealCompare", 3, 2, number(-1));
        addCell("IdealCompare: no ideal never matches", "IdealCompare", 3, 3, number(0));
        addCell("IdealCompare: no ideal fraction 0", "IdealCompare", 3, 12, number(0.0));
        addCell("IdealCompare: ideal 2 matches", "IdealCompare", 4, 5, number(1));
        addCell("IdealCompare: ideal 2 differs", "IdealCompare", 4, 6, number(0));
        addCell("IdealCompare: ideal 2 three of nine", "IdealCompare", 4, 12, number(1.0 / 3.0));
        addCell("IdealCompare: missing quadrant differs from ideal", "IdealCompare", 2, 9, number(0));
        addCell("IdealCompare: ideal 3 six of nine", "IdealCompare", 2, 12, number(6.0 / 9.0));
    }

    void cells()
    {
        QFETCH(QString, sheetName);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QVariant, expected);
        SheetReader &reader = sheet(sheetName);
        // A sheet that failed to load could pass the rows that expect an empty cell, so this is
        // checked before the value.
        QVERIFY2(reader.isLoaded(), qPrintable(reader.errorString()));
        QString why;
        QVERIFY2(sameCell(reader.read(row, column), expected, &why), qPrintable(why));
    }

    void offsetTextInNames_data()
    {
        QTest::addColumn<quint64>("offset");
        QTest::addColumn<QString>("digits");
        QTest::newRow("offset 0") << quint64(0) << QStringLiteral("0");
        QTest::newRow("offset 12") << quint64(12) << QStringLiteral("12");
        // This is above 2^32 = 4294967296; cut to 32 bits it would appear as 705032704.
        QTest::newRow("offset beyond 32 bits") << quint64(5000000000) << QStringLiteral("5000000000");
    }

    void offsetTextInNames()
    {
        QFETCH(quint64, offset);
        QFETCH(QString, digits);
        QTemporaryDir dir;
        QVERIFY(useOffsetCount(dir, offset));
        const QString file = dir.filePath(QStringLiteral("offset.xlsx"));
        QString error;
        QVERIFY2(writeAnalysisWorkbook(file, analysisRecords(), analysisScores(), analysisCentre(), &error),
                 qPrintable(error));
        // dir and its files are deleted when the function returns, so the process is moved to
        // m_dir, which lives as long as the test object.
        QDir::setCurrent(m_dir.path());

        // The texts stop before the digits, which are added at the comparison. The positions
        // follow the layouts in cells_data(): Compare 1 has combination 7 in column 9, and column
        // 2 of VarAnova is the compared method of pair 0.
        const struct
        {
            const char *sheet;
            int row;
            int column;
            QString text;
        } expected[] = {
            {"Median", 1, 6, QStringLiteral("Simple linear regression + Difference standard Deviation + offset ")},
            {"Compare 1", 1, 9, QStringLiteral("C*e^(k*x) + Difference standard Deviation + offset ")},
            {"Compare 8", 1, 2, QStringLiteral("Reference: C*e^(k*x) + Difference standard Deviation + offset ")},
            {"Convergence&Variability", 2, 8, QStringLiteral("Difference standard deviation offset ")},
            {"Variability compare 2", 1, 2, QStringLiteral("Reference: Difference standard deviation offset ")},
            {"VarAnova", 1, 2, QStringLiteral("Difference standard deviation offset ")},
        };
        for (const auto &cell : expected) {
            SheetReader reader(file, QString::fromUtf8(cell.sheet));
            QVERIFY2(reader.isLoaded(), qPrintable(reader.errorString()));
            QString why;
            QVERIFY2(sameCell(reader.read(cell.row, cell.column), cell.text + digits, &why),
                     qPrintable(QStringLiteral("%1: %2").arg(QString::fromUtf8(cell.sheet), why)));
        }
    }

    // A patient with too few visits keeps its place and ID but is judged as one whose values are
    // NaN: no quadrant and the worse flag 0, though its numbers would be worse than the centre.
    void notClassifiedLikeNaN()
    {
        QTemporaryDir dir;
        QVERIFY(useOffsetCount(dir, 3));
        const QString file = dir.filePath(QStringLiteral("short.xlsx"));
        QVector<PatientRecord> records{PatientRecord{"once", {90}, 1}, PatientRecord{"kept", {60, 62}, 1}};
        QVector<PatientScores> scores(2);
        // Both patients get 5 against a centre of 1, which means flag 1 throughout and quadrant 1
        // for each combination. Their scores are thus alike but for the ID and classified, so a
        // difference in the sheets comes from that field.
        for (int p = 0; p < 2; ++p) {
            scores[p].id = records[p].id;
            scores[p].convergence = {{5, 5, 5}};
            scores[p].variability = {{5, 5, 5}};
        }
        scores[0].classified = false;
        PatientScores centre;
        centre.convergence = {{1, 1, 1}};
        centre.variability = {{1, 1, 1}};
        QString error;
        QVERIFY2(writeAnalysisWorkbook(file, records, scores, centre, &error), qPrintable(error));
        QDir::setCurrent(m_dir.path());

        // The member sheet cannot serve here: it finds its readers by sheet name alone and would
        // return Median of the shared workbook.
        SheetReaders sheets;
        sheets.setFile(file);
        QString why;
        // Row 2 is the patient left out and row 3 the classified one. The column is c + 2 in
        // Median but c + 3 in IdealCompare, where the ideal quadrant comes first.
        for (int c = 0; c < 9; ++c) {
            QVERIFY2(sameCell(sheets(QStringLiteral("Median")).read(2, c + 2), empty, &why), qPrintable(why));
            QVERIFY2(sameCell(sheets(QStringLiteral("Median")).read(3, c + 2), number(1), &why), qPrintable(why));
            QVERIFY2(sameCell(sheets(QStringLiteral("IdealCompare")).read(2, c + 3), number(0), &why), qPrintable(why));
        }
        QVERIFY2(sameCell(sheets(QStringLiteral("Median")).read(2, 1), text("once"), &why), qPrintable(why));
        // AnovaMedian writes 0 for the missing quadrant that Median leaves empty.
        QVERIFY2(sameCell(sheets(QStringLiteral("AnovaMedian")).read(2, 2), number(0), &why), qPrintable(why));
        // Columns 5 and 6 are skipped, being the gap and the repeated ID. Two header rows put the
        // patients in rows 3 and 4.
        for (int column : {2, 3, 4, 7, 8, 9}) {
            QVERIFY2(sameCell(sheets(QStringLiteral("Convergence&Variability")).read(3, column), number(0), &why),
                     qPrintable(why));
            QVERIFY2(sameCell(sheets(QStringLiteral("Convergence&Variability")).read(4, column), number(1), &why),
                     qPrintable(why));
        }
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestAnalysisWorkbook)
#include "tst_analysisworkbook.moc"
