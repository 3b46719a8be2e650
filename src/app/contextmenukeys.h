#pragma once

#include <QObject>

// Watches a widget for the keyboard's ways of asking for a context menu: the Menu key and
// Shift+F10, and the context-menu event that some platforms make of the Menu key themselves
// (at the mouse position, which says nothing about the row the user means). Each becomes
// requested(); mouse requests pass through untouched.
class ContextMenuKeys : public QObject
{
    Q_OBJECT
public:
    explicit ContextMenuKeys(QObject *parent = nullptr);

signals:
    void requested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
