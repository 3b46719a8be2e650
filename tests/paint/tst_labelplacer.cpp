/*
 * Tests where labels go beside the points of a graph. Single labels are first placed among
 * hand-made obstacles with a known answer; then whole sets of points go through placeLabels, whose
 * boxes are checked for overlaps and for labels left out although they had room. The last test
 * compares PointCover with a plain search through the points. Sizes are given as numbers and
 * random points come from seeded generators, so neither fonts nor a window are involved.
 */
#include "centres.h"
#include "cohort.h"
#include "inputreader.h"
#include "labelplacer.h"
#include "resultgraph.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <vector>

using ResultGraph::LabelPlacer;
using ResultGraph::LabelPosition;

Q_DECLARE_METATYPE(std::vector<QPointF>)

namespace {

// Together these make each label 12 pixels high, with its baseline 9 below the top; the expected
// boxes below are built on that.
constexpr double kAscent = 9;
constexpr double kDescent = 3;

// A linear congruential generator whose state wraps at 32 bits. The low 8 bits are dropped, since
// they repeat after short periods in such a generator, and the other 24 are divided by 2^24, which
// gives a fraction from 0 to just under 1.
struct Random
{
    quint32 state;
    double next()
    {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / double(1 << 24);
    }
};

// The sample cohort's 37 patients with both values where a 700 x 400 groups graph draws them (median centre,
// methods 0 and 0), with their IDs' widths at about 6 pixels a character.
void sampleCohort(std::vector<QPointF> *points, QVector<double> *widths)
{
    QVector<PatientRecord> records;
    QString message;
    // A failed check here returns from this helper alone, not from its caller, which therefore
    // counts the points it got before using them.
    QVERIFY2(readPatients(QStringLiteral(HBA1C_TEST_DATA_DIR "/../../examples/sample-cohort.xlsx"),
                          &records, &message),
             qPrintable(message));
    QVector<PatientScores> scores;
    QVERIFY(scorePatients(records, 3, &scores));
    PatientScores median;
    PatientScores average;
    computeCentres(scores, &median, &average);
    // The centre for variability is passed before the one for convergence, the reverse of the x, y
    // order in which the values are drawn.
    const ResultGraphData data(scores, 0, 0, median.variability[0], median.convergence[0]);
    // placed() holds indices into scores and runs parallel to placedValues(), so entry k of both
    // belongs to the same patient. Patients who are not placed get neither a point nor a width,
    // which keeps the two outputs the same length.
    for (size_t k = 0; k < data.placed().size(); ++k) {
        const QPointF &values = data.placedValues()[k];
        points->push_back(ResultGraph::pixelOf(data.fullView(), 700, 400, values.x(), values.y()));
        widths->append(6.0 * scores.at(data.placed()[k]).id.size() + 1);
    }
}

// The point counts as a square of the given radius, and touching is not covering. With a right
// edge at 100 and a radius of 1.5, a point at x = 101.4 is covered because 99.9 < 100, but one at
// 101.5 is not.
bool coversPoint(const QRectF &box, const QPointF &point, double radius)
{
    return point.x() + radius > box.left() && point.x() - radius < box.right()
        && point.y() + radius > box.top() && point.y() - radius < box.bottom();
}

} // namespace

class TestLabelPlacer : public QObject
{
    Q_OBJECT
private slots:
    void positions_data();
    void positions();
    void neverOverlaps_data();
    void neverOverlaps();
    void pointCover_data();
    void pointCover();
};

