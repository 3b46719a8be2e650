/*
 * Checks CPatientsModel, the patient list with an ID, a verdict such as "B/W" and a mark in each
 * row. A verdict compares one convergence and one variability score with the median or average
 * centre, and the settings pick the two methods and the centre. Tests write those settings through
 * SettingsFixture, build a Population and read the verdict column back. The model works on the
 * caller's data and looks at the settings when a cell is read, so changes show at once but without
 * a signal; refresh() sends it.
 */
#include "patientsmodel.h"
#include "settingsfixture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Two centres that judge the two patients differently, method by method.
struct Population
{
    QVector<PatientRecord> records;
    QVector<PatientScores> scores;
    PatientScores averageCenter;
    PatientScores medianCenter;

    // Under the median centre the first method gives A "B" for -1 < 0 and "W" for 5 against 5.
    // Under the average centre B's 0.5 turns from "W" against 0 to "B" against 1, which the tests
    // on changed settings rely on.
    Population()
    {
        medianCenter.convergence = {{0, 0, 0}};
        medianCenter.variability = {{5, 5, 5}};
        averageCenter.convergence = {{1, -1, 0.5}};
        averageCenter.variability = {{4, 6, 5}};
        add("A", {{-1, 0, 0.7}}, {{5, 5.5, 4}});
        add("B", {{0.5, -2, 0.2}}, {{3, 4, 6}});
        add("short series", {{kNotANumber, kNotANumber, kNotANumber}},
            {{0, kNotANumber, kNotANumber}});
    }

    // Appends to both vectors together, because a record and its scores belong to the same patient
    // by index. The readings 60 and 58 are mere filler: the scores are given by the caller and not
    // worked out from them.
    void add(const QString &id, const MethodTriple &convergence, const MethodTriple &variability)
    {
        records.append(PatientRecord{id, {60, 58}, -1});
        PatientScores patient;
        patient.id = id;
        patient.convergence = convergence;
        patient.variability = variability;
        scores.append(patient);
    }
};

// Reads column 1 from top to bottom. The test class has a slot of the same name, so its methods
// must call this one as ::verdicts.
QStringList verdicts(const QAbstractItemModel &model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result.append(model.data(model.index(row, 1)).toString());
    return result;
}

} // namespace

class TestPatientsModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void conformsToItemModel();
    void ids();
    void verdicts_data();
    void verdicts();
    void nanVerdicts_data();
    void nanVerdicts();
    void notClassifiedHasNoVerdict();
    void onlyDisplayRole_data();
    void onlyDisplayRole();
    void headers_data();
    void headers();
    void noRecords();
    void recordsWithoutScores();
    void settingsChangeShowsWithoutSignal();
    void refreshRepaintsEveryCell();
    void setResultsReplacesReferencedData();
};

void TestPatientsModel::initTestCase()
{
    // QSignalSpy needs this type registered to record the orientation argument of
    // headerDataChanged.
    qRegisterMetaType<Qt::Orientation>();
}

void TestPatientsModel::conformsToItemModel()
{
    SettingsFixture settings;
    QVERIFY(settings.isValid());
    QVERIFY(settings.use(1, 2, 0));
    Population population;
    CPatientsModel model(population.records, population.scores, population.averageCenter,
                         population.medianCenter);
    // Attached before refresh() and setResults(), so the tester watches the model through both.
    // The settings differ from method 0 and the median, which most other tests here use.
    QAbstractItemModelTester tester(&model);
    model.refresh();
    model.setResults(population.scores, population.medianCenter, population.averageCenter);
}

void TestPatientsModel::ids()
{
    SettingsFixture settings;
    QVERIFY(settings.isValid());
    Population population;
    // Only the record's ID is changed while the one in the scores stays "A", so the check below
    // shows that the column takes its text from the record, blanks included.
    population.records[0].id = " untrimmed ";
    CPatientsModel model(population.records, population.scores, population.averageCenter,
                         population.medianCenter);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.data(model.index(0, 0)).toString(), QString(" untrimmed "));
    QCOMPARE(model.data(model.index(2, 0)).toString(), QString("short series"));
    // A cell has no children, so the list stays a flat table.
    QCOMPARE(model.rowCount(model.index(0, 0)), 0);
    QCOMPARE(model.columnCount(model.index(0, 0)), 0);
}

