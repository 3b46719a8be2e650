/*
 * Lays out the legend without painting it, returning rectangles and placed texts. The bar is set
 * from the right edge, the title to its left and the counts below it at the positions ColourScale
 * gives them. The order of texts matters: title first, then the end labels, then those between,
 * each tested against the labels before it.
 */
#include "densitylegend.h"

#include "colourscale.h"
#include "textsafety.h"

#include <QCoreApplication>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace {

struct Texts
{
    // The texts keep the context of the window that first showed them.
    Q_DECLARE_TR_FUNCTIONS(ResultSubWindow)
};

AxisText textAt(const QFontMetricsF &metrics, const QString &text, double left, double baseline)
{
    AxisText placed;
    placed.text = text;
    placed.origin = QPointF(textCoord(left), textCoord(baseline));
    // Built from the stored origin, not from left and baseline, so that the box stays with the
    // letters.
    placed.box = QRectF(placed.origin.x(), placed.origin.y() - metrics.ascent(),
                        metrics.horizontalAdvance(text), metrics.ascent() + metrics.descent());
    return placed;
}

} // namespace

DensityLegend layOutDensityLegend(double largest, double width, const QFontMetricsF &metrics,
                                  const QLocale &locale)
{
    DensityLegend legend;
    const QString title = Texts::tr("Patients on one spot");
    const QVector<double> counts = ColourScale::legendCounts(largest);
    const double barWidth = 100.0;
    const double barHeight = std::max(5.0, std::round(metrics.capHeight() * 0.8));
    const double right = width - 8;
    const double left = right - barWidth;
    legend.bar = QRectF(left, 5, barWidth, barHeight);
    // Half a capital's height below the bar's centre, the baseline centres the title's capitals on
    // the bar.
    legend.texts.append(textAt(metrics, title, left - 6 - metrics.horizontalAdvance(title),
                               legend.bar.center().y() + metrics.capHeight() * 0.5));
    const double labelBaseline = legend.bar.bottom() + 1 + metrics.capHeight();
    const auto label = [&](double count) {
        const QString text = locale.toString(count, 'f', 0);
        const double w = metrics.horizontalAdvance(text);
        const double at = left + ColourScale::position(count, largest) * barWidth;
        // Centred on its count, but pushed inwards at the ends so that it does not stick out past
        // the bar.
        return textAt(metrics, text, std::clamp(at - w * 0.5, left, right - w), labelBaseline);
    };
    // The ends go in first, so a power of ten gives way to them.
    legend.texts.append(label(counts.first()));
    if (counts.size() > 1)
        legend.texts.append(label(counts.last()));
    for (int i = 1; i + 1 < counts.size(); ++i) {
        const AxisText between = label(counts.at(i));
        bool free = true;
        // Starts at 1 to pass over the title, which stands beside the bar.
        for (int j = 1; j < legend.texts.size(); ++j)
            free = free && !legend.texts.at(j).box.adjusted(-4, 0, 4, 0).intersects(between.box);
        if (free)
            legend.texts.append(between);
    }
    legend.ground = legend.bar;
    for (const AxisText &text : qAsConst(legend.texts))
        legend.ground = legend.ground.united(text.box);
    legend.ground.adjust(-4, -3, 4, 3);
    return legend;
}
