/*
 * Checks, without opening a window, the arithmetic and text helpers behind two kinds of graph: a
 * series of values over an index axis, and a plane of patients split into four quadrants about a
 * centre. Most checks come in pairs, where a data function fills a table of inputs and expected
 * results and the test function then runs once per row. Plane checks start from a full view, zoom
 * or pan it, and convert between values and pixels both ways, so the two conversions must stay
 * inverse to each other. Quadrant counts and label choices are also tested against rules worked
 * out again inside the test.
 */
#include "labelspace.h"
#include "palette.h"
#include "quadrants.h"
#include "resultview.h"
#include "textsafety.h"
#include "ticks.h"
#include "valuegeometry.h"
#include "quadrant.h"

#include <QLocale>
#include <QtTest>

#include <cmath>
#include <limits>

using ResultGraph::PlaneView;

namespace {
// These three feed the edge rows. Converting NaN, an infinity or a too large double to an integer
// is undefined in C++, and adding two values near kMax overflows to infinity, so the functions
// under test must deal with them before converting or adding.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMax = std::numeric_limits<double>::max();

// The full extent of data running over [xMin, xMax] x [yMin, yMax] with the given centre.
PlaneView fullView(double xMin, double xMax, double xCentre, double yMin, double yMax,
                   double yCentre)
{
    // The axes are built independently, so each has its own centre and range and one can be
    // degenerate, with minimum equal to maximum, without affecting the other.
    PlaneView view;
    view.x = ResultGraph::fullAxisView(xMin, xMax, xCentre);
    view.y = ResultGraph::fullAxisView(yMin, yMax, yCentre);
    return view;
}

// If a coordinate is NaN the result is NaN or infinity, and the "distance < tolerance" checks
// below are then false. A broken conversion therefore fails the test instead of slipping through.
double distance(const QPointF &a, const QPointF &b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// The same value goes into all three method slots, so a row gives the same answer for whichever
// valid method it picks. The classified flag keeps its default, and the quadrant rows rely on that
// default letting a patient be placed.
PatientScores scored(double convergence, double variability)
{
    PatientScores patient;
    patient.convergence = {{convergence, convergence, convergence}};
    patient.variability = {{variability, variability, variability}};
    return patient;
}

using Counts = QVector<qint64>;
} // namespace

// QTest::addColumn and QFETCH need the type to be known to Qt's meta-type system. The macro
// specialises a Qt template, so it has to stand at global scope, outside the anonymous namespace,
// and before the first use of the type in a column.
Q_DECLARE_METATYPE(ResultGraph::PlaneView)
Q_DECLARE_METATYPE(QVector<PatientScores>)

class TestGraphGeometry : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test finds the tests as private slots and runs them in the order declared. A slot named
    // like a test plus "_data" is not run as a test but is called first to fill that test's table,
    // so the two names must be changed together.
    void textCoordinates_data();
    void textCoordinates();
    void xmlSafeText_data();
    void xmlSafeText();
    void palette();
    void truncatedValue_data();
    void truncatedValue();
    void bands_data();
    void bands();
    void steps_data();
    void steps();
    void gridStride_data();
    void gridStride();
    void methodIndex_data();
    void methodIndex();
    void midpoint_data();
    void midpoint();
    void axisScale_data();
    void axisScale();
    void pixelOfFullView_data();
    void pixelOfFullView();
    void zoomKeepsTheAnchor_data();
    void zoomKeepsTheAnchor();
    void zoomLimits();
    void pan_data();
    void pan();
    void niceTicks_data();
    void niceTicks();
    void tickText_data();
    void tickText();
    void quadrantRegion_data();
    void quadrantRegion();
    void quadrantCounts_data();
    void quadrantCounts();
    void notClassifiedAreLeftOut();
    void countText_data();
    void countText();
    void chooseLabels_data();
    void chooseLabels();
};

void TestGraphGeometry::textCoordinates_data()
{
    QTest::addColumn<double>("coordinate");
    QTest::addColumn<int>("expected");
    QTest::newRow("whole number") << 25.0 << 25;
    QTest::newRow("positive fraction truncates down") << 57.9 << 57;
    // Truncation drops the fraction, so -3.7 gives -3, where rounding down would give -4.
    QTest::newRow("negative fraction truncates toward zero") << -3.7 << -3;
    // NaN has no nearest integer and is mapped to 0, while values outside the range of int stop at
    // its ends. 1e12 is far above 2147483647 and so gives that maximum.
    QTest::newRow("NaN") << kNaN << 0;
    QTest::newRow("infinity") << kInf << std::numeric_limits<int>::max();
    QTest::newRow("minus infinity") << -kInf << std::numeric_limits<int>::min();
    QTest::newRow("beyond int") << 1e12 << std::numeric_limits<int>::max();
}

void TestGraphGeometry::textCoordinates()
{
    QFETCH(double, coordinate);
    QFETCH(int, expected);
    QCOMPARE(textCoord(coordinate), expected);
}

void TestGraphGeometry::xmlSafeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QStringLiteral("P-0042") << QStringLiteral("P-0042");
    QTest::newRow("markup stays, the writer escapes it") << QStringLiteral("<a&b>")
                                                         << QStringLiteral("<a&b>");
    QTest::newRow("tab and line feed stay") << QStringLiteral("a\tb\nc") << QStringLiteral("a\tb\nc");
    // XML 1.0 allows only tab, line feed and carriage return below U+0020. U+0001 and U+001F must
    // be dropped, and the letters on either side close up to "Ab".
    QTest::newRow("control characters go")
        << QStringLiteral("A") + QChar(1) + QStringLiteral("b") + QChar(0x1F) << QStringLiteral("Ab");
    QTest::newRow("non-characters go") << QStringLiteral("x") + QChar(0xFFFE) + QChar(0xFFFF)
                                       << QStringLiteral("x");
    // This character lies beyond U+FFFF, so a QString holds it as two surrogate code units.
    // Judging each unit by itself would drop both halves, so a high surrogate has to be looked at
    // together with the unit after it.
    QTest::newRow("paired surrogates stay") << QString::fromUtf8("\xF0\x9F\x98\x80 ok")
                                            << QString::fromUtf8("\xF0\x9F\x98\x80 ok");
    // Covers both ways of being unpaired: U+D800 is a high surrogate followed by an ordinary
    // letter, and U+DC00 is a low surrogate with an ordinary letter before it, here also at the
    // end of the text.
    QTest::newRow("unpaired surrogates go")
        << QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") + QChar(0xDC00)
        << QStringLiteral("ab");
    QTest::newRow("empty") << QString() << QString();
}

void TestGraphGeometry::xmlSafeText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // The leading :: is needed because inside the class the plain name means this test slot, which
    // hides the free function being tested.
    QCOMPARE(::xmlSafeText(text), expected);
}

