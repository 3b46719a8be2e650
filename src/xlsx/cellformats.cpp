/*
 * Finds the cells of a sheet that hold dates, working from the styles part and then the sheet
 * part. parseDateStyles produces one flag per cell format, and parseDateCells uses a cell's style
 * index to look up its flag, so both must be given parts of the same workbook. Each feeds an
 * XmlHandler that knows where it is by counting element depth. The sheet is tried with the fast
 * scanner first and read again from the start with Expat if the scanner does not support it.
 */
#include "cellformats.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>
#include <map>

namespace xlsx::detail {

namespace {

// N counts the literal's closing null, so "row" has N = 4 and is compared over 3 bytes. The size
// is tested first, which keeps memcmp inside name.
template <size_t N> bool named(std::string_view name, const char (&literal)[N])
{
    return name.size() == N - 1 && std::memcmp(name.data(), literal, N - 1) == 0;
}

// Reads an unsigned decimal with optional spaces or tabs around it. *value is written only on
// success, so callers set their default beforehand.
bool parseIndex(std::string_view text, quint32 *value)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    // Nine digits cannot overflow, as 999,999,999 is below 2^32. Leading zeros count towards the
    // nine.
    if (text.empty() || text.size() > 9)
        return false;
    quint32 number = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + quint32(c - '0');
    }
    *value = number;
    return true;
}

std::string_view attribute(const XmlAttribute *attributes, int count, std::string_view name, bool *found)
{
    for (int i = 0; i < count; ++i) {
        // An attribute with a namespace is passed over even if its local name matches, so a
        // prefixed id cannot pass for a plain one.
        if (attributes[i].ns == XmlNamespace::None && attributes[i].name == name) {
            *found = true;
            return attributes[i].value;
        }
    }
    *found = false;
    return {};
}

// Expects the root at depth 1, the lists at depth 2 and their entries at depth 3. Ids and codes
// are collected separately and joined after the parse, so the order of the two lists in the part
// does not matter.
class StylesHandler final : public XmlHandler
{
public:
    std::map<quint32, bool> customFormats;
    std::vector<quint32> cellFormats;

    bool startElement(XmlNamespace ns, std::string_view name, const XmlAttribute *attributes, int count) override
    {
        // Unknown elements are counted too; otherwise something nested inside them could be taken
        // for a list entry.
        ++depth_;
        const bool main = ns == XmlNamespace::Spreadsheet;
        if (depth_ == 1) {
            if (!main || !named(name, "styleSheet")) {
                error = QCoreApplication::translate("Workbook", "It is not a styles part.");
                return false;
            }
        } else if (depth_ == 2) {
            inFormats_ = main && named(name, "numFmts");
            // Only cellXfs is indexed by a cell's s. The xf elements of cellStyleXfs must stay
            // out, or every index after them would be shifted.
            inCellFormats_ = main && named(name, "cellXfs");
        } else if (depth_ == 3 && inFormats_ && main && named(name, "numFmt")) {
            bool hasId = false;
            bool hasCode = false;
            quint32 id = 0;
            const std::string_view code = attribute(attributes, count, "formatCode", &hasCode);
            // hasId is set while parseIndex's argument is evaluated, so it has to be tested after
            // that call. If an id occurs twice, the later code replaces the earlier.
            if (parseIndex(attribute(attributes, count, "numFmtId", &hasId), &id) && hasId && hasCode)
                customFormats[id] = isDateFormatCode(code);
        } else if (depth_ == 3 && inCellFormats_ && main && named(name, "xf")) {
            bool found = false;
            quint32 id = 0;
            // An xf without a readable id still adds an entry, because a cell refers to a format
            // by its position in this list.
            if (!parseIndex(attribute(attributes, count, "numFmtId", &found), &id))
                id = 0;
            cellFormats.push_back(id);
        }
        return true;
    }
    bool endElement() override
    {
        // Back at depth 1 means that a list has just closed.
        if (--depth_ == 1)
            inFormats_ = inCellFormats_ = false;
        return true;
    }
    bool characters(std::string_view) override { return true; }

private:
    int depth_ = 0;
    bool inFormats_ = false;
    bool inCellFormats_ = false;
};

