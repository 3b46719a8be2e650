#include "resultgraph.h"

#include "axistexts.h"
#include "colourscale.h"
#include "densityimage.h"
#include "drawingfont.h"
#include "labelplacer.h"
#include "textsafety.h"
#include "ticks.h"

#include <QBrush>
#include <QColor>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const char *const convergenceNames[] = {
    QT_TRANSLATE_NOOP("ResultSubWindow", "Median difference"),
    QT_TRANSLATE_NOOP("ResultSubWindow", "Linear least squares fitting"),
    QT_TRANSLATE_NOOP("ResultSubWindow", "C*e^(k*x)"),
};

const char *const variabilityNames[] = {
    QT_TRANSLATE_NOOP("ResultSubWindow", "Standard deviation"),
    QT_TRANSLATE_NOOP("ResultSubWindow", "Difference standard deviation offset"),
    QT_TRANSLATE_NOOP("ResultSubWindow", "Interquartile range"),
};

const char *const quadrantNames[] = {nullptr, QT_TRANSLATE_NOOP("ResultSubWindow", "W/W"),
                                     QT_TRANSLATE_NOOP("ResultSubWindow", "B/W"),
                                     QT_TRANSLATE_NOOP("ResultSubWindow", "B/B"),
                                     QT_TRANSLATE_NOOP("ResultSubWindow", "W/B")};

QString number(double value)
{
    return QString::number(value, 'g', 6);
}

// The points as black dots while they are few; many become an image of their density, whose
// dots are smaller.
constexpr double kDotRadius = 2.0;
constexpr double kDenseDotRadius = 1.5;
// The ground under texts drawn over the points: light, and thin enough that points show through.
const QColor kBacking(255, 255, 255, 150);
const QColor kDenseBacking(255, 255, 255, 200);

// value kept between lowest and highest; their middle when they leave no room.
double clampInto(double value, double lowest, double highest)
{
    if (lowest > highest)
        return (lowest + highest) * 0.5;
    return std::clamp(value, lowest, highest);
}

// One drawing of a result graph: what it works out on the way lives here and dies with it.
class ResultDrawing
{
    // The texts keep the context of the window that first showed them, so that their
    // translations hold wherever the graph is drawn.
    Q_DECLARE_TR_FUNCTIONS(ResultSubWindow)

public:
    ResultDrawing(QPainter *painter, const ResultGraphData &data, const ResultGraphView &view,
                  double width, double height, const QLocale &locale, ResultGraphCache *cache,
                  double dotsPerInch)
        : painter(painter),
          data(data),
          view(view),
          width(width),
          height(height),
          locale(locale),
          cache(cache ? cache : &ownCache),
          resolution(drawingResolution(painter->device(), dotsPerInch)),
          font(drawingFont(painter->font(), resolution)),
          metrics(font)
    {
        bold = font;
        bold.setBold(true);
        quadrantFont = pointFont(QStringLiteral("Arial"), 30, resolution);
    }

    void draw();

private:
    // A text laid out before anything is drawn: where it goes, the ground it takes, and how it
    // is drawn.
    enum class Style { Plain, Count, Quadrant };
    struct Text
    {
        QString text;
        QPointF origin;
        QRectF ground;
        Style style = Style::Plain;
    };

    QRectF letters(const QFontMetricsF &fontMetrics, const QPointF &origin, const QString &text) const;
    AxisText numberText(const QString &text, double left, double baseline) const;
    AxisText wordText(const QString &text, double left, double baseline) const;
    void layOutFullTicks(QVector<AxisText> *texts, QPainterPath *marks, double cx, double cy,
                         const ResultGraph::AxisScale &xAxis,
                         const ResultGraph::AxisScale &yAxis) const;
    void layOutTicks(QVector<AxisText> *texts, QPainterPath *marks, const QPointF &axes,
                     const ResultGraph::AxisScale &xAxis,
                     const ResultGraph::AxisScale &yAxis) const;
    void layOutQuadrants(const QPointF &centrePixel);
    void layOutCaptions();
    void layOutLegend(double largest);
    void drawDensity(const std::vector<QPointF> &visible);
    void drawDots(const std::vector<QPointF> &visible);
    void drawIds(const std::vector<QPointF> &visible, const std::vector<int> &patients,
                 double pointRadius);
    void drawTexts(const QVector<Text> &texts, const QColor &backing);
    void drawLegend();

