// The byte-level syntax of the XML that the fast scanner reads: character classes, UTF-8, character
// and entity references, names, attribute values and text.
#pragma once

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace xlsx::detail::xmlsyntax {

enum : unsigned char {
    kNameStart = 1,
    kNameChar = 2,
    kSpace = 4,
    // Bytes that end a plain run of text, or of an attribute value: markup, references, and
    // characters that need a closer look.
    kTextStop = 8,
    kValueStop = 16,
};

constexpr std::array<unsigned char, 256> makeClasses()
{
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c) {
        unsigned char flags = 0;
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (letter)
            flags |= kNameStart | kNameChar;
        if (digit || c == '.' || c == '-')
            flags |= kNameChar;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            flags |= kSpace;
        if (c < 0x20 || c >= 0x80 || c == '<' || c == '&' || c == '>' || c == '\r')
            flags |= kTextStop;
        if (c < 0x20 || c >= 0x80 || c == '<' || c == '&' || c == '"' || c == '\'')
            flags |= kValueStop;
        table[size_t(c)] = flags;
    }
    // Tab and line feed are ordinary text; carriage return is not (XML folds CR LF).
    table['\t'] &= ~kTextStop;
    table['\n'] &= ~kTextStop;
    return table;
}

inline constexpr std::array<unsigned char, 256> kClass = makeClasses();

inline bool is(unsigned char c, unsigned char flag) { return (kClass[c] & flag) != 0; }

// Length of the UTF-8 sequence at p if it is complete, well-formed and an XML character; else 0.
inline int validUtf8(const unsigned char *p, const unsigned char *end)
{
    const unsigned char c = p[0];
    auto cont = [&](int i) { return p + i < end && (p[i] & 0xC0) == 0x80; };
    if (c >= 0xC2 && c <= 0xDF)
        return cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!cont(1) || !cont(2))
            return 0;
        if (c == 0xE0 && p[1] < 0xA0)
            return 0;
        if (c == 0xED && p[1] > 0x9F)
            return 0;
        if (c == 0xEF && p[1] == 0xBF && p[2] >= 0xBE)
            return 0;
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3))
            return 0;
        if (c == 0xF0 && p[1] < 0x90)
            return 0;
        if (c == 0xF4 && p[1] > 0x8F)
            return 0;
        return 4;
    }
    return 0;
}

