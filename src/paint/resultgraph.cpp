#include "resultgraph.h"

#include "labelspace.h"
#include "textsafety.h"
#include "ticks.h"

#include <QBrush>
#include <QColor>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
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

// Dense points: small and translucent, so that where many lie on one another the plane darkens
// with their number instead of turning into one black patch.
constexpr double kDotRadius = 1.5;
constexpr int kDotAlpha = 90;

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
            double width, double height, const QLocale &locale, ResultGraphCache *cache)
        : painter(painter), data(data), view(view), width(width), height(height), locale(locale),
          cache(cache ? cache : &ownCache)
    {
    }

    void draw();

private:
    // A text drawn after the points: a quadrant's count, or a line of the caption (the method
    // lines and the patients left out), with the ground it takes.
    struct CountText
    {
        QString text;
        int x = 0;
        int y = 0;
        QRectF ground;
        bool caption = false;
    };

    void putText(double x, double y, const QString &text);
    bool collides(const QRectF &letters, double accentRoom) const;
    void drawQuadrantLabels(const QPointF &centrePixel);
    void drawFullTicks(double cx, double cy, const ResultGraph::AxisScale &xAxis,
                       const ResultGraph::AxisScale &yAxis);
    void drawTicks(const QPointF &axes, const ResultGraph::AxisScale &xAxis,
                   const ResultGraph::AxisScale &yAxis);
    // Tells whether the points were dense (drawn as a density image).
    bool drawPatients();
    void drawDots(const std::vector<int> &visible);
    QImage densityImage(int columns, int rows, double sx, double sy,
                        const std::vector<int> &visible);
    QVector<CountText> layOutCounts(const QPointF &centrePixel) const;
    void drawCounts(const QVector<CountText> &texts, bool dense);

    QPainter *painter;
    const ResultGraphData &data;
    const ResultGraphView &view;
    const double width;
    const double height;
    const QLocale &locale;
    ResultGraphCache ownCache;
    ResultGraphCache *cache;

    QVector<QPointF> points;
    QPainterPath axisPath;
    // Where the texts drawn so far lie, for the IDs to keep clear of.
    QVector<QRectF> textRects;
};

void ResultDrawing::draw()
{
    const QVector<PatientScores> &scores = data.scores();
    const double cx = width * 0.5;
    const double cy = height * 0.5;
    // Without a finite centre, or without a patient that has both values, there is no plane to
    // place anybody in: the graph keeps its frame and says so.
    const bool placing = data.placeable();
    const bool full = view.plane == data.fullView();

    const ResultGraph::AxisScale xAxis =
        ResultGraph::axisScale(view.plane.x, ResultGraph::xSpan(width));
    const ResultGraph::AxisScale yAxis =
        ResultGraph::axisScale(view.plane.y, ResultGraph::ySpan(height));

    points.fill(QPointF(kNotANumber, kNotANumber), scores.size());
    if (placing) {
        const std::vector<int> &placed = data.placed();
        const std::vector<QPointF> &values = data.placedValues();
        for (size_t k = 0; k < placed.size(); ++k)
            points[placed[k]] =
                QPointF(xAxis.offset(values[k].x()) + cx, cy - yAxis.offset(values[k].y()));
    }
    // Where the axes cross in the plane; in the full view the middle of the drawing.
    const QPointF centrePixel = placing
        ? QPointF(cx + xAxis.offset(data.convergenceCentre()),
                  cy - yAxis.offset(data.variabilityCentre()))
        : QPointF(cx, cy);

    const QFont font = painter->font();
    const QPen pen = painter->pen();
    drawQuadrantLabels(centrePixel);
    painter->setPen(pen);
    painter->setFont(font);

    // An axis whose centre line lies outside the view is kept at the edge, dashed, so that its
    // ticks stay readable without passing for the centre.
    const QPointF axes(clampInto(centrePixel.x(), 10, width - 10),
                       clampInto(centrePixel.y(), 10, height - 10));
    const bool horizontalOnCentre = axes.y() == centrePixel.y();
    const bool verticalOnCentre = axes.x() == centrePixel.x();
    QPainterPath offCentre;
    QPainterPath &horizontal = horizontalOnCentre ? axisPath : offCentre;
    horizontal.moveTo(10, axes.y());
    horizontal.lineTo(width - 10, axes.y());
    QPainterPath &vertical = verticalOnCentre ? axisPath : offCentre;
    vertical.moveTo(axes.x(), 10);
    vertical.lineTo(axes.x(), height - 10);

    // The axis titles and the centre's values first: in a zoomed view the ticks give way to
    // them.
    const QString convergence = tr("Convergence");
    putText(width - painter->fontMetrics().horizontalAdvance(convergence) - 10, axes.y() + 25,
            convergence);
    const QString variability = tr("Variability");
    double variabilityX = axes.x() - painter->fontMetrics().horizontalAdvance(variability) - 3;
    if (variabilityX < 0)
        variabilityX = axes.x() + 3;
    putText(variabilityX, 30, variability);

    if (placing && horizontalOnCentre && verticalOnCentre) {
        putText(centrePixel.x() + 2, centrePixel.y() + 10, number(data.convergenceCentre()));
        const QString centre = number(data.variabilityCentre());
        const int w = painter->fontMetrics().horizontalAdvance(centre);
        putText(centrePixel.x() - w - 3, centrePixel.y() - 2, centre);
    }

    if (placing) {
        if (full)
            drawFullTicks(cx, cy, xAxis, yAxis);
        else
            drawTicks(axes, xAxis, yAxis);
    }

    painter->drawPath(axisPath);
    if (!offCentre.isEmpty()) {
        QPen dashed = pen;
        dashed.setStyle(Qt::DashLine);
        painter->setPen(dashed);
        painter->drawPath(offCentre);
        painter->setPen(pen);
    }
    if (!placing) {
        const QString note = data.placedCount() > 0
            ? tr("Nothing to place: the population has no centre for these methods")
            : tr("Nothing to place: no patient has a value for both methods");
        const int w = painter->fontMetrics().horizontalAdvance(note);
        putText(cx - w * 0.5, cy - 30, note);
    }

    // The counts, the caption and the method lines go on top of the points; the IDs keep clear
    // of them as of every text drawn before.
    const QVector<CountText> countTexts = layOutCounts(centrePixel);
    for (const CountText &count : countTexts)
        textRects.append(count.ground);
    const bool dense = placing && drawPatients();
    drawCounts(countTexts, dense);
}

