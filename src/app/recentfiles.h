#pragma once

#include <QObject>
#include <QStringList>

class QAction;
class QMenu;

// "Open Recent": the last files opened, newest first, kept in the user's settings so that the
// next run (and another window running at the same time) offers them too. Without user settings
// (a program that has not named itself) the list lives as long as the object.
class RecentFiles : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaximum = 8;

    // Fills menu, which the object then keeps up to date.
    explicit RecentFiles(QMenu *menu);

    QStringList files() const;
    // fileName goes to the top of the list (by its absolute path), the oldest past kMaximum off it.
    void add(const QString &fileName);
    void remove(const QString &fileName);
    QMenu *menu() const { return entries; }

    QAction *clearAction = nullptr;

public slots:
    void clear();
    // Makes the menu's entries from the list as it stands (when the menu opens).
    void updateMenu();
    // The menu can be opened only while the list holds a file.
    void updateEnabled();

signals:
    void openRequested(const QString &fileName);

private:
    void store(const QStringList &files);

    QMenu *entries;
    QStringList kept;
};