void TestGraphGeometry::palette()
{
    const QStringList &palette = graphPalette();
    QCOMPARE(palette.size(), 63);
    // Compares addresses, not contents: each call must hand out the same list, so that a reference
    // kept by a caller stays good and the colours are not built again.
    QCOMPARE(&graphPalette(), &palette);
    QCOMPARE(palette.first(), QStringLiteral("#000000"));
    QCOMPARE(palette.at(7), QStringLiteral("#006401"));
    QCOMPARE(palette.last(), QStringLiteral("#009BFF"));
    // QColor turns a name it can't parse into an invalid colour without raising an error, so a
    // mistyped entry would go unnoticed without this loop. The offending name is printed on
    // failure.
    for (const QString &name : palette)
        QVERIFY2(QColor(name).isValid(), qPrintable(name));
    QCOMPARE(graphColourName(0), QStringLiteral("#000000"));
    QCOMPARE(graphColourName(62), QStringLiteral("#009BFF"));
    // Indexes past the end wrap round the 63 entries: 63 gives entry 0 again and 64 gives entry 1.
    // A graph with more series than colours therefore repeats them in order.
    QCOMPARE(graphColourName(63), QStringLiteral("#000000"));
    QCOMPARE(graphColourName(64), QStringLiteral("#00FF00"));
}

void TestGraphGeometry::truncatedValue_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<quint64>("expected");
    QTest::newRow("75.9 truncates to 75") << 75.9 << quint64(75);
    QTest::newRow("80.0") << 80.0 << quint64(80);
    QTest::newRow("below 1") << 0.9 << quint64(0);
    // The result is unsigned, so negative values and NaN have to become 0 before the conversion.
    QTest::newRow("negative") << -12.0 << quint64(0);
    QTest::newRow("NaN") << kNaN << quint64(0);
    // Values too large for the result stop at kMaxValueLimit, which bandCount and gridStride below
    // must also be able to take.
    QTest::newRow("largest double") << kMax << ValueGraph::kMaxValueLimit;
    QTest::newRow("infinity") << kInf << ValueGraph::kMaxValueLimit;
    // 1e15 is below 2^53, so the double holds it exactly and the result must match to the last
    // digit.
    QTest::newRow("large but representable") << 1e15 << quint64(1000000000000000ULL);
}

void TestGraphGeometry::truncatedValue()
{
    QFETCH(double, value);
    QFETCH(quint64, expected);
    QCOMPARE(ValueGraph::truncatedValue(value), expected);
}

// A band covers ten units and a started band counts whole: 80 / 10 gives 8, 81 gives 9, and 1
// gives 1. Only the value 0 gives no band.
void TestGraphGeometry::bands_data()
{
    QTest::addColumn<quint64>("maxValue");
    QTest::addColumn<quint64>("expected");
    QTest::newRow("80 fills eight bands") << quint64(80) << quint64(8);
    QTest::newRow("81 opens a ninth band") << quint64(81) << quint64(9);
    QTest::newRow("no value") << quint64(0) << quint64(0);
    QTest::newRow("single unit") << quint64(1) << quint64(1);
    QTest::newRow("limit keeps the top line representable")
        << ValueGraph::kMaxValueLimit << ValueGraph::kMaxValueLimit / 10;
}

void TestGraphGeometry::bands()
{
    QFETCH(quint64, maxValue);
    QFETCH(quint64, expected);
    const quint64 bands = ValueGraph::bandCount(maxValue);
    QCOMPARE(bands, expected);
    // The top grid line stands at bands * 10, so this bound keeps that product from wrapping round
    // in 64 bits.
    QVERIFY(bands <= std::numeric_limits<quint64>::max() / 10);
}

// The expected steps follow from fixed margins: 75 pixels of the width and 150 of the height lie
// outside the plot. A 700 x 400 widget leaves 625 x 250, so 24 values are 625 / 24 pixels apart,
// and 8 bands make a unit 250 / 80 pixels high. On 575 x 411, 500 / 5 gives 100 and 10 bands give
// 261 / 100.
void TestGraphGeometry::steps_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<quint64>("bands");
    QTest::addColumn<double>("maxCount");
    QTest::addColumn<double>("xStep");
    QTest::addColumn<double>("yStep");
    QTest::newRow("minimum widget, 8 bands, 24 values") << 700.0 << 400.0 << quint64(8) << 24.0
                                                        << 625.0 / 24 << 250.0 / 80;
    QTest::newRow("half A4 page") << 575.0 << 411.0 << quint64(10) << 5.0 << 100.0 << 261.0 / 100;
    QTest::newRow("single index spans the axis") << 700.0 << 400.0 << quint64(7) << 1.0 << 625.0
                                                 << 250.0 / 70;
    // Zero bands are scaled as one, so the step is 250 / 10 = 25 and not a division by zero. The
    // next row does the same for the count: -1 stands in for having no values and is treated as 1,
    // giving the full 625.
    QTest::newRow("values below 1 scale as one band") << 700.0 << 400.0 << quint64(0) << 3.0
                                                      << 625.0 / 3 << 25.0;
    QTest::newRow("no value at all") << 700.0 << 400.0 << quint64(0) << -1.0 << 625.0 << 25.0;
}

void TestGraphGeometry::steps()
{
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(quint64, bands);
    QFETCH(double, maxCount);
    QFETCH(double, xStep);
    QFETCH(double, yStep);
    QCOMPARE(ValueGraph::indexStep(width, maxCount), xStep);
    QCOMPARE(ValueGraph::valueStep(height, bands), yStep);
    // Whatever the height, the top grid line lies 30 pixels below the top edge.
    const double axisY = height - 120;
    // Zero bands count as one here too, matching valueStep. For height 400 and 8 bands the axis is
    // at 280, and 280 - 3.125 * 80 = 30.
    const double top = axisY - ValueGraph::valueStep(height, bands) * 10 * std::max<quint64>(bands, 1);
    QCOMPARE(top, 30.0);
    // The last index is held at 0 or more because maxCount may be -1. The point at the top of the
    // last band must have finite coordinates even with no values or bands.
    const QPointF last = ValueGraph::seriesPoint(std::max(0, int(maxCount) - 1), 10.0 * bands,
                                                 xStep, yStep, axisY);
    QVERIFY(std::isfinite(last.x()) && std::isfinite(last.y()));
}

