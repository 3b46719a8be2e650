#include "svgexport.h"

bool writeGraphsSvg(const QString &, const QString &, ResultSubWindow *, GraphSubWindow *, QString *error)
{
    if (error)
        *error = QStringLiteral("not implemented");
    return false;
}
