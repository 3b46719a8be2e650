/*
 * Tests ResultSubWindow, which places each patient in a plane by two chosen values, convergence to
 * the right and variability upwards, about a given centre. The first tests draw into an SVG and
 * compare texts and dots with positions worked out by hand; later ones cover counts, large
 * populations, IDs, zooming, dragging, keys and tooltips. View changes are made through public
 * calls or events sent straight to the widget, then checked with ResultGraph::valueAt and pixelOf,
 * which turn pixels into values and back. At 700 x 400 the centre is drawn at (350, 200) and the
 * farthest patient on an axis lies 320 pixels across or 160 up or down.
 */
#include "resultsubwindow.h"
#include "svgdrawing.h"

#include <QAction>
#include <QFontMetricsF>
#include <QToolTip>
#include <QtTest>

#include <cmath>
#include <limits>

// Lets the type be stored in a QVariant. It has to stand at global scope, ahead of any use.
Q_DECLARE_METATYPE(QVector<PatientScores>)

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMax = std::numeric_limits<double>::max();

// Takes one value per method, so a test can tell which of the three the graph reads.
PatientScores patient(const QString &id, const MethodTriple &convergence,
                      const MethodTriple &variability)
{
    PatientScores scores;
    scores.id = id;
    scores.convergence = convergence;
    scores.variability = variability;
    return scores;
}

// A patient with the same value for all three methods of each kind.
PatientScores patient(const QString &id, double convergence, double variability)
{
    return patient(id, {{convergence, convergence, convergence}},
                   {{variability, variability, variability}});
}

// The constructor arguments of a ResultSubWindow as one table column. The order is y before x, for
// methods and centres alike: {pair, 0, 0, 4.5, 2} puts the centre at variability 4.5 and
// convergence 2.
struct Setup
{
    QVector<PatientScores> scores;
    double yMethod = 0;
    double xMethod = 0;
    double yCenter = 0;
    double xCenter = 0;
};

// Draws at the given size whatever the widget's own, with the widget's current view and ID
// setting.
SvgDrawing draw(ResultSubWindow &graph, double width, double height)
{
    return paintSvg([&](QPainter *painter) { graph.drawGraph(painter, width, height); },
                    QSize(int(width), int(height)));
}

// n patients strewn over [-5, 5] x [-5, 5] about the centre (0, 0), IDs "P1", "P2", ...; with
// outlier, one more at (10, 10), the farthest on both axes, drawn at (670, 40) in 700 x 400.
QVector<PatientScores> population(int n, bool outlier = false)
{
    QVector<PatientScores> scores;
    // The fixed seed gives the same patients on every run, and a smaller population is the
    // beginning of a larger one.
    quint32 state = 2024;
    // A small generator whose unsigned arithmetic wraps at 2^32. The lowest 8 bits are dropped and
    // the other 24 divided by 2^24, giving a number from 0 up to but not including 1; times 10,
    // less 5, it falls in [-5, 5).
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / double(1 << 24);
    };
    for (int i = 0; i < n; ++i)
        scores.append(patient(QStringLiteral("P%1").arg(i + 1), next() * 10 - 5, next() * 10 - 5));
    if (outlier)
        scores.append(patient(QStringLiteral("far"), 10, 10));
    return scores;
}

// The patients' IDs drawn, each with the rectangle its text takes in the painter's default font
// on an SVG page like the one paintSvg draws on.
QList<QPair<QString, QRectF>> drawnIds(const SvgDrawing &drawing, const QVector<PatientScores> &scores)
{
    // Looks texts up by ID, so an ID must not equal any of the graph's own texts, or that text
    // would be counted as a patient's.
    QSet<QString> ids;
    for (const PatientScores &s : scores)
        ids.insert(s.id);
    QSvgGenerator generator;
    // Measured against an SVG generator, since a font's size in pixels depends on the device it is
    // drawn on. Metrics taken for the screen could give other rectangles.
    const QFontMetricsF metrics(QFont(), &generator);
    QList<QPair<QString, QRectF>> found;
    for (const SvgText &t : drawing.texts) {
        if (ids.contains(t.text))
            found.append({t.text, QRectF(t.x, t.y - metrics.ascent(), metrics.horizontalAdvance(t.text),
                                         metrics.ascent() + metrics.descent())});
    }
    return found;
}

// Both notes are compared as whole texts, so they must match the widget's wording to the letter.
const QString noPatientNote = QStringLiteral("Nothing to place: no patient has a value for both methods");
const QString noCentreNote = QStringLiteral("Nothing to place: the population has no centre for these methods");

} // namespace

// Comes after the unnamed namespace because the type must be complete and the macro must stand at
// global scope.
Q_DECLARE_METATYPE(Setup)

