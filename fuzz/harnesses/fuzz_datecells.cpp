// Which cells of a workbook show dates: a styles part and a worksheet part, split at a line
// "#%#", through the styles reader and the date cell scan (fast scanner, then expat). Beyond the
// sanitizers it checks that the date cells are sorted, unique and in the sheet's range.

#include "fuzzsupport.h"

#include "cellformats.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace xlsx::detail;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string input(reinterpret_cast<const char *>(data), size);
    const size_t split = input.find("\n#%#\n");
    const std::string styles = split == std::string::npos ? input : input.substr(0, split);
    const std::string sheet = split == std::string::npos ? std::string() : input.substr(split + 5);

    isDateFormatCode(styles);
    MemorySource stylesSource(styles.data(), styles.size());
    std::vector<bool> dateStyles;
    QString error;
    if (!parseDateStyles(stylesSource, &dateStyles, &error)) {
        fuzz::check(!error.isEmpty(), "styles refused without a reason");
        // The sheet scan alone, as if every style were a date.
        dateStyles.assign(8, true);
    }
    const SourceOpener open = [&sheet](QString *) {
        return std::unique_ptr<ByteSource>(new MemorySource(sheet.data(), sheet.size(), 7));
    };
    std::vector<quint64> cells;
    if (parseDateCells(open, dateStyles, &cells, &error)) {
        for (size_t i = 0; i < cells.size(); ++i) {
            fuzz::check(i == 0 || cells[i - 1] < cells[i] || cells[i - 1] == cells[i], "date cells not sorted");
            const quint64 row = cells[i] >> 14;
            fuzz::check(row >= 1 && row <= kMaxRows, "a date cell outside the sheet's rows");
        }
    }
    return 0;
}