void TestPatientsModel::verdicts_data()
{
    QTest::addColumn<int>("median");
    QTest::addColumn<int>("convergenceMethod");
    QTest::addColumn<int>("varianceMethod");
    QTest::addColumn<QStringList>("expected");

    // Letters worked out by hand from the population above, indexed by the "Median" setting
    // (0 average, 1 median) and the method. The patient with the short series compares with
    // NaN: "W" for convergence, "B" for variability; its standard deviation 0 is below both
    // centres.
    const char *convergenceA[2][3] = {{"B", "W", "W"}, {"B", "W", "W"}};
    const char *convergenceB[2][3] = {{"B", "B", "B"}, {"W", "B", "W"}};
    const char *variabilityA[2][3] = {{"W", "B", "B"}, {"W", "W", "B"}};
    const char *variabilityB[2][3] = {{"B", "B", "W"}, {"B", "B", "W"}};
    // Two centres, three convergence methods and three variability methods make 18 rows. With
    // median 1, l = 1 and m = 0, for example, patient A expects "W/W" and patient B "B/B".
    for (int median : {1, 0}) {
        for (int l = 0; l < 3; ++l) {
            for (int m = 0; m < 3; ++m) {
                const QStringList expected{
                    QString("%1/%2").arg(convergenceA[median][l], variabilityA[median][m]),
                    QString("%1/%2").arg(convergenceB[median][l], variabilityB[median][m]),
                    QString("W/B")};
                // The centre and both method numbers go into the name, so a failure tells which
                // combination broke.
                QTest::addRow("%s, convergence %d, variability %d",
                              median ? "median" : "average", l, m)
                    << median << l << m << expected;
            }
        }
    }
}

void TestPatientsModel::verdicts()
{
    QFETCH(int, median);
    QFETCH(int, convergenceMethod);
    QFETCH(int, varianceMethod);
    QFETCH(QStringList, expected);

    SettingsFixture settings;
    QVERIFY(settings.isValid());
    // The settings must be in place before the verdicts are read, since they choose both the
    // methods and the centre.
    QVERIFY(settings.use(convergenceMethod, varianceMethod, median));
    Population population;
    CPatientsModel model(population.records, population.scores, population.averageCenter,
                         population.medianCenter);
    QCOMPARE(::verdicts(model), expected);
}

void TestPatientsModel::nanVerdicts_data()
{
    QTest::addColumn<double>("convergence");
    QTest::addColumn<double>("convergenceCentre");
    QTest::addColumn<double>("variability");
    QTest::addColumn<double>("variabilityCentre");
    QTest::addColumn<QString>("expected");

    QTest::newRow("better on both") << -1.0 << 0.0 << 3.0 << 5.0 << "B/B";
    // Equal is not better: "B" takes a score below its centre in both halves.
    QTest::newRow("equal to both centres") << 0.0 << 0.0 << 5.0 << 5.0 << "W/W";
    // -0.2 and 0.2 on paper, computed from values to 0.1 as they come out of a laboratory export.
    QTest::newRow("equal to both centres on paper")
        << (29.9 - 30.1) << (32.1 - 32.3) << (32.3 - 32.1) << (30.1 - 29.9) << "W/W";
    // Comparisons with NaN are false, and the two halves fall to different sides: convergence is
    // "B" only when it is below the centre, variability is "W" only when it is not. The other half
    // has ordinary numbers, 6 against 5 for "W" or -1 against 0 for "B", so the NaN affects one
    // letter only.
    QTest::newRow("NaN convergence") << kNotANumber << 0.0 << 6.0 << 5.0 << "W/W";
    QTest::newRow("NaN convergence centre") << -1.0 << kNotANumber << 6.0 << 5.0 << "W/W";
    QTest::newRow("NaN variability") << -1.0 << 0.0 << kNotANumber << 5.0 << "B/B";
    QTest::newRow("NaN variability centre") << -1.0 << 0.0 << 6.0 << kNotANumber << "B/B";
}

