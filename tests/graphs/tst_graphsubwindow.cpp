/*
 * Draws GraphSubWindow into an SVG, reads it back and compares texts, lines, dots and legend
 * squares with positions worked out by hand. Most tests call drawGraph with a size of their own
 * and so don't depend on the widget's size. Two more grab the widget itself and look at pixels, to
 * cover what the SVG cannot show: antialiasing, clipping and repeated painting. Positions are in
 * logical pixels and assume the graph's fixed margins, so changing a margin means recomputing the
 * tables.
 */
#include "palette.h"
#include "valuegeometry.h"
#include "graphsubwindow.h"
#include "svgdrawing.h"

#include <QtTest>

#include <limits>

// QFETCH and addColumn need the type known to QMetaType. The macro specialises a Qt template and
// has to stand outside the unnamed namespace, before the first use.
Q_DECLARE_METATYPE(QVector<PatientRecord>)

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

PatientRecord patient(const QString &id, const QVector<double> &values)
{
    PatientRecord record;
    record.id = id;
    record.values = values;
    return record;
}

// Calls drawGraph directly, so the size may lie below the widget's minimum of 700 x 400, as the 40
// x 100 row does. The page takes the same size, cut to whole pixels.
SvgDrawing draw(GraphSubWindow &graph, double width, double height)
{
    return paintSvg([&](QPainter *painter) { graph.drawGraph(painter, width, height); },
                    QSize(int(width), int(height)));
}

} // namespace

// Each graph is built on the stack inside its test, so no state passes from one test or row to the
// next.
class TestGraphSubWindow : public QObject
{
    Q_OBJECT
private slots:
    void construction();
    void texts_data();
    void texts();
    void series_data();
    void series();
    void coloursWrapAfter63();
    void legendWraps_data();
    void legendWraps();
    void degenerateData_data();
    void degenerateData();
    void absurdValueKeepsTheGridBounded();
    void paintsOnScreen();
    void manySeriesOnScreen_data();
    void manySeriesOnScreen();
};

// Fixes what a caller relies on before anything is drawn: the title passed through, the minimum
// size, and no parent.
void TestGraphSubWindow::construction()
{
    GraphSubWindow graph(QStringLiteral("Graph 3"), {patient("A", {50})});
    QCOMPARE(graph.windowTitle(), QStringLiteral("Graph 3"));
    QCOMPARE(graph.minimumSize(), QSize(700, 400));
    QVERIFY(!graph.parent());
}

