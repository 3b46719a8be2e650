/*
 * Keeps a set of patient records as value graph data and shows it through a cached picture, which
 * calls drawGraph when it needs redrawing.
 */
#include "graphsubwindow.h"

#include <QPainter>

GraphSubWindow::GraphSubWindow(const QString &title, QVector<PatientRecord> records)
    : graph(std::move(records))
{
    setWindowTitle(title);
    setMinimumWidth(700);
    setMinimumHeight(400);
}

void GraphSubWindow::drawGraph(QPainter *painter, double width, double height)
{
    drawValueGraph(painter, graph, width, height);
}

void GraphSubWindow::paintEvent(QPaintEvent *)
{
    picture.paint(this, [this](QPainter *painter, double w, double h) { drawGraph(painter, w, h); });
}
