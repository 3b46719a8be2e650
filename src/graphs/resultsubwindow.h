#pragma once

#include "graphpicture.h"
#include "patient.h"
#include "resultgraph.h"

#include <QPointF>
#include <QVector>
#include <QWidget>

class QAction;
class QPainter;

// The patients placed in the convergence/variability plane, the axes crossing at the population
// centre of the two methods shown, with the four quadrant labels around it and, under each, the
// number of patients in that quadrant. The view can be zoomed and dragged (wheel, mouse, keyboard)
// and reset to the full extent; above a couple of hundred points only the IDs that do not overlap
// are drawn, and the points are drawn small and translucent so that their density shows.
class ResultSubWindow : public QWidget
{
    Q_OBJECT
public:
    ResultSubWindow(QVector<PatientScores> scores, double yMethod, double xMethod, double yCenter,
                    double xCenter);

    // The one drawing routine, into (0, 0, width, height) of the painter's coordinate system:
    // the paint event and the SVG export both call it. It draws the current view and labels as
    // chosen on screen.
    void drawGraph(QPainter *painter, double width, double height);

    const ResultGraphData &data() const { return graph; }
    const ResultGraphView &graphView() const { return shown; }
    const ResultGraph::QuadrantCounts &quadrantCounts() const { return graph.quadrantCounts(); }

    ResultGraph::PlaneView view() const { return shown.plane; }
    ResultGraph::PlaneView fullView() const { return graph.fullView(); }
    bool showsIds() const { return shown.showIds; }

    // Magnifies the view by factor about the pixel anchor of the widget.
    void zoomAt(const QPointF &anchor, double factor);
    // Moves the view with a drag of delta pixels.
    void panBy(const QPointF &delta);

    // Index into the scores of the patient drawn nearest to pixel of the widget, within radius
    // pixels; -1 when there is none.
    int patientNear(const QPointF &pixel, double radius = 5.0) const;
    // The tooltip text of patient index: its ID and its two values.
    QString patientToolTip(int index) const;

    // The convergence results are per year (on years since the first visit): the caption says so.
    void setConvergencePerYear(bool perYear);
    bool convergencePerYear() const { return graph.convergencePerYear(); }

    QAction *showIdsAction() const { return showIdsEntry; }
    QAction *resetViewAction() const { return resetViewEntry; }

public slots:
    void resetView();
    void setShowIds(bool show);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setView(const ResultGraph::PlaneView &view);

    ResultGraphData graph;
    ResultGraphView shown;
    QAction *showIdsEntry = nullptr;
    QAction *resetViewEntry = nullptr;
    // Kept between drawings, so that a zoom step measures only the IDs it has not seen.
    ResultGraphCache cache;

    bool dragging = false;
    QPointF dragFrom;

    GraphPicture picture;
};
