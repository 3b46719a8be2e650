#include "graphsubwindow.h"
#include "palette.h"
#include "valuegeometry.h"
#include "svgdrawing.h"

#include <QAction>
#include <QComboBox>
#include <QtTest>

#include <limits>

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

PatientRecord dated(const QString &id, const QVector<double> &values, const QVector<QDate> &dates)
{
    PatientRecord record = patient(id, values);
    record.dates = dates;
    return record;
}

SvgDrawing draw(GraphSubWindow &graph, double width, double height)
{
    return paintSvg([&](QPainter *painter) { graph.drawGraph(painter, width, height); },
                    QSize(int(width), int(height)));
}

QFontMetricsF testMetrics()
{
    QSvgGenerator generator;
    return QFontMetricsF(graphTestFont(), &generator);
}

// The y of every horizontal line of the axis path from x = 50: the axis and the grid lines.
QList<double> gridLines(const SvgDrawing &drawing)
{
    QList<double> lines;
    const QList<SvgShape> paths = drawing.pathsOfWidth(QStringLiteral("1"));
    if (paths.isEmpty())
        return lines;
    static const QRegularExpression move(QStringLiteral("M50,([-0-9.e+]+) L"));
    QRegularExpressionMatchIterator it = move.globalMatch(paths.first().attribute("d"));
    while (it.hasNext())
        lines << it.next().captured(1).toDouble();
    return lines;
}

// The value labels, bottom to top: the numbers that end left of the grid lines' start.
QList<SvgText> valueLabels(const SvgDrawing &drawing)
{
    QList<SvgText> labels;
    const QFontMetricsF metrics = testMetrics();
    for (const SvgText &t : drawing.texts) {
        bool number = false;
        QLocale().toDouble(t.text, &number);
        if (number && std::abs(t.x + metrics.horizontalAdvance(t.text) - 46) <= 1)
            labels << t;
    }
    std::sort(labels.begin(), labels.end(), [](const SvgText &a, const SvgText &b) { return a.y > b.y; });
    return labels;
}

QList<SvgShape> legendSquares(const SvgDrawing &drawing)
{
    QList<SvgShape> squares;
    for (const SvgShape &rect : drawing.shapesOf(QStringLiteral("rect")))
        if (rect.attribute("width") == QLatin1String("20"))
            squares << rect;
    return squares;
}

} // namespace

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
    void legendEndsWithMore_data();
    void legendEndsWithMore();
    void bandsAboveTwoHundred();
    void bandsMatchTheQuantiles();
    void calendarAxis_data();
    void calendarAxis();
    void axisChoice();

public:
    TestGraphSubWindow() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
};

void TestGraphSubWindow::construction()
{
    GraphSubWindow graph(QStringLiteral("Graph 3"), {patient("A", {50})});
    QCOMPARE(graph.windowTitle(), QStringLiteral("Graph 3"));
    QCOMPARE(graph.minimumSize(), QSize(700, 400));
    QVERIFY(!graph.parent());
}

