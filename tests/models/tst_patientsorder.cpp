#include "naturalorder.h"
#include "patientscore.h"
#include "patientsfilter.h"
#include "patientsmodel.h"
#include "resultscolumns.h"
#include "settingsfixture.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

namespace {

// One patient per entry: ID, mark, convergence 0 (the median difference, which the verdict
// judges by with the default settings), variability 0, first and last visit (none when empty).
struct Patient
{
    QString id;
    // -1 is no mark; 1 to 4 are quadrants, numbered like the verdicts: W/W 1, B/W 2, B/B 3, W/B 4.
    qint32 mark;
    // NaN is a missing result: it sorts after the others, and the verdict counts it as not better.
    double convergence;
    double variability;
    // Whether a patient has visits is judged by this date alone; the last visit is ignored when it
    // is invalid.
    QDate first;
    QDate last;
};

// Centre 0 / 5: convergence below 0 is better, variability at 5 or above is worse.
struct Population
{
    QVector<PatientRecord> records;
    QVector<PatientScores> scores;
    PatientScores averageCenter;
    PatientScores medianCenter;

    explicit Population(const QVector<Patient> &patients)
    {
        medianCenter.convergence = {{0, 0, 0}};
        medianCenter.variability = {{5, 5, 5}};
        averageCenter = medianCenter;
        for (const Patient &patient : patients) {
            PatientRecord record{patient.id, {60, 58}, patient.mark};
            if (patient.first.isValid())
                record.dates = {patient.first, patient.last};
            records.append(record);
            PatientScores score;
            score.id = patient.id;
            score.convergence = {{patient.convergence, patient.convergence, patient.convergence}};
            score.variability = {{patient.variability, patient.variability, patient.variability}};
            scores.append(score);
        }
    }
};

// Has to stand above kPatients: these constants are initialised from top to bottom, and the entry
// for Q copies this value.
const double kNone = std::nan("");

// Verdicts (centre 0 / 5): B/W 2, W/B 4, B/B 3, W/W 1.
const QVector<Patient> kPatients = {
    {"P10", 3, -1, 6, QDate(2021, 5, 1), QDate(2023, 1, 9)},   // B/W
    {"p2", -1, 2, 1, QDate(2020, 2, 3), QDate(2024, 6, 30)},   // W/B
    {"P1", 1, -3, 2, QDate(2022, 1, 1), QDate(2022, 1, 1)},    // B/B
    {"P02", -1, 4, 9, QDate(), QDate()},                       // W/W, no dates
    {"Q", 2, kNone, 7, QDate(2019, 12, 31), QDate(2021, 3, 3)}, // W/W (NaN is not better)
    {"P2", 3, -2, 5, QDate(2021, 5, 1), QDate(2025, 2, 2)},    // B/W
};

// Reads column 0 from top to bottom, so one comparison checks both which patients are shown and in
// what order.
QStringList shownIds(const QAbstractItemModel &model)
{
    QStringList ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids.append(model.index(row, 0).data().toString());
    return ids;
}

} // namespace

// The order and the choices of the patients table, and the method results table following it.
class TestPatientsOrder : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs a slot ending in _data first, then the slot of the same name once for each row
    // added there.
    void naturalOrder_data();
    void naturalOrder();
    void markAndVisitColumns();
    void sorted_data();
    void sorted();
    void methodTiesOnPaper();
    void chosen_data();
    void chosen();
    void marksChangeOnRefresh();
    void selectionFollowsSort();
    void resultsFollowPatients();
};

void TestPatientsOrder::naturalOrder_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<int>("expected");

    // As text, P10 would come first because 1 is below 2; as numbers, 2 is below 10.
    QTest::newRow("number, not text") << "P2" << "P10" << -1;
    QTest::newRow("longer run is larger") << "P100" << "P99" << 1;
    QTest::newRow("runs of one length digit by digit") << "P123" << "P124" << -1;
    QTest::newRow("letters before their continuation") << "P" << "P1" << -1;
    QTest::newRow("upper and lower case alike") << "p3" << "P10" << -1;
    // Case counts only once everything else is equal, and then the capital comes first. Without
    // this last step P1 and p1 would compare as equal.
    QTest::newRow("same but for case: a tie broken by the characters") << "P1" << "p1" << -1;
    QTest::newRow("leading zeros count the same number") << "P01" << "P2" << -1;
    QTest::newRow("fewer leading zeros first in a tie") << "P1" << "P01" << -1;
    // The first runs are both 1, so 20 against 3 decides and the left side is larger; as text, "2"
    // would sort before "3".
    QTest::newRow("second run decides") << "A1-20" << "A1-3" << 1;
    QTest::newRow("numbers before letters") << "10" << "A" << -1;
    // Both runs overflow a 64-bit integer, so they have to be compared as digits: the right one is
    // longer and therefore larger.
    QTest::newRow("digits far past a 64-bit number")
        << "ID99999999999999999999999" << "ID100000000000000000000000" << -1;
    QTest::newRow("equal") << "P7" << "P7" << 0;
    QTest::newRow("empty first") << "" << "0" << -1;
    QTest::newRow("accents compare after their letters") << "e" << "é" << -1;
}

