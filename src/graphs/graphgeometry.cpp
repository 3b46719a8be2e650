#include "graphgeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

int textCoord(double coordinate)
{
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
            ++i;
        } else if (!c.isSurrogate() && isXmlCharacter(c.unicode())) {
            kept.append(c);
        }
    }
    return kept;
}

const QStringList &graphPalette()
{
    static const QStringList palette{
        "#000000", "#00FF00", "#0000FF", "#FF0000", "#01FFFE", "#FFA6FE", "#FFDB66", "#006401",
        "#010067", "#95003A", "#007DB5", "#FF00F6", "#E85EBE", "#774D00", "#90FB92", "#0076FF",
        "#D5FF00", "#FF937E", "#6A826C", "#FF029D", "#FE8900", "#7A4782", "#7E2DD2", "#85A900",
        "#FF0056", "#A42400", "#00AE7E", "#683D3B", "#BDC6FF", "#263400", "#BDD393", "#00B917",
        "#9E008E", "#001544", "#C28C9F", "#FF74A3", "#01D0FF", "#004754", "#E56FFE", "#788231",
        "#0E4CA1", "#91D0CB", "#BE9970", "#968AE8", "#BB8800", "#43002C", "#DEFF74", "#00FFC6",
        "#FFE502", "#620E00", "#008F9C", "#98FF52", "#7544B1", "#B500FF", "#00FF78", "#FF6E41",
        "#005F39", "#6B6882", "#5FAD4E", "#A75740", "#A5FFD2", "#FFB167", "#009BFF"};
    return palette;
}

QString graphColourName(int index)
{
    const QStringList &palette = graphPalette();
    const int size = palette.size();
    return palette.at(((index % size) + size) % size);
}

namespace ValueGraph {

quint64 truncatedValue(double value)
{
    if (!(value >= 1.0))
        return 0;
    if (value >= static_cast<double>(kMaxValueLimit))
        return kMaxValueLimit;
    return static_cast<quint64>(value);
}

quint64 bandCount(quint64 maxValue)
{
    return maxValue / 10 + (maxValue % 10 != 0 ? 1 : 0);
}

double valueStep(double height, quint64 bands)
{
    const double scaleBands = static_cast<double>(std::max<quint64>(bands, 1));
    return (height - 150.0) / (10.0 * scaleBands);
}

double indexStep(double width, double maxCount)
{
    return (width - 75.0) / (maxCount >= 1.0 ? maxCount : 1.0);
}

quint64 gridStride(quint64 bands, double height)
{
    const double rows = std::max(1.0, std::floor(height - 150.0));
    if (static_cast<double>(bands) <= rows)
        return 1;
    const double stride = std::ceil(static_cast<double>(bands) / rows);
    if (stride >= static_cast<double>(std::numeric_limits<quint64>::max()))
        return std::max<quint64>(bands, 1);
    return std::max<quint64>(static_cast<quint64>(stride), 1);
}

QPointF seriesPoint(int index, double value, double xStep, double yStep, double axisY)
{
    return QPointF(60.0 + index * xStep, axisY - value * yStep);
}

} // namespace ValueGraph

namespace ResultGraph {

int methodIndex(double method)
{
    if (!(method > -1.0 && method < 3.0))
        return -1;
    return static_cast<int>(method);
}

double midpoint(double a, double b)
{
    const double sum = a + b;
    if (std::isfinite(sum))
        return sum * 0.5;
    return a * 0.5 + b * 0.5;
}

double AxisScale::offset(double value) const
{
    return (value * 0.5 - centre * 0.5) / halvedHalfRange * halfSpan;
}

double AxisScale::pixelsPerUnit() const
{
    return halfSpan / halvedHalfRange * 0.5;
}

AxisScale axisScale(double minimum, double maximum, double centre, double span)
{
    AxisScale scale;
    scale.centre = centre;
    scale.halfSpan = span * 0.5;
    const double halved = std::max(std::fabs(maximum * 0.5 - centre * 0.5),
                                   std::fabs(centre * 0.5 - minimum * 0.5));
    scale.halvedHalfRange = (halved > 0.0 && std::isfinite(halved)) ? halved : 0.5;
    return scale;
}

} // namespace ResultGraph
