#pragma once

#include <QString>

// Text positions are whole pixels, truncated toward zero. Out-of-range or NaN coordinates would make
// the cast undefined, so they are clamped into int (NaN becomes 0).
int textCoord(double coordinate);

// text without the characters that no XML document can hold (control characters other than tab,
// line feed and carriage return; U+FFFE, U+FFFF; unpaired surrogates). An ID or name holding one
// would make an exported SVG unreadable, and on screen they show as nothing anyway.
QString xmlSafeText(const QString &text);
