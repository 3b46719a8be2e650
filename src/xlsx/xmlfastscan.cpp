// The fast scanner: reads the plain XML that spreadsheet writers produce, faster than expat does,
// and leaves everything else to expat.
#include "xmlreader.h"
#include "xmlsyntax.h"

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

using namespace xmlsyntax;

constexpr size_t kReadChunk = 256 * 1024;
// Bound on the unfinished bytes carried from one read to the next; a token still open beyond it
// ends the scan as Unsupported instead of growing the buffer further.
constexpr size_t kMaxToken = 1024 * 1024;
// Namespace declarations count towards this too; a 65th attribute makes the tag Unsupported.
constexpr int kMaxAttributes = 64;
// Must not exceed 255, as openNameLengths_ keeps each length in an unsigned char.
constexpr size_t kMaxName = 128;

constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";

// Pulls bytes from the source into buffer_, cuts one token at a time from its front and passes it
// to the handler. The views given to the handler point into buffer_, into the decoded strings or
// at scratch, all of which later tokens or reads overwrite, so they hold for the duration of the
// call.
class Scanner
{
public:
    Scanner(ByteSource &source, XmlHandler &handler) : source_(source), handler_(handler)
    {
        // Depth 0 stands for the level outside the root, so a root without xmlns inherits no
        // namespace from it.
        defaultNs_.fill(XmlNamespace::None);
    }

    FastScanResult run(QString *error);

private:
    // Progress means begin_ has moved past something; NeedMore asks run for more bytes and leaves
    // an unfinished token in place to be scanned again.
    enum class Step { Progress, NeedMore, Unsupported };
    enum class Where { Prolog, Content, Epilog };

    Step token(bool endOfInput);
    Step xmlDeclaration(const char *p, bool endOfInput);
    Step endTag(const char *p, bool endOfInput);
    Step startTag(const char *p, bool endOfInput);
    Step text(const char *p, bool endOfInput);
    Step plainCell(const char *p);
    bool resolve(std::string_view qname, size_t colon, int depth, XmlNamespace *ns, std::string_view *uri,
                 std::string_view *local) const;
    void popDeclarations(int depth);
    bool namespaceAttributes(int count, int depth, int *passed);

    ByteSource &source_;
    XmlHandler &handler_;
    std::vector<char> buffer_;
    // The bytes read but not yet consumed are those of buffer_ from begin_ up to, not including,
    // end_.
    size_t begin_ = 0;
    size_t end_ = 0;
    bool atStart_ = true;
    bool bomChecked_ = false;
    Where where_ = Where::Prolog;
    int depth_ = 0;
    // The names of the open elements, to match their end tags against.
    std::array<std::array<char, kMaxName>, kMaxXmlDepth + 1> openNames_;
    std::array<unsigned char, kMaxXmlDepth + 1> openNameLengths_;

    struct Declaration
    {
        std::string prefix;
        std::string uri;
        XmlNamespace ns;
        int depth;
    };
    // A stack with the innermost element's prefixes last: resolve searches it from the back, and
    // popDeclarations removes from the back.
    std::vector<Declaration> declarations_;
    // The default namespace in force at each depth. A start tag copies its parent's entry before
    // changing its own, so leaving an element needs no undoing.
    std::array<XmlNamespace, kMaxXmlDepth + 2> defaultNs_;

    std::string decodedText_;
    // Scratch for one tag at a time, kept here so that no tag pays for clearing it.
    std::array<std::string, kMaxAttributes> decodedValues_;
    std::array<std::string_view, kMaxAttributes> names_;
    std::array<std::string_view, kMaxAttributes> values_;
    std::array<std::string_view, kMaxAttributes> uris_;
    // Where the colon stands in each attribute name; 0 means the name has no prefix.
    std::array<size_t, kMaxAttributes> colons_;
    std::array<bool, kMaxAttributes> isDeclaration_;
    std::array<XmlAttribute, kMaxAttributes> attributes_;
};

