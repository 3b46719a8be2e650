/*
 * Checks the table that CPatientScore makes of patient scores: one column per patient, three
 * convergence rows above three variability rows, with a background that compares each score with
 * the chosen centre. The tests build scores and centres by hand or with computeCentres(), hand
 * them to the model and read cells back through data(). The model works on the caller's variables,
 * so these are declared before it and outlive it. Colour tests first write the median or average
 * choice through SettingsFixture. Later changes reach the cells without a signal, and refresh() is
 * what announces them to views.
 */
#include "patientscore.h"
#include "settingsfixture.h"

#include "centres.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Green marks a score below its centre, red one above it, and blue-grey one that equals it or
// cannot be compared.
const QColor kGreen("#AAD083");
const QColor kRed("#E79292");
const QColor kBlueGrey("#647B98");

// With first = 10 the six rows from top to bottom read 10, 10.25, 10.5, 11, 12 and 13. The same
// helper also makes centres, with an empty ID.
PatientScores patient(const QString &id, double first)
{
    PatientScores scores;
    scores.id = id;
    // Distinct per cell, so that a row or column mix-up shows.
    scores.convergence = {{first, first + 0.25, first + 0.5}};
    scores.variability = {{first + 1, first + 2, first + 3}};
    return scores;
}

// A cell without a background also yields a QColor here, an invalid one, so a test for "no colour"
// has to look at the variant itself.
QColor background(const QAbstractItemModel &model, int row, int column)
{
    return model.data(model.index(row, column), Qt::BackgroundRole).value<QColor>();
}

} // namespace

class TestPatientScore : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void conformsToItemModel();
    void layout();
    void formatting_data();
    void formatting();
    void colours_data();
    void colours();
    void notClassifiedHasNoColour();
    void onePatientIsBlueGrey();
    void otherRolesEmpty();
    void headersOutsideTable();
    void centreChangeRecoloursWithoutSignal();
    void refreshRepaintsEveryCell();
    void setResultsWithoutSignal();
};

void TestPatientScore::initTestCase()
{
    // QSignalSpy can record the orientation argument of headerDataChanged only if its type is
    // registered.
    qRegisterMetaType<Qt::Orientation>();
}

// The tester checks the model's answers on construction and again on the signals that refresh()
// sends. The patient made from NaN brings cells without a usable number, and the empty list brings
// a table without columns, where refresh() has no valid corner cells to name.
void TestPatientScore::conformsToItemModel()
{
    SettingsFixture settings;
    QVERIFY(settings.isValid());
    QVector<PatientScores> scores{patient("A", 1), patient("B", -2), patient("C", kNotANumber)};
    PatientScores median;
    PatientScores average;
    computeCentres(scores, &median, &average);
    CPatientScore model(average, scores, median);
    QAbstractItemModelTester tester(&model);
    model.refresh();

    QVector<PatientScores> none;
    CPatientScore empty(average, none, median);
    QAbstractItemModelTester emptyTester(&empty);
    empty.refresh();
}

void TestPatientScore::layout()
{
    QVector<PatientScores> scores{patient("first", 1), patient("second", 10), patient("third", 20)};
    PatientScores median;
    PatientScores average;
    CPatientScore model(average, scores, median);

    QCOMPARE(model.rowCount(), 6);
    QCOMPARE(model.columnCount(), 3);
    // A cell used as a parent has no rows or columns below it, as a flat table requires.
    QCOMPARE(model.rowCount(model.index(0, 0)), 0);
    QCOMPARE(model.columnCount(model.index(0, 0)), 0);
    const QStringList ids{"first", "second", "third"};
    for (int column = 0; column < 3; ++column)
        QCOMPARE(model.headerData(column, Qt::Horizontal).toString(), ids[column]);
    const QStringList names{"Median difference (x)", "Linear least squares (x)", "C*e^(k*x) (x)",
                            "Standard deviation (y)", "Difference standard deviation offset (y)",
                            "Interquartile range (y)"};
    // These are the rows of patient("second", 10), so a swapped row, column or method shows up as
    // a different text.
    const QStringList secondColumn{"10", "10.25", "10.5", "11", "12", "13"};
    for (int row = 0; row < 6; ++row) {
        QCOMPARE(model.headerData(row, Qt::Vertical).toString(), names[row]);
        QCOMPARE(model.data(model.index(row, 1)).toString(), secondColumn[row]);
    }
}

// The texts follow the "%g" style with six significant digits: 2.1354156504 rounds to 2.13542, and
// 1234567 has seven digits before the point and so turns to an exponent.
void TestPatientScore::formatting_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("negative half") << -1.5 << "-1.5";
    QTest::newRow("six significant digits") << 2.1354156504 << "2.13542";
    QTest::newRow("small fraction") << 0.040822 << "0.040822";
    QTest::newRow("whole number") << 17.0 << "17";
    QTest::newRow("large number in exponent form") << 1234567.0 << "1.23457e+06";
    QTest::newRow("NaN") << kNotANumber << "nan";
}

