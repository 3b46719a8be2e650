/*
 * Converts font sizes in points to whole pixels, so that the size no longer depends on the device
 * painted on; drawingResolution supplies the resolution for it.
 */
#include "drawingfont.h"

#include <QPaintDevice>

#include <algorithm>
#include <cmath>

double drawingResolution(const QPaintDevice *device, double dotsPerInch)
{
    if (dotsPerInch > 0 && std::isfinite(dotsPerInch))
        return dotsPerInch;
    return device && device->logicalDpiY() > 0 ? device->logicalDpiY() : 96.0;
}

namespace {

int pixelsOf(double points, double dotsPerInch)
{
    // A point is 1/72 inch, so 9 points at 96 dots per inch make 12 pixels. Qt needs a pixel size
    // above 0, hence at least 1.
    const double pixels = points * dotsPerInch / 72.0;
    return std::isfinite(pixels) ? std::max(1, static_cast<int>(std::lround(pixels))) : 1;
}

} // namespace

QFont drawingFont(const QFont &font, double dotsPerInch)
{
    if (font.pixelSize() > 0)
        return font;
    QFont pixels = font;
    pixels.setPixelSize(pixelsOf(font.pointSizeF() > 0 ? font.pointSizeF() : 9.0, dotsPerInch));
    return pixels;
}

QFont pointFont(const QString &family, double points, double dotsPerInch)
{
    QFont font(family);
    font.setPixelSize(pixelsOf(points, dotsPerInch));
    return font;
}
