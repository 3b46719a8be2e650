/*
 * Turns counts into colours in two steps: position places a count between 0 and 1 on a logarithmic
 * scale, and colourAt or table blends the two nearest anchors there.
 */
#include "colourscale.h"

#include <algorithm>
#include <cmath>

namespace ColourScale {

namespace {

// Nine colours at evenly spaced positions of viridis; the table interpolates between them.
constexpr QRgb kAnchors[] = {0x440154, 0x472d7b, 0x3b528b, 0x2c728e, 0x21908c,
                             0x27ad81, 0x5dc863, 0xaadc32, 0xfde725};
constexpr int kAnchorCount = sizeof(kAnchors) / sizeof(kAnchors[0]);

QRgb interpolated(double t)
{
    // NaN is replaced first, since it would pass the clamp and has no defined conversion to int.
    const double scaled = std::clamp(std::isnan(t) ? 0.0 : t, 0.0, 1.0) * (kAnchorCount - 1);
    // At t = 1 scaled is 8; the cap at 7 keeps low + 1 inside the table, and f = 1 then gives the
    // last anchor.
    const int low = std::min(static_cast<int>(scaled), kAnchorCount - 2);
    const double f = scaled - low;
    const auto mix = [f](int a, int b) {
        return static_cast<int>(std::lround(a + (b - a) * f));
    };
    const QRgb a = kAnchors[low];
    const QRgb b = kAnchors[low + 1];
    return qRgb(mix(qRed(a), qRed(b)), mix(qGreen(a), qGreen(b)), mix(qBlue(a), qBlue(b)));
}

} // namespace

QColor colourAt(double t)
{
    return QColor(interpolated(t));
}

const std::array<QRgb, 256> &table()
{
    static const std::array<QRgb, 256> colours = [] {
        std::array<QRgb, 256> built{};
        for (int k = 0; k < 256; ++k)
            built[static_cast<size_t>(k)] = interpolated(k / 255.0);
        return built;
    }();
    return colours;
}

double position(double count, double largest)
{
    // Written as negations so that NaN also ends here.
    if (!(largest > 1.0) || !(count > 1.0))
        return 0.0;
    if (!std::isfinite(largest))
        return std::isfinite(count) ? 0.0 : 1.0;
    return std::clamp(std::log(count) / std::log(largest), 0.0, 1.0);
}

QVector<double> legendCounts(double largest)
{
    QVector<double> counts{1.0};
    if (!(largest > 1.0) || !std::isfinite(largest))
        return counts;
    const double top = std::log10(largest);
    // For 300 the limit is 2.14, so 10 and 100 are named; for 200 it is 1.97 and 100 is left out.
    for (double power = 1.0; power < top - 1.0 / 3.0; power += 1.0)
        counts.append(std::pow(10.0, power));
    counts.append(largest);
    return counts;
}

} // namespace ColourScale