void TestPatientsModel::nanVerdicts()
{
    QFETCH(double, convergence);
    QFETCH(double, convergenceCentre);
    QFETCH(double, variability);
    QFETCH(double, variabilityCentre);
    QFETCH(QString, expected);

    SettingsFixture settings;
    QVERIFY(settings.isValid());
    // Method 0 and the median are chosen, which is why filling element 0 of the scores and of the
    // median centre is enough below.
    QVERIFY(settings.use(0, 0, 1));
    QVector<PatientRecord> records{PatientRecord{"P", {60, 58}, -1}};
    QVector<PatientScores> scores(1);
    scores[0].convergence[0] = convergence;
    scores[0].variability[0] = variability;
    PatientScores averageCenter;
    PatientScores medianCenter;
    medianCenter.convergence[0] = convergenceCentre;
    medianCenter.variability[0] = variabilityCentre;
    CPatientsModel model(records, scores, averageCenter, medianCenter);
    QCOMPARE(model.data(model.index(0, 1)).toString(), expected);
}

void TestPatientsModel::notClassifiedHasNoVerdict()
{
    SettingsFixture settings;
    QVERIFY(settings.isValid());
    QVERIFY(settings.use(0, 0, 1));
    QVector<PatientRecord> records{PatientRecord{"once", {60}, -1}, PatientRecord{"twice", {60, 58}, -1}};
    QVector<PatientScores> scores(2);
    scores[0].classified = false;
    // Both patients get the same scores, better than the median centre on both counts (-1 < 0 and
    // 1 < 2). The flag alone makes the first one show a dash where the second shows "B/B".
    for (PatientScores &patient : scores) {
        patient.convergence[0] = -1.0;
        patient.variability[0] = 1.0;
    }
    PatientScores averageCenter;
    PatientScores medianCenter;
    medianCenter.convergence[0] = 0.0;
    medianCenter.variability[0] = 2.0;
    CPatientsModel model(records, scores, averageCenter, medianCenter);
    QCOMPARE(model.data(model.index(0, 1)).toString(), QString::fromUtf8("–"));
    QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("B/B"));
    // A patient without a verdict is still listed by ID.
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("once"));
}

void TestPatientsModel::onlyDisplayRole_data()
{
    QTest::addColumn<int>("role");

    QTest::newRow("tool tip") << int(Qt::ToolTipRole);
    QTest::newRow("decoration") << int(Qt::DecorationRole);
    QTest::newRow("alignment") << int(Qt::TextAlignmentRole);
    // Unlike the score table, this list gives its ID and verdict cells no background.
    QTest::newRow("background") << int(Qt::BackgroundRole);
    QTest::newRow("foreground") << int(Qt::ForegroundRole);
    QTest::newRow("edit") << int(Qt::EditRole);
}

void TestPatientsModel::onlyDisplayRole()
{
    QFETCH(int, role);

    SettingsFixture settings;
    QVERIFY(settings.isValid());
    Population population;
    CPatientsModel model(population.records, population.scores, population.averageCenter,
                         population.medianCenter);
    // Covers the ID and verdict columns; the mark column is not part of this check.
    for (int column = 0; column < 2; ++column)
        QVERIFY(!model.data(model.index(1, column), role).isValid());
    QVERIFY(!model.headerData(0, Qt::Horizontal, role).isValid());
    QVERIFY(!model.headerData(0, Qt::Vertical, role).isValid());
}

void TestPatientsModel::headers_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("orientation");
    // A QVariant column lets one table hold texts, numbers and "no value", and the comparison
    // covers the type as well.
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("id column") << 0 << int(Qt::Horizontal) << QVariant("Id patient");
    QTest::newRow("verdict column") << 1 << int(Qt::Horizontal) << QVariant("Method results");
    QTest::newRow("mark column") << 2 << int(Qt::Horizontal) << QVariant("Ideal");
    // The two directions differ outside the table: a column past the end gets a text, a row past
    // the end or before the start gets an invalid value.
    QTest::newRow("past the columns") << 3 << int(Qt::Horizontal) << QVariant("Unknown!");
    // Rows are numbered from 1 for the reader, so section 0 shows 1 and the last of three patients
    // shows 3.
    QTest::newRow("first row numbered 1") << 0 << int(Qt::Vertical) << QVariant(1);
    QTest::newRow("last row numbered 3") << 2 << int(Qt::Vertical) << QVariant(3);
    QTest::newRow("past the rows") << 3 << int(Qt::Vertical) << QVariant();
    QTest::newRow("negative row") << -1 << int(Qt::Vertical) << QVariant();
}

void TestPatientsModel::headers()
{
    QFETCH(int, section);
    QFETCH(int, orientation);
    QFETCH(QVariant, expected);

    Population population;
    CPatientsModel model(population.records, population.scores, population.averageCenter,
                         population.medianCenter);
    QCOMPARE(model.headerData(section, Qt::Orientation(orientation)), expected);
}

