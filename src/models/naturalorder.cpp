#include "naturalorder.h"

namespace {

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

int sign(int value) { return (value > 0) - (value < 0); }

} // namespace

int naturalCompare(const QString &left, const QString &right)
{
    const QChar *a = left.constData();
    const QChar *b = right.constData();
    const int aSize = left.size();
    const int bSize = right.size();
    int i = 0;
    int j = 0;
    // The first difference that the natural order does not count, to break a tie at the end.
    int zerosTie = 0;
    while (i < aSize && j < bSize) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            int aZeros = 0;
            int bZeros = 0;
            while (i < aSize && a[i] == QLatin1Char('0')) {
                ++i;
                ++aZeros;
            }
            while (j < bSize && b[j] == QLatin1Char('0')) {
                ++j;
                ++bZeros;
            }
            int aEnd = i;
            int bEnd = j;
            while (aEnd < aSize && isDigit(a[aEnd]))
                ++aEnd;
            while (bEnd < bSize && isDigit(b[bEnd]))
                ++bEnd;
            // Without their leading zeros, the longer run is the larger number; runs of one
            // length compare digit by digit.
            if (aEnd - i != bEnd - j)
                return aEnd - i < bEnd - j ? -1 : 1;
            for (; i < aEnd; ++i, ++j) {
                if (a[i] != b[j])
                    return a[i] < b[j] ? -1 : 1;
            }
            if (zerosTie == 0 && aZeros != bZeros)
                zerosTie = aZeros < bZeros ? -1 : 1;
            continue;
        }
        const QChar aFolded = a[i].toCaseFolded();
        const QChar bFolded = b[j].toCaseFolded();
        if (aFolded != bFolded)
            return aFolded < bFolded ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < aSize || j < bSize)
        return i < aSize ? 1 : -1;
    if (zerosTie != 0)
        return zerosTie;
    return sign(left.compare(right));
}
