#pragma once

#include <QString>

#include <cstddef>
#include <limits>
#include <string_view>

namespace xlsx::detail {

// A stream of the bytes of one part: a zip entry being inflated, or memory in tests and fuzzers.
class ByteSource
{
public:
    virtual ~ByteSource() = default;
    // Fills up to size bytes; returns how many, 0 at the end, -1 on failure (errorString() says why).
    virtual qint64 read(char *buffer, qint64 size) = 0;
    virtual QString errorString() const { return {}; }
};

class MemorySource final : public ByteSource
{
public:
    // chunk caps each read, so that tests can cut the input at every place.
    MemorySource(const char *data, size_t size, size_t chunk = std::numeric_limits<size_t>::max())
        : data_(data), size_(size), chunk_(chunk == 0 ? 1 : chunk)
    {
    }
    explicit MemorySource(std::string_view text, size_t chunk = std::numeric_limits<size_t>::max())
        : MemorySource(text.data(), text.size(), chunk)
    {
    }
    qint64 read(char *buffer, qint64 size) override;

private:
    const char *data_;
    size_t size_;
    size_t chunk_;
    size_t position_ = 0;
};

// The namespaces the reader tells apart; Strict and transitional forms map to the same value.
enum class XmlNamespace : unsigned char { None, Spreadsheet, OfficeRelationships, PackageRelationships, Other };
XmlNamespace namespaceOf(std::string_view uri);

struct XmlAttribute
{
    XmlNamespace ns;
    std::string_view name;
    std::string_view value;
};

// Receives the elements of one part from either parser. Elements arrive by namespace and local
// name, so that prefixes (x:row) make no difference; namespace declarations are not passed on.
class XmlHandler
{
public:
    virtual ~XmlHandler() = default;
    // Returning false stops the parse; error then says why.
    virtual bool startElement(XmlNamespace ns, std::string_view name, const XmlAttribute *attributes, int count) = 0;
    virtual bool endElement() = 0;
    // Called, possibly in pieces, for the text of an element while wantsText is set.
    virtual bool characters(std::string_view text) = 0;
    // A cell element in one of the plain forms <c ...><v>text</v></c> (value set) or <c .../>
    // (value null), in namespace ns, as the fast scanner finds most cells. This default replays
    // it as the separate calls; a handler may take it at once, to the same effect.
    virtual bool plainCell(XmlNamespace ns, const XmlAttribute *attributes, int count, const std::string_view *value);

    bool wantsText = false;
    QString error;
};

// No workbook part nests this deep; refusing deeper input bounds the parsers' stacks.
inline constexpr int kMaxXmlDepth = 256;

// Parses a whole part with expat. Any DOCTYPE is refused. False with error set when the source
// fails, the XML is not well-formed or the handler stops.
bool parseXmlExpat(ByteSource &source, XmlHandler &handler, QString *error);

enum class FastScanResult {
    Done,
    // The input uses XML outside the plain subset the scanner knows, is not well-formed, or the
    // handler stopped: the part must be parsed again with expat, which gives the final word.
    Unsupported,
    SourceFailed,
};

// A scanner for the plain XML that spreadsheet writers produce (elements, attributes, text,
// the predefined entities and character references, namespace declarations, an XML
// declaration). It calls the handler exactly as parseXmlExpat would for any input it accepts.
FastScanResult scanXmlFast(ByteSource &source, XmlHandler &handler, QString *error);

} // namespace xlsx::detail
