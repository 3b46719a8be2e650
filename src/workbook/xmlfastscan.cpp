/*
 * Scans XML in one forward pass and reports elements and text to a handler. The run loop keeps
 * unread bytes in a single buffer and takes one token at a time; the first bytes of a token choose
 * the routine that reads it. A tag or text run is checked to its end before begin_ moves and the
 * handler is called, so one cut off by the end of a read is simply scanned again with more bytes.
 * Names and text are mostly views into that buffer, so a handler must copy what it wants to keep.
 * A handler that returns false also ends the scan as Unsupported.
 */
#include "xmlreader.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

// The scanner accepts only input that expat would accept and report the same way. Whatever it is
// unsure of (comments, CDATA, processing instructions, a DOCTYPE, other encodings, non-ASCII
// names, attribute values holding line breaks, text holding a carriage return, tokens longer than
// its buffer) it leaves to expat by answering Unsupported; so does every well-formedness error,
// so that expat's message is the one the user sees.

namespace xlsx::detail {

namespace {

constexpr size_t kReadChunk = 256 * 1024;
// Limits the unfinished bytes carried from one read to the next, and with them the growth of the
// buffer.
constexpr size_t kMaxToken = 1024 * 1024;
constexpr int kMaxAttributes = 64;

constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";

// Bit flags, so that one table lookup answers several questions about a byte; a letter, for
// instance, is both kNameStart and kName.
enum : unsigned char {
    kNameStart = 1,
    kName = 2,
    kSpace = 4,
    // Bytes that end a plain run of text: markup, entities, characters that need a closer look.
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
            flags |= kNameStart | kName;
        // These may continue a name but not start one. The colon is left out on purpose of the
        // table, because scanName has to count it.
        if (digit || c == '.' || c == '-')
            flags |= kName;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            flags |= kSpace;
        // '>' stops text because it might complete "]]>", which is not allowed there. In attribute
        // values it is ordinary and does not stop the scan.
        if (c < 0x20 || c >= 0x80 || c == '<' || c == '&' || c == '>' || c == '\r')
            flags |= kTextStop;
        // Both quotes stop a value, since the table does not know which one opened it; scanValue
        // steps over the other kind.
        if (c < 0x20 || c >= 0x80 || c == '<' || c == '&' || c == '"' || c == '\'')
            flags |= kValueStop;
        table[size_t(c)] = flags;
    }
    // Tab and line feed are ordinary text; carriage return is not (XML folds CR LF).
    table['\t'] &= ~kTextStop;
    // The value flag stays set for both, so a tab or line feed inside an attribute value still
    // stops scanValue and is refused.
    table['\n'] &= ~kTextStop;
    return table;
}

constexpr std::array<unsigned char, 256> kClass = makeClasses();

inline bool is(unsigned char c, unsigned char flag) { return (kClass[c] & flag) != 0; }

// Length of the UTF-8 sequence at p if it is complete, well-formed and an XML character; else 0.
int validUtf8(const unsigned char *p, const unsigned char *end)
{
    // The caller must make sure that p is before end. Bytes 0x80 to 0xC1 match no branch and give
    // 0: they are continuation bytes or would start an overlong form.
    const unsigned char c = p[0];
    auto cont = [&](int i) { return p + i < end && (p[i] & 0xC0) == 0x80; };
    if (c >= 0xC2 && c <= 0xDF)
        return cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!cont(1) || !cont(2))
            return 0;
        // A smaller second byte would encode a character that fits in two bytes.
        if (c == 0xE0 && p[1] < 0xA0)
            return 0;
        // Beyond 0x9F lie the surrogates, U+D800 to U+DFFF, which are not characters.
        if (c == 0xED && p[1] > 0x9F)
            return 0;
        // Refuses U+FFFE and U+FFFF, which XML does not allow.
        if (c == 0xEF && p[1] == 0xBF && p[2] >= 0xBE)
            return 0;
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3))
            return 0;
        // Refuses overlong forms of characters below U+10000; the check for 0xF4 below stops at
        // U+10FFFF.
        if (c == 0xF0 && p[1] < 0x90)
            return 0;
        if (c == 0xF4 && p[1] > 0x8F)
            return 0;
        return 4;
    }
    return 0;
}