void TestGraphSubWindow::texts_data()
{
    QTest::addColumn<QVector<PatientRecord>>("records");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    // The value labels from the axis up, each on its grid line.
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    QTest::newRow("three values from 50 to 70: the axis from 50")
        << QVector<PatientRecord>{patient("A", {50, 60.5, 70})} << 700.0 << 400.0
        << QStringList{"50", "60", "70"}
        << QStringList{"1@57,301", "2@265,301", "3@473,301", "A@45,325"}
        << QStringList{"40", "80", "4", "x"};
    QTest::newRow("80.0 tops the axis at 80")
        << QVector<PatientRecord>{patient("A", {41, 80.0})} << 700.0 << 400.0
        << QStringList{"40", "50", "60", "70", "80"} << QStringList{} << QStringList{"90", "30"};
    QTest::newRow("80.9 lies below the top, at 90")
        << QVector<PatientRecord>{patient("A", {12, 80.9})} << 700.0 << 400.0
        << QStringList{"10", "20", "30", "40", "50", "60", "70", "80", "90"} << QStringList{}
        << QStringList{"100", "0"};
    QTest::newRow("81 opens a band up to 90")
        << QVector<PatientRecord>{patient("A", {81})} << 700.0 << 400.0
        << QStringList{"80", "90"} << QStringList{"1@57,301"} << QStringList{"100", "2"};
    QTest::newRow("a patient without values does not move the axis")
        << QVector<PatientRecord>{patient("A", {}), patient("B", {50, 60})} << 700.0 << 400.0
        << QStringList{"50", "60"} << QStringList{"1@57,301", "2@369,301", "A@45,325"}
        << QStringList{"x"};
    QTest::newRow("no patient with a value")
        << QVector<PatientRecord>{patient("A", {}), patient("B", {})} << 700.0 << 400.0
        << QStringList{} << QStringList{"A@45,325"} << QStringList{"mmol/mol", "Visit", "1", "10"};
    QTest::newRow("every value below 1 mmol/mol")
        << QVector<PatientRecord>{patient("A", {0.4, 0.8})} << 700.0 << 400.0
        << QStringList{"0", "10"} << QStringList{"1@57,301", "2@369,301"} << QStringList{"20"};
    QTest::newRow("single measurement")
        << QVector<PatientRecord>{patient("A", {55})} << 700.0 << 400.0
        << QStringList{"50", "60"} << QStringList{"1@57,301"} << QStringList{"2", "70"};
    QTest::newRow("larger widget")
        << QVector<PatientRecord>{patient("A", {50, 60.5, 70})} << 1000.0 << 600.0
        << QStringList{"50", "60", "70"} << QStringList{"1@57,501", "2@365,501", "3@673,501", "A@45,525"}
        << QStringList{};
    QTest::newRow("half an A4 page")
        << QVector<PatientRecord>{patient("A", {50, 70}), patient("B", {60, 65})} << 575.0
        << 411.0 << QStringList{"50", "60", "70"} << QStringList{"1@57,312", "2@307,312", "A@45,336"}
        << QStringList{};
    QTest::newRow("index axis scaled to the longest series")
        << QVector<PatientRecord>{patient("A", {50, 60}), patient("B", {40, 45, 50, 55, 60})}
        << 700.0 << 400.0 << QStringList{"40", "50", "60"} << QStringList{"1@57,301", "5@557,301"}
        << QStringList{"6"};
    QTest::newRow("negative values: the axis below zero")
        << QVector<PatientRecord>{patient("A", {-12, 5})} << 700.0 << 400.0
        << QStringList{"-20", "-10", "0", "10"} << QStringList{} << QStringList{};
    QStringList odd;
    for (int visit = 1; visit <= 40; visit += 2)
        odd << QStringLiteral("%1@*,301").arg(visit);
    QVector<double> forty;
    for (int i = 0; i < 40; ++i)
        forty << 50 + i % 7;
    QTest::newRow("forty visits: every second labelled")
        << QVector<PatientRecord>{patient("A", forty)} << 700.0 << 400.0 << QStringList{"50", "60"}
        << odd << QStringList{"2", "4", "40"};
    QStringList tens;
    for (int visit = 1; visit <= 200; visit += 10)
        tens << QStringLiteral("%1@*,301").arg(visit);
    QVector<double> twoHundred;
    for (int i = 0; i < 200; ++i)
        twoHundred << 50 + i % 7;
    QTest::newRow("two hundred visits: every tenth labelled")
        << QVector<PatientRecord>{patient("A", twoHundred)} << 700.0 << 400.0 << QStringList{"50", "60"}
        << tens << QStringList{"2", "5", "200"};
}

