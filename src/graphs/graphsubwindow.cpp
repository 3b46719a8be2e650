#include "graphsubwindow.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QPainter>

#include <algorithm>

GraphSubWindow::GraphSubWindow(const QString &title, QVector<PatientRecord> records)
    : graph(std::move(records))
{
    setWindowTitle(title);
    setMinimumWidth(700);
    setMinimumHeight(400);
    if (!graph.hasDates())
        return;

    shown.axis = ValueGraphView::Axis::Date;
    axisBox = new QComboBox(this);
    axisBox->addItem(tr("Visit number"));
    axisBox->addItem(tr("Date"));
    axisBox->setCurrentIndex(1);
    axisBox->setToolTip(tr("What the horizontal axis shows"));
    axisBox->adjustSize();
    connect(axisBox, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        setAxis(index == 1 ? ValueGraphView::Axis::Date : ValueGraphView::Axis::Visit);
    });

    auto *group = new QActionGroup(this);
    visitEntry = new QAction(tr("Visit number"), group);
    dateEntry = new QAction(tr("Date"), group);
    for (QAction *entry : {visitEntry, dateEntry}) {
        entry->setCheckable(true);
        addAction(entry);
    }
    dateEntry->setChecked(true);
    connect(visitEntry, &QAction::triggered, this, [this] { setAxis(ValueGraphView::Axis::Visit); });
    connect(dateEntry, &QAction::triggered, this, [this] { setAxis(ValueGraphView::Axis::Date); });
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void GraphSubWindow::setAxis(ValueGraphView::Axis axis)
{
    if (!graph.hasDates() || axis == shown.axis)
        return;
    shown.axis = axis;
    const bool onDates = axis == ValueGraphView::Axis::Date;
    axisBox->setCurrentIndex(onDates ? 1 : 0);
    (onDates ? dateEntry : visitEntry)->setChecked(true);
    picture.invalidate();
    update();
}

void GraphSubWindow::drawGraph(QPainter *painter, double width, double height, double dotsPerInch)
{
    drawValueGraph(painter, graph, shown, width, height, locale(), dotsPerInch);
}

void GraphSubWindow::paintEvent(QPaintEvent *)
{
    picture.paint(this, [this](QPainter *painter, double w, double h) { drawGraph(painter, w, h); });
}

void GraphSubWindow::resizeEvent(QResizeEvent *event)
{
    // Above the top grid line, at the right, clear of the unit at the left.
    if (axisBox)
        axisBox->move(std::max(0, width() - axisBox->width() - 6), 2);
    QWidget::resizeEvent(event);
}