void appendUtf8(std::string &out, char32_t code)
{
    // Expects a code already checked by isXmlChar. U+20AC, for example, takes the three-byte
    // branch: 0xE0 | 2, 0x80 | 2 and 0x80 | 0x2C give E2 82 AC.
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

bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// Reads the reference at p (which points at '&') up to and including ';'. Returns its length
// and appends its character to out, or returns 0 when it is not one the scanner knows.
size_t parseReference(const char *p, const char *end, std::string *out)
{
    // Twelve bytes are enough for the longest form accepted here, "&#x" with eight digits and ';'.
    // The scan functions rely on the same number to tell a cut reference from a bad one.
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
        // Only a lower-case x marks hexadecimal, as XML demands; with "&#X41;" the X is taken for
        // a digit and refused.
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
            // Checking after each digit also keeps the next multiplication within 32 bits. For
            // "&#x41;" the code goes from 4 to 4 * 16 + 1 = 65, the letter A, and the length
            // returned is 6.
            if (code > 0x10FFFF)
                return 0;
        }
        if (!isXmlChar(code))
            return 0;
    } else {
        return 0;
    }
    // The scan functions pass null to validate only; decode passes the string to fill.
    if (out)
        appendUtf8(*out, code);
    return size_t(semicolon - p + 1);
}

// Holds the state of one pass over one source. It keeps references to the source and the handler,
// so both must outlive it.
class Scanner
{
public:
    Scanner(ByteSource &source, XmlHandler &handler) : source_(source), handler_(handler)
    {
        openNames_.resize(kMaxXmlDepth + 1);
        defaultNs_.fill(XmlNamespace::None);
    }

    FastScanResult run(QString *error);

private:
    // NeedMore asks for another read. Unsupported is final: run returns at once, so the routines
    // need not restore their state before giving it.
    enum class Step { Progress, NeedMore, Unsupported };
    enum class Where { Prolog, Content, Epilog };

    // The flag final says that the source has ended. A token that is still incomplete then can
    // never be completed and becomes Unsupported instead of NeedMore.
    Step token(bool final);
    Step xmlDeclaration(const char *p, bool final);
    Step endTag(const char *p, bool final);
    Step startTag(const char *p, bool final);
    Step text(const char *p, bool final);
    bool resolve(std::string_view qname, int depth, XmlNamespace *ns, std::string_view *uri, std::string_view *local) const;
    void popDeclarations(int depth);

    ByteSource &source_;
    XmlHandler &handler_;
    std::vector<char> buffer_;
    // The unread bytes are those from begin_ up to, but not including, end_. Completed tokens move
    // begin_; run moves the rest back to the front of the buffer.
    size_t begin_ = 0;
    size_t end_ = 0;
    // Stays true until the first bytes have been judged, because a byte order mark and an XML
    // declaration are accepted only there.
    bool atStart_ = true;
    bool bomChecked_ = false;
    Where where_ = Where::Prolog;
    int depth_ = 0;
    // Indexed by depth, with the root element at 1. The names are copied, as the buffer bytes they
    // came from may be overwritten before the end tag arrives.
    std::vector<std::string> openNames_;

    struct Declaration
    {
        std::string prefix;
        std::string uri;
        XmlNamespace ns;
        int depth;
    };
    // A stack ordered by depth. Declarations of an inner element lie on top, which is what resolve
    // and popDeclarations depend on.
    std::vector<Declaration> declarations_;
    // The default namespace in force at each depth. Every start tag copies its parent's entry
    // first, so nothing has to be undone when an element closes.
    std::array<XmlNamespace, kMaxXmlDepth + 2> defaultNs_;