void TestPatientsOrder::naturalOrder()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(int, expected);

    // The result must be exactly -1, 0 or 1, not just of the right sign. Swapping the sides must
    // flip it, since a sort needs both directions to agree.
    QCOMPARE(naturalCompare(left, right), expected);
    QCOMPARE(naturalCompare(right, left), -expected);
}

void TestPatientsOrder::markAndVisitColumns()
{
    SettingsFixture settings;
    QVERIFY(settings.isValid());
    Population dated(kPatients);
    CPatientsModel model(dated.records, dated.scores, dated.averageCenter, dated.medianCenter);
    // Checks the model's indexes, parents and signals while it is alive, and reports a breach as a
    // failure of this test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(model.hasDates());
    QCOMPARE(model.columnCount(), 5);
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Ideal"));
    QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("First visit"));
    QCOMPARE(model.headerData(4, Qt::Horizontal).toString(), QStringLiteral("Last visit"));
    // Column 5 is one past the last, and still gets a text instead of an empty value.
    QCOMPARE(model.headerData(5, Qt::Horizontal).toString(), QStringLiteral("Unknown!"));
    // The texts of the marks 3, -1, 1, -1, 2, 3 in row order; a patient without a mark shows an
    // empty cell.
    const QStringList marks{"B/B", "", "W/W", "", "B/W", "B/B"};
    for (int row = 0; row < kPatients.size(); ++row) {
        QCOMPARE(model.index(row, 2).data().toString(), marks[row]);
        const Patient &patient = kPatients[row];
        // An invalid QDate gives an empty string, so the same comparison covers P02, whose visit
        // cells must be empty.
        QCOMPARE(model.index(row, 3).data().toString(), patient.first.toString(Qt::ISODate));
        QCOMPARE(model.index(row, 4).data().toString(), patient.last.toString(Qt::ISODate));
        // Only the display role carries text, in the new columns too.
        for (int column = 2; column < 5; ++column)
            QVERIFY(!model.index(row, column).data(Qt::ToolTipRole).isValid());
    }

    // A workbook of one row per patient has no dates, and no visit columns.
    Population wide(kPatients);
    // Cleared before the model is built, so that hasDates() is false and only ID, verdict and mark
    // remain.
    for (PatientRecord &record : wide.records)
        record.dates.clear();
    CPatientsModel wideModel(wide.records, wide.scores, wide.averageCenter, wide.medianCenter);
    QVERIFY(!wideModel.hasDates());
    QCOMPARE(wideModel.columnCount(), 3);
    QVERIFY(!wideModel.index(0, 3).isValid());

    // A mark set later shows once the model is told.
    QSignalSpy changed(&wideModel, &QAbstractItemModel::dataChanged);
    // Writing to the record sends no signal by itself. refreshMarks(1, 1) has to report exactly
    // one cell, row 1 of the mark column, as both corners of the change.
    wide.records[1].idealKvadrant = 4;
    wideModel.refreshMarks(1, 1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>(), wideModel.index(1, 2));
    QCOMPARE(changed.at(0).at(1).value<QModelIndex>(), wideModel.index(1, 2));
    QCOMPARE(wideModel.index(1, 2).data().toString(), QStringLiteral("W/B"));
}

