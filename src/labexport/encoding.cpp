#include "encoding.h"

#include <array>

namespace labexport {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// The upper halves of the three code pages; 0xFFFD marks a byte the code page leaves undefined.
constexpr std::array<char16_t, 128> kWindows1250 = {
    0x20AC, 0xFFFD, 0x201A, 0xFFFD, 0x201E, 0x2026, 0x2020, 0x2021,
    0xFFFD, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

constexpr std::array<char16_t, 128> kIso8859_2 = {
    0x0080, 0x0081, 0x0082, 0x0083, 0x0084, 0x0085, 0x0086, 0x0087,
    0x0088, 0x0089, 0x008A, 0x008B, 0x008C, 0x008D, 0x008E, 0x008F,
    0x0090, 0x0091, 0x0092, 0x0093, 0x0094, 0x0095, 0x0096, 0x0097,
    0x0098, 0x0099, 0x009A, 0x009B, 0x009C, 0x009D, 0x009E, 0x009F,
    0x00A0, 0x0104, 0x02D8, 0x0141, 0x00A4, 0x013D, 0x015A, 0x00A7,
    0x00A8, 0x0160, 0x015E, 0x0164, 0x0179, 0x00AD, 0x017D, 0x017B,
    0x00B0, 0x0105, 0x02DB, 0x0142, 0x00B4, 0x013E, 0x015B, 0x02C7,
    0x00B8, 0x0161, 0x015F, 0x0165, 0x017A, 0x02DD, 0x017E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

constexpr std::array<char16_t, 128> kWindows1252 = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

const std::array<char16_t, 128> &codePage(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Iso8859_2:
        return kIso8859_2;
    case Encoding::Windows1252:
        return kWindows1252;
    default:
        return kWindows1250;
    }
}

// The length of the UTF-8 sequence that a lead byte starts and the range its second byte must lie
// in (the first continuation carries the checks against overlong forms, surrogates and code
// points past U+10FFFF); 0 for a byte that starts none.
struct Lead
{
    int length;
    unsigned char low;
    unsigned char high;
};

Lead utf8Lead(unsigned char byte)
{
    if (byte >= 0xC2 && byte <= 0xDF)
        return {2, 0x80, 0xBF};
    if (byte == 0xE0)
        return {3, 0xA0, 0xBF};
    if (byte == 0xED)
        return {3, 0x80, 0x9F};
    if (byte >= 0xE1 && byte <= 0xEF)
        return {3, 0x80, 0xBF};
    if (byte == 0xF0)
        return {4, 0x90, 0xBF};
    if (byte >= 0xF1 && byte <= 0xF3)
        return {4, 0x80, 0xBF};
    if (byte == 0xF4)
        return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

bool isContinuation(unsigned char byte) { return byte >= 0x80 && byte <= 0xBF; }

// Letters that Czech, Slovak and their neighbours use most, and those of Western European
// languages: a byte that one code page reads as such a letter and another as something rarer
// tells the two apart.
const QString &centralLetters()
{
    static const QString letters = QString::fromUtf8("áčďéěíňóřšťúůýžÁČĎÉĚÍŇÓŘŠŤÚŮÝŽäľĺôŕÄĽĹÔŔąęłńśźżĄĘŁŃŚŹŻőűŐŰ");
    return letters;
}

const QString &westernLetters()
{
    static const QString letters = QString::fromUtf8("àâäçèéêëîïôöùûüÿñßøåæœáíóúÀÂÄÇÈÉÊËÎÏÔÖÙÛÜŸÑØÅÆŒÁÍÓÚ");
    return letters;
}

int singleByteScore(const QByteArray &head, Encoding encoding)
{
    const std::array<char16_t, 128> &table = codePage(encoding);
    const QString &expected = encoding == Encoding::Windows1252 ? westernLetters() : centralLetters();
    int score = 0;
    for (char c : head) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            continue;
        const QChar decoded(table[byte - 0x80]);
        if (decoded.unicode() == kReplacement || (decoded.unicode() >= 0x80 && decoded.unicode() <= 0x9F))
            score -= 5;
        else if (expected.contains(decoded))
            score += 2;
        else if (decoded.isLetter())
            score += 1;
    }
    return score;
}

} // namespace

QList<Encoding> allEncodings()
{
    return {Encoding::Utf8, Encoding::Utf16, Encoding::Windows1250, Encoding::Iso8859_2, Encoding::Windows1252};
}

QString encodingName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return QStringLiteral("UTF-8");
    case Encoding::Utf16:
        return QStringLiteral("UTF-16");
    case Encoding::Windows1250:
        return QStringLiteral("Windows-1250");
    case Encoding::Iso8859_2:
        return QStringLiteral("ISO-8859-2");
    case Encoding::Windows1252:
        return QStringLiteral("Windows-1252");
    }
    return QString();
}