    std::string text_;
    // One string per attribute position, so decoding a later value cannot invalidate the view of
    // an earlier one.
    std::array<std::string, kMaxAttributes> decodedValues_;
};

FastScanResult Scanner::run(QString *error)
{
    buffer_.resize(2 * kReadChunk);
    bool eof = false;
    for (;;) {
        Step step;
        do
            step = token(eof);
        while (step == Step::Progress);
        if (step == Step::Unsupported)
            return FastScanResult::Unsupported;
        // The token loop has already run once more with final set. The input is complete only if
        // no bytes are left and the root element has been closed; an empty source is still in the
        // prolog and therefore fails.
        if (eof) {
            if (begin_ != end_ || where_ != Where::Epilog)
                return FastScanResult::Unsupported;
            return FastScanResult::Done;
        }
        // Moving the rest invalidates all views into the buffer. This happens between tokens only,
        // after the handler has returned.
        if (begin_ != 0) {
            std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
            end_ -= begin_;
            begin_ = 0;
        }
        const size_t carried = end_;
        if (carried > kMaxToken)
            return FastScanResult::Unsupported;
        // An unfinished token is scanned again from its start, so read at least as much again
        // as is carried over: however small the reads, rescanning stays linear.
        size_t gained = 0;
        // With 300 KiB carried over, a single read of 256 KiB is not enough and a second one
        // follows, unless the source ends first. A read may return fewer bytes than asked for;
        // only 0 means the end.
        do {
            if (buffer_.size() - end_ < kReadChunk)
                buffer_.resize(end_ + kReadChunk);
            const qint64 n = source_.read(buffer_.data() + end_, qint64(kReadChunk));
            if (n < 0) {
                *error = source_.errorString();
                return FastScanResult::SourceFailed;
            }
            eof = n == 0;
            end_ += size_t(n);
            gained += size_t(n);
        } while (!eof && gained < carried);
    }
}

Scanner::Step Scanner::token(bool final)
{
    const char *p = buffer_.data() + begin_;
    const char *end = buffer_.data() + end_;
    if (p == end)
        return Step::NeedMore;
    if (atStart_) {
        // Six bytes are needed to recognise "<?xml" and the space after it. With fewer, a
        // declaration could be mistaken for another processing instruction.
        if (end - p < 6 && !final)
            return Step::NeedMore;
        if (!bomChecked_) {
            // Set before the comparison so that a second mark is not skipped as well. atStart_
            // stays true, so a declaration may still follow the mark.
            bomChecked_ = true;
            if (end - p >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) {
                begin_ += 3;
                return Step::Progress;
            }
        }
        if (end - p >= 6 && std::memcmp(p, "<?xml", 5) == 0 && is(static_cast<unsigned char>(p[5]), kSpace)) {
            // A declaration cut by the end of a read is looked at again once more bytes are in.
            const Step step = xmlDeclaration(p, final);
            atStart_ = step == Step::NeedMore;
            return step;
        }
        atStart_ = false;
    }
    if (*p != '<')
        return text(p, final);
    if (end - p < 2)
        return final ? Step::Unsupported : Step::NeedMore;
    if (p[1] == '/')
        return endTag(p, final);
    if (p[1] == '?' || p[1] == '!')
        return Step::Unsupported;
    return startTag(p, final);
}

