#include "valuegraph.h"

#include "axistexts.h"
#include "dateaxis.h"
#include "drawingfont.h"
#include "legendlayout.h"
#include "palette.h"
#include "textsafety.h"
#include "valuegeometry.h"

#include <QBrush>
#include <QColor>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QLineF>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

const QColor kOuterBand(31, 119, 180, 55);
const QColor kInnerBand(31, 119, 180, 110);
const QColor kMedian(8, 48, 107);

class ValueDrawing
{
    // The texts keep the context of the window that first showed them.
    Q_DECLARE_TR_FUNCTIONS(GraphSubWindow)

public:
    ValueDrawing(QPainter *target, const ValueGraphData &graphData, const ValueGraphView &graphView,
                 double drawingWidth, double drawingHeight, const QLocale &textLocale, double dotsPerInch)
        : painter(target),
          data(graphData),
          view(graphView),
          width(drawingWidth),
          height(drawingHeight),
          locale(textLocale),
          font(drawingFont(target->font(), drawingResolution(target->device(), dotsPerInch))),
          metrics(font)
    {
    }

    void draw();

private:
    double yOf(double value) const
    {
        return ValueGraph::seriesPoint(0, value, 0, yStep, axisY, range).y();
    }
    // Where the value at index j of a record lies; false when it has no place on this axis.
    bool pointOf(const PatientRecord &record, int j, QPointF *point) const;
    void drawAxesAndGrid();
    void drawSeries();
    void drawFaintLines();
    void drawBands();
    void drawLabels();
    void drawLegend();
    void drawBandLegend();

    QPainter *painter;
    const ValueGraphData &data;
    const ValueGraphView &view;
    const double width;
    const double height;
    const QLocale &locale;
    QFont font;
    QFontMetricsF metrics;

    bool anyValue = false;
    bool onCalendar = false;
    ValueGraph::ValueRange range;
    double axisY = 0.0;
    double axisRight = 0.0;
    double xStep = 0.0;
    double yStep = 0.0;
    double labels = 10.0;
    // The calendar axis: its left end and width.
    double plotLeft = 60.0;
    double plotWidth = 0.0;
};

bool ValueDrawing::pointOf(const PatientRecord &record, int j, QPointF *point) const
{
    const double value = record.values.at(j);
    // A value without a number has no place on the axis; the line passes over it.
    if (!std::isfinite(value))
        return false;
    if (!onCalendar) {
        *point = ValueGraph::seriesPoint(j, value, xStep, yStep, axisY, range);
        return true;
    }
    if (record.dates.size() != record.values.size() || !record.dates.at(j).isValid())
        return false;
    *point = QPointF(DateAxis::position(record.dates.at(j), data.firstDate(), data.lastDate(),
                                        plotLeft, plotWidth),
                     yOf(value));
    return true;
}

void ValueDrawing::draw()
{
    // The caller's painter is handed back as it came.
    painter->save();
    painter->setFont(font);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(Qt::black, 1, Qt::SolidLine));

    axisY = height - 120.0;
    axisRight = width - 25.0;
    anyValue = data.maxCount() >= 1.0 && std::isfinite(data.minimum());
    onCalendar = view.axis == ValueGraphView::Axis::Date && data.hasDates();
    range = anyValue ? ValueGraph::fittedRange(data.minimum(), data.maximum())
                     : ValueGraph::ValueRange();
    yStep = ValueGraph::valueStep(height, range);
    xStep = ValueGraph::indexStep(width, data.maxCount());
    labels = ValueGraph::labelStep(yStep, metrics.height());
    // The last date as far from the right edge as the last visit of a long series.
    plotWidth = std::max(0.0, width - 95.0);

    drawAxesAndGrid();
    if (data.banded()) {
        drawFaintLines();
        drawBands();
    } else {
        drawSeries();
    }
    painter->setBrush(Qt::NoBrush);
    drawLabels();
    if (data.banded())
        drawBandLegend();
    else
        drawLegend();
    painter->restore();
}

void ValueDrawing::drawAxesAndGrid()
{
    QPainterPath axisPath;
    axisPath.moveTo(50, axisY);
    axisPath.lineTo(axisRight, axisY);
    axisPath.moveTo(60, axisY + 10);
    axisPath.lineTo(60, 15);
    if (anyValue) {
        const double grid = ValueGraph::gridStep(yStep, labels);
        // Multiples of the step above the axis, up to the top of the range; the loop is bounded
        // by the steps' spacing of at least three pixels.
        for (double g = std::floor(range.bottom / grid) * grid + grid; g <= range.top + grid * 1e-9;
             g += grid) {
            const double y = yOf(g);
            axisPath.moveTo(50, y);
            axisPath.lineTo(axisRight, y);
        }
    }
    if (onCalendar) {
        // Ticks on the calendar come with their labels.
    } else {
        for (int j = 1; j < data.maxCount(); ++j) {
            const double x = 60.0 + j * xStep;
            axisPath.moveTo(x, axisY);
            axisPath.lineTo(x, axisY + 10);
        }
    }
    painter->drawPath(axisPath);
}

