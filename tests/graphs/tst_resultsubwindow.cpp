#include "resultsubwindow.h"
#include "svgdrawing.h"

#include <QtTest>

#include <limits>

Q_DECLARE_METATYPE(QVector<PatientScores>)

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMax = std::numeric_limits<double>::max();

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

struct Setup
{
    QVector<PatientScores> scores;
    double yMethod = 0;
    double xMethod = 0;
    double yCenter = 0;
    double xCenter = 0;
};

SvgDrawing draw(ResultSubWindow &graph, double width, double height)
{
    return paintSvg([&](QPainter *painter) { graph.drawGraph(painter, width, height); },
                    QSize(int(width), int(height)));
}

const QString noPatientNote = QStringLiteral("Nothing to place: no patient has a value for both methods");
const QString noCentreNote = QStringLiteral("Nothing to place: the population has no centre for these methods");

} // namespace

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
};

void TestResultSubWindow::texts_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    // "text@x,y" for texts at a fixed place; "text@*,y" for texts placed by their own width,
    // which end left of the vertical axis.
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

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
    QTest::newRow("nearer extreme ticks lie closer to the crossing")
        << Setup{{patient("P1", 1, 4), patient("P2", 6, 5)}, 0, 0, 4.5, 2} << 700.0 << 400.0
        << QStringList{"1@272,212", "1.5@312,212", "6@672,212", "4@512,212"} << QStringList{};
    QTest::newRow("six significant digits")
        << Setup{{patient("P1", 57.123456, 1), patient("P2", 2500000, 2)}, 0, 0, 1.5, 1e6}
        << 700.0 << 400.0
        << QStringList{"57.1235@138,212", "2.5e+06@672,212", "500029@*,212", "1.75e+06@*,212",
                       "1e+06@352,210"}
        << QStringList{"57.123456", "2500000"};
    QTest::newRow("methods 2 and 1")
        << Setup{{patient("P1", {{9, 9, 1}}, {{9, 2, 9}}), patient("P2", {{9, 9, 3}}, {{9, 4, 9}})},
                 1, 2, 3, 2}
        << 700.0 << 400.0
        << QStringList{"P1@34,364", "P2@674,44", "1@32,212", "3@672,212", "2@352,210",
                       "Convergence: C*e^(k*x)@5,398",
                       "Variability: Difference standard deviation offset@5,385"}
        << QStringList{"9"};
    QTest::newRow("linear least squares and interquartile range")
        << Setup{pair, 2, 1, 4.5, 2} << 700.0 << 400.0
        << QStringList{"Convergence: Linear least squares fitting@5,398",
                       "Variability: Interquartile range@5,385"}
        << QStringList{};
    QTest::newRow("method number out of range names no method")
        << Setup{pair, 0, 3, 4.5, 2} << 700.0 << 400.0
        << QStringList{"Convergence: @5,398", "Variability: Standard deviation@5,385",
                       noPatientNote + QStringLiteral("@*,170"), "B/W@175,100"}
        << QStringList{"P1", "P2"};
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
    QTest::newRow("larger values to the right and higher up")
        << Setup{{patient("P1", 2.5, 4.75), patient("P2", 1, 4)}, 0, 0, 4.5, 2}
        << QStringList{"510,120", "30,360"};
    QTest::newRow("patients without a number are left out")
        << Setup{{patient("P1", 1, 4), patient("PN", kNaN, 4), patient("P2", 3, 5),
                  patient("PI", 2, kInf), patient("PM", -kInf, 4.2)},
                 0, 0, 4.5, 2}
        << QStringList{"30,360", "670,40"};
    QTest::newRow("single patient on its own centre")
        << Setup{{patient("P1", 5, 7)}, 0, 0, 7, 5} << QStringList{"350,200"};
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
    QCOMPARE(drawn, circles);
}

void TestResultSubWindow::degenerateData_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("note");
    QTest::addColumn<int>("circles");

    QTest::newRow("no patients") << Setup{{}, 0, 0, 1, 1} << noPatientNote << 0;
    QTest::newRow("every patient without a number")
        << Setup{{patient("A", kNaN, 1), patient("B", 1, kNaN)}, 0, 0, 1, 1} << noPatientNote
        << 0;
    QTest::newRow("centre without a number")
        << Setup{{patient("A", 1, 1), patient("B", 2, 2)}, 0, 0, 1.5, kNaN} << noCentreNote << 0;
    QTest::newRow("infinite centre")
        << Setup{{patient("A", 1, 1), patient("B", 2, 2)}, 0, 0, kInf, 1.5} << noCentreNote << 0;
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
    bool axes = false;
    for (const SvgShape &path : drawing.shapesOf(QStringLiteral("path")))
        axes = axes || path.attribute("d").startsWith(QLatin1String("M10,200 L690,200 M350,10 L350,390"));
    QVERIFY(axes);
    QCOMPARE(drawing.shapesOf(QStringLiteral("circle")).size(), circles);
    QCOMPARE(drawing.textsNamed(noPatientNote).size(), note == noPatientNote ? 1 : 0);
    QCOMPARE(drawing.textsNamed(noCentreNote).size(), note == noCentreNote ? 1 : 0);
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
        QVERIFY(qAbs(found.first().fillOpacity.toDouble() - 100.0 / 255) < 1e-5);
    }
    // Everything after the labels is drawn with the painter's own pen and font again.
    const SvgText id = drawing.textsNamed(QStringLiteral("P1")).first();
    QCOMPARE(id.fill, QStringLiteral("#000000"));
    QVERIFY(id.fontFamily != QLatin1String("Arial") || id.fontSize != QLatin1String("30"));
}

void TestResultSubWindow::paintsOnScreen()
{
    ResultSubWindow graph({patient("P1", 1, 4), patient("P2", 3, 5)}, 0, 0, 4.5, 2);
    QVERIFY(graph.minimumSize().isNull());
    QVERIFY(graph.windowTitle().isEmpty());
    graph.resize(700, 400);
    const QImage first = graph.grab().toImage();
    const qreal ratio = graph.devicePixelRatioF();
    // The vertical axis runs down the middle of the widget; P2's dot sits at (670, 40).
    const int axis = std::min(first.pixelColor(QPoint(349, 300) * ratio).lightness(),
                              first.pixelColor(QPoint(350, 300) * ratio).lightness());
    QVERIFY2(axis < 160, qPrintable(QString::number(axis)));
    QCOMPARE(first.pixelColor(QPoint(670, 40) * ratio), QColor(Qt::black));
    QCOMPARE(graph.grab().toImage(), first);
}

QTEST_MAIN(TestResultSubWindow)
#include "tst_resultsubwindow.moc"