Scanner::Step Scanner::xmlDeclaration(const char *p, bool final)
{
    const char *end = buffer_.data() + end_;
    const char *close = nullptr;
    for (const char *q = p; q + 1 < end; ++q) {
        if (q[0] == '?' && q[1] == '>') {
            close = q;
            break;
        }
    }
    // A declaration without its end after 512 bytes is given up rather than waited for.
    if (!close)
        return final || end - p > 512 ? Step::Unsupported : Step::NeedMore;

    const char *q = p + 5;
    auto skipSpace = [&] {
        const char *start = q;
        while (q < close && is(static_cast<unsigned char>(*q), kSpace))
            ++q;
        return q != start;
    };
    // Reads name, '=' and a quoted value, with optional spaces around the '=', and leaves q after
    // the closing quote. On failure q may have moved already, which does no harm because each
    // caller then gives up.
    auto pseudoAttribute = [&](std::string_view name, std::string_view *value) {
        if (size_t(close - q) < name.size() || std::string_view(q, name.size()) != name)
            return false;
        q += name.size();
        skipSpace();
        if (q >= close || *q != '=')
            return false;
        ++q;
        skipSpace();
        if (q >= close || (*q != '"' && *q != '\''))
            return false;
        const char quote = *q++;
        const char *start = q;
        while (q < close && *q != quote)
            ++q;
        if (q >= close)
            return false;
        *value = std::string_view(start, size_t(q - start));
        ++q;
        return true;
    };
    std::string_view value;
    if (!skipSpace() || !pseudoAttribute("version", &value) || value != "1.0")
        return Step::Unsupported;
    // The space before the next part is required. After version="1.0"encoding="utf-8" the flag is
    // false, both optional parts are skipped, and q is not at the closing "?>", so the declaration
    // is refused. The same final check refuses standalone placed before encoding.
    bool space = skipSpace();
    if (space && q < close && *q == 'e') {
        if (!pseudoAttribute("encoding", &value) || value.size() != 5)
            return Step::Unsupported;
        std::string lower(value);
        for (char &c : lower)
            c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
        if (lower != "utf-8")
            return Step::Unsupported;
        space = skipSpace();
    }
    if (space && q < close && *q == 's') {
        if (!pseudoAttribute("standalone", &value) || (value != "yes" && value != "no"))
            return Step::Unsupported;
        skipSpace();
    }
    if (q != close)
        return Step::Unsupported;
    for (const char *c = p; c < close; ++c) {
        if (static_cast<unsigned char>(*c) >= 0x80 || (static_cast<unsigned char>(*c) < 0x20 && !is(static_cast<unsigned char>(*c), kSpace)))
            return Step::Unsupported;
    }
    begin_ = size_t(close + 2 - buffer_.data());
    return Step::Progress;
}

bool Scanner::resolve(std::string_view qname, int depth, XmlNamespace *ns, std::string_view *uri,
                      std::string_view *local) const
{
    const size_t colon = qname.find(':');
    // A name without a prefix takes the default namespace. That holds for elements only; startTag
    // deals with unprefixed attributes itself.
    if (colon == std::string_view::npos) {
        *ns = defaultNs_[size_t(depth)];
        *uri = {};
        *local = qname;
        return true;
    }
    const std::string_view prefix = qname.substr(0, colon);
    *local = qname.substr(colon + 1);
    if (prefix == "xml") {
        *ns = XmlNamespace::Other;
        *uri = kXmlNamespace;
        return true;
    }
    // Searched from the newest entry, so an inner declaration hides an outer one with the same
    // prefix. A prefix found nowhere makes the function return false.
    for (auto it = declarations_.rbegin(); it != declarations_.rend(); ++it) {
        if (it->prefix == prefix) {
            *ns = it->ns;
            *uri = it->uri;
            return true;
        }
    }
    return false;
}

void Scanner::popDeclarations(int depth)
{
    // Called with the depth of the element that closes; it removes that element's declarations and
    // keeps those of its ancestors.
    while (!declarations_.empty() && declarations_.back().depth >= depth)
        declarations_.pop_back();
}

// Short means that the bytes so far may be the start of something valid and more input could
// settle it; Bad means that no further bytes can help.
enum class Scan { Ok, Short, Bad };

