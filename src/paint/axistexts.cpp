/*
 * Thins the texts greedily in one pass: an earlier text wins its place, and one that is dropped
 * blocks nothing that comes after it.
 */
#include "axistexts.h"

#include <cmath>

QVector<AxisText> keepClear(const QVector<AxisText> &texts, const QRectF &area,
                            const QVector<QRectF> &keepOff, double gap)
{
    QVector<AxisText> kept;
    for (const AxisText &text : texts) {
        const QRectF box = text.box;
        if (text.text.isEmpty() || !std::isfinite(box.left()) || !std::isfinite(box.top())
            || !std::isfinite(box.right()) || !std::isfinite(box.bottom()) || !area.contains(box))
            continue;
        // Growing one of the two boxes by gap is enough to keep them that far apart.
        const QRectF clearance = box.adjusted(-gap, -gap, gap, gap);
        bool free = true;
        for (const AxisText &other : qAsConst(kept))
            free = free && !other.box.intersects(clearance);
        for (const QRectF &line : keepOff)
            free = free && !line.intersects(box);
        if (free)
            kept.append(text);
    }
    return kept;
}