// The stride tells how many bands lie between drawn grid lines. The plot has height - 150 pixel
// rows: at height 400 that is 250, so 250 bands can each have a line while 1000 bands need a
// stride of 1000 / 250 = 4.
void TestGraphGeometry::gridStride_data()
{
    QTest::addColumn<quint64>("bands");
    QTest::addColumn<double>("height");
    QTest::addColumn<quint64>("expected");
    QTest::newRow("ordinary HbA1c range") << quint64(15) << 400.0 << quint64(1);
    QTest::newRow("one band per pixel row") << quint64(250) << 400.0 << quint64(1);
    QTest::newRow("bands thinner than a pixel") << quint64(1000) << 400.0 << quint64(4);
    // 0: only the bound on the number of grid lines is checked.
    QTest::newRow("value far outside any range") << ValueGraph::kMaxValueLimit / 10 << 400.0
                                                 << quint64(0);
    // Here 100 - 150 is negative, and the room counts as a single row, so the 3 bands are covered
    // by one stride of 3.
    QTest::newRow("height below the margins") << quint64(3) << 100.0 << quint64(3);
    QTest::newRow("no band") << quint64(0) << 400.0 << quint64(1);
}

void TestGraphGeometry::gridStride()
{
    QFETCH(quint64, bands);
    QFETCH(double, height);
    QFETCH(quint64, expected);
    const quint64 stride = ValueGraph::gridStride(bands, height);
    if (expected != 0)
        QCOMPARE(stride, expected);
    // Has to hold even for zero bands, since the stride is used as a divisor just below.
    QVERIFY(stride >= 1);
    // The maximum is taken while the number is still a double. Converting a negative height - 150
    // to an unsigned integer first would be undefined.
    const quint64 rows = quint64(std::max(1.0, height - 150));
    QVERIFY2(bands / stride <= rows, qPrintable(QString::number(bands / stride)));
}

// Valid method numbers are 0, 1 and 2 after truncation, and -1 means no method. The range has to
// be judged on the double, because converting NaN or 1e300 to int first would be undefined.
void TestGraphGeometry::methodIndex_data()
{
    QTest::addColumn<double>("method");
    QTest::addColumn<int>("expected");
    QTest::newRow("0") << 0.0 << 0;
    QTest::newRow("1") << 1.0 << 1;
    QTest::newRow("2") << 2.0 << 2;
    QTest::newRow("2.9 truncates to 2") << 2.9 << 2;
    QTest::newRow("3 names no method") << 3.0 << -1;
    QTest::newRow("-1 names no method") << -1.0 << -1;
    QTest::newRow("NaN names no method") << kNaN << -1;
    QTest::newRow("huge names no method") << 1e300 << -1;
}

void TestGraphGeometry::methodIndex()
{
    QFETCH(double, method);
    QFETCH(int, expected);
    QCOMPARE(ResultGraph::methodIndex(method), expected);
}

void TestGraphGeometry::midpoint_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("expected");
    QTest::newRow("ordinary") << 2.0 << 3.0 << 2.5;
    QTest::newRow("mixed signs") << -4.0 << 1.0 << -1.5;
    // Adding first would overflow, since kMax + kMax is infinity. The expected kMax can be reached
    // only if the numbers are kept in range, for example by halving each before the sum.
    QTest::newRow("near the largest double") << kMax << kMax << kMax;
    QTest::newRow("near the lowest double") << -kMax << -kMax << -kMax;
}

void TestGraphGeometry::midpoint()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, expected);
    QCOMPARE(ResultGraph::midpoint(a, b), expected);
}

// The scale puts the extreme farther from the centre on the edge of the span, so that the centre
// stays in the middle. With 1 to 6 about 2 the distances are 1 and 4, and 320 / 4 gives 80 pixels
// per unit: the minimum lands at -80, the maximum at 320.
void TestGraphGeometry::axisScale_data()
{
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("centre");
    QTest::addColumn<double>("span");
    QTest::addColumn<double>("pixelsPerUnit");
    QTest::addColumn<double>("minimumOffset");
    QTest::addColumn<double>("maximumOffset");
    QTest::newRow("symmetric") << 1.0 << 3.0 << 2.0 << 640.0 << 320.0 << -320.0 << 320.0;
    QTest::newRow("farther maximum sets the scale")
        << 1.0 << 6.0 << 2.0 << 640.0 << 80.0 << -80.0 << 320.0;
    QTest::newRow("farther minimum sets the scale")
        << -8.0 << 4.0 << 2.0 << 320.0 << 16.0 << -160.0 << 32.0;
    // The centre need not lie between minimum and maximum. Both ends are then on the same side: 3
    // * 80 = 240 and 4 * 80 = 320.
    QTest::newRow("centre outside the data") << 5.0 << 6.0 << 2.0 << 640.0 << 80.0 << 240.0
                                             << 320.0;
    // With no distance from the centre there is nothing to divide by, so a half-range of 1 is
    // used, which gives 320 / 1 pixels per unit.
    QTest::newRow("all on the centre takes a half-range of 1")
        << 4.0 << 4.0 << 4.0 << 640.0 << 320.0 << 0.0 << 0.0;
    QTest::newRow("extremes at both ends of the doubles")
        << -kMax << kMax << 0.0 << 640.0 << 320.0 / kMax << -320.0 << 320.0;
    // The distance from -kMax to kMax is twice the largest double and can't be stored. Its half
    // can, which is why the views keep a halved half-range: 320 / (2 * kMax) is worked out as 160
    // / kMax.
    QTest::newRow("range wider than the largest double")
        << -kMax << kMax << kMax << 640.0 << 160.0 / kMax << -320.0 << 0.0;
}

void TestGraphGeometry::axisScale()
{
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(double, centre);
    QFETCH(double, span);
    QFETCH(double, pixelsPerUnit);
    QFETCH(double, minimumOffset);
    QFETCH(double, maximumOffset);
    const ResultGraph::AxisScale scale = ResultGraph::axisScale(minimum, maximum, centre, span);
    QCOMPARE(scale.pixelsPerUnit(), pixelsPerUnit);
    QCOMPARE(scale.offset(minimum), minimumOffset);
    QCOMPARE(scale.offset(maximum), maximumOffset);
    // QCOMPARE on doubles uses a relative tolerance, which is nil against 0, so the centre must
    // come out at exactly 0.
    QCOMPARE(scale.offset(centre), 0.0);
    // No patient lies beyond the half-span from the centre.
    QVERIFY(std::fabs(scale.offset(minimum)) <= span * 0.5);
    // There is no rounding allowance in these bounds, so an offset may not creep past the edge
    // even in the last bit.
    QVERIFY(std::fabs(scale.offset(maximum)) <= span * 0.5);
}