void TestPatientsOrder::sorted_data()
{
    // Steps: "column,order" sorts by a column of the patients table, "method,row,order" by a
    // row of the method results table; order a(scending) or d(escending); "none" the workbook's
    // order.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("ids");

    QTest::newRow("workbook order at first") << QStringList{} << QStringList{"P10", "p2", "P1", "P02", "Q", "P2"};
    // P2, p2 and P02 all read as P followed by 2. Fewer zeros come first, so P02 is last, and case
    // then puts P2 before p2, although p2 is earlier in the workbook.
    QTest::newRow("ID, natural order, ties by zeros then case")
        << QStringList{"0,a"} << QStringList{"P1", "P2", "p2", "P02", "P10", "Q"};
    QTest::newRow("ID descending") << QStringList{"0,d"} << QStringList{"Q", "P10", "P02", "p2", "P2", "P1"};
    QTest::newRow("verdict by quadrant, ties in workbook order")
        << QStringList{"1,a"} << QStringList{"P02", "Q", "P10", "P2", "P1", "p2"};
    // Not the ascending list reversed: among the B/W patients P10 (row 0) still comes before P2
    // (row 5), and among the W/W ones P02 before Q.
    QTest::newRow("verdict descending keeps ties in workbook order")
        << QStringList{"1,d"} << QStringList{"p2", "P1", "P10", "P2", "P02", "Q"};
    // Compared as plain numbers, the -1 of unmarked patients would put them first; they go last in
    // both directions instead.
    QTest::newRow("mark, unmarked last") << QStringList{"2,a"} << QStringList{"P1", "Q", "P10", "P2", "p2", "P02"};
    QTest::newRow("mark descending, unmarked still last")
        << QStringList{"2,d"} << QStringList{"P10", "P2", "Q", "P1", "p2", "P02"};
    // P10 and P2 share 1 May 2021 and keep their workbook order; P02 has no visits and goes last.
    QTest::newRow("first visit, none last") << QStringList{"3,a"} << QStringList{"Q", "p2", "P10", "P2", "P1", "P02"};
    QTest::newRow("last visit descending, none last")
        << QStringList{"4,d"} << QStringList{"P2", "p2", "P10", "P1", "Q", "P02"};
    // Method 0 is the convergence: -3, -2, -1, 2, 4, then the NaN of Q. NaN is neither below nor
    // above a number, so it needs a rule of its own to have a fixed place.
    QTest::newRow("by a method, no result last")
        << QStringList{"method,0,a"} << QStringList{"P1", "P2", "P10", "p2", "P02", "Q"};
    // Method 3 is the variability: 9, 7, 6, 5, 2, 1. Q has a result here, so it takes its place by
    // value.
    QTest::newRow("by a variability method descending")
        << QStringList{"method,3,d"} << QStringList{"P02", "Q", "P10", "P2", "P1", "p2"};
    QTest::newRow("back to the workbook's order")
        << QStringList{"0,d", "none"} << QStringList{"P10", "p2", "P1", "P02", "Q", "P2"};
    // Without a sort column the direction must have no effect: the rows are not reversed.
    QTest::newRow("descending no sort is still the workbook's order")
        << QStringList{"1,a", "none,d"} << QStringList{"P10", "p2", "P1", "P02", "Q", "P2"};
}

// Replays the steps on one filter, so a later step has to replace the earlier sort completely,
// including a switch between a column and a method.
void TestPatientsOrder::sorted()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, ids);

    SettingsFixture settings;
    QVERIFY(settings.isValid());
    Population population(kPatients);
    CPatientsModel model(population.records, population.scores, population.averageCenter,
                         population.medianCenter);
    CPatientsFilter filter;
    filter.setSourceModel(&model);
    QAbstractItemModelTester tester(&filter, QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (const QString &step : steps) {
        const QStringList parts = step.split(QLatin1Char(','));
        // The order is the last part of a step. A bare "none" has no order part and so counts as
        // ascending.
        const Qt::SortOrder order = parts.last() == QLatin1String("d") ? Qt::DescendingOrder
                                                                       : Qt::AscendingOrder;
        if (parts[0] == QLatin1String("none"))
            filter.sort(-1, order);
        else if (parts[0] == QLatin1String("method"))
            filter.sortByMethod(parts[1].toInt(), order);
        else
            filter.sort(parts[0].toInt(), order);
    }
    QCOMPARE(shownIds(filter), ids);
    // The row numbers stay the patients' own.
    for (int row = 0; row < filter.rowCount(); ++row) {
        // The vertical header counts from 1 in workbook order. A patient from row 4 is therefore
        // numbered 5 wherever the sort puts it, and shownRows() gives the same source row, counted
        // from 0.
        const int record = filter.mapToSource(filter.index(row, 0)).row();
        QCOMPARE(filter.headerData(row, Qt::Vertical).toInt(), record + 1);
        QCOMPARE(filter.shownRows().value(row), record);
    }
}

void TestPatientsOrder::methodTiesOnPaper()
{
    // Two median differences of -0.2 as the arithmetic gives them: a tie, in workbook order.
    SettingsFixture settings;
    QVERIFY(settings.isValid());
    // B is smaller than A by about 7e-15, so comparing the exact values would give C, B, A in
    // ascending order. The ascending check is the one that shows the tie; descending gives A, B, C
    // either way.
    Population population({{"A", -1, -0.19999999999999574, 1, {}, {}},
                           {"B", -1, -0.20000000000000284, 1, {}, {}},
                           {"C", -1, -0.3, 1, {}, {}}});
    CPatientsModel model(population.records, population.scores, population.averageCenter,
                         population.medianCenter);
    CPatientsFilter filter;
    filter.setSourceModel(&model);
    filter.sortByMethod(0, Qt::AscendingOrder);
    QCOMPARE(shownIds(filter), (QStringList{"C", "A", "B"}));
    filter.sortByMethod(0, Qt::DescendingOrder);
    QCOMPARE(shownIds(filter), (QStringList{"A", "B", "C"}));
}

