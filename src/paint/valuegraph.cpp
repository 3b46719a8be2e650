/*
 * Draws each patient's values as a line over the measurement index, with a grid, labels and a
 * colour legend. The ValueGraphData constructor finds the largest value and the longest series,
 * and drawValueGraph runs a temporary Drawing over the data. Drawing::draw has to come before the
 * other methods, as it computes the axis positions and steps they read. It paints axes, series,
 * labels and legend in that order, so text lies over the lines.
 */
#include "valuegraph.h"

#include "palette.h"
#include "textsafety.h"
#include "valuegeometry.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QLineF>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cmath>

namespace {

// Above this many series a pixel device draws them without antialiasing, each as one batch of
// line segments: the same lines in the same order, at a small part of the cost of stroking
// every polyline with antialiased joins, which would take seconds for a few thousand patients.
constexpr int kAntialiasedSeriesLimit = 500;

// State of a single drawing run. It keeps a pointer to the painter and a reference to the data, so
// both must outlive it.
class Drawing
{
public:
    Drawing(QPainter *painter, const ValueGraphData &data, double width, double height)
        : painter(painter), data(data), width(width), height(height)
    {
    }

    void draw();

private:
    void drawAxes(quint64 bands, quint64 stride);
    void drawSeries();
    void drawLabels(quint64 bands, quint64 stride);
    void drawLegend(const QFont &measuringFont);

    QPainter *painter;
    const ValueGraphData &data;
    const double width;
    const double height;
    // Filled in by draw(): the pixel row of value 0, the right end of the horizontal lines, and
    // the pixels per index and per mmol/mol.
    double axisY = 0.0;
    double axisRight = 0.0;
    double xStep = 0.0;
    double yStep = 0.0;
};

void Drawing::draw()
{
    // Must agree with valueStep, which spreads the bands over height - 150 pixels: that puts the
    // top grid line at row 30.
    axisY = height - 120.0;
    axisRight = width - 25.0;

    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(Qt::black, 1, Qt::SolidLine));
    QFont measuringFont = painter->font();
    // Changes a copy that serves only to measure the legend; the painter's own font stays as it
    // is.
    measuringFont.setStyleHint(QFont::Serif, QFont::PreferAntialias);

    // Without values bands stays 0, and the loops for grid lines and value labels do not run.
    const bool anyValue = data.maxCount() >= 1.0;
    // Values that all lie below 1 mmol/mol still get one band, so that they have a scale.
    const quint64 bands =
        anyValue ? std::max<quint64>(ValueGraph::bandCount(data.maxValue()), 1) : 0;
    const quint64 stride = ValueGraph::gridStride(bands, height);
    yStep = ValueGraph::valueStep(height, bands);
    xStep = ValueGraph::indexStep(width, data.maxCount());

    drawAxes(bands, stride);
    drawSeries();

    // The pen still has the colour of the last series drawn.
    painter->setPen(QPen(Qt::black, 1));
    drawLabels(bands, stride);
    drawLegend(measuringFont);
}

void Drawing::drawSeries()
{
    const QVector<PatientRecord> &records = data.records();
    // Colour names are parsed once here instead of once per series. The series loop indexes the
    // array by k % colours, so it relies on a palette of 1 to 64 entries.
    QColor palette[64];
    const int colours = graphPalette().size();
    for (int c = 0; c < colours && c < 64; ++c)
        palette[c] = QColor(graphPalette().at(c));

    const QPaintEngine *engine = painter->paintEngine();
    // Only the raster engine gets separate segments; on other engines each series stays one path,
    // however many there are.
    const bool batched = records.size() > kAntialiasedSeriesLimit && engine
        && engine->type() == QPaintEngine::Raster;
    // Remembered so that the hint can be put back after the loop, before labels and legend are
    // drawn.
    const bool antialiased = painter->testRenderHint(QPainter::Antialiasing);
    if (batched)
        painter->setRenderHint(QPainter::Antialiasing, false);

    const QBrush brush = painter->brush();
    QVector<QPointF> seriesPoints;
    QVector<QLineF> segments;
    for (int k = 0; k < records.size(); ++k) {
        const QVector<double> &values = records.at(k).values;
        seriesPoints.clear();
        // j counts skipped values too, so the points after a gap keep their own index on the axis.
        for (int j = 0; j < values.size(); ++j) {
            // A value without a number has no place on the axis; the line passes over it.
            if (std::isfinite(values.at(j)))
                seriesPoints.append(ValueGraph::seriesPoint(j, values.at(j), xStep, yStep, axisY));
        }
        if (batched && seriesPoints.isEmpty())
            continue;
        const QColor &colour = palette[k % colours];
        painter->setPen(QPen(colour, 2));
        if (batched) {
            segments.clear();
            // Starts at the second point, so a single measurement yields no segment and is left to
            // the dot below.
            for (int j = 1; j < seriesPoints.size(); ++j)
                segments.append(QLineF(seriesPoints.at(j - 1), seriesPoints.at(j)));
            painter->drawLines(segments);
        } else {
            QPainterPath path;
            for (int j = 0; j < seriesPoints.size(); ++j) {
                if (j == 0)
                    path.moveTo(seriesPoints.at(j));
                else
                    path.lineTo(seriesPoints.at(j));
            }
            painter->drawPath(path);
        }
        // A lone measurement makes a line of no length, which nobody would see.
        if (seriesPoints.size() == 1) {
            painter->setBrush(colour);
            painter->drawEllipse(seriesPoints.first(), 2.0, 2.0);
            // drawPath fills with the current brush, so a colour left here would fill the outline
            // of the next series.
            painter->setBrush(brush);
        }
    }
    painter->setRenderHint(QPainter::Antialiasing, antialiased);
}

