/*
 * Turns the unit and value texts of an export into enums and doubles. parseValue() collects the
 * number by hand into an ASCII buffer, converts it, and hands whatever follows the number to
 * parseUnit(); parseUnit() and unitFromName() match on the reduced form that unitKey() builds. The
 * functions share no state, and bad input is reported through the return value: *value is written
 * only when that is Valid.
 */
#include "values.h"

#include <charconv>
#include <cmath>
#include <string>

namespace labexport {

namespace {

// Blanks and brackets are dropped anywhere in the text, not only at its ends: "mmol/mol (Hb)" and
// "MMOL/MOL Hb" both become "mmol/molhb". Literals compared with a key must therefore be lower
// case and without blanks.
QString unitKey(QStringView text)
{
    QString key;
    key.reserve(text.size());
    for (QChar c : text) {
        if (c.isSpace() || c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('[')
            || c == QLatin1Char(']'))
            continue;
        key.append(c.toLower());
    }
    return key;
}

bool isCensorMark(QChar c)
{
    return c == QLatin1Char('<') || c == QLatin1Char('>') || c.unicode() == 0x2264 || c.unicode() == 0x2265;
}

} // namespace

// Leaves *unit untouched when it returns false, and never gives Unit::PerLine.
bool unitFromName(const QString &name, Unit *unit)
{
    const QString key = unitKey(name);
    if (key == QLatin1String("mmol") || key == QLatin1String("mmol/mol") || key == QLatin1String("ifcc")) {
        *unit = Unit::MmolPerMol;
        return true;
    }
    if (key == QLatin1String("percent") || key == QLatin1String("%") || key == QLatin1String("ngsp")) {
        *unit = Unit::Percent;
        return true;
    }
    return false;
}

ReadUnit parseUnit(QStringView text)
{
    // Most exports write one unit on every line, as it stands here.
    if (text == QLatin1String("mmol/mol"))
        return ReadUnit::MmolPerMol;
    if (text == QLatin1String("%"))
        return ReadUnit::Percent;
    const QString key = unitKey(text);
    // A text of nothing but blanks and brackets, such as "[ ]", counts as no unit too.
    if (key.isEmpty())
        return ReadUnit::None;
    if (key.startsWith(QLatin1String("mmol/mol"))) {
        // 8 is the length of "mmol/mol": "mmol/mol Hb" leaves "hb" and is accepted, while an
        // unlisted ending makes the whole unit Unknown instead of being ignored.
        const QStringView rest = QStringView(key).mid(8);
        if (rest.isEmpty() || rest == QLatin1String("hb") || rest == QLatin1String("ifcc"))
            return ReadUnit::MmolPerMol;
        return ReadUnit::Unknown;
    }
    if (key == QLatin1String("ifcc"))
        return ReadUnit::MmolPerMol;
    if (key.startsWith(QLatin1Char('%'))) {
        const QStringView rest = QStringView(key).mid(1);
        if (rest.isEmpty() || rest == QLatin1String("hb") || rest == QLatin1String("ngsp")
            || rest == QLatin1String("dcct") || rest == QLatin1String("hba1c"))
            return ReadUnit::Percent;
        return ReadUnit::Unknown;
    }
    if (key == QLatin1String("percent") || key == QLatin1String("procent") || key == QLatin1String("procenta")
        || key == QLatin1String("ngsp") || key == QLatin1String("dcct"))
        return ReadUnit::Percent;
    return ReadUnit::Unknown;
}

ValueStatus parseValue(QStringView text, QChar decimal, double *value, ReadUnit *unit)
{
    *unit = ReadUnit::None;
    text = text.trimmed();
    if (text.isEmpty())
        return ValueStatus::Empty;
    if (isCensorMark(text.front()))
        return ValueStatus::Censored;

    // [sign] digits [decimal digits]: digits collected for from_chars, which rounds correctly.
    char buffer[64];
    int length = 0;
    qsizetype pos = 0;
    // from_chars accepts '-' but neither U+2212 nor a leading '+', so the typographic minus is
    // stored as '-' and a plus is skipped.
    if (text[pos] == QLatin1Char('-') || text[pos].unicode() == 0x2212) {
        buffer[length++] = '-';
        ++pos;
    } else if (text[pos] == QLatin1Char('+')) {
        ++pos;
    }
    int digits = 0;
    bool point = false;
    for (; pos < text.size(); ++pos) {
        const char16_t c = text[pos].unicode();
        if (c >= '0' && c <= '9') {
            // At most 63 characters are collected; a longer number is refused, not cut short.
            if (length >= int(sizeof buffer) - 1)
                return ValueStatus::NotANumber;
            buffer[length++] = char(c);
            ++digits;
        } else if (c == decimal.unicode() && !point) {
            if (length >= int(sizeof buffer) - 1)
                return ValueStatus::NotANumber;
            buffer[length++] = '.';
            point = true;
        } else {
            // A second separator ends the number as well: with a decimal point, "1.2.3" stops
            // after 1.2, and the rest ".3" makes it NotANumber below.
            break;
        }
    }
    if (digits == 0)
        return ValueStatus::NotANumber;
    double number = 0;
    const auto result = std::from_chars(buffer, buffer + length, number, std::chars_format::fixed);
    if (result.ec != std::errc() || result.ptr != buffer + length || !std::isfinite(number))
        return ValueStatus::NotANumber;
    const QStringView rest = text.mid(pos).trimmed();
    if (!rest.isEmpty()) {
        *unit = parseUnit(rest);
        // A decimal separator of the other kind leaves a rest that is no unit: "53.5" read with
        // a decimal comma.
        if (*unit == ReadUnit::Unknown) {
            const QChar first = rest.front();
            if (first.isDigit() || first == QLatin1Char('.') || first == QLatin1Char(','))
                return ValueStatus::NotANumber;
            return ValueStatus::UnknownUnit;
        }
    }
    *value = number;
    return ValueStatus::Valid;
}

} // namespace labexport
