// How the batch command names a file, an option or a value in its messages: in single quotes.
#pragma once

#include <QString>

namespace batch {

inline QString quoted(const QString &text) { return QLatin1Char('\'') + text + QLatin1Char('\''); }

} // namespace batch