// Places the cells as the sheet reader does (a cell without r follows the one before it, a row
// without r the row before it) and keeps the numeric ones with a date style.
class DateCellsHandler final : public XmlHandler
{
public:
    DateCellsHandler(const std::vector<bool> &dateStyles, std::vector<quint64> *cells)
        : dateStyles_(dateStyles), cells_(cells)
    {
    }

    bool startElement(XmlNamespace ns, std::string_view name, const XmlAttribute *attributes, int count) override
    {
        ++depth_;
        const bool main = ns == XmlNamespace::Spreadsheet;
        if (depth_ == 2) {
            inSheetData_ = main && named(name, "sheetData");
        } else if (depth_ == 3 && inSheetData_) {
            inRow_ = main && named(name, "row");
            if (inRow_) {
                bool found = false;
                const std::string_view r = attribute(attributes, count, "r", &found);
                quint32 row = 0;
                // After a row with r="5", a row without r becomes 6. A zero or unreadable r is
                // treated as missing.
                if (found && parseIndex(r, &row) && row > 0)
                    row_ = row;
                else
                    ++row_;
                // Restarts the count, so a first cell without r lands in column 1.
                column_ = 0;
            }
        } else if (depth_ == 4 && inRow_ && main && named(name, "c")) {
            return cell(attributes, count);
        }
        return true;
    }
    bool endElement() override
    {
        // The depth is tested before it is lowered, so a closing row is still at depth 3 here.
        if (depth_ == 3)
            inRow_ = false;
        else if (depth_ == 2)
            inSheetData_ = false;
        --depth_;
        return true;
    }
    bool characters(std::string_view) override { return true; }
    // Takes a cell reported in a single call without a startElement, which is why depth_ is still
    // that of the row and not 4. The last argument is ignored because only position, style and
    // type matter.
    bool plainCell(XmlNamespace ns, const XmlAttribute *attributes, int count, const std::string_view *) override
    {
        if (depth_ == 3 && inRow_ && ns == XmlNamespace::Spreadsheet)
            return cell(attributes, count);
        return true;
    }

private:
    bool cell(const XmlAttribute *attributes, int count)
    {
        bool hasR = false;
        bool hasS = false;
        bool hasT = false;
        const std::string_view r = attribute(attributes, count, "r", &hasR);
        const std::string_view s = attribute(attributes, count, "s", &hasS);
        const std::string_view t = attribute(attributes, count, "t", &hasT);
        // A reference overrides the row for this cell alone; row_ keeps the number of the row
        // element. It does move column_, so a cell without r after B3 is placed in column 3. This
        // happens before any filtering, since skipped cells take up a position too.
        quint32 row = row_;
        if (hasR) {
            if (parseCellReference(r, &row, &column_) != CellReference::Valid) {
                error = QCoreApplication::translate("Workbook", "The cell reference “%1” is not valid.")
                            .arg(QString::fromUtf8(r.data(), int(std::min<size_t>(r.size(), 40))));
                return false;
            }
        } else {
            ++column_;
        }
        quint32 style = 0;
        // An index beyond the known styles counts as no date, which also keeps the lookup in
        // range.
        if (!hasS || !parseIndex(s, &style) || style >= dateStyles_.size() || !dateStyles_[style])
            return true;
        // A cell without t is numeric, the same as one with t="n"; other types, such as shared
        // strings and booleans, are left out.
        if (hasT && !named(t, "n"))
            return true;
        // cellKey has 14 bits for column - 1, so column 16384 just fits as 16383, while column 0
        // would wrap around and spoil the row bits.
        if (row == 0 || row > kMaxRows || column_ == 0 || column_ > kMaxColumns)
            return true;
        // Row 3, column 2 gives 3 * 16384 + 1 = 49153.
        cells_->push_back(cellKey(row, column_));
        return true;
    }