// Entries read "text@x,y". For the first row an index takes 625 / 3 = 208.33 pixels, so the labels
// start at 57, 265 and 473. The value axis has 250 / 70 pixels per unit, so 40 lies at 280 -
// 142.86 + 12 = 149.14, cut to 149.
void TestGraphSubWindow::texts_data()
{
    QTest::addColumn<QVector<PatientRecord>>("records");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    // The top label's baseline lies at 30 + 12, truncated: where yStep * 10 * N comes out a hair
    // above the drawing height minus 150, that is 41.
    QTest::newRow("three values up to 70")
        << QVector<PatientRecord>{patient("A", {50, 60.5, 70})} << 700.0 << 400.0
        << QStringList{"mmol/mol@10,25", "1@57,301", "2@265,301", "3@473,301", "x@675,290",
                       "10@35,256", "40@35,149", "70@35,42", "A@45,325"}
        << QStringList{"80", "4"};
    QTest::newRow("largest value 80.0 tops the grid at 80")
        << QVector<PatientRecord>{patient("A", {80.0})} << 700.0 << 400.0
        << QStringList{"80@35,42", "10@35,260", "mmol/mol@10,25"} << QStringList{"90"};
    // 80.9 is cut to 80 before the bands are counted; unrounded it would open a band up to 90.
    QTest::newRow("largest value 80.9 is stored as 80")
        << QVector<PatientRecord>{patient("A", {12, 80.9})} << 700.0 << 400.0
        << QStringList{"80@35,42", "10@35,260"} << QStringList{"90"};
    // Nine bands give 250 / 90 pixels per unit, so 80 sits at 280 - 222.22 + 12 = 69.78, cut to
    // 69.
    QTest::newRow("largest value 81 opens a band up to 90")
        << QVector<PatientRecord>{patient("A", {81})} << 700.0 << 400.0
        << QStringList{"90@35,42", "80@35,69"} << QStringList{"100"};
    // The second patient still sets both scales: two values give 312.5 pixels per index. Only the
    // "x" depends on the first patient.
    QTest::newRow("x only when the first patient has values")
        << QVector<PatientRecord>{patient("A", {}), patient("B", {50, 60})} << 700.0 << 400.0
        << QStringList{"1@57,301", "2@369,301", "60@35,41", "A@45,325"} << QStringList{"x"};
    // The legend names patients without values too, though axis labels and units are left out.
    QTest::newRow("no patient with a value")
        << QVector<PatientRecord>{patient("A", {}), patient("B", {})} << 700.0 << 400.0
        << QStringList{"A@45,325"} << QStringList{"mmol/mol", "x", "1", "10"};
    // Both values are cut to 0, which means no bands, yet the axis is drawn as one band up to 10.
    QTest::newRow("every value below 1 mmol/mol")
        << QVector<PatientRecord>{patient("A", {0.4, 0.8})} << 700.0 << 400.0
        << QStringList{"10@35,42", "mmol/mol@10,25", "1@57,301", "2@369,301", "x@675,290"}
        << QStringList{"20"};
    QTest::newRow("single measurement")
        << QVector<PatientRecord>{patient("A", {55})} << 700.0 << 400.0
        << QStringList{"1@57,301", "x@675,290", "60@35,41", "mmol/mol@10,25"}
        << QStringList{"2", "70"};
    QTest::newRow("larger widget")
        << QVector<PatientRecord>{patient("A", {50, 60.5, 70})} << 1000.0 << 600.0
        << QStringList{"1@57,501", "2@365,501", "3@673,501", "x@975,490", "70@35,41",
                       "mmol/mol@10,25", "A@45,525"}
        << QStringList{};
    QTest::newRow("half an A4 page")
        << QVector<PatientRecord>{patient("A", {50, 70}), patient("B", {60, 65})} << 575.0
        << 411.0 << QStringList{"1@57,312", "2@307,312", "x@550,301", "70@35,42", "A@45,336"}
        << QStringList{};
    // The index axis follows patient B's five values, 125 pixels each, so label 5 starts at 57 + 4
    // * 125 = 557.
    QTest::newRow("index axis scaled to the longest series")
        << QVector<PatientRecord>{patient("A", {50, 60}), patient("B", {40, 45, 50, 55, 60})}
        << 700.0 << 400.0 << QStringList{"1@57,301", "5@557,301", "x@675,290"}
        << QStringList{"6"};
}

void TestGraphSubWindow::texts()
{
    QFETCH(QVector<PatientRecord>, records);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);

    GraphSubWindow graph(QStringLiteral("values"), records);
    const SvgDrawing drawing = draw(graph, width, height);
    QVERIFY2(drawing.wellFormed, qPrintable(drawing.parseError));
    for (const QString &expected : present) {
        // Splits at the last @, so the text before it may hold one itself.
        const int at = expected.lastIndexOf(QLatin1Char('@'));
        const QStringList xy = expected.mid(at + 1).split(QLatin1Char(','));
        QVERIFY2(drawing.hasText(expected.left(at), xy.at(0).toInt(), xy.at(1).toInt()),
                 qPrintable(expected + QLatin1String(" not in ") + describeTexts(drawing)));
    }
    // Whole texts are matched, not parts of them: the first row wants "4" absent while "40" is
    // there.
    for (const QString &text : absent)
        QVERIFY2(drawing.textsNamed(text).isEmpty(), qPrintable(text));
    QVERIFY(drawing.textsNamed(QStringLiteral("x")).size() <= 1);
    QVERIFY(drawing.textsNamed(QStringLiteral("mmol/mol")).size() <= 1);
    QVERIFY(drawing.nonFiniteCoordinates().isEmpty());
}

// Paths and colours are listed in patient order. Points start at x = 60, and a value v lies at 280
// - 5 * v, so 25 gives 155.
void TestGraphSubWindow::series_data()
{
    QTest::addColumn<QVector<PatientRecord>>("records");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("colours");
    QTest::addColumn<QStringList>("dots");

    // 675 x 400 with a largest value of 50: 300 pixels per index, 5 pixels per mmol/mol.
    QTest::newRow("a shorter series ends early")
        << QVector<PatientRecord>{patient("A", {50, 25}), patient("B", {10, 20}),
                                  patient("C", {40})}
        << QStringList{"M60,30 L360,155", "M60,230 L360,180", "M60,80"}
        << QStringList{"#000000", "#00ff00", "#0000ff"} << QStringList{"60,80"};
    // Four values make 150 pixels per index here. The second one is skipped but keeps its place,
    // so the line runs from 60 straight to 360 and on to 510.
    QTest::newRow("the line passes over a value without a number")
        << QVector<PatientRecord>{patient("A", {50, kNaN, 25, 10})}
        << QStringList{"M60,30 L360,155 L510,230"} << QStringList{"#000000"} << QStringList{};
    // The empty path has to be there, otherwise patient B would move up to the first colour and no
    // longer match its legend entry.
    QTest::newRow("a patient without values takes a colour but draws nothing")
        << QVector<PatientRecord>{patient("A", {}), patient("B", {50, 25})}
        << QStringList{"", "M60,30 L360,155"} << QStringList{"#000000", "#00ff00"}
        << QStringList{};
}

