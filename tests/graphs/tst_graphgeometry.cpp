/*
 * Checks the arithmetic behind the two graphs on its own: text coordinates, text cleaned for XML,
 * the palette, and the scales, bands and strides the drawing code builds on. No widget or painter
 * is created, so a failure here points at a formula and not at the drawing. Each _data function
 * fills a table, and Qt Test runs the function of the same name once per row, reading the columns
 * by name. Many rows hold NaN, infinities or the largest double, where a plain cast or sum would
 * be undefined or overflow.
 */
#include "graphgeometry.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Finite, unlike kInf, so a single value passes a finiteness test while the sum or difference of
// two such values overflows to infinity.
constexpr double kMax = std::numeric_limits<double>::max();
} // namespace

// Qt Test calls the private slots in the order declared and pairs each with its _data slot by name
// alone. Renaming one without the other leaves the test without rows, and QFETCH then fails.
class TestGraphGeometry : public QObject
{
    Q_OBJECT
private slots:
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
};

// Converting a double outside the range of int, or NaN, is undefined in C++. The last four rows
// therefore fix the results: 0 for NaN and the nearer end of int for everything too large, such as
// 1e12 against 2147483647.
void TestGraphGeometry::textCoordinates_data()
{
    QTest::addColumn<double>("coordinate");
    QTest::addColumn<int>("expected");
    QTest::newRow("whole number") << 25.0 << 25;
    QTest::newRow("positive fraction truncates down") << 57.9 << 57;
    // Rounding down would give -4, so this row tells truncation from floor, which agree for
    // positive values.
    QTest::newRow("negative fraction truncates toward zero") << -3.7 << -3;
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
    // The two control characters stand at different places, one inside and one at the end, and
    // what remains must close up to "Ab".
    QTest::newRow("control characters go")
        << QStringLiteral("A") + QChar(1) + QStringLiteral("b") + QChar(0x1F) << QStringLiteral("Ab");
    QTest::newRow("non-characters go") << QStringLiteral("x") + QChar(0xFFFE) + QChar(0xFFFF)
                                       << QStringLiteral("x");
    // The first character takes four bytes in UTF-8 and two QChars in the QString. A filter that
    // judged each QChar alone would drop both halves.
    QTest::newRow("paired surrogates stay") << QString::fromUtf8("\xF0\x9F\x98\x80 ok")
                                            << QString::fromUtf8("\xF0\x9F\x98\x80 ok");
    // The high surrogate is followed by "b" and the low one by nothing, so neither has a partner
    // and only the letters remain.
    QTest::newRow("unpaired surrogates go")
        << QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") + QChar(0xDC00)
        << QStringLiteral("ab");
    QTest::newRow("empty") << QString() << QString();
}

void TestGraphGeometry::xmlSafeText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // The leading :: is needed: inside the class the plain name finds this test slot, which takes
    // no argument, and hides the free function.
    QCOMPARE(::xmlSafeText(text), expected);
}

// Covers both ways to a colour: the list itself, and graphColourName, which takes an index past
// the end and wraps round.
void TestGraphGeometry::palette()
{
    const QStringList &palette = graphPalette();
    QCOMPARE(palette.size(), 63);
    // Equal addresses show that repeated calls return one and the same list, so a reference to it
    // stays good between calls.
    QCOMPARE(&graphPalette(), &palette);
    QCOMPARE(palette.first(), QStringLiteral("#000000"));
    QCOMPARE(palette.at(7), QStringLiteral("#006401"));
    QCOMPARE(palette.last(), QStringLiteral("#009BFF"));
    for (const QString &name : palette)
        QVERIFY2(QColor(name).isValid(), qPrintable(name));
    QCOMPARE(graphColourName(0), QStringLiteral("#000000"));
    QCOMPARE(graphColourName(62), QStringLiteral("#009BFF"));
    // The index wraps modulo 63: 63 gives entry 0 again and 64 gives entry 1.
    QCOMPARE(graphColourName(63), QStringLiteral("#000000"));
    QCOMPARE(graphColourName(64), QStringLiteral("#00FF00"));
}

// Values are cut to whole units, never rounded. Negative numbers and NaN give 0, and whatever is
// too large stops at kMaxValueLimit.
void TestGraphGeometry::truncatedValue_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<quint64>("expected");
    QTest::newRow("75.9 truncates to 75") << 75.9 << quint64(75);
    QTest::newRow("80.0") << 80.0 << quint64(80);
    QTest::newRow("below 1") << 0.9 << quint64(0);
    QTest::newRow("negative") << -12.0 << quint64(0);
    QTest::newRow("NaN") << kNaN << quint64(0);
    QTest::newRow("largest double") << kMax << ValueGraph::kMaxValueLimit;
    QTest::newRow("infinity") << kInf << ValueGraph::kMaxValueLimit;
    // 1e15 lies below 2^53, so the double holds it exactly and the result can be compared digit
    // for digit.
    QTest::newRow("large but representable") << 1e15 << quint64(1000000000000000ULL);
}

