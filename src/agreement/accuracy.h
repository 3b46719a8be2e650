#pragma once

#include <QtGlobal>

#include <array>
#include <limits>

// How well one quadrant of a combination finds the patients marked in it: the diagnostic accuracy
// of "the combination puts the patient in q" against "the patient is marked q".
namespace agreement {

// A share x / n with the score interval of Wilson (1927) at 95 % (z = 1.959964); all NaN for n = 0.
struct Proportion
{
    qint64 count = 0;
    qint64 total = 0;
    double value = std::numeric_limits<double>::quiet_NaN();
    double low = std::numeric_limits<double>::quiet_NaN();
    double high = std::numeric_limits<double>::quiet_NaN();
};
Proportion wilsonProportion(qint64 count, qint64 total);

struct QuadrantAccuracy
{
    Proportion sensitivity; // of the patients marked q, the share put in q
    Proportion specificity; // of the patients not marked q, the share put elsewhere
    Proportion ppv;         // of the patients put in q, the share marked q
    Proportion npv;         // of the patients put elsewhere, the share not marked q
};

// confusion[(i - 1) * 4 + (j - 1)]: patients marked i, put in j; quadrant 1 to 4.
QuadrantAccuracy quadrantAccuracy(const std::array<qint64, 16> &confusion, int quadrant);

} // namespace agreement