void TestGraphSubWindow::texts()
{
    QFETCH(QVector<PatientRecord>, records);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);

    GraphSubWindow graph(QStringLiteral("values"), records);
    const SvgDrawing drawing = draw(graph, width, height);
    QVERIFY2(drawing.wellFormed, qPrintable(drawing.parseError));
    for (const QString &expected : present) {
        const int at = expected.lastIndexOf(QLatin1Char('@'));
        const QStringList xy = expected.mid(at + 1).split(QLatin1Char(','));
        bool found = false;
        for (const SvgText &t : drawing.textsNamed(expected.left(at)))
            found = found || ((xy.at(0) == QLatin1String("*") || t.x == xy.at(0).toInt()) && t.y == xy.at(1).toInt());
        QVERIFY2(found, qPrintable(expected + QLatin1String(" not in ") + describeTexts(drawing)));
    }
    for (const QString &text : absent)
        QVERIFY2(drawing.textsNamed(text).isEmpty(), qPrintable(text + QLatin1String(" in ") + describeTexts(drawing)));

    // The value labels, each on its grid line (the lowest on the axis), and the range from the
    // lowest to the top grid line 30 pixels below the top edge.
    const QList<SvgText> found = valueLabels(drawing);
    QStringList texts;
    for (const SvgText &t : found)
        texts << t.text;
    QCOMPARE(texts, labels);
    const QList<double> lines = gridLines(drawing);
    const double capital = testMetrics().capHeight();
    for (const SvgText &t : found) {
        bool onLine = false;
        for (double y : lines)
            onLine = onLine || std::abs(t.y - capital * 0.5 - y) <= 1.0;
        QVERIFY2(onLine, qPrintable(t.text));
    }
    if (!labels.isEmpty()) {
        QCOMPARE(lines.first(), height - 120);
        QCOMPARE(lines.last(), 30.0);
        // The unit above the top label, clear of it.
        const QList<SvgText> unit = drawing.textsNamed(QStringLiteral("mmol/mol"));
        QCOMPARE(unit.size(), 1);
        QCOMPARE(unit.first().x, 10);
        QVERIFY(unit.first().y + testMetrics().descent() < found.last().y - capital);
        // The axis says what it counts, at its right end.
        const QList<SvgText> title = drawing.textsNamed(QStringLiteral("Visit"));
        QCOMPARE(title.size(), 1);
        QCOMPARE(title.first().y, int(height - 120 + 21));
        QVERIFY(std::abs(title.first().x + testMetrics().horizontalAdvance(QStringLiteral("Visit")) - (width - 5)) <= 1);
    }
    QVERIFY(drawing.nonFiniteCoordinates().isEmpty());
}

void TestGraphSubWindow::series_data()
{
    QTest::addColumn<QVector<PatientRecord>>("records");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("colours");
    QTest::addColumn<QStringList>("dots");

    // 675 x 400: 300 pixels per index; the axis at 280 for the range's bottom, its top at 30.
    QTest::newRow("a shorter series ends early: 10 to 50, 6.25 pixels per mmol/mol")
        << QVector<PatientRecord>{patient("A", {50, 25}), patient("B", {10, 20}),
                                  patient("C", {40})}
        << QStringList{"M60,30 L360,186.25", "M60,280 L360,217.5", "M60,92.5"}
        << QStringList{"#000000", "#00ff00", "#0000ff"} << QStringList{"60,92.5"};
    QTest::newRow("the line passes over a value without a number")
        << QVector<PatientRecord>{patient("A", {50, kNaN, 25, 10})}
        << QStringList{"M60,30 L360,186.25 L510,280"} << QStringList{"#000000"} << QStringList{};
    QTest::newRow("a patient without values takes a colour but draws nothing")
        << QVector<PatientRecord>{patient("A", {}), patient("B", {50, 25})}
        << QStringList{"", "M60,30 L360,238.333"} << QStringList{"#000000", "#00ff00"}
        << QStringList{};
}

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

void TestGraphSubWindow::coloursWrapAfter63()
{
    QVector<PatientRecord> records;
    for (int i = 0; i < 65; ++i)
        records << patient(QStringLiteral("P%1").arg(i), {40.0 + i % 20, 50});
    GraphSubWindow graph(QStringLiteral("many"), records);
    const SvgDrawing drawing = draw(graph, 700, 400);

    const QList<SvgShape> series = drawing.pathsOfWidth(QStringLiteral("2"));
    QCOMPARE(series.size(), 65);
    const QList<SvgShape> legend = legendSquares(drawing);
    QVERIFY(legend.size() > 10 && legend.size() < 65);
    for (int i = 0; i < 65; ++i) {
        const QString colour = graphPalette().at(i % 63).toLower();
        QCOMPARE(series.at(i).stroke, colour);
        if (i < legend.size())
            QCOMPARE(legend.at(i).fill, colour);
    }
    QCOMPARE(series.at(63).stroke, QStringLiteral("#000000"));
    QCOMPARE(series.at(64).stroke, QStringLiteral("#00ff00"));
}