void TestPatientsOrder::chosen_data()
{
    // Verdict 0 lets every verdict through. A mark is a quadrant from 1 to 4 or one of the
    // filter's constants for all, any or no mark.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<int>("mark");
    QTest::addColumn<QStringList>("ids");

    QTest::newRow("everything") << "" << 0 << int(CPatientsFilter::AllMarks)
                                << QStringList{"P10", "p2", "P1", "P02", "Q", "P2"};
    // Q belongs here because NaN is not below the centre 0, and its variability 7 is at or above
    // 5.
    QTest::newRow("verdict W/W, NaN included") << "" << 1 << int(CPatientsFilter::AllMarks)
                                               << QStringList{"P02", "Q"};
    QTest::newRow("verdict B/W") << "" << 2 << int(CPatientsFilter::AllMarks)
                                 << QStringList{"P10", "P2"};
    QTest::newRow("marked") << "" << 0 << int(CPatientsFilter::AnyMark)
                            << QStringList{"P10", "P1", "Q", "P2"};
    QTest::newRow("not marked") << "" << 0 << int(CPatientsFilter::NoMark)
                                << QStringList{"p2", "P02"};
    QTest::newRow("marked B/B") << "" << 0 << 3 << QStringList{"P10", "P2"};
    // Both patients with verdict 2 carry mark 3, so asking for mark 1 leaves nothing: the choices
    // are joined by "and".
    QTest::newRow("verdict and mark disagree") << "" << 2 << 1 << QStringList{};
    QTest::newRow("verdict B/W marked B/B") << "" << 2 << 3 << QStringList{"P10", "P2"};
    // P10 and P2 pass verdict and mark, and only P10 contains "1". P1 contains it too but is B/B.
    QTest::newRow("with the ID text") << "1" << 2 << 3 << QStringList{"P10"};
    // The text matches without regard to case: "p" finds P02 as well as p2.
    QTest::newRow("ID text and no mark") << "p" << 0 << int(CPatientsFilter::NoMark)
                                         << QStringList{"p2", "P02"};
}

void TestPatientsOrder::chosen()
{
    QFETCH(QString, text);
    QFETCH(int, verdict);
    QFETCH(int, mark);
    QFETCH(QStringList, ids);

    SettingsFixture settings;
    QVERIFY(settings.isValid());
    Population population(kPatients);
    CPatientsModel model(population.records, population.scores, population.averageCenter,
                         population.medianCenter);
    CPatientsFilter filter;
    filter.setSourceModel(&model);
    QAbstractItemModelTester tester(&filter, QAbstractItemModelTester::FailureReportingMode::QtTest);
    filter.setText(text);
    filter.setVerdict(verdict);
    filter.setMark(mark);
    QCOMPARE(filter.verdict(), verdict);
    QCOMPARE(filter.mark(), mark);
    QCOMPARE(shownIds(filter), ids);

    // The choices hold for the next workbook too.
    Population next(kPatients);
    CPatientsModel nextModel(next.records, next.scores, next.averageCenter, next.medianCenter);
    // Only the source changes; text, verdict and mark are not set again, so the same IDs show that
    // the filter keeps them.
    filter.setSourceModel(&nextModel);
    QCOMPARE(shownIds(filter), ids);
}

void TestPatientsOrder::marksChangeOnRefresh()
{
    SettingsFixture settings;
    QVERIFY(settings.isValid());
    QVERIFY(settings.use(0, 0, 1));
    Population population(kPatients);
    CPatientsModel model(population.records, population.scores, population.averageCenter,
                         population.medianCenter);
    CPatientsFilter filter;
    filter.setSourceModel(&model);
    filter.setMark(CPatientsFilter::NoMark);
    filter.sort(CPatientsModel::VerdictColumn);
    // The two unmarked patients in verdict order: P02 is W/W (1) and p2 is W/B (4).
    QCOMPARE(shownIds(filter), (QStringList{"P02", "p2"}));

    // A patient marked goes on the next refresh; until then the row stays where it is.
    population.records[1].idealKvadrant = 2;
    model.refreshMarks(1, 1);
    QCOMPARE(shownIds(filter), (QStringList{"P02", "p2"}));
    filter.refresh();
    QCOMPARE(shownIds(filter), (QStringList{"P02"}));

    // New centres change the verdicts, and the sort by verdict follows on refresh.
    filter.setMark(CPatientsFilter::AllMarks);
    // At a centre of -2.5 the convergences -1 of P10 and -2 of P2 are no longer better, so both
    // move from B/W to W/W. Four patients now tie at 1 in workbook order, followed by P1 (3) and
    // p2 (4).
    population.medianCenter.convergence = {{-2.5, -2.5, -2.5}};
    filter.refresh();
    QCOMPARE(shownIds(filter), (QStringList{"P10", "P02", "Q", "P2", "P1", "p2"}));
}