class TestResultSubWindow : public QObject
{
    Q_OBJECT
private slots:
    void texts_data();
    void texts();
    void points_data();
    void points();
    void degenerateData_data();
    void degenerateData();
    void quadrantLabelStyle();
    void paintsOnScreen();
    void counts_data();
    void counts();
    void labelsAtScale_data();
    void labelsAtScale();
    void showIds();
    void zoomedTicksFollowTheView();
    void keyboard_data();
    void keyboard();
    void mouse();
    void hover();
    void densePointsOnScreen();
    void zoomOnDegenerateData_data();
    void zoomOnDegenerateData();

public:
    // Runs once, before any test slot builds a graph. As an ordinary constructor it is not among
    // the slots Qt Test calls.
    TestResultSubWindow()
    {
        // Counts are written in the widget's locale; the tests read them in English.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
};

// The rows cover tick labels, quadrant labels, titles, IDs and the two method lines at the bottom.
// Ticks stand at the extremes, at the centre and halfway between.
void TestResultSubWindow::texts_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    // "text@x,y" for texts at a fixed place; "text@*,y" for texts placed by their own width,
    // which end left of the vertical axis.
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    // About the centre (2, 4.5) both patients are extremes, at (30, 360) and (670, 40). IDs start
    // 4 right and 4 below, so P1 is at (34, 364). Tick 1.5 lies halfway from 30 to 350, at 190,
    // and its label starts 2 further right.
    const QVector<PatientScores> pair{patient("P1", 1, 4), patient("P2", 3, 5)};
    QTest::newRow("two patients around the centre")
        << Setup{pair, 0, 0, 4.5, 2} << 700.0 << 400.0
        << QStringList{"B/W@175,100", "W/W@525,100", "B/B@175,300", "W/B@525,300",
                       "1@32,212", "1.5@192,212", "3@672,212", "2.5@512,212",
                       "4@*,370", "4.25@*,290", "5@*,50", "4.75@*,130",
                       "2@352,210", "4.5@*,198", "P1@34,364", "P2@674,44",
                       "Convergence@*,225", "Variability@*,30",
                       "Convergence: Median difference@5,398",
                       "Variability: Standard deviation@5,385"}
        << QStringList{noPatientNote, noCentreNote};
    // The maximum is 4 from the centre and sets 320 / 4 = 80 pixels per unit. The minimum is only
    // 1 away, at 270, and its half tick at 310; adding 2 gives the labels' 272 and 312.
    QTest::newRow("nearer extreme ticks lie closer to the crossing")
        << Setup{{patient("P1", 1, 4), patient("P2", 6, 5)}, 0, 0, 4.5, 2} << 700.0 << 400.0
        << QStringList{"1@272,212", "1.5@312,212", "6@672,212", "4@512,212"} << QStringList{};
    // Labels are rounded to six digits, positions are not: 57.123456 is 999942.88 below the
    // centre, or 213.32 pixels, so its label starts at 350 - 213.32 + 2 = 138.68, cut to 138.
    QTest::newRow("six significant digits")
        << Setup{{patient("P1", 57.123456, 1), patient("P2", 2500000, 2)}, 0, 0, 1.5, 1e6}
        << 700.0 << 400.0
        << QStringList{"57.1235@138,212", "2.5e+06@672,212", "500029@*,212", "1.75e+06@*,212",
                       "1e+06@352,210"}
        << QStringList{"57.123456", "2500000"};
    // Only the chosen methods hold usable values, index 1 for variability and index 2 for
    // convergence. All others are 9, so a "9" in the drawing would mean that the wrong one was
    // read.
    QTest::newRow("methods 2 and 1")
        << Setup{{patient("P1", {{9, 9, 1}}, {{9, 2, 9}}), patient("P2", {{9, 9, 3}}, {{9, 4, 9}})},
                 1, 2, 3, 2}
        << 700.0 << 400.0
        << QStringList{"P1@34,364", "P2@674,44", "1@32,212", "3@672,212", "2@352,210",
                       "Convergence: C*e^(k*x)@5,398",
                       "Variability: Difference standard deviation offset@5,385"}
        << QStringList{"9"};
    // All three methods hold the same values here, so just the two lines naming the methods can
    // differ from the first row.
    QTest::newRow("linear least squares and interquartile range")
        << Setup{pair, 2, 1, 4.5, 2} << 700.0 << 400.0
        << QStringList{"Convergence: Linear least squares fitting@5,398",
                       "Variability: Interquartile range@5,385"}
        << QStringList{};
    // Number 3 leaves the method's name empty and no patient can be placed, yet the quadrant
    // labels are still drawn and the note appears.
    QTest::newRow("method number out of range names no method")
        << Setup{pair, 0, 3, 4.5, 2} << 700.0 << 400.0
        << QStringList{"Convergence: @5,398", "Variability: Standard deviation@5,385",
                       noPatientNote + QStringLiteral("@*,170"), "B/W@175,100"}
        << QStringList{"P1", "P2"};
    // At 575 wide the centre is 287.5 and half the span 257.5, so the extremes stay 30 pixels from
    // the edges, at 30 and 545. The quadrant labels stand at quarters of the size: 575 / 4 =
    // 143.75, cut to 143.
    QTest::newRow("half an A4 page")
        << Setup{pair, 0, 0, 4.5, 2} << 575.0 << 411.0
        << QStringList{"B/W@143,102", "W/W@431,102", "B/B@143,308", "W/B@431,308",
                       "1@32,217", "3@547,217", "Convergence@*,230",
                       "Convergence: Median difference@5,409",
                       "Variability: Standard deviation@5,396"}
        << QStringList{};
}

void TestResultSubWindow::texts()
{
    QFETCH(Setup, setup);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);

    ResultSubWindow graph(setup.scores, setup.yMethod, setup.xMethod, setup.yCenter, setup.xCenter);
    const SvgDrawing drawing = draw(graph, width, height);
    QVERIFY2(drawing.wellFormed, qPrintable(drawing.parseError));
    for (const QString &expected : present) {
        const int at = expected.lastIndexOf(QLatin1Char('@'));
        const QString text = expected.left(at);
        const QStringList xy = expected.mid(at + 1).split(QLatin1Char(','));
        bool found = false;
        // For "*" the horizontal place depends on the installed font, so the text need only start
        // inside the width. The vertical place is still compared exactly.
        if (xy.at(0) == QLatin1String("*")) {
            for (const SvgText &t : drawing.textsNamed(text))
                found = found || (t.y == xy.at(1).toInt() && t.x >= 0 && t.x < width);
        } else {
            found = drawing.hasText(text, xy.at(0).toInt(), xy.at(1).toInt());
        }
        QVERIFY2(found, qPrintable(expected + QLatin1String(" not in ") + describeTexts(drawing)));
    }
    for (const QString &text : absent)
        QVERIFY2(drawing.textsNamed(text).isEmpty(), qPrintable(text));
    QVERIFY(drawing.nonFiniteCoordinates().isEmpty());
}

