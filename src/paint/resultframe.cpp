#include "resultframe.h"

#include "textsafety.h"
#include "ticks.h"

#include <QCoreApplication>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace {

QString number(double value)
{
    return QString::number(value, 'g', 6);
}

// value kept between lowest and highest; their middle when they leave no room.
double clampInto(double value, double lowest, double highest)
{
    if (lowest > highest)
        return (lowest + highest) * 0.5;
    return std::clamp(value, lowest, highest);
}

class FrameLayout
{
    // The texts keep the context of the window that first showed them.
    Q_DECLARE_TR_FUNCTIONS(ResultSubWindow)

public:
    FrameLayout(const ResultGraphData &graphData, const ResultGraph::PlaneView &plane, double drawingWidth,
                double drawingHeight, const QFontMetricsF &fontMetrics)
        : data(graphData), view(plane), width(drawingWidth), height(drawingHeight), metrics(fontMetrics)
    {
    }

    ResultFrame layOut();

private:
    // A number's digits stand between the baseline and the capitals' height: that is what must
    // keep clear. A word's letters take the font's whole height.
    AxisText numberText(const QString &text, double left, double baseline) const;
    AxisText wordText(const QString &text, double left, double baseline) const;
    void fullTicks(ResultFrame *frame, QVector<AxisText> *texts, const ResultGraph::AxisScale &xAxis,
                   const ResultGraph::AxisScale &yAxis) const;
    void viewTicks(ResultFrame *frame, QVector<AxisText> *texts, const QPointF &axes,
                   const ResultGraph::AxisScale &xAxis, const ResultGraph::AxisScale &yAxis) const;

    const ResultGraphData &data;
    const ResultGraph::PlaneView &view;
    const double width;
    const double height;
    const QFontMetricsF &metrics;
};

AxisText FrameLayout::numberText(const QString &text, double left, double baseline) const
{
    AxisText axisText;
    axisText.text = text;
    axisText.origin = QPointF(textCoord(left), textCoord(baseline));
    axisText.box = QRectF(axisText.origin.x(), axisText.origin.y() - metrics.capHeight(),
                          metrics.horizontalAdvance(text), metrics.capHeight());
    return axisText;
}

AxisText FrameLayout::wordText(const QString &text, double left, double baseline) const
{
    AxisText axisText;
    axisText.text = text;
    axisText.origin = QPointF(textCoord(left), textCoord(baseline));
    axisText.box = QRectF(axisText.origin.x(), axisText.origin.y() - metrics.ascent(),
                          metrics.horizontalAdvance(text), metrics.ascent() + metrics.descent());
    return axisText;
}

ResultFrame FrameLayout::layOut()
{
    ResultFrame frame;
    const double cx = width * 0.5;
    const double cy = height * 0.5;
    const bool placing = data.placeable();
    const ResultGraph::AxisScale xAxis = ResultGraph::axisScale(view.x, ResultGraph::xSpan(width));
    const ResultGraph::AxisScale yAxis = ResultGraph::axisScale(view.y, ResultGraph::ySpan(height));

    // Where the axes cross in the plane; in the full view the middle of the drawing.
    frame.centrePixel = placing ? QPointF(cx + xAxis.offset(data.convergenceCentre()),
                                          cy - yAxis.offset(data.variabilityCentre()))
                                : QPointF(cx, cy);
    const QPointF &centre = frame.centrePixel;

    // An axis whose centre line lies outside the view is kept at the edge, dashed, so that its
    // ticks stay readable without passing for the centre.
    const QPointF axes(clampInto(centre.x(), 10, width - 10), clampInto(centre.y(), 10, height - 10));
    const bool horizontalOnCentre = axes.y() == centre.y();
    const bool verticalOnCentre = axes.x() == centre.x();
    QPainterPath &horizontal = horizontalOnCentre ? frame.axes : frame.offCentreAxes;
    horizontal.moveTo(10, axes.y());
    horizontal.lineTo(width - 10, axes.y());
    QPainterPath &vertical = verticalOnCentre ? frame.axes : frame.offCentreAxes;
    vertical.moveTo(axes.x(), 10);
    vertical.lineTo(axes.x(), height - 10);

    // In order of importance: the axis titles, the centre's values, then the ticks, which give
    // way to them and to each other.
    QVector<AxisText> texts;
    const QString convergence = tr("Convergence");
    // Below the row of tick labels, clear of their digits by more than the gap that frame texts
    // keep; above the axis when that would run into the method lines at the bottom, as the tick
    // labels then are.
    const double tickRow = axes.y() + std::max(12.0, metrics.capHeight() + 3);
    double titleBaseline = std::max(axes.y() + 25.0, tickRow + 4 + metrics.ascent());
    const double above = axes.y() - 4 - metrics.capHeight() - 3 - metrics.descent();
    if (titleBaseline + metrics.descent() > height - 30 && above - metrics.ascent() >= 0)
        titleBaseline = above;
    texts.append(wordText(convergence, width - metrics.horizontalAdvance(convergence) - 10,
                          titleBaseline));
    const QString variability = tr("Variability");
    double variabilityX = axes.x() - metrics.horizontalAdvance(variability) - 3;
    if (variabilityX < 0)
        variabilityX = axes.x() + 3;
    texts.append(wordText(variability, variabilityX, 30));
    if (placing && horizontalOnCentre && verticalOnCentre) {
        texts.append(numberText(number(data.convergenceCentre()), centre.x() + 2,
                                centre.y() + std::max(10.0, metrics.capHeight() + 1)));
        const QString centreY = number(data.variabilityCentre());
        texts.append(numberText(centreY, centre.x() - metrics.horizontalAdvance(centreY) - 3,
                                centre.y() - 2));
    }
    if (placing) {
        if (view == data.fullView())
            fullTicks(&frame, &texts, xAxis, yAxis);
        else
            viewTicks(&frame, &texts, axes, xAxis, yAxis);
    }
    // The axes as thin bands that no text may cross.
    const QVector<QRectF> axisLines{QRectF(10, axes.y() - 0.5, width - 20, 1),
                                    QRectF(axes.x() - 0.5, 10, 1, height - 20)};
    frame.texts = keepClear(texts, QRectF(0, 0, width, height), axisLines, 3.0);
    if (!placing) {
        const QString note = data.placedCount() > 0
            ? tr("Nothing to place: the population has no centre for these methods")
            : tr("Nothing to place: no patient has a value for both methods");
        frame.texts.append(wordText(note, cx - metrics.horizontalAdvance(note) * 0.5, cy - 30));
    }
    return frame;
}

