#pragma once

#include <QObject>

class QAction;
class QMdiArea;
class QMenu;
class SubWindowPlacer;

// The "Window" menu of an MDI area: close the current window or all of them, tile or cascade
// them, step to the next or previous one, and the list of open windows with the current one
// checked. Its entries are enabled only while there is a window to act on.
class WindowMenu : public QObject
{
    Q_OBJECT
public:
    WindowMenu(QMdiArea *mdiArea, SubWindowPlacer *placer, QMenu *menu);

    QMenu *menu() const { return windows; }

    QAction *closeAction = nullptr;
    QAction *closeAllAction = nullptr;
    QAction *tileAction = nullptr;
    QAction *cascadeAction = nullptr;
    QAction *nextAction = nullptr;
    QAction *previousAction = nullptr;

public slots:
    // Enables the entries that can act now.
    void updateActions();
    // Builds the menu again with the windows open now.
    void updateMenu();

private:
    QMdiArea *area;
    QMenu *windows;
    QAction *listSeparator = nullptr;
};