// Circles are listed as "cx,cy" in the order of the patients, leaving out those not placed.
void TestResultSubWindow::points_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QStringList>("circles");

    QTest::newRow("farthest patients 30 and 40 pixels from the edges")
        << Setup{{patient("P1", 1, 4), patient("P2", 3, 5)}, 0, 0, 4.5, 2}
        << QStringList{"30,360", "670,40"};
    QTest::newRow("patient on the centre lies on both axes")
        << Setup{{patient("P1", 2, 4.5), patient("P2", 3, 5)}, 0, 0, 4.5, 2}
        << QStringList{"350,200", "670,40"};
    // 2.5 is halfway from the centre 2 to the farthest distance of 1, so it lies at 350 + 160 =
    // 510. 4.75 is halfway up, at 200 - 80 = 120, as y grows downwards on the page.
    QTest::newRow("larger values to the right and higher up")
        << Setup{{patient("P1", 2.5, 4.75), patient("P2", 1, 4)}, 0, 0, 4.5, 2}
        << QStringList{"510,120", "30,360"};
    // Patients left out must not count towards the scale either: P1 and P2 stand where they would
    // without them. One missing or infinite value on either axis is enough.
    QTest::newRow("patients without a number are left out")
        << Setup{{patient("P1", 1, 4), patient("PN", kNaN, 4), patient("P2", 3, 5),
                  patient("PI", 2, kInf), patient("PM", -kInf, 4.2)},
                 0, 0, 4.5, 2}
        << QStringList{"30,360", "670,40"};
    // Every distance from the centre is 0 here, so a scale that divided by it would fail.
    QTest::newRow("single patient on its own centre")
        << Setup{{patient("P1", 5, 7)}, 0, 0, 7, 5} << QStringList{"350,200"};
    // One axis has no extent while the other does; each is scaled by itself.
    QTest::newRow("all on the centre horizontally")
        << Setup{{patient("P1", 5, 1), patient("P2", 5, 3)}, 0, 0, 2, 5}
        << QStringList{"350,360", "350,40"};
}

void TestResultSubWindow::points()
{
    QFETCH(Setup, setup);
    QFETCH(QStringList, circles);

    ResultSubWindow graph(setup.scores, setup.yMethod, setup.xMethod, setup.yCenter, setup.xCenter);
    const SvgDrawing drawing = draw(graph, 700, 400);
    QStringList drawn;
    for (const SvgShape &circle : drawing.shapesOf(QStringLiteral("circle"))) {
        QCOMPARE(circle.attribute("r"), QStringLiteral("2"));
        QCOMPARE(circle.fill, QStringLiteral("#000000"));
        drawn << circle.attribute("cx") + QLatin1Char(',') + circle.attribute("cy");
    }
    // Compares the complete list in order, so a missing, extra or misplaced dot fails.
    QCOMPARE(drawn, circles);
}

// The note column holds the text expected in the empty plane, or an empty string when patients are
// placed and neither note may appear.
void TestResultSubWindow::degenerateData_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("note");
    QTest::addColumn<int>("circles");

    QTest::newRow("no patients") << Setup{{}, 0, 0, 1, 1} << noPatientNote << 0;
    QTest::newRow("every patient without a number")
        << Setup{{patient("A", kNaN, 1), patient("B", 1, kNaN)}, 0, 0, 1, 1} << noPatientNote
        << 0;
    // Here the patients have values and only the centre is unusable, so the other note must
    // appear.
    QTest::newRow("centre without a number")
        << Setup{{patient("A", 1, 1), patient("B", 2, 2)}, 0, 0, 1.5, kNaN} << noCentreNote << 0;
    QTest::newRow("infinite centre")
        << Setup{{patient("A", 1, 1), patient("B", 2, 2)}, 0, 0, kInf, 1.5} << noCentreNote << 0;
    // A method number that is NaN counts as no method, which leaves every patient without a value.
    QTest::newRow("method number without a number")
        << Setup{{patient("A", 1, 1)}, kNaN, 0, 1, 1} << noPatientNote << 0;
    QTest::newRow("single patient on its own centre")
        << Setup{{patient("A", 3, 4)}, 0, 0, 4, 3} << QString() << 1;
    QTest::newRow("ID with a control character")
        << Setup{{patient(QStringLiteral("A") + QChar(7), 3, 4), patient("B", 4, 5)}, 0, 0, 4, 3}
        << QString() << 2;
    QTest::newRow("extremes at both ends of the doubles")
        << Setup{{patient("A", -kMax, -kMax), patient("B", kMax, kMax)}, 0, 0, 0, 0} << QString()
        << 2;
    // The centre sits on one extreme, so the distance to the other is twice the largest double,
    // more than a double can hold.
    QTest::newRow("range wider than the largest double")
        << Setup{{patient("A", -kMax, -kMax), patient("B", kMax, kMax)}, 0, 0, kMax, -kMax}
        << QString() << 2;
}

void TestResultSubWindow::degenerateData()
{
    QFETCH(Setup, setup);
    QFETCH(QString, note);
    QFETCH(int, circles);

    ResultSubWindow graph(setup.scores, setup.yMethod, setup.xMethod, setup.yCenter, setup.xCenter);
    const SvgDrawing drawing = draw(graph, 700, 400);
    QVERIFY2(drawing.wellFormed, qPrintable(drawing.parseError));
    QVERIFY2(drawing.nonFiniteCoordinates().isEmpty(),
             qPrintable(drawing.nonFiniteCoordinates().join(QLatin1String("; "))));
    QVERIFY(drawing.hasText(QStringLiteral("B/W"), 175, 100));
    QVERIFY(drawing.hasText(QStringLiteral("W/B"), 525, 300));
    // Axes and quadrant labels are wanted in every row, even where nobody can be placed.
    bool axes = false;
    for (const SvgShape &path : drawing.shapesOf(QStringLiteral("path")))
        axes = axes || path.attribute("d").startsWith(QLatin1String("M10,200 L690,200 M350,10 L350,390"));
    QVERIFY(axes);
    QCOMPARE(drawing.shapesOf(QStringLiteral("circle")).size(), circles);
    // Each note appears exactly once or not at all, so the two are never shown together.
    QCOMPARE(drawing.textsNamed(noPatientNote).size(), note == noPatientNote ? 1 : 0);
    QCOMPARE(drawing.textsNamed(noCentreNote).size(), note == noCentreNote ? 1 : 0);
    // The search is for parts of texts and includes patient IDs, so no ID in the table may contain
    // "nan" or "inf".
    for (const SvgText &text : drawing.texts)
        QVERIFY2(!text.text.contains(QLatin1String("nan")) && !text.text.contains(QLatin1String("inf")),
                 qPrintable(text.text));
}

