// The shared strings parser on its own.

#include "fuzzsupport.h"

#include "sheetparser.h"

#include <cstddef>
#include <cstdint>

using namespace xlsx::detail;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    MemorySource source(reinterpret_cast<const char *>(data), size);
    StringPool strings;
    QString error;
    if (!parseSharedStringsXml(source, &strings, &error)) {
        fuzz::check(!error.isEmpty(), "refused shared strings give no reason");
        return 0;
    }
    size_t units = 0;
    for (quint32 i = 0; i < strings.size(); ++i) {
        const QString text = strings.at(i);
        units += size_t(text.size());
        fuzz::check(strings.view(i).size() == size_t(text.size()), "at() and view() disagree");
    }
    // Decoding only shortens text: UTF-8 takes at least as many bytes as UTF-16 units, and
    // escapes and references are longer than what they stand for.
    fuzz::check(units <= size, "the strings hold more text than the part");
    fuzz::check(strings.view(strings.size()).empty(), "a string past the end is not empty");
    return 0;
}
