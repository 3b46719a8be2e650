#include "sheetparser.h"

#include <QCoreApplication>

#include <charconv>
#include <cstring>
#include <cmath>

namespace xlsx::detail {

namespace {

// Compares with a literal of known length, which the compiler turns into a few instructions.
template <size_t N> inline bool named(std::string_view name, const char (&literal)[N])
{
    return name.size() == N - 1 && std::memcmp(name.data(), literal, N - 1) == 0;
}

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isXmlSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isXmlSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Digits only, 1 to limit; longer digit strings than any valid value are out of range too.
CellReference parseIndex(std::string_view digits, quint32 limit, quint32 *value)
{
    if (digits.empty())
        return CellReference::Malformed;
    quint64 number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return CellReference::Malformed;
        number = number * 10 + quint64(c - '0');
        // Checked after each digit, so number stays small and a digit string of any length cannot
        // overflow it.
        if (number > limit)
            return CellReference::OutOfRange;
    }
    // Rows count from 1, so "0" and "000" are malformed, while leading zeros are accepted: "007"
    // gives 7.
    if (number == 0)
        return CellReference::Malformed;
    *value = quint32(number);
    return CellReference::Valid;
}

// Numbers as writers store them, [-]digits[.digits][E[-]digits], with at most 19 digits. When
// the digits fit in 53 bits and the power of ten is exact (up to 10^22), one multiplication or
// division rounds correctly, so the result is the one from_chars gives.
bool parsePlainNumber(std::string_view text, double *value)
{
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char *p = text.data();
    const char *end = p + text.size();
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    // Unsigned arithmetic wraps harmlessly past 19 digits; such numbers are refused below.
    quint64 mantissa = 0;
    const char *start = p;
    // The unsigned conversion turns characters below '0' into huge values, so one comparison tests
    // both ends of the digit range.
    for (unsigned digit; p < end && (digit = unsigned(*p - '0')) < 10; ++p)
        mantissa = mantissa * 10 + digit;
    ptrdiff_t digits = p - start;
    if (digits == 0)
        return false;
    // The decimal point is dropped from the mantissa and counted here instead: "12.5E-3" gives
    // mantissa 125 and exponent -1 - 3 = -4, so the result is 125 / 10^4 = 0.0125.
    int exponent = 0;
    if (p < end && *p == '.') {
        const char *fraction = ++p;
        for (unsigned digit; p < end && (digit = unsigned(*p - '0')) < 10; ++p)
            mantissa = mantissa * 10 + digit;
        if (p == fraction)
            return false;
        digits += p - fraction;
        // The clamp keeps the value within int for very long fractions; those have more than 19
        // digits and are refused below in any case.
        exponent = -int(std::min<ptrdiff_t>(p - fraction, 1000));
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negativeExponent = p < end && *p == '-';
        if (p < end && (*p == '-' || *p == '+'))
            ++p;
        const char *exponentStart = p;
        int e = 0;
        for (; p < end && unsigned(*p - '0') < 10; ++p) {
            // Testing before each further digit keeps e at 10,009 or less, so it cannot overflow.
            // The number is then left to from_chars.
            if (e > 1000)
                return false;
            e = e * 10 + (*p - '0');
        }
        if (p == exponentStart)
            return false;
        exponent += negativeExponent ? -e : e;
    }
    // A refusal here does not mean that the text is no number, only that this shortcut cannot
    // guarantee its rounding; parseNumber() then tries the general way.
    if (p != end || digits > 19 || mantissa > (quint64(1) << 53) || exponent < -22 || exponent > 22)
        return false;
    double result = double(mantissa);
    // Negative powers divide by an exact power of ten, because a factor such as 0.001 has no exact
    // double and would add a second rounding.
    result = exponent < 0 ? result / kPowers[-exponent] : result * kPowers[exponent];
    *value = negative ? -result : result;
    return true;
}

// text is already trimmed.
bool parseNumber(std::string_view text, double *value)
{
    if (parsePlainNumber(text, value))
        return true;
    // from_chars accepts no leading plus, so one is removed. The test of the next character keeps
    // "+-5" from passing as -5.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    double parsed = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed, std::chars_format::general);
    // The whole text must be used up, so "12abc" fails. from_chars also reads "inf" and "nan",
    // which the finiteness test refuses so that endCell() keeps them as text.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(parsed))
        return false;
    *value = parsed;
    return true;
}

// Shortens text from the file for an error message: at most 40 bytes, then an ellipsis.
QString quoted(std::string_view text)
{
    constexpr size_t kShown = 40;
    QString shown = QString::fromUtf8(text.data(), int(std::min(text.size(), kShown)));
    if (text.size() > kShown)
        shown += QStringLiteral("…");
    return shown;
}

// Collects each si element as one pool entry. Text counts only in a t directly inside si or inside
// a run r, and the runs of one item are joined, so the runs "ab" and "c" become "abc".
class SharedStringsHandler final : public XmlHandler
{
public:
    explicit SharedStringsHandler(StringPool *strings) : strings_(strings) {}