void TestGraphSubWindow::legendWraps_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<int>("firstRowY");

    QStringList ten;
    for (int i = 0; i < 10; ++i)
        ten << QStringLiteral("Patient %1").arg(i, 2, 10, QLatin1Char('0'));
    QTest::newRow("ten IDs in the minimum width") << ten << 700.0 << 400.0 << 325;
    QTest::newRow("ten IDs, a larger window") << ten << 1000.0 << 600.0 << 525;
    QStringList many = ten;
    for (int i = 10; i < 30; ++i)
        many << QStringLiteral("Patient %1").arg(i, 2, 10, QLatin1Char('0'));
    QTest::newRow("thirty IDs in a wide window") << many << 1600.0 << 400.0 << 325;
    // Cut short to the width of a row, each on a row of its own.
    const QString wide(200, QLatin1Char('W'));
    QTest::newRow("IDs wider than the graph each take a row")
        << QStringList{wide, wide + QLatin1Char('2')} << 700.0 << 400.0 << 325;
}

void TestGraphSubWindow::legendWraps()
{
    QFETCH(QStringList, ids);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(int, firstRowY);

    QVector<PatientRecord> records;
    for (const QString &id : ids)
        records << patient(id, {50, 60});
    GraphSubWindow graph(QStringLiteral("legend"), records);
    const SvgDrawing drawing = draw(graph, width, height);

    QList<SvgText> entries;
    for (const SvgText &text : drawing.texts)
        if (text.y >= height - 120 + 30 && text.x >= 45 && !text.text.startsWith(QChar(0x2026)))
            entries << text;
    QCOMPARE(entries.size(), ids.size());
    const QList<SvgShape> squares = legendSquares(drawing);
    QCOMPARE(squares.size(), ids.size());

    QCOMPARE(entries.first().x, 45);
    QCOMPARE(entries.first().y, firstRowY);
    const QFontMetricsF metrics = testMetrics();
    int rows = 1;
    for (int i = 0; i < entries.size(); ++i) {
        // The square sits left of its ID, 15 pixels above the baseline; nothing runs past the
        // right edge.
        QCOMPARE(squares.at(i).attribute("x").toInt(), entries.at(i).x - 25);
        QCOMPARE(squares.at(i).attribute("y").toInt(), entries.at(i).y - 15);
        QVERIFY2(entries.at(i).x + metrics.horizontalAdvance(entries.at(i).text) <= width, qPrintable(entries.at(i).text));
        if (i == 0)
            continue;
        if (entries.at(i).y == entries.at(i - 1).y) {
            QVERIFY(entries.at(i).x > entries.at(i - 1).x);
        } else {
            QCOMPARE(entries.at(i).y, entries.at(i - 1).y + 30);
            QCOMPARE(entries.at(i).x, 45);
            ++rows;
        }
    }
    if (width < 1000)
        QVERIFY(rows > 1);
    if (ids.first().size() > 100) {
        QCOMPARE(rows, ids.size());
        QVERIFY(entries.first().text.endsWith(QChar(0x2026)));
    }
    QVERIFY(drawing.textsNamed(QStringLiteral("… and %1 more")).isEmpty());
}

void TestGraphSubWindow::legendEndsWithMore_data()
{
    QTest::addColumn<int>("patients");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");

    QTest::newRow("forty in the minimum size") << 40 << 700.0 << 400.0;
    QTest::newRow("a hundred and fifty") << 150 << 700.0 << 400.0;
    QTest::newRow("two hundred, wide and low") << 200 << 1600.0 << 400.0;
    QTest::newRow("thirty on half an A4 page") << 30 << 575.0 << 411.0;
}

void TestGraphSubWindow::legendEndsWithMore()
{
    QFETCH(int, patients);
    QFETCH(double, width);
    QFETCH(double, height);

    QVector<PatientRecord> records;
    for (int i = 0; i < patients; ++i)
        records << patient(QStringLiteral("Patient %1").arg(i, 3, 10, QLatin1Char('0')), {50, 55});
    GraphSubWindow graph(QStringLiteral("legend"), records);
    const SvgDrawing drawing = draw(graph, width, height);

    // The IDs in order as far as the rows go, then "… and N more" for the rest, all inside the
    // drawing.
    const QFontMetricsF metrics = testMetrics();
    QStringList shown;
    SvgText more;
    for (const SvgText &t : drawing.texts) {
        if (t.text.startsWith(QLatin1String("Patient ")))
            shown << t.text;
        if (t.text.startsWith(QStringLiteral("… and ")))
            more = t;
        if (t.y >= height - 90) {
            QVERIFY2(t.x + metrics.horizontalAdvance(t.text) <= width && t.y + metrics.descent() <= height,
                     qPrintable(t.text));
        }
    }
    QVERIFY(!shown.isEmpty());
    QVERIFY(shown.size() < patients);
    for (int i = 0; i < shown.size(); ++i)
        QCOMPARE(shown.at(i), records.at(i).id);
    QCOMPARE(more.text, QStringLiteral("… and %1 more").arg(patients - shown.size()));
    QCOMPARE(legendSquares(drawing).size(), shown.size());
    for (const SvgShape &square : legendSquares(drawing))
        QVERIFY(square.attribute("y").toDouble() + 20 <= height);
}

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
    QVERIFY(axes.first().attribute("d").startsWith(QStringLiteral("M50,%1 L%2,%1")
                                                       .arg(height - 120)
                                                       .arg(width - 25)));
}