void TestResultSubWindow::quadrantLabelStyle()
{
    ResultSubWindow graph({patient("P1", 1, 4), patient("P2", 3, 5)}, 0, 0, 4.5, 2);
    const SvgDrawing drawing = draw(graph, 700, 400);
    for (const QString &label : QStringList{"B/W", "W/W", "B/B", "W/B"}) {
        const QList<SvgText> found = drawing.textsNamed(label);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().fontFamily, QStringLiteral("Arial"));
        QCOMPARE(found.first().fontSize, QStringLiteral("30"));
        QCOMPARE(found.first().fill, QStringLiteral("#808080"));
        // The labels are drawn with an alpha of 100 out of 255, about 0.392. The SVG holds it as
        // decimal text, hence the small tolerance.
        QVERIFY(qAbs(found.first().fillOpacity.toDouble() - 100.0 / 255) < 1e-5);
    }
    // Everything after the labels is drawn with the painter's own pen and font again.
    const SvgText id = drawing.textsNamed(QStringLiteral("P1")).first();
    // Black again here shows that the grey, half-transparent pen of the labels doesn't carry over
    // to the IDs.
    QCOMPARE(id.fill, QStringLiteral("#000000"));
    QVERIFY(id.fontFamily != QLatin1String("Arial") || id.fontSize != QLatin1String("30"));
}

void TestResultSubWindow::paintsOnScreen()
{
    ResultSubWindow graph({patient("P1", 1, 4), patient("P2", 3, 5)}, 0, 0, 4.5, 2);
    // Unlike GraphSubWindow, this widget sets neither a minimum size nor a title.
    QVERIFY(graph.minimumSize().isNull());
    QVERIFY(graph.windowTitle().isEmpty());
    graph.resize(700, 400);
    const QImage first = graph.grab().toImage();
    const qreal ratio = graph.devicePixelRatioF();
    // The vertical axis runs down the middle of the widget; P2's dot sits at (670, 40).
    const int axis = std::min(first.pixelColor(QPoint(349, 300) * ratio).lightness(),
                              first.pixelColor(QPoint(350, 300) * ratio).lightness());
    // A thin line on the border between two pixel columns may be spread over both, which makes it
    // grey. So the darker of the two is taken, and the limit lies well above black.
    QVERIFY2(axis < 160, qPrintable(QString::number(axis)));
    QCOMPARE(first.pixelColor(QPoint(670, 40) * ratio), QColor(Qt::black));
    QCOMPARE(graph.grab().toImage(), first);
}

// Percentages are shares of the patients placed, not of all patients. Those left out appear only
// in the caption at the bottom.
void TestResultSubWindow::counts_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QStringList>("present");

    const QString caption = QStringLiteral("Left out for want of a value: %1@*,398");
    // Under each quadrant label (B/W at 175,100, W/W at 525,100, B/B at 175,300, W/B at 525,300).
    QTest::newRow("two patients")
        << Setup{{patient("P1", 1, 4), patient("P2", 3, 5)}, 0, 0, 4.5, 2}
        << QStringList{"0 · 0.0 %@175,122", "1 · 50.0 %@525,122", "1 · 50.0 %@175,322",
                       "0 · 0.0 %@525,322", caption.arg(0)};
    // Three of five patients are placed, so 2 and 1 come to 66.7 % and 33.3 %. P3 lies exactly on
    // the centre's 4.5 and is counted in the upper half.
    QTest::newRow("patients without a value are left out, the rest share 100 %")
        << Setup{{patient("P1", 1, 4), patient("PN", kNaN, 4), patient("P2", 3, 5),
                  patient("P3", 3, 4.5), patient("PM", 1, kNaN)},
                 0, 0, 4.5, 2}
        << QStringList{"0 · 0.0 %@175,122", "2 · 66.7 %@525,122", "1 · 33.3 %@175,322",
                       "0 · 0.0 %@525,322", caption.arg(2)};
    // The comma in 1,500 comes from the locale set in the constructor.
    QTest::newRow("thousands grouped")
        << Setup{QVector<PatientScores>(1500, patient("A", 3, 5)) + QVector<PatientScores>(500, patient("B", 1, 3)),
                 0, 0, 4, 2}
        << QStringList{"1,500 · 75.0 %@525,122", "500 · 25.0 %@175,322", "0 · 0.0 %@175,122",
                       caption.arg(0)};
    PatientScores once = patient("once", 1, 1);
    // Both values are present, so this flag alone keeps the patient out of the plane. The caption
    // then also names visits as a reason.
    once.classified = false;
    QTest::newRow("a patient with too few visits is left out, and not drawn")
        << Setup{{patient("P1", 1, 4), once, patient("P2", 3, 5)}, 0, 0, 4.5, 2}
        << QStringList{"0 · 0.0 %@175,122", "1 · 50.0 %@525,122", "1 · 50.0 %@175,322", "0 · 0.0 %@525,322",
                       QStringLiteral("Left out for want of a value or of visits: 1@*,398")};
    // Without a centre there is nothing to take a share of, so the counts stand as a bare 0 with
    // no percentage.
    QTest::newRow("no centre: nobody placed, everyone left out")
        << Setup{{patient("A", 1, 1), patient("B", 2, 2)}, 0, 0, 1.5, kNaN}
        << QStringList{"0@175,122", "0@525,122", "0@175,322", "0@525,322", caption.arg(2)};
}

