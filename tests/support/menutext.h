#pragma once

#include <QAction>
#include <QString>

// The text of a menu entry as the user reads it: without the "&" that marks its keyboard letter
// ("&&" is a plain "&").
inline QString shownText(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown += text.at(i);
    }
    return shown;
}

inline QString shownText(const QAction *action) { return shownText(action->text()); }

#include <QHash>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>

// What keeps the menus of bar from being reached by keyboard letters: a menu or an entry without
// a letter, and two in one menu with the same letter. Menus that fill themselves as they open
// are filled first. Empty when all is well.
inline QStringList mnemonicFaults(QMenuBar *bar)
{
    QStringList faults;
    const auto check = [&faults](const QList<QAction *> &actions, const QString &where) {
        QHash<QString, QString> letters;
        for (const QAction *action : actions) {
            if (action->isSeparator() || !action->isVisible())
                continue;
            const QKeySequence letter = QKeySequence::mnemonic(action->text());
            if (letter.isEmpty()) {
                faults.append(QStringLiteral("%1: \"%2\" has no letter").arg(where, action->text()));
                continue;
            }
            const QString key = letter.toString(QKeySequence::PortableText);
            const QString other = letters.value(key);
            if (!other.isEmpty())
                faults.append(QStringLiteral("%1: \"%2\" and \"%3\" share a letter")
                                  .arg(where, other, action->text()));
            letters.insert(key, action->text());
        }
    };
    check(bar->actions(), QStringLiteral("menu bar"));
    QList<QMenu *> menus;
    for (const QAction *action : bar->actions())
        if (action->menu())
            menus.append(action->menu());
    while (!menus.isEmpty()) {
        QMenu *menu = menus.takeFirst();
        emit menu->aboutToShow();
        check(menu->actions(), menu->title());
        for (const QAction *action : menu->actions())
            if (action->menu())
                menus.append(action->menu());
    }
    return faults;
}