// The full view keeps 30 pixels free at the left and right and 40 at the top and bottom. For 700 x
// 400 that leaves 640 x 320 about the middle (350, 200). With x from 1 to 3 about 2, the value 1
// falls at 350 - 320 = 30. Pixel rows grow downwards, so y = 4, which is 0.5 below the centre,
// falls at 200 + 160 = 360.
void TestGraphGeometry::pixelOfFullView_data()
{
    QTest::addColumn<PlaneView>("view");
    QTest::addColumn<QPointF>("values");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<QPointF>("pixel");

    const PlaneView pair = fullView(1, 3, 2, 4, 5, 4.5);
    QTest::newRow("the centre in the middle") << pair << QPointF(2, 4.5) << QSizeF(700, 400)
                                              << QPointF(350, 200);
    QTest::newRow("farthest to the left, 30 pixels in")
        << pair << QPointF(1, 4) << QSizeF(700, 400) << QPointF(30, 360);
    QTest::newRow("farthest up, 40 pixels in") << pair << QPointF(3, 5) << QSizeF(700, 400)
                                               << QPointF(670, 40);
    QTest::newRow("half an A4 page") << pair << QPointF(3, 5) << QSizeF(575, 411)
                                     << QPointF(545, 40);
    QTest::newRow("everyone on the centre: half-range 1")
        << fullView(5, 5, 5, 7, 7, 7) << QPointF(6, 8) << QSizeF(700, 400) << QPointF(670, 40);
}

void TestGraphGeometry::pixelOfFullView()
{
    QFETCH(PlaneView, view);
    QFETCH(QPointF, values);
    QFETCH(QSizeF, size);
    QFETCH(QPointF, pixel);
    const QPointF drawn = ResultGraph::pixelOf(view, size.width(), size.height(), values.x(), values.y());
    QVERIFY2(distance(drawn, pixel) < 1e-9, qPrintable(QStringLiteral("%1,%2").arg(drawn.x()).arg(drawn.y())));
    // Goes back from the expected pixel, not from the one just computed, so an error in pixelOf
    // can't cancel out against the same error in valueAt.
    const QPointF back = ResultGraph::valueAt(view, size.width(), size.height(), pixel);
    QVERIFY(distance(back, values) < 1e-9);
}

// The check demands the full factor at each step, so no row may zoom beyond kMaxZoom. The row with
// the largest total is "large values" with 3 * 3 * 3 * 3 = 81.
void TestGraphGeometry::zoomKeepsTheAnchor_data()
{
    QTest::addColumn<PlaneView>("full");
    QTest::addColumn<QPointF>("anchor");
    QTest::addColumn<double>("factor");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QSizeF>("size");

    const PlaneView pair = fullView(1, 3, 2, 4, 5, 4.5);
    QTest::newRow("in at the middle") << pair << QPointF(350, 200) << 2.0 << 1 << QSizeF(700, 400);
    QTest::newRow("in at the cursor, wheel notches")
        << pair << QPointF(100, 320) << 1.25 << 6 << QSizeF(700, 400);
    QTest::newRow("in near a corner, outside the data's span")
        << pair << QPointF(5, 395) << 1.25 << 3 << QSizeF(700, 400);
    QTest::newRow("in by a fraction of a notch")
        << pair << QPointF(600, 50) << 1.03 << 4 << QSizeF(1000, 700);
    QTest::newRow("large values") << fullView(1e6, 3e6, 1.5e6, 1e-3, 2e-3, 1.2e-3)
                                  << QPointF(420, 140) << 3.0 << 4 << QSizeF(700, 400);
    // The x and y ranges are wider than the largest double, so valueAt, zoomedView and pixelOf
    // must all work without ever forming maximum minus minimum.
    QTest::newRow("extremes at both ends of the doubles")
        << fullView(-kMax, kMax, 0, -kMax, kMax, 0) << QPointF(500, 100) << 4.0 << 3
        << QSizeF(700, 400);
    QTest::newRow("half an A4 page") << pair << QPointF(200, 300) << 1.25 << 5 << QSizeF(575, 411);
}

void TestGraphGeometry::zoomKeepsTheAnchor()
{
    QFETCH(PlaneView, full);
    QFETCH(QPointF, anchor);
    QFETCH(double, factor);
    QFETCH(int, steps);
    QFETCH(QSizeF, size);

    PlaneView view = full;
    for (int step = 0; step < steps; ++step) {
        // The value under the anchor is read before zooming and must be drawn at the same pixel
        // afterwards. It is read anew for each step, so the check measures one step at a time.
        const QPointF under = ResultGraph::valueAt(view, size.width(), size.height(), anchor);
        const PlaneView zoomed =
            ResultGraph::zoomedView(view, full, anchor, size.width(), size.height(), factor);
        QVERIFY(zoomed != view);
        // Zooming by a factor divides the visible range by it: at factor 2 the old range over the
        // new is 2, and 2 / 2 - 1 is 0. The allowance is relative, so it serves ranges of 1e-3 and
        // of kMax alike.
        QVERIFY(std::fabs(view.x.halvedHalfRange / zoomed.x.halvedHalfRange / factor - 1) < 1e-12);
        QVERIFY(std::fabs(view.y.halvedHalfRange / zoomed.y.halvedHalfRange / factor - 1) < 1e-12);
        const QPointF at = ResultGraph::pixelOf(zoomed, size.width(), size.height(), under.x(), under.y());
        QVERIFY2(distance(at, anchor) < 1e-6,
                 qPrintable(QStringLiteral("step %1: %2,%3").arg(step).arg(at.x()).arg(at.y())));
        // The next step starts from the zoomed view, which is usually off centre, so the anchor
        // must hold from there as well as from the full view.
        view = zoomed;
    }
}