void TestResultSubWindow::counts()
{
    QFETCH(Setup, setup);
    QFETCH(QStringList, present);

    ResultSubWindow graph(setup.scores, setup.yMethod, setup.xMethod, setup.yCenter, setup.xCenter);
    const SvgDrawing drawing = draw(graph, 700, 400);
    QVERIFY2(drawing.wellFormed, qPrintable(drawing.parseError));
    for (const QString &expected : present) {
        const int at = expected.lastIndexOf(QLatin1Char('@'));
        const QString text = expected.left(at);
        const QStringList xy = expected.mid(at + 1).split(QLatin1Char(','));
        bool found = false;
        for (const SvgText &t : drawing.textsNamed(text))
            found = found || ((xy.at(0) == QLatin1String("*") || t.x == xy.at(0).toInt()) && t.y == xy.at(1).toInt());
        QVERIFY2(found, qPrintable(expected + QLatin1String(" not in ") + describeTexts(drawing)));
    }
    // The caption ends 5 pixels from the right edge.
    const SvgText caption = drawing.texts.last();
    QVERIFY(caption.text.startsWith(QLatin1String("Left out for want of a value")));
    QVERIFY(caption.x > 350 && caption.x < 700);
    // True of every row, though only the one with too few visits has a patient of that name.
    QVERIFY(drawing.textsNamed(QStringLiteral("once")).isEmpty());
}

// 200 and 201 stand on either side of the count at which single dots give way to one density image
// and IDs that don't fit are dropped.
void TestResultSubWindow::labelsAtScale_data()
{
    QTest::addColumn<int>("patients");
    QTest::addColumn<bool>("dense");

    QTest::newRow("40 patients: every ID, black dots") << 40 << false;
    QTest::newRow("200 patients: still every ID") << 200 << false;
    QTest::newRow("201 patients: IDs that fit, a density image") << 201 << true;
    QTest::newRow("2000 patients") << 2000 << true;
}

// Small populations must show every ID, overlaps included. Larger ones may drop IDs, but those
// that remain have to be legible: inside the page, clear of each other and clear of the graph's
// own texts.
void TestResultSubWindow::labelsAtScale()
{
    QFETCH(int, patients);
    QFETCH(bool, dense);

    const QVector<PatientScores> scores = population(patients);
    ResultSubWindow graph(scores, 0, 0, 0, 0);
    const SvgDrawing drawing = draw(graph, 700, 400);
    QVERIFY2(drawing.wellFormed, qPrintable(drawing.parseError));
    const QList<QPair<QString, QRectF>> ids = drawnIds(drawing, scores);
    QCOMPARE(drawing.shapesOf(QStringLiteral("circle")).size(), dense ? 0 : patients);
    QCOMPARE(drawing.shapesOf(QStringLiteral("image")).size(), dense ? 1 : 0);
    if (!dense) {
        QCOMPARE(ids.size(), patients);
        // Up to 200 patients IDs may overlap, so the checks that follow don't apply.
        return;
    }
    // Guards both ways: a layout that dropped nearly all IDs would pass the overlap checks too
    // easily, and one that kept them all would not have thinned anything.
    QVERIFY2(ids.size() > 10 && ids.size() < patients, qPrintable(QString::number(ids.size())));
    for (int i = 0; i < ids.size(); ++i) {
        QVERIFY(QRectF(0, 0, 700, 400).contains(ids.at(i).second));
        // Starting j below i compares each pair once.
        for (int j = 0; j < i; ++j)
            QVERIFY2(!ids.at(i).second.intersects(ids.at(j).second),
                     qPrintable(ids.at(i).first + QLatin1String(" over ") + ids.at(j).first));
    }
    // Nor do they cover the graph's own texts: the counts, ticks, titles and method lines.
    QSvgGenerator generator;
    const QFontMetricsF metrics(QFont(), &generator);
    for (const SvgText &t : drawing.texts) {
        // The graph's own texts are recognised by content: the dot used in the counts, and the
        // words that begin titles, method lines and caption.
        const bool own = t.text.contains(QLatin1String(" · ")) || t.text.startsWith(QLatin1String("Convergence"))
            || t.text.startsWith(QLatin1String("Variability")) || t.text.startsWith(QLatin1String("Left out"));
        if (!own)
            continue;
        const QRectF rect(t.x, t.y - metrics.ascent(), metrics.horizontalAdvance(t.text), metrics.height());
        for (const auto &id : ids)
            QVERIFY2(!id.second.intersects(rect), qPrintable(id.first + QLatin1String(" over ") + t.text));
    }
}

// Run once with single dots and once with the density image, as IDs are laid out differently in
// the two. The action and setShowIds have to agree on one state, whichever of them changes it.
void TestResultSubWindow::showIds()
{
    for (int patients : {40, 2000}) {
        const QVector<PatientScores> scores = population(patients);
        ResultSubWindow graph(scores, 0, 0, 0, 0);
        QAction *show = graph.showIdsAction();
        QVERIFY(graph.actions().contains(show));
        QVERIFY(graph.actions().contains(graph.resetViewAction()));
        QCOMPARE(graph.contextMenuPolicy(), Qt::ActionsContextMenu);
        QCOMPARE(show->text(), QStringLiteral("Show IDs"));
        QCOMPARE(graph.resetViewAction()->text(), QStringLiteral("Reset view"));
        QVERIFY(show->isCheckable());
        QVERIFY(show->isChecked());
        QVERIFY(graph.showsIds());
        QVERIFY(!drawnIds(draw(graph, 700, 400), scores).isEmpty());

        // Goes through the action as a menu click would, so its check mark and what is drawn must
        // change together.
        show->trigger();
        QVERIFY(!show->isChecked());
        QVERIFY(!graph.showsIds());
        const SvgDrawing without = draw(graph, 700, 400);
        QVERIFY(drawnIds(without, scores).isEmpty());
        // Only the IDs go: the points and the counts stay.
        QCOMPARE(without.shapesOf(QStringLiteral("circle")).size() + without.shapesOf(QStringLiteral("image")).size() * patients,
                 patients);
        QVERIFY(!without.textsNamed(QStringLiteral("Left out for want of a value: 0")).isEmpty());

        // Set from code this time, and the check mark must follow.
        graph.setShowIds(true);
        QVERIFY(show->isChecked());
        QVERIFY(!drawnIds(draw(graph, 700, 400), scores).isEmpty());
    }
}