    QPainter *painter;
    const ResultGraphData &data;
    const ResultGraphView &view;
    const double width;
    const double height;
    const QLocale &locale;
    ResultGraphCache ownCache;
    ResultGraphCache *cache;

    double resolution;
    QFont font;
    QFont bold;
    QFont quadrantFont;
    QFontMetricsF metrics;

    // The frame's texts, and those drawn over the points: quadrant names and counts, captions.
    QVector<Text> frameTexts;
    QVector<Text> overTexts;
    QVector<Text> captionTexts;
    // The density legend, when the points are dense.
    QRectF legendGround;
    QVector<Text> legendTexts;
    QRectF legendBar;
};

QRectF ResultDrawing::letters(const QFontMetricsF &fontMetrics, const QPointF &origin,
                              const QString &text) const
{
    return QRectF(origin.x(), origin.y() - fontMetrics.ascent(), fontMetrics.horizontalAdvance(text),
                  fontMetrics.ascent() + fontMetrics.descent());
}

AxisText ResultDrawing::numberText(const QString &text, double left, double baseline) const
{
    // Digits stand between the baseline and the capitals' height; that is what must keep clear.
    AxisText axisText;
    axisText.text = text;
    axisText.origin = QPointF(textCoord(left), textCoord(baseline));
    axisText.box = QRectF(axisText.origin.x(), axisText.origin.y() - metrics.capHeight(),
                          metrics.horizontalAdvance(text), metrics.capHeight());
    return axisText;
}

AxisText ResultDrawing::wordText(const QString &text, double left, double baseline) const
{
    AxisText axisText;
    axisText.text = text;
    axisText.origin = QPointF(textCoord(left), textCoord(baseline));
    axisText.box = letters(metrics, axisText.origin, text);
    return axisText;
}

