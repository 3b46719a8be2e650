/*
 * Checks the colours of a density picture in two stages. ColourScale is tested first: how a count
 * becomes a position from 0 to 1, how a position becomes a colour, and which counts the legend
 * names. DensityImage is then tested as a whole: points are added, the coverage is summed per
 * pixel, and toImage() colours each pixel by its count relative to the largest one. A single pixel
 * is probed for its sum, colour and alpha.
 */
#include "colourscale.h"
#include "densityimage.h"

#include <QtTest>

#include <cmath>
#include <limits>

Q_DECLARE_METATYPE(QVector<QPointF>)

class TestDensityImage : public QObject
{
    Q_OBJECT
private slots:
    void colours_data();
    void colours();
    void lightnessRisesAlongTheScale();
    void position_data();
    void position();
    void legendCounts_data();
    void legendCounts();
    void density_data();
    void density();
};

void TestDensityImage::colours_data()
{
    QTest::addColumn<double>("t");
    QTest::addColumn<QString>("colour");
    QTest::newRow("one patient: dark violet") << 0.0 << "#440154";
    QTest::newRow("the middle: teal") << 0.5 << "#21908c";
    QTest::newRow("the most: yellow") << 1.0 << "#fde725";
    // A colour of its own between the entries shows that the scale blends and does not jump from
    // one anchor to the next.
    QTest::newRow("between two anchors") << 1.0 / 16 << "#461768";
    QTest::newRow("below the scale") << -3.0 << "#440154";
    QTest::newRow("above the scale") << 7.0 << "#fde725";
    // NaN passes neither a "below 0" nor an "above 1" test, so it needs its own handling to end at
    // the bottom of the scale.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "#440154";
}

void TestDensityImage::colours()
{
    QFETCH(double, t);
    QFETCH(QString, colour);
    QCOMPARE(ColourScale::colourAt(t).name(), colour);
}

void TestDensityImage::lightnessRisesAlongTheScale()
{
    // What makes the scale readable in grey print and to colour-blind readers: more is lighter
    // (but for the rounding of a channel between two entries).
    const std::array<QRgb, 256> &table = ColourScale::table();
    QCOMPARE(QColor(table.front()).name(), QStringLiteral("#440154"));
    QCOMPARE(QColor(table.back()).name(), QStringLiteral("#fde725"));
    double last = -1;
    for (QRgb rgb : table) {
        QCOMPARE(qAlpha(rgb), 255);
        const double luma = 0.299 * qRed(rgb) + 0.587 * qGreen(rgb) + 0.114 * qBlue(rgb);
        // Rounding can shift each channel by up to 1 between neighbours. The three weights add up
        // to 1, so lightness may drop by at most 1.0 from one entry to the next.
        QVERIFY2(luma >= last - 1.0, qPrintable(QColor(rgb).name()));
        last = luma;
    }
}

void TestDensityImage::position_data()
{
    QTest::addColumn<double>("count");
    QTest::addColumn<double>("largest");
    QTest::addColumn<double>("position");
    QTest::newRow("one patient") << 1.0 << 100.0 << 0.0;
    QTest::newRow("the most") << 100.0 << 100.0 << 1.0;
    // log 10 / log 100 = 0.5; a linear scale would put ten of a hundred near the bottom.
    QTest::newRow("logarithmic: ten of a hundred halfway") << 10.0 << 100.0 << 0.5;
    QTest::newRow("part of a dot counts as one") << 0.25 << 100.0 << 0.0;
    QTest::newRow("more than the most") << 1000.0 << 100.0 << 1.0;
    // log 1 is 0, so the quotient would be 0 / 0; the result has to be 0, not NaN.
    QTest::newRow("everybody alone") << 1.0 << 1.0 << 0.0;
    QTest::newRow("no largest") << 5.0 << 0.0 << 0.0;
    QTest::newRow("count not a number") << std::numeric_limits<double>::quiet_NaN() << 10.0 << 0.0;
}

void TestDensityImage::position()
{
    QFETCH(double, count);
    QFETCH(double, largest);
    QFETCH(double, position);
    QVERIFY(std::fabs(ColourScale::position(count, largest) - position) < 1e-12);
}

void TestDensityImage::legendCounts_data()
{
    QTest::addColumn<double>("largest");
    QTest::addColumn<QVector<double>>("counts");
    QTest::newRow("everybody alone") << 1.0 << QVector<double>{1};
    QTest::newRow("five at most") << 5.0 << QVector<double>{1, 5};
    QTest::newRow("a hundred") << 100.0 << QVector<double>{1, 10, 100};
    // Powers of ten run up to the largest count, which is itself named last. A power too close to
    // it is dropped: 10 beside 12, but not 100 beside 250.
    QTest::newRow("ten is too near twelve") << 12.0 << QVector<double>{1, 12};
    QTest::newRow("250") << 250.0 << QVector<double>{1, 10, 100, 250};
    QTest::newRow("nothing drawn") << 0.0 << QVector<double>{1};
    // An infinite largest count has no usable last entry, so only the 1 remains.
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << QVector<double>{1};
}

