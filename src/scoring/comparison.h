#pragma once

#include <cmath>

// The number that every deciding comparison looks at in place of a computed value: the value
// rounded to nine decimals, ties to even, r(x) = nearbyint(x * 1e9) / 1e9. Two measures that are
// equal on paper often differ in their last bits (a median difference of -0.2 comes out as
// -0.20000000000000284 for one patient and -0.19999999999999574 for another), and a verdict, a
// quadrant, a rank or a threshold must not depend on those bits. Nine decimals lie far below
// anything a laboratory reports and far above the rounding of double arithmetic on HbA1c values.
// NaN and the infinities pass through, and so does a value too large to be multiplied by 1e9
// (it has no digits past the ninth decimal anyway). The numbers stored, shown and written are
// never rounded; only comparisons are.
inline double roundForComparison(double value)
{
    const double scaled = value * 1e9;
    if (!std::isfinite(scaled))
        return value;
    return std::nearbyint(scaled) / 1e9;
}
