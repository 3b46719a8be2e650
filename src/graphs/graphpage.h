#pragma once

#include <QPageLayout>
#include <QRectF>
#include <QString>

#include <functional>

class AgreementWindow;
class GraphSubWindow;
class QPainter;
class QWidget;
class ResultSubWindow;

// What a graph window puts on a page, for the SVG export and for printing alike: its title, the
// orientation that suits it, and a routine that paints it into a rectangle of a painter. Each
// graph goes onto the page as it is on screen: drawn at the widget's own size, with its view and
// the IDs it labels there, and scaled to fit.
struct GraphPage
{
    QString title;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    std::function<void(QPainter *painter, const QRectF &page)> paint;

    bool isNull() const { return !paint; }
};

// A selection graph window's page: the result graph in the upper half, the value graph in the
// lower half, on an upright page.
GraphPage selectionPage(const QString &title, ResultSubWindow *result, GraphSubWindow *values);

// A groups graph window's page: the result graph alone, on a page turned to suit its shape.
GraphPage groupsPage(const QString &title, ResultSubWindow *result);

// The page of the graph window whose widget is windowWidget: a tab widget holding the value graph
// and the result graph (a selection graph window, titled with the value graph's name), or a
// result graph alone (a groups graph window, titled windowTitle, or "Groups graph" when that is
// empty). A null page for anything else.
GraphPage graphPageOf(QWidget *windowWidget, const QString &windowTitle);

// The method agreement window's page for printing: the picture of its current tab, as its SVG
// export lays it out. A null page for no window.
GraphPage agreementPage(AgreementWindow *window);

// Draws graph's picture as it is on screen into area of painter: draw(painter, width, height,
// dotsPerInch) at the widget's size (area's own size while the widget has none), in the widget's
// font sized for its screen, scaled to fit.
void drawAsShown(QPainter *painter, const QRectF &area, QWidget *graph,
                 const std::function<void(QPainter *, double, double, double)> &draw);