    bool startElement(XmlNamespace ns, std::string_view name, const XmlAttribute *, int) override
    {
        // An element is classified by its parent's state. Children of an ignored element match no
        // branch and are ignored too, which keeps the t of a phonetic run (rPh) out of the text.
        const Where parent = depth_ == 0 ? Where::Outside : stack_[depth_];
        Where where = Where::Ignored;
        const bool main = ns == XmlNamespace::Spreadsheet;
        if (parent == Where::Outside) {
            if (!main || !named(name, "sst")) {
                error = QCoreApplication::translate("Workbook", "It is not a shared strings part.");
                return false;
            }
            where = Where::Root;
        } else if (parent == Where::Root && main && named(name, "si")) {
            where = Where::Item;
            text_.clear();
        } else if (parent == Where::Item && main && named(name, "t")) {
            where = Where::Text;
        } else if (parent == Where::Item && main && named(name, "r")) {
            where = Where::Run;
        } else if (parent == Where::Run && main && named(name, "t")) {
            where = Where::Text;
        }
        if (depth_ + 1 >= int(std::size(stack_))) {
            error = QCoreApplication::translate("Workbook", "Its XML nests elements more than %1 levels deep.").arg(kMaxXmlDepth);
            return false;
        }
        // Slot 0 stays Outside and the top element takes slot 1, so depth_ is both the number of
        // open elements and the index of the innermost.
        stack_[++depth_] = where;
        wantsText = where == Where::Text;
        return true;
    }

    bool endElement() override
    {
        const Where where = stack_[depth_--];
        // The parent's state decides again, so text resumes when an unknown element inside a t
        // closes.
        wantsText = depth_ > 0 && stack_[depth_] == Where::Text;
        // An empty si is appended as well: skipping it would shift the index of every later text,
        // and cells would show the wrong strings.
        if (where == Where::Item && !strings_->appendXmlString(text_)) {
            error = QCoreApplication::translate("Workbook", "It holds more text than this program can keep.");
            return false;
        }
        return true;
    }

    // The parser may deliver one text in several pieces, so the limit applies to the sum, and it
    // is tested before the buffer grows.
    bool characters(std::string_view text) override
    {
        if (text_.size() + text.size() > kMaxCellTextBytes) {
            error = QCoreApplication::translate("Workbook", "A shared text is longer than 4 MB, far beyond what spreadsheet programs write.");
            return false;
        }
        text_.append(text);
        return true;
    }

private:
    enum class Where : unsigned char { Outside, Root, Item, Run, Text, Ignored };
    StringPool *strings_;
    Where stack_[kMaxXmlDepth + 2] = {};
    int depth_ = 0;
    std::string text_;
};

class SheetHandler final : public XmlHandler
{
public:
    SheetHandler(StringPool *strings, quint32 sharedCount, CellStore *cells)
        : strings_(strings), sharedCount_(sharedCount), cells_(cells)
    {
    }

    // A handler for a piece of a sheet, parsed apart from the rows before it: strings_ holds
    // that piece's texts alone, numbered from kChunkTextBase, and a row must carry its number,
    // since the number of a row without one depends on the rows before.
    static SheetHandler forChunk(StringPool *texts, quint32 sharedCount, CellStore *cells)
    {
        SheetHandler handler(texts, sharedCount, cells);
        handler.textBase_ = kChunkTextBase;
        handler.chunk_ = true;
        return handler;
    }