// Zooming replaces the ticks at the data's extremes by round numbers along the axes. Each label is
// read back as a number and must stand where that value is drawn in the new view.
void TestResultSubWindow::zoomedTicksFollowTheView()
{
    ResultSubWindow graph(population(40), 0, 0, 0, 0);
    graph.resize(700, 400);
    const SvgDrawing before = draw(graph, 700, 400);
    // A threefold zoom about (420, 150) takes the centre from (350, 200) to (420 - 3 * 70, 150 + 3
    // * 50) = (210, 300), left of and below the middle.
    graph.zoomAt(QPointF(420, 150), 3);
    QVERIFY(graph.view() != graph.fullView());
    QVERIFY(graph.resetViewAction()->isEnabled());
    const ResultGraph::PlaneView view = graph.view();
    const SvgDrawing after = draw(graph, 700, 400);
    QVERIFY2(after.wellFormed, qPrintable(after.parseError));
    QVERIFY(after.nonFiniteCoordinates().isEmpty());

    // The centre (0, 0) has moved left and down, off the middle; the ticks are round numbers
    // along the axes where they cross now, each label at its value's place.
    const QPointF crossing = ResultGraph::pixelOf(view, 700, 400, 0, 0);
    QVERIFY(crossing.x() < 350 && crossing.y() > 200);
    int xLabels = 0;
    int yLabels = 0;
    QSvgGenerator generator;
    const QFontMetricsF metrics(QFont(), &generator);
    for (const SvgText &t : after.texts) {
        bool number = false;
        // Texts that are not plain numbers, such as IDs, titles and counts with a percentage, fail
        // to convert and are skipped.
        const double value = t.text.toDouble(&number);
        if (!number || t.fontSize == QLatin1String("30"))
            continue;
        // Labels of the horizontal axis are told by their baseline, 12 below the crossing. The
        // label's own value then gives the x it must have.
        if (t.y == int(crossing.y() + 12)) {
            QCOMPARE(t.x, int(ResultGraph::pixelOf(view, 700, 400, value, 0).x() + 2));
            ++xLabels;
        } else if (std::abs(t.x + metrics.horizontalAdvance(t.text) - crossing.x()) <= 3) {
            QCOMPARE(t.y, int(ResultGraph::pixelOf(view, 700, 400, 0, value).y() + 10));
            ++yLabels;
        }
    }
    QVERIFY2(xLabels >= 3 && yLabels >= 2, qPrintable(describeTexts(after)));
    // The full view's labels at the extremes of the data are gone.
    for (const SvgText &t : before.texts)
        if (t.text.toDouble() != 0 && t.fontSize != QLatin1String("30") && t.text.contains(QLatin1Char('.')))
            QVERIFY2(after.textsNamed(t.text).isEmpty(), qPrintable(t.text));

    graph.resetView();
    QCOMPARE(graph.view(), graph.fullView());
    QVERIFY(!graph.resetViewAction()->isEnabled());
    // Comparing one description of all texts shows that the reset brings back every label at its
    // old place.
    QCOMPARE(describeTexts(draw(graph, 700, 400)), describeTexts(before));
}

// One press zooms by 1.25, so two give 1.25 * 1.25 = 1.5625. The arrow rows zoom in first, which
// makes the view smaller than the full one and gives it room to move.
void TestResultSubWindow::keyboard_data()
{
    QTest::addColumn<QList<int>>("keys");
    // Expected view against the full one: the half-range's magnification, and the sign of the
    // move of the view's centre on each axis.
    QTest::addColumn<double>("magnification");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("up");

    QTest::newRow("+ zooms in") << QList<int>{Qt::Key_Plus} << 1.25 << 0 << 0;
    QTest::newRow("= zooms in as well") << QList<int>{Qt::Key_Equal, Qt::Key_Equal} << 1.5625 << 0 << 0;
    QTest::newRow("- after + gives the full view") << QList<int>{Qt::Key_Plus, Qt::Key_Minus} << 1.0 << 0 << 0;
    // The full view is the widest there is, so zooming out from it must change nothing.
    QTest::newRow("- never goes past the full view") << QList<int>{Qt::Key_Minus} << 1.0 << 0 << 0;
    QTest::newRow("right arrow") << QList<int>{Qt::Key_Plus, Qt::Key_Right} << 1.25 << 1 << 0;
    QTest::newRow("left arrow") << QList<int>{Qt::Key_Plus, Qt::Key_Left} << 1.25 << -1 << 0;
    // Up counts as positive, since the view's centre is held in values, which grow upwards, and
    // not in pixels.
    QTest::newRow("up arrow") << QList<int>{Qt::Key_Plus, Qt::Key_Up} << 1.25 << 0 << 1;
    QTest::newRow("down arrow") << QList<int>{Qt::Key_Plus, Qt::Key_Down} << 1.25 << 0 << -1;
    QTest::newRow("0 resets") << QList<int>{Qt::Key_Plus, Qt::Key_Plus, Qt::Key_Right, Qt::Key_0} << 1.0 << 0 << 0;
}