void TestGraphSubWindow::absurdValueKeepsTheGridBounded()
{
    // A column of ten-digit numbers read as values would otherwise ask for 10^8 grid lines.
    GraphSubWindow graph(QStringLiteral("absurd"), {patient("A", {55, 5e9})});
    const SvgDrawing drawing = draw(graph, 700, 400);
    const QList<double> lines = gridLines(drawing);
    QVERIFY2(!lines.isEmpty() && lines.size() <= 1 + 250 / 3 + 1, qPrintable(QString::number(lines.size())));
    QCOMPARE(drawing.textsNamed(QStringLiteral("mmol/mol")).size(), 1);
    const QList<SvgText> labels = valueLabels(drawing);
    QVERIFY(labels.size() > 1 && labels.size() <= 250 / 10);
    QVERIFY(drawing.nonFiniteCoordinates().isEmpty());
}

void TestGraphSubWindow::paintsOnScreen()
{
    GraphSubWindow graph(QStringLiteral("screen"),
                         {patient("A", {50, 70, 60}), patient("B", {40, 45, 65})});
    graph.resize(700, 400);
    const QImage first = graph.grab().toImage();
    QCOMPARE(first.size(), QSize(700, 400) * graph.devicePixelRatioF());
    // Patient B's line is green, a colour nothing else in the graph uses.
    bool green = false;
    for (int y = 0; y < first.height() && !green; ++y)
        for (int x = 0; x < first.width() && !green; ++x)
            green = first.pixelColor(x, y) == QColor(0, 255, 0);
    QVERIFY(green);
    QCOMPARE(graph.grab().toImage(), first);
}

void TestGraphSubWindow::manySeriesOnScreen_data()
{
    QTest::addColumn<int>("patients");
    QTest::newRow("200: a line each") << 200;
    QTest::newRow("201: the median over faint lines") << 201;
    QTest::newRow("2000") << 2000;
    QTest::newRow("6000: faint lines for a sample") << 6000;
}

void TestGraphSubWindow::manySeriesOnScreen()
{
    QFETCH(int, patients);
    // Every patient on the same flat line at 55 mmol/mol, y = 155 in 700 x 400 (the axis from 50
    // to 60), with a legend far longer than the widget.
    QVector<PatientRecord> records;
    for (int i = 0; i < patients; ++i)
        records.append(patient(QStringLiteral("P%1").arg(i), {55, 55, 55}));
    GraphSubWindow graph(QStringLiteral("many"), records);
    graph.resize(700, 400);
    const QImage image = graph.grab().toImage();
    const qreal ratio = graph.devicePixelRatioF();
    // A line each: the last patient's colour, drawn last, on top. Many: the cohort's median.
    const QColor expected = patients <= 200 ? QColor(graphColourName(patients - 1)) : QColor(8, 48, 107);
    bool found = false;
    for (int y = 153; y <= 157; ++y)
        found = found || image.pixelColor(QPoint(300, y) * ratio) == expected;
    QVERIFY2(found, qPrintable(image.pixelColor(QPoint(300, 155) * ratio).name()));
    // The legend's first entry: the first patient's square, or the median's line.
    if (patients <= 200)
        QCOMPARE(image.pixelColor(QPoint(30, 320) * ratio), QColor(graphColourName(0)));
    else
        QCOMPARE(image.pixelColor(QPoint(30, 320) * ratio), expected);
}