void TestLabelPlacer::positions_data()
{
    QTest::addColumn<QPointF>("anchor");
    QTest::addColumn<QVector<QRectF>>("obstacles");
    QTest::addColumn<QRectF>("expected");

    // The fractions show the snapping to whole pixels: from (200.3, 100.6) the free label starts
    // at x = 204 and has its baseline at 104, so its top is 95.
    const QPointF middle(200.3, 100.6);
    QTest::newRow("free: right of the point, baseline 4 below it, on whole pixels")
        << middle << QVector<QRectF>{} << QRectF(204, 104 - kAscent, 30, 12);
    // The obstacle starts at y = 100 and so cuts the first choice, which spans 95 to 107, but not
    // the box above it, which ends at 96.
    QTest::newRow("right taken: above to the right")
        << middle << QVector<QRectF>{QRectF(203, 100, 5, 5)} << QRectF(204, 84, 30, 12);
    QTest::newRow("the right side taken: left of the point")
        << middle << QVector<QRectF>{QRectF(203, 60, 100, 80)} << QRectF(166, 104 - kAscent, 30, 12);
    // The gap between the obstacles runs from x = 183 to 217. The side boxes, from 204 to 234 and
    // from 166 to 196, both hit one; the centred box from 185 to 215 passes between them.
    QTest::newRow("both sides taken: centred above")
        << middle << QVector<QRectF>{QRectF(217, 84, 30, 34), QRectF(150, 84, 33, 34)}
        << QRectF(185, 84, 30, 12);
    QTest::newRow("all taken but below")
        << middle << QVector<QRectF>{QRectF(217, 84, 30, 34), QRectF(150, 84, 33, 34), QRectF(185, 80, 30, 14)}
        << QRectF(185, 105, 30, 12);
    // To the right the box would span 394 to 424 and cross the edge at 400, so it ends 4 pixels
    // left of the point, at 386.
    QTest::newRow("at the right edge: left of the point")
        << QPointF(390, 100) << QVector<QRectF>{} << QRectF(356, 104 - kAscent, 30, 12);
    // A baseline at 7 would put the top of the box at -2, outside the area, and places above are
    // further out still.
    QTest::newRow("at the top edge: below the point")
        << QPointF(100, 3) << QVector<QRectF>{} << QRectF(104, 7, 30, 12);
    QTest::newRow("nowhere to go") << middle << QVector<QRectF>{QRectF(0, 0, 400, 200)} << QRectF();
}

void TestLabelPlacer::positions()
{
    QFETCH(QPointF, anchor);
    QFETCH(QVector<QRectF>, obstacles);
    QFETCH(QRectF, expected);

    LabelPlacer placer(QRectF(0, 0, 400, 200), {anchor}, 2.0, kAscent, kDescent);
    for (const QRectF &obstacle : obstacles)
        placer.addObstacle(obstacle);
    // fits() is asked before place(), because place() takes up the room it finds and would change
    // the answer.
    QCOMPARE(placer.fits(anchor, 30), !expected.isEmpty());
    const QRectF box = placer.place(anchor, 30);
    QCOMPARE(box, expected);
    if (!box.isEmpty()) {
        QCOMPARE(placer.textOrigin(box), QPointF(box.left(), box.top() + kAscent));
        // The place is taken now: the same label fits elsewhere or not at all, never on it.
        const QRectF again = placer.place(anchor, 30);
        // An empty rectangle intersects nothing, so this also holds when the second label finds no
        // room.
        QVERIFY(!again.intersects(box));
    }
}

