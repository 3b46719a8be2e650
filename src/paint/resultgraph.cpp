#include "resultgraph.h"

#include "axistexts.h"
#include "colourscale.h"
#include "densityimage.h"
#include "densitylegend.h"
#include "drawingfont.h"
#include "labelplacer.h"
#include "resultframe.h"
#include "textsafety.h"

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

// The points as black dots while they are few; many become an image of their density, whose
// dots are smaller.
constexpr double kDotRadius = 2.0;
constexpr double kDenseDotRadius = 1.5;
// The ground under texts drawn over the points: light, and thin enough that points show through.
const QColor kBacking(255, 255, 255, 150);
const QColor kDenseBacking(255, 255, 255, 200);

// One drawing of a result graph: what it works out on the way lives here and dies with it.
class ResultDrawing
{
    // The texts keep the context of the window that first showed them, so that their
    // translations hold wherever the graph is drawn.
    Q_DECLARE_TR_FUNCTIONS(ResultSubWindow)

public:
    ResultDrawing(QPainter *target, const ResultGraphData &graphData, const ResultGraphView &graphView,
                  double drawingWidth, double drawingHeight, const QLocale &textLocale,
                  ResultGraphCache *keptCache, double dotsPerInch)
        : painter(target),
          data(graphData),
          view(graphView),
          width(drawingWidth),
          height(drawingHeight),
          locale(textLocale),
          cache(keptCache ? keptCache : &ownCache),
          resolution(drawingResolution(target->device(), dotsPerInch)),
          font(drawingFont(target->font(), resolution)),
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
    void layOutQuadrants(const QPointF &centrePixel);
    void layOutCaptions();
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
    DensityLegend legend;
    QVector<Text> legendTexts;
};

QRectF ResultDrawing::letters(const QFontMetricsF &fontMetrics, const QPointF &origin,
                              const QString &text) const
{
    return QRectF(origin.x(), origin.y() - fontMetrics.ascent(), fontMetrics.horizontalAdvance(text),
                  fontMetrics.ascent() + fontMetrics.descent());
}

void ResultDrawing::draw()
{
    const double cx = width * 0.5;
    const double cy = height * 0.5;
    // Without a finite centre, or without a patient that has both values, there is no plane to
    // place anybody in: the graph keeps its frame and says so.
    const bool placing = data.placeable();
    // Everything below draws in the graph's font; the caller's painter is handed back as it came.
    painter->save();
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

    const ResultFrame frame = layOutResultFrame(data, view.plane, width, height, metrics);
    for (const AxisText &text : frame.texts) {
        Text kept;
        kept.text = text.text;
        kept.origin = text.origin;
        kept.ground = letters(metrics, text.origin, text.text);
        frameTexts.append(kept);
    }

    layOutQuadrants(frame.centrePixel);
    layOutCaptions();

    if (dense)
        drawDensity(visible);
    painter->drawPath(frame.axes);
    painter->drawPath(frame.ticks);
    if (!frame.offCentreAxes.isEmpty()) {
        painter->save();
        QPen dashed = painter->pen();
        dashed.setStyle(Qt::DashLine);
        painter->setPen(dashed);
        painter->drawPath(frame.offCentreAxes);
        painter->restore();
    }
    if (!dense)
        drawDots(visible);
    if (view.showIds && !visible.empty())
        drawIds(visible, visiblePatients, dense ? kDenseDotRadius : kDotRadius);

    drawTexts(frameTexts, dense ? kDenseBacking : QColor());
    drawTexts(overTexts, dense ? kDenseBacking : kBacking);
    drawTexts(captionTexts, dense ? kDenseBacking : QColor());
    if (dense)
        drawLegend();
    painter->restore();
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
    const ResultGraph::QuadrantCounts &counts = data.quadrantCounts();
    const QString leftOut = (counts.notClassified > 0 ? tr("Left out for want of a value or of visits: %1")
                                                      : tr("Left out for want of a value: %1"))
                                .arg(locale.toString(counts.leftOut()));
    line(leftOut, width - metrics.horizontalAdvance(leftOut) - 5, height - 2);
}

void ResultDrawing::drawDots(const std::vector<QPointF> &visible)
{
    painter->save();
    painter->setBrush(QBrush(Qt::black, Qt::SolidPattern));
    for (const QPointF &point : visible)
        painter->drawEllipse(point, kDotRadius, kDotRadius);
    painter->restore();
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
    legend = layOutDensityLegend(density.largestCount(), width, metrics, locale);
    for (const AxisText &text : qAsConst(legend.texts)) {
        Text placed;
        placed.text = text.text;
        placed.origin = text.origin;
        placed.ground = text.box;
        legendTexts.append(placed);
    }
}

void ResultDrawing::drawLegend()
{
    if (legend.ground.isEmpty())
        return;
    painter->fillRect(legend.ground, kDenseBacking);
    QImage bar(256, 1, QImage::Format_RGB32);
    const std::array<QRgb, 256> &colours = ColourScale::table();
    for (int k = 0; k < 256; ++k)
        bar.setPixel(k, 0, colours[static_cast<size_t>(k)]);
    painter->drawImage(legend.bar, bar);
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
    if (!legend.ground.isEmpty())
        placer.addObstacle(legend.ground);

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
    // Plain texts in the pen and font the drawing is in; the others in their own.
    const QPen pen = painter->pen();
    painter->save();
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
    painter->restore();
}

} // namespace

ResultGraphData::ResultGraphData(QVector<PatientScores> scores, double yMethod, double xMethod,
                                 double yCenter, double xCenter)
    : patients(std::move(scores)),
      shownYMethod(yMethod),
      shownXMethod(xMethod),
      shownYCentre(yCenter),
      shownXCentre(xCenter),
      xMin(std::numeric_limits<double>::max()),
      xMax(-std::numeric_limits<double>::max()),
      yMin(std::numeric_limits<double>::max()),
      yMax(-std::numeric_limits<double>::max())
{
    for (int i = 0; i < patients.size(); ++i) {
        const PatientScores &patient = patients.at(i);
        const double c = convergenceOf(patient);
        const double v = variabilityOf(patient);
        if (!patient.classified || !std::isfinite(c) || !std::isfinite(v))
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
    const int index = ResultGraph::methodIndex(shownXMethod);
    return index < 0 ? kNotANumber : patient.convergence.at(static_cast<size_t>(index));
}

double ResultGraphData::variabilityOf(const PatientScores &patient) const
{
    const int index = ResultGraph::methodIndex(shownYMethod);
    return index < 0 ? kNotANumber : patient.variability.at(static_cast<size_t>(index));
}

bool ResultGraphData::placeable() const
{
    return !placedPatients.empty() && std::isfinite(shownXCentre) && std::isfinite(shownYCentre);
}

void drawResultGraph(QPainter *painter, const ResultGraphData &data, const ResultGraphView &view,
                     double width, double height, const QLocale &locale, ResultGraphCache *cache,
                     double dotsPerInch)
{
    ResultDrawing(painter, data, view, width, height, locale, cache, dotsPerInch).draw();
}
