// The main window's size and place: at the start, and kept between runs.
#include "mainwindow.h"

#include "graphwindowsize.h"
#include "usersettings.h"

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
    const QSize graphArea = graphWindowSize() + QSize(2, 2) * mdiArea->frameWidth();
    QSize size = minimumSizeHint() + (graphArea - mdiArea->minimumSizeHint()).expandedTo(QSize(0, 0));
    if (const QScreen *screen = this->screen()) {
        const QSize available = screen->availableGeometry().size();
        size = size.expandedTo(sizeHint().boundedTo(available * 2 / 3));
        // The window system adds a frame and a title bar to the window.
        const int frame = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this);
        const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
        size = size.boundedTo(available - QSize(2 * frame, 2 * frame + titleBar));
    }
    resize(size);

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