void TestLabelPlacer::neverOverlaps_data()
{
    QTest::addColumn<QRectF>("area");
    QTest::addColumn<std::vector<QPointF>>("points");
    QTest::addColumn<QVector<double>>("widths");
    QTest::addColumn<QVector<QRectF>>("obstacles");
    QTest::addColumn<int>("fewestPlaced");
    QTest::addColumn<int>("mostPlaced");

    std::vector<QPointF> sample;
    QVector<double> sampleWidths;
    sampleCohort(&sample, &sampleWidths);
    // Stops the data function if the sample could not be read, or if its number of placed patients
    // has changed; the bounds of its row rest on 37 points.
    QCOMPARE(sample.size(), size_t(37));
    // The graph's own texts: the quadrant names and counts, the method lines at the bottom.
    const QVector<QRectF> frame{QRectF(175, 70, 80, 34), QRectF(525, 70, 80, 34), QRectF(175, 270, 80, 34),
                                QRectF(525, 270, 80, 34), QRectF(175, 112, 80, 14), QRectF(525, 112, 80, 14),
                                QRectF(3, 374, 240, 26), QRectF(520, 388, 180, 12)};
    QTest::newRow("the sample cohort") << QRectF(0, 0, 700, 400) << sample << sampleWidths << frame << 28 << 37;

    // One generator feeds the cluster, the strewn points and the sparse ones in turn. An extra
    // draw in an earlier set changes the points of all later ones, and with them the numbers of
    // labels that fit.
    Random random{2024};
    std::vector<QPointF> cluster;
    // The cluster puts 2000 points on 40 x 40 pixels, more than one a pixel, so labels have no
    // room inside it. The 20 outliers alternate between the bands y = 280 to 380 and y = 20 to
    // 120, clear of the cluster at 180 to 220.
    for (int i = 0; i < 2000; ++i)
        cluster.emplace_back(330 + random.next() * 40, 180 + random.next() * 40);
    for (int i = 0; i < 20; ++i)
        cluster.emplace_back(20 + random.next() * 660, i % 2 ? 20 + random.next() * 100 : 280 + random.next() * 100);
    QTest::newRow("a dense cluster and outliers")
        << QRectF(0, 0, 700, 400) << cluster << QVector<double>(int(cluster.size()), 40.0) << frame << 10 << 60;

    // That is one point for every 7 square pixels, while a label covers 36 x 12 = 432, or about 60
    // points. Hardly a label can fit, so none at all is accepted too; the row is there for the
    // quantity.
    std::vector<QPointF> strewn;
    for (int i = 0; i < 100000; ++i)
        strewn.emplace_back(random.next() * 1000, random.next() * 700);
    QTest::newRow("100,000 random points")
        << QRectF(0, 0, 1000, 700) << strewn << QVector<double>(int(strewn.size()), 36.0) << QVector<QRectF>{}
        << 0 << 100;

    // Here one point comes on about 533 square pixels, roughly the area of one label (45 x 12 =
    // 540), so a good number must find a gap.
    std::vector<QPointF> sparse;
    for (int i = 0; i < 3000; ++i)
        sparse.emplace_back(random.next() * 1600, random.next() * 1000);
    QTest::newRow("3,000 points on a large drawing")
        << QRectF(0, 0, 1600, 1000) << sparse << QVector<double>(int(sparse.size()), 45.0) << QVector<QRectF>{}
        << 300 << 3000;

    // By the offsets in positions_data, side labels at y = 200 span 195 to 207. Those above end at
    // 196 and those below start at 204 or 205, so once both sides are taken the other places
    // overlap them.
    QTest::newRow("points on one another: a label either side")
        << QRectF(0, 0, 700, 400) << std::vector<QPointF>(50, QPointF(300, 200))
        << QVector<double>(50, 30.0) << QVector<QRectF>{} << 2 << 2;

    std::vector<QPointF> edges{QPointF(0, 0), QPointF(700, 0), QPointF(0, 400), QPointF(700, 400),
                               QPointF(699, 200), QPointF(350, 399)};
    QTest::newRow("points on the edges and corners")
        << QRectF(0, 0, 700, 400) << edges << QVector<double>(6, 60.0) << QVector<QRectF>{} << 6 << 6;

    // The two finite points must still get their labels, and the other two must keep an empty box,
    // so that boxes and points stay matched by index.
    std::vector<QPointF> odd{QPointF(std::numeric_limits<double>::quiet_NaN(), 10), QPointF(100, 100),
                             QPointF(std::numeric_limits<double>::infinity(), 100), QPointF(200, 100)};
    QTest::newRow("points without a place are passed over")
        << QRectF(0, 0, 700, 400) << odd << QVector<double>(4, 30.0) << QVector<QRectF>{} << 2 << 2;

    QTest::newRow("an obstacle over everything")
        << QRectF(0, 0, 700, 400) << sample << sampleWidths << QVector<QRectF>{QRectF(-10, -10, 720, 420)} << 0 << 0;

    QTest::newRow("nobody") << QRectF(0, 0, 700, 400) << std::vector<QPointF>{} << QVector<double>{}
                            << QVector<QRectF>{} << 0 << 0;
}