inline void appendUtf8(std::string &out, char32_t code)
{
    if (code < 0x80) {
        out.push_back(char(code));
    } else if (code < 0x800) {
        out.push_back(char(0xC0 | (code >> 6)));
        out.push_back(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(char(0xE0 | (code >> 12)));
        out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(char(0x80 | (code & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (code >> 18)));
        out.push_back(char(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(char(0x80 | (code & 0x3F)));
    }
}

inline bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// Reads the reference at p (which points at '&') up to and including ';'. Returns its length
// and appends its character to out, or returns 0 when it is not one the scanner knows.
inline size_t parseReference(const char *p, const char *end, std::string *out)
{
    const char *semicolon = static_cast<const char *>(std::memchr(p, ';', size_t(std::min<ptrdiff_t>(end - p, 12))));
    if (!semicolon)
        return 0;
    const std::string_view name(p + 1, size_t(semicolon - p - 1));
    char32_t code = 0;
    if (name == "lt")
        code = '<';
    else if (name == "gt")
        code = '>';
    else if (name == "amp")
        code = '&';
    else if (name == "quot")
        code = '"';
    else if (name == "apos")
        code = '\'';
    else if (name.size() >= 2 && name[0] == '#') {
        const bool hex = name[1] == 'x';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        if (digits.empty() || digits.size() > 8)
            return 0;
        for (char d : digits) {
            int value;
            if (d >= '0' && d <= '9')
                value = d - '0';
            else if (hex && d >= 'a' && d <= 'f')
                value = d - 'a' + 10;
            else if (hex && d >= 'A' && d <= 'F')
                value = d - 'A' + 10;
            else
                return 0;
            code = code * (hex ? 16 : 10) + char32_t(value);
            if (code > 0x10FFFF)
                return 0;
        }
        if (!isXmlChar(code))
            return 0;
    } else {
        return 0;
    }
    if (out)
        appendUtf8(*out, code);
    return size_t(semicolon - p + 1);
}

// What reading one piece of a token found: the whole piece, the end of the bytes at hand before
// the end of the piece, or a form the scanner leaves to expat.
enum class Scan { Ok, Short, Bad };

// Reads a qualified name at p: NCName, optionally ':' NCName, ASCII only. colon is the offset
// of the ':' in the name, or 0 when there is none.
inline Scan scanName(const char *p, const char *end, const char **nameEnd, size_t *colon)
{
    if (p == end)
        return Scan::Short;
    if (!is(static_cast<unsigned char>(*p), kNameStart))
        return Scan::Bad;
    const char *start = p;
    *colon = 0;
    ++p;
    for (;;) {
        if (p == end)
            return Scan::Short;
        const unsigned char c = static_cast<unsigned char>(*p);
        if (is(c, kNameChar)) {
            ++p;
        } else if (c == ':') {
            if (*colon != 0)
                return Scan::Bad;
            *colon = size_t(p - start);
            if (p + 1 == end)
                return Scan::Short;
            if (!is(static_cast<unsigned char>(p[1]), kNameStart))
                return Scan::Bad;
            p += 2;
        } else {
            *nameEnd = p;
            return Scan::Ok;
        }
    }
}

// Finds the closing quote of an attribute value and checks what lies before it.
inline Scan scanValue(const char *q, const char *end, char quote, const char **close, bool *hasReference)
{
    for (;;) {
        while (q < end && !is(static_cast<unsigned char>(*q), kValueStop))
            ++q;
        if (q == end)
            return Scan::Short;
        const unsigned char c = static_cast<unsigned char>(*q);
        if (c == static_cast<unsigned char>(quote)) {
            *close = q;
            return Scan::Ok;
        }
        if (c == '"' || c == '\'') {
            ++q;
        } else if (c >= 0x80) {
            const int length = validUtf8(reinterpret_cast<const unsigned char *>(q), reinterpret_cast<const unsigned char *>(end));
            if (length == 0)
                return end - q < 4 ? Scan::Short : Scan::Bad;
            q += length;
        } else if (c == '&') {
            const size_t length = parseReference(q, end, nullptr);
            if (length == 0)
                return end - q < 12 ? Scan::Short : Scan::Bad;
            *hasReference = true;
            q += length;
        } else {
            // '<' and control characters; tab and line breaks too, which expat would fold to spaces.
            return Scan::Bad;
        }
    }
}

// True when none of the bytes is a control character, non-ASCII, '&' or '>': eight at a time.
inline bool plainText(const char *p, const char *end)
{
    constexpr quint64 kOnes = 0x0101010101010101ULL;
    constexpr quint64 kHighs = 0x8080808080808080ULL;
    auto hasZero = [](quint64 v) { return ((v - kOnes) & ~v & kHighs) != 0; };
    for (; end - p >= 8; p += 8) {
        quint64 w;
        std::memcpy(&w, p, 8);
        if ((w & kHighs) != 0 || (((w - kOnes * 0x20) & ~w & kHighs) != 0) || hasZero(w ^ (kOnes * '&'))
            || hasZero(w ^ (kOnes * '>')))
            return false;
    }
    for (; p < end; ++p) {
        if (is(static_cast<unsigned char>(*p), kTextStop))
            return false;
    }
    return true;
}

// Finds the '<' that ends a run of text and checks the text before it.
inline Scan scanText(const char *p, const char *end, const char **close, bool *hasReference, bool *hasReturn)
{
    // Most text is a short plain number or name: find its end at once and check it in words.
    if (const char *lt = static_cast<const char *>(std::memchr(p, '<', size_t(end - p)))) {
        if (plainText(p, lt)) {
            *close = lt;
            return Scan::Ok;
        }
    }
    const char *q = p;
    for (;;) {
        while (q < end && !is(static_cast<unsigned char>(*q), kTextStop))
            ++q;
        if (q == end)
            return Scan::Short;
        const unsigned char c = static_cast<unsigned char>(*q);
        if (c == '<') {
            *close = q;
            return Scan::Ok;
        }
        if (c >= 0x80) {
            const int length = validUtf8(reinterpret_cast<const unsigned char *>(q), reinterpret_cast<const unsigned char *>(end));
            if (length == 0)
                return end - q < 4 ? Scan::Short : Scan::Bad;
            q += length;
        } else if (c == '&') {
            const size_t length = parseReference(q, end, nullptr);
            if (length == 0)
                return end - q < 12 ? Scan::Short : Scan::Bad;
            *hasReference = true;
            q += length;
        } else if (c == '>') {
            if (q - p >= 2 && q[-1] == ']' && q[-2] == ']')
                return Scan::Bad;
            ++q;
        } else if (c == '\r') {
            *hasReturn = true;
            ++q;
        } else {
            return Scan::Bad;
        }
    }
}

// Copies checked text with its references replaced by their characters.
inline void decode(const char *p, const char *end, std::string *out)
{
    out->clear();
    while (p < end) {
        const char *amp = static_cast<const char *>(std::memchr(p, '&', size_t(end - p)));
        if (!amp) {
            out->append(p, size_t(end - p));
            return;
        }
        out->append(p, size_t(amp - p));
        p = amp + parseReference(amp, end, out);
    }
}

} // namespace xlsx::detail::xmlsyntax
