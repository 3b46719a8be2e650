// Numbers in sheet cells: the text of a <v> against std::from_chars, the reference for what a
// number cell holds. A text that from_chars reads whole as a finite double (after the blanks
// around it and a leading '+' are dropped) must give exactly that double, by both sheet paths;
// any other text must stay text. The input's bytes are mapped onto the characters numbers are
// made of (those characters stand for themselves), so that every input is a candidate.

#include "fuzzsupport.h"

#include "sheetparser.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

using namespace xlsx::detail;

namespace {

constexpr char kAlphabet[] = "0123456789012345678901234567890123456789..--++eE \t\nxXpPinfaINFA_,";

std::string numberText(const uint8_t *data, size_t size)
{
    std::string text;
    for (size_t i = 0; i < size && i < 400; ++i) {
        const char c = char(data[i]);
        const bool natural = c != '\0' && std::strchr(kAlphabet, c) != nullptr;
        text.push_back(natural ? c : kAlphabet[data[i] % (sizeof kAlphabet - 1)]);
    }
    return text;
}

// What the cell must hold: a number and its value, or text.
bool expectedNumber(std::string text, double *value)
{
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && space(text.front()))
        text.erase(0, 1);
    while (!text.empty() && space(text.back()))
        text.pop_back();
    if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+')
        text.erase(0, 1);
    if (text.empty())
        return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), *value, std::chars_format::general);
    return result.ec == std::errc() && result.ptr == text.data() + text.size() && std::isfinite(*value);
}

void checkPath(const std::string &xml, const std::string &text, bool fast)
{
    StringPool strings;
    CellStore cells;
    QString error;
    MemorySource source(xml.data(), xml.size());
    if (fast) {
        const FastScanResult result = parseSheetXmlFast(source, &strings, 0, &cells, &error);
        if (result != FastScanResult::Done)
            return;
    } else {
        fuzz::check(parseSheetXmlExpat(source, &strings, 0, &cells, &error), "a plain number cell is refused", error);
    }
    double expected = 0;
    const bool number = expectedNumber(text, &expected);
    bool blank = true;
    for (char c : text)
        blank = blank && (c == ' ' || c == '\t' || c == '\n');
    const quint64 *value = cells.find(2, 2);
    const QString shown = QString::fromStdString(text);
    if (blank) {
        fuzz::check(!value, "a blank value made a cell", shown);
        return;
    }
    fuzz::check(value, "a value made no cell", shown);
    if (number) {
        fuzz::check(cell::isNumber(*value), "a number was read as text", shown);
        const double got = cell::number(*value);
        fuzz::check(std::memcmp(&got, &expected, sizeof got) == 0, "a number was read as another double",
                    shown + QStringLiteral(" -> %1, expected %2").arg(got, 0, 'g', 17).arg(expected, 0, 'g', 17));
    } else {
        fuzz::check(cell::isString(*value), "a text that is no number was read as a number", shown);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text = numberText(data, size);
    const std::string xml = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                            "<row r=\"2\"><c r=\"B2\"><v>" + text + "</v></c></row></sheetData></worksheet>";
    checkPath(xml, text, true);
    checkPath(xml, text, false);
    return 0;
}
