// The main window's size and place: at the start, and kept between runs.
#include "mainwindow.h"

#include "graphwindowsize.h"
#include "subwindowplacement.h"
#include "usersettings.h"

#include <QLayout>
#include <QMdiArea>
#include <QScreen>
#include <QSettings>
#include <QStyle>

#include <memory>

namespace {

const char kGeometryKey[] = "MainWindow/geometry";
const char kStateKey[] = "MainWindow/state";

} // namespace

void MainWindow::placeAtStart()
{
    // The graph area must hold a new graph window whole: the window grows from its least size by
    // what the graph area lacks of that. Never smaller than the window Qt would make, never larger
    // than the screen.
    ensurePolished();
    // Room for two more steps of the cascade, so that the next windows open in sight of the first.
    const QSize graphArea = graphWindowSize() + QSize(2, 2) * mdiArea->frameWidth()
        + QSize(2, 2) * placer->step();
    QSize size = minimumSizeHint() + (graphArea - mdiArea->minimumSizeHint()).expandedTo(QSize(0, 0));
    QSize largest(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (const QScreen *screen = this->screen()) {
        const QSize available = screen->availableGeometry().size();
        size = size.expandedTo(sizeHint().boundedTo(available * 2 / 3));
        // The window system adds a frame and a title bar to the window.
        const int frame = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this);
        const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
        largest = available - QSize(2 * frame, 2 * frame + titleBar);
        size = size.boundedTo(largest);
    }
    resize(size);
    // The graph area shares what the window grew by with the table below it: the window grows on
    // by what the area still lacks.
    if (layout() && layout()->activate()) {
        const QSize lack = (graphArea - mdiArea->size()).expandedTo(QSize(0, 0));
        if (!lack.isEmpty())
            resize((size + lack).boundedTo(largest));
    }

    if (const std::unique_ptr<QSettings> settings = userSettings()) {
        restoreGeometry(settings->value(QLatin1String(kGeometryKey)).toByteArray());
        restoreState(settings->value(QLatin1String(kStateKey)).toByteArray());
    }
}

void MainWindow::rememberPlace() const
{
    if (const std::unique_ptr<QSettings> settings = userSettings()) {
        settings->setValue(QLatin1String(kGeometryKey), saveGeometry());
        settings->setValue(QLatin1String(kStateKey), saveState());
    }
}