void ValueDrawing::drawSeries()
{
    const QVector<PatientRecord> &records = data.records();
    QColor palette[64];
    const int colours = graphPalette().size();
    for (int c = 0; c < colours && c < 64; ++c)
        palette[c] = QColor(graphPalette().at(c));

    painter->save();
    QVector<QPointF> seriesPoints;
    for (int k = 0; k < records.size(); ++k) {
        const PatientRecord &record = records.at(k);
        seriesPoints.clear();
        QPointF point;
        for (int j = 0; j < record.values.size(); ++j)
            if (pointOf(record, j, &point))
                seriesPoints.append(point);
        // On the calendar a patient without dates has no line at all; over the visits every
        // patient keeps a path, an empty one without values.
        if (seriesPoints.isEmpty() && onCalendar)
            continue;
        const QColor &colour = palette[k % colours];
        painter->setPen(QPen(colour, 2));
        QPainterPath path;
        for (int j = 0; j < seriesPoints.size(); ++j) {
            if (j == 0)
                path.moveTo(seriesPoints.at(j));
            else
                path.lineTo(seriesPoints.at(j));
        }
        painter->drawPath(path);
        // A lone measurement makes a line of no length, which nobody would see.
        if (seriesPoints.size() == 1) {
            painter->save();
            painter->setBrush(colour);
            painter->drawEllipse(seriesPoints.first(), 2.0, 2.0);
            painter->restore();
        }
    }
    painter->restore();
}

void ValueDrawing::drawFaintLines()
{
    const QVector<PatientRecord> &records = data.records();
    const int stride = (records.size() + ValueGraph::kFaintLinesLimit - 1) / ValueGraph::kFaintLinesLimit;
    const int drawn = (records.size() + stride - 1) / stride;
    // Faint enough that where many run together the lines darken the plane by their number.
    const int alpha = std::clamp(12000 / std::max(drawn, 1), 6, 50);
    // A pixel device draws them without antialiasing, in batches of line segments: at a small
    // part of the cost of stroking thousands of antialiased polylines.
    painter->save();
    const QPaintEngine *engine = painter->paintEngine();
    if (engine && engine->type() == QPaintEngine::Raster)
        painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(QColor(60, 60, 60, alpha), 1));
    QVector<QLineF> segments;
    for (int k = 0; k < records.size(); k += stride) {
        const PatientRecord &record = records.at(k);
        QPointF previous;
        bool started = false;
        QPointF point;
        for (int j = 0; j < record.values.size(); ++j) {
            if (!pointOf(record, j, &point))
                continue;
            if (started)
                segments.append(QLineF(previous, point));
            previous = point;
            started = true;
        }
        // One batch a few thousand segments long, so that the page gets paths, not one huge one.
        if (segments.size() > 4000) {
            painter->drawLines(segments);
            segments.clear();
        }
    }
    if (!segments.isEmpty())
        painter->drawLines(segments);
    painter->restore();
}

