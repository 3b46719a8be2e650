#include "resultsubwindow.h"

#include <QPainter>

ResultSubWindow::ResultSubWindow(QVector<PatientScores>, double, double, double, double) {}

void ResultSubWindow::drawGraph(QPainter *, double, double) {}

void ResultSubWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawGraph(&painter, width(), height());
}