    const std::vector<bool> &dateStyles_;
    std::vector<quint64> *cells_;
    int depth_ = 0;
    bool inSheetData_ = false;
    bool inRow_ = false;
    quint32 row_ = 0;
    quint32 column_ = 0;
};

} // namespace

bool isDateFormatId(quint32 id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// Stops at the first date letter that is not part of literal text or a bracket. "yyyy-mm-dd" is
// decided by its first character, while 0.0 "days" is not a date because the quoted part is jumped
// over.
bool isDateFormatCode(std::string_view code)
{
    for (size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        switch (c) {
        case '"': {
            const size_t close = code.find('"', i + 1);
            if (close == std::string_view::npos)
                return false;
            i = close;
            break;
        }
        case '\\':
        case '_':
        case '*':
            // Skips the character that follows, which is an escaped literal, a width to leave
            // blank or a fill character, and not a format letter.
            ++i;
            break;
        case '[': {
            const size_t close = code.find(']', i + 1);
            if (close == std::string_view::npos)
                return false;
            const std::string_view inside = code.substr(i + 1, close - i - 1);
            if (!inside.empty()) {
                const char first = char(inside.front() | 0x20);
                // The bracket must repeat one letter throughout: [hh] counts as elapsed time, but
                // [Magenta] does not, although it starts with m.
                if ((first == 'h' || first == 'm' || first == 's')
                    && std::all_of(inside.begin(), inside.end(), [first](char x) { return char(x | 0x20) == first; }))
                    return true;
            }
            i = close;
            break;
        }
        default: {
            // Setting this bit folds ASCII capitals to small letters, so YYYY counts as well.
            // "General" contains none of the five letters.
            const char lower = char(c | 0x20);
            if (lower == 'd' || lower == 'm' || lower == 'y' || lower == 'h' || lower == 's')
                return true;
            break;
        }
        }
    }
    return false;
}

bool parseDateStyles(ByteSource &source, std::vector<bool> *dateStyles, QString *error)
{
    StylesHandler handler;
    if (!parseXmlExpat(source, handler, error))
        return false;
    // Cleared only after the parse has succeeded, so a failure leaves the caller's flags as they
    // were.
    dateStyles->clear();
    dateStyles->reserve(handler.cellFormats.size());
    for (quint32 id : handler.cellFormats) {
        const auto custom = handler.customFormats.find(id);
        // A code defined in the workbook takes precedence over the built-in meaning of the same
        // id.
        dateStyles->push_back(custom != handler.customFormats.end() ? custom->second : isDateFormatId(id));
    }
    return true;
}

// *cells is emptied first and may hold part of a sheet after a failure, so it is to be used only
// when the result is true.
bool parseDateCells(const SourceOpener &open, const std::vector<bool> &dateStyles, std::vector<quint64> *cells,
                    QString *error)
{
    cells->clear();
    // Without a single date style no cell can qualify, so the sheet need not be opened at all.
    if (std::find(dateStyles.begin(), dateStyles.end(), true) == dateStyles.end())
        return true;
    {
        // The inner block destroys this stream before the sheet is opened a second time below.
        std::unique_ptr<ByteSource> source = open(error);
        if (!source)
            return false;
        DateCellsHandler handler(dateStyles, cells);
        switch (scanXmlFast(*source, handler, error)) {
        case FastScanResult::Done:
            std::sort(cells->begin(), cells->end());
            return true;
        // A failed source ends the work; only unsupported XML is worth a second try with the other
        // parser.
        case FastScanResult::SourceFailed:
            return false;
        case FastScanResult::Unsupported:
            break;
        }
    }
    // The abandoned scan may already have stored cells, which would appear twice. The second pass
    // also needs a new handler, as the first one's depth and row count stopped partway.
    cells->clear();
    std::unique_ptr<ByteSource> source = open(error);
    if (!source)
        return false;
    DateCellsHandler handler(dateStyles, cells);
    if (!parseXmlExpat(*source, handler, error))
        return false;
    // Rows and cells may come out of order in the file. Numeric order of the keys is row order,
    // then column order.
    std::sort(cells->begin(), cells->end());
    return true;
}

} // namespace xlsx::detail
