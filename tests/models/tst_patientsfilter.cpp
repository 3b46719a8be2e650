/*
 * Checks CPatientsFilter on top of a CPatientsModel: a text typed into the filter decides which
 * patients stay visible, while order and row numbers remain those of the whole list. Each test
 * fills a Population, wraps it in the model and sets that as the filter's source before calling
 * setText(). Rows are checked by mapping them back to the source, so a patient is identified by
 * position and not only by ID. The population comes first because the model works on its vectors.
 */
#include "patientsfilter.h"
#include "patientsmodel.h"
#include "settingsfixture.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QtTest>

namespace {

// Records and scores are filled in step, so one index means the same patient in both. The centres
// stay at their defaults, since the tests here look only at IDs and row positions.
struct Population
{
    QVector<PatientRecord> records;
    QVector<PatientScores> scores;
    PatientScores averageCenter;
    PatientScores medianCenter;

    explicit Population(const QStringList &ids)
    {
        for (const QString &id : ids) {
            records.append(PatientRecord{id, {60, 58}, -1});
            PatientScores patient;
            patient.id = id;
            scores.append(patient);
        }
    }
};

// The expected rows below are positions in this list. It covers a match inside a longer ID, both
// letter cases, characters with a meaning in patterns, an empty ID and one with blanks around it.
const QStringList kIds{"P1", "P2", "P10", "ap1x", "Q.5", "Q*6", "", " p1 "};

} // namespace

// The ID filter over the patients model: which rows it shows, in which order, and which patient
// each row is.
class TestPatientsFilter : public QObject
{
    Q_OBJECT
private slots:
    void rowsShown_data();
    void rowsShown();
    void selectionKeepsShownRows();
    void largeFilterChange();
};

void TestPatientsFilter::rowsShown_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<int>>("records");

    QTest::newRow("no filter") << QStringList{""} << QList<int>{0, 1, 2, 3, 4, 5, 6, 7};
    // The text matches anywhere and in either case: P1, P10, ap1x and " p1 ".
    QTest::newRow("lower case") << QStringList{"p1"} << QList<int>{0, 2, 3, 7};
    QTest::newRow("upper case") << QStringList{"AP1"} << QList<int>{3};
    QTest::newRow("dot and star are characters") << QStringList{"."} << QList<int>{4};
    QTest::newRow("star") << QStringList{"*"} << QList<int>{5};
    // The filter text is not trimmed, so a single blank finds the one ID that contains blanks.
    QTest::newRow("blank") << QStringList{" "} << QList<int>{7};
    QTest::newRow("no match") << QStringList{"zz"} << QList<int>{};
    // Only the last text decides the expected rows, but the steps before it check that narrowing
    // leaves a consistent state.
    QTest::newRow("typed letter by letter") << QStringList{"p", "p1", "p10"} << QList<int>{2};
    QTest::newRow("narrowed and widened again") << QStringList{"p10", "p1", ""}
                                                << QList<int>{0, 1, 2, 3, 4, 5, 6, 7};
    QTest::newRow("from no match to a match") << QStringList{"zz", "q"} << QList<int>{4, 5};
}

void TestPatientsFilter::rowsShown()
{
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, records);

    SettingsFixture settings;
    QVERIFY(settings.isValid());
    Population population(kIds);
    CPatientsModel model(population.records, population.scores, population.averageCenter,
                         population.medianCenter);
    CPatientsFilter filter;
    filter.setSourceModel(&model);
    // In this mode a broken rule of the item model is reported as a failure of the running test.
    QAbstractItemModelTester tester(&filter, QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (const QString &text : texts)
        filter.setText(text);

    QCOMPARE(filter.text(), texts.last());
    QCOMPARE(filter.rowCount(), records.size());
    QCOMPARE(filter.columnCount(), 3);
    for (int row = 0; row < records.size(); ++row) {
        // Column 1 is mapped here and column 0 read below, so more than the ID column has to lead
        // to the right patient.
        const QModelIndex index = filter.index(row, 1);
        QCOMPARE(filter.mapToSource(index).row(), records[row]);
        QCOMPARE(filter.index(row, 0).data().toString(), kIds[records[row]]);
        // The row number is the patient's own, in the whole list.
        QCOMPARE(filter.headerData(row, Qt::Vertical).toInt(), records[row] + 1);
    }
}

void TestPatientsFilter::selectionKeepsShownRows()
{
    Population population(kIds);
    CPatientsModel model(population.records, population.scores, population.averageCenter,
                         population.medianCenter);
    CPatientsFilter filter;
    filter.setSourceModel(&model);
    QItemSelectionModel selection(&filter);
    for (int row : {0, 2, 4})
        selection.select(filter.index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);

    // P1 and P10 stay selected; Q.5 is hidden and leaves the selection.
    filter.setText(QStringLiteral("p1"));
    QList<int> selected;
    for (const QModelIndex &index : selection.selectedRows())
        selected.append(filter.mapToSource(index).row());
    // The selection does not promise its rows in list order, so they are sorted before the
    // comparison.
    std::sort(selected.begin(), selected.end());
    QCOMPARE(selected, (QList<int>{0, 2}));
}

void TestPatientsFilter::largeFilterChange()
{
    QStringList ids;
    for (int i = 0; i < 200000; ++i)
        ids.append(QStringLiteral("P%1").arg(i));
    Population population(ids);
    CPatientsModel model(population.records, population.scores, population.averageCenter,
                         population.medianCenter);
    CPatientsFilter filter;
    filter.setSourceModel(&model);
    QCOMPARE(filter.rowCount(), 200000);
    // Every other row or so goes: one change of layout, not a hundred thousand removals.
    int removals = 0;
    connect(&filter, &QAbstractItemModel::rowsRemoved, this, [&removals] { ++removals; });
    // Of the numbers 0 to 199999, 9^5 = 59049 have no digit 1, so 140951 rows stay and the rest
    // leave in scattered places. Removing these run by run would send a signal for each run, which
    // gets slow at this size.
    filter.setText(QStringLiteral("1"));
    QCOMPARE(removals, 0);
    int expected = 0;
    for (const QString &id : ids)
        expected += id.contains(QLatin1Char('1')) ? 1 : 0;
    QCOMPARE(filter.rowCount(), expected);
}

QTEST_GUILESS_MAIN(TestPatientsFilter)
#include "tst_patientsfilter.moc"
