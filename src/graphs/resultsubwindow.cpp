#include "resultsubwindow.h"

#include "graphgeometry.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>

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

QString number(double value)
{
    return QString::number(value, 'g', 6);
}

} // namespace

ResultSubWindow::ResultSubWindow(QVector<PatientScores> scores, double yMethod, double xMethod,
                                 double yCenter, double xCenter)
    : scores(std::move(scores)),
      yMethod(yMethod),
      xMethod(xMethod),
      yCenter(yCenter),
      xCenter(xCenter),
      xMin(std::numeric_limits<double>::max()),
      xMax(-std::numeric_limits<double>::max()),
      yMin(std::numeric_limits<double>::max()),
      yMax(-std::numeric_limits<double>::max())
{
    for (const PatientScores &patient : qAsConst(this->scores)) {
        if (!hasPlace(patient))
            continue;
        ++placedCount;
        const double c = convergenceOf(patient);
        const double v = variabilityOf(patient);
        if (c < xMin)
            xMin = c;
        if (c > xMax)
            xMax = c;
        if (v < yMin)
            yMin = v;
        if (v > yMax)
            yMax = v;
    }
}

double ResultSubWindow::convergenceOf(const PatientScores &patient) const
{
    const int index = ResultGraph::methodIndex(xMethod);
    return index < 0 ? kNotANumber : patient.convergence.at(static_cast<size_t>(index));
}

double ResultSubWindow::variabilityOf(const PatientScores &patient) const
{
    const int index = ResultGraph::methodIndex(yMethod);
    return index < 0 ? kNotANumber : patient.variability.at(static_cast<size_t>(index));
}

bool ResultSubWindow::hasPlace(const PatientScores &patient) const
{
    return std::isfinite(convergenceOf(patient)) && std::isfinite(variabilityOf(patient));
}

void ResultSubWindow::drawGraph(QPainter *painter, double width, double height)
{
    // Whatever device this drawing is for, the members now belong to it and no longer to the
    // widget's picture.
    picture.invalidate();

    const double cx = width * 0.5;
    const double cy = height * 0.5;
    // Without a finite centre, or without a patient that has both values, there is no plane to
    // place anybody in: the graph keeps its frame and says so.
    const bool placing = placedCount > 0 && std::isfinite(xCenter) && std::isfinite(yCenter);

    axisPath = QPainterPath();

    const ResultGraph::AxisScale xAxis =
        ResultGraph::axisScale(placing ? xMin : 0.0, placing ? xMax : 0.0,
                               placing ? xCenter : 0.0, width - 60.0);
    const ResultGraph::AxisScale yAxis =
        ResultGraph::axisScale(placing ? yMin : 0.0, placing ? yMax : 0.0,
                               placing ? yCenter : 0.0, height - 80.0);
    xScale = xAxis.pixelsPerUnit();
    yScale = yAxis.pixelsPerUnit();

    points.fill(QPointF(kNotANumber, kNotANumber), scores.size());
    if (placing) {
        for (int i = 0; i < scores.size(); ++i) {
            const PatientScores &patient = scores.at(i);
            if (hasPlace(patient))
                points[i] = QPointF(xAxis.offset(convergenceOf(patient)) + cx,
                                    cy - yAxis.offset(variabilityOf(patient)));
        }
    }

    const QFont font = painter->font();
    const QPen pen = painter->pen();
    drawQuadrantLabels(painter, width, height);
    painter->setPen(pen);
    painter->setFont(font);

    axisPath.moveTo(10, cy);
    axisPath.lineTo(width - 10, cy);
    axisPath.moveTo(cx, 10);
    axisPath.lineTo(cx, height - 10);

    if (placing) {
        const double xTicks[] = {xAxis.offset(xMin), xAxis.offset(xMin) * 0.5, xAxis.offset(xMax),
                                 xAxis.offset(xMax) * 0.5};
        const double xLabels[] = {xMin, ResultGraph::midpoint(xCenter, xMin), xMax,
                                  ResultGraph::midpoint(xCenter, xMax)};
        for (int t = 0; t < 4; ++t) {
            const double x = xTicks[t] + cx;
            axisPath.moveTo(x, cy);
            axisPath.lineTo(x, cy + 10);
            painter->drawText(textCoord(x + 2), textCoord(cy + 12), number(xLabels[t]));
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
            painter->drawText(textCoord(cx - w), textCoord(y + 10), label);
        }
    }

    painter->drawPath(axisPath);

    if (placing) {
        painter->drawText(textCoord(cx + 2), textCoord(cy + 10), number(xCenter));
        const QString centre = number(yCenter);
        const int w = painter->fontMetrics().horizontalAdvance(centre);
        painter->drawText(textCoord(cx - w - 3), textCoord(cy - 2), centre);

        const QBrush brush = painter->brush();
        painter->setBrush(QBrush(Qt::black, Qt::SolidPattern));
        for (int i = 0; i < scores.size(); ++i) {
            if (!hasPlace(scores.at(i)))
                continue;
            const QPointF point = points.at(i);
            painter->drawEllipse(point, 2.0, 2.0);
            painter->drawText(textCoord(point.x() + 4), textCoord(point.y() + 4),
                              xmlSafeText(scores.at(i).id));
        }
        painter->setBrush(brush);
    } else {
        const QString note = placedCount > 0
            ? tr("Nothing to place: the population has no centre for these methods")
            : tr("Nothing to place: no patient has a value for both methods");
        const int w = painter->fontMetrics().horizontalAdvance(note);
        painter->drawText(textCoord(cx - w * 0.5), textCoord(cy - 30), note);
    }

    const QString convergence = tr("Convergence");
    painter->drawText(textCoord(width - painter->fontMetrics().horizontalAdvance(convergence) - 10),
                      textCoord(cy + 25), convergence);
    const QString variability = tr("Variability");
    painter->drawText(textCoord(cx - painter->fontMetrics().horizontalAdvance(variability) - 3), 30,
                      variability);

    drawMethodLines(painter, height);
}

void ResultSubWindow::drawQuadrantLabels(QPainter *painter, double width, double height)
{
    painter->setFont(QFont(QStringLiteral("Arial"), 30));
    painter->setPen(QColor(128, 128, 128, 100));
    const int left = textCoord(width / 4);
    const int right = textCoord(3 * width / 4);
    const int top = textCoord(height / 4);
    const int bottom = textCoord(3 * height / 4);
    painter->drawText(left, top, tr("B/W"));
    painter->drawText(right, top, tr("W/W"));
    painter->drawText(left, bottom, tr("B/B"));
    painter->drawText(right, bottom, tr("W/B"));
}

void ResultSubWindow::drawMethodLines(QPainter *painter, double height)
{
    const int x = ResultGraph::methodIndex(xMethod);
    const int y = ResultGraph::methodIndex(yMethod);
    const QString convergenceName = x < 0 ? QString() : tr(convergenceNames[x]);
    const QString variabilityName = y < 0 ? QString() : tr(variabilityNames[y]);
    painter->drawText(5, textCoord(height - 2), tr("Convergence: ") + convergenceName);
    painter->drawText(5, textCoord(height - 15), tr("Variability: ") + variabilityName);
}

void ResultSubWindow::paintEvent(QPaintEvent *)
{
    picture.paint(this, [this](QPainter *painter, double w, double h) { drawGraph(painter, w, h); });
}