void TestPatientScore::formatting()
{
    QFETCH(double, value);
    QFETCH(QString, expected);

    QVector<PatientScores> scores(1);
    // The same value in both triples lets one expected text serve all six rows.
    scores[0].convergence = {{value, value, value}};
    scores[0].variability = {{value, value, value}};
    PatientScores median;
    PatientScores average;
    CPatientScore model(average, scores, median);
    for (int row = 0; row < 6; ++row)
        QCOMPARE(model.data(model.index(row, 0)).toString(), expected);
}

// In the rows with plain numbers the unused centre would give another colour, so reading the wrong
// one fails. For example, 1.0 is green against the median 2.0 but would be red against the average
// 0.5.
void TestPatientScore::colours_data()
{
    QTest::addColumn<int>("median");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("medianValue");
    QTest::addColumn<double>("averageValue");
    QTest::addColumn<QColor>("expected");

    QTest::newRow("below the median") << 1 << 1.0 << 2.0 << 0.5 << kGreen;
    QTest::newRow("above the median") << 1 << 3.0 << 2.0 << 4.0 << kRed;
    QTest::newRow("equal to the median") << 1 << 2.0 << 2.0 << 4.0 << kBlueGrey;
    QTest::newRow("above the average") << 0 << 1.0 << 2.0 << 0.5 << kRed;
    QTest::newRow("below the average") << 0 << 3.0 << 2.0 << 4.0 << kGreen;
    QTest::newRow("equal to the average") << 0 << 4.0 << 2.0 << 4.0 << kBlueGrey;
    // Both differences are -0.2 on paper, but the decimals have no exact binary form and the
    // results differ in their last digits. An exact comparison would see one below the other and
    // colour the cell.
    QTest::newRow("equal to the median on paper") << 1 << (29.9 - 30.1) << (32.1 - 32.3) << 4.0 << kBlueGrey;
    QTest::newRow("equal to the average on paper") << 0 << (64.4 - 64.6) << 2.0 << (32.1 - 32.3) << kBlueGrey;
    // A NaN on either side leaves nothing to compare, so the cell counts as neither better nor
    // worse.
    QTest::newRow("NaN value") << 1 << kNotANumber << 2.0 << 4.0 << kBlueGrey;
    QTest::newRow("NaN centre") << 1 << 2.0 << kNotANumber << 4.0 << kBlueGrey;
}

void TestPatientScore::colours()
{
    QFETCH(int, median);
    QFETCH(double, value);
    QFETCH(double, medianValue);
    QFETCH(double, averageValue);
    QFETCH(QColor, expected);

    SettingsFixture settings;
    QVERIFY(settings.isValid());
    // The last argument picks the centre, 1 for the median and 0 for the average; the convergence
    // and variance methods play no part in the expected colours.
    QVERIFY(settings.use(0, 0, median));
    QVector<PatientScores> scores(1);
    scores[0].convergence = {{value, value, value}};
    scores[0].variability = {{value, value, value}};
    PatientScores medianCenter;
    medianCenter.convergence = {{medianValue, medianValue, medianValue}};
    medianCenter.variability = {{medianValue, medianValue, medianValue}};
    PatientScores averageCenter;
    averageCenter.convergence = {{averageValue, averageValue, averageValue}};
    averageCenter.variability = {{averageValue, averageValue, averageValue}};
    CPatientScore model(averageCenter, scores, medianCenter);
    for (int row = 0; row < 6; ++row)
        QCOMPARE(background(model, row, 0), expected);
}

// Both patients get the same numbers, so the classified flag alone accounts for the difference
// between the columns.
void TestPatientScore::notClassifiedHasNoColour()
{
    SettingsFixture settings;
    QVERIFY(settings.isValid());
    QVERIFY(settings.use(0, 0, 1));
    QVector<PatientScores> scores(2);
    scores[0].classified = false;
    for (PatientScores &patient : scores) {
        patient.convergence = {{1, 2, 3}};
        patient.variability = {{4, 5, 6}};
    }
    PatientScores medianCenter;
    medianCenter.convergence = {{0, 0, 0}};
    medianCenter.variability = {{9, 9, 9}};
    PatientScores averageCenter;
    CPatientScore model(averageCenter, scores, medianCenter);
    for (int row = 0; row < 6; ++row) {
        QVERIFY(!model.data(model.index(row, 0), Qt::BackgroundRole).isValid());
        // Scores 1 to 3 lie above the convergence centre 0 and are red; scores 4 to 6 lie below
        // the variability centre 9 and are green.
        QCOMPARE(background(model, row, 1), row < 3 ? kRed : kGreen);
    }
    // Its results are shown as they are.
    QCOMPARE(model.data(model.index(5, 0)).toString(), QStringLiteral("6"));
}