void TestGraphGeometry::truncatedValue()
{
    QFETCH(double, value);
    QFETCH(quint64, expected);
    QCOMPARE(ValueGraph::truncatedValue(value), expected);
}

// A band covers ten units and a started band counts in full: 80 / 10 is 8, while 81 needs a ninth.
void TestGraphGeometry::bands_data()
{
    QTest::addColumn<quint64>("maxValue");
    QTest::addColumn<quint64>("expected");
    QTest::newRow("80 fills eight bands") << quint64(80) << quint64(8);
    QTest::newRow("81 opens a ninth band") << quint64(81) << quint64(9);
    QTest::newRow("no value") << quint64(0) << quint64(0);
    QTest::newRow("single unit") << quint64(1) << quint64(1);
    // The division here rounds down while bandCount rounds up, so the row passes only while the
    // limit is a multiple of ten.
    QTest::newRow("limit keeps the top line representable")
        << ValueGraph::kMaxValueLimit << ValueGraph::kMaxValueLimit / 10;
}

void TestGraphGeometry::bands()
{
    QFETCH(quint64, maxValue);
    QFETCH(quint64, expected);
    const quint64 bands = ValueGraph::bandCount(maxValue);
    QCOMPARE(bands, expected);
    // The top grid line's value is bands * 10, which has to fit into quint64.
    QVERIFY(bands <= std::numeric_limits<quint64>::max() / 10);
}

// The expected steps follow from fixed margins: (width - 75) / maxCount and (height - 150) / (10 *
// bands). For 700 x 400 that leaves 625 by 250 pixels. A count below 1 or no bands is taken as 1,
// hence 625 and 250 / 10 = 25 in the last row.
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
    // With 400 high and 8 bands: 280 - 3.125 * 10 * 8 = 30. With no bands the factor is raised to
    // 1, as in valueStep, giving 280 - 25 * 10 = 30.
    const double top = axisY - ValueGraph::valueStep(height, bands) * 10 * std::max<quint64>(bands, 1);
    QCOMPARE(top, 30.0);
    // Takes the last index and the top value. The index is held at 0, as a maxCount of -1 would
    // otherwise give -2.
    const QPointF last = ValueGraph::seriesPoint(std::max(0, int(maxCount) - 1), 10.0 * bands,
                                                 xStep, yStep, axisY);
    QVERIFY(std::isfinite(last.x()) && std::isfinite(last.y()));
}

// The stride is how many bands lie between two grid lines. 400 high leaves 250 pixel rows, so 1000
// bands need every fourth line.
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
    // 100 - 150 is negative and counts as one row, so the 3 bands must share a single line.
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
    // Must precede the division by stride below; a failing QVERIFY leaves the function.
    QVERIFY(stride >= 1);
    // Raised to 1 before the cast, because converting a negative double to an unsigned type is
    // undefined.
    const quint64 rows = quint64(std::max(1.0, height - 150));
    QVERIFY2(bands / stride <= rows, qPrintable(QString::number(bands / stride)));
}

// The method number arrives as a double, and -1 stands for no method. 1e300 and NaN have to be
// sorted out before any cast to int.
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
    // a + b would already be infinite here, so the halves have to be taken before the sum.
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

// The scale is half the span divided by the distance from the centre to the farther extreme. For 1
// to 6 about 2 in 640 pixels that is 320 / 4 = 80, which puts the minimum at -80 and the maximum
// at 320.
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
    QTest::newRow("centre outside the data") << 5.0 << 6.0 << 2.0 << 640.0 << 80.0 << 240.0
                                             << 320.0;
    QTest::newRow("all on the centre takes a half-range of 1")
        << 4.0 << 4.0 << 4.0 << 640.0 << 320.0 << 0.0 << 0.0;
    QTest::newRow("extremes at both ends of the doubles")
        << -kMax << kMax << 0.0 << 640.0 << 320.0 / kMax << -320.0 << 320.0;
    // The distance from the centre is twice the largest double and cannot be stored. The scale is
    // still 320 / (2 * kMax), written as 160 / kMax.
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
    // QCOMPARE allows doubles a relative tolerance, which shrinks to nothing against 0.0, so the
    // centre must come out exactly at 0.
    QCOMPARE(scale.offset(centre), 0.0);
    // No patient lies beyond the half-span from the centre.
    QVERIFY(std::fabs(scale.offset(minimum)) <= span * 0.5);
    QVERIFY(std::fabs(scale.offset(maximum)) <= span * 0.5);
}

// Starts only a QCoreApplication, so nothing tested here may need a font or a widget. The moc
// output is included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestGraphGeometry)
#include "tst_graphgeometry.moc"
