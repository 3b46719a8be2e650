/*
 * Shows scored patients in a plane and turns wheel, mouse and keyboard input into changes of the
 * visible part. The handlers go through zoomAt, panBy or resetView to setView, which stores the
 * view, marks the cached picture stale and asks for a repaint; paintEvent then redraws through
 * drawGraph. Tooltips find their patient with the same stored view and the widget's size. Code
 * that changes what is drawn must invalidate the picture as well as call update(), or the old
 * pixels are copied again.
 */
#include "resultsubwindow.h"

#include "textsafety.h"

#include <QAction>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include <cmath>

namespace {

QString number(double value)
{
    return QString::number(value, 'g', 6);
}

// Qt 6 offers position() where Qt 5 has localPos(); both give widget coordinates with their
// fractions.
QPointF eventPosition(const QMouseEvent *event)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return event->position();
#else
    return event->localPos();
#endif
}

// One notch of the wheel, and one press of + or -, magnifies by this much.
constexpr double kZoomStep = 1.25;
// An arrow key moves the view by this share of the drawing.
constexpr double kPanStep = 0.1;

} // namespace

ResultSubWindow::ResultSubWindow(QVector<PatientScores> scores, double yMethod, double xMethod,
                                 double yCenter, double xCenter)
    : graph(std::move(scores), yMethod, xMethod, yCenter, xCenter)
{
    shown.plane = graph.fullView();

    showIdsEntry = new QAction(tr("Show IDs"), this);
    showIdsEntry->setCheckable(true);
    showIdsEntry->setChecked(shown.showIds);
    // Connected after the initial setChecked, so that setting the starting state does not call the
    // slot.
    connect(showIdsEntry, &QAction::toggled, this, &ResultSubWindow::setShowIds);
    addAction(showIdsEntry);
    resetViewEntry = new QAction(tr("Reset view"), this);
    resetViewEntry->setEnabled(false);
    connect(resetViewEntry, &QAction::triggered, this, &ResultSubWindow::resetView);
    addAction(resetViewEntry);
    // With this policy the actions added to the widget make up its context menu.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // The widget must be able to take the focus, or keyPressEvent would get no keys.
    setFocusPolicy(Qt::WheelFocus);
}

void ResultSubWindow::setConvergencePerYear(bool perYear)
{
    graph.setConvergencePerYear(perYear);
    picture.invalidate();
    update();
}

void ResultSubWindow::drawGraph(QPainter *painter, double width, double height)
{
    drawResultGraph(painter, graph, shown, width, height, locale(), &cache);
}

void ResultSubWindow::setView(const ResultGraph::PlaneView &view)
{
    // A reset at full extent, for instance, changes nothing and need not cost a redraw.
    if (view == shown.plane)
        return;
    shown.plane = view;
    resetViewEntry->setEnabled(shown.plane != graph.fullView());
    picture.invalidate();
    update();
}

void ResultSubWindow::zoomAt(const QPointF &anchor, double factor)
{
    if (graph.placeable())
        setView(ResultGraph::zoomedView(shown.plane, graph.fullView(), anchor, width(), height(),
                                        factor));
}

void ResultSubWindow::panBy(const QPointF &delta)
{
    if (graph.placeable())
        setView(ResultGraph::pannedView(shown.plane, graph.fullView(), delta, width(), height()));
}

void ResultSubWindow::resetView()
{
    setView(graph.fullView());
}

void ResultSubWindow::setShowIds(bool show)
{
    // Both the menu entry and direct calls arrive here. The new state is stored before setChecked,
    // so the toggled signal which that sends comes back, finds nothing to change and stops at this
    // test.
    if (show == shown.showIds)
        return;
    shown.showIds = show;
    showIdsEntry->setChecked(show);
    picture.invalidate();
    update();
}

int ResultSubWindow::patientNear(const QPointF &pixel, double radius) const
{
    if (!graph.placeable())
        return -1;
    const double w = width();
    const double h = height();
    const QRectF area(0, 0, w, h);
    // Distances are compared squared, which saves the root: a radius of 5 starts best at 25, and a
    // point 3 pixels across and 4 down lies at exactly 25 and still counts.
    double best = radius * radius;
    int found = -1;
    // The two lists run in parallel: entry k of placed is an index into the scores, entry k of
    // placedValues that patient's coordinates.
    const std::vector<int> &placed = graph.placed();
    const std::vector<QPointF> &values = graph.placedValues();
    for (size_t k = 0; k < placed.size(); ++k) {
        const QPointF point = ResultGraph::pixelOf(shown.plane, w, h, values[k].x(), values[k].y());
        // A point zoomed out of sight must not be found, even if it lies within the radius of a
        // pixel near the edge.
        if (!area.contains(point))
            continue;
        const double dx = point.x() - pixel.x();
        const double dy = point.y() - pixel.y();
        const double distance = dx * dx + dy * dy;
        // Of two equally near points the later one wins.
        if (distance <= best) {
            best = distance;
            found = placed[k];
        }
    }
    return found;
}

