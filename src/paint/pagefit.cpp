/*
 * Scales a drawing made for one size into an area of another by changing the painter's transform,
 * so the drawing callback still works in its own units.
 */
#include "pagefit.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

bool usable(double length)
{
    return length > 0 && std::isfinite(length);
}

} // namespace

QRectF fittedRect(const QSizeF &size, const QRectF &area)
{
    if (!usable(size.width()) || !usable(size.height()) || !usable(area.width())
        || !usable(area.height()) || !std::isfinite(area.left()) || !std::isfinite(area.top()))
        return QRectF();
    // The tighter direction decides: 100 by 200 in a 100 by 100 area gives 0.5, so 50 by 100,
    // starting 25 from the left.
    const double scale = std::min(area.width() / size.width(), area.height() / size.height());
    const QSizeF fitted = size * scale;
    return QRectF(area.left() + (area.width() - fitted.width()) * 0.5, area.top(), fitted.width(),
                  fitted.height());
}

void drawFitted(QPainter *painter, const QRectF &area, const QSizeF &size,
                const std::function<void(QPainter *, double, double)> &draw)
{
    const QRectF target = fittedRect(size, area);
    if (target.isEmpty())
        return;
    painter->save();
    // Moving before scaling keeps the offset in the area's units.
    painter->translate(target.topLeft());
    painter->scale(target.width() / size.width(), target.height() / size.height());
    draw(painter, size.width(), size.height());
    painter->restore();
}
