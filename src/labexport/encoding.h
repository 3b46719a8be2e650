// The text encodings a laboratory export arrives in, and the decoder that turns its bytes into
// text piece by piece.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace labexport {

// Utf8 drops a byte order mark; Utf16 takes the byte order from its mark (little-endian without
// one, as Windows writes it).
enum class Encoding { Utf8, Utf16, Windows1250, Iso8859_2, Windows1252 };

QList<Encoding> allEncodings();
// "UTF-8", "UTF-16", "Windows-1250", "ISO-8859-2", "Windows-1252": the names the dialog shows and
// the batch command takes.
QString encodingName(Encoding encoding);
// Takes the names above in any letter case, and the usual aliases (utf8, cp1250, latin2, ...).
bool encodingFromName(const QString &name, Encoding *encoding);

// Decodes one stream of bytes. A character split between two pieces comes out whole; bytes that
// are not text in the encoding come out as U+FFFD and are counted.
class TextDecoder
{
public:
    explicit TextDecoder(Encoding encoding);

    // Appends the text of the bytes to out. last: no more bytes follow, so a character left
    // incomplete at the end is not valid.
    void decode(const char *data, qsizetype size, QString *out, bool last = false);
    qint64 invalidBytes() const { return m_invalid; }

private:
    void decodeUtf8(const unsigned char *data, qsizetype size, QString *out, bool last);
    void decodeUtf16(const unsigned char *data, qsizetype size, QString *out, bool last);
    void decodeSingleByte(const unsigned char *data, qsizetype size, QString *out);

    Encoding m_encoding;
    QByteArray m_pending;
    bool m_atStart = true;
    bool m_bigEndian = false;
    qint64 m_invalid = 0;
};

// The encoding of a file from its first bytes: a byte order mark decides; else UTF-8 when the
// bytes are valid UTF-8 (plain ASCII too); else the one of the three single-byte encodings whose
// letters read most like Central or Western European text, Windows-1250 on a tie.
// complete: head is the whole file (else a character cut at its end is not held against UTF-8).
Encoding detectEncoding(const QByteArray &head, bool complete, bool *hasByteOrderMark = nullptr);

} // namespace labexport
