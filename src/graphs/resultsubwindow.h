#pragma once

#include "patient.h"

#include <QWidget>

class QPainter;

// The patients placed around the population centre, convergence on x, variability on y.
class ResultSubWindow : public QWidget
{
    Q_OBJECT
public:
    ResultSubWindow(QVector<PatientScores> scores, double yMethod, double xMethod, double yCenter,
                    double xCenter);

    // The one drawing routine: the paint event and the SVG export both call it.
    void drawGraph(QPainter *painter, double width, double height);

protected:
    void paintEvent(QPaintEvent *event) override;
};
