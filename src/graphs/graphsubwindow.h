#pragma once

#include "graphpicture.h"
#include "patient.h"

#include <QPainterPath>
#include <QVector>
#include <QWidget>

class QPainter;

// Line graph of the HbA1c series of a set of patients: one coloured polyline per patient over the
// measurement index, a value axis in mmol/mol with a grid line every 10 mmol/mol, and a legend of
// the patients' IDs below.
class GraphSubWindow : public QWidget
{
    Q_OBJECT
public:
    GraphSubWindow(const QString &title, QVector<PatientRecord> records);

    // The one drawing routine, into (0, 0, width, height) of the painter's coordinate system:
    // the paint event and the SVG export both call it.
    void drawGraph(QPainter *painter, double width, double height);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void drawAxes(QPainter *painter, quint64 bands, quint64 stride);
    void drawSeries(QPainter *painter);
    void drawLabels(QPainter *painter, double width, quint64 bands, quint64 stride);
    void drawLegend(QPainter *painter, double width, double height, const QFont &measuringFont);

    double axisY = 0.0;
    double axisRight = 0.0;
    double maxCount = -1.0;
    QPainterPath axisPath;
    quint64 maxValue = 0;
    double xStep = 0.0;
    double yStep = 0.0;
    QVector<PatientRecord> records;

    GraphPicture picture;
};
