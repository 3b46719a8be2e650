#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <string>

namespace xlsx {

// A cell text as the file holds it, in UTF-8: every character that XML 1.0 cannot carry (the
// control characters other than tab and line feed, the carriage return, which an XML parser turns
// into a line feed, U+FFFE, U+FFFF and unpaired surrogates) is written as _xHHHH_, and the
// underscore that starts a literal _xHHHH_ in the text as _x005F_, so that a reader that decodes
// the escapes (ours does) gets back exactly the text that was written. Markup characters stay as
// they are: the XML writer escapes them.
QByteArray cellTextUtf8(QStringView text);

// The same text appended to out with the markup characters &, < and > written as entities, as
// worksheet character data. Returns the number of characters the cell holds in the file (escapes
// counted as written), which a spreadsheet program limits to kMaxCellTextLength.
std::size_t appendCellTextXml(std::string &out, QStringView text);

constexpr std::size_t kMaxCellTextLength = 32767;

// True when the text begins or ends with a blank that an XML reader would drop unless the cell
// says xml:space="preserve".
bool needsSpacePreserved(QStringView text);

} // namespace xlsx