QString ResultSubWindow::patientToolTip(int index) const
{
    const QVector<PatientScores> &scores = graph.scores();
    // Also covers the -1 that patientNear returns for no patient.
    if (index < 0 || index >= scores.size())
        return QString();
    const PatientScores &patient = scores.at(index);
    const QStringList lines{xmlSafeText(patient.id),
                            tr("Convergence: ") + number(graph.convergenceOf(patient)),
                            tr("Variability: ") + number(graph.variabilityOf(patient))};
    // Each line is escaped before joining, or the line break tags between them would be escaped
    // too.
    QStringList escaped;
    for (const QString &line : lines)
        escaped << line.toHtmlEscaped();
    // Rich text, so that an ID that looks like markup is shown as it is written.
    return QStringLiteral("<p style='white-space:pre'>") + escaped.join(QStringLiteral("<br>"))
        + QStringLiteral("</p>");
}

void ResultSubWindow::paintEvent(QPaintEvent *)
{
    picture.paint(this, [this](QPainter *painter, double w, double h) { drawGraph(painter, w, h); });
}

bool ResultSubWindow::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int index = patientNear(help->pos());
        // Away from the points, a tip still showing is taken down and the event is left
        // unaccepted.
        if (index < 0) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), patientToolTip(index), this);
        }
        return true;
    }
    return QWidget::event(event);
}

void ResultSubWindow::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    // Purely sideways scrolling has no use here and is left to the parent.
    if (delta == 0) {
        event->ignore();
        return;
    }
    // A standard wheel notch is 120 units: one notch forward gives 1.25, one back 0.8, and two
    // half notches multiply to the same 1.25 as a whole one.
    zoomAt(event->position(), std::pow(kZoomStep, delta / 120.0));
    event->accept();
}

void ResultSubWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    dragging = true;
    dragFrom = eventPosition(event);
    setCursor(Qt::ClosedHandCursor);
    event->accept();
}

void ResultSubWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (!dragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPointF position = eventPosition(event);
    panBy(position - dragFrom);
    // Each move pans by the distance since the last event, so the starting point has to follow the
    // pointer.
    dragFrom = position;
    event->accept();
}

void ResultSubWindow::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing another button during a drag does not end it.
    if (event->button() != Qt::LeftButton || !dragging) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    dragging = false;
    unsetCursor();
    event->accept();
}

// Qt sends this event in place of the second press, so no drag begins, and the release that
// follows goes to the base class.
void ResultSubWindow::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    resetView();
    event->accept();
}

void ResultSubWindow::keyPressEvent(QKeyEvent *event)
{
    // The keys have no pointer position to zoom about, so the centre stays in place instead.
    const QPointF middle(width() * 0.5, height() * 0.5);
    switch (event->key()) {
    case Qt::Key_Plus:
    // On layouts where + is the shifted =, this zooms in without Shift.
    case Qt::Key_Equal:
        zoomAt(middle, kZoomStep);
        break;
    case Qt::Key_Minus:
        // The reciprocal undoes one press of +: 1.25 times 0.8 is 1.
        zoomAt(middle, 1.0 / kZoomStep);
        break;
    // An arrow moves the view that way, so the picture moves the other.
    case Qt::Key_Left:
        // On a widget 700 wide this acts like a drag of 70 pixels to the right.
        panBy(QPointF(kPanStep * width(), 0));
        break;
    case Qt::Key_Right:
        panBy(QPointF(-kPanStep * width(), 0));
        break;
    case Qt::Key_Up:
        panBy(QPointF(0, kPanStep * height()));
        break;
    case Qt::Key_Down:
        panBy(QPointF(0, -kPanStep * height()));
        break;
    case Qt::Key_0:
        resetView();
        break;
    default:
        // Returns before accept(), so that keys unused here can still reach the parent.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}
