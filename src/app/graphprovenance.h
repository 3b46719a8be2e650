#pragma once

#include <QObject>
#include <QString>

class QMdiSubWindow;

// The workbook a window's data came from: its file (absolute path) and the sheet read.
struct WorkbookOrigin
{
    QString path;
    QString sheet;

    bool isEmpty() const { return path.isEmpty(); }
    bool operator==(const WorkbookOrigin &other) const
    {
        return path == other.path && sheet == other.sheet;
    }
    bool operator!=(const WorkbookOrigin &other) const { return !(*this == other); }
};

// The title of a graph window named name, made from the workbook from while the workbook open is
// open: the name alone while from is the open workbook, else the name and the workbook it came
// from, told apart from the open one by its file name, its folder or its sheet, whichever
// differs first. "[*]" in any part stays text.
QString graphWindowTitle(const QString &name, const WorkbookOrigin &from, const WorkbookOrigin &open);

// What a graph window shows the data of: its name, the workbook, and whether it is a window of
// selected patients that "Show graph" numbers. It lives as a child of its sub-window.
class GraphProvenance : public QObject
{
    Q_OBJECT
public:
    enum Kind { SelectedPatients, AllPatients };

    static GraphProvenance *attach(QMdiSubWindow *window, const QString &name,
                                   const WorkbookOrigin &origin, Kind kind);
    // The provenance of window, or none for a window of another kind.
    static const GraphProvenance *of(const QMdiSubWindow *window);
    // Gives window its title while the workbook open is open.
    static void retitle(QMdiSubWindow *window, const WorkbookOrigin &open);

    QString name;
    WorkbookOrigin origin;
    Kind kind = SelectedPatients;

private:
    explicit GraphProvenance(QMdiSubWindow *window);
};