void ValueDrawing::drawBands()
{
    const QVector<ValueBands::Band> &bands = onCalendar ? data.calendarBands() : data.visitBands();
    const auto xOf = [this](const ValueBands::Band &band) {
        if (!onCalendar)
            return 60.0 + band.position * xStep;
        const qint64 span = data.firstDate().daysTo(data.lastDate());
        return span <= 0 ? plotLeft + plotWidth * 0.5
                         : plotLeft + plotWidth * band.position / static_cast<double>(span);
    };
    // The bands in runs of neighbouring visits (or stretches): a gap breaks them.
    painter->save();
    int start = 0;
    while (start < bands.size()) {
        int end = start + 1;
        while (end < bands.size() && bands.at(end).slot == bands.at(end - 1).slot + 1)
            ++end;
        const auto polygon = [&](double ValueBands::Band::*upper, double ValueBands::Band::*lower) {
            QPolygonF shape;
            for (int i = start; i < end; ++i)
                shape << QPointF(xOf(bands.at(i)), yOf(bands.at(i).*upper));
            for (int i = end - 1; i >= start; --i)
                shape << QPointF(xOf(bands.at(i)), yOf(bands.at(i).*lower));
            return shape;
        };
        painter->setPen(Qt::NoPen);
        if (end - start == 1) {
            // A lone visit: its bands as bars about it.
            const double x = xOf(bands.at(start));
            const ValueBands::Band &band = bands.at(start);
            painter->fillRect(QRectF(QPointF(x - 4, yOf(band.p95)), QPointF(x + 4, yOf(band.p05))), kOuterBand);
            painter->fillRect(QRectF(QPointF(x - 4, yOf(band.p75)), QPointF(x + 4, yOf(band.p25))), kInnerBand);
            painter->setPen(QPen(kMedian, 2.5));
            painter->drawLine(QPointF(x - 6, yOf(band.median)), QPointF(x + 6, yOf(band.median)));
        } else {
            QPainterPath outer;
            outer.addPolygon(polygon(&ValueBands::Band::p95, &ValueBands::Band::p05));
            painter->fillPath(outer, kOuterBand);
            QPainterPath inner;
            inner.addPolygon(polygon(&ValueBands::Band::p75, &ValueBands::Band::p25));
            painter->fillPath(inner, kInnerBand);
            painter->setPen(QPen(kMedian, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            QPainterPath median;
            for (int i = start; i < end; ++i) {
                const QPointF point(xOf(bands.at(i)), yOf(bands.at(i).median));
                if (i == start)
                    median.moveTo(point);
                else
                    median.lineTo(point);
            }
            painter->drawPath(median);
        }
        start = end;
    }
    painter->restore();
}

void ValueDrawing::drawLabels()
{
    if (!anyValue)
        return;
    // The values, each on its grid line, ending left of the lines' start.
    double topLetters = 30.0;
    const double first = std::ceil(range.bottom / labels) * labels;
    for (double value = first; value <= range.top + labels * 1e-9; value += labels) {
        const QString text = locale.toString(value, 'f', 0);
        const double y = yOf(value);
        const double baseline = y + metrics.capHeight() * 0.5;
        painter->drawText(QPointF(textCoord(46 - metrics.horizontalAdvance(text)), textCoord(baseline)),
                          text);
        topLetters = std::min(topLetters, baseline - metrics.capHeight());
    }
    painter->drawText(QPointF(10, textCoord(std::min(25.0, topLetters - 3 - metrics.descent()))),
                      QStringLiteral("mmol/mol"));

    // Along the time axis: the title at its right end first, the labels where they keep clear
    // of it and of each other.
    const QString title = onCalendar ? tr("Date") : tr("Visit");
    const double baseline = axisY + 21;
    QVector<AxisText> texts;
    AxisText axisTitle;
    axisTitle.text = title;
    axisTitle.origin = QPointF(textCoord(width - 5 - metrics.horizontalAdvance(title)), baseline);
    axisTitle.box = QRectF(axisTitle.origin.x(), baseline - metrics.ascent(),
                           metrics.horizontalAdvance(title), metrics.height());
    texts.append(axisTitle);
    const auto label = [&](const QString &text, double x) {
        AxisText tick;
        tick.text = text;
        const double w = metrics.horizontalAdvance(text);
        tick.origin = QPointF(textCoord(x - w * 0.5), baseline);
        tick.box = QRectF(tick.origin.x(), baseline - metrics.capHeight(), w, metrics.capHeight());
        texts.append(tick);
    };
    QPainterPath ticks;
    if (onCalendar) {
        const auto labelWidth = [&](DateAxis::Unit unit) {
            const DateAxis::Step sample{unit, 1};
            return metrics.horizontalAdvance(DateAxis::tickText(data.lastDate(), sample, locale));
        };
        const DateAxis::Step step = DateAxis::tickStep(data.firstDate(), data.lastDate(), plotWidth, labelWidth);
        for (const QDate &date : DateAxis::ticks(data.firstDate(), data.lastDate(), step)) {
            const double x = DateAxis::position(date, data.firstDate(), data.lastDate(), plotLeft, plotWidth);
            ticks.moveTo(x, axisY);
            ticks.lineTo(x, axisY + 10);
            label(DateAxis::tickText(date, step, locale), x);
        }
    } else {
        const int count = static_cast<int>(data.maxCount());
        const int stride = ValueGraph::indexLabelStride(
            xStep, metrics.horizontalAdvance(QString::number(std::max(count, 1))));
        for (int k = 0; k < count; k += stride)
            label(QString::number(k + 1), 60.0 + k * xStep);
    }
    painter->drawPath(ticks);
    for (const AxisText &text : keepClear(texts, QRectF(0, 0, width, height), {}, 4.0))
        painter->drawText(text.origin, text.text);
}

void ValueDrawing::drawLegend()
{
    const QVector<PatientRecord> &records = data.records();
    // No ID runs past the right edge: one wider than a row is cut short with an ellipsis.
    const double widest = std::max(1.0, width - 20 - 25 - 15 - 1);
    QVector<QString> ids;
    QVector<double> widths;
    ids.reserve(records.size());
    widths.reserve(records.size());
    for (const PatientRecord &record : records) {
        QString id = xmlSafeText(record.id);
        double w = metrics.horizontalAdvance(id);
        if (w > widest) {
            id = metrics.elidedText(id, Qt::ElideRight, widest);
            w = metrics.horizontalAdvance(id);
        }
        ids.append(id);
        widths.append(std::ceil(w));
        // Past what any drawing shows; the rest is counted, not measured.
        if (ids.size() > 5000)
            break;
    }
    const int total = records.size();
    const auto moreText = [&](int more) {
        return tr("… and %1 more").arg(locale.toString(more));
    };
    LegendLayout::Layout layout = LegendLayout::layOut(
        widths, width, axisY + 30, height,
        [&](int more) { return metrics.horizontalAdvance(moreText(more + total - ids.size())); });
    for (const LegendLayout::Placed &entry : qAsConst(layout.entries)) {
        painter->fillRect(QRectF(entry.square, QSizeF(20, 20)), QColor(graphColourName(entry.index)));
        painter->drawText(QPointF(textCoord(entry.text.x()), textCoord(entry.text.y())),
                          ids.at(entry.index));
    }
    const int more = layout.more + total - ids.size();
    if (more > 0 && layout.moreShown)
        painter->drawText(QPointF(textCoord(layout.moreText.x()), textCoord(layout.moreText.y())),
                          moreText(more));
}

void ValueDrawing::drawBandLegend()
{
    const int total = data.records().size();
    const int stride = (total + ValueGraph::kFaintLinesLimit - 1) / ValueGraph::kFaintLinesLimit;
    const QStringList texts{tr("Median"), tr("Interquartile range"), tr("5–95 %"),
                            stride > 1 ? tr("%1 patients, a faint line for 1 in %2")
                                             .arg(locale.toString(total), locale.toString(stride))
                                       : tr("%1 patients").arg(locale.toString(total))};
    QVector<double> widths;
    for (const QString &text : texts)
        widths.append(std::ceil(metrics.horizontalAdvance(text)));
    const LegendLayout::Layout layout =
        LegendLayout::layOut(widths, width, axisY + 30, height, [](int) { return 0.0; });
    for (const LegendLayout::Placed &entry : layout.entries) {
        const QRectF square(entry.square, QSizeF(20, 20));
        switch (entry.index) {
        case 0:
            painter->save();
            painter->setPen(QPen(kMedian, 2.5));
            painter->drawLine(QPointF(square.left(), square.center().y()),
                              QPointF(square.right(), square.center().y()));
            painter->restore();
            break;
        case 1:
            painter->fillRect(square, kInnerBand);
            break;
        case 2:
            painter->fillRect(square, kOuterBand);
            break;
        default:
            painter->save();
            painter->setPen(QPen(QColor(60, 60, 60), 1));
            painter->drawLine(square.bottomLeft(), square.topRight());
            painter->restore();
            break;
        }
        painter->drawText(QPointF(textCoord(entry.text.x()), textCoord(entry.text.y())),
                          texts.at(entry.index));
    }
}

} // namespace

ValueGraphData::ValueGraphData(QVector<PatientRecord> records) : series(std::move(records))
{
    for (const PatientRecord &record : qAsConst(series)) {
        bool any = false;
        for (double value : record.values) {
            if (!std::isfinite(value))
                continue;
            any = true;
            lowest = std::isnan(lowest) ? value : std::min(lowest, value);
            highest = std::isnan(highest) ? value : std::max(highest, value);
        }
        if (!record.values.isEmpty() && any)
            longest = std::max(longest, static_cast<double>(record.values.size()));
        if (record.dates.size() == record.values.size()) {
            for (const QDate &date : record.dates) {
                if (!date.isValid())
                    continue;
                if (!firstDay.isValid() || date < firstDay)
                    firstDay = date;
                if (!lastDay.isValid() || date > lastDay)
                    lastDay = date;
            }
        }
    }
    if (banded()) {
        byVisit = ValueBands::visitBands(series);
        if (hasDates()) {
            months = ValueBands::stretchMonths(firstDay, lastDay);
            byCalendar = ValueBands::calendarBands(series, firstDay, months);
        }
    }
}

void drawValueGraph(QPainter *painter, const ValueGraphData &data, const ValueGraphView &view,
                    double width, double height, const QLocale &locale, double dotsPerInch)
{
    ValueDrawing(painter, data, view, width, height, locale, dotsPerInch).draw();
}