// Series are told from axes and grid by their pen width of 2. A series with a single value has a
// path without any line, so it must also get a dot; the dots are compared as a complete list,
// which catches extra ones as well.
void TestGraphSubWindow::series()
{
    QFETCH(QVector<PatientRecord>, records);
    QFETCH(QStringList, paths);
    QFETCH(QStringList, colours);
    QFETCH(QStringList, dots);

    GraphSubWindow graph(QStringLiteral("values"), records);
    const SvgDrawing drawing = draw(graph, 675, 400);
    QStringList drawnPaths;
    QStringList drawnColours;
    for (const SvgShape &path : drawing.pathsOfWidth(QStringLiteral("2"))) {
        drawnPaths << path.attribute("d");
        drawnColours << path.stroke;
    }
    QCOMPARE(drawnPaths, paths);
    QCOMPARE(drawnColours, colours);
    QStringList drawnDots;
    for (const SvgShape &circle : drawing.shapesOf(QStringLiteral("circle")))
        drawnDots << circle.attribute("cx") + QLatin1Char(',') + circle.attribute("cy");
    QCOMPARE(drawnDots, dots);
}

// 65 patients are the 63 colours and two more. Line and legend square are checked against the same
// index, so the two cannot drift apart.
void TestGraphSubWindow::coloursWrapAfter63()
{
    QVector<PatientRecord> records;
    for (int i = 0; i < 65; ++i)
        records << patient(QStringLiteral("P%1").arg(i), {40.0 + i % 20, 50});
    GraphSubWindow graph(QStringLiteral("many"), records);
    const SvgDrawing drawing = draw(graph, 700, 400);

    const QList<SvgShape> series = drawing.pathsOfWidth(QStringLiteral("2"));
    QCOMPARE(series.size(), 65);
    QList<SvgShape> legend;
    // Legend squares are recognised by their width of 20; any other rect is passed over.
    for (const SvgShape &rect : drawing.shapesOf(QStringLiteral("rect")))
        if (rect.attribute("width") == QLatin1String("20"))
            legend << rect;
    QCOMPARE(legend.size(), 65);
    for (int i = 0; i < 65; ++i) {
        // The palette is written in upper case and the SVG in lower case, hence toLower before the
        // comparison.
        const QString colour = graphPalette().at(i % 63).toLower();
        QCOMPARE(series.at(i).stroke, colour);
        QCOMPARE(legend.at(i).fill, colour);
    }
    QCOMPARE(series.at(63).stroke, QStringLiteral("#000000"));
    QCOMPARE(series.at(64).stroke, QStringLiteral("#00ff00"));
}

// firstRowY is the baseline of the first entry: 325 for a height of 400, or one row of 30 further
// down when even the first ID is too wide.
void TestGraphSubWindow::legendWraps_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("firstRowY");

    QStringList many;
    for (int i = 0; i < 40; ++i)
        many << QStringLiteral("Patient %1").arg(i, 2, 10, QLatin1Char('0'));
    QTest::newRow("forty IDs in the minimum width") << many << 700.0 << 325;
    QTest::newRow("forty IDs in a wide window") << many << 1600.0 << 325;
    // The wrap test comes before every entry, the first included.
    const QString wide(200, QLatin1Char('W'));
    QTest::newRow("IDs wider than the graph each take a row")
        << QStringList{wide, wide + QLatin1Char('2')} << 700.0 << 355;
}