void TestGraphGeometry::zoomLimits()
{
    const PlaneView full = fullView(1, 3, 2, 4, 5, 4.5);
    const QPointF anchor(120, 80);
    // Zooming out of the full view, or back out to it, gives the full view itself.
    QCOMPARE(ResultGraph::zoomedView(full, full, anchor, 700, 400, 0.5), full);
    PlaneView view = full;
    for (int i = 0; i < 4; ++i)
        view = ResultGraph::zoomedView(view, full, anchor, 700, 400, 1.25);
    // Four steps of 1.25 zoom to about 2.44. Three steps of 0.8 bring that to 1.25, still short of
    // the full view, so the view must differ from it both here and after the loop below.
    QVERIFY(view != full);
    for (int i = 0; i < 3; ++i)
        view = ResultGraph::zoomedView(view, full, QPointF(600, 300), 700, 400, 0.8);
    QVERIFY(view != full);
    // This last step brings the zoom to 1.25 * 0.8 = 1. The anchors differed on the way in and
    // out, so the centre would have wandered; the comparison holds only if the full view itself is
    // returned, with its own centre.
    view = ResultGraph::zoomedView(view, full, QPointF(10, 10), 700, 400, 0.8);
    QCOMPARE(view, full);
    view = ResultGraph::zoomedView(view, full, anchor, 700, 400, 1.25);
    view = ResultGraph::zoomedView(view, full, anchor, 700, 400, 1e-3);
    QCOMPARE(view, full);

    // Zooming in stops at kMaxZoom.
    for (int i = 0; i < 20; ++i)
        view = ResultGraph::zoomedView(view, full, anchor, 700, 400, 10);
    // The loop starts from the full view and asks for 10 to the power 20 in total, so the
    // remaining ratio of full range to visible range is the limit itself, on each axis.
    QVERIFY(std::fabs(full.x.halvedHalfRange / view.x.halvedHalfRange / ResultGraph::kMaxZoom - 1) < 1e-12);
    QVERIFY(std::fabs(full.y.halvedHalfRange / view.y.halvedHalfRange / ResultGraph::kMaxZoom - 1) < 1e-12);

    // Factors and anchors without a meaning, and drawings too small for a span, change nothing.
    const PlaneView zoomed = ResultGraph::zoomedView(full, full, anchor, 700, 400, 2);
    // Starts from a view zoomed by 2, so that wrongly falling back to the full view would be
    // noticed too.
    for (double factor : {0.0, -2.0, kNaN, kInf})
        QCOMPARE(ResultGraph::zoomedView(zoomed, full, anchor, 700, 400, factor), zoomed);
    QCOMPARE(ResultGraph::zoomedView(zoomed, full, QPointF(kNaN, 3), 700, 400, 2), zoomed);
    // A width of 60 is used up by the two margins of 30, and in the next line a height of 80 by
    // the two of 40. No span is left to scale by, so the view must come back as it was.
    QCOMPARE(ResultGraph::zoomedView(zoomed, full, anchor, 60, 400, 2), zoomed);
    QCOMPARE(ResultGraph::zoomedView(zoomed, full, anchor, 700, 80, 2), zoomed);
}

void TestGraphGeometry::pan_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPointF>("delta");
    QTest::addColumn<bool>("followsTheMouse");
    // The view's centre after the drag; NaN where it is not fixed by the clamp.
    QTest::addColumn<QPointF>("centre");

    QTest::newRow("drag right and down, zoomed in")
        << 4.0 << QPointF(40, 25) << true << QPointF(kNaN, kNaN);
    QTest::newRow("drag left and up, zoomed in")
        << 4.0 << QPointF(-70, -30) << true << QPointF(kNaN, kNaN);
    // The full view can be dragged as well: at 320 pixels per unit, 100 pixels to the right move
    // the centre from 2 to 1.6875, which is still within 1 to 3.
    QTest::newRow("drag in the full view") << 1.0 << QPointF(100, -50) << true << QPointF(kNaN, kNaN);
    // Full extent 1 to 3 and 4 to 5 about the centre 2, 4.5: the view's centre stops at 1 and 4.
    QTest::newRow("dragged far right and up, the centre stops at the extent's low ends")
        << 4.0 << QPointF(1e9, -1e9) << false << QPointF(1, 4);
    QTest::newRow("dragged far left and down, the centre stops at the extent's high ends")
        << 4.0 << QPointF(-1e12, 1e12) << false << QPointF(3, 5);
}

void TestGraphGeometry::pan()
{
    QFETCH(double, zoom);
    QFETCH(QPointF, delta);
    QFETCH(bool, followsTheMouse);
    QFETCH(QPointF, centre);

    const PlaneView full = fullView(1, 3, 2, 4, 5, 4.5);
    // The anchor is away from the middle, so the zoomed view starts with a centre other than the
    // full view's, and pannedView must move on from that one.
    const PlaneView view = zoom == 1.0
        ? full
        : ResultGraph::zoomedView(full, full, QPointF(300, 220), 700, 400, zoom);
    const PlaneView panned = ResultGraph::pannedView(view, full, delta, 700, 400);
    // Panning may move the centre only, so the range on each axis must stay the same, also when
    // the centre is stopped at an end.
    QCOMPARE(panned.x.halvedHalfRange, view.x.halvedHalfRange);
    QCOMPARE(panned.y.halvedHalfRange, view.y.halvedHalfRange);
    if (followsTheMouse) {
        // The value under the grabbed pixel must end up exactly one delta further on. This holds
        // only while the centre is not stopped at an end, which is why the two far drags skip it.
        const QPointF grabbed(200, 150);
        const QPointF under = ResultGraph::valueAt(view, 700, 400, grabbed);
        const QPointF now = ResultGraph::pixelOf(panned, 700, 400, under.x(), under.y());
        QVERIFY(distance(now, grabbed + delta) < 1e-9);
    }
    if (!std::isnan(centre.x()))
        QVERIFY(std::fabs(panned.x.centre - centre.x()) < 1e-12);
    if (!std::isnan(centre.y()))
        QVERIFY(std::fabs(panned.y.centre - centre.y()) < 1e-12);
    // Whatever the row, a NaN in the drag or a width of 50, less than the two side margins, must
    // leave the view untouched.
    QCOMPARE(ResultGraph::pannedView(view, full, QPointF(kNaN, 1), 700, 400), view);
    QCOMPARE(ResultGraph::pannedView(view, full, delta, 50, 400), view);
}

// Steps are 1, 2 or 5 times a power of ten, taking the smallest that is at least range / maxCount.
// So maxCount bounds the intervals, not the values: 10 / 5 gives step 2 with six values from 0 to
// 10, and 24 / 5 = 4.8 gives step 5.
void TestGraphGeometry::niceTicks_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<int>("maxCount");
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<double>("step");

    QTest::newRow("0 to 10, five at most") << 0.0 << 10.0 << 5 << QVector<double>{0, 2, 4, 6, 8, 10} << 2.0;
    QTest::newRow("about zero") << -2.3 << 2.3 << 4 << QVector<double>{-2, 0, 2} << 2.0;
    QTest::newRow("tenths") << 0.1 << 0.95 << 9
                            << QVector<double>{0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9} << 0.1;
    QTest::newRow("negative only") << -30.0 << -10.0 << 2 << QVector<double>{-30, -20, -10} << 10.0;
    QTest::newRow("millionths about 50")
        << 50.000001 << 50.000009 << 4
        << QVector<double>{50.000002, 50.000004, 50.000006, 50.000008} << 2e-6;
    QTest::newRow("fives") << 3.0 << 27.0 << 5 << QVector<double>{5, 10, 15, 20, 25} << 5.0;
    // The width of this range overflows, so it must be divided before it is subtracted or halved
    // in some other way. A quarter of it is about 0.9e308, which gives step 1e308; the next
    // multiple, 2e308, is no longer a double.
    QTest::newRow("the widest range of doubles")
        << -kMax << kMax << 4 << QVector<double>{-1e308, 0, 1e308} << 1e308;
    // Ranges that are empty, reversed, NaN or infinite, and a count of 0, all give no values and a
    // step of 0. A caller can tell from the empty list that there is nothing to draw.
    QTest::newRow("empty range") << 5.0 << 5.0 << 4 << QVector<double>{} << 0.0;
    QTest::newRow("reversed range") << 5.0 << 1.0 << 4 << QVector<double>{} << 0.0;
    QTest::newRow("NaN") << kNaN << 1.0 << 4 << QVector<double>{} << 0.0;
    QTest::newRow("infinite") << 0.0 << kInf << 4 << QVector<double>{} << 0.0;
    QTest::newRow("no ticks asked for") << 0.0 << 1.0 << 0 << QVector<double>{} << 0.0;
}

