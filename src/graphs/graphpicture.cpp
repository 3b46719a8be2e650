/*
 * Paints a widget by way of a pixmap, which is refilled through the caller's routine when stale
 * and then copied to the widget.
 */
#include "graphpicture.h"

#include <QPainter>
#include <QWidget>

void GraphPicture::paint(QWidget *widget, const DrawFunction &draw)
{
    const QSize widgetSize = widget->size();
    if (widgetSize.isEmpty())
        return;
    const qreal ratio = widget->devicePixelRatioF();
    if (!valid || widgetSize != size || ratio != pixelRatio) {
        // Allocated in device pixels but drawn on in widget units: a 700 by 400 widget at ratio 2
        // gets 1400 by 800 pixels.
        pixmap = QPixmap(widgetSize * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        // What a painter opened on the widget itself would start with.
        painter.setPen(widget->palette().color(widget->foregroundRole()));
        painter.setFont(widget->font());
        painter.setRenderHint(QPainter::Antialiasing);
        draw(&painter, widgetSize.width(), widgetSize.height());
        // Ends drawing on the pixmap before it is read below.
        painter.end();
        size = widgetSize;
        pixelRatio = ratio;
        valid = true;
    }
    QPainter painter(widget);
    painter.drawPixmap(0, 0, pixmap);
}
