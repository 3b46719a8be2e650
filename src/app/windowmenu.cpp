#include "windowmenu.h"

#include "subwindowplacement.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>

namespace {

// A window's title as a menu entry: "&" is text, and "[*]" stands for the title's modified mark.
QString entryText(const QMdiSubWindow *window)
{
    QString title = window->windowTitle();
    // A doubled mark stands for a literal "[*]", so it is parked as \x01 while the single marks
    // are removed: "a[*][*]b[*]" becomes "a\x01b[*]", then "a\x01b", then "a[*]b".
    title.replace(QLatin1String("[*][*]"), QStringLiteral("\x01"));
    title.remove(QLatin1String("[*]"));
    title.replace(QLatin1Char('\x01'), QLatin1String("[*]"));
    return title.replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace

WindowMenu::WindowMenu(QMdiArea *mdiArea, SubWindowPlacer *placer, QMenu *menu)
    : QObject(menu), area(mdiArea), windows(menu)
{
    closeAction = new QAction(tr("Cl&ose"), this);
    closeAction->setShortcuts(QKeySequence::Close);
    closeAction->setStatusTip(tr("Close the current window"));
    connect(closeAction, &QAction::triggered, area, &QMdiArea::closeActiveSubWindow);

    closeAllAction = new QAction(tr("Close &all"), this);
    closeAllAction->setStatusTip(tr("Close all windows"));
    connect(closeAllAction, &QAction::triggered, area, &QMdiArea::closeAllSubWindows);

    tileAction = new QAction(tr("&Tile"), this);
    tileAction->setStatusTip(tr("Arrange the windows side by side"));
    connect(tileAction, &QAction::triggered, area, &QMdiArea::tileSubWindows);

    cascadeAction = new QAction(tr("&Cascade"), this);
    cascadeAction->setStatusTip(tr("Arrange the windows in a cascade"));
    connect(cascadeAction, &QAction::triggered, placer, &SubWindowPlacer::cascade);

    nextAction = new QAction(tr("Ne&xt"), this);
    nextAction->setShortcuts(QKeySequence::NextChild);
    nextAction->setStatusTip(tr("Go to the next window"));
    connect(nextAction, &QAction::triggered, area, &QMdiArea::activateNextSubWindow);

    previousAction = new QAction(tr("Pre&vious"), this);
    previousAction->setShortcuts(QKeySequence::PreviousChild);
    previousAction->setStatusTip(tr("Go to the previous window"));
    connect(previousAction, &QAction::triggered, area, &QMdiArea::activatePreviousSubWindow);

    listSeparator = new QAction(this);
    listSeparator->setSeparator(true);

    connect(area, &QMdiArea::subWindowActivated, this, &WindowMenu::updateActions);
    connect(windows, &QMenu::aboutToShow, this, &WindowMenu::updateMenu);
    updateMenu();
}

void WindowMenu::updateActions()
{
    const bool any = !area->subWindowList().isEmpty();
    // Stepping to another window needs at least two.
    const bool several = area->subWindowList().size() > 1;
    // Asks for the active window and not for the list, because windows can be open with none of
    // them active.
    closeAction->setEnabled(area->activeSubWindow() != nullptr);
    closeAllAction->setEnabled(any);
    tileAction->setEnabled(any);
    cascadeAction->setEnabled(any);
    nextAction->setEnabled(several);
    previousAction->setEnabled(several);
}

void WindowMenu::updateMenu()
{
    updateActions();
    // Takes out the entries of the windows (and the separators) with the rest; the menu owns
    // and deletes them.
    windows->clear();
    windows->addAction(closeAction);
    windows->addAction(closeAllAction);
    windows->addSeparator();
    windows->addAction(tileAction);
    windows->addAction(cascadeAction);
    windows->addSeparator();
    windows->addAction(nextAction);
    windows->addAction(previousAction);
    windows->addAction(listSeparator);

    // The list comes in the order of creation, so activating another window does not renumber the
    // entries.
    const QList<QMdiSubWindow *> open = area->subWindowList();
    listSeparator->setVisible(!open.isEmpty());
    for (int i = 0; i < open.size(); ++i) {
        QMdiSubWindow *window = open.at(i);
        // Only the numbers 1 to 9 get a shortcut digit; the tenth window (i = 9) reads "10 title"
        // without one. The title is filled in last, so a %1 in it stays as text.
        const QString text = i < 9 ? tr("&%1 %2").arg(i + 1).arg(entryText(window))
                                   : tr("%1 %2").arg(i + 1).arg(entryText(window));
        QAction *entry = windows->addAction(text);
        entry->setCheckable(true);
        entry->setChecked(window == area->activeSubWindow());
        // An entry can outlive its window, as entries are replaced only when the menu is next
        // built. The QPointer turns null when the window is deleted, and the entry then does
        // nothing.
        const QPointer<QMdiSubWindow> target(window);
        connect(entry, &QAction::triggered, area, [this, target] {
            if (target)
                area->setActiveSubWindow(target);
        });
    }
}