void Drawing::drawAxes(quint64 bands, quint64 stride)
{
    QPainterPath axisPath;
    axisPath.moveTo(50, axisY);
    axisPath.lineTo(axisRight, axisY);
    axisPath.moveTo(60, axisY + 10);
    axisPath.lineTo(60, 15);
    for (quint64 g = stride; g <= bands; g += stride) {
        const double y = axisY - yStep * 10.0 * static_cast<double>(g);
        axisPath.moveTo(50, y);
        axisPath.lineTo(axisRight, y);
    }
    // Index 0 needs no tick, as it lies on the vertical axis at x = 60.
    for (int j = 1; j < data.maxCount(); ++j) {
        const double x = 60.0 + j * xStep;
        axisPath.moveTo(x, axisY);
        axisPath.lineTo(x, axisY + 10);
    }
    painter->drawPath(axisPath);
}

void Drawing::drawLabels(quint64 bands, quint64 stride)
{
    const QVector<PatientRecord> &records = data.records();
    // Index of the first record's last value; -1, for no records or an empty first one, matches no
    // k below.
    const int firstLast = records.isEmpty() ? -1 : records.first().values.size() - 1;
    for (int k = 0; k < data.maxCount(); ++k) {
        painter->drawText(textCoord(k * xStep + 57), textCoord(axisY + 21), QString::number(k + 1));
        if (k == firstLast)
            painter->drawText(textCoord(width - 25), textCoord(axisY + 10), QStringLiteral("x"));
    }
    for (quint64 t = stride; t <= bands; t += stride) {
        const double y = axisY - yStep * 10.0 * static_cast<double>(t);
        painter->drawText(35, textCoord(y + 12), QString::number(10 * t));
        // True only in the last round, so the unit is written once, and not at all without bands.
        if (t + stride > bands)
            painter->drawText(10, 25, QStringLiteral("mmol/mol"));
    }
}

void Drawing::drawLegend(const QFont &measuringFont)
{
    const QVector<PatientRecord> &records = data.records();
    // Measured for the painter's device, because text widths depend on its resolution.
    const QFontMetrics metrics(measuringFont, painter->device());
    // Rows below the bottom edge are clipped on a pixel device, so there the legend stops at
    // the first of them; a page keeps every entry.
    const QPaintEngine *engine = painter->paintEngine();
    const bool clipped = engine && engine->type() == QPaintEngine::Raster;
    double u = 20.0;
    double v = axisY + 30.0;
    for (int m = 0; m < records.size(); ++m) {
        const QString id = xmlSafeText(records.at(m).id);
        const int w = metrics.horizontalAdvance(id);
        // An entry takes a 20 pixel swatch, a gap of 5, the ID and 15 pixels of spacing. At width
        // 400 with u at 300, an ID of 70 pixels reaches 410 and moves to the next row. An ID too
        // wide for any row is still drawn, on a row of its own.
        if (u + 25 + w + 15 >= width) {
            u = 20.0;
            v += 30.0;
        }
        if (clipped && v >= height)
            break;
        painter->fillRect(QRectF(u, v, 20, 20), QColor(graphColourName(m)));
        painter->drawText(textCoord(u + 25), textCoord(v + 15), id);
        u += 25 + w + 15;
    }
}

} // namespace

ValueGraphData::ValueGraphData(QVector<PatientRecord> records) : series(std::move(records))
{
    // qAsConst keeps the loop from detaching the shared vector, which could copy it.
    for (const PatientRecord &record : qAsConst(series)) {
        if (record.values.isEmpty())
            continue;
        for (double value : record.values) {
            // NaN fails this comparison. Since the stored value is truncated, 57.2 after 57.8
            // passes as well and stores 57 again.
            if (value > static_cast<double>(largest))
                largest = ValueGraph::truncatedValue(value);
            // The length includes values that are not finite, since they keep their index on the
            // axis.
            if (record.values.size() > longest)
                longest = record.values.size();
        }
    }
}

void drawValueGraph(QPainter *painter, const ValueGraphData &data, double width, double height)
{
    Drawing(painter, data, width, height).draw();
}
