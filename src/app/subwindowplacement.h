#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QVector>

class QMdiArea;
class QMdiSubWindow;

// Where a sub-window goes in the visible part of its area: on the first free place of a cascade
// that runs from the top left corner down and to the right by step pixels, as far as a window of
// that size stays whole in view; when every place is taken, on the place taken least often,
// so the cascade wraps back to the top left. size is bounded by what is visible, but not below
// minimum: only a window that cannot fit at all reaches past the visible part, and then from the
// top left, where its title bar stays in reach. taken holds the top left corners of the windows
// already shown.
QRect cascadePlace(const QRect &visible, const QSize &size, const QSize &minimum, int step,
                   const QVector<QPoint> &taken);

// Places every sub-window of an area when it is first shown, wherever it was made: the area's own
// placement works before the window has its size and contents, and a large window then reaches
// out of view. Also arranges all windows as such a cascade.
class SubWindowPlacer : public QObject
{
    Q_OBJECT
public:
    explicit SubWindowPlacer(QMdiArea *mdiArea);

    void place(QMdiSubWindow *window);
    // The windows in the order they were opened, each on the next place of the cascade.
    void cascade();
    // The distance from one place of the cascade to the next: a title bar's height.
    int step() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMdiArea *area;
    QWidget *viewport;
};
