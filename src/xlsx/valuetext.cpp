#include "valuetext.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace xlsx {

QString cellText(const QVariant &cell)
{
    if (cell.userType() == QMetaType::Double)
        return shortestText(cell.toDouble());
    return cell.toString();
}

QString shortestText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    if (value == 0)
        return QStringLiteral("0");

    // The shortest digits that read back to value, as d.ddde±XX.
    char scientific[40];
    const auto result = std::to_chars(scientific, scientific + sizeof scientific, std::fabs(value),
                                      std::chars_format::scientific);
    const std::string text(scientific, result.ptr);
    const std::size_t e = text.find('e');
    std::string digits = text.substr(0, e);
    if (digits.size() > 1)
        digits.erase(1, 1);
    const int exponent = std::atoi(text.c_str() + e + 1);
    const int count = int(digits.size());
    // Where the decimal point falls among the digits.
    const int point = exponent + 1;

    // Decimal while that takes at most five zeros after the digits or three after the point.
    const bool exponentForm = point > count + 5 || point < -3;
    std::string out = value < 0 ? "-" : "";
    if (exponentForm) {
        out += text;
    } else if (point <= 0) {
        out += "0." + std::string(std::size_t(-point), '0') + digits;
    } else if (point < count) {
        out += digits.substr(0, std::size_t(point)) + '.' + digits.substr(std::size_t(point));
    } else {
        out += digits + std::string(std::size_t(point - count), '0');
    }
    return QString::fromLatin1(out.data(), int(out.size()));
}

} // namespace xlsx
