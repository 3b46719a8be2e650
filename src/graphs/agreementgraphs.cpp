#include "agreementgraphs.h"

#include "agreementgeometry.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

using namespace AgreementGeometry;

namespace {

QString cellText(double value) { return std::isnan(value) ? QString() : QString::number(value, 'f', 2); }

constexpr double kLineGap = 4.0;

} // namespace

void AgreementGraph::paintEvent(QPaintEvent *)
{
    picture.paint(this, [this](QPainter *painter, double width, double height) { drawGraph(painter, width, height); });
}

void AgreementGraph::redraw()
{
    picture.invalidate();
    update();
}

AgreementHeatmap::AgreementHeatmap(QString title, QStringList labels, QVector<double> values, QStringList tooltips,
                                   QString legendTitle, QString footer)
    : title(std::move(title)), labels(std::move(labels)), values(std::move(values)), tooltips(std::move(tooltips)),
      legendTitle(std::move(legendTitle)), footer(std::move(footer))
{
    setMinimumSize(400, 300);
    setMouseTracking(true);
}

AgreementHeatmap::Extents AgreementHeatmap::extents(const QFontMetricsF &metrics, double width) const
{
    double widest = 0.0;
    for (const QString &label : labels)
        widest = std::max(widest, metrics.horizontalAdvance(label));
    const double footerHeight = footer.isEmpty()
        ? 0.0
        : metrics.boundingRect(QRectF(0, 0, std::max(1.0, width - 2 * kMargin), 1e6), Qt::TextWordWrap, footer).height()
            + kLineGap;
    return {widest, widest + kLineGap, metrics.height() + kLineGap, footerHeight};
}

void AgreementHeatmap::drawGraph(QPainter *painter, double width, double height)
{
    painter->save();
    const QFontMetricsF metrics(painter->font());
    const Extents e = extents(metrics, width);
    const int count = labels.size();
    const HeatmapLayout layout = heatmapLayout(width, height, count, e.rowLabels, e.columnLabels, e.title, e.footer);
    const QColor ink = painter->pen().color();

    painter->drawText(QRectF(kMargin, kMargin, width - 2 * kMargin, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      title);

    for (int i = 0; i < count; ++i) {
        const double y = layout.grid.top() + i * layout.cell;
        painter->drawText(QRectF(kMargin, y, e.rowLabels, layout.cell), Qt::AlignRight | Qt::AlignVCenter, labels.at(i));
        // Column labels read upward, their ends at the grid.
        painter->save();
        painter->translate(layout.grid.left() + i * layout.cell, layout.grid.top() - kLineGap);
        painter->rotate(-90);
        painter->drawText(QRectF(0, 0, e.rowLabels, layout.cell), Qt::AlignLeft | Qt::AlignVCenter, labels.at(i));
        painter->restore();
    }

    // The numbers shrink with small cells, and are left to the tooltip where even that does not fit.
    QFont cellFont = painter->font();
    const double widest = metrics.horizontalAdvance(QStringLiteral("-0.00")) + 4;
    if (layout.cell < widest && cellFont.pointSizeF() > 0)
        cellFont.setPointSizeF(std::max(4.0, cellFont.pointSizeF() * std::max(0.6, layout.cell / widest)));
    painter->setFont(cellFont);
    const bool numbers = QFontMetricsF(cellFont).horizontalAdvance(QStringLiteral("-0.00")) + 2 <= layout.cell;
    for (int row = 0; row < count; ++row) {
        for (int column = 0; column < count; ++column) {
            const int index = row * count + column;
            const double value = index < values.size() ? values.at(index) : std::numeric_limits<double>::quiet_NaN();
            const QRectF cell(layout.grid.left() + column * layout.cell, layout.grid.top() + row * layout.cell,
                              layout.cell, layout.cell);
            const QColor fill = divergingColour(value);
            painter->fillRect(cell, fill);
            painter->setPen(QPen(Qt::white, 1));
            painter->drawRect(cell);
            painter->setPen(textColourOn(fill));
            if (numbers)
                painter->drawText(cell, Qt::AlignCenter, cellText(value));
        }
    }

    // The legend: the scale from 1 at the top to -1 at the bottom.
    painter->restore();
    painter->save();
    QLinearGradient gradient(layout.legend.topLeft(), layout.legend.bottomLeft());
    for (int step = 0; step <= 8; ++step) {
        const double share = step / 8.0;
        gradient.setColorAt(share, divergingColour(1.0 - 2.0 * share));
    }
    painter->fillRect(layout.legend, gradient);
    painter->setPen(ink);
    painter->drawRect(layout.legend);
    for (int tick = 0; tick <= 4; ++tick) {
        const double value = 1.0 - tick * 0.5;
        const double y = layout.legend.top() + tick * 0.25 * layout.legend.height();
        painter->drawLine(QPointF(layout.legend.right(), y), QPointF(layout.legend.right() + 3, y));
        painter->drawText(QRectF(layout.legend.right() + 5, y - metrics.height() / 2, kLegendLabelWidth, metrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, QString::number(value, 'f', 1));
    }
    painter->drawText(QRectF(layout.legend.left() - kLegendGap, layout.legend.top() - metrics.height() - kLineGap,
                             kLegendBarWidth + kLegendGap + kLegendLabelWidth, metrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, legendTitle);

    if (!footer.isEmpty())
        painter->drawText(QRectF(kMargin, layout.grid.bottom() + kLineGap, width - 2 * kMargin, e.footer),
                          Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, footer);
    painter->restore();
}

QString AgreementHeatmap::toolTipAt(QPointF point) const
{
    const QFontMetricsF metrics(font());
    const Extents e = extents(metrics, width());
    const HeatmapLayout layout =
        heatmapLayout(width(), height(), labels.size(), e.rowLabels, e.columnLabels, e.title, e.footer);
    const int index = cellAt(layout, labels.size(), point);
    return index >= 0 && index < tooltips.size() ? tooltips.at(index) : QString();
}

bool AgreementHeatmap::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString text = toolTipAt(help->pos());
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text, this);
        }
        return true;
    }
    return AgreementGraph::event(event);
}