void FrameLayout::fullTicks(ResultFrame *frame, QVector<AxisText> *texts,
                            const ResultGraph::AxisScale &xAxis,
                            const ResultGraph::AxisScale &yAxis) const
{
    const double cx = width * 0.5;
    const double cy = height * 0.5;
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
        frame->ticks.moveTo(x, cy);
        frame->ticks.lineTo(x, cy + 10);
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
        frame->ticks.moveTo(cx, y);
        frame->ticks.lineTo(cx - 10, y);
        const QString label = number(yLabels[t]);
        const double w = metrics.horizontalAdvance(label);
        // Below its tick, ending short of the vertical axis; above it at the bottom edge.
        double baseline = y + std::max(10.0, metrics.capHeight() + 2);
        if (baseline > height - 2)
            baseline = y - 3;
        texts->append(numberText(label, cx - w - 3, baseline));
    }
}

void FrameLayout::viewTicks(ResultFrame *frame, QVector<AxisText> *texts, const QPointF &axes,
                            const ResultGraph::AxisScale &xAxis,
                            const ResultGraph::AxisScale &yAxis) const
{
    const double cx = width * 0.5;
    const double cy = height * 0.5;
    const QPointF low = ResultGraph::valueAt(view, width, height, QPointF(10, height - 10));
    const QPointF high = ResultGraph::valueAt(view, width, height, QPointF(width - 10, 10));

    const ResultGraph::Ticks xTicks =
        ResultGraph::niceTicks(low.x(), high.x(), std::max(2, static_cast<int>((width - 20) / 100)));
    // Below the axis, unless that runs into the method lines at the bottom.
    const double below = axes.y() + std::max(12.0, metrics.capHeight() + 3);
    const double labelY = below > height - 30 ? axes.y() - 4 : below;
    for (double t : xTicks.values) {
        const double x = cx + xAxis.offset(t);
        if (!(x >= 10 && x <= width - 10))
            continue;
        frame->ticks.moveTo(x, axes.y());
        frame->ticks.lineTo(x, axes.y() + 10);
        texts->append(numberText(ResultGraph::tickText(t, xTicks.step), x + 2, labelY));
    }

    const ResultGraph::Ticks yTicks =
        ResultGraph::niceTicks(low.y(), high.y(), std::max(2, static_cast<int>((height - 20) / 60)));
    for (double t : yTicks.values) {
        const double y = cy - yAxis.offset(t);
        if (!(y >= 10 && y <= height - 10))
            continue;
        frame->ticks.moveTo(axes.x(), y);
        frame->ticks.lineTo(axes.x() - 10, y);
        const QString label = ResultGraph::tickText(t, yTicks.step);
        const double w = metrics.horizontalAdvance(label);
        double left = axes.x() - w - 3;
        if (left < 2)
            left = axes.x() + 4;
        texts->append(numberText(label, left, y + std::max(10.0, metrics.capHeight() + 2)));
    }
}

} // namespace

ResultFrame layOutResultFrame(const ResultGraphData &data, const ResultGraph::PlaneView &view,
                              double width, double height, const QFontMetricsF &metrics)
{
    return FrameLayout(data, view, width, height, metrics).layOut();
}