void TestGraphGeometry::niceTicks()
{
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(int, maxCount);
    QFETCH(QVector<double>, values);
    QFETCH(double, step);

    const ResultGraph::Ticks ticks = ResultGraph::niceTicks(low, high, maxCount);
    // The sizes must match before the loop, which reads both lists by the same index.
    QCOMPARE(ticks.values.size(), values.size());
    for (int i = 0; i < values.size(); ++i) {
        // The second bound matters when the ticks are close together on large values. Near 50
        // neighbouring doubles are about 7e-15 apart, more than 1e-9 * 2e-6 = 2e-15, while 1e-14 *
        // 50 = 5e-13 leaves room for that rounding.
        const double tolerance = std::max(1e-9 * std::fabs(step), 1e-14 * std::fabs(values.at(i)));
        QVERIFY2(std::fabs(ticks.values.at(i) - values.at(i)) <= tolerance,
                 qPrintable(QString::number(ticks.values.at(i), 'g', 17)));
        // No allowance here: a tick that rounding pushes just outside the range would be drawn
        // beyond the axis.
        QVERIFY(ticks.values.at(i) >= low && ticks.values.at(i) <= high);
    }
    // For the rows without ticks the allowance is 0, so the step must be exactly 0.
    QVERIFY(std::fabs(ticks.step - step) <= 1e-12 * std::fabs(step));
}

// Six significant digits are used unless the step needs more to tell neighbouring ticks apart.
// 50.000004 with a step of 2e-6 needs eight, and 1234567.5 would shrink to 1.23457e+06 just like
// the ticks beside it. Too many digits would also be wrong, as they would show the rounding error
// in 0.30000000000000004.
void TestGraphGeometry::tickText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("step");
    QTest::addColumn<QString>("text");

    QTest::newRow("six digits suffice") << 57.123456 << 0.5 << "57.1235";
    QTest::newRow("a step of a millionth") << 50.000004 << 2e-6 << "50.000004";
    QTest::newRow("a sum with a rounding error") << 0.30000000000000004 << 0.1 << "0.3";
    QTest::newRow("millions") << 2.5e6 << 5e5 << "2.5e+06";
    QTest::newRow("zero") << 0.0 << 0.1 << "0";
    QTest::newRow("halves of millions") << 1234567.5 << 0.5 << "1234567.5";
}

void TestGraphGeometry::tickText()
{
    QFETCH(double, value);
    QFETCH(double, step);
    QFETCH(QString, text);
    QCOMPARE(ResultGraph::tickText(value, step), text);
}

// The quadrants run anticlockwise from the upper right, and each reaches from the centre's pixel
// to the edge of the view. In a 700 x 400 view with the centre at (-50, 120), quadrant 1 is cut to
// the full width and 120 pixels of height, while quadrant 2 lies wholly off the left side.
void TestGraphGeometry::quadrantRegion_data()
{
    QTest::addColumn<int>("quadrant");
    QTest::addColumn<QPointF>("centre");
    QTest::addColumn<QRectF>("region");

    const QPointF middle(350, 200);
    QTest::newRow("full view: W/W upper right") << 1 << middle << QRectF(350, 0, 350, 200);
    QTest::newRow("full view: B/W upper left") << 2 << middle << QRectF(0, 0, 350, 200);
    QTest::newRow("full view: B/B lower left") << 3 << middle << QRectF(0, 200, 350, 200);
    QTest::newRow("full view: W/B lower right") << 4 << middle << QRectF(350, 200, 350, 200);
    QTest::newRow("centre left of the view: B/W out of sight")
        << 2 << QPointF(-50, 120) << QRectF();
    QTest::newRow("centre left of the view: W/W takes the width")
        << 1 << QPointF(-50, 120) << QRectF(0, 0, 700, 120);
    QTest::newRow("centre beyond the lower right corner: B/W fills the view")
        << 2 << QPointF(800, 500) << QRectF(0, 0, 700, 400);
    QTest::newRow("centre beyond the lower right corner: W/B out of sight")
        << 4 << QPointF(800, 500) << QRectF();
    QTest::newRow("no centre") << 1 << QPointF(kNaN, 200) << QRectF();
    QTest::newRow("no such quadrant") << 5 << middle << QRectF();
}

void TestGraphGeometry::quadrantRegion()
{
    QFETCH(int, quadrant);
    QFETCH(QPointF, centre);
    QFETCH(QRectF, region);
    const QRectF found = ResultGraph::quadrantRegion(quadrant, centre, 700, 400);
    // Only emptiness is compared for a quadrant out of sight, so the position of an empty
    // rectangle is left open.
    QCOMPARE(found.isEmpty(), region.isEmpty());
    if (!region.isEmpty())
        QCOMPARE(found, region);
}

