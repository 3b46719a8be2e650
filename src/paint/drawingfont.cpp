#include "drawingfont.h"

#include <QFontInfo>
#include <QPaintDevice>

#include <algorithm>
#include <cmath>

QFont drawingFont(const QFont &font, const QPaintDevice *device)
{
    if (font.pixelSize() > 0)
        return font;
    QFont pixels = font;
    const double dpi = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : 96.0;
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : 9.0;
    pixels.setPixelSize(std::max(1, static_cast<int>(std::lround(points * dpi / 72.0))));
    return pixels;
}

QFont scaledFont(const QFont &font, double factor)
{
    QFont scaled = font;
    const double size = fontPixels(font) * factor;
    scaled.setPixelSize(std::max(1, static_cast<int>(std::lround(std::isfinite(size) ? size : 1.0))));
    return scaled;
}

double fontPixels(const QFont &font)
{
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return QFontInfo(font).pixelSize();
}
