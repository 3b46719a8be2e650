#pragma once

#include "graphgeometry.h"
#include "graphpicture.h"
#include "patient.h"

#include <QPainterPath>
#include <QPointF>
#include <QVector>
#include <QWidget>

#include <vector>

class QAction;
class QImage;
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

    const ResultGraph::QuadrantCounts &quadrantCounts() const { return counts; }

    ResultGraph::PlaneView view() const { return currentView; }
    ResultGraph::PlaneView fullView() const { return fullExtent; }
    bool showsIds() const { return idsShown; }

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
    bool convergencePerYear() const { return perYear; }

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
    double convergenceOf(const PatientScores &patient) const;
    double variabilityOf(const PatientScores &patient) const;
    bool hasPlace(const PatientScores &patient) const;
    bool placeable() const;
    void setView(const ResultGraph::PlaneView &view);
    // A text drawn after the points: a quadrant's count, or a line of the caption (the method
    // lines and the patients left out), with the ground it takes.
    struct CountText
    {
        QString text;
        int x = 0;
        int y = 0;
        QRectF ground;
        bool caption = false;
    };

    void putText(QPainter *painter, double x, double y, const QString &text);
    bool collides(const QRectF &letters, double accentRoom) const;
    void drawQuadrantLabels(QPainter *painter, double width, double height,
                            const QPointF &centrePixel);
    void drawFullTicks(QPainter *painter, double cx, double cy,
                       const ResultGraph::AxisScale &xAxis, const ResultGraph::AxisScale &yAxis);
    void drawTicks(QPainter *painter, double width, double height, const QPointF &axes,
                   const ResultGraph::AxisScale &xAxis, const ResultGraph::AxisScale &yAxis);
    // Tells whether the points were dense (drawn as a density image).
    bool drawPatients(QPainter *painter, double width, double height);
    void drawDots(QPainter *painter, double width, double height, const std::vector<int> &visible);
    QImage densityImage(int columns, int rows, double sx, double sy,
                        const std::vector<int> &visible);
    QVector<CountText> layOutCounts(QPainter *painter, double width, double height,
                                    const QPointF &centrePixel) const;
    void drawCounts(QPainter *painter, const QVector<CountText> &texts, bool dense);

    QVector<PatientScores> scores;
    QVector<QPointF> points;
    QPainterPath axisPath;
    // Where the texts of the last drawing lie, for the IDs to keep clear of.
    QVector<QRectF> textRects;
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
    // Their indices into scores, and their two values.
    std::vector<int> placedPatients;
    std::vector<QPointF> placedValues;
    ResultGraph::QuadrantCounts counts;

    ResultGraph::PlaneView fullExtent;
    ResultGraph::PlaneView currentView;
    bool idsShown = true;
    bool perYear = false;
    QAction *showIdsEntry = nullptr;
    QAction *resetViewEntry = nullptr;

    // Kept between drawings: the measured widths of the IDs for the font named by the key (-1
    // where not measured yet), and the dots' density buffer.
    QString labelWidthsKey;
    std::vector<float> labelWidths;
    std::vector<quint32> densitySums;

    bool dragging = false;
    QPointF dragFrom;

    GraphPicture picture;
};