void ResultDrawing::putText(double x, double y, const QString &text)
{
    const int left = textCoord(x);
    const int baseline = textCoord(y);
    painter->drawText(left, baseline, text);
    const QFontMetricsF metrics(painter->font(), painter->device());
    textRects.append(QRectF(left, baseline - metrics.ascent(), metrics.horizontalAdvance(text),
                            metrics.ascent() + metrics.descent()));
}

bool ResultDrawing::collides(const QRectF &letters, double accentRoom) const
{
    // The boxes taken reach up to the font's ascent, above its capitals by accentRoom; a tick's
    // digits stand between the baseline and the capitals' height.
    for (const QRectF &taken : textRects)
        if (taken.adjusted(0, accentRoom, 0, 0).intersects(letters))
            return true;
    return false;
}

void ResultDrawing::drawFullTicks(double cx, double cy, const ResultGraph::AxisScale &xAxis,
                            const ResultGraph::AxisScale &yAxis)
{
    const double xMin = data.convergenceMinimum();
    const double xMax = data.convergenceMaximum();
    const double yMin = data.variabilityMinimum();
    const double yMax = data.variabilityMaximum();
    const double xCenter = data.convergenceCentre();
    const double yCenter = data.variabilityCentre();
    const double xTicks[] = {xAxis.offset(xMin), xAxis.offset(xMin) * 0.5, xAxis.offset(xMax),
                             xAxis.offset(xMax) * 0.5};
    const double xLabels[] = {xMin, ResultGraph::midpoint(xCenter, xMin), xMax,
                              ResultGraph::midpoint(xCenter, xMax)};
    for (int t = 0; t < 4; ++t) {
        const double x = xTicks[t] + cx;
        axisPath.moveTo(x, cy);
        axisPath.lineTo(x, cy + 10);
        putText(x + 2, cy + 12, number(xLabels[t]));
    }
    const double yTicks[] = {yAxis.offset(yMin), yAxis.offset(yMin) * 0.5, yAxis.offset(yMax),
                             yAxis.offset(yMax) * 0.5};
    const double yLabels[] = {yMin, ResultGraph::midpoint(yCenter, yMin), yMax,
                              ResultGraph::midpoint(yCenter, yMax)};
    for (int t = 0; t < 4; ++t) {
        const double y = cy - yTicks[t];
        axisPath.moveTo(cx, y);
        axisPath.lineTo(cx - 10, y);
        const QString label = number(yLabels[t]);
        const int w = painter->fontMetrics().horizontalAdvance(label);
        putText(cx - w, y + 10, label);
    }
}

