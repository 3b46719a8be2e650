/*
 * Keeps a list of file paths and shows it as a menu. Changes go through store(), which writes the
 * list to the object and, where there are user settings, to those as well; files() reads it back
 * from the settings each time, so changes made by another window are seen. The menu's entries are
 * made only when it is about to open, while its enabled state follows each store. Choosing an
 * entry just emits openRequested; opening the file is left to the receiver.
 */
#include "recentfiles.h"

#include "usersettings.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>

namespace {

const char kKey[] = "MainWindow/recentFiles";

QString absolute(const QString &fileName)
{
    // Works on the text of the path, so a file that no longer exists can still be matched and
    // removed. A relative name is taken from the current working directory.
    return QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
}

} // namespace

// The menu is the parent and deletes this object with itself.
RecentFiles::RecentFiles(QMenu *menu) : QObject(menu), entries(menu)
{
    clearAction = new QAction(tr("&Clear list"), this);
    clearAction->setStatusTip(tr("Forget the files opened last"));
    connect(clearAction, &QAction::triggered, this, &RecentFiles::clear);
    connect(entries, &QMenu::aboutToShow, this, &RecentFiles::updateMenu);
    updateMenu();
}

QStringList RecentFiles::files() const
{
    // The object's own copy counts only without user settings; where they exist their value
    // replaces it, even when it is empty.
    QStringList files = kept;
    if (const std::unique_ptr<QSettings> settings = userSettings())
        files = settings->value(QLatin1String(kKey)).toStringList();
    files.removeAll(QString());
    // Keeps the first of equal paths, which is the newest.
    files.removeDuplicates();
    return files.mid(0, kMaximum);
}

void RecentFiles::add(const QString &fileName)
{
    const QString path = absolute(fileName);
    QStringList list = files();
    // Taking the path out first moves a known file to the top instead of listing it twice. A new
    // file on a full list of 8 makes 9, and the cut in the store call drops the last.
    list.removeAll(path);
    list.prepend(path);
    store(list.mid(0, kMaximum));
}

void RecentFiles::remove(const QString &fileName)
{
    QStringList list = files();
    list.removeAll(absolute(fileName));
    store(list);
}

void RecentFiles::clear() { store({}); }

void RecentFiles::store(const QStringList &list)
{
    kept = list;
    if (const std::unique_ptr<QSettings> settings = userSettings())
        settings->setValue(QLatin1String(kKey), list);
    // The entries are made again when the menu next opens: the one chosen may be what called.
    updateEnabled();
}

void RecentFiles::updateEnabled()
{
    const bool any = !files().isEmpty();
    clearAction->setEnabled(any);
    entries->menuAction()->setEnabled(any);
}

void RecentFiles::updateMenu()
{
    // The menu owns and deletes the entries it made.
    entries->clear();
    const QStringList list = files();
    for (int i = 0; i < list.size(); ++i) {
        const QString &path = list.at(i);
        QString name = QFileInfo(path).fileName();
        // A single & would be taken as the mark of a shortcut letter and vanish from the name.
        name.replace(QLatin1Char('&'), QLatin1String("&&"));
        // The name is filled in last, so a %1 inside a file name is left as it is.
        QAction *entry = entries->addAction(i < 9 ? tr("&%1 %2").arg(i + 1).arg(name)
                                                  : tr("%1 %2").arg(i + 1).arg(name));
        entry->setStatusTip(QDir::toNativeSeparators(path));
        entry->setToolTip(QDir::toNativeSeparators(path));
        // The path is captured by value, because the list it comes from is gone when the entry is
        // chosen.
        connect(entry, &QAction::triggered, this, [this, path] { emit openRequested(path); });
    }
    entries->addSeparator();
    entries->addAction(clearAction);
    updateEnabled();
}