    bool startElement(XmlNamespace ns, std::string_view name, const XmlAttribute *attributes, int count) override
    {
        const Where parent = depth_ == 0 ? Where::Outside : stack_[depth_];
        // Whatever the switch does not recognise in its place stays Ignored, along with everything
        // inside it, so formulas and extensions add nothing to a cell.
        Where where = Where::Ignored;
        const bool main = ns == XmlNamespace::Spreadsheet;
        switch (parent) {
        case Where::Outside:
            if (!main || !named(name, "worksheet")) {
                error = QCoreApplication::translate("Workbook", "It is not a worksheet (its top element is “%1”).").arg(quoted(name));
                return false;
            }
            where = Where::Root;
            break;
        case Where::Root:
            if (main && named(name, "sheetData"))
                where = Where::SheetData;
            break;
        case Where::SheetData:
            if (main && named(name, "row")) {
                if (!startRow(attributes, count))
                    return false;
                where = Where::Row;
            }
            break;
        case Where::Row:
            if (main && named(name, "c")) {
                if (!startCell(attributes, count))
                    return false;
                where = Where::Cell;
            }
            break;
        case Where::Cell:
            if (main && named(name, "v")) {
                where = Where::Value;
                // The buffer is emptied here and not when a cell starts; hasValue_ tells endCell()
                // whether its content belongs to the current cell.
                value_.clear();
                hasValue_ = true;
            } else if (main && named(name, "is")) {
                where = Where::Inline;
                inline_.clear();
                hasInline_ = true;
            }
            break;
        case Where::Inline:
            if (main && named(name, "t"))
                where = Where::InlineText;
            else if (main && named(name, "r"))
                where = Where::InlineRun;
            break;
        case Where::InlineRun:
            if (main && named(name, "t"))
                where = Where::InlineText;
            break;
        default:
            break;
        }
        if (depth_ + 1 >= int(std::size(stack_))) {
            error = QCoreApplication::translate("Workbook", "Its XML nests elements more than %1 levels deep.").arg(kMaxXmlDepth);
            return false;
        }
        stack_[++depth_] = where;
        wantsText = where == Where::Value || where == Where::InlineText;
        return true;
    }

    // value_ may still hold the text of an earlier cell at this point; endCell() does not read it
    // unless hasValue_ is set.
    bool endElement() override
    {
        const Where where = stack_[depth_--];
        wantsText = depth_ > 0 && (stack_[depth_] == Where::Value || stack_[depth_] == Where::InlineText);
        if (where == Where::Cell)
            return endCell(value_);
        return true;
    }

    // Handles a complete cell in one call, without touching the stack or copying the value into
    // value_. A null value means a cell without a v element. Outside a row, or in another
    // namespace, the base class takes over.
    bool plainCell(XmlNamespace ns, const XmlAttribute *attributes, int count, const std::string_view *value) override
    {
        if (ns != XmlNamespace::Spreadsheet || depth_ == 0 || stack_[depth_] != Where::Row
            || depth_ + 3 >= int(std::size(stack_)))
            return XmlHandler::plainCell(ns, attributes, count, value);
        // The scanner passes only the attributes r, s and t here, each once.
        std::string_view r;
        std::string_view t;
        bool hasR = false;
        bool hasT = false;
        // Comparing the first character is enough, because r, s and t differ in it; s, the style,
        // is not used.
        for (int i = 0; i < count; ++i) {
            if (attributes[i].name[0] == 'r') {
                r = attributes[i].value;
                hasR = true;
            } else if (attributes[i].name[0] == 't') {
                t = attributes[i].value;
                hasT = true;
            }
        }
        if (!placeCell(hasR, r, hasT, t))
            return false;
        if (!value)
            return endCell({});
        // The value bypasses characters(), so the size limit has to be applied here as well.
        if (value->size() > kMaxCellTextBytes) {
            error = QCoreApplication::translate("Workbook", "A cell holds more than 4 MB of text, far beyond what spreadsheet programs write.");
            return false;
        }
        hasValue_ = true;
        return endCell(*value);
    }

    bool characters(std::string_view text) override
    {
        // Inline text from several t elements is appended to the same buffer, which joins the runs
        // of a rich text.
        std::string &target = stack_[depth_] == Where::Value ? value_ : inline_;
        if (target.size() + text.size() > kMaxCellTextBytes) {
            error = QCoreApplication::translate("Workbook", "A cell holds more than 4 MB of text, far beyond what spreadsheet programs write.");
            return false;
        }
        target.append(text);
        return true;
    }

private:
    enum class Where : unsigned char {
        Outside, Root, SheetData, Row, Cell, Value, Inline, InlineRun, InlineText, Ignored
    };
    enum class Type : unsigned char { Number, Shared, Inline, Text, Boolean };

