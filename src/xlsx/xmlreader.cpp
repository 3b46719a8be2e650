#include "xmlreader.h"

#include <QCoreApplication>

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace xlsx::detail {

qint64 MemorySource::read(char *buffer, qint64 size)
{
    if (size <= 0)
        return 0;
    const size_t n = std::min({size_t(size), chunk_, size_ - position_});
    if (n != 0)
        std::memcpy(buffer, data_ + position_, n);
    position_ += n;
    return qint64(n);
}

bool XmlHandler::plainCell(XmlNamespace ns, const XmlAttribute *attributes, int count, const std::string_view *value)
{
    if (!startElement(ns, "c", attributes, count))
        return false;
    if (value) {
        if (!startElement(ns, "v", nullptr, 0))
            return false;
        if (!value->empty() && wantsText && !characters(*value))
            return false;
        if (!endElement())
            return false;
    }
    return endElement();
}

XmlNamespace namespaceOf(std::string_view uri)
{
    if (uri == "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
        || uri == "http://purl.oclc.org/ooxml/spreadsheetml/main")
        return XmlNamespace::Spreadsheet;
    if (uri == "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
        || uri == "http://purl.oclc.org/ooxml/officeDocument/relationships")
        return XmlNamespace::OfficeRelationships;
    if (uri == "http://schemas.openxmlformats.org/package/2006/relationships")
        return XmlNamespace::PackageRelationships;
    return XmlNamespace::Other;
}

namespace {

// Expat joins namespace and local name with this; it is not a character XML may contain, so
// no namespace name can hold it.
constexpr char kNamespaceSeparator = '\x01';
constexpr int kReadChunk = 256 * 1024;

struct ExpatContext
{
    XML_Parser parser = nullptr;
    XmlHandler *handler = nullptr;
    QString error;
    // Expat may still call a handler or two after a stop (the end of an empty element); they
    // must not reach a handler that has already failed.
    bool stopped = false;
    int depth = 0;
    std::vector<XmlAttribute> attributes;
};

void splitName(const char *name, XmlNamespace *ns, std::string_view *local)
{
    const char *separator = std::strchr(name, kNamespaceSeparator);
    if (!separator) {
        *ns = XmlNamespace::None;
        *local = name;
        return;
    }
    *ns = namespaceOf(std::string_view(name, size_t(separator - name)));
    *local = separator + 1;
}

void stop(ExpatContext *context, const QString &error)
{
    if (context->stopped)
        return;
    context->stopped = true;
    context->error = error;
    XML_StopParser(context->parser, XML_FALSE);
}

void XMLCALL onStart(void *data, const XML_Char *name, const XML_Char **attributes)
{
    auto *context = static_cast<ExpatContext *>(data);
    if (context->stopped)
        return;
    if (++context->depth > kMaxXmlDepth) {
        stop(context, QCoreApplication::translate("Workbook", "Its XML nests elements more than %1 levels deep.")
                          .arg(kMaxXmlDepth));
        return;
    }
    XmlNamespace ns;
    std::string_view local;
    splitName(name, &ns, &local);
    context->attributes.clear();
    for (int i = 0; attributes[i]; i += 2) {
        XmlAttribute attribute;
        splitName(attributes[i], &attribute.ns, &attribute.name);
        attribute.value = attributes[i + 1];
        context->attributes.push_back(attribute);
    }
    if (!context->handler->startElement(ns, local, context->attributes.data(), int(context->attributes.size())))
        stop(context, context->handler->error);
}

void XMLCALL onEnd(void *data, const XML_Char *)
{
    auto *context = static_cast<ExpatContext *>(data);
    if (context->stopped)
        return;
    --context->depth;
    if (!context->handler->endElement())
        stop(context, context->handler->error);
}

void XMLCALL onText(void *data, const XML_Char *text, int length)
{
    auto *context = static_cast<ExpatContext *>(data);
    if (!context->stopped && context->handler->wantsText
        && !context->handler->characters(std::string_view(text, size_t(length))))
        stop(context, context->handler->error);
}

void XMLCALL onDoctype(void *data, const XML_Char *, const XML_Char *, const XML_Char *, int)
{
    stop(static_cast<ExpatContext *>(data),
         QCoreApplication::translate("Workbook", "It contains a document type declaration (DOCTYPE), which no workbook "
                                                 "needs; such files are refused because they can hide entity attacks."));
}

void XMLCALL onEntity(void *data, const XML_Char *, int, const XML_Char *, int, const XML_Char *, const XML_Char *,
                      const XML_Char *, const XML_Char *)
{
    stop(static_cast<ExpatContext *>(data),
         QCoreApplication::translate("Workbook", "It declares XML entities, which no workbook needs; refused."));
}

int XMLCALL onExternalEntity(XML_Parser, const XML_Char *, const XML_Char *, const XML_Char *, const XML_Char *)
{
    return XML_STATUS_ERROR;
}

struct ParserDeleter
{
    void operator()(XML_ParserStruct *parser) const { XML_ParserFree(parser); }
};

} // namespace

bool parseXmlExpat(ByteSource &source, XmlHandler &handler, QString *error)
{
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreateNS(nullptr, kNamespaceSeparator));
    if (!parser) {
        *error = QCoreApplication::translate("Workbook", "There is not enough memory to read it.");
        return false;
    }
    ExpatContext context;
    context.parser = parser.get();
    context.handler = &handler;
    XML_SetUserData(parser.get(), &context);
    XML_SetElementHandler(parser.get(), onStart, onEnd);
    XML_SetCharacterDataHandler(parser.get(), onText);
    XML_SetStartDoctypeDeclHandler(parser.get(), onDoctype);
    XML_SetEntityDeclHandler(parser.get(), onEntity);
    XML_SetExternalEntityRefHandler(parser.get(), onExternalEntity);
    XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

    for (;;) {
        void *buffer = XML_GetBuffer(parser.get(), kReadChunk);
        if (!buffer) {
            *error = QCoreApplication::translate("Workbook", "There is not enough memory to read it.");
            return false;
        }
        const qint64 n = source.read(static_cast<char *>(buffer), kReadChunk);
        if (n < 0) {
            *error = source.errorString();
            return false;
        }
        if (XML_ParseBuffer(parser.get(), int(n), n == 0) != XML_STATUS_OK) {
            if (context.stopped) {
                *error = context.error.isEmpty()
                    ? QCoreApplication::translate("Workbook", "Its content is not what this part should hold.")
                    : context.error;
            } else {
                *error = QCoreApplication::translate("Workbook", "Its XML is not well-formed: %1 (line %2, column %3).")
                             .arg(QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(parser.get()))))
                             .arg(qulonglong(XML_GetCurrentLineNumber(parser.get())))
                             .arg(qulonglong(XML_GetCurrentColumnNumber(parser.get())) + 1);
            }
            return false;
        }
        if (n == 0)
            return true;
    }
}

} // namespace xlsx::detail
