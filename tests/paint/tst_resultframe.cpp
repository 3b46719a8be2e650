/*
 * Lays out the texts around the result graph and checks their boxes by plain geometry, without
 * painting anything. Chosen cohorts name the texts that must or must not appear, while 300 random
 * frames vary the data, centre, size and zoom and look only at where the boxes lie. Both tests
 * take the same path: scores and a centre make the graph data, its full view may be zoomed, and
 * the layout measures texts with real font metrics.
 */
#include "resultframe.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QtTest>

Q_DECLARE_METATYPE(QVector<PatientScores>)

namespace {

// All three methods get the same value, so the choice of method 0 in the tests has no effect on
// the outcome.
PatientScores patient(double convergence, double variability)
{
    PatientScores scores;
    scores.id = QStringLiteral("P");
    scores.convergence = {{convergence, convergence, convergence}};
    scores.variability = {{variability, variability, variability}};
    return scores;
}

QFont frameFont()
{
    // A size in pixels, unlike one in points, does not scale with the resolution of the screen, so
    // the texts keep their measure against the fixed drawing sizes.
    QFont font;
    font.setPixelSize(12);
    return font;
}

} // namespace

// The frame of the result graph: its texts keep clear of each other and of the axes, stay inside
// the drawing, and the more important ones win.
class TestResultFrame : public QObject
{
    Q_OBJECT
private slots:
    void texts_data();
    void texts();
    void randomFrames();
};

void TestResultFrame::texts_data()
{
    QTest::addColumn<QVector<PatientScores>>("scores");
    QTest::addColumn<double>("xCentre");
    QTest::addColumn<double>("yCentre");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    // The half ticks are the midpoints between the centre and an extreme: -4 and 0 give -2, and 5
    // and 9 give 7. With this much space all of them must survive.
    QTest::newRow("the extremes and the halves apart")
        << QVector<PatientScores>{patient(-4, 1), patient(4, 9)} << 0.0 << 5.0 << 1.0
        << QStringList{"Convergence", "Variability", "0", "5", "-4", "4", "-2", "2", "1", "9", "3", "7"}
        << QStringList{};
    // The centre's value and a half tick right beside it read as one ("-0|2"): the half tick
    // gives way, and so does the near extreme, to the centre's value.
    QTest::newRow("a half tick on the centre's value")
        << QVector<PatientScores>{patient(-17, 1), patient(0.3, 9)} << -0.2 << 5.0 << 1.0
        << QStringList{"-0.2", "-17", "-8.6"} << QStringList{"0.05"};
    // Values are expected with six significant digits, so 57.123456 becomes 57.1235 and 2500000
    // becomes 2.5e+06. That the long label stays inside is checked in texts(), as for every other
    // box.
    QTest::newRow("the right extreme's long label stays inside")
        << QVector<PatientScores>{patient(57.123456, 1), patient(2500000, 2)} << 1e6 << 1.5 << 1.0
        << QStringList{"2.5e+06", "57.1235", "1e+06"} << QStringList{};
    // Zoomed about the middle, the view leaves the extremes behind, so their exact values must go.
    // Just the axis names are required, as the round numbers depend on the view.
    QTest::newRow("a zoomed view: round numbers")
        << QVector<PatientScores>{patient(-4, 1), patient(4, 9)} << 0.0 << 5.0 << 3.0
        << QStringList{"Convergence", "Variability"} << QStringList{"-4", "9"};
    // The message stands in place of the axis values: even the centre's own 0 must not be written.
    QTest::newRow("nobody to place: the frame says so")
        << QVector<PatientScores>{} << 0.0 << 0.0 << 1.0
        << QStringList{"Nothing to place: no patient has a value for both methods"} << QStringList{"0"};
}