    // Only attributes without a namespace match, so a prefixed one such as x:r is not taken for r.
    // found separates a missing attribute from an empty one.
    template <size_t N>
    static std::string_view attribute(const XmlAttribute *attributes, int count, const char (&name)[N], bool *found)
    {
        for (int i = 0; i < count; ++i) {
            if (attributes[i].ns == XmlNamespace::None && named(attributes[i].name, name)) {
                *found = true;
                return attributes[i].value;
            }
        }
        *found = false;
        return {};
    }

    bool startRow(const XmlAttribute *attributes, int count)
    {
        bool found;
        const std::string_view r = attribute(attributes, count, "r", &found);
        if (found) {
            switch (parseIndex(trimmed(r), kMaxRows, &row_)) {
            case CellReference::Valid:
                break;
            case CellReference::Malformed:
                error = QCoreApplication::translate("Workbook", "The row number “%1” is not valid.").arg(quoted(r));
                return false;
            case CellReference::OutOfRange:
                error = QCoreApplication::translate("Workbook", "The row number “%1” lies beyond row 1,048,576, the last row a sheet can have.").arg(quoted(r));
                return false;
            }
        } else {
            if (chunk_) {
                error = QStringLiteral("a row without its number in a piece of the sheet");
                return false;
            }
            if (row_ == kMaxRows) {
                error = QCoreApplication::translate("Workbook", "Its rows run past row 1,048,576, the last row a sheet can have.");
                return false;
            }
            ++row_;
        }
        column_ = 0;
        return true;
    }

    bool startCell(const XmlAttribute *attributes, int count)
    {
        bool hasR;
        bool hasT;
        const std::string_view r = attribute(attributes, count, "r", &hasR);
        const std::string_view t = attribute(attributes, count, "t", &hasT);
        return placeCell(hasR, r, hasT, t);
    }

    // A cell's own reference decides both its row and its column. Without one, it takes the column
    // after the previous cell: after "C7", a cell without r lands in column 4 of the current row.
    bool placeCell(bool hasR, std::string_view r, bool found, std::string_view t)
    {
        if (hasR) {
            switch (parseCellReference(r, &cellRow_, &column_)) {
            case CellReference::Valid:
                break;
            case CellReference::Malformed:
                error = QCoreApplication::translate("Workbook", "The cell reference “%1” is not valid.").arg(quoted(r));
                return false;
            case CellReference::OutOfRange:
                error = QCoreApplication::translate("Workbook", "The cell reference “%1” lies beyond the last row (1,048,576) or the last column "
                           "(XFD, 16,384) a sheet can have.")
                            .arg(quoted(r));
                return false;
            }
        } else {
            if (column_ == kMaxColumns) {
                error = QCoreApplication::translate("Workbook", "The cells of row %1 run past column XFD (16,384), the last column a sheet can have.")
                            .arg(row_);
                return false;
            }
            ++column_;
            cellRow_ = row_;
        }
        if (!found || named(t, "n"))
            type_ = Type::Number;
        else if (named(t, "s"))
            type_ = Type::Shared;
        else if (named(t, "inlineStr"))
            type_ = Type::Inline;
        else if (named(t, "b"))
            type_ = Type::Boolean;
        else
            type_ = Type::Text; // "str" formula results, "e" errors, "d" dates as written
        // Both flags must be reset for each cell, or a cell without content would take over the
        // text of the one before.
        hasValue_ = false;
        hasInline_ = false;
        return true;
    }

    bool store(quint64 value)
    {
        if (!cells_->append(cellRow_, column_, value)) {
            error = QCoreApplication::translate("Workbook", "It holds more cells than this program can keep.");
            return false;
        }
        return true;
    }

    bool storeText(std::string_view text)
    {
        if (!strings_->appendXmlString(text)) {
            error = QCoreApplication::translate("Workbook", "It holds more text than this program can keep.");
            return false;
        }
        return store(cell::fromString(textBase_ + strings_->size() - 1));
    }

