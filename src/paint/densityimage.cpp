#include "densityimage.h"

#include "colourscale.h"

#include <algorithm>
#include <cmath>

DensityImage::DensityImage(int columns, int rows, double xScale, double yScale, double dotRadius)
    : width(std::max(columns, 0)),
      height(std::max(rows, 0)),
      scaleX(std::isfinite(xScale) && xScale > 0 ? xScale : 1.0),
      scaleY(std::isfinite(yScale) && yScale > 0 ? yScale : 1.0)
{
    const double radius = std::max(dotRadius, 0.0) * std::max(scaleX, scaleY);
    reach = static_cast<int>(std::ceil(radius + 0.5));
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            const double coverage =
                std::clamp(radius + 0.5 - std::sqrt(double(dx * dx + dy * dy)), 0.0, 1.0);
            const auto weight = static_cast<quint32>(std::lround(kFull * coverage));
            if (weight > 0)
                taps.push_back({dx, dy, weight});
        }
    }
    sums.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
}

void DensityImage::add(const QPointF &point)
{
    largest = -1.0;
    const double fx = std::floor(point.x() * scaleX);
    const double fy = std::floor(point.y() * scaleY);
    // Tested as doubles, because converting a value outside the range of int is undefined; the
    // negated form also turns NaN away.
    if (!(fx > -reach - 1.0 && fx < width + reach + 1.0 && fy > -reach - 1.0
          && fy < height + reach + 1.0))
        return;
    const int x = static_cast<int>(fx);
    const int y = static_cast<int>(fy);
    const auto stride = static_cast<std::ptrdiff_t>(width);
    // The whole stamp lies inside the image here, so no tap needs a bounds test.
    if (x >= reach && x < width - reach && y >= reach && y < height - reach) {
        quint32 *centre = sums.data() + y * stride + x;
        for (const Tap &tap : taps)
            centre[tap.dy * stride + tap.dx] += tap.weight;
        return;
    }
    for (const Tap &tap : taps) {
        const int column = x + tap.dx;
        const int row = y + tap.dy;
        if (column >= 0 && column < width && row >= 0 && row < height)
            sums[static_cast<size_t>(row * stride + column)] += tap.weight;
    }
}

quint32 DensityImage::sum(int column, int row) const
{
    if (column < 0 || column >= width || row < 0 || row >= height)
        return 0;
    return sums[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)];
}

double DensityImage::largestCount() const
{
    if (largest >= 0)
        return largest;
    quint32 most = 0;
    for (quint32 n : sums)
        most = std::max(most, n);
    // Rounded to whole dots, so 40 sixteenths count as 3; a picture holding only faint edges still
    // counts as 1.
    largest = most == 0 ? 0.0 : std::max(1.0, std::round(static_cast<double>(most) / kFull));
    return largest;
}

QImage DensityImage::toImage() const
{
    // At least one pixel each way, since a QImage without size is null.
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (width < 1 || height < 1)
        return image;
    const double most = largestCount();
    const std::array<QRgb, 256> &colours = ColourScale::table();
    // The colour of each total, worked out once: the totals of one picture take few values.
    std::vector<QRgb> byTotal;
    const auto colourOf = [&](quint32 n) -> QRgb {
        if (n == 0)
            return 0;
        // Zero marks a total not yet worked out. No stored colour is zero, as even n = 1 has alpha
        // 16.
        if (n < byTotal.size() && byTotal[n] != 0)
            return byTotal[n];
        const double dots = std::max(1.0, static_cast<double>(n) / kFull);
        const int k = static_cast<int>(std::lround(ColourScale::position(dots, most) * 255.0));
        const QRgb opaque = colours[static_cast<size_t>(std::clamp(k, 0, 255))];
        // A dot's edge covers a pixel in part: the colour of one dot, that much of it.
        const quint32 alpha = n >= kFull ? 255 : (n * 255 + kFull / 2) / kFull;
        // The format holds premultiplied colours, so each channel is scaled by alpha; n = 8 gives
        // alpha 128.
        const QRgb colour = qRgba(qRed(opaque) * alpha / 255, qGreen(opaque) * alpha / 255,
                                  qBlue(opaque) * alpha / 255, static_cast<int>(alpha));
        // Larger totals are worked out each time, which bounds the memory the lookup can take.
        if (n < (1u << 16)) {
            if (n >= byTotal.size())
                byTotal.resize(std::max<size_t>(n + 1, byTotal.size() * 2), 0);
            byTotal[n] = colour;
        }
        return colour;
    };
    for (int row = 0; row < height; ++row) {
        const quint32 *line = sums.data() + static_cast<size_t>(row) * static_cast<size_t>(width);
        auto *pixels = reinterpret_cast<QRgb *>(image.scanLine(row));
        for (int column = 0; column < width; ++column)
            pixels[column] = colourOf(line[column]);
    }
    return image;
}