// Follows the legend entry by entry. An entry either stays on the row, farther right than the one
// before, or starts a new row at x = 45, exactly 30 lower. No text widths are used, so the test
// holds for whatever font is installed.
void TestGraphSubWindow::legendWraps()
{
    QFETCH(QStringList, ids);
    QFETCH(double, width);
    QFETCH(int, firstRowY);

    QVector<PatientRecord> records;
    for (const QString &id : ids)
        records << patient(id, {50, 60});
    GraphSubWindow graph(QStringLiteral("legend"), records);
    const SvgDrawing drawing = draw(graph, width, 400);

    QList<SvgText> entries;
    for (const SvgText &text : drawing.texts)
        if (ids.contains(text.text))
            entries << text;
    QCOMPARE(entries.size(), ids.size());
    QList<SvgShape> squares;
    for (const SvgShape &rect : drawing.shapesOf(QStringLiteral("rect")))
        if (rect.attribute("width") == QLatin1String("20"))
            squares << rect;
    QCOMPARE(squares.size(), ids.size());

    QCOMPARE(entries.first().x, 45);
    QCOMPARE(entries.first().y, firstRowY);
    int rows = 1;
    for (int i = 0; i < entries.size(); ++i) {
        // The square sits left of its ID, 15 pixels above the baseline.
        QCOMPARE(squares.at(i).attribute("x").toInt(), entries.at(i).x - 25);
        QCOMPARE(squares.at(i).attribute("y").toInt(), entries.at(i).y - 15);
        if (i == 0)
            continue;
        if (entries.at(i).y == entries.at(i - 1).y) {
            QVERIFY(entries.at(i).x > entries.at(i - 1).x);
            // Only the start of an ID must lie inside the width; a very long one may run past the
            // edge.
            QVERIFY(entries.at(i).x < width);
        } else {
            QCOMPARE(entries.at(i).y, entries.at(i - 1).y + 30);
            QCOMPARE(entries.at(i).x, 45);
            ++rows;
        }
    }
    // The wide window is left free to use one row or several, as that depends on the font.
    if (width < 1000)
        QVERIFY(rows > 1);
    // IDs longer than 100 characters occur only in the last row of the table, where each has to
    // take its own line.
    if (ids.first().size() > 100)
        QCOMPARE(rows, ids.size());
}

// Inputs that could bring a division by zero, an overflow or a malformed SVG. The rows give no
// expected positions, only data and a size.
void TestGraphSubWindow::degenerateData_data()
{
    QTest::addColumn<QVector<PatientRecord>>("records");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");

    QTest::newRow("no patients") << QVector<PatientRecord>{} << 700.0 << 400.0;
    QTest::newRow("no patient with a value")
        << QVector<PatientRecord>{patient("A", {}), patient("B", {})} << 700.0 << 400.0;
    QTest::newRow("every value below 1 mmol/mol")
        << QVector<PatientRecord>{patient("A", {0.2, 0.9})} << 700.0 << 400.0;
    QTest::newRow("single measurement index")
        << QVector<PatientRecord>{patient("A", {48}), patient("B", {52})} << 700.0 << 400.0;
    QTest::newRow("values without a number")
        << QVector<PatientRecord>{patient("A", {kNaN, kInf, -kInf, 50}), patient("B", {kNaN})}
        << 700.0 << 400.0;
    QTest::newRow("negative and zero values")
        << QVector<PatientRecord>{patient("A", {-20, 0, -1e300})} << 700.0 << 400.0;
    QTest::newRow("largest double")
        << QVector<PatientRecord>{patient("A", {std::numeric_limits<double>::max(), 50})}
        << 700.0 << 400.0;
    QTest::newRow("ID with a control character")
        << QVector<PatientRecord>{patient(QStringLiteral("A") + QChar(1) + QStringLiteral("b"), {50})}
        << 700.0 << 400.0;
    // 40 - 75 and 100 - 150 are both negative, so no room is left for the plot itself.
    QTest::newRow("drawing smaller than the margins")
        << QVector<PatientRecord>{patient("A", {50, 60})} << 40.0 << 100.0;
}

void TestGraphSubWindow::degenerateData()
{
    QFETCH(QVector<PatientRecord>, records);
    QFETCH(double, width);
    QFETCH(double, height);

    GraphSubWindow graph(QStringLiteral("degenerate"), records);
    const SvgDrawing drawing = draw(graph, width, height);
    QVERIFY2(drawing.wellFormed, qPrintable(drawing.parseError));
    QVERIFY2(drawing.nonFiniteCoordinates().isEmpty(),
             qPrintable(drawing.nonFiniteCoordinates().join(QLatin1String("; "))));
    // The two axes are always there.
    const QList<SvgShape> axes = drawing.pathsOfWidth(QStringLiteral("1"));
    QVERIFY(!axes.isEmpty());
    // The first path of width 1 begins with the horizontal axis. The first arg() fills both places
    // marked %1, giving "M50,280 L675,280" for 700 x 400.
    QVERIFY(axes.first().attribute("d").startsWith(QStringLiteral("M50,%1 L%2,%1")
                                                       .arg(height - 120)
                                                       .arg(width - 25)));
}

