/*
 * Builds the titles of graph windows and keeps what they are built from in an object that the
 * sub-window owns as its child. attach() hangs that object on a window, of() finds it among the
 * direct children, and retitle() uses it to write the title anew against the workbook now open. A
 * window without such an object keeps its title.
 */
#include "graphprovenance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiSubWindow>

namespace {

// "[*]" in a window title stands for the modified mark.
QString titleText(QString text)
{
    return text.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
}

} // namespace

QString graphWindowTitle(const QString &name, const WorkbookOrigin &from, const WorkbookOrigin &open)
{
    if (from.isEmpty() || from == open)
        return titleText(name);
    const QString fileName = QFileInfo(from.path).fileName();
    QString workbook = fileName;
    if (!open.isEmpty() && fileName == QFileInfo(open.path).fileName()) {
        workbook = QDir::toNativeSeparators(from.path);
        // Equal origins returned above, so with the same path it is the sheet that differs.
        if (from.path == open.path)
            workbook = QCoreApplication::translate("GraphProvenance", "%1, sheet %2")
                           .arg(fileName, from.sheet);
    }
    // Both arguments go in at once, so a "%2" inside the name stays text.
    return titleText(
        QCoreApplication::translate("GraphProvenance", "%1 (from %2)").arg(name, workbook));
}

GraphProvenance::GraphProvenance(QMdiSubWindow *window) : QObject(window) {}

GraphProvenance *GraphProvenance::attach(QMdiSubWindow *window, const QString &name,
                                         const WorkbookOrigin &origin, Kind kind)
{
    auto *provenance = new GraphProvenance(window);
    provenance->name = name;
    provenance->origin = origin;
    provenance->kind = kind;
    return provenance;
}

const GraphProvenance *GraphProvenance::of(const QMdiSubWindow *window)
{
    return window ? window->findChild<const GraphProvenance *>(QString(), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

void GraphProvenance::retitle(QMdiSubWindow *window, const WorkbookOrigin &open)
{
    if (const GraphProvenance *provenance = of(window))
        window->setWindowTitle(graphWindowTitle(provenance->name, provenance->origin, open));
}
