#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVector>

// A text of a graph's frame (a tick label, an axis title, a centre's value): what it says, where
// it is drawn (its left end on the baseline) and the box its letters take.
struct AxisText
{
    QString text;
    QPointF origin;
    QRectF box;
};

// Of texts in order of importance, each that lies inside area and keeps gap clear of every text
// kept before it and of every rect of keepOff (the axes, say); the others are left out, so that
// no two texts kept overlap.
QVector<AxisText> keepClear(const QVector<AxisText> &texts, const QRectF &area,
                            const QVector<QRectF> &keepOff = {}, double gap = 3.0);
