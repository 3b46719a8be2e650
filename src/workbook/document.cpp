/*
 * Gives a Document that never counts as loaded: the constructor ignores its argument and stores a
 * fixed error text, and reading any cell returns an invalid QVariant.
 */
#include "document.h"

namespace xlsx {

struct Document::Private
{
    QString error;
};

Document::Document(const QString &) : d(new Private) { d->error = QStringLiteral("not implemented"); }
Document::~Document() = default;
bool Document::isLoaded() const { return false; }
QString Document::errorString() const { return d->error; }
QVariant Document::read(int, int) const { return QVariant(); }

} // namespace xlsx