void TestDensityImage::legendCounts()
{
    QFETCH(double, largest);
    QFETCH(QVector<double>, counts);
    QCOMPARE(ColourScale::legendCounts(largest), counts);
}

void TestDensityImage::density_data()
{
    QTest::addColumn<QVector<QPointF>>("points");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QPoint>("probe");
    QTest::addColumn<int>("sum");
    QTest::addColumn<double>("largest");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<int>("alpha");

    const QPointF middle(50.5, 30.5);
    // A fully covered pixel adds 16 to the sum for each dot, so 16 is one patient and the 160 of
    // the next row is ten.
    QTest::newRow("one dot: the colour of one patient at its centre")
        << QVector<QPointF>{middle} << 1.0 << QPoint(50, 30) << 16 << 1.0 << "#440154" << 255;
    QTest::newRow("ten on one spot: the top of the scale")
        << QVector<QPointF>(10, middle) << 1.0 << QPoint(50, 30) << 160 << 10.0 << "#fde725" << 255;
    QVector<QPointF> mixed(10, middle);
    mixed << QPointF(10.5, 10.5);
    // The largest count comes from the whole image, not from the probed pixel: one of ten is
    // position 0, the darkest colour.
    QTest::newRow("a lone dot beside ten: the bottom of the scale")
        << mixed << 1.0 << QPoint(10, 10) << 16 << 10.0 << "#440154" << 255;
    QTest::newRow("beside a dot: transparent")
        << QVector<QPointF>{middle} << 1.0 << QPoint(56, 30) << 0 << 1.0 << QString() << 0;
    // 9 of 16 parts are covered, so alpha is 9 × 255 / 16 = 143. The colour stays that of one
    // patient; only the opacity falls.
    QTest::newRow("a dot's edge covers part of a pixel")
        << QVector<QPointF>{QPointF(50, 30)} << 1.0 << QPoint(51, 31) << 9 << 1.0 << "#440154" << 143;
    // Points are given unscaled: (50.5, 30.5) lands at (151.5, 91.5), and the pixel 3.5 to the
    // right of it is still fully covered.
    QTest::newRow("three times the resolution: the dot three times as wide")
        << QVector<QPointF>{middle} << 3.0 << QPoint(155, 91) << 16 << 1.0 << "#440154" << 255;
    // Points off the image must not raise the largest count either, or the rest would be coloured
    // too low on the scale.
    QTest::newRow("outside the image: nothing")
        << QVector<QPointF>{QPointF(-50, 30), QPointF(500, 30)} << 1.0 << QPoint(0, 30) << 0 << 0.0 << QString() << 0;
    QTest::newRow("half outside: the part inside")
        << QVector<QPointF>{QPointF(0.5, 30.5)} << 1.0 << QPoint(0, 30) << 16 << 1.0 << "#440154" << 255;
    QTest::newRow("a point without a place: nothing")
        << QVector<QPointF>{QPointF(std::numeric_limits<double>::quiet_NaN(), 3)} << 1.0 << QPoint(0, 3) << 0 << 0.0
        << QString() << 0;
}

void TestDensityImage::density()
{
    QFETCH(QVector<QPointF>, points);
    QFETCH(double, scale);
    QFETCH(QPoint, probe);
    QFETCH(int, sum);
    QFETCH(double, largest);
    QFETCH(QString, colour);
    QFETCH(int, alpha);

    DensityImage density(int(100 * scale), int(60 * scale), scale, scale, 1.5);
    for (const QPointF &point : points)
        density.add(point);
    QCOMPARE(int(density.sum(probe.x(), probe.y())), sum);
    QCOMPARE(density.largestCount(), largest);
    const QImage image = density.toImage();
    QCOMPARE(image.size(), QSize(int(100 * scale), int(60 * scale)));
    const QRgb pixel = image.pixel(probe);
    QCOMPARE(qAlpha(pixel), alpha);
    // A transparent pixel has no colour to compare, so those rows leave it empty.
    if (alpha > 0) {
        // Premultiplied: the colour itself is the pixel over its alpha.
        const QColor shown = QColor::fromRgba(QImage(image).convertToFormat(QImage::Format_ARGB32).pixel(probe));
        // The tolerance is for rounding: at alpha 143 a stored channel is off by up to 0.5, which
        // grows to about 0.9 when it is divided by the alpha again.
        QVERIFY2(std::abs(shown.red() - QColor(colour).red()) <= 2 && std::abs(shown.green() - QColor(colour).green()) <= 2
                     && std::abs(shown.blue() - QColor(colour).blue()) <= 2,
                 qPrintable(shown.name()));
    }
}

// QImage and QColor work without a GUI application, so none is started.
QTEST_GUILESS_MAIN(TestDensityImage)
#include "tst_densityimage.moc"