void ResultDrawing::drawTicks(const QPointF &axes, const ResultGraph::AxisScale &xAxis,
                        const ResultGraph::AxisScale &yAxis)
{
    const double cx = width * 0.5;
    const double cy = height * 0.5;
    const QFontMetrics metrics = painter->fontMetrics();
    const QFontMetricsF exact(painter->font(), painter->device());
    const double capital = exact.capHeight();
    const double accentRoom = std::max(0.0, exact.ascent() - capital);

    const QPointF low = ResultGraph::valueAt(view.plane, width, height, QPointF(10, height - 10));
    const QPointF high = ResultGraph::valueAt(view.plane, width, height, QPointF(width - 10, 10));

    const ResultGraph::Ticks xTicks =
        ResultGraph::niceTicks(low.x(), high.x(), std::max(2, static_cast<int>((width - 20) / 100)));
    // Below the axis, unless that runs into the method lines at the bottom.
    const double labelY = axes.y() + 12 > height - 30 ? axes.y() - 4 : axes.y() + 12;
    double lastRight = -std::numeric_limits<double>::max();
    for (double t : xTicks.values) {
        const double x = cx + xAxis.offset(t);
        if (!(x >= 10 && x <= width - 10))
            continue;
        axisPath.moveTo(x, axes.y());
        axisPath.lineTo(x, axes.y() + 10);
        const QString label = ResultGraph::tickText(t, xTicks.step);
        const double left = x + 2;
        const double right = left + metrics.horizontalAdvance(label);
        if (left < lastRight + 4 || right > width
            || collides(QRectF(left, labelY - capital, right - left, capital), accentRoom))
            continue;
        putText(left, labelY, label);
        lastRight = right;
    }

    const ResultGraph::Ticks yTicks =
        ResultGraph::niceTicks(low.y(), high.y(), std::max(2, static_cast<int>((height - 20) / 60)));
    for (double t : yTicks.values) {
        const double y = cy - yAxis.offset(t);
        if (!(y >= 10 && y <= height - 10))
            continue;
        axisPath.moveTo(axes.x(), y);
        axisPath.lineTo(axes.x() - 10, y);
        const QString label = ResultGraph::tickText(t, yTicks.step);
        const int w = metrics.horizontalAdvance(label);
        double left = axes.x() - w;
        if (left < 2)
            left = axes.x() + 4;
        if (collides(QRectF(left, y + 10 - capital, w, capital), accentRoom))
            continue;
        putText(left, y + 10, label);
    }
}

bool ResultDrawing::drawPatients()
{
    const QVector<PatientScores> &scores = data.scores();
    std::vector<int> visible;
    visible.reserve(data.placed().size());
    for (int i : data.placed()) {
        const QPointF &point = points.at(i);
        if (point.x() >= 0 && point.x() <= width && point.y() >= 0 && point.y() <= height)
            visible.push_back(i);
    }

    if (visible.size() <= static_cast<size_t>(ResultGraph::kAllLabelsLimit)) {
        const QBrush brush = painter->brush();
        painter->setBrush(QBrush(Qt::black, Qt::SolidPattern));
        for (int i : visible) {
            const QPointF point = points.at(i);
            painter->drawEllipse(point, 2.0, 2.0);
            if (view.showIds)
                painter->drawText(textCoord(point.x() + 4), textCoord(point.y() + 4),
                                  xmlSafeText(scores.at(i).id));
        }
        painter->setBrush(brush);
        return false;
    }

    drawDots(visible);
    if (!view.showIds)
        return true;

    // The labels that fit, in the patients' order, clear of the graph's own texts. Measuring a
    // label's text is what costs, so a probe at the label's start turns most of them away first:
    // half the sum of the characters' own advances, which lies within the label's true width for
    // any text but the rarest (where a label that would have fitted is left out, never one that
    // overlaps one drawn).
    const QRectF area(0, 0, width, height);
    const QFontMetricsF metrics(painter->font(), painter->device());
    const double ascent = metrics.ascent();
    const double textHeight = metrics.ascent() + metrics.descent();
    double latinAdvance[128];
    for (int c = 0; c < 128; ++c)
        latinAdvance[c] = metrics.horizontalAdvance(QChar(c));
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
        // Plain ASCII shapes to the sum of its advances but for kerning.
        return std::max(1.0, sum * (latin ? 0.9 : 0.5));
    };
    // The widths measured stay valid while the font and the device's resolution do, which is
    // for every drawing on the screen: a zoom step measures only the IDs it has not seen.
    const QString fontKey = painter->font().key() + QLatin1Char('@')
        + QString::number(painter->device()->logicalDpiX()) + QLatin1Char(',')
        + QString::number(painter->device()->logicalDpiY());
    std::vector<float> &labelWidths = cache->labelWidths;
    if (fontKey != cache->labelWidthsKey
        || labelWidths.size() != static_cast<size_t>(scores.size())) {
        cache->labelWidthsKey = fontKey;
        labelWidths.assign(static_cast<size_t>(scores.size()), -1.0f);
    }
    const auto labelWidth = [&](int i, const QString &id) {
        float &known = labelWidths[static_cast<size_t>(i)];
        if (known < 0)
            known = static_cast<float>(metrics.horizontalAdvance(id));
        return static_cast<double>(known);
    };
    ResultGraph::LabelSpace space(width, height);
    for (const QRectF &rect : qAsConst(textRects))
        space.take(rect);
    for (int i : visible) {
        const QPointF point = points.at(i);
        const int x = textCoord(point.x() + 4);
        const int y = textCoord(point.y() + 4);
        const QRectF start(x, y - ascent, 1, textHeight);
        if (!area.contains(start) || !space.isFree(start))
            continue;
        const QRectF probe(x, y - ascent, probeWidth(scores.at(i).id), textHeight);
        if (!area.contains(probe) || !space.isFree(probe))
            continue;
        const QString id = xmlSafeText(scores.at(i).id);
        // Rounded up, so that the width kept is never short of the text's.
        const QRectF label(x, y - ascent, labelWidth(i, id) + 1, textHeight);
        if (area.contains(label) && space.tryTake(label))
            painter->drawText(x, y, id);
    }
    return true;
}