void TestGraphSubWindow::absurdValueKeepsTheGridBounded()
{
    // A column of ten-digit numbers read as values would otherwise ask for 10^8 grid lines.
    GraphSubWindow graph(QStringLiteral("absurd"), {patient("A", {55, 5e9})});
    const SvgDrawing drawing = draw(graph, 700, 400);
    const QList<SvgShape> axes = drawing.pathsOfWidth(QStringLiteral("1"));
    QVERIFY(!axes.isEmpty());
    // Axes and grid lines share one path in which each line begins with its own M, so counting the
    // letter counts the lines. The bound is two axes, 250 pixel rows and one to spare.
    const int lines = axes.first().attribute("d").count(QLatin1Char('M'));
    QVERIFY2(lines <= 2 + 250 + 1, qPrintable(QString::number(lines)));
    QCOMPARE(drawing.textsNamed(QStringLiteral("mmol/mol")).size(), 1);
    int labels = 0;
    // Value labels all start at x = 35. With the grid thinned out some must remain, but no more
    // than one per pixel row.
    for (const SvgText &text : drawing.texts)
        if (text.x == 35)
            ++labels;
    QVERIFY(labels > 0 && labels <= 250);
}

void TestGraphSubWindow::paintsOnScreen()
{
    GraphSubWindow graph(QStringLiteral("screen"),
                         {patient("A", {50, 70, 60}), patient("B", {40, 45, 65})});
    graph.resize(700, 400);
    const QImage first = graph.grab().toImage();
    // The grabbed image is in device pixels, so sizes and positions are multiplied by the screen's
    // ratio throughout.
    QCOMPARE(first.size(), QSize(700, 400) * graph.devicePixelRatioF());
    // Patient B's line is green, a colour nothing else in the graph uses.
    bool green = false;
    for (int y = 0; y < first.height() && !green; ++y)
        for (int x = 0; x < first.width() && !green; ++x)
            green = first.pixelColor(x, y) == QColor(0, 255, 0);
    QVERIFY(green);
    // A second grab must give the same picture: painting may not change anything the next painting
    // reads.
    QCOMPARE(graph.grab().toImage(), first);
}

// 500 and 501 stand on either side of the count at which antialiasing is dropped.
void TestGraphSubWindow::manySeriesOnScreen_data()
{
    QTest::addColumn<int>("patients");
    QTest::newRow("500, antialiased") << 500;
    QTest::newRow("501, without antialiasing") << 501;
    QTest::newRow("2000") << 2000;
}

void TestGraphSubWindow::manySeriesOnScreen()
{
    QFETCH(int, patients);
    // Every patient on the same flat line at 50 mmol/mol, y = 30 in 700 x 400, with a legend
    // far longer than the widget: the line shows the last patient's colour, drawn last, on top.
    QVector<PatientRecord> records;
    for (int i = 0; i < patients; ++i)
        records.append(patient(QStringLiteral("P%1").arg(i), {50, 50, 50}));
    GraphSubWindow graph(QStringLiteral("many"), records);
    graph.resize(700, 400);
    const QImage image = graph.grab().toImage();
    const qreal ratio = graph.devicePixelRatioF();
    const QColor last(graphColourName(patients - 1));
    bool found = false;
    // The line is two pixels wide about y = 30. A few rows are tried, as its exact pixels differ
    // with and without antialiasing. x = 300 lies between the second and third points, at 268 and
    // 476.
    for (int y = 28; y <= 32; ++y)
        found = found || image.pixelColor(QPoint(300, y) * ratio) == last;
    QVERIFY2(found, qPrintable(image.pixelColor(QPoint(300, 30) * ratio).name()));
    // The legend's first rows are there; the rows that start below the bottom edge are not
    // drawn, which is what clipping would show.
    QCOMPARE(image.pixelColor(QPoint(30, 320) * ratio), QColor(graphColourName(0)));
}

// Needs a full QApplication, as the tests create widgets and draw text.
QTEST_MAIN(TestGraphSubWindow)
#include "tst_graphsubwindow.moc"
