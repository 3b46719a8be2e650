#pragma once

#include <QString>
#include <QVariant>

// The cell values that the sheet readers give back, written the way the expected rows read best.

inline QVariant text(const char *value)
{
    return QString::fromUtf8(value);
}

inline QVariant number(double value)
{
    return value;
}

inline const QVariant empty;
