/*
 * Turns keyboard requests for a context menu into one signal and consumes the event, so that the
 * watched object does not act on it as well.
 */
#include "contextmenukeys.h"

#include <QContextMenuEvent>
#include <QKeyEvent>

ContextMenuKeys::ContextMenuKeys(QObject *parent) : QObject(parent) {}

bool ContextMenuKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ContextMenu) {
        if (static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard) {
            emit requested();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad flag is ignored, but other modifiers must match exactly: Ctrl+Shift+F10
        // passes through.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_Menu && modifiers == Qt::NoModifier)
            || (key->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier)) {
            emit requested();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