void ResultDrawing::draw()
{
    const double cx = width * 0.5;
    const double cy = height * 0.5;
    // Without a finite centre, or without a patient that has both values, there is no plane to
    // place anybody in: the graph keeps its frame and says so.
    const bool placing = data.placeable();
    const bool full = view.plane == data.fullView();
    const QPen pen = painter->pen();
    const QFont painterFont = painter->font();
    painter->setFont(font);

    const ResultGraph::AxisScale xAxis =
        ResultGraph::axisScale(view.plane.x, ResultGraph::xSpan(width));
    const ResultGraph::AxisScale yAxis =
        ResultGraph::axisScale(view.plane.y, ResultGraph::ySpan(height));

    // The patients in sight, in their order.
    std::vector<QPointF> visible;
    std::vector<int> visiblePatients;
    if (placing) {
        const std::vector<int> &placed = data.placed();
        const std::vector<QPointF> &values = data.placedValues();
        visible.reserve(placed.size());
        visiblePatients.reserve(placed.size());
        for (size_t k = 0; k < placed.size(); ++k) {
            const QPointF point(xAxis.offset(values[k].x()) + cx, cy - yAxis.offset(values[k].y()));
            if (point.x() >= 0 && point.x() <= width && point.y() >= 0 && point.y() <= height) {
                visible.push_back(point);
                visiblePatients.push_back(placed[k]);
            }
        }
    }
    const bool dense = visible.size() > static_cast<size_t>(ResultGraph::kDotsLimit);

    // Where the axes cross in the plane; in the full view the middle of the drawing.
    const QPointF centrePixel = placing
        ? QPointF(cx + xAxis.offset(data.convergenceCentre()),
                  cy - yAxis.offset(data.variabilityCentre()))
        : QPointF(cx, cy);

    // An axis whose centre line lies outside the view is kept at the edge, dashed, so that its
    // ticks stay readable without passing for the centre.
    const QPointF axes(clampInto(centrePixel.x(), 10, width - 10),
                       clampInto(centrePixel.y(), 10, height - 10));
    const bool horizontalOnCentre = axes.y() == centrePixel.y();
    const bool verticalOnCentre = axes.x() == centrePixel.x();
    QPainterPath axisPath;
    QPainterPath offCentre;
    QPainterPath &horizontal = horizontalOnCentre ? axisPath : offCentre;
    horizontal.moveTo(10, axes.y());
    horizontal.lineTo(width - 10, axes.y());
    QPainterPath &vertical = verticalOnCentre ? axisPath : offCentre;
    vertical.moveTo(axes.x(), 10);
    vertical.lineTo(axes.x(), height - 10);

    // The frame's texts in order of importance: the axis titles, the centre's values, then the
    // ticks, which give way to them and to each other.
    QVector<AxisText> axisTexts;
    const QString convergence = tr("Convergence");
    // Below the row of tick labels; above the axis when that would run into the method lines at
    // the bottom, as the tick labels then are.
    const double tickRow = axes.y() + std::max(12.0, metrics.capHeight() + 3);
    // Clear of the tick labels' digits by more than the gap that frame texts keep between them.
    double titleBaseline = std::max(axes.y() + 25.0, tickRow + 4 + metrics.ascent());
    const double above = axes.y() - 4 - metrics.capHeight() - 3 - metrics.descent();
    if (titleBaseline + metrics.descent() > height - 30 && above - metrics.ascent() >= 0)
        titleBaseline = above;
    axisTexts.append(wordText(convergence, width - metrics.horizontalAdvance(convergence) - 10,
                              titleBaseline));
    const QString variability = tr("Variability");
    double variabilityX = axes.x() - metrics.horizontalAdvance(variability) - 3;
    if (variabilityX < 0)
        variabilityX = axes.x() + 3;
    axisTexts.append(wordText(variability, variabilityX, 30));
    if (placing && horizontalOnCentre && verticalOnCentre) {
        const QString centreX = number(data.convergenceCentre());
        axisTexts.append(numberText(centreX, centrePixel.x() + 2,
                                    centrePixel.y() + std::max(10.0, metrics.capHeight() + 1)));
        const QString centreY = number(data.variabilityCentre());
        axisTexts.append(numberText(centreY, centrePixel.x() - metrics.horizontalAdvance(centreY) - 3,
                                    centrePixel.y() - 2));
    }
    QPainterPath tickMarks;
    if (placing) {
        if (full)
            layOutFullTicks(&axisTexts, &tickMarks, cx, cy, xAxis, yAxis);
        else
            layOutTicks(&axisTexts, &tickMarks, axes, xAxis, yAxis);
    }
    // The axes as thin bands that no text may cross.
    const QVector<QRectF> axisLines{QRectF(10, axes.y() - 0.5, width - 20, 1),
                                    QRectF(axes.x() - 0.5, 10, 1, height - 20)};
    for (const AxisText &text :
         keepClear(axisTexts, QRectF(0, 0, width, height), axisLines, 3.0)) {
        Text kept;
        kept.text = text.text;
        kept.origin = text.origin;
        kept.ground = letters(metrics, text.origin, text.text);
        frameTexts.append(kept);
    }
    if (!placing) {
        const QString note = data.placedCount() > 0
            ? tr("Nothing to place: the population has no centre for these methods")
            : tr("Nothing to place: no patient has a value for both methods");
        Text text;
        text.text = note;
        text.origin = QPointF(textCoord(cx - metrics.horizontalAdvance(note) * 0.5), textCoord(cy - 30));
        text.ground = letters(metrics, text.origin, note);
        frameTexts.append(text);
    }

    layOutQuadrants(centrePixel);
    layOutCaptions();

    if (dense)
        drawDensity(visible);
    painter->setPen(pen);
    painter->drawPath(axisPath);
    painter->drawPath(tickMarks);
    if (!offCentre.isEmpty()) {
        QPen dashed = pen;
        dashed.setStyle(Qt::DashLine);
        painter->setPen(dashed);
        painter->drawPath(offCentre);
        painter->setPen(pen);
    }
    if (!dense)
        drawDots(visible);
    if (view.showIds && !visible.empty())
        drawIds(visible, visiblePatients, dense ? kDenseDotRadius : kDotRadius);

    painter->setPen(pen);
    painter->setFont(font);
    drawTexts(frameTexts, dense ? kDenseBacking : QColor());
    drawTexts(overTexts, dense ? kDenseBacking : kBacking);
    drawTexts(captionTexts, dense ? kDenseBacking : QColor());
    if (dense)
        drawLegend();
    painter->setPen(pen);
    painter->setFont(painterFont);
}