// Alternates between taking tokens until one is incomplete and reading more bytes behind what is
// left. Unsupported may be answered after the handler has already received elements, since tokens
// are delivered as they are found.
FastScanResult Scanner::run(QString *error)
{
    buffer_.resize(2 * kReadChunk);
    bool endOfInput = false;
    for (;;) {
        Step step;
        do
            step = token(endOfInput);
        while (step == Step::Progress);
        if (step == Step::Unsupported)
            return FastScanResult::Unsupported;
        // The document is complete when the root has closed and no byte is left over. Empty input
        // ends here too, still in the prolog, and is Unsupported.
        if (endOfInput) {
            if (begin_ != end_ || where_ != Where::Epilog)
                return FastScanResult::Unsupported;
            return FastScanResult::Done;
        }
        // Moves the unfinished token to the front to make room. Pointers into buffer_ do not
        // survive this or the resize below, which is why token works them out afresh from begin_
        // and end_.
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
        // With 300 KB carried over and reads of 64 KB, the loop runs five times, until 320 KB have
        // been gained.
        do {
            if (buffer_.size() - end_ < kReadChunk)
                buffer_.resize(end_ + kReadChunk);
            const qint64 n = source_.read(buffer_.data() + end_, qint64(kReadChunk));
            if (n < 0) {
                *error = source_.errorString();
                return FastScanResult::SourceFailed;
            }
            // A read of no bytes marks the end. The tokens are then tried once more with
            // endOfInput set, which turns a cut token from NeedMore into Unsupported.
            endOfInput = n == 0;
            end_ += size_t(n);
            gained += size_t(n);
        } while (!endOfInput && gained < carried);
    }
}

Scanner::Step Scanner::token(bool endOfInput)
{
    const char *p = buffer_.data() + begin_;
    const char *end = buffer_.data() + end_;
    if (p == end)
        return Step::NeedMore;
    if (atStart_) {
        // Six bytes are needed to tell a declaration, "<?xml" and a space, from an instruction
        // whose name merely begins that way, such as <?xml-stylesheet.
        if (end - p < 6 && !endOfInput)
            return Step::NeedMore;
        if (!bomChecked_) {
            bomChecked_ = true;
            // atStart_ stays set, since a declaration may follow the mark. bomChecked_ keeps a
            // second mark from being skipped as well; that one reaches text and is refused there.
            if (end - p >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) {
                begin_ += 3;
                return Step::Progress;
            }
        }
        if (end - p >= 6 && std::memcmp(p, "<?xml", 5) == 0 && is(static_cast<unsigned char>(p[5]), kSpace)) {
            // A declaration cut by the end of a read is looked at again once more bytes are in.
            const Step step = xmlDeclaration(p, endOfInput);
            atStart_ = step == Step::NeedMore;
            return step;
        }
        atStart_ = false;
    }
    if (*p != '<')
        return text(p, endOfInput);
    if (end - p < 2)
        return endOfInput ? Step::Unsupported : Step::NeedMore;
    if (p[1] == '/')
        return endTag(p, endOfInput);
    if (p[1] == '?' || p[1] == '!')
        return Step::Unsupported;
    // The second letter is just a cheap filter: <cols> comes here too, fails at its 'o' and falls
    // through to startTag. A cell that is cut short also falls through, and startTag decides
    // whether more bytes are needed.
    if (p[1] == 'c' && where_ == Where::Content) {
        const Step step = plainCell(p);
        if (step != Step::NeedMore)
            return step;
    }
    return startTag(p, endOfInput);
}