AgreementIdealGraph::AgreementIdealGraph(agreement::MethodAgreement agreement, QStringList combinationNames,
                                         QString emptyHint)
    : result(agreement), names(std::move(combinationNames)), hint(std::move(emptyHint)),
      ranked(agreement::rankedByIdeal(result)), selected(ranked[0])
{
    setMinimumSize(400, 260);
}

void AgreementIdealGraph::setSelectedCombination(int combination)
{
    if (combination < 0 || combination >= kCombinationCount || combination == selected)
        return;
    selected = combination;
    redraw();
}

void AgreementIdealGraph::drawGraph(QPainter *painter, double width, double height)
{
    painter->save();
    const QFontMetricsF metrics(painter->font());
    if (result.markedPatients == 0) {
        painter->drawText(QRectF(kMargin, kMargin, width - 2 * kMargin, height - 2 * kMargin),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, hint);
        painter->restore();
        return;
    }
    const double split = width * 0.6;
    drawRanking(painter, QRectF(0, 0, split, height));
    drawConfusion(painter, QRectF(split, 0, width - split, height));
    painter->restore();
}

void AgreementIdealGraph::drawRanking(QPainter *painter, const QRectF &area)
{
    const QFontMetricsF metrics(painter->font());
    const QColor ink = painter->pen().color();
    double labelWidth = 0.0;
    for (const QString &name : names)
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(name));
    labelWidth = std::min(labelWidth, area.width() * 0.5);
    const double top = area.top() + kMargin + metrics.height() + kLineGap;
    const double bottom = area.bottom() - kMargin - metrics.height() - kLineGap;
    const double left = area.left() + kMargin + labelWidth + 8;
    const double right = area.right() - kMargin - 8;
    const double rowHeight = std::max(1.0, (bottom - top) / kCombinationCount);

    painter->drawText(QRectF(area.left() + kMargin, area.top() + kMargin, area.width() - 2 * kMargin, metrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, tr("Kappa against the ideal marks, 95% interval"));

    // The selected row under everything else.
    for (int position = 0; position < kCombinationCount; ++position) {
        if (ranked[std::size_t(position)] == selected)
            painter->fillRect(QRectF(area.left(), top + position * rowHeight, area.width(), rowHeight),
                              QColor(0xE8, 0xEE, 0xF6));
    }

    // The scale: a line at every half, the zero line darker.
    for (int tick = 0; tick <= 4; ++tick) {
        const double value = -1.0 + tick * 0.5;
        const double x = axisX(value, left, right);
        painter->setPen(QPen(tick == 2 ? ink : QColor(0xC8, 0xC8, 0xC8), 1));
        painter->drawLine(QPointF(x, top), QPointF(x, bottom));
        painter->setPen(ink);
        painter->drawText(QRectF(x - 20, bottom + kLineGap, 40, metrics.height()), Qt::AlignCenter,
                          QString::number(value, 'f', 1));
    }

    for (int position = 0; position < kCombinationCount; ++position) {
        const int c = ranked[std::size_t(position)];
        const KappaStatistics &k = result.ideal[std::size_t(c)].statistics;
        const double y = top + (position + 0.5) * rowHeight;
        const QRectF row(area.left(), top + position * rowHeight, area.width(), rowHeight);
        painter->setPen(ink);
        painter->drawText(QRectF(area.left() + kMargin, row.top(), labelWidth, rowHeight), Qt::AlignRight | Qt::AlignVCenter,
                          metrics.elidedText(names.value(c), Qt::ElideRight, labelWidth));
        if (std::isnan(k.kappa)) {
            painter->drawText(QRectF(left, row.top(), right - left, rowHeight), Qt::AlignCenter,
                              tr("no kappa (n = %1)").arg(k.n));
            continue;
        }
        const QColor colour = divergingColour(k.kappa);
        painter->setPen(QPen(ink, 1.5));
        painter->drawLine(QPointF(axisX(k.low, left, right), y), QPointF(axisX(k.high, left, right), y));
        const double radius = std::max(2.0, std::min(6.0, rowHeight * 0.25));
        painter->setBrush(colour);
        painter->drawEllipse(QPointF(axisX(k.kappa, left, right), y), radius, radius);
        painter->setBrush(Qt::NoBrush);
    }
}

