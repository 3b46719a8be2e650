#pragma once

#include "graphpicture.h"
#include "methodagreement.h"

#include <QStringList>
#include <QVector>
#include <QWidget>

class QPainter;

// A picture of the method agreement window. drawGraph is the one drawing routine: the paint event
// and the SVG export both call it.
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

// A symmetric matrix of values from -1 to 1 (kappa or rho) as coloured cells, the value printed in
// each, the items named on both axes, with the colour legend; a tooltip per cell.
class AgreementHeatmap : public AgreementGraph
{
    Q_OBJECT
public:
    // values and tooltips hold count x count entries, row by row; NaN shows as an empty grey cell.
    AgreementHeatmap(QString title, QStringList labels, QVector<double> values, QStringList tooltips,
                     QString legendTitle, QString footer);

    void drawGraph(QPainter *painter, double width, double height) override;
    // The tooltip of the cell under a point of the widget, empty outside the cells.
    QString toolTipAt(QPointF point) const;

protected:
    bool event(QEvent *event) override;

private:
    struct Extents
    {
        double rowLabels;
        double columnLabels;
        double title;
        double footer;
    };
    Extents extents(const QFontMetricsF &metrics, double width) const;

    QString title;
    QStringList labels;
    QVector<double> values;
    QStringList tooltips;
    QString legendTitle;
    QString footer;
};

// The nine combinations against the ideal marks, best first: kappa with its 95% interval on a
// scale from -1 to 1, and the confusion matrix of the selected combination.
class AgreementIdealGraph : public AgreementGraph
{
    Q_OBJECT
public:
    AgreementIdealGraph(agreement::MethodAgreement agreement, QStringList combinationNames, QString emptyHint);

    void drawGraph(QPainter *painter, double width, double height) override;
    int selectedCombination() const { return selected; }
    void setSelectedCombination(int combination);

private:
    void drawRanking(QPainter *painter, const QRectF &area);
    void drawConfusion(QPainter *painter, const QRectF &area);

    agreement::MethodAgreement result;
    QStringList names;
    QString hint;
    std::array<int, kCombinationCount> ranked;
    int selected;
};
