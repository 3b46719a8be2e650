// The size of a new graph window ("Show graph"), which the graph area must hold whole.
#include "graphwindowsize.h"

#include "graphsubwindow.h"
#include "resultsubwindow.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>

QSize graphWindowSize()
{
    // Only inside an MDI area does a sub-window have a title bar and a frame.
    QMdiArea area;
    auto *probe = new QMdiSubWindow;
    area.addSubWindow(probe);
    probe->setMinimumSize(kGraphWindowMinimum);
    auto *tabs = new QTabWidget;
    tabs->addTab(new GraphSubWindow(QString(), {}),
                 QCoreApplication::translate("MainWindow", "HbA1c value graph"));
    tabs->addTab(new ResultSubWindow({}, 0, 0, 0, 0),
                 QCoreApplication::translate("MainWindow", "Patient result graph"));
    probe->setWidget(tabs);
    area.ensurePolished();
    return probe->sizeHint().expandedTo(probe->minimumSizeHint()).expandedTo(kGraphWindowMinimum);
}
