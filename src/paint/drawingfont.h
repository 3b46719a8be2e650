#pragma once

#include <QFont>

class QPaintDevice;

// font at a whole pixel size in the units of a painter on device. Texts in such a font measure
// and draw alike on a screen, an SVG page and a printer whatever their resolution, so a picture
// laid out for the screen is the same picture when it is drawn, scaled, onto a page.
QFont drawingFont(const QFont &font, const QPaintDevice *device);

// font, already at a pixel size, factor times as large (at least one pixel).
QFont scaledFont(const QFont &font, double factor);

// The pixel size of a font made by drawingFont.
double fontPixels(const QFont &font);