// With a single patient the median and the average are both that patient's own scores, so every
// cell equals its centre whichever one is chosen. The second pass rewrites the settings in the
// same folder and builds a new model.
void TestPatientScore::onePatientIsBlueGrey()
{
    SettingsFixture settings;
    QVERIFY(settings.isValid());
    for (int median : {1, 0}) {
        QVERIFY(settings.use(0, 0, median));
        QVector<PatientScores> scores{patient("only", -1.5)};
        PatientScores medianCenter;
        PatientScores averageCenter;
        computeCentres(scores, &medianCenter, &averageCenter);
        CPatientScore model(averageCenter, scores, medianCenter);
        for (int row = 0; row < 6; ++row)
            QCOMPARE(background(model, row, 0), kBlueGrey);
    }
}

void TestPatientScore::otherRolesEmpty()
{
    QVector<PatientScores> scores{patient("A", 1)};
    PatientScores median;
    PatientScores average;
    CPatientScore model(average, scores, median);
    for (int role : {int(Qt::ToolTipRole), int(Qt::DecorationRole), int(Qt::TextAlignmentRole),
                     int(Qt::ForegroundRole), int(Qt::EditRole)}) {
        QVERIFY(!model.data(model.index(0, 0), role).isValid());
        QVERIFY(!model.headerData(0, Qt::Horizontal, role).isValid());
        QVERIFY(!model.headerData(0, Qt::Vertical, role).isValid());
    }
    // No edit value goes together with no edit flag, so a view does not open an editor.
    QCOMPARE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable, Qt::ItemFlags());
}

// Two patients make columns 0 and 1, and the methods make rows 0 to 5, so 2, 6 and -1 are the
// nearest sections outside.
void TestPatientScore::headersOutsideTable()
{
    QVector<PatientScores> scores{patient("A", 1), patient("B", 2)};
    PatientScores median;
    PatientScores average;
    CPatientScore model(average, scores, median);
    QVERIFY(!model.headerData(2, Qt::Horizontal).isValid());
    QVERIFY(!model.headerData(-1, Qt::Horizontal).isValid());
    QVERIFY(!model.headerData(6, Qt::Vertical).isValid());
    QVERIFY(!model.headerData(-1, Qt::Vertical).isValid());
}

void TestPatientScore::centreChangeRecoloursWithoutSignal()
{
    SettingsFixture settings;
    QVERIFY(settings.isValid());
    QVERIFY(settings.use(0, 0, 1));
    QVector<PatientScores> scores{patient("A", 1)};
    // Row 4 is the second variability score. Patient A has 1 + 2 = 3 there, the median centre 2 +
    // 2 = 4 and the average centre 0 + 2 = 2, so the cell is green against the first and red
    // against the second.
    PatientScores medianCenter = patient(QString(), 2);
    PatientScores averageCenter = patient(QString(), 0);
    CPatientScore model(averageCenter, scores, medianCenter);
    QCOMPARE(background(model, 4, 0), kGreen);
    const QString shown = model.data(model.index(4, 0)).toString();

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // Differs from the settings in force only in the third value, which now picks the average. The
    // model looks the choice up when a cell is read, so the colour changes although nothing has
    // been sent; a view needs refresh() to repaint.
    CConfig::instance()->saveValues(0, 0, 0, 3, 1);
    QCOMPARE(background(model, 4, 0), kRed);
    QCOMPARE(model.data(model.index(4, 0)).toString(), shown);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(reset.count(), 0);
}

void TestPatientScore::refreshRepaintsEveryCell()
{
    QVector<PatientScores> scores{patient("A", 1), patient("B", 2), patient("C", 3)};
    PatientScores median;
    PatientScores average;
    CPatientScore model(average, scores, median);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy headers(&model, &QAbstractItemModel::headerDataChanged);
    model.refresh();
    // One signal spans the table from its first to its last cell: six rows and three patients end
    // at index (5, 2).
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>(), model.index(0, 0));
    QCOMPARE(changed.at(0).at(1).value<QModelIndex>(), model.index(5, 2));
    QVERIFY(headers.count() >= 1);
}

void TestPatientScore::setResultsWithoutSignal()
{
    QVector<PatientScores> scores{patient("A", 1)};
    PatientScores median;
    PatientScores average;
    CPatientScore model(average, scores, median);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    // The arguments are the very variables that the model refers to, so assigning them onto
    // themselves must leave them intact. The order here is scores, median, average, while the
    // constructor takes the average first and the median last.
    model.setResults(scores, median, average);
    QCOMPARE(model.data(model.index(0, 0)).toString(), QString("1"));

    // The temporaries are written through to the caller's variables, which the next checks read.
    // The centres start at 1 and 2 so that a swap of the two would show.
    model.setResults({patient("A", 7)}, patient(QString(), 1), patient(QString(), 2));
    QCOMPARE(scores[0].convergence[0], 7.0);
    QCOMPARE(median.convergence[0], 1.0);
    QCOMPARE(average.convergence[0], 2.0);
    QCOMPARE(model.data(model.index(0, 0)).toString(), QString("7"));
    // Replacing results sends nothing, so the caller has to follow it with refresh() for a view to
    // notice.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(reset.count(), 0);
}

QTEST_GUILESS_MAIN(TestPatientScore)
#include "tst_patientscore.moc"