void TestLabelPlacer::neverOverlaps()
{
    QFETCH(QRectF, area);
    QFETCH(std::vector<QPointF>, points);
    QFETCH(QVector<double>, widths);
    QFETCH(QVector<QRectF>, obstacles);
    QFETCH(int, fewestPlaced);
    QFETCH(int, mostPlaced);

    const double radius = 1.5;
    // Box i belongs to point i, and an empty box means that the label was left out. The checks
    // below depend on this pairing.
    const QVector<QRectF> boxes =
        ResultGraph::placeLabels(area, points, widths, obstacles, radius, kAscent, kDescent);
    QCOMPARE(boxes.size(), widths.size());

    // The points in cells of 16 pixels, so that each box is checked against its neighbourhood.
    QHash<quint64, QVector<QPointF>> cells;
    // Going through quint32 keeps a negative cell number within its own half of the key; widened
    // directly, its sign bits would overwrite the other coordinate.
    const auto key = [](int x, int y) { return (quint64(quint32(x)) << 32) | quint32(y); };
    // Converting NaN or infinity to int is undefined, so such points stay out of the cells.
    for (const QPointF &p : points)
        if (std::isfinite(p.x()) && std::isfinite(p.y()))
            cells[key(int(std::floor(p.x() / 16)), int(std::floor(p.y() / 16)))].append(p);

    QVector<QRectF> placed;
    for (int i = 0; i < boxes.size(); ++i) {
        const QRectF &box = boxes.at(i);
        if (box.isEmpty())
            continue;
        const QString which = QStringLiteral("label %1 at %2,%3").arg(i).arg(box.x()).arg(box.y());
        QVERIFY2(area.contains(box), qPrintable(which));
        QCOMPARE(box.width(), widths.at(i));
        QCOMPARE(box.height(), kAscent + kDescent);
        // Beside its own point.
        const QPointF &anchor = points[size_t(i)];
        // The gap beside a point is 4 pixels, and rounding to whole pixels may shift it by part of
        // one; 6 leaves room for both.
        QVERIFY2(box.adjusted(-6, -6, 6, 6).contains(anchor), qPrintable(which));
        for (const QRectF &obstacle : obstacles)
            QVERIFY2(!box.intersects(obstacle), qPrintable(which));
        // The search reaches 2 pixels past the box, more than the radius of 1.5, or a point in the
        // next cell could be missed. For a box starting at x = 33, a point at 31.8 covers it (33.3
        // > 33) but lies in cell 1, whereas the box itself begins in cell 2.
        for (int cx = int(std::floor((box.left() - 2) / 16)); cx <= int(std::floor((box.right() + 2) / 16)); ++cx)
            for (int cy = int(std::floor((box.top() - 2) / 16)); cy <= int(std::floor((box.bottom() + 2) / 16)); ++cy)
                for (const QPointF &p : cells.value(key(cx, cy)))
                    QVERIFY2(!coversPoint(box, p, radius), qPrintable(which + QStringLiteral(" over a point")));
        for (const QRectF &earlier : qAsConst(placed))
            QVERIFY2(!earlier.intersects(box), qPrintable(which));
        placed.append(box);
    }
    QVERIFY2(placed.size() >= fewestPlaced && placed.size() <= mostPlaced, qPrintable(QString::number(placed.size())));

    // Greedy, and nothing missed: a label left out has no room left at any of its positions.
    LabelPlacer after(area, points, radius, kAscent, kDescent);
    for (const QRectF &obstacle : obstacles + placed)
        after.addObstacle(obstacle);
    for (int i = 0; i < boxes.size(); ++i)
        if (boxes.at(i).isEmpty())
            QVERIFY2(!after.fits(points[size_t(i)], widths.at(i)), qPrintable(QString::number(i)));
}

void TestLabelPlacer::pointCover_data()
{
    QTest::addColumn<int>("points");
    // Few points are checked one by one, many through the summed-area table: the same answers,
    // but that the table may say "covered" within a pixel of a point.
    QTest::newRow("few") << 100;
    QTest::newRow("many") << 20000;
}

void TestLabelPlacer::pointCover()
{
    QFETCH(int, points);
    Random random{7};
    std::vector<QPointF> all;
    for (int i = 0; i < points; ++i)
        all.emplace_back(random.next() * 800, random.next() * 600);
    const double radius = 1.5;
    const ResultGraph::PointCover cover(QRectF(0, 0, 800, 600), all, radius);
    for (int q = 0; q < 1500; ++q) {
        // Rectangles start up to 10 pixels outside the area and may reach past its far edges, so
        // the cover is also asked about places partly or wholly beyond it.
        const QRectF rect(random.next() * 820 - 10, random.next() * 620 - 10, 1 + random.next() * 30,
                          1 + random.next() * 12);
        // This gives three outcomes: covered exactly, which must be reported; covered only after
        // growing the rectangle by a pixel, where either answer is accepted; and neither, which
        // must be denied. With a right edge at 100, points level with the rectangle at x = 101.4,
        // 102 and 102.5 are one of each.
        bool exact = false;
        bool near = false;
        for (const QPointF &p : all) {
            exact = exact || coversPoint(rect, p, radius);
            near = near || coversPoint(rect.adjusted(-1, -1, 1, 1), p, radius);
        }
        if (exact)
            QVERIFY(cover.covers(rect));
        else if (!near)
            QVERIFY(!cover.covers(rect));
    }
}

QTEST_GUILESS_MAIN(TestLabelPlacer)
#include "tst_labelplacer.moc"