void TestGraphSubWindow::bandsAboveTwoHundred()
{
    QVector<PatientRecord> records;
    for (int i = 0; i < 6000; ++i)
        records.append(patient(QStringLiteral("P%1").arg(i), {40.0 + i % 31, 45.0 + i % 17, 50.0 + (i * 7) % 23}));
    for (int count : {300, 6000}) {
        GraphSubWindow graph(QStringLiteral("bands"), records.mid(0, count));
        QVERIFY(graph.data().banded());
        const SvgDrawing drawing = draw(graph, 700, 400);
        QVERIFY2(drawing.wellFormed, qPrintable(drawing.parseError));
        QVERIFY(drawing.nonFiniteCoordinates().isEmpty());
        // No patient's own coloured line, no patient named; the bands and the median named instead.
        QCOMPARE(drawing.pathsOfWidth(QStringLiteral("2")).size(), 0);
        QVERIFY(drawing.textsNamed(QStringLiteral("P0")).isEmpty());
        for (const char *name : {"Median", "Interquartile range", "5–95 %"})
            QCOMPARE(drawing.textsNamed(QString::fromUtf8(name)).size(), 1);
        const QString patientsText = count == 300 ? QStringLiteral("300 patients")
                                                  : QStringLiteral("6,000 patients, a faint line for 1 in 2");
        QCOMPARE(drawing.textsNamed(patientsText).size(), 1);
        // The median's line, thick, over the faint lines, through the three visits.
        QList<SvgShape> median;
        for (const SvgShape &path : drawing.shapesOf(QStringLiteral("path")))
            if (path.stroke == QLatin1String("#08306b") && path.strokeWidth == QLatin1String("2.5"))
                median << path;
        QVERIFY(!median.isEmpty());
        QCOMPARE(median.first().attribute("d").count(QLatin1Char('L')) + 1, 3);
        QVERIFY(drawing.svg.contains("fill-opacity=\"0.431373\"") || drawing.svg.contains("#1f77b4"));
    }
}

void TestGraphSubWindow::bandsMatchTheQuantiles()
{
    // The median line goes through each visit's median: here 300 values from 40 to 70 at the
    // first visit (150 of them up to 54), from 45 to 61 at the second.
    QVector<PatientRecord> records;
    for (int i = 0; i < 300; ++i)
        records.append(patient(QStringLiteral("P%1").arg(i), {40.0 + i % 31, 45.0 + i % 17}));
    GraphSubWindow graph(QStringLiteral("bands"), records);
    const QVector<ValueBands::Band> &bands = graph.data().visitBands();
    QCOMPARE(bands.size(), 2);
    QCOMPARE(bands.at(0).count, 300);
    QCOMPARE(bands.at(0).median, 54.5);
    QCOMPARE(bands.at(1).median, 53.0);
    const SvgDrawing drawing = draw(graph, 700, 400);
    // The axis from 40 to 70: 250 / 30 pixels per mmol/mol.
    const double yStep = 250.0 / 30;
    QString expected = QStringLiteral("M60,%1 L372.5,%2").arg(280 - 14.5 * yStep).arg(280 - 13 * yStep);
    bool found = false;
    for (const SvgShape &path : drawing.shapesOf(QStringLiteral("path")))
        found = found || path.attribute("d") == expected;
    QVERIFY2(found, qPrintable(expected));
}

void TestGraphSubWindow::calendarAxis_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    // Labels that must be there, in order.
    QTest::addColumn<QStringList>("ticks");

    QTest::newRow("four years: every year") << QDate(2019, 3, 14) << QDate(2023, 11, 2)
                                            << QStringList{"2020", "2021", "2022", "2023"};
    // The last year's label gives way to the axis' title.
    QTest::newRow("twelve years") << QDate(2010, 6, 1) << QDate(2022, 2, 1)
                                  << QStringList{"2011", "2014", "2017", "2021"};
    QTest::newRow("five months: every month") << QDate(2021, 2, 10) << QDate(2021, 7, 20)
                                              << QStringList{"Mar 2021", "Apr 2021", "May 2021", "Jun 2021", "Jul 2021"};
    QTest::newRow("thirty years: every five") << QDate(1990, 6, 1) << QDate(2020, 6, 1)
                                              << QStringList{"1995", "2000", "2005", "2010", "2015", "2020"};
}