void TestResultFrame::texts()
{
    QFETCH(QVector<PatientScores>, scores);
    QFETCH(double, xCentre);
    QFETCH(double, yCentre);
    QFETCH(double, zoom);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);

    const double width = 700;
    const double height = 400;
    // The vertical centre is passed before the horizontal one. Swapped, both would still compile,
    // being plain doubles.
    const ResultGraphData data(scores, 0, 0, yCentre, xCentre);
    // A zoom of 1 keeps the full view untouched and does not go through zoomedView; other factors
    // zoom about the middle of the 700 x 400 drawing.
    ResultGraph::PlaneView view = data.fullView();
    if (zoom != 1.0)
        view = ResultGraph::zoomedView(view, data.fullView(), QPointF(350, 200), width, height, zoom);
    const QFontMetricsF metrics(frameFont());
    const ResultFrame frame = layOutResultFrame(data, view, width, height, metrics);

    QStringList texts;
    for (const AxisText &text : frame.texts)
        texts << text.text;
    for (const QString &text : present)
        QVERIFY2(texts.contains(text), qPrintable(text + QLatin1String(" not in ") + texts.join(QLatin1String("; "))));
    for (const QString &text : absent)
        QVERIFY2(!texts.contains(text), qPrintable(text + QLatin1String(" in ") + texts.join(QLatin1String("; "))));
    // Each box is compared with those before it, which covers every pair once.
    for (int i = 0; i < frame.texts.size(); ++i) {
        const QRectF &box = frame.texts.at(i).box;
        QVERIFY2(QRectF(0, 0, width, height).contains(box), qPrintable(frame.texts.at(i).text));
        for (int j = 0; j < i; ++j)
            QVERIFY2(!box.intersects(frame.texts.at(j).box),
                     qPrintable(frame.texts.at(i).text + QLatin1String(" over ") + frame.texts.at(j).text));
    }
}

void TestResultFrame::randomFrames()
{
    // Whatever the data, the size and the view: no two texts of the frame overlap, none crosses
    // an axis or leaves the drawing.
    quint32 state = 99;
    // The state is captured by reference, so each call moves the sequence on. It yields fractions
    // from 0 to just under 1.
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / double(1 << 24);
    };
    const QFontMetricsF metrics(frameFont());
    for (int round = 0; round < 300; ++round) {
        // The exponent is a whole number from -3 to 4, so the values range from thousandths to
        // tens of thousands and bring labels of very different lengths. A draw of 0.5 gives
        // floor(4) - 3 = 1, a scale of 10.
        const double scale = std::pow(10.0, std::floor(next() * 8) - 3);
        QVector<PatientScores> scores;
        const int n = 1 + int(next() * 6);
        for (int i = 0; i < n; ++i)
            scores.append(patient((next() - 0.5) * scale, next() * scale));
        // The centre is drawn independently of the patients and may lie outside all their values,
        // which puts the axes off to one side.
        const double xCentre = (next() - 0.5) * scale;
        const double yCentre = next() * scale;
        const double width = 300 + next() * 1300;
        const double height = 200 + next() * 800;
        const ResultGraphData data(scores, 0, 0, yCentre, xCentre);
        ResultGraph::PlaneView view = data.fullView();
        // Rounds 1, 4, 7 and so on, a third of them, are zoomed 1 to 21 times about a random
        // pixel; the others show the full view.
        if (round % 3 == 1)
            view = ResultGraph::zoomedView(view, data.fullView(), QPointF(next() * width, next() * height),
                                           width, height, 1 + next() * 20);
        const ResultFrame frame = layOutResultFrame(data, view, width, height, metrics);
        // In a zoomed view the centre can lie far outside the drawing; the axes then stop 10
        // pixels from the edge. A centre at x = -250 puts the vertical axis at x = 10.
        const QPointF axes(std::clamp(frame.centrePixel.x(), 10.0, width - 10),
                           std::clamp(frame.centrePixel.y(), 10.0, height - 10));
        // Each axis is taken as a strip one pixel thick, since a line without thickness would be
        // an empty rectangle and intersect nothing.
        const QRectF horizontal(10, axes.y() - 0.5, width - 20, 1);
        const QRectF vertical(axes.x() - 0.5, 10, 1, height - 20);
        for (int i = 0; i < frame.texts.size(); ++i) {
            const AxisText &text = frame.texts.at(i);
            // The round is part of the message because the sequence starts from a fixed state: the
            // same round brings the same frame back.
            const QString where = QStringLiteral("round %1: %2").arg(round).arg(text.text);
            QVERIFY2(QRectF(0, 0, width, height).contains(text.box), qPrintable(where));
            QVERIFY2(!text.box.intersects(horizontal) && !text.box.intersects(vertical), qPrintable(where));
            for (int j = 0; j < i; ++j)
                QVERIFY2(!text.box.intersects(frame.texts.at(j).box), qPrintable(where + QLatin1String(" over ") + frame.texts.at(j).text));
        }
    }
}

// Font metrics need a Gui application, so the guiless main will not do here.
QTEST_MAIN(TestResultFrame)
#include "tst_resultframe.moc"