// The first letter is the convergence and the second the variability, with W for worse, which is
// the higher side. About the centre (2, 4), a patient at (3, 5) is in quadrant 1, (1, 5) in 2, (1,
// 3) in 3 and (3, 3) in 4.
void TestGraphGeometry::quadrantCounts_data()
{
    QTest::addColumn<QVector<PatientScores>>("scores");
    QTest::addColumn<int>("convergenceMethod");
    QTest::addColumn<int>("variabilityMethod");
    QTest::addColumn<double>("convergenceCentre");
    QTest::addColumn<double>("variabilityCentre");
    // Left out, then quadrants 1 "W/W", 2 "B/W", 3 "B/B", 4 "W/B".
    QTest::addColumn<Counts>("counts");

    QTest::newRow("one in each quadrant")
        << QVector<PatientScores>{scored(3, 5), scored(1, 5), scored(1, 3), scored(3, 3)} << 0 << 0
        << 2.0 << 4.0 << Counts{0, 1, 1, 1, 1};
    // Equal counts as worse on either axis: (2, 4) goes to quadrant 1, (2, 3) to 4 and (1, 4) to
    // 2. The row after it shows that equality needs a tolerance: as doubles, 29.9 - 30.1 comes out
    // slightly below 32.1 - 32.3, so a plain comparison would call that patient better.
    QTest::newRow("a value on the centre is worse")
        << QVector<PatientScores>{scored(2, 4), scored(2, 3), scored(1, 4)} << 0 << 0 << 2.0 << 4.0
        << Counts{0, 1, 1, 0, 1};
    // -0.2 and 0.2 on paper, computed three ways from values to 0.1: all on the centre, worse.
    QTest::newRow("a value on the centre on paper is worse")
        << QVector<PatientScores>{scored(29.9 - 30.1, 32.3 - 32.1), scored(64.4 - 64.6, 30.1 - 29.9),
                                  scored(32.1 - 32.3, 64.6 - 64.4)}
        << 0 << 0 << 32.1 - 32.3 << 30.1 - 29.9 << Counts{0, 3, 0, 0, 0};
    // Comparisons with NaN are false, so without a test of its own a NaN would fall silently on
    // one side of the centre. One missing value is enough to leave the patient out.
    QTest::newRow("NaN values are left out")
        << QVector<PatientScores>{scored(kNaN, 5), scored(1, kNaN), scored(kNaN, kNaN), scored(1, 3)}
        << 0 << 0 << 2.0 << 4.0 << Counts{3, 0, 0, 1, 0};
    QTest::newRow("one quadrant empty")
        << QVector<PatientScores>{scored(3, 5), scored(3, 6), scored(1, 5), scored(3, 3)} << 0 << 0
        << 2.0 << 4.0 << Counts{0, 2, 1, 0, 1};
    QTest::newRow("no centre leaves everyone out")
        << QVector<PatientScores>{scored(3, 5), scored(1, 3)} << 0 << 0 << kNaN << 4.0
        << Counts{2, 0, 0, 0, 0};
    // Each patient has three values per score, so method 3 would read past the end. It must be
    // turned down before any patient is looked at.
    QTest::newRow("method number out of range leaves everyone out")
        << QVector<PatientScores>{scored(3, 5), scored(1, 3)} << 3 << 0 << 2.0 << 4.0
        << Counts{2, 0, 0, 0, 0};
    // Only convergence method 1 and variability method 2 hold a 1, which is below the centre 2 and
    // gives quadrant 3. Reading any other slot finds 9 and lands the patient elsewhere.
    PatientScores picked;
    picked.convergence = {{9, 1, 9}};
    picked.variability = {{9, 9, 1}};
    QTest::newRow("the methods shown are the ones judged")
        << QVector<PatientScores>{picked} << 1 << 2 << 2.0 << 2.0 << Counts{0, 0, 0, 1, 0};
    QTest::newRow("an infinite value is judged like any other")
        << QVector<PatientScores>{scored(kInf, 1), scored(-kInf, kInf)} << 0 << 0 << 2.0 << 4.0
        << Counts{0, 0, 1, 0, 1};
    QTest::newRow("nobody") << QVector<PatientScores>{} << 0 << 0 << 2.0 << 4.0
                            << Counts{0, 0, 0, 0, 0};
}

void TestGraphGeometry::quadrantCounts()
{
    QFETCH(QVector<PatientScores>, scores);
    QFETCH(int, convergenceMethod);
    QFETCH(int, variabilityMethod);
    QFETCH(double, convergenceCentre);
    QFETCH(double, variabilityCentre);
    QFETCH(Counts, counts);

    const ResultGraph::QuadrantCounts found = ResultGraph::quadrantCounts(
        scores, convergenceMethod, variabilityMethod, convergenceCentre, variabilityCentre);
    // Slot 0 holds those left out and slots 1 to 4 the quadrants, so the number of a quadrant is
    // also its index.
    QCOMPARE(Counts(found.counts.begin(), found.counts.end()), counts);
    QCOMPARE(found.leftOut(), counts.at(0));
    QCOMPARE(found.placed(), counts.at(1) + counts.at(2) + counts.at(3) + counts.at(4));

    // The analysis workbook judges every patient with combinationQuadrant against the median
    // centre: the graph agrees with it, and with quadrantOf on the two values shown.
    if (convergenceMethod >= 0 && convergenceMethod <= 2 && variabilityMethod >= 0
        && variabilityMethod <= 2) {
        // The methods not shown get a centre of 7. In the rows made with scored() the finite
        // values are 6 at most, so judging by the wrong method's centre would turn worse into
        // better and show up as different counts.
        PatientScores centre;
        centre.convergence = {{7, 7, 7}};
        centre.variability = {{7, 7, 7}};
        centre.convergence[size_t(convergenceMethod)] = convergenceCentre;
        centre.variability[size_t(variabilityMethod)] = variabilityCentre;
        Counts byCombination(5, 0);
        Counts byValues(5, 0);
        for (const PatientScores &patient : scores) {
            // A pair of methods is numbered 3 * convergence + variability, from 0 to 8, so methods
            // 1 and 2 give 5. Both functions return 0 for a patient without a quadrant, which
            // indexes the slot for those left out.
            ++byCombination[combinationQuadrant(patient, centre, 3 * convergenceMethod + variabilityMethod)];
            ++byValues[quadrantOf(patient.convergence[size_t(convergenceMethod)], convergenceCentre,
                                  patient.variability[size_t(variabilityMethod)], variabilityCentre)];
        }
        QCOMPARE(Counts(found.counts.begin(), found.counts.end()), byCombination);
        QCOMPARE(Counts(found.counts.begin(), found.counts.end()), byValues);
    }
}

// A patient with too few visits has values but no quadrant: it is left out like one without a
// value, and counted apart so that the caption can say why.
void TestGraphGeometry::notClassifiedAreLeftOut()
{
    // The second and third patients have the same values and differ only in the flag, so one is
    // left out and the other lands in quadrant 3. With the NaN patient that makes two left out, of
    // whom one is not classified.
    QVector<PatientScores> scores{scored(3, 5), scored(1, 3), scored(1, 3), scored(kNaN, 3)};
    scores[1].classified = false;
    const ResultGraph::QuadrantCounts found = ResultGraph::quadrantCounts(scores, 0, 0, 2.0, 4.0);
    // The outer parentheses are needed because the preprocessor does not treat braces as grouping
    // and would split the macro's argument at each comma.
    QCOMPARE(Counts(found.counts.begin(), found.counts.end()), (Counts{2, 1, 0, 1, 0}));
    QCOMPARE(found.notClassified, qint64(1));
    // Even when an invalid method leaves everyone out, the patients not classified are still
    // counted apart.
    QCOMPARE(ResultGraph::quadrantCounts(scores, 3, 0, 2.0, 4.0).notClassified, qint64(1));
}

