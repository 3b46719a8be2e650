// The workbook reader on packages whose parts come from the fuzzer: the input is split at lines
// "#%#" into the parts below, in this order, and zipped with libzip. Mutations then land in the
// XML of the package relationships, the workbook, its relationships, the sheets and the shared
// strings, which byte mutations of a compressed zip almost never reach.

#include "fuzzsupport.h"

#include "document.h"
#include "inputreader.h"
#include "zipbuilder.h"

#include <QByteArray>
#include <QList>
#include <QVector>

#include <cstddef>
#include <cstdint>

namespace {

constexpr char kSeparator[] = "\n#%#\n";

const char *const kPartNames[] = {
    "_rels/.rels",
    "xl/workbook.xml",
    "xl/_rels/workbook.xml.rels",
    "xl/worksheets/sheet1.xml",
    "xl/sharedStrings.xml",
    "xl/worksheets/sheet2.xml",
    "[Content_Types].xml",
};

bool writePackage(const QString &path, const QList<QByteArray> &parts)
{
    QVector<zipbuilder::Entry> entries;
    for (int i = 0; i < parts.size() && i < int(std::size(kPartNames)); ++i) {
        zipbuilder::Entry entry;
        entry.name = QString::fromUtf8(kPartNames[i]);
        entry.data = parts[i];
        entry.method = ZIP_CM_DEFAULT;
        entries.append(entry);
    }
    return zipbuilder::writeZip(path, entries);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path = fuzz::scratchFile(QStringLiteral("package.xlsx"));
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    QList<QByteArray> parts;
    for (int from = 0;;) {
        const int separator = input.indexOf(kSeparator, from);
        if (separator < 0) {
            parts.append(input.mid(from));
            break;
        }
        parts.append(input.mid(from, separator - from));
        from = separator + int(sizeof kSeparator) - 1;
    }
    QFile::remove(path);
    if (!writePackage(path, parts))
        return 0;

    const xlsx::Document document(path);
    if (!document.isLoaded()) {
        fuzz::check(!document.errorString().isEmpty(), "a refused workbook gives no reason");
        return 0;
    }
    const qint32 count = countPatients(document);
    fuzz::check(count >= 0 && count <= 1048575, "countPatients counts past the sheet");
    for (qint32 i = 0; i < count && i < 4096; ++i) {
        readPatientValues(document, i);
        fuzz::check(!readPatientId(document, i + 2).trimmed().isEmpty(), "a counted patient has no ID");
    }
    return 0;
}
