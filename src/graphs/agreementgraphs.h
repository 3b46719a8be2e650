#pragma once

#include "agreementpictures.h"
#include "graphpicture.h"
#include "methodagreement.h"

#include <QWidget>

class QPainter;

// A picture of the method agreement window. drawGraph is the one drawing routine: the paint event
// and the SVG export both call it; the drawing itself is the paint room's.
class AgreementGraph : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void drawGraph(QPainter *painter, double width, double height) = 0;

protected:
    void paintEvent(QPaintEvent *event) override;
    // For a picture whose contents changed.
    void redraw();

private:
    GraphPicture picture;
};

// A symmetric matrix of values from -1 to 1 (kappa or rho) as coloured cells, with a tooltip per
// cell.
class AgreementHeatmap : public AgreementGraph
{
    Q_OBJECT
public:
    // cellTooltips holds one text per cell, row by row.
    AgreementHeatmap(AgreementPictures::Heatmap heatmap, QStringList cellTooltips);

    void drawGraph(QPainter *painter, double width, double height) override;
    // The tooltip of the cell under a point of the widget, empty outside the cells.
    QString toolTipAt(QPointF point) const;
    void setHeatmap(AgreementPictures::Heatmap heatmap, QStringList newTooltips);
    const AgreementPictures::Heatmap &heatmap() const { return data; }

protected:
    bool event(QEvent *event) override;

private:
    AgreementPictures::Heatmap data;
    QStringList tooltips;
};

// The nine combinations against the ideal marks, best first: kappa with its intervals on a scale
// from -1 to 1, and the confusion matrix of the selected combination.
class AgreementIdealGraph : public AgreementGraph
{
    Q_OBJECT
public:
    AgreementIdealGraph(agreement::MethodAgreement agreement, QString emptyHint);

    void drawGraph(QPainter *painter, double width, double height) override;
    int selectedCombination() const { return selected; }
    void setSelectedCombination(int combination);
    // New numbers; the selection stays on the same combination.
    void setAgreement(agreement::MethodAgreement agreement);

private:
    agreement::MethodAgreement result;
    QString hint;
    int selected;
};
