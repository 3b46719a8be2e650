#pragma once

#include "graphpicture.h"
#include "patient.h"
#include "valuegraph.h"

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

    const ValueGraphData &data() const { return graph; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ValueGraphData graph;
    GraphPicture picture;
};
