#include "agreementgraphs.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

void AgreementGraph::paintEvent(QPaintEvent *)
{
    picture.paint(this, [this](QPainter *painter, double width, double height) { drawGraph(painter, width, height); });
}

void AgreementGraph::redraw()
{
    picture.invalidate();
    update();
}

AgreementHeatmap::AgreementHeatmap(AgreementPictures::Heatmap heatmap, QStringList cellTooltips)
    : data(std::move(heatmap)), tooltips(std::move(cellTooltips))
{
    setMinimumSize(400, 300);
    setMouseTracking(true);
}

void AgreementHeatmap::setHeatmap(AgreementPictures::Heatmap heatmap, QStringList newTooltips)
{
    data = std::move(heatmap);
    tooltips = std::move(newTooltips);
    redraw();
}

void AgreementHeatmap::drawGraph(QPainter *painter, double width, double height)
{
    AgreementPictures::drawHeatmap(painter, data, width, height);
}

// Tests the point with the font and size of the widget itself, so that the cells found match those
// painted; an index without a text gives an empty string.
QString AgreementHeatmap::toolTipAt(QPointF point) const
{
    const int index = AgreementPictures::heatmapCellAt(data, font(), width(), height(), point);
    return index >= 0 && index < tooltips.size() ? tooltips.at(index) : QString();
}

bool AgreementHeatmap::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString text = toolTipAt(help->pos());
        if (text.isEmpty()) {
            // Off the cells the previous text has to go at once; returning true still keeps the
            // event from the base class.
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text, this);
        }
        return true;
    }
    return AgreementGraph::event(event);
}

// selected reads the member result, as the parameter has been moved from by then; this relies on
// result being declared before selected. The best-ranked combination starts selected.
AgreementIdealGraph::AgreementIdealGraph(agreement::MethodAgreement agreement, QString emptyHint)
    : result(std::move(agreement)), hint(std::move(emptyHint)), selected(agreement::rankedByIdeal(result)[0])
{
    setMinimumSize(400, 240);
}

void AgreementIdealGraph::setSelectedCombination(int combination)
{
    if (combination < 0 || combination >= kCombinationCount || combination == selected)
        return;
    selected = combination;
    redraw();
}

void AgreementIdealGraph::setAgreement(agreement::MethodAgreement agreement)
{
    result = std::move(agreement);
    redraw();
}

void AgreementIdealGraph::drawGraph(QPainter *painter, double width, double height)
{
    AgreementPictures::drawIdealPicture(painter, result, selected, hint, width, height);
}
