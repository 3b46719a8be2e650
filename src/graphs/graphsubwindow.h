#pragma once

#include "patient.h"

#include <QWidget>

class QPainter;

// Line graph of the HbA1c series of a set of patients.
class GraphSubWindow : public QWidget
{
    Q_OBJECT
public:
    GraphSubWindow(const QString &title, QVector<PatientRecord> records);

    // The one drawing routine: the paint event and the SVG export both call it.
    void drawGraph(QPainter *painter, double width, double height);

protected:
    void paintEvent(QPaintEvent *event) override;
};
