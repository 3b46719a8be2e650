// The whole workbook reader on the bytes of a file: zip container, package parts, shared strings
// and the sheet, then the input rows as the program reads them.

#include "fuzzsupport.h"

#include "document.h"
#include "inputreader.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

void readRows(const xlsx::Document &document)
{
    // The reader's bounds: every position outside the sheet reads as empty.
    for (const auto &[row, column] : {std::pair{0, 1}, {1, 0}, {-1, -1}, {1048577, 1}, {1, 16385},
                                      {2147483647, 2147483647}, {-2147483647 - 1, 1}}) {
        fuzz::check(!document.read(row, column).isValid(), "a cell outside the sheet reads as a value");
    }
    const qint32 count = countPatients(document);
    fuzz::check(count >= 0 && count <= 1048575, "countPatients counts past the sheet");
    for (qint32 i = 0; i < count && i < 4096; ++i) {
        const QVector<double> values = readPatientValues(document, i);
        fuzz::check(values.size() <= 16383, "a series runs past the last column");
        for (double value : values)
            fuzz::check(value != 0 && std::isfinite(value), "a series holds 0 or a non-finite value");
        fuzz::check(!readPatientId(document, i + 2).trimmed().isEmpty(), "a counted patient has no ID");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path = fuzz::scratchFile(QStringLiteral("input.xlsx"));
    fuzz::writeFile(path, data, size);
    const xlsx::Document document(path);
    if (!document.isLoaded()) {
        fuzz::check(!document.errorString().isEmpty(), "a refused workbook gives no reason");
        fuzz::check(!document.read(2, 1).isValid(), "a refused workbook still reads cells");
        return 0;
    }
    readRows(document);
    return 0;
}