Scanner::Step Scanner::xmlDeclaration(const char *p, bool endOfInput)
{
    const char *end = buffer_.data() + end_;
    const char *close = nullptr;
    for (const char *q = p; q + 1 < end; ++q) {
        if (q[0] == '?' && q[1] == '>') {
            close = q;
            break;
        }
    }
    // A declaration is short, so when more than 512 bytes hold no "?>" the scanner gives up
    // instead of waiting for more.
    if (!close)
        return endOfInput || end - p > 512 ? Step::Unsupported : Step::NeedMore;

    const char *q = p + 5;
    auto skipSpace = [&] {
        const char *start = q;
        while (q < close && is(static_cast<unsigned char>(*q), kSpace))
            ++q;
        return q != start;
    };
    // Reads name = "value" at q and leaves q behind the closing quote. On failure q may stand
    // anywhere, so callers must give up at once.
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
    // Each further part must be set off by white space. In version="1.0"encoding="utf-8" none is
    // found, both parts below are passed over, and q stops short of close, which is refused.
    bool space = skipSpace();
    if (space && q < close && *q == 'e') {
        // The length test comes before the lowercase copy; "UTF-8" and "utf-8" both pass, "UTF8"
        // does not.
        if (!pseudoAttribute("encoding", &value) || value.size() != 5)
            return Step::Unsupported;
        std::string lower(value);
        for (char &c : lower)
            c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
        if (lower != "utf-8")
            return Step::Unsupported;
        space = skipSpace();
    }
    // Tried after the encoding because XML fixes that order; an encoding that follows standalone
    // leaves q before close.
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

// Splits a name and finds its namespace. An unprefixed name gets the default namespace, which is
// right for elements but not for attributes, so namespaceAttributes handles unprefixed attributes
// itself. A prefix that no open element declares gives false.
bool Scanner::resolve(std::string_view qname, size_t colon, int depth, XmlNamespace *ns, std::string_view *uri,
                      std::string_view *local) const
{
    if (colon == 0) {
        *ns = defaultNs_[size_t(depth)];
        *uri = {};
        *local = qname;
        return true;
    }
    const std::string_view prefix = qname.substr(0, colon);
    *local = qname.substr(colon + 1);
    // The prefix xml is bound by the standard and needs no declaration.
    if (prefix == "xml") {
        *ns = XmlNamespace::Other;
        *uri = kXmlNamespace;
        return true;
    }
    // Searching from the innermost declaration outwards lets a redeclared prefix hide the outer
    // one. The uri handed out views a string inside declarations_, so nothing may be added there
    // while it is in use.
    for (auto it = declarations_.rbegin(); it != declarations_.rend(); ++it) {
        if (it->prefix == prefix) {
            *ns = it->ns;
            *uri = it->uri;
            return true;
        }
    }
    return false;
}

// Drops the prefixes declared at this depth or deeper; callers pass the depth of the element that
// is ending or being given up.
inline void Scanner::popDeclarations(int depth)
{
    while (!declarations_.empty() && declarations_.back().depth >= depth)
        declarations_.pop_back();
}

// Accepts an end tag if it names the innermost open element; any other name is Unsupported.
Scanner::Step Scanner::endTag(const char *p, bool endOfInput)
{
    const char *end = buffer_.data() + end_;
    const Step cutShort = endOfInput ? Step::Unsupported : Step::NeedMore;
    if (where_ != Where::Content || depth_ == 0)
        return Step::Unsupported;
    const size_t length = openNameLengths_[size_t(depth_)];
    const char *open = openNames_[size_t(depth_)].data();
    const char *q;
    // The usual case, without scanning the name: for </row> the length is 3, six bytes must be
    // there, and p[5] must be '>'. Forms such as </row > take the slower branch, as does a tag cut
    // by the end of the buffer.
    if (size_t(end - p) > length + 2 && std::memcmp(p + 2, open, length) == 0 && p[2 + length] == '>') {
        q = p + 2 + length;
    } else {
        const char *nameEnd = nullptr;
        size_t colon;
        const Scan name = scanName(p + 2, end, &nameEnd, &colon);
        if (name != Scan::Ok)
            return name == Scan::Short ? cutShort : Step::Unsupported;
        q = nameEnd;
        while (q < end && is(static_cast<unsigned char>(*q), kSpace))
            ++q;
        if (q == end)
            return cutShort;
        if (*q != '>' || std::string_view(p + 2, size_t(nameEnd - p - 2)) != std::string_view(open, length))
            return Step::Unsupported;
    }
    begin_ = size_t(q + 1 - buffer_.data());
    if (!handler_.endElement())
        return Step::Unsupported;
    // Must come before depth_ is lowered, or the parent's own prefixes would be dropped as well.
    popDeclarations(depth_);
    --depth_;
    if (depth_ == 0)
        where_ = Where::Epilog;
    return Step::Progress;
}

// Reads the whole tag before changing the position, the depth or the namespaces, so a tag cut by
// the end of the buffer can be scanned again from its '<'.
Scanner::Step Scanner::startTag(const char *p, bool endOfInput)
{
    const char *end = buffer_.data() + end_;
    const Step cutShort = endOfInput ? Step::Unsupported : Step::NeedMore;
    if (where_ == Where::Epilog)
        return Step::Unsupported;
    const char *nameEnd = nullptr;
    size_t qnameColon;
    const Scan name = scanName(p + 1, end, &nameEnd, &qnameColon);
    if (name != Scan::Ok)
        return name == Scan::Short ? cutShort : Step::Unsupported;
    const std::string_view qname(p + 1, size_t(nameEnd - p - 1));
    if (qname.size() > kMaxName)
        return Step::Unsupported;

    auto &names = names_;
    auto &values = values_;
    int count = 0;
    // Namespace declarations and prefixed attributes are rare inside a sheet; without them a
    // tag needs no namespace work beyond the default namespace in force.
    bool hasNamespaceAttributes = false;
    const char *q = nameEnd;
    bool selfClosing = false;
    for (;;) {
        const char *spaceStart = q;
        while (q < end && is(static_cast<unsigned char>(*q), kSpace))
            ++q;
        if (q == end)
            return cutShort;
        if (*q == '>') {
            ++q;
            break;
        }
        if (*q == '/') {
            if (q + 1 == end)
                return cutShort;
            if (q[1] != '>')
                return Step::Unsupported;
            q += 2;
            selfClosing = true;
            break;
        }
        // An attribute must follow white space: a="1"b="2" is refused at b. The count is tested
        // here because the arrays are written by index below.
        if (q == spaceStart || count == kMaxAttributes)
            return Step::Unsupported;
        const char *attributeNameEnd = nullptr;
        size_t &colon = colons_[size_t(count)];
        const Scan attributeName = scanName(q, end, &attributeNameEnd, &colon);
        if (attributeName != Scan::Ok)
            return attributeName == Scan::Short ? cutShort : Step::Unsupported;
        const std::string_view attribute(q, size_t(attributeNameEnd - q));
        names[size_t(count)] = attribute;
        hasNamespaceAttributes = hasNamespaceAttributes || colon != 0 || attribute == "xmlns";
        q = attributeNameEnd;
        while (q < end && is(static_cast<unsigned char>(*q), kSpace))
            ++q;
        if (q == end)
            return cutShort;
        if (*q != '=')
            return Step::Unsupported;
        ++q;
        while (q < end && is(static_cast<unsigned char>(*q), kSpace))
            ++q;
        if (q == end)
            return cutShort;
        if (*q != '"' && *q != '\'')
            return Step::Unsupported;
        const char quote = *q++;
        const char *close = nullptr;
        bool hasReference = false;
        const Scan scan = scanValue(q, end, quote, &close, &hasReference);
        if (scan == Scan::Short)
            return cutShort;
        if (scan == Scan::Bad)
            return Step::Unsupported;
        // Each attribute decodes into a string of its own, since the values must all stay readable
        // until the handler is called.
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
    // Compares names as written, at most 2016 pairs for 64 attributes. Different prefixes that
    // lead to the same name are caught in namespaceAttributes.
    for (int i = 1; i < count; ++i) {
        for (int j = 0; j < i; ++j) {
            if (names[size_t(i)] == names[size_t(j)])
                return Step::Unsupported;
        }
    }
    // Inherit first, so that an xmlns on this tag can then replace the value for this depth alone.
    defaultNs_[size_t(depth)] = defaultNs_[size_t(depth_)];
    auto &attributes = attributes_;
    int passed = 0;
    if (!hasNamespaceAttributes) {
        for (int i = 0; i < count; ++i)
            attributes[size_t(i)] = {XmlNamespace::None, names[size_t(i)], values[size_t(i)]};
        passed = count;
    } else if (!namespaceAttributes(count, depth, &passed)) {
        popDeclarations(depth);
        return Step::Unsupported;
    }

    XmlNamespace ns;
    std::string_view uri;
    std::string_view local;
    // The element's name is resolved after its attributes because a tag may use a prefix that it
    // declares itself, as in <x:a xmlns:x="u">.
    if (qnameColon == 0) {
        ns = defaultNs_[size_t(depth)];
        local = qname;
    } else if ((qnameColon == 5 && qname.substr(0, 5) == "xmlns") || !resolve(qname, qnameColon, depth, &ns, &uri, &local)) {
        popDeclarations(depth);
        return Step::Unsupported;
    }

    begin_ = size_t(q - buffer_.data());
    where_ = Where::Content;
    if (!handler_.startElement(ns, local, attributes.data(), passed))
        return Step::Unsupported;
    // A self-closing element never enters openNames_ and depth_ stays as it was, so its prefixes
    // are dropped here. With depth_ still 0 it was the root, and the epilog begins.
    if (selfClosing) {
        if (!handler_.endElement())
            return Step::Unsupported;
        popDeclarations(depth);
        if (depth_ == 0)
            where_ = Where::Epilog;
    } else {
        // The name is copied because buffer_ may be shifted or refilled before the end tag
        // arrives.
        char *open = openNames_[size_t(depth)].data();
        for (size_t i = 0; i < qname.size(); ++i)
            open[i] = qname[i];
        openNameLengths_[size_t(depth)] = static_cast<unsigned char>(qname.size());
        depth_ = depth;
    }
    return Step::Progress;
}

// Takes the namespace declarations of a tag's attributes into force and resolves the prefixes
// of the others into attributes_.
bool Scanner::namespaceAttributes(int count, int depth, int *passed)
{
    auto &names = names_;
    auto &values = values_;
    bool anyPrefixed = false;
    // All declarations are taken first, since an attribute may use a prefix declared later in the
    // same tag, as in <c x:a="1" xmlns:x="u">. It also means declarations_ no longer grows once
    // the second loop holds views into it.
    for (int i = 0; i < count; ++i) {
        const std::string_view name = names[size_t(i)];
        const size_t colon = colons_[size_t(i)];
        isDeclaration_[size_t(i)] = colon == 0 ? name == "xmlns" : colon == 5 && name.substr(0, 5) == "xmlns";
        if (!isDeclaration_[size_t(i)]) {
            anyPrefixed = anyPrefixed || colon != 0;
            continue;
        }
        const std::string_view uri = values[size_t(i)];
        if (colon == 0) {
            if (uri == kXmlNamespace || uri == kXmlnsNamespace)
                return false;
            // xmlns="" switches the default namespace off for this element and its children.
            defaultNs_[size_t(depth)] = uri.empty() ? XmlNamespace::None : namespaceOf(uri);
        } else {
            // Skips the six characters of "xmlns:", so xmlns:r yields r.
            const std::string_view prefix = name.substr(6);
            // An empty URI is allowed for the default namespace but not for a prefix in XML 1.0.
            // Even a permitted redeclaration of xml is left to expat.
            if (prefix == "xml" || prefix == "xmlns" || uri.empty() || uri == kXmlNamespace || uri == kXmlnsNamespace)
                return false;
            declarations_.push_back({std::string(prefix), std::string(uri), namespaceOf(uri), depth});
        }
    }
    auto &attributes = attributes_;
    auto &uris = uris_;
    // Counts the attributes that are not declarations. They are packed without gaps, so n may lag
    // behind i, while names_, values_ and colons_ keep the tag's own positions.
    int n = 0;
    for (int i = 0; i < count; ++i) {
        if (isDeclaration_[size_t(i)])
            continue;
        const std::string_view name = names[size_t(i)];
        XmlAttribute &attribute = attributes[size_t(n)];
        attribute.value = values[size_t(i)];
        // By the namespace rules an attribute without a prefix belongs to no namespace, even where
        // a default one is in force.
        if (colons_[size_t(i)] == 0) {
            attribute.ns = XmlNamespace::None;
            attribute.name = name;
            uris[size_t(n)] = {};
        } else {
            if (!resolve(name, colons_[size_t(i)], depth, &attribute.ns, &uris[size_t(n)], &attribute.name))
                return false;
            // Two prefixes for one namespace make a duplicate that expat refuses.
            for (int j = 0; anyPrefixed && j < n; ++j) {
                // The URIs are compared, not the prefixes. An empty one marks an unprefixed
                // attribute, which cannot clash with a prefixed one.
                if (!uris[size_t(j)].empty() && uris[size_t(j)] == uris[size_t(n)] && attributes[size_t(j)].name == attribute.name)
                    return false;
            }
        }
        ++n;
    }
    *passed = n;
    return true;
}

// Most of a sheet is cells of the form <c r=".." s=".." t=".."><v>text</v></c> or <c r=".."/>.
// When one lies whole in the buffer in exactly that form (single spaces, double quotes, the
// attributes r, s and t only, plain ASCII values and text) it goes to the handler in one call.
// NeedMore here means "not in that form": the general path then takes the tag.
Scanner::Step Scanner::plainCell(const char *p)
{
    const char *end = buffer_.data() + end_;
    const char *q = p + 2;
    int count = 0;
    while (q < end && *q == ' ') {
        ++q;
        // Also declines a fourth attribute. A repeated name is declined just below, so that the
        // general path meets the duplicate and refuses it.
        if (end - q < 3 || (*q != 'r' && *q != 's' && *q != 't') || q[1] != '=' || q[2] != '"' || count == 3)
            return Step::NeedMore;
        const std::string_view name(q, 1);
        for (int i = 0; i < count; ++i) {
            if (attributes_[size_t(i)].name == name)
                return Step::NeedMore;
        }
        q += 3;
        const char *value = q;
        while (q < end && !is(static_cast<unsigned char>(*q), kValueStop))
            ++q;
        if (q == end || *q != '"')
            return Step::NeedMore;
        attributes_[size_t(count++)] = {XmlNamespace::None, name, std::string_view(value, size_t(q - value))};
        ++q;
    }
    // The cell and its <v> would be two levels deeper. Near the limit the general path takes over
    // and applies the depth check to each tag.
    if (end - q < 2 || depth_ + 2 > kMaxXmlDepth)
        return Step::NeedMore;
    std::string_view text;
    // Stays null for <c r="A1"/> but points to an empty text for <c r="A1"><v></v></c>, so the
    // handler can tell the two apart.
    const std::string_view *value = nullptr;
    if (q[0] == '/' && q[1] == '>') {
        q += 2;
    } else if (q[0] == '>' && end - q >= 4 && std::memcmp(q, "><v>", 4) == 0) {
        q += 4;
        const char *lt = q;
        while (lt < end && !is(static_cast<unsigned char>(*lt), kTextStop))
            ++lt;
        // A stop byte other than the '<' of exactly these eight closing bytes, such as the start
        // of a reference, hands the cell to the general path.
        if (end - lt < 8 || std::memcmp(lt, "</v></c>", 8) != 0)
            return Step::NeedMore;
        text = std::string_view(q, size_t(lt - q));
        value = &text;
        q = lt + 8;
    } else {
        return Step::NeedMore;
    }
    // The end tags are consumed along with the cell, so depth_, openNames_ and declarations_ need
    // no change. For <c r="A1"><v>5</v></c> the handler gets one attribute and the text 5.
    begin_ = size_t(q - buffer_.data());
    return handler_.plainCell(defaultNs_[size_t(depth_)], attributes_.data(), count, value) ? Step::Progress
                                                                                            : Step::Unsupported;
}

Scanner::Step Scanner::text(const char *p, bool endOfInput)
{
    const char *end = buffer_.data() + end_;
    if (where_ != Where::Content) {
        // Outside the root white space alone may appear. It is consumed even when the buffer ends
        // with it, so that a trailing line break leaves begin_ equal to end_, as run demands at
        // the end.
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
    // Text is held back until its end is in the buffer, so the handler gets it in one call. At the
    // end of input it would mean an unclosed root, hence Unsupported.
    if (scan == Scan::Short)
        return endOfInput ? Step::Unsupported : Step::NeedMore;
    if (scan == Scan::Bad)
        return Step::Unsupported;
    begin_ = size_t(close - buffer_.data());
    // Unwanted text is dropped after the scan, not before, so that malformed text still stops the
    // scanner.
    if (!handler_.wantsText)
        return Step::Progress;
    // Expat folds line ends in text; leave such text to it rather than fold them here.
    if (hasReturn)
        return Step::Unsupported;
    if (hasReference) {
        decode(p, close, &decodedText_);
        return handler_.characters(decodedText_) ? Step::Progress : Step::Unsupported;
    }
    return handler_.characters(std::string_view(p, size_t(close - p))) ? Step::Progress : Step::Unsupported;
}

} // namespace

// Runs one scanner over one document. error is set for SourceFailed alone; on Unsupported the
// source has already been read from and the handler may have been called.
FastScanResult scanXmlFast(ByteSource &source, XmlHandler &handler, QString *error)
{
    Scanner scanner(source, handler);
    return scanner.run(error);
}

} // namespace xlsx::detail
