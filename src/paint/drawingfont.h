#pragma once

#include <QFont>

class QPaintDevice;

// The resolution that a drawing's texts are sized for: dotsPerInch when it is positive, else the
// logical resolution of device (96 without one).
double drawingResolution(const QPaintDevice *device, double dotsPerInch = 0);

// font at a whole pixel size for a drawing of the given resolution: a font in points is sized as
// on a device of that resolution, a font in pixels stays as it is. Texts in such a font measure and
// draw alike on a screen, an SVG page and a printer, so a picture laid out for the screen is the
// same picture when it is drawn, scaled, onto a page.
QFont drawingFont(const QFont &font, double dotsPerInch);

// A font of family at points points, in pixels for a drawing of the given resolution.
QFont pointFont(const QString &family, double points, double dotsPerInch);