void TestGraphSubWindow::calendarAxis()
{
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(QStringList, ticks);

    const QDate middle = first.addDays(first.daysTo(last) / 2);
    GraphSubWindow graph(QStringLiteral("dates"),
                         {dated("A", {50, 60, 70}, {first, middle, last}), dated("B", {55, 65}, {middle, last})});
    QCOMPARE(graph.view().axis, ValueGraphView::Axis::Date);
    const SvgDrawing drawing = draw(graph, 700, 400);
    QVERIFY2(drawing.wellFormed, qPrintable(drawing.parseError));
    QCOMPARE(drawing.textsNamed(QStringLiteral("Date")).size(), 1);
    QVERIFY(drawing.textsNamed(QStringLiteral("Visit")).isEmpty());
    if (first.year() == 2010)
        QVERIFY(drawing.textsNamed(QStringLiteral("2022")).isEmpty());
    // The first date at the axis' start, the last 35 pixels short of the right edge; the ticks
    // in order, each label centred under its date.
    QList<SvgShape> series = drawing.pathsOfWidth(QStringLiteral("2"));
    QCOMPARE(series.size(), 2);
    QVERIFY2(series.at(0).attribute("d").startsWith(QLatin1String("M60,")), qPrintable(series.at(0).attribute("d")));
    QVERIFY(series.at(0).attribute("d").contains(QLatin1String(" L665,")));
    const QFontMetricsF metrics = testMetrics();
    int lastX = -1;
    for (const QString &tick : ticks) {
        const QList<SvgText> found = drawing.textsNamed(tick);
        QVERIFY2(found.size() == 1, qPrintable(tick + QLatin1String(" in ") + describeTexts(drawing)));
        QCOMPARE(found.first().y, 301);
        const double centre = found.first().x + metrics.horizontalAdvance(tick) * 0.5;
        QVERIFY(centre > lastX);
        lastX = int(centre);
        const QDate date = tick.size() == 4 ? QDate(tick.toInt(), 1, 1)
                                                     : QLocale().toDate(QStringLiteral("1 ") + tick, QStringLiteral("d MMM yyyy"));
        QVERIFY(date.isValid());
        const double x = 60 + 605.0 * first.daysTo(date) / first.daysTo(last);
        QVERIFY2(std::abs(centre - x) <= 1.5, qPrintable(QStringLiteral("%1 at %2, not %3").arg(tick).arg(centre).arg(x)));
    }
}

void TestGraphSubWindow::axisChoice()
{
    GraphSubWindow plain(QStringLiteral("no dates"), {patient("A", {50, 60})});
    QVERIFY(!plain.axisChoice());
    QCOMPARE(plain.view().axis, ValueGraphView::Axis::Visit);
    plain.setAxis(ValueGraphView::Axis::Date);
    QCOMPARE(plain.view().axis, ValueGraphView::Axis::Visit);

    GraphSubWindow graph(QStringLiteral("dates"),
                         {dated("A", {50, 60}, {QDate(2020, 1, 5), QDate(2021, 3, 1)}), patient("B", {55, 65, 70})});
    graph.resize(700, 400);
    QComboBox *choice = graph.axisChoice();
    QVERIFY(choice);
    QCOMPARE(choice->count(), 2);
    QCOMPARE(choice->itemText(0), QStringLiteral("Visit number"));
    QCOMPARE(choice->itemText(1), QStringLiteral("Date"));
    QCOMPARE(choice->currentIndex(), 1);
    QVERIFY(graph.actions().contains(graph.visitAxisAction()));
    QVERIFY(graph.dateAxisAction()->isChecked());
    // A patient without dates has no place on the calendar: only A's line.
    QCOMPARE(draw(graph, 700, 400).pathsOfWidth(QStringLiteral("2")).size(), 1);

    const QImage onDates = graph.grab().toImage();
    graph.visitAxisAction()->trigger();
    QCOMPARE(graph.view().axis, ValueGraphView::Axis::Visit);
    QCOMPARE(choice->currentIndex(), 0);
    const SvgDrawing visits = draw(graph, 700, 400);
    QCOMPARE(visits.textsNamed(QStringLiteral("Visit")).size(), 1);
    QCOMPARE(visits.pathsOfWidth(QStringLiteral("2")).size(), 2);
    QVERIFY(graph.grab().toImage() != onDates);

    choice->setCurrentIndex(1);
    emit choice->activated(1);
    QCOMPARE(graph.view().axis, ValueGraphView::Axis::Date);
    QVERIFY(graph.dateAxisAction()->isChecked());
    // The choice sits above the top grid line at the right.
    QVERIFY(choice->geometry().right() < 700 && choice->geometry().bottom() < 30 + 2);
}

QTEST_MAIN(TestGraphSubWindow)
#include "tst_graphsubwindow.moc"