    // Returning true without calling store() means that the cell is empty. value is the raw text
    // of v; a trimmed copy is used to interpret it, but text is stored with its spaces.
    bool endCell(std::string_view value)
    {
        // An inline cell takes its text from the is element alone; a v element in it is not read.
        if (type_ == Type::Inline)
            return hasInline_ ? storeText(inline_) : true;
        // A formula without a cached result, or a cell that only carries a style, is empty.
        if (!hasValue_)
            return true;
        const std::string_view plain = trimmed(value);
        switch (type_) {
        case Type::Number: {
            if (plain.empty())
                return true;
            double number;
            if (parseNumber(plain, &number))
                return store(cell::fromNumber(number));
            // Not a number after all (some writers put NAN or INF here): keep the text as written.
            return storeText(value);
        }
        case Type::Shared: {
            if (plain.empty())
                return true;
            quint32 index = 0;
            // Ten digits are enough for any quint32 and cannot overflow number. Longer input is
            // marked invalid beforehand, so the value the loop computes for it is not used.
            bool valid = !plain.empty() && plain.size() <= 10;
            quint64 number = 0;
            for (char c : plain) {
                if (c < '0' || c > '9') {
                    valid = false;
                    break;
                }
                number = number * 10 + quint64(c - '0');
            }
            if (!valid) {
                error = QCoreApplication::translate("Workbook", "A cell refers to shared text “%1”, which is not a number.").arg(quoted(plain));
                return false;
            }
            // The texts that this sheet's own cells add lie behind the shared ones in the same
            // pool. Comparing with sharedCount_ and not with the pool's size keeps a reference
            // from reaching them: with 3 shared texts, only 0 to 2 are valid.
            if (number >= sharedCount_) {
                error = QCoreApplication::translate("Workbook", "A cell refers to shared text number %1, but the workbook holds only %2 shared texts.")
                            .arg(number)
                            .arg(sharedCount_);
                return false;
            }
            index = quint32(number);
            return store(cell::fromString(index));
        }
        case Type::Boolean:
            if (named(plain, "1") || named(plain, "true"))
                return store(cell::fromBoolean(true));
            if (named(plain, "0") || named(plain, "false"))
                return store(cell::fromBoolean(false));
            // Anything other than the four accepted spellings is kept as text, so no content is
            // lost.
            return plain.empty() ? true : storeText(value);
        case Type::Text:
            // The untrimmed value is tested, so a result made up only of spaces is stored as text.
            return value.empty() ? true : storeText(value);
        case Type::Inline:
            break;
        }
        return true;
    }

    StringPool *strings_;
    quint32 sharedCount_;
    CellStore *cells_;
    quint32 textBase_ = 0;
    bool chunk_ = false;
    Where stack_[kMaxXmlDepth + 2] = {};
    int depth_ = 0;
    // The current row element's number. cellRow_ is kept apart from it, so a cell's reference does
    // not change where the next row without a number goes.
    quint32 row_ = 0;
    quint32 column_ = 0;
    quint32 cellRow_ = 0;
    Type type_ = Type::Number;
    bool hasValue_ = false;
    bool hasInline_ = false;
    std::string value_;
    std::string inline_;
};

} // namespace

// Reads letters and then digits, with nothing before, between or after them, so "$A$1" is
// malformed. The outputs are written only when the result is Valid.
CellReference parseCellReference(std::string_view text, quint32 *row, quint32 *column)
{
    const char *p = text.data();
    const char *end = p + text.size();
    quint32 number = 0;
    int letters = 0;
    for (; p < end; ++p) {
        unsigned letter = unsigned(static_cast<unsigned char>(*p)) - 'A';
        if (letter >= 26) {
            // Lowercase letters count as well: "ab12" is the same cell as "AB12".
            letter = unsigned(static_cast<unsigned char>(*p)) - 'a';
            if (letter >= 26)
                break;
        }
        // Three letters reach past the last column already, so a fourth is out of range whatever
        // follows; stopping here also keeps number from overflowing.
        if (++letters > 3)
            return CellReference::OutOfRange;
        // Base 26 with digits from 1 to 26 and no zero. "XFD" gives 24, then 24 * 26 + 6 = 630,
        // then 630 * 26 + 4 = 16,384, the last column.
        number = number * 26 + letter + 1;
    }
    // Refuses a row without a column ("12"), a column without a row ("AB") and empty text.
    if (letters == 0 || p == end)
        return CellReference::Malformed;
    quint32 rowNumber = 0;
    for (; p < end; ++p) {
        const unsigned digit = unsigned(static_cast<unsigned char>(*p)) - '0';
        if (digit >= 10)
            return CellReference::Malformed;
        rowNumber = rowNumber * 10 + digit;
        // The check after each digit keeps rowNumber within 32 bits however many digits follow.
        if (rowNumber > kMaxRows)
            return CellReference::OutOfRange;
    }
    if (rowNumber == 0)
        return CellReference::Malformed;
    if (number > kMaxColumns)
        return CellReference::OutOfRange;
    *row = rowNumber;
    *column = number;
    return CellReference::Valid;
}

