#include "subwindowplacement.h"

#include <QChildEvent>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QVariant>

#include <algorithm>

namespace {

const char kPlaced[] = "hba1cPlaced";

// Below this a window's contents would be squeezed: its own least size, or what its layout needs.
QSize leastSize(const QMdiSubWindow *window)
{
    return window->minimumSize().expandedTo(window->minimumSizeHint());
}

} // namespace

QRect cascadePlace(const QRect &visible, const QSize &size, const QSize &minimum, int step,
                   const QVector<QPoint> &taken)
{
    const QSize placed = size.boundedTo(visible.size()).expandedTo(minimum);
    step = qMax(step, 1);
    // Places whose window stays whole in view; the top left corner always counts.
    const int roomX = visible.width() - placed.width();
    const int roomY = visible.height() - placed.height();
    const int places = qMax(1, qMin(roomX, roomY) / step + 1);
    QVector<int> occupants(places, 0);
    for (const QPoint &corner : taken) {
        const QPoint offset = corner - visible.topLeft();
        if (offset.x() == offset.y() && offset.x() >= 0 && offset.x() % step == 0
            && offset.x() / step < places)
            ++occupants[offset.x() / step];
    }
    const int chosen = int(std::min_element(occupants.cbegin(), occupants.cend()) - occupants.cbegin());
    return QRect(visible.topLeft() + QPoint(chosen * step, chosen * step), placed);
}

SubWindowPlacer::SubWindowPlacer(QMdiArea *mdiArea)
    : QObject(mdiArea), area(mdiArea), viewport(mdiArea->viewport())
{
    viewport->installEventFilter(this);
}

int SubWindowPlacer::step() const
{
    QStyleOptionTitleBar option;
    option.initFrom(area);
    return area->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, area);
}

void SubWindowPlacer::place(QMdiSubWindow *window)
{
    if (!window || window->isMaximized() || window->isMinimized())
        return;
    QVector<QPoint> taken;
    for (const QMdiSubWindow *other : area->subWindowList()) {
        if (other != window && other->isVisible() && !other->isMinimized() && !other->isMaximized())
            taken.append(other->pos());
    }
    window->setGeometry(cascadePlace(area->viewport()->rect(), window->size(),
                                     leastSize(window), step(), taken));
}

void SubWindowPlacer::cascade()
{
    QVector<QPoint> taken;
    for (QMdiSubWindow *window : area->subWindowList(QMdiArea::CreationOrder)) {
        if (!window->isVisible() || window->isMinimized())
            continue;
        if (window->isMaximized())
            window->showNormal();
        const QRect place = cascadePlace(area->viewport()->rect(), window->size(),
                                         leastSize(window), step(), taken);
        window->setGeometry(place);
        taken.append(place.topLeft());
        window->raise();
    }
    if (QMdiSubWindow *active = area->activeSubWindow())
        active->raise();
}

bool SubWindowPlacer::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport's events arrive also while the area is being destroyed: only the pointer
    // saved at the start may be looked at here.
    if (watched == viewport) {
        // A window that the area makes around a widget is still being built when it is added;
        // it is known by the time it is polished, before it is first shown.
        if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished) {
            auto *window = qobject_cast<QMdiSubWindow *>(static_cast<QChildEvent *>(event)->child());
            if (window && !window->property(kPlaced).toBool())
                window->installEventFilter(this);
        }
        return false;
    }
    // The window has its size and contents by the time it is shown; it is placed once.
    if (event->type() == QEvent::ShowToParent) {
        if (auto *window = qobject_cast<QMdiSubWindow *>(watched)) {
            window->removeEventFilter(this);
            window->setProperty(kPlaced, true);
            place(window);
        }
    }
    return false;
}
