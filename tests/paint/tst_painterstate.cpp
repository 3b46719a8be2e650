#include "agreementpictures.h"
#include "agreementtables.h"
#include "centres.h"
#include "cohort.h"
#include "methodagreement.h"
#include "resultgraph.h"
#include "valuegraph.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

#include <functional>

using Drawing = std::function<void(QPainter *)>;
Q_DECLARE_METATYPE(Drawing)

namespace {

// A cohort whose patients differ: series of four to eight values, one patient with a single
// value, one with a gap; with dates when asked, and ideal marks on most patients.
QVector<PatientRecord> cohort(int count, bool dates)
{
    QVector<PatientRecord> records;
    for (int i = 0; i < count; ++i) {
        PatientRecord record;
        record.id = QStringLiteral("P%1").arg(i + 1, 4, 10, QLatin1Char('0'));
        const int visits = i == 1 ? 1 : 4 + i % 5;
        for (int j = 0; j < visits; ++j)
            record.values.append(45.0 + (i * 37 % 41) + j * ((i % 7) - 3) + (j * i % 5));
        if (i == 2)
            record.values[1] = kNotANumber;
        if (dates) {
            QDate day = QDate(2020, 1, 6).addDays(i % 90);
            for (int j = 0; j < visits; ++j) {
                record.dates.append(day);
                day = day.addDays(70 + (i + j) % 60);
            }
        }
        record.idealKvadrant = i % 6 == 5 ? -1 : 1 + i % 4;
        records.append(record);
    }
    return records;
}

struct Scored
{
    QVector<PatientRecord> records;
    QVector<PatientScores> scores;
    PatientScores median;
    PatientScores average;
};

Scored scored(int count)
{
    Scored s;
    s.records = cohort(count, false);
    scorePatients(s.records, 1, &s.scores);
    computeCentres(s.scores, &s.median, &s.average);
    return s;
}

ResultGraphData resultData(const Scored &s)
{
    return ResultGraphData(s.scores, 0, 0, s.median.variability[0], s.median.convergence[0]);
}

agreement::MethodAgreement agreementOf(const Scored &s, bool marked)
{
    QVector<PatientRecord> records = s.records;
    if (!marked)
        for (PatientRecord &record : records)
            record.idealKvadrant = -1;
    agreement::AgreementOptions options;
    options.bootstrapReplicates = 100;
    return agreement::computeAgreement(records, s.scores, s.median, {}, options);
}

// What a drawing routine may change while it draws and must give back.
struct State
{
    QPen pen;
    QBrush brush;
    QFont font;
    QPainter::RenderHints hints;
    QTransform transform;
    double opacity = 1.0;
    bool clipping = false;
};

State stateOf(const QPainter &painter)
{
    return {painter.pen(), painter.brush(), painter.font(), painter.renderHints(), painter.worldTransform(),
            painter.opacity(), painter.hasClipping()};
}

} // namespace

// Every drawing routine hands its painter back as it came: the pages and the report draw several
// pictures, tables and texts with one painter, each expecting the pen, font and place it set.
class TestPainterState : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void keptAcrossADrawing_data();
    void keptAcrossADrawing();
};