// Sends the keys to a widget that is never shown and compares the resulting view with the full
// one.
void TestResultSubWindow::keyboard()
{
    QFETCH(QList<int>, keys);
    QFETCH(double, magnification);
    QFETCH(int, right);
    QFETCH(int, up);

    ResultSubWindow graph(population(40), 0, 0, 0, 0);
    graph.resize(700, 400);
    // With this policy the widget takes the focus by tab, click or wheel, and without focus no key
    // would reach it in use.
    QCOMPARE(graph.focusPolicy(), Qt::WheelFocus);
    for (int key : keys)
        QTest::keyClick(&graph, Qt::Key(key));
    const ResultGraph::PlaneView full = graph.fullView();
    const ResultGraph::PlaneView view = graph.view();
    // Magnification is the full view's range over the current one's, so a range shrunk to 0.8
    // gives 1.25.
    QVERIFY(std::fabs(full.x.halvedHalfRange / view.x.halvedHalfRange - magnification) < 1e-12);
    // Differences up to 1e-12 count as no move, so rounding in the zoom steps is not mistaken for
    // panning.
    auto sign = [](double d) { return d > 1e-12 ? 1 : d < -1e-12 ? -1 : 0; };
    QCOMPARE(sign(view.x.centre - full.x.centre), right);
    QCOMPARE(sign(view.y.centre - full.y.centre), up);
    // Where the full view is expected it has to be equal, not just close: zooming in and out again
    // may leave no rounding behind, or the reset action would still see a changed view.
    if (magnification == 1.0 && right == 0 && up == 0)
        QCOMPARE(view, full);
}

namespace {

// Sends a mouse event at pos of widget.
void sendMouse(QWidget *widget, QEvent::Type type, const QPointF &pos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    // button is the one that changed and buttons are those held afterwards. So a move passes
    // NoButton as the first, and a release passes none held.
    QMouseEvent event(type, pos, QPointF(widget->mapToGlobal(pos.toPoint())), button, buttons,
                      Qt::NoModifier);
    // Delivered at once and not queued, so the caller can look at the view on the next line.
    QApplication::sendEvent(widget, &event);
}

} // namespace

// Builds up step by step: the wheel zooms in, the drag starts from that zoomed view, and the
// double click has to undo both.
void TestResultSubWindow::mouse()
{
    ResultSubWindow graph(population(40), 0, 0, 0, 0);
    graph.resize(700, 400);
    const ResultGraph::PlaneView full = graph.fullView();

    // The wheel zooms about the cursor: the value under it stays there.
    const QPointF cursor(180, 300);
    // The value under the cursor is noted before zooming. Afterwards it is turned back into a
    // pixel, which must still be the cursor's.
    const QPointF under = ResultGraph::valueAt(graph.view(), 700, 400, cursor);
    // An angle of 240 is two ordinary wheel notches of 120, so the zoom is 1.25 * 1.25 = 1.5625.
    QWheelEvent wheel(cursor, QPointF(graph.mapToGlobal(cursor.toPoint())), QPoint(), QPoint(0, 240),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&graph, &wheel);
    QVERIFY(std::fabs(full.x.halvedHalfRange / graph.view().x.halvedHalfRange - 1.5625) < 1e-12);
    const QPointF still = ResultGraph::pixelOf(graph.view(), 700, 400, under.x(), under.y());
    QVERIFY(std::hypot(still.x() - cursor.x(), still.y() - cursor.y()) < 1e-6);

    // Dragging carries the picture with the mouse.
    const QPointF grabbed(300, 200);
    // The value grabbed at (300, 200) must end up under the release point (360, 170), however many
    // moves lie between.
    const QPointF held = ResultGraph::valueAt(graph.view(), 700, 400, grabbed);
    sendMouse(&graph, QEvent::MouseButtonPress, grabbed, Qt::LeftButton, Qt::LeftButton);
    for (const QPointF &to : {QPointF(320, 190), QPointF(360, 170)})
        sendMouse(&graph, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    sendMouse(&graph, QEvent::MouseButtonRelease, QPointF(360, 170), Qt::LeftButton, Qt::NoButton);
    const QPointF moved = ResultGraph::pixelOf(graph.view(), 700, 400, held.x(), held.y());
    QVERIFY(std::hypot(moved.x() - 360, moved.y() - 170) < 1e-6);
    // Moving without a button held moves nothing.
    const ResultGraph::PlaneView dropped = graph.view();
    // Comes after the release, so it also shows that the drag has ended.
    sendMouse(&graph, QEvent::MouseMove, QPointF(10, 10), Qt::NoButton, Qt::NoButton);
    QCOMPARE(graph.view(), dropped);

    // A double click returns to the full extent, as does the context menu's entry.
    sendMouse(&graph, QEvent::MouseButtonDblClick, QPointF(100, 100), Qt::LeftButton, Qt::LeftButton);
    // Returning to the full view also clears the effect of the wheel and the drag, so the next
    // check starts from a known state.
    QCOMPARE(graph.view(), full);
    graph.zoomAt(QPointF(100, 100), 2);
    QVERIFY(graph.view() != full);
    graph.resetViewAction()->trigger();
    QCOMPARE(graph.view(), full);

    // A graph with nobody to place has no view to change.
    ResultSubWindow empty({patient("A", kNaN, 1)}, 0, 0, 1, 1);
    empty.resize(700, 400);
    // Whatever view such a graph reports, wheel and key must leave it as it is.
    const ResultGraph::PlaneView none = empty.view();
    QApplication::sendEvent(&empty, &wheel);
    QTest::keyClick(&empty, Qt::Key_Plus);
    QCOMPARE(empty.view(), none);
}

// Finds the patient under the cursor by index, or -1 when none is near enough, and checks the
// tooltip made from it.
void TestResultSubWindow::hover()
{
    QVector<PatientScores> scores{patient("P1", 1, 4), patient("<b>P2</b> & co", 3, 5),
                                  patient("P3", 2.5, 4.75)};
    ResultSubWindow graph(scores, 0, 0, 4.5, 2);
    graph.resize(700, 400);
    // P1 at (30, 360), P2 at (670, 40), P3 at (510, 120).
    QCOMPARE(graph.patientNear(QPointF(30, 360)), 0);
    // About 4.2 pixels from P2's dot; the next line is 5 from P3's. Both still hit, while 10
    // pixels off, at (520, 120), does not.
    QCOMPARE(graph.patientNear(QPointF(673, 43)), 1);
    QCOMPARE(graph.patientNear(QPointF(507, 116)), 2);
    QCOMPARE(graph.patientNear(QPointF(520, 120)), -1);
    QCOMPARE(graph.patientNear(QPointF(350, 200)), -1);

    const QString tip = graph.patientToolTip(1);
    // The ID contains markup. It has to be escaped, or the tooltip would show it as bold text and
    // not as written.
    QVERIFY2(tip.contains(QLatin1String("&lt;b&gt;P2&lt;/b&gt; &amp; co")), qPrintable(tip));
    QVERIFY(tip.contains(QLatin1String("Convergence: 3")));
    QVERIFY(tip.contains(QLatin1String("Variability: 5")));
    QVERIFY(!tip.contains(QLatin1String("<b>")));

    graph.show();
    // A tooltip is shown only for a visible widget, so the test waits for the window before
    // sending the help event.
    QVERIFY(QTest::qWaitForWindowExposed(&graph));
    QHelpEvent help(QEvent::ToolTip, QPoint(510, 121), graph.mapToGlobal(QPoint(510, 121)));
    QApplication::sendEvent(&graph, &help);
    QVERIFY(QToolTip::text().contains(QLatin1String("P3")));
    // After zooming, the nearest point is found where it is drawn now.
    graph.zoomAt(QPointF(350, 200), 2);
    // Doubling about the middle takes P3 from (510, 120) to (670, 40), so its old place must no
    // longer find anyone.
    const QPointF p3 = ResultGraph::pixelOf(graph.view(), 700, 400, 2.5, 4.75);
    QCOMPARE(graph.patientNear(p3), 2);
    QCOMPARE(graph.patientNear(QPointF(510, 120)), -1);
    // The tooltip is global to the application and would otherwise stay up into the next test.
    QToolTip::hideText();
}

// The outlier at (10, 10) sets the scale at 32 pixels per unit across and 16 up, which keeps
// everyone else within 160 by 80 pixels of the middle and leaves its surroundings empty.
void TestResultSubWindow::densePointsOnScreen()
{
    ResultSubWindow graph(population(2000, true), 0, 0, 0, 0);
    graph.resize(700, 400);
    const QImage image = graph.grab().toImage();
    const qreal ratio = graph.devicePixelRatioF();
    // The lone outlier at (670, 40) is a grey dot, not a black one; its surroundings are empty.
    const QColor dot = image.pixelColor(QPoint(670, 40) * ratio);
    // 20 pixels from the dot on both axes, so it shows the plain background to compare with.
    const QColor ground = image.pixelColor(QPoint(690, 60) * ratio);
    QVERIFY2(dot.lightness() < ground.lightness() - 40, qPrintable(dot.name()));
    // Black, as in small populations, would fail here: one patient alone must stay a mid grey,
    // leaving darker shades for places where many lie.
    QVERIFY2(dot.lightness() > 60, qPrintable(dot.name()));
    // Where many lie, the plane is darker than at one dot.
    int darkest = 255;
    for (int y = 150; y < 250; ++y)
        for (int x = 300; x < 400; ++x)
            darkest = std::min(darkest, image.pixelColor(QPoint(x, y) * ratio).lightness());
    QVERIFY2(darkest < dot.lightness(), qPrintable(QString::number(darkest)));
}

// Data whose ranges are zero, at the very end of the doubles or near their smallest, where
// repeated zooming could run into infinity or down to 0.
void TestResultSubWindow::zoomOnDegenerateData_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::newRow("single patient on its own centre") << Setup{{patient("A", 3, 4)}, 0, 0, 4, 3};
    QTest::newRow("extremes at both ends of the doubles")
        << Setup{{patient("A", -kMax, -kMax), patient("B", kMax, kMax)}, 0, 0, 0, 0};
    QTest::newRow("range wider than the largest double")
        << Setup{{patient("A", -kMax, -kMax), patient("B", kMax, kMax)}, 0, 0, kMax, -kMax};
    // Ranges near 1e-300 leave little room below: many steps of zooming in could shrink them to 0,
    // and the scale would then be a division by zero.
    QTest::newRow("tiny values") << Setup{{patient("A", 1e-300, 2e-300), patient("B", 3e-300, 1e-300)},
                                          0, 0, 1.5e-300, 2e-300};
}