void ResultDrawing::layOutFullTicks(QVector<AxisText> *texts, QPainterPath *marks, double cx,
                                    double cy, const ResultGraph::AxisScale &xAxis,
                                    const ResultGraph::AxisScale &yAxis) const
{
    const double xMin = data.convergenceMinimum();
    const double xMax = data.convergenceMaximum();
    const double yMin = data.variabilityMinimum();
    const double yMax = data.variabilityMaximum();
    const double xCenter = data.convergenceCentre();
    const double yCenter = data.variabilityCentre();
    // The extremes first: they matter more than the halves, which give way to them.
    const double xTicks[] = {xAxis.offset(xMin), xAxis.offset(xMax), xAxis.offset(xMin) * 0.5,
                             xAxis.offset(xMax) * 0.5};
    const double xLabels[] = {xMin, xMax, ResultGraph::midpoint(xCenter, xMin),
                              ResultGraph::midpoint(xCenter, xMax)};
    const double xBaseline = cy + std::max(12.0, metrics.capHeight() + 3);
    for (int t = 0; t < 4; ++t) {
        const double x = xTicks[t] + cx;
        marks->moveTo(x, cy);
        marks->lineTo(x, cy + 10);
        const QString label = number(xLabels[t]);
        const double w = metrics.horizontalAdvance(label);
        // Right of its tick, unless that runs off the drawing: then left of it.
        const double left = x + 2 + w <= width - 2 ? x + 2 : x - 2 - w;
        texts->append(numberText(label, left, xBaseline));
    }
    const double yTicks[] = {yAxis.offset(yMin), yAxis.offset(yMax), yAxis.offset(yMin) * 0.5,
                             yAxis.offset(yMax) * 0.5};
    const double yLabels[] = {yMin, yMax, ResultGraph::midpoint(yCenter, yMin),
                              ResultGraph::midpoint(yCenter, yMax)};
    for (int t = 0; t < 4; ++t) {
        const double y = cy - yTicks[t];
        marks->moveTo(cx, y);
        marks->lineTo(cx - 10, y);
        const QString label = number(yLabels[t]);
        const double w = metrics.horizontalAdvance(label);
        // Below its tick, ending short of the vertical axis; above it at the bottom edge.
        double baseline = y + std::max(10.0, metrics.capHeight() + 2);
        if (baseline > height - 2)
            baseline = y - 3;
        texts->append(numberText(label, cx - w - 3, baseline));
    }
}

void ResultDrawing::layOutTicks(QVector<AxisText> *texts, QPainterPath *marks, const QPointF &axes,
                                const ResultGraph::AxisScale &xAxis,
                                const ResultGraph::AxisScale &yAxis) const
{
    const double cx = width * 0.5;
    const double cy = height * 0.5;
    const QPointF low = ResultGraph::valueAt(view.plane, width, height, QPointF(10, height - 10));
    const QPointF high = ResultGraph::valueAt(view.plane, width, height, QPointF(width - 10, 10));

    const ResultGraph::Ticks xTicks =
        ResultGraph::niceTicks(low.x(), high.x(), std::max(2, static_cast<int>((width - 20) / 100)));
    // Below the axis, unless that runs into the method lines at the bottom.
    const double below = axes.y() + std::max(12.0, metrics.capHeight() + 3);
    const double labelY = below > height - 30 ? axes.y() - 4 : below;
    for (double t : xTicks.values) {
        const double x = cx + xAxis.offset(t);
        if (!(x >= 10 && x <= width - 10))
            continue;
        marks->moveTo(x, axes.y());
        marks->lineTo(x, axes.y() + 10);
        texts->append(numberText(ResultGraph::tickText(t, xTicks.step), x + 2, labelY));
    }

    const ResultGraph::Ticks yTicks =
        ResultGraph::niceTicks(low.y(), high.y(), std::max(2, static_cast<int>((height - 20) / 60)));
    for (double t : yTicks.values) {
        const double y = cy - yAxis.offset(t);
        if (!(y >= 10 && y <= height - 10))
            continue;
        marks->moveTo(axes.x(), y);
        marks->lineTo(axes.x() - 10, y);
        const QString label = ResultGraph::tickText(t, yTicks.step);
        const double w = metrics.horizontalAdvance(label);
        double left = axes.x() - w - 3;
        if (left < 2)
            left = axes.x() + 4;
        texts->append(numberText(label, left, y + std::max(10.0, metrics.capHeight() + 2)));
    }
}