// The share is taken of the patients placed, not of all patients: 12503 / 50012 is exactly a
// quarter. The locale sets both the grouping of the count and the decimal sign of the share, and
// the share has one decimal even when it is 0 or 100.
void TestGraphGeometry::countText_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<qint64>("placed");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");

    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("a quarter, English") << qint64(12503) << qint64(50012) << english
                                        << QStringLiteral("12,503 · 25.0 %");
    QTest::newRow("a quarter, Czech")
        << qint64(12503) << qint64(50012) << QLocale(QLocale::Czech, QLocale::CzechRepublic)
        << QStringLiteral("12\u00a0503 · 25,0 %");
    QTest::newRow("C locale, no grouping") << qint64(12503) << qint64(50012) << QLocale::c()
                                           << QStringLiteral("12503 · 25.0 %");
    QTest::newRow("a third rounds down") << qint64(1) << qint64(3) << english
                                         << QStringLiteral("1 · 33.3 %");
    QTest::newRow("two thirds round up") << qint64(2) << qint64(3) << english
                                         << QStringLiteral("2 · 66.7 %");
    QTest::newRow("everyone") << qint64(4) << qint64(4) << english << QStringLiteral("4 · 100.0 %");
    QTest::newRow("an empty quadrant") << qint64(0) << qint64(4) << english
                                       << QStringLiteral("0 · 0.0 %");
    // With nobody placed the share would be 0 / 0, so the text is the count alone and the pattern
    // is not used.
    QTest::newRow("nobody placed: no share") << qint64(0) << qint64(0) << english
                                             << QStringLiteral("0");
    QTest::newRow("a million") << qint64(1000000) << qint64(4000000) << english
                               << QStringLiteral("1,000,000 · 25.0 %");
}

void TestGraphGeometry::countText()
{
    QFETCH(qint64, count);
    QFETCH(qint64, placed);
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    // In the pattern only %1 and %2 are places to fill. The last % has no digit after it, so
    // QString::arg leaves it in the text as a percent sign.
    QCOMPARE(ResultGraph::countText(count, placed, locale, QStringLiteral("%1 · %2 %")), text);
}

void TestGraphGeometry::chooseLabels_data()
{
    QTest::addColumn<QVector<QRectF>>("labels");
    // Expected choices; empty where only the rules below are checked.
    QTest::addColumn<QVector<bool>>("chosen");

    // Up to 200 labels are drawn whatever they cover. From 201 on they are thinned out in list
    // order, so on a pile of equal labels the first one wins.
    QTest::newRow("200 labels on one another are all drawn")
        << QVector<QRectF>(200, QRectF(100, 100, 50, 14)) << QVector<bool>(200, true);
    QVector<bool> first(201, false);
    first[0] = true;
    QTest::newRow("201 labels on one another: only the first")
        << QVector<QRectF>(201, QRectF(100, 100, 50, 14)) << first;

    // The labels are 40 x 14 on a pitch of 45 x 19, which leaves gaps of 5 pixels, more than the 4
    // the check below allows as a ground for refusal. The last one ends at (673, 377), inside the
    // drawing, so all 300 must be chosen.
    QVector<QRectF> apart;
    for (int row = 0; row < 20; ++row)
        for (int column = 0; column < 15; ++column)
            apart.append(QRectF(column * 45 + 3, row * 19 + 2, 40, 14));
    QTest::newRow("300 labels apart from each other") << apart << QVector<bool>(apart.size(), true);

    // Here the gaps are 0, and the bottom row ends at 25 * 16 = 400, exactly on the edge of the
    // drawing. Sharing an edge must count neither as overlapping nor as reaching out.
    QVector<QRectF> touching;
    for (int row = 0; row < 25; ++row)
        for (int column = 0; column < 21; ++column)
            touching.append(QRectF(column * 32, row * 16, 32, 16));
    QTest::newRow("labels that only touch do not overlap")
        << touching << QVector<bool>(touching.size(), true);

    // The first added label would end at 680 + 40 = 720, past the width of 700, and the second
    // starts left of 0. They go at the end, so the expected answers for the 300 before them stay
    // as they are.
    QVector<QRectF> edge = apart;
    edge.append(QRectF(680, 380, 40, 14));
    edge.append(QRectF(-5, 300, 40, 14));
    QVector<bool> inside(apart.size(), true);
    inside << false << false;
    QTest::newRow("labels reaching past the drawing are left out") << edge << inside;

    // A small generator with a fixed start gives the same labels in each run, so a failure can be
    // repeated. The state wraps at 32 bits by design, and its upper 24 bits divided by 2^24 give a
    // number from 0 up to but not including 1. Labels may reach to nearly 715, so some leave the
    // drawing on the right.
    QVector<QRectF> random;
    quint32 state = 12345;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / double(1 << 24);
    };
    for (int i = 0; i < 2000; ++i)
        random.append(QRectF(next() * 650, next() * 380, 15 + next() * 50, 13));
    QTest::newRow("2000 labels strewn at random") << random << QVector<bool>();
}

void TestGraphGeometry::chooseLabels()
{
    QFETCH(QVector<QRectF>, labels);
    QFETCH(QVector<bool>, chosen);

    const QVector<bool> found = ResultGraph::chooseLabels(labels, 700, 400);
    QCOMPARE(found.size(), labels.size());
    if (!chosen.isEmpty())
        QCOMPARE(found, chosen);
    // Up to the limit labels may overlap and leave the drawing, so the rules below don't apply.
    if (labels.size() <= ResultGraph::kAllLabelsLimit)
        return;
    const QRectF drawing(0, 0, 700, 400);
    // Plays the choice back in list order, since a label is to be judged only against those drawn
    // before it.
    QVector<QRectF> drawn;
    for (int i = 0; i < labels.size(); ++i) {
        const QRectF &label = labels.at(i);
        bool nearEarlier = false;
        for (const QRectF &earlier : qAsConst(drawn)) {
            // A chosen label may come as close as touching but must not overlap one drawn earlier.
            if (found.at(i))
                QVERIFY2(!earlier.intersects(label), qPrintable(QString::number(i)));
            // A refusal is justified if an earlier drawn label lies within 4 pixels. Between 0 and
            // 4 pixels either answer passes, which leaves the method of choosing some freedom.
            nearEarlier = nearEarlier || earlier.adjusted(-4, -4, 4, 4).intersects(label);
        }
        if (found.at(i))
            drawn.append(label);
        else
            // Refused only for leaving the drawing or for coming near a label drawn before it.
            QVERIFY2(!drawing.contains(label) || nearEarlier, qPrintable(QString::number(i)));
    }
    // Without this, an answer that draws nothing would pass whenever no label fits inside the
    // drawing.
    QVERIFY(!drawn.isEmpty());
}

// Starts only a QCoreApplication, so the tests run on a machine without a display; they must not
// come to need fonts or widgets. The moc output is included below because the class with Q_OBJECT
// is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestGraphGeometry)
#include "tst_graphgeometry.moc"
