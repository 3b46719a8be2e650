/*
 * Prepares positions and strings for text drawing: textCoord makes a whole pixel of any double,
 * and xmlSafeText drops what XML forbids. The two are independent and keep no state.
 */
#include "textsafety.h"

#include <algorithm>
#include <cmath>
#include <limits>

int textCoord(double coordinate)
{
    // Tested first because std::clamp would hand NaN on to the cast.
    if (std::isnan(coordinate))
        return 0;
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(coordinate, lowest, highest));
}

namespace {

bool isXmlCharacter(char32_t code)
{
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF)
        || (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

} // namespace

QString xmlSafeText(const QString &text)
{
    const int size = text.size();
    int i = 0;
    // Nearly every text passes unchanged; copy only when something has to go.
    for (; i < size; ++i) {
        const QChar c = text.at(i);
        // Stops at valid surrogate pairs too; the second loop tells them from unpaired halves.
        if (c.isSurrogate() || !isXmlCharacter(c.unicode()))
            break;
    }
    if (i == size)
        return text;
    QString kept = text.left(i);
    for (; i < size; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            kept.append(c).append(text.at(i + 1));
            // Steps over the low half, which on its own would count as unpaired.
            ++i;
        } else if (!c.isSurrogate() && isXmlCharacter(c.unicode())) {
            kept.append(c);
        }
    }
    return kept;
}