void TestResultSubWindow::zoomOnDegenerateData()
{
    QFETCH(Setup, setup);
    ResultSubWindow graph(setup.scores, setup.yMethod, setup.xMethod, setup.yCenter, setup.xCenter);
    graph.resize(700, 400);
    // Zoomed deep at a corner and dragged far past the data, the drawing stays finite.
    for (int i = 0; i < 80; ++i)
        graph.zoomAt(QPointF(690, 5), 1.25);
    // Moves far larger than the widget, in opposite directions, so that both sides of each axis
    // are tried.
    graph.panBy(QPointF(1e6, -1e6));
    graph.panBy(QPointF(-3e7, 2e7));
    // The range must stay above 0 as well as finite, since positions are found by dividing by it.
    for (const ResultGraph::AxisView &axis : {graph.view().x, graph.view().y})
        QVERIFY(std::isfinite(axis.centre) && axis.halvedHalfRange > 0 && std::isfinite(axis.halvedHalfRange));
    const SvgDrawing drawing = draw(graph, 700, 400);
    QVERIFY2(drawing.wellFormed, qPrintable(drawing.parseError));
    QVERIFY2(drawing.nonFiniteCoordinates().isEmpty(),
             qPrintable(drawing.nonFiniteCoordinates().join(QLatin1String("; "))));
    for (const SvgText &text : drawing.texts)
        QVERIFY2(!text.text.contains(QLatin1String("nan")) && !text.text.contains(QLatin1String("inf")),
                 qPrintable(text.text));
    // Goes through the widget's own painting too, which the SVG drawing above does not.
    QVERIFY(!graph.grab().isNull());
    graph.resetView();
    // However far the view was taken, the reset must give exactly the full view, without rounding
    // left over.
    QCOMPARE(graph.view(), graph.fullView());
}

// Widgets, fonts and tooltips need a QApplication, so the version without a GUI would not do here.
QTEST_MAIN(TestResultSubWindow)
#include "tst_resultsubwindow.moc"