void TestPainterState::keptAcrossADrawing_data()
{
    QTest::addColumn<Drawing>("draw");

    const Scored few = scored(40);
    const Scored many = scored(ResultGraph::kDotsLimit + 150);
    const auto result = [](const Scored &s, bool ids, bool offCentre) {
        return Drawing([data = resultData(s), ids, offCentre](QPainter *painter) {
            ResultGraphView view;
            view.plane = data.fullView();
            view.showIds = ids;
            if (offCentre) {
                view.plane.x.centre += 40 * view.plane.x.halvedHalfRange;
                view.plane.y.centre -= 40 * view.plane.y.halvedHalfRange;
            }
            drawResultGraph(painter, data, view, 700, 500);
        });
    };
    QTest::newRow("result graph: dots and IDs") << result(few, true, false);
    QTest::newRow("result graph: without IDs") << result(few, false, false);
    QTest::newRow("result graph: density and its legend") << result(many, true, false);
    QTest::newRow("result graph: the centre out of sight") << result(few, true, true);
    QTest::newRow("result graph: nobody to place") << Drawing([](QPainter *painter) {
        drawResultGraph(painter, ResultGraphData({}, 0, 0, kNotANumber, kNotANumber), ResultGraphView(), 700, 500);
    });

    const auto values = [](int count, bool dates, ValueGraphView::Axis axis) {
        return Drawing([data = ValueGraphData(cohort(count, dates)), axis](QPainter *painter) {
            ValueGraphView view;
            view.axis = axis;
            drawValueGraph(painter, data, view, 700, 500);
        });
    };
    QTest::newRow("value graph: lines, a lone value and a gap") << values(30, false, ValueGraphView::Axis::Visit);
    QTest::newRow("value graph: on the calendar") << values(30, true, ValueGraphView::Axis::Date);
    QTest::newRow("value graph: bands over faint lines")
        << values(ValueGraph::kBandsLimit + 60, false, ValueGraphView::Axis::Visit);
    QTest::newRow("value graph: bands on the calendar")
        << values(ValueGraph::kBandsLimit + 60, true, ValueGraphView::Axis::Date);
    QTest::newRow("value graph: no values") << Drawing([](QPainter *painter) {
        drawValueGraph(painter, ValueGraphData(), ValueGraphView(), 700, 500);
    });

    const agreement::MethodAgreement marked = agreementOf(few, true);
    const agreement::MethodAgreement unmarked = agreementOf(few, false);
    QTest::newRow("heatmap of the combinations") << Drawing([marked](QPainter *painter) {
        AgreementPictures::drawHeatmap(painter, AgreementPictures::combinationsHeatmap(marked), 700, 500);
    });
    QTest::newRow("heatmap in cells too small for numbers") << Drawing([marked](QPainter *painter) {
        AgreementPictures::drawHeatmap(painter, AgreementPictures::measuresHeatmap(marked), 260, 200);
    });
    QTest::newRow("ranking and confusion matrix") << Drawing([marked](QPainter *painter) {
        AgreementPictures::drawIdealPicture(painter, marked, agreement::rankedByIdeal(marked)[0], QString(), 700, 500);
    });
    QTest::newRow("ranking with its key made smaller") << Drawing([marked](QPainter *painter) {
        AgreementPictures::drawRanking(painter, marked, 4, QRectF(10, 10, 240, 300));
    });
    QTest::newRow("without marks, the hint") << Drawing([unmarked](QPainter *painter) {
        AgreementPictures::drawIdealPicture(painter, unmarked, 0, QStringLiteral("Mark patients first."), 700, 500);
    });
    QTest::newRow("table") << Drawing([marked](QPainter *painter) {
        AgreementPictures::drawTable(painter, AgreementTables::idealRanking(marked, AgreementTables::Numbers::Shown),
                                     QRectF(5, 5, 690, 490));
    });
    QTest::newRow("table cut short by its area") << Drawing([marked](QPainter *painter) {
        AgreementPictures::drawTable(
            painter, AgreementTables::combinationPairs(marked, AgreementTables::Numbers::Shown), QRectF(5, 5, 300, 80));
    });
}

void TestPainterState::keptAcrossADrawing()
{
    QFETCH(Drawing, draw);

    QImage image(760, 560, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    // A state no routine sets for itself: a wide dashed pen, a patterned brush, a font of its own,
    // no antialiasing, the picture moved and scaled, half opaque, clipped.
    painter.setPen(QPen(QColor(160, 20, 40), 2.5, Qt::DashDotLine, Qt::RoundCap, Qt::MiterJoin));
    painter.setBrush(QBrush(QColor(20, 140, 60), Qt::Dense5Pattern));
    QFont font(QStringLiteral("Serif"));
    font.setPointSizeF(11.5);
    font.setItalic(true);
    painter.setFont(font);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing, false);
    painter.translate(12, 9);
    painter.scale(1.05, 0.98);
    painter.setOpacity(0.5);
    painter.setClipRect(QRectF(0, 0, 720, 520));
    const State before = stateOf(painter);

    draw(&painter);

    const State after = stateOf(painter);
    QCOMPARE(after.pen, before.pen);
    QCOMPARE(after.brush, before.brush);
    QCOMPARE(after.font, before.font);
    QCOMPARE(after.hints, before.hints);
    QCOMPARE(after.transform, before.transform);
    QCOMPARE(after.opacity, before.opacity);
    QCOMPARE(after.clipping, before.clipping);
    painter.end();
}

QTEST_MAIN(TestPainterState)
#include "tst_painterstate.moc"
