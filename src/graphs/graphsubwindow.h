#pragma once

#include "graphpicture.h"
#include "patient.h"
#include "valuegraph.h"

#include <QVector>
#include <QWidget>

class QAction;
class QActionGroup;
class QComboBox;
class QPainter;

// Line graph of the HbA1c series of a set of patients: a line per patient over the visits, a value
// axis in mmol/mol fitted to the data on the 10 mmol/mol grid, and a legend of the patients' IDs
// below. Above a couple of hundred patients the cohort's median and bands stand over faint lines.
// When the series carry dates, a choice at the top right ("Visit number" / "Date", also in the
// context menu) puts the visits on the calendar; dates are shown first.
class GraphSubWindow : public QWidget
{
    Q_OBJECT
public:
    GraphSubWindow(const QString &title, QVector<PatientRecord> records);

    // The one drawing routine, into (0, 0, width, height) of the painter's coordinate system:
    // the paint event and the SVG export both call it; texts are sized for a device of
    // dotsPerInch (0: the painter's device).
    void drawGraph(QPainter *painter, double width, double height, double dotsPerInch = 0);

    const ValueGraphData &data() const { return graph; }
    const ValueGraphView &view() const { return shown; }

    // The choice of axis; nullptr while the series carry no dates.
    QComboBox *axisChoice() const { return axisBox; }
    QAction *visitAxisAction() const { return visitEntry; }
    QAction *dateAxisAction() const { return dateEntry; }

public slots:
    void setAxis(ValueGraphView::Axis axis);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    ValueGraphData graph;
    ValueGraphView shown;
    QComboBox *axisBox = nullptr;
    QAction *visitEntry = nullptr;
    QAction *dateEntry = nullptr;
    GraphPicture picture;
};