void ResultDrawing::layOutQuadrants(const QPointF &centrePixel)
{
    const QFontMetricsF large(quadrantFont);
    const QFontMetricsF strong(bold);
    const QString format = tr("%1 · %2 %");
    const ResultGraph::QuadrantCounts &counts = data.quadrantCounts();
    for (int quadrant : {2, 1, 3, 4}) {
        const QRectF region = ResultGraph::quadrantRegion(quadrant, centrePixel, width, height);
        if (region.isEmpty())
            continue;
        // The name with its left end and baseline at the middle of the quadrant's visible part,
        // its count below it.
        Text name;
        name.text = tr(quadrantNames[quadrant]);
        name.origin = QPointF(textCoord(region.center().x()), textCoord(region.center().y()));
        name.ground = letters(large, name.origin, name.text).adjusted(-3, 0, 3, 0);
        name.style = Style::Quadrant;
        overTexts.append(name);
        Text count;
        count.text = ResultGraph::countText(counts.counts[static_cast<size_t>(quadrant)],
                                            counts.placed(), locale, format);
        count.origin = QPointF(name.origin.x(), textCoord(region.center().y() + 22));
        count.ground = letters(strong, count.origin, count.text).adjusted(-3, -2, 3, 2);
        count.style = Style::Count;
        overTexts.append(count);
    }
}

void ResultDrawing::layOutCaptions()
{
    const auto line = [this](const QString &text, double x, double y) {
        Text caption;
        caption.text = text;
        caption.origin = QPointF(textCoord(x), textCoord(y));
        caption.ground = letters(metrics, caption.origin, text).adjusted(-2, -1, 2, 1);
        captionTexts.append(caption);
    };
    const int x = ResultGraph::methodIndex(data.convergenceMethod());
    const int y = ResultGraph::methodIndex(data.variabilityMethod());
    QString convergenceName = x < 0 ? QString() : tr(convergenceNames[x]);
    if (data.convergencePerYear() && x >= 0)
        convergenceName = tr("%1 per year").arg(convergenceName);
    const QString variabilityName = y < 0 ? QString() : tr(variabilityNames[y]);
    line(tr("Convergence: ") + convergenceName, 5, height - 2);
    line(tr("Variability: ") + variabilityName, 5, height - 15);
    const QString leftOut = tr("Left out for want of a value: %1")
                                .arg(locale.toString(data.quadrantCounts().leftOut()));
    line(leftOut, width - metrics.horizontalAdvance(leftOut) - 5, height - 2);
}

void ResultDrawing::drawDots(const std::vector<QPointF> &visible)
{
    const QBrush brush = painter->brush();
    painter->setBrush(QBrush(Qt::black, Qt::SolidPattern));
    for (const QPointF &point : visible)
        painter->drawEllipse(point, kDotRadius, kDotRadius);
    painter->setBrush(brush);
}

void ResultDrawing::drawDensity(const std::vector<QPointF> &visible)
{
    // A pixel device gets the image at its own resolution; a page at three times its units, for
    // print.
    double sx = 3.0;
    double sy = 3.0;
    const QPaintEngine *engine = painter->paintEngine();
    if (engine && engine->type() == QPaintEngine::Raster) {
        const QTransform transform = painter->deviceTransform();
        const bool scaled = transform.type() <= QTransform::TxScale && transform.m11() > 0
            && transform.m22() > 0;
        sx = scaled ? transform.m11() : 1.0;
        sy = scaled ? transform.m22() : 1.0;
    }
    constexpr double largest = 8192;
    sx = std::min(sx, largest / std::max(width, 1.0));
    sy = std::min(sy, largest / std::max(height, 1.0));
    const int columns = static_cast<int>(std::ceil(width * sx));
    const int rows = static_cast<int>(std::ceil(height * sy));
    if (columns < 1 || rows < 1)
        return;
    DensityImage density(columns, rows, sx, sy, kDenseDotRadius);
    for (const QPointF &point : visible)
        density.add(point);
    painter->drawImage(QRectF(0, 0, columns / sx, rows / sy), density.toImage());
    layOutLegend(density.largestCount());
}

