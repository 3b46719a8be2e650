#pragma once

#include <QString>

// The order in which people read IDs: runs of digits compare by their number ("P2" before
// "P10"), everything else letter by letter, upper and lower case alike. IDs that this leaves
// equal ("p1" and "P1", "P01" and "P1") are told apart by the number of leading zeros and then
// by their exact characters, so the order is total and the same on every machine.
int naturalCompare(const QString &left, const QString &right);
inline bool naturalLess(const QString &left, const QString &right)
{
    return naturalCompare(left, right) < 0;
}
