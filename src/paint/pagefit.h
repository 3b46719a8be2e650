#pragma once

#include <QRectF>
#include <QSizeF>

#include <functional>

class QPainter;

// The rectangle that a drawing of size takes when it is scaled, keeping its proportions, to fit
// inside area: as large as fits, at the top of area and centred across it. Empty when size or
// area is empty or not finite.
QRectF fittedRect(const QSizeF &size, const QRectF &area);

// Draws draw(painter, size.width(), size.height()) scaled into fittedRect(size, area): the
// picture drawn for a widget of that size, the same on a page. The painter's state is kept.
void drawFitted(QPainter *painter, const QRectF &area, const QSizeF &size,
                const std::function<void(QPainter *, double, double)> &draw);