void ResultDrawing::layOutLegend(double largest)
{
    // In the band along the top edge that the full view leaves free of points, at the right: the
    // title, then a bar of the scale with the counts it runs between below it.
    const QString title = tr("Patients on one spot");
    const QVector<double> counts = ColourScale::legendCounts(largest);
    const double barWidth = 100.0;
    const double barHeight = std::max(5.0, std::round(metrics.capHeight() * 0.8));
    const double right = width - 8;
    const double left = right - barWidth;
    legendBar = QRectF(left, 5, barWidth, barHeight);
    Text heading;
    heading.text = title;
    heading.origin = QPointF(textCoord(left - 6 - metrics.horizontalAdvance(title)),
                             textCoord(legendBar.center().y() + metrics.capHeight() * 0.5));
    heading.ground = letters(metrics, heading.origin, title);
    legendTexts.append(heading);
    const double labelBaseline = legendBar.bottom() + 1 + metrics.capHeight();
    const auto label = [&](double count) {
        Text text;
        text.text = locale.toString(count, 'f', 0);
        const double w = metrics.horizontalAdvance(text.text);
        const double at = left + ColourScale::position(count, largest) * barWidth;
        text.origin = QPointF(textCoord(std::clamp(at - w * 0.5, left, right - w)),
                              textCoord(labelBaseline));
        text.ground = letters(metrics, text.origin, text.text);
        return text;
    };
    // The ends of the scale always; the powers of ten between where they fit.
    legendTexts.append(label(counts.first()));
    if (counts.size() > 1)
        legendTexts.append(label(counts.last()));
    for (int i = 1; i + 1 < counts.size(); ++i) {
        const Text between = label(counts.at(i));
        bool free = true;
        for (int j = 1; j < legendTexts.size(); ++j)
            free = free && !legendTexts.at(j).ground.adjusted(-4, 0, 4, 0).intersects(between.ground);
        if (free)
            legendTexts.append(between);
    }
    legendGround = legendBar;
    for (const Text &text : qAsConst(legendTexts))
        legendGround = legendGround.united(text.ground);
    legendGround.adjust(-4, -3, 4, 3);
}

void ResultDrawing::drawLegend()
{
    if (legendGround.isEmpty())
        return;
    painter->fillRect(legendGround, kDenseBacking);
    QImage bar(256, 1, QImage::Format_RGB32);
    const std::array<QRgb, 256> &colours = ColourScale::table();
    for (int k = 0; k < 256; ++k)
        bar.setPixel(k, 0, colours[static_cast<size_t>(k)]);
    painter->drawImage(legendBar, bar);
    drawTexts(legendTexts, QColor());
}

void ResultDrawing::drawIds(const std::vector<QPointF> &visible, const std::vector<int> &patients,
                            double pointRadius)
{
    const QVector<PatientScores> &scores = data.scores();
    ResultGraph::LabelPlacer placer(QRectF(0, 0, width, height), visible, pointRadius,
                                    metrics.ascent(), metrics.descent());
    for (const QVector<Text> *texts : {&frameTexts, &overTexts, &captionTexts, &legendTexts})
        for (const Text &text : *texts)
            placer.addObstacle(text.ground);
    if (!legendGround.isEmpty())
        placer.addObstacle(legendGround);

    // Measuring a label's text is what costs, so two probes turn most of them away first, each a
    // width short of the label's own: its length in the narrowest characters, which needs no
    // look at the text, then the sum of its characters' advances (less a tenth for kerning, half
    // for other scripts). A label that does not fit at a lesser width fits at none; an ID of
    // characters without width (combining marks alone) may be left out, and its tooltip still
    // names it.
    double latinAdvance[128];
    double narrowest = std::numeric_limits<double>::max();
    for (int c = 0; c < 128; ++c) {
        latinAdvance[c] = metrics.horizontalAdvance(QChar(c));
        if (c > 0x20 && c < 0x7f)
            narrowest = std::min(narrowest, latinAdvance[c] * 0.9);
    }
    const auto probeWidth = [&](const QString &text) {
        double sum = 0;
        bool latin = true;
        for (const QChar c : text) {
            if (c.unicode() < 128) {
                sum += latinAdvance[c.unicode()];
            } else {
                sum += metrics.horizontalAdvance(c);
                latin = false;
            }
        }
        return std::max(1.0, sum * (latin ? 0.9 : 0.5));
    };
    // The widths measured stay valid while the font does, which is for every drawing on the
    // screen: a zoom step measures only the IDs it has not seen.
    const QString fontKey = font.key();
    std::vector<float> &labelWidths = cache->labelWidths;
    if (fontKey != cache->labelWidthsKey
        || labelWidths.size() != static_cast<size_t>(scores.size())) {
        cache->labelWidthsKey = fontKey;
        labelWidths.assign(static_cast<size_t>(scores.size()), -1.0f);
    }

    for (size_t k = 0; k < visible.size(); ++k) {
        // In the thick of many points no label fits: such points are passed over at a glance.
        if (placer.surrounded(visible[k]))
            continue;
        const int i = patients[k];
        // Most points among many have no room for a label of their ID's length in the narrowest
        // characters: they are turned away before their ID is read.
        const QString &raw = scores.at(i).id;
        if (!placer.fits(visible[k], std::max(1.0, raw.size() * narrowest)))
            continue;
        if (raw.isEmpty() || !placer.fits(visible[k], probeWidth(raw)))
            continue;
        float &known = labelWidths[static_cast<size_t>(i)];
        const QString id = xmlSafeText(raw);
        if (known < 0)
            known = static_cast<float>(metrics.horizontalAdvance(id));
        // Rounded up, so that the width kept is never short of the text's.
        const QRectF box = placer.place(visible[k], std::ceil(static_cast<double>(known)) + 1);
        if (!box.isEmpty())
            painter->drawText(placer.textOrigin(box), id);
    }
}