void ResultDrawing::drawDots(const std::vector<int> &visible)
{
    // The dots become one image of their density, drawn at once: at a fraction of the cost of
    // an ellipse each, and the same picture on the screen and on the SVG page. A pixel device
    // gets it at its own resolution; a page at three times its points, for print.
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
    const int layerWidth = static_cast<int>(std::ceil(width * sx));
    const int layerHeight = static_cast<int>(std::ceil(height * sy));
    if (layerWidth < 1 || layerHeight < 1)
        return;
    const QImage layer = densityImage(layerWidth, layerHeight, sx, sy, visible);
    painter->drawImage(QRectF(0, 0, layerWidth / sx, layerHeight / sy), layer);
}

QImage ResultDrawing::densityImage(int columns, int rows, double sx, double sy,
                             const std::vector<int> &visible)
{
    // Every dot adds its coverage (in sixteenths of a pixel) to the pixels under it; a pixel's
    // darkness then follows the logarithm of its total, so that one dot shows grey, and a
    // hundred on one another darker but not black, with room left for thousands.
    constexpr int full = 16;
    const double radius = kDotRadius * std::max(sx, sy);
    const int reach = static_cast<int>(std::ceil(radius + 0.5));
    struct Tap
    {
        int dx;
        int dy;
        quint32 weight;
    };
    std::vector<Tap> taps;
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            const double coverage =
                std::clamp(radius + 0.5 - std::sqrt(double(dx * dx + dy * dy)), 0.0, 1.0);
            const auto weight = static_cast<quint32>(std::lround(full * coverage));
            if (weight > 0)
                taps.push_back({dx, dy, weight});
        }
    }

    std::vector<quint32> &densitySums = cache->densitySums;
    densitySums.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), 0);
    quint32 *const sums = densitySums.data();
    const auto stride = static_cast<std::ptrdiff_t>(columns);
    for (int i : visible) {
        const QPointF point = points.at(i);
        const int x = static_cast<int>(std::floor(point.x() * sx));
        const int y = static_cast<int>(std::floor(point.y() * sy));
        if (x >= reach && x < columns - reach && y >= reach && y < rows - reach) {
            quint32 *centre = sums + y * stride + x;
            for (const Tap &tap : taps)
                centre[tap.dy * stride + tap.dx] += tap.weight;
            continue;
        }
        for (const Tap &tap : taps) {
            const int column = x + tap.dx;
            const int row = y + tap.dy;
            if (column >= 0 && column < columns && row >= 0 && row < rows)
                sums[row * stride + column] += tap.weight;
        }
    }

    static const std::vector<uchar> darkness = [] {
        // Alpha for a total of n sixteenths: a linear ramp up to one whole dot, then
        // kDotAlpha + 40 per tenfold, up to 230.
        std::vector<uchar> table;
        for (int n = 0;; ++n) {
            const double dots = double(n) / full;
            const double alpha =
                dots < 1.0 ? kDotAlpha * dots : kDotAlpha + 40.0 * std::log10(dots);
            if (alpha >= 230.0)
                break;
            table.push_back(static_cast<uchar>(std::lround(alpha)));
        }
        return table;
    }();

    QImage image(columns, rows, QImage::Format_ARGB32_Premultiplied);
    for (int row = 0; row < rows; ++row) {
        const quint32 *line = sums + static_cast<size_t>(row) * static_cast<size_t>(columns);
        auto *pixels = reinterpret_cast<QRgb *>(image.scanLine(row));
        for (int column = 0; column < columns; ++column) {
            const quint32 n = line[column];
            const quint32 alpha = n < darkness.size() ? darkness[n] : 230;
            // Black, premultiplied: only the alpha channel is set.
            pixels[column] = alpha << 24;
        }
    }
    return image;
}