void TestPatientsModel::noRecords()
{
    QVector<PatientRecord> records;
    QVector<PatientScores> scores;
    PatientScores averageCenter;
    PatientScores medianCenter;
    CPatientsModel model(records, scores, averageCenter, medianCenter);
    // With no rows there is no last cell for refresh() to name, so the tester stays attached while
    // it runs. The column headers do not depend on patients and remain.
    QAbstractItemModelTester tester(&model);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString("Id patient"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QString("Method results"));
    model.refresh();
}

void TestPatientsModel::recordsWithoutScores()
{
    SettingsFixture settings;
    QVERIFY(settings.isValid());
    Population population;
    // Leaves three records but two scores. The row must stay with its ID, and its verdict must be
    // empty instead of reading past the end of the scores.
    population.scores.removeLast();
    CPatientsModel model(population.records, population.scores, population.averageCenter,
                         population.medianCenter);
    QCOMPARE(model.data(model.index(2, 0)).toString(), QString("short series"));
    QVERIFY(!model.data(model.index(2, 1)).isValid());
}

void TestPatientsModel::settingsChangeShowsWithoutSignal()
{
    SettingsFixture settings;
    QVERIFY(settings.isValid());
    QVERIFY(settings.use(0, 0, 1));
    Population population;
    CPatientsModel model(population.records, population.scores, population.averageCenter,
                         population.medianCenter);
    QCOMPARE(::verdicts(model), (QStringList{"B/W", "W/B", "W/B"}));

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // Only the third value changes, from the median to the average. Patient B's 0.5 is not below
    // the median centre 0 but is below the average centre 1, so "W/B" becomes "B/B"; A stays
    // "B/W", as 5 is below neither 5 nor 4.
    CConfig::instance()->saveValues(0, 0, 0, 3, 1);
    QCOMPARE(::verdicts(model), (QStringList{"B/W", "B/B", "W/B"}));
    // The verdicts are new although nothing was sent, so a view keeps its old text until refresh()
    // is called.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(reset.count(), 0);
}

void TestPatientsModel::refreshRepaintsEveryCell()
{
    Population population;
    CPatientsModel model(population.records, population.scores, population.averageCenter,
                         population.medianCenter);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy headers(&model, &QAbstractItemModel::headerDataChanged);
    // Three patients and three columns make (2, 2) the last cell, and one signal has to span them
    // all.
    model.refresh();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>(), model.index(0, 0));
    QCOMPARE(changed.at(0).at(1).value<QModelIndex>(), model.index(2, 2));
    QCOMPARE(headers.count(), 1);
}

void TestPatientsModel::setResultsReplacesReferencedData()
{
    SettingsFixture settings;
    QVERIFY(settings.isValid());
    QVERIFY(settings.use(0, 0, 1));
    Population population;
    CPatientsModel model(population.records, population.scores, population.averageCenter,
                         population.medianCenter);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    // Passes the variables that the model already refers to, so the assignment onto themselves
    // must not lose anything. The median comes before the average here, the reverse of the
    // constructor.
    model.setResults(population.scores, population.medianCenter, population.averageCenter);
    QCOMPARE(::verdicts(model), (QStringList{"B/W", "W/B", "W/B"}));

    QVector<PatientScores> rescored = population.scores;
    rescored[0].convergence[0] = 2.0;
    PatientScores median = population.medianCenter;
    // The ID of a centre has no effect on the verdicts; it shows that the whole object is copied
    // into the caller's variable and not just its numbers.
    median.id = "ignored";
    median.variability[0] = 10.0;
    model.setResults(rescored, median, population.averageCenter);
    QCOMPARE(population.scores[0].convergence[0], 2.0);
    QCOMPARE(population.medianCenter.id, QString("ignored"));
    // Patient A's convergence 2 is now above the centre 0, and its variability 5 is below the new
    // centre 10, so both letters change and "B/W" becomes "W/B". The other two keep their
    // verdicts: 3 and 0 were already below 5.
    QCOMPARE(::verdicts(model), (QStringList{"W/B", "W/B", "W/B"}));
    // No signal comes with the new results; refresh() is the separate step that tells views.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(reset.count(), 0);
}

QTEST_GUILESS_MAIN(TestPatientsModel)
#include "tst_patientsmodel.moc"