bool encodingFromName(const QString &name, Encoding *encoding)
{
    QString key = name.trimmed().toLower();
    key.remove(QLatin1Char('-'));
    key.remove(QLatin1Char('_'));
    key.remove(QLatin1Char(' '));
    static const std::pair<const char *, Encoding> kNames[] = {
        {"utf8", Encoding::Utf8},          {"utf16", Encoding::Utf16},         {"utf16le", Encoding::Utf16},
        {"windows1250", Encoding::Windows1250}, {"cp1250", Encoding::Windows1250}, {"win1250", Encoding::Windows1250},
        {"iso88592", Encoding::Iso8859_2}, {"latin2", Encoding::Iso8859_2},    {"windows1252", Encoding::Windows1252},
        {"cp1252", Encoding::Windows1252}, {"win1252", Encoding::Windows1252},
        // Latin-1 texts read the same in Windows-1252, which fills the range Latin-1 leaves to
        // control characters.
        {"iso88591", Encoding::Windows1252}, {"latin1", Encoding::Windows1252},
    };
    for (const auto &entry : kNames) {
        if (key == QLatin1String(entry.first)) {
            *encoding = entry.second;
            return true;
        }
    }
    return false;
}

TextDecoder::TextDecoder(Encoding encoding) : m_encoding(encoding) {}

void TextDecoder::decode(const char *data, qsizetype size, QString *out, bool last)
{
    QByteArray joined;
    if (!m_pending.isEmpty()) {
        joined = m_pending;
        joined.append(data, int(size));
        m_pending.clear();
        data = joined.constData();
        size = joined.size();
    }
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    switch (m_encoding) {
    case Encoding::Utf8:
        if (m_atStart) {
            if (size < 3 && !last && QByteArrayLiteral("\xEF\xBB\xBF").startsWith(QByteArray(data, int(size)))) {
                m_pending = QByteArray(data, int(size));
                return;
            }
            m_atStart = false;
            if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
                bytes += 3;
                size -= 3;
            }
        }
        decodeUtf8(bytes, size, out, last);
        break;
    case Encoding::Utf16:
        if (m_atStart) {
            if (size < 2 && !last) {
                m_pending = QByteArray(data, int(size));
                return;
            }
            m_atStart = false;
            if (size >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
                m_bigEndian = true;
                bytes += 2;
                size -= 2;
            } else if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
                bytes += 2;
                size -= 2;
            }
        }
        decodeUtf16(bytes, size, out, last);
        break;
    default:
        decodeSingleByte(bytes, size, out);
        break;
    }
}