void ResultDrawing::drawTexts(const QVector<Text> &texts, const QColor &backing)
{
    const QPen pen = painter->pen();
    for (const Text &text : texts) {
        if (backing.isValid())
            painter->fillRect(text.ground, backing);
        switch (text.style) {
        case Style::Plain:
            painter->setFont(font);
            painter->setPen(pen);
            break;
        case Style::Count:
            painter->setFont(bold);
            painter->setPen(QColor(64, 64, 64));
            break;
        case Style::Quadrant:
            painter->setFont(quadrantFont);
            painter->setPen(QColor(128, 128, 128, 100));
            break;
        }
        painter->drawText(text.origin, text.text);
    }
    painter->setFont(font);
    painter->setPen(pen);
}

} // namespace

ResultGraphData::ResultGraphData(QVector<PatientScores> scores, double yMethod, double xMethod,
                                 double yCenter, double xCenter)
    : patients(std::move(scores)),
      yMethod(yMethod),
      xMethod(xMethod),
      yCenter(yCenter),
      xCenter(xCenter),
      xMin(std::numeric_limits<double>::max()),
      xMax(-std::numeric_limits<double>::max()),
      yMin(std::numeric_limits<double>::max()),
      yMax(-std::numeric_limits<double>::max())
{
    for (int i = 0; i < patients.size(); ++i) {
        const PatientScores &patient = patients.at(i);
        const double c = convergenceOf(patient);
        const double v = variabilityOf(patient);
        if (!std::isfinite(c) || !std::isfinite(v))
            continue;
        placedPatients.push_back(i);
        values.emplace_back(c, v);
        if (c < xMin)
            xMin = c;
        if (c > xMax)
            xMax = c;
        if (v < yMin)
            yMin = v;
        if (v > yMax)
            yMax = v;
    }
    counts = ResultGraph::quadrantCounts(patients, ResultGraph::methodIndex(xMethod),
                                         ResultGraph::methodIndex(yMethod), xCenter, yCenter);
    if (placeable()) {
        fullExtent.x = ResultGraph::fullAxisView(xMin, xMax, xCenter);
        fullExtent.y = ResultGraph::fullAxisView(yMin, yMax, yCenter);
    }
}

double ResultGraphData::convergenceOf(const PatientScores &patient) const
{
    const int index = ResultGraph::methodIndex(xMethod);
    return index < 0 ? kNotANumber : patient.convergence.at(static_cast<size_t>(index));
}

double ResultGraphData::variabilityOf(const PatientScores &patient) const
{
    const int index = ResultGraph::methodIndex(yMethod);
    return index < 0 ? kNotANumber : patient.variability.at(static_cast<size_t>(index));
}

bool ResultGraphData::placeable() const
{
    return !placedPatients.empty() && std::isfinite(xCenter) && std::isfinite(yCenter);
}

void drawResultGraph(QPainter *painter, const ResultGraphData &data, const ResultGraphView &view,
                     double width, double height, const QLocale &locale, ResultGraphCache *cache,
                     double dotsPerInch)
{
    ResultDrawing(painter, data, view, width, height, locale, cache, dotsPerInch).draw();
}
