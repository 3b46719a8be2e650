#include "accuracy.h"

#include "kappa.h"
#include "kappadetails.h"

#include <cmath>

namespace agreement {

Proportion wilsonProportion(qint64 count, qint64 total)
{
    Proportion p;
    p.count = count;
    p.total = total;
    if (total <= 0 || count < 0 || count > total)
        return p;
    const double n = double(total);
    const double x = double(count);
    const double z2 = kNormalQuantile975 * kNormalQuantile975;
    p.value = x / n;
    // (x + z^2 / 2) / (n + z^2) +- z / (n + z^2) * sqrt(x (n - x) / n + z^2 / 4)
    const double centre = (x + z2 * 0.5) / (n + z2);
    const double half = kNormalQuantile975 / (n + z2) * std::sqrt(x * (n - x) / n + z2 * 0.25);
    // At 0 and at n one bound is exact; the formula would leave rounding there.
    p.low = count == 0 ? 0.0 : centre - half;
    p.high = count == total ? 1.0 : centre + half;
    return p;
}

QuadrantAccuracy quadrantAccuracy(const std::array<qint64, 16> &confusion, int quadrant)
{
    QuadrantAccuracy result;
    if (quadrant < 1 || quadrant > 4)
        return result;
    // Rows are the marks (the reference), columns the combination.
    const CategoryTable t = categoryTable(confusion.data(), 4, quadrant - 1);
    result.sensitivity = wilsonProportion(t.a, t.a + t.b);
    result.specificity = wilsonProportion(t.d, t.c + t.d);
    result.ppv = wilsonProportion(t.a, t.a + t.c);
    result.npv = wilsonProportion(t.d, t.b + t.d);
    return result;
}

} // namespace agreement