void TextDecoder::decodeUtf8(const unsigned char *data, qsizetype size, QString *out, bool last)
{
    const qsizetype start = out->size();
    out->resize(start + size);
    char16_t *target = reinterpret_cast<char16_t *>(out->data()) + start;
    char16_t *const first = target;
    qsizetype i = 0;
    while (i < size) {
        const unsigned char byte = data[i];
        if (byte < 0x80) {
            *target++ = byte;
            ++i;
            continue;
        }
        const Lead lead = utf8Lead(byte);
        if (lead.length == 0) {
            *target++ = kReplacement;
            ++m_invalid;
            ++i;
            continue;
        }
        // How much of the sequence is valid; the first continuation has the narrower range.
        int valid = 1;
        while (valid < lead.length && i + valid < size) {
            const unsigned char next = data[i + valid];
            const bool ok = valid == 1 ? (next >= lead.low && next <= lead.high) : isContinuation(next);
            if (!ok)
                break;
            ++valid;
        }
        if (valid < lead.length && i + valid == size && !last) {
            m_pending = QByteArray(reinterpret_cast<const char *>(data + i), int(size - i));
            break;
        }
        if (valid < lead.length) {
            *target++ = kReplacement;
            ++m_invalid;
            i += valid;
            continue;
        }
        char32_t code = byte & (0x7F >> lead.length);
        for (int k = 1; k < lead.length; ++k)
            code = (code << 6) | (data[i + k] & 0x3F);
        if (code >= 0x10000) {
            code -= 0x10000;
            *target++ = char16_t(0xD800 + (code >> 10));
            *target++ = char16_t(0xDC00 + (code & 0x3FF));
        } else {
            *target++ = char16_t(code);
        }
        i += lead.length;
    }
    out->resize(start + (target - first));
}

void TextDecoder::decodeUtf16(const unsigned char *data, qsizetype size, QString *out, bool last)
{
    const qsizetype units = size / 2;
    const qsizetype start = out->size();
    out->resize(start + units);
    char16_t *target = reinterpret_cast<char16_t *>(out->data()) + start;
    for (qsizetype i = 0; i < units; ++i) {
        const unsigned char a = data[2 * i];
        const unsigned char b = data[2 * i + 1];
        target[i] = m_bigEndian ? char16_t((a << 8) | b) : char16_t((b << 8) | a);
    }
    if (size % 2) {
        if (last) {
            out->append(QChar(kReplacement));
            ++m_invalid;
        } else {
            m_pending = QByteArray(reinterpret_cast<const char *>(data + size - 1), 1);
        }
    }
}

void TextDecoder::decodeSingleByte(const unsigned char *data, qsizetype size, QString *out)
{
    const std::array<char16_t, 128> &table = codePage(m_encoding);
    const qsizetype start = out->size();
    out->resize(start + size);
    char16_t *target = reinterpret_cast<char16_t *>(out->data()) + start;
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char byte = data[i];
        if (byte < 0x80) {
            target[i] = byte;
        } else {
            target[i] = table[byte - 0x80];
            if (target[i] == kReplacement)
                ++m_invalid;
        }
    }
}

Encoding detectEncoding(const QByteArray &head, bool complete, bool *hasByteOrderMark)
{
    if (hasByteOrderMark)
        *hasByteOrderMark = true;
    if (head.startsWith("\xEF\xBB\xBF"))
        return Encoding::Utf8;
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF"))
        return Encoding::Utf16;
    if (hasByteOrderMark)
        *hasByteOrderMark = false;

    // Text of Latin letters in UTF-16 without a mark has a zero in every other byte.
    const int probe = int(std::min<qsizetype>(head.size(), 4096)) & ~1;
    int oddZeros = 0;
    for (int i = 1; i < probe; i += 2)
        oddZeros += head.at(i) == 0;
    if (probe >= 8 && oddZeros * 10 > (probe / 2) * 6)
        return Encoding::Utf16;

    TextDecoder utf8(Encoding::Utf8);
    QString scratch;
    utf8.decode(head.constData(), head.size(), &scratch, complete);
    if (utf8.invalidBytes() == 0)
        return Encoding::Utf8;

    const int central = singleByteScore(head, Encoding::Windows1250);
    const int latin2 = singleByteScore(head, Encoding::Iso8859_2);
    const int western = singleByteScore(head, Encoding::Windows1252);
    if (latin2 > central && latin2 >= western)
        return Encoding::Iso8859_2;
    if (western > central)
        return Encoding::Windows1252;
    return Encoding::Windows1250;
}

} // namespace labexport