bool parseSharedStringsXml(ByteSource &source, StringPool *strings, QString *error)
{
    SharedStringsHandler handler(strings);
    return parseXmlExpat(source, handler, error);
}

FastScanResult parseSharedStringsXmlFast(ByteSource &source, StringPool *strings, QString *error)
{
    SharedStringsHandler handler(strings);
    return scanXmlFast(source, handler, error);
}

// usedFastPath may be null. It is set once the fast scan has finished or been given up, and left
// alone when the source cannot be opened or read.
bool parseSharedStrings(const SourceOpener &open, StringPool *strings, QString *error, bool *usedFastPath)
{
    // Remembers the pool's size, so that the texts of an abandoned fast scan can be removed. The
    // block that follows also closes the first source before a second one is opened.
    const quint32 before = strings->size();
    {
        std::unique_ptr<ByteSource> source = open(error);
        if (!source)
            return false;
        switch (parseSharedStringsXmlFast(*source, strings, error)) {
        case FastScanResult::Done:
            if (usedFastPath)
                *usedFastPath = true;
            return true;
        case FastScanResult::SourceFailed:
            // A source that cannot be read is not tried again, since the other parser would need
            // the same bytes.
            return false;
        case FastScanResult::Unsupported:
            break;
        }
    }
    // Without this, the second pass would append the items already scanned once more, and the
    // indexes of all texts would be wrong.
    strings->truncate(before);
    if (usedFastPath)
        *usedFastPath = false;
    std::unique_ptr<ByteSource> source = open(error);
    return source && parseSharedStringsXml(*source, strings, error);
}

bool parseSheetXmlExpat(ByteSource &source, StringPool *strings, quint32 sharedCount, CellStore *cells,
                        QString *error)
{
    SheetHandler handler(strings, sharedCount, cells);
    if (!parseXmlExpat(source, handler, error))
        return false;
    // finish() is called only after the whole sheet has been parsed; a store left by a failed
    // parse is not finished.
    cells->finish();
    return true;
}

FastScanResult parseSheetXmlFast(ByteSource &source, StringPool *strings, quint32 sharedCount, CellStore *cells,
                                 QString *error)
{
    SheetHandler handler(strings, sharedCount, cells);
    const FastScanResult result = scanXmlFast(source, handler, error);
    if (result == FastScanResult::Done)
        cells->finish();
    return result;
}

FastScanResult parseSheetChunkFast(ByteSource &source, StringPool *texts, quint32 sharedCount, CellStore *cells,
                                   QString *error)
{
    SheetHandler handler = SheetHandler::forChunk(texts, sharedCount, cells);
    return scanXmlFast(source, handler, error);
}

// Like parseSharedStrings(), this tries the fast scanner and then Expat. The pool must already
// hold the shared strings, because its size on entry becomes the limit for references to them.
bool parseSheetXml(const SourceOpener &open, StringPool *strings, CellStore *cells, QString *error,
                   bool *usedFastPath)
{
    const quint32 sharedCount = strings->size();
    {
        std::unique_ptr<ByteSource> source = open(error);
        if (!source)
            return false;
        // Each attempt fills a store of its own, which is moved to the caller only on success, so
        // *cells keeps its content when parsing fails.
        CellStore fast;
        switch (parseSheetXmlFast(*source, strings, sharedCount, &fast, error)) {
        case FastScanResult::Done:
            *cells = std::move(fast);
            if (usedFastPath)
                *usedFastPath = true;
            return true;
        case FastScanResult::SourceFailed:
            return false;
        case FastScanResult::Unsupported:
            break;
        }
    }
    // Removes the inline and formula texts added by the abandoned scan; the cells that referred to
    // them went with the local store.
    strings->truncate(sharedCount);
    if (usedFastPath)
        *usedFastPath = false;
    // The fast scan has already consumed part of the first source, so Expat needs a new one that
    // starts at the beginning.
    std::unique_ptr<ByteSource> source = open(error);
    if (!source)
        return false;
    CellStore slow;
    if (!parseSheetXmlExpat(*source, strings, sharedCount, &slow, error))
        return false;
    *cells = std::move(slow);
    return true;
}

} // namespace xlsx::detail
