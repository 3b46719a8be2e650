/*
 * Turns a cell's UTF-16 text into the UTF-8 the file holds, escaping what XML would lose or alter.
 * Both public functions run the same loop in appendText and differ only in whether markup becomes
 * entities, so their escapes cannot drift apart.
 */
#include "celltext.h"

#include "xmlsyntax.h"

namespace xlsx {

namespace {

using detail::xmlsyntax::appendUtf8;

bool isHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// An underscore that a reader would take as the start of an escape.
bool startsEscape(QStringView text, qsizetype at)
{
    // An escape is seven characters long, so the last index needed is at + 6; a shorter tail
    // cannot be one.
    if (at + 6 >= text.size() || text[at + 1].unicode() != u'x' || text[at + 6].unicode() != u'_')
        return false;
    for (qsizetype i = at + 2; i < at + 6; ++i) {
        if (!isHexDigit(text[i].unicode()))
            return false;
    }
    return true;
}

void appendEscape(std::string &out, unsigned value)
{
    static const char digits[] = "0123456789ABCDEF";
    const char escape[7] = {'_', 'x', digits[(value >> 12) & 15], digits[(value >> 8) & 15], digits[(value >> 4) & 15],
                            digits[value & 15], '_'};
    out.append(escape, sizeof escape);
}

// Appends the text with the escapes of the file format; with markup, also &, < and > as entities.
// Returns the characters written as the file holds them.
std::size_t appendText(std::string &out, QStringView text, bool markup)
{
    std::size_t length = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        ++length;
        if (c < 0x80) {
            if (c < 0x20 && c != u'\t' && c != u'\n') {
                appendEscape(out, c);
                // The character itself is already counted, and its escape takes seven: six more.
                length += 6;
            } else if (c == u'_' && startsEscape(text, i)) {
                // Only the underscore is escaped: the text _x0041_ becomes _x005F_x0041_, which
                // decodes once, back to _x0041_.
                appendEscape(out, c);
                length += 6;
            } else if (markup && c == u'&') {
                out.append("&amp;");
            } else if (markup && c == u'<') {
                out.append("&lt;");
            } else if (markup && c == u'>') {
                out.append("&gt;");
            } else {
                out.push_back(char(c));
            }
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < size && text[i + 1].unicode() >= 0xDC00
            && text[i + 1].unicode() <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra ++i below skips the
            // second half, which would otherwise be escaped as unpaired.
            const char32_t code = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (text[i + 1].unicode() - 0xDC00);
            appendUtf8(out, code);
            ++i;
            continue;
        }
        // A surrogate that gets here has no partner, since complete pairs were taken above.
        if ((c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF) {
            appendEscape(out, c);
            length += 6;
            continue;
        }
        appendUtf8(out, c);
    }
    return length;
}

} // namespace

QByteArray cellTextUtf8(QStringView text)
{
    std::string out;
    // One UTF-16 unit needs at most three bytes in UTF-8; escapes take seven, and the string grows
    // for them.
    out.reserve(std::size_t(text.size()) * 3);
    appendText(out, text, false);
    return QByteArray(out.data(), int(out.size()));
}

std::size_t appendCellTextXml(std::string &out, QStringView text)
{
    return appendText(out, text, true);
}

bool needsSpacePreserved(QStringView text)
{
    // front() and back() need a character to look at.
    if (text.isEmpty())
        return false;
    auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n'; };
    return blank(text.front()) || blank(text.back());
}

} // namespace xlsx