// Reads a qualified name at p: NCName, optionally ':' NCName, ASCII only.
Scan scanName(const char *p, const char *end, const char **nameEnd)
{
    if (p == end)
        return Scan::Short;
    if (!is(static_cast<unsigned char>(*p), kNameStart))
        return Scan::Bad;
    bool colon = false;
    ++p;
    for (;;) {
        // A name that touches the end of the buffer is Short even if it looks whole, since the
        // next read may continue it.
        if (p == end)
            return Scan::Short;
        const unsigned char c = static_cast<unsigned char>(*p);
        if (is(c, kName)) {
            ++p;
        } else if (c == ':') {
            if (colon)
                return Scan::Bad;
            colon = true;
            // The byte after the colon is needed here, because the local part must begin like a
            // name: "a:b" passes, while "a:1" and "a:b:c" are Bad.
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

Scanner::Step Scanner::endTag(const char *p, bool final)
{
    const char *end = buffer_.data() + end_;
    const Step short_ = final ? Step::Unsupported : Step::NeedMore;
    if (where_ != Where::Content || depth_ == 0)
        return Step::Unsupported;
    const char *nameEnd = nullptr;
    const Scan name = scanName(p + 2, end, &nameEnd);
    if (name != Scan::Ok)
        return name == Scan::Short ? short_ : Step::Unsupported;
    const char *q = nameEnd;
    while (q < end && is(static_cast<unsigned char>(*q), kSpace))
        ++q;
    if (q == end)
        return short_;
    if (*q != '>')
        return Step::Unsupported;
    // Compares the names as written, prefix included, since XML requires the end tag to repeat the
    // start tag's name exactly.
    if (std::string_view(p + 2, size_t(nameEnd - p - 2)) != openNames_[size_t(depth_)])
        return Step::Unsupported;
    begin_ = size_t(q + 1 - buffer_.data());
    if (!handler_.endElement())
        return Step::Unsupported;
    // Done after the handler call, while depth_ still names the element being closed.
    popDeclarations(depth_);
    --depth_;
    if (depth_ == 0)
        where_ = Where::Epilog;
    return Step::Progress;
}

// Finds the closing quote of an attribute value and checks what lies before it.
Scan scanValue(const char *q, const char *end, char quote, const char **close, bool *hasReference)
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
            // A UTF-8 sequence has at most 4 bytes, so with fewer left it may merely be cut off.
            // If it is in fact invalid, the next scan with more bytes finds it Bad.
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

// Finds the '<' that ends a run of text and checks the text before it.
Scan scanText(const char *p, const char *end, const char **close, bool *hasReference, bool *hasReturn)
{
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
            // Looks back only within this run, so "]]>" is caught and a lone '>' passes.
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
void decode(const char *p, const char *end, std::string *out)
{
    out->clear();
    // Expects text that scanValue or scanText has accepted. For an unknown reference
    // parseReference would return 0, and p would stay at the same '&' for ever.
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

Scanner::Step Scanner::startTag(const char *p, bool final)
{
    const char *end = buffer_.data() + end_;
    const Step short_ = final ? Step::Unsupported : Step::NeedMore;
    if (where_ == Where::Epilog)
        return Step::Unsupported;
    const char *nameEnd = nullptr;
    const Scan name = scanName(p + 1, end, &nameEnd);
    if (name != Scan::Ok)
        return name == Scan::Short ? short_ : Step::Unsupported;
    const std::string_view qname(p + 1, size_t(nameEnd - p - 1));

    std::array<std::string_view, kMaxAttributes> names;
    std::array<std::string_view, kMaxAttributes> values;
    int count = 0;
    const char *q = nameEnd;
    bool selfClosing = false;
    for (;;) {
        const char *spaceStart = q;
        while (q < end && is(static_cast<unsigned char>(*q), kSpace))
            ++q;
        // Wherever the tag is cut, the whole of it is scanned again after the next read. Nothing
        // has been declared or reported by then, so repeating is harmless.
        if (q == end)
            return short_;
        if (*q == '>') {
            ++q;
            break;
        }
        if (*q == '/') {
            if (q + 1 == end)
                return short_;
            if (q[1] != '>')
                return Step::Unsupported;
            q += 2;
            selfClosing = true;
            break;
        }
        // An attribute needs a space before it, so a="1"b="2" is refused. The count is checked
        // before the arrays are written.
        if (q == spaceStart || count == kMaxAttributes)
            return Step::Unsupported;
        const char *attributeNameEnd = nullptr;
        const Scan attributeName = scanName(q, end, &attributeNameEnd);
        if (attributeName != Scan::Ok)
            return attributeName == Scan::Short ? short_ : Step::Unsupported;
        names[size_t(count)] = std::string_view(q, size_t(attributeNameEnd - q));
        q = attributeNameEnd;
        while (q < end && is(static_cast<unsigned char>(*q), kSpace))
            ++q;
        if (q == end)
            return short_;
        if (*q != '=')
            return Step::Unsupported;
        ++q;
        while (q < end && is(static_cast<unsigned char>(*q), kSpace))
            ++q;
        if (q == end)
            return short_;
        if (*q != '"' && *q != '\'')
            return Step::Unsupported;
        const char quote = *q++;
        const char *close = nullptr;
        bool hasReference = false;
        const Scan scan = scanValue(q, end, quote, &close, &hasReference);
        if (scan == Scan::Short)
            return short_;
        if (scan == Scan::Bad)
            return Step::Unsupported;
        if (hasReference) {
            decode(q, close, &decodedValues_[size_t(count)]);
            values[size_t(count)] = decodedValues_[size_t(count)];
        } else {
            values[size_t(count)] = std::string_view(q, size_t(close - q));
        }
        ++count;
        q = close + 1;
    }

    // The tag is complete: from here on the scanner commits to it.
    const int depth = depth_ + 1;
    if (depth > kMaxXmlDepth)
        return Step::Unsupported;
    // Compares the names as written. With at most 64 attributes this takes no more than 2016
    // comparisons.
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < i; ++j) {
            if (names[size_t(i)] == names[size_t(j)])
                return Step::Unsupported;
        }
    }
    defaultNs_[size_t(depth)] = defaultNs_[size_t(depth_)];
    // All declarations of the tag are gathered before any name is resolved, because xmlns:a="..."
    // may stand after the attribute or element name that uses the prefix a.
    for (int i = 0; i < count; ++i) {
        const std::string_view name = names[size_t(i)];
        if (name == "xmlns") {
            const std::string_view uri = values[size_t(i)];
            if (uri == kXmlNamespace || uri == kXmlnsNamespace)
                return Step::Unsupported;
            // An empty value cancels the inherited default namespace. A prefix, in contrast, may
            // not be bound to an empty value, which the next branch refuses.
            defaultNs_[size_t(depth)] = uri.empty() ? XmlNamespace::None : namespaceOf(uri);
        } else if (name.substr(0, 6) == "xmlns:") {
            const std::string_view prefix = name.substr(6);
            const std::string_view uri = values[size_t(i)];
            if (prefix == "xml" || prefix == "xmlns" || uri.empty() || uri == kXmlNamespace || uri == kXmlnsNamespace)
                return Step::Unsupported;
            declarations_.push_back({std::string(prefix), std::string(uri), namespaceOf(uri), depth});
        }
    }

    XmlNamespace ns;
    std::string_view uri;
    std::string_view local;
    if (qname.substr(0, 6) == "xmlns:" || !resolve(qname, depth, &ns, &uri, &local)) {
        popDeclarations(depth);
        return Step::Unsupported;
    }
    std::array<XmlAttribute, kMaxAttributes> attributes;
    std::array<std::string_view, kMaxAttributes> uris;
    int passed = 0;
    for (int i = 0; i < count; ++i) {
        const std::string_view name = names[size_t(i)];
        if (name == "xmlns" || name.substr(0, 6) == "xmlns:")
            continue;
        XmlAttribute &attribute = attributes[size_t(passed)];
        attribute.value = values[size_t(i)];
        // The default namespace does not apply to attributes, so an unprefixed one has no
        // namespace, whatever xmlns says.
        if (name.find(':') == std::string_view::npos) {
            attribute.ns = XmlNamespace::None;
            attribute.name = name;
            uris[size_t(passed)] = {};
        } else {
            if (!resolve(name, depth, &attribute.ns, &uris[size_t(passed)], &attribute.name)) {
                popDeclarations(depth);
                return Step::Unsupported;
            }
            // Two prefixes for one namespace make a duplicate that expat refuses.
            for (int j = 0; j < passed; ++j) {
                if (!uris[size_t(j)].empty() && uris[size_t(j)] == uris[size_t(passed)]
                    && attributes[size_t(j)].name == attribute.name) {
                    popDeclarations(depth);
                    return Step::Unsupported;
                }
            }
        }
        ++passed;
    }

    // qname, local and the attribute values still point into the buffer after this; moving begin_
    // does not touch the bytes.
    begin_ = size_t(q - buffer_.data());
    where_ = Where::Content;
    if (!handler_.startElement(ns, local, attributes.data(), passed))
        return Step::Unsupported;
    // An empty element is reported as a start followed by an end, like a pair of tags. depth_ is
    // not raised, so a value of 0 here means that this was the root and only white space may
    // follow.
    if (selfClosing) {
        if (!handler_.endElement())
            return Step::Unsupported;
        popDeclarations(depth);
        if (depth_ == 0)
            where_ = Where::Epilog;
    } else {
        openNames_[size_t(depth)].assign(qname.data(), qname.size());
        depth_ = depth;
    }
    return Step::Progress;
}

Scanner::Step Scanner::text(const char *p, bool final)
{
    const char *end = buffer_.data() + end_;
    // Outside the root element only white space is accepted, and it is not reported. It is
    // consumed even when it reaches the end of the buffer, so trailing line breaks leave nothing
    // unread at the end of the source.
    if (where_ != Where::Content) {
        const char *q = p;
        while (q < end && is(static_cast<unsigned char>(*q), kSpace))
            ++q;
        if (q < end && *q != '<')
            return Step::Unsupported;
        begin_ = size_t(q - buffer_.data());
        return q == end ? Step::NeedMore : Step::Progress;
    }
    const char *close = nullptr;
    bool hasReference = false;
    bool hasReturn = false;
    const Scan scan = scanText(p, end, &close, &hasReference, &hasReturn);
    // A text run counts as complete only once its '<' is seen, so the handler gets it in one call,
    // not in pieces. Content that ends without a '<' means an unclosed element.
    if (scan == Scan::Short)
        return final ? Step::Unsupported : Step::NeedMore;
    if (scan == Scan::Bad)
        return Step::Unsupported;
    begin_ = size_t(close - buffer_.data());
    // Unwanted text has still been checked, so bad characters are noticed either way. A carriage
    // return does not matter here, as nobody sees the text.
    if (!handler_.wantsText)
        return Step::Progress;
    // Expat folds line ends in text; leave such text to it rather than fold them here.
    if (hasReturn)
        return Step::Unsupported;
    if (hasReference) {
        decode(p, close, &text_);
        return handler_.characters(text_) ? Step::Progress : Step::Unsupported;
    }
    return handler_.characters(std::string_view(p, size_t(close - p))) ? Step::Progress : Step::Unsupported;
}

} // namespace

// Each call starts a fresh scan. error is written only for SourceFailed and must not be null then.
// When Unsupported comes back, the source may be partly read and the handler may already have
// received elements and text.
FastScanResult scanXmlFast(ByteSource &source, XmlHandler &handler, QString *error)
{
    Scanner scanner(source, handler);
    return scanner.run(error);
}

} // namespace xlsx::detail
