#include "graphsubwindow.h"

#include <QPainter>

GraphSubWindow::GraphSubWindow(const QString &title, QVector<PatientRecord>)
{
    setWindowTitle(title);
}

void GraphSubWindow::drawGraph(QPainter *, double, double) {}

void GraphSubWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawGraph(&painter, width(), height());
}
