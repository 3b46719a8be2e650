/*
 * Judges by range alone whether values are percentages; a single value outside it settles the
 * answer as false.
 */
#include "units.h"

bool looksLikePercent(const QVector<PatientRecord> &records)
{
    bool anyValue = false;
    for (const PatientRecord &record : records) {
        for (const double value : record.values) {
            // Negated so that NaN, which fails both comparisons, also gives false.
            if (!(value >= 3 && value <= 20))
                return false;
            anyValue = true;
        }
    }
    return anyValue;
}