void TestPatientsOrder::selectionFollowsSort()
{
    SettingsFixture settings;
    QVERIFY(settings.isValid());
    Population population(kPatients);
    CPatientsModel model(population.records, population.scores, population.averageCenter,
                         population.medianCenter);
    CPatientsFilter filter;
    filter.setSourceModel(&model);
    QItemSelectionModel selection(&filter);
    // Rows 1 and 4 are p2 and Q before the sort. Descending by ID moves them to rows 3 and 0, and
    // the selection must move with the patients, not stay on the row numbers.
    for (int row : {1, 4})
        selection.select(filter.index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    filter.sort(CPatientsModel::IdColumn, Qt::DescendingOrder);
    QStringList selected;
    for (const QModelIndex &index : selection.selectedRows())
        selected.append(index.data().toString());
    // The order of selectedRows() is not what is tested, so it is evened out; plain string order
    // puts capitals first, hence Q before p2.
    selected.sort();
    QCOMPARE(selected, (QStringList{"Q", "p2"}));
}

void TestPatientsOrder::resultsFollowPatients()
{
    SettingsFixture settings;
    QVERIFY(settings.isValid());
    Population population(kPatients);
    CPatientsModel model(population.records, population.scores, population.averageCenter,
                         population.medianCenter);
    CPatientScore results(population.averageCenter, population.scores, population.medianCenter);
    CResultsColumns columns;
    QAbstractItemModelTester tester(&columns, QAbstractItemModelTester::FailureReportingMode::QtTest);
    columns.setSourceModel(&results);
    // Before setColumns() is called, all six patients are shown, one per column, with the six
    // methods as rows.
    QCOMPARE(columns.columnCount(), 6);
    QCOMPARE(columns.rowCount(), 6);

    CPatientsFilter filter;
    filter.setSourceModel(&model);
    filter.setText(QStringLiteral("p"));
    filter.sort(CPatientsModel::IdColumn);
    // Hands over source rows, here 2, 5, 1, 3, 0, not positions in the filter. Q does not contain
    // "p" and drops out.
    columns.setColumns(filter.shownRows());
    QStringList headers;
    for (int column = 0; column < columns.columnCount(); ++column)
        headers.append(columns.headerData(column, Qt::Horizontal).toString());
    QCOMPARE(headers, (QStringList{"P1", "P2", "p2", "P02", "P10"}));
    // Each cell is the patient's own, and so is its colour.
    const QModelIndex cell = columns.index(3, 2);
    // Shown column 2 is p2, source column 1, and row 3 is the variability, which is 1 for p2.
    QCOMPARE(cell.data().toString(), QStringLiteral("1"));
    QCOMPARE(cell.data(Qt::BackgroundRole), results.index(3, 1).data(Qt::BackgroundRole));
    QCOMPARE(columns.mapFromSource(results.index(3, 1)), cell);
    // Source column 4 is Q, which is not shown, so it has no cell to map to.
    QVERIFY(!columns.mapFromSource(results.index(0, 4)).isValid());
    QCOMPARE(columns.headerData(0, Qt::Vertical).toString(), QStringLiteral("Median difference (x)"));

    // Columns the source does not have, or twice, are left out.
    columns.setColumns({5, 7, 5, -1, 0});
    // Of 5, 7, 5, -1, 0 the 7 and -1 lie outside the six columns and the second 5 is a repeat. The
    // rest keeps the order given, not ascending order.
    QCOMPARE(columns.columns(), (QVector<int>{5, 0}));

    // A change of settings recolours the cells shown.
    QSignalSpy changed(&columns, &QAbstractItemModel::dataChanged);
    results.refresh();
    QCOMPARE(changed.count(), 1);
}

// Runs without a GUI application: the tests use models and colour values, but no windows.
QTEST_GUILESS_MAIN(TestPatientsOrder)
#include "tst_patientsorder.moc"