void AgreementIdealGraph::drawConfusion(QPainter *painter, const QRectF &area)
{
    const QFontMetricsF metrics(painter->font());
    const QColor ink = painter->pen().color();
    const agreement::IdealAgreement &ideal = result.ideal[std::size_t(selected)];
    const QStringList quadrants = {tr("1 W/W"), tr("2 B/W"), tr("3 B/B"), tr("4 W/B")};
    double labelWidth = 0.0;
    for (const QString &q : quadrants)
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(q));

    const QRectF titleRect(area.left() + kMargin, area.top() + kMargin, area.width() - 2 * kMargin, 2 * metrics.height());
    painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                      tr("Confusion matrix: %1").arg(names.value(selected)));
    const double top = titleRect.bottom() + 2 * metrics.height() + kLineGap;
    const double left = area.left() + kMargin + metrics.height() + labelWidth + kLineGap;
    const double side = std::max(
        4.0, std::min(area.right() - kMargin - left, area.bottom() - kMargin - top - metrics.height()) / 4.0);

    painter->drawText(QRectF(left, top - 2 * metrics.height() - kLineGap, 4 * side, metrics.height()), Qt::AlignCenter,
                      tr("Assigned quadrant"));
    painter->save();
    painter->translate(area.left() + kMargin, top + 4 * side);
    painter->rotate(-90);
    painter->drawText(QRectF(0, 0, 4 * side, metrics.height()), Qt::AlignCenter, tr("Ideal quadrant"));
    painter->restore();

    qint64 largest = 1;
    for (qint64 count : ideal.confusion)
        largest = std::max(largest, count);
    // Column heads shrink to the quadrant's number where its letters do not fit.
    const bool fullHeads = labelWidth + 4 <= side;
    for (int i = 0; i < 4; ++i) {
        painter->setPen(ink);
        painter->drawText(QRectF(left + i * side, top - metrics.height() - kLineGap, side, metrics.height()),
                          Qt::AlignCenter, fullHeads ? quadrants.at(i) : QString::number(i + 1));
        painter->drawText(QRectF(left - labelWidth - kLineGap, top + i * side, labelWidth, side),
                          Qt::AlignRight | Qt::AlignVCenter, quadrants.at(i));
        for (int j = 0; j < 4; ++j) {
            const qint64 count = ideal.confusion[std::size_t(i * 4 + j)];
            const QRectF cell(left + j * side, top + i * side, side, side);
            // Counts on the blue side of the scale: the more patients, the deeper.
            const QColor fill = divergingColour(double(count) / double(largest));
            painter->fillRect(cell, fill);
            painter->setPen(i == j ? QPen(ink, 2) : QPen(Qt::white, 1));
            painter->drawRect(cell);
            painter->setPen(textColourOn(fill));
            painter->drawText(cell, Qt::AlignCenter, QString::number(count));
        }
    }
}