void ResultDrawing::drawQuadrantLabels(const QPointF &centrePixel)
{
    painter->setFont(QFont(QStringLiteral("Arial"), 30));
    painter->setPen(QColor(128, 128, 128, 100));
    for (int quadrant : {2, 1, 3, 4}) {
        const QRectF region = ResultGraph::quadrantRegion(quadrant, centrePixel, width, height);
        if (region.isEmpty())
            continue;
        painter->drawText(textCoord(region.center().x()), textCoord(region.center().y()),
                          tr(quadrantNames[quadrant]));
    }
}

QVector<ResultDrawing::CountText> ResultDrawing::layOutCounts(const QPointF &centrePixel) const
{
    QVector<CountText> texts;
    QFont bold = painter->font();
    bold.setBold(true);
    const QFontMetricsF metrics(bold, painter->device());
    const QString format = tr("%1 · %2 %");
    const ResultGraph::QuadrantCounts &counts = data.quadrantCounts();
    for (int quadrant : {2, 1, 3, 4}) {
        const QRectF region = ResultGraph::quadrantRegion(quadrant, centrePixel, width, height);
        if (region.isEmpty())
            continue;
        CountText count;
        count.text = ResultGraph::countText(counts.counts[static_cast<size_t>(quadrant)],
                                            counts.placed(), locale, format);
        // Under the quadrant's label, which stands with its left end and baseline at the
        // middle of the quadrant's visible part.
        count.x = textCoord(region.center().x());
        count.y = textCoord(region.center().y() + 22);
        count.ground = QRectF(count.x - 3, count.y - metrics.ascent() - 2,
                              metrics.horizontalAdvance(count.text) + 6,
                              metrics.ascent() + metrics.descent() + 4);
        texts.append(count);
    }
    const QFontMetricsF plain(painter->font(), painter->device());
    const auto line = [&](const QString &text, double x, double y) {
        CountText caption;
        caption.text = text;
        caption.x = textCoord(x);
        caption.y = textCoord(y);
        caption.ground = QRectF(caption.x - 2, caption.y - plain.ascent() - 1,
                                plain.horizontalAdvance(text) + 4,
                                plain.ascent() + plain.descent() + 2);
        caption.caption = true;
        texts.append(caption);
    };
    const int x = ResultGraph::methodIndex(data.convergenceMethod());
    const int y = ResultGraph::methodIndex(data.variabilityMethod());
    QString convergenceName = x < 0 ? QString() : tr(convergenceNames[x]);
    if (data.convergencePerYear() && x >= 0)
        convergenceName = tr("%1 per year").arg(convergenceName);
    const QString variabilityName = y < 0 ? QString() : tr(variabilityNames[y]);
    line(tr("Convergence: ") + convergenceName, 5, height - 2);
    line(tr("Variability: ") + variabilityName, 5, height - 15);
    const QString leftOut = (counts.notClassified > 0 ? tr("Left out for want of a value or of visits: %1")
                                                      : tr("Left out for want of a value: %1"))
                                .arg(locale.toString(counts.leftOut()));
    line(leftOut, width - plain.horizontalAdvance(leftOut) - 5, height - 2);
    return texts;
}

void ResultDrawing::drawCounts(const QVector<CountText> &texts, bool dense)
{
    const QFont font = painter->font();
    const QPen pen = painter->pen();
    QFont bold = font;
    bold.setBold(true);
    for (const CountText &count : texts) {
        // Over dense points on a light ground, so that it stays readable in the thick of them.
        if (dense)
            painter->fillRect(count.ground, QColor(255, 255, 255, 200));
        if (count.caption) {
            painter->setFont(font);
            painter->setPen(pen);
        } else {
            painter->setFont(bold);
            painter->setPen(QColor(64, 64, 64));
        }
        painter->drawText(count.x, count.y, count.text);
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
                     double width, double height, const QLocale &locale, ResultGraphCache *cache)
{
    ResultDrawing(painter, data, view, width, height, locale, cache).draw();
}
