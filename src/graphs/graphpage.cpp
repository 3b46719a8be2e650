/*
 * Builds GraphPage values: a title, an orientation and a closure that paints when it is handed a
 * painter. graphPageOf picks the builder from the type of the window's widget. selectionPage and
 * groupsPage draw through drawAsShown, which scales a widget-sized drawing to its rectangle, while
 * agreementPage hands its whole area to drawAgreementPage. A builder that lacks a graph it needs
 * returns a page without a closure, which is what isNull() reports.
 */
#include "graphpage.h"

#include "agreementgraphs.h"
#include "agreementwindow.h"
#include "graphsubwindow.h"
#include "pagefit.h"
#include "resultsubwindow.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPen>
#include <QPointer>
#include <QTabWidget>

#include <algorithm>

void drawAsShown(QPainter *painter, const QRectF &area, QWidget *graph,
                 const std::function<void(QPainter *, double, double, double)> &draw)
{
    QSizeF size = graph->size();
    // A widget with no width or no height has no shape to keep, so the target's own shape is used.
    if (size.isEmpty())
        size = area.size();
    // The caller may go on with the same painter, as selectionPage does for its second graph, so
    // pen, font and hint are undone at the end.
    painter->save();
    // Black on the page whatever the screen's colours; the texts sized as the screen sizes them,
    // so that the picture is the screen's, only scaled.
    painter->setPen(QPen(Qt::black, 1));
    painter->setFont(graph->font());
    painter->setRenderHint(QPainter::Antialiasing);
    const double dotsPerInch = graph->logicalDpiY();
    drawFitted(painter, area, size,
               [&](QPainter *p, double w, double h) { draw(p, w, h, dotsPerInch); });
    painter->restore();
}

GraphPage selectionPage(const QString &title, ResultSubWindow *result, GraphSubWindow *values)
{
    GraphPage page;
    if (!result || !values)
        return page;
    page.title = title;
    page.orientation = QPageLayout::Portrait;
    // The page can outlive the widgets. A QPointer turns null once its object is destroyed, where
    // a captured raw pointer would dangle.
    const QPointer<ResultSubWindow> resultGraph(result);
    const QPointer<GraphSubWindow> valueGraph(values);
    page.paint = [resultGraph, valueGraph](QPainter *painter, const QRectF &area) {
        if (!resultGraph || !valueGraph)
            return;
        // With an area 800 high starting at 20, the result graph gets 20 to 420 and the value
        // graph 420 to 820.
        const double half = area.height() * 0.5;
        drawAsShown(painter, QRectF(area.left(), area.top(), area.width(), half), resultGraph,
                    [&](QPainter *p, double w, double h, double dpi) { resultGraph->drawGraph(p, w, h, dpi); });
        drawAsShown(painter, QRectF(area.left(), area.top() + half, area.width(), half), valueGraph,
                    [&](QPainter *p, double w, double h, double dpi) { valueGraph->drawGraph(p, w, h, dpi); });
    };
    return page;
}

GraphPage groupsPage(const QString &title, ResultSubWindow *result)
{
    GraphPage page;
    if (!result)
        return page;
    page.title = title;
    // A square widget stays upright. The orientation is fixed here, while the drawing takes the
    // widget's size at the time of painting.
    page.orientation = result->width() > result->height() ? QPageLayout::Landscape
                                                          : QPageLayout::Portrait;
    const QPointer<ResultSubWindow> resultGraph(result);
    page.paint = [resultGraph](QPainter *painter, const QRectF &area) {
        if (!resultGraph)
            return;
        drawAsShown(painter, area, resultGraph,
                    [&](QPainter *p, double w, double h, double dpi) { resultGraph->drawGraph(p, w, h, dpi); });
    };
    return page;
}

GraphPage graphPageOf(QWidget *windowWidget, const QString &windowTitle)
{
    if (auto *tabs = qobject_cast<QTabWidget *>(windowWidget)) {
        // A tab that does not exist gives a null widget, and qobject_cast passes null on, so a
        // missing tab and one of another type end alike.
        auto *values = qobject_cast<GraphSubWindow *>(tabs->widget(0));
        auto *result = qobject_cast<ResultSubWindow *>(tabs->widget(1));
        // values is tested here because its title is read at once; a null result is left for
        // selectionPage to turn into a null page.
        return values ? selectionPage(values->windowTitle(), result, values) : GraphPage();
    }
    if (auto *result = qobject_cast<ResultSubWindow *>(windowWidget))
        return groupsPage(windowTitle.isEmpty()
                              ? QCoreApplication::translate("MainWindow", "Groups graph")
                              : windowTitle,
                          result);
    return GraphPage();
}

GraphPage agreementPage(AgreementWindow *window)
{
    GraphPage page;
    if (!window || !window->currentGraph())
        return page;
    page.title = AgreementWindow::tr("Method agreement: %1")
                     .arg(window->tabs()->tabText(window->tabs()->currentIndex()));
    const QPointer<AgreementWindow> shown(window);
    page.paint = [shown](QPainter *painter, const QRectF &area) {
        if (!shown)
            return;
        painter->save();
        painter->setPen(QPen(Qt::black, 1));
        // The page Export graph writes: the picture with its figures below it.
        drawAgreementPage(painter, shown, area);
        painter->restore();
    };
    return page;
}
