#pragma once

#include "graphpicture.h"
#include "patient.h"

#include <QPainterPath>
#include <QPointF>
#include <QVector>
#include <QWidget>

class QPainter;

// The patients placed in the convergence/variability plane, the axes crossing at the population
// centre of the two methods shown, with the four quadrant labels around it.
class ResultSubWindow : public QWidget
{
    Q_OBJECT
public:
    ResultSubWindow(QVector<PatientScores> scores, double yMethod, double xMethod, double yCenter,
                    double xCenter);

    // The one drawing routine, into (0, 0, width, height) of the painter's coordinate system:
    // the paint event and the SVG export both call it.
    void drawGraph(QPainter *painter, double width, double height);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double convergenceOf(const PatientScores &patient) const;
    double variabilityOf(const PatientScores &patient) const;
    bool hasPlace(const PatientScores &patient) const;
    void drawQuadrantLabels(QPainter *painter, double width, double height);
    void drawMethodLines(QPainter *painter, double height);

    QVector<PatientScores> scores;
    QVector<QPointF> points;
    QPainterPath axisPath;
    double yMethod;
    double xMethod;
    double yCenter;
    double xCenter;
    double xScale = 0.0;
    double yScale = 0.0;
    double xMin;
    double xMax;
    double yMin;
    double yMax;

    // Patients with a finite value of both shown methods; only they have a place in the plane.
    int placedCount = 0;
    GraphPicture picture;
};
