// The text layer of laboratory exports: decoding in every encoding offered, in pieces of any size,
// and splitting lines into fields with quotes, line breaks in fields and the line-length bound.
#include "encoding.h"
#include "textreader.h"

#include <QBuffer>
#include <QtTest>

using namespace labexport;

// Checks the text layer in three stages: bytes to characters, a guess of the encoding from the
// first bytes, and characters to records. Each test function runs once per row of the function
// with the same name plus _data, fetching its columns by name. The decoder and the reader are
// given the same input in pieces of several sizes, so state carried from one piece to the next is
// tested as well as the result. Records and faults are flattened to short strings, so one list
// comparison covers the order, line numbers, fields and faults of a whole input.
Q_DECLARE_METATYPE(labexport::Encoding)

namespace {

// One record as the test writes it: "line|field|field|...", or "line!status" for a fault.
QString describe(RecordStatus status, const TextRecord &record)
{
    switch (status) {
    case RecordStatus::Record: {
        QStringList parts{QString::number(record.line)};
        for (QStringView field : record.fields)
            parts.append(field.toString());
        return parts.join(QLatin1Char('|'));
    }
    case RecordStatus::TooLong:
        return QStringLiteral("%1!too long").arg(record.line);
    case RecordStatus::UnclosedQuote:
        return QStringLiteral("%1!unclosed:%2").arg(record.line).arg(record.text.toString());
    default:
        return QStringLiteral("?");
    }
}

// Runs one reader over the bytes until it reports the end or a read error, and returns every
// record and fault in order. A read error ends the list silently, so it shows up as missing
// entries.
QStringList readAll(const QByteArray &bytes, Encoding encoding, QChar separator, qsizetype maxLength, qint64 chunk)
{
    // QBuffer works on the byte array it is pointed to and takes no const one, hence the local
    // copy. It is declared before the buffer so that it outlives it.
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    TextReader reader(&buffer, encoding, separator, maxLength, chunk);
    QStringList records;
    TextRecord record;
    for (;;) {
        const RecordStatus status = reader.next(&record);
        if (status == RecordStatus::End || status == RecordStatus::ReadError)
            break;
        // The same record object is passed to every next() call, so its content is turned into a
        // string before the following one.
        records.append(describe(status, record));
        // Stops after 1001 entries, so a reader that never reaches its end gives a failed
        // comparison instead of a test that hangs.
        if (records.size() > 1000)
            break;
    }
    return records;
}

} // namespace

class TestExportText : public QObject
{
    Q_OBJECT

private slots:
    void decodes_data();
    void decodes();
    void detectsEncoding_data();
    void detectsEncoding();
    void splitsLines_data();
    void splitsLines();
    void boundsLongLines_data();
    void boundsLongLines();
};

void TestExportText::decodes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Encoding>("encoding");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("invalid");

    const QString czech = QString::fromUtf8("Příliš žluťoučký kůň úpěl ďábelské ódy");
    QTest::newRow("utf-8 without a mark") << czech.toUtf8() << Encoding::Utf8 << czech << qint64(0);
    QTest::newRow("utf-8 mark dropped") << QByteArray("\xEF\xBB\xBF") + czech.toUtf8() << Encoding::Utf8 << czech
                                        << qint64(0);
    // This character takes four bytes in UTF-8 and two UTF-16 units in a QString, so the
    // byte-by-byte run has to hold three bytes before it can write the pair.
    QTest::newRow("utf-8 beyond the basic plane") << QByteArray("a\xF0\x9F\x98\x80z") << Encoding::Utf8
                                                  << QString::fromUtf8("a\xF0\x9F\x98\x80z") << qint64(0);
    // A continuation byte with no lead byte before it becomes one U+FFFD and counts as one invalid
    // byte; the letters around it survive.
    QTest::newRow("utf-8 stray continuation") << QByteArray("a\x80z") << Encoding::Utf8
                                              << QString::fromUtf8("a\xEF\xBF\xBDz") << qint64(1);
    // C0 can never start a valid sequence and AF then stands alone, so each byte gets its own
    // replacement: two characters, count 2.
    QTest::newRow("utf-8 overlong slash") << QByteArray("a\xC0\xAFz") << Encoding::Utf8
                                          << QString::fromUtf8("a\xEF\xBF\xBD\xEF\xBF\xBDz") << qint64(2);
    // ED A0 80 would encode the surrogate U+D800, which UTF-8 forbids. The three bytes are
    // replaced one by one, not as a single unit.
    QTest::newRow("utf-8 surrogate refused") << QByteArray("\xED\xA0\x80") << Encoding::Utf8
                                             << QString::fromUtf8("\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD") << qint64(3);
    // C5 starts a two-byte character, so it is invalid only once the decoder is told that no more
    // input follows.
    QTest::newRow("utf-8 cut at the end") << QByteArray("ab\xC5") << Encoding::Utf8
                                          << QString::fromUtf8("ab\xEF\xBF\xBD") << qint64(1);
    // ED is a valid lead byte, but the "l" after it is no continuation. Only ED is replaced and
    // the "l" must still be read as text.
    QTest::newRow("utf-8 Windows-1250 bytes") << QByteArray("P\xF8\xEDli\x9A") << Encoding::Utf8
                                              << QString::fromUtf8("P\xEF\xBF\xBD\xEF\xBF\xBDli\xEF\xBF\xBD") << qint64(3);

    QByteArray utf16le("\xFF\xFE");
    QByteArray utf16be("\xFE\xFF");
    // Each unit is written low byte first for one array and high byte first for the other: ř,
    // U+0159, becomes 59 01 and 01 59.
    for (QChar c : czech) {
        utf16le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        utf16be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    }
    QTest::newRow("utf-16 little-endian") << utf16le << Encoding::Utf16 << czech << qint64(0);
    QTest::newRow("utf-16 big-endian") << utf16be << Encoding::Utf16 << czech << qint64(0);
    QTest::newRow("utf-16 without a mark is little-endian") << utf16le.mid(2) << Encoding::Utf16 << czech << qint64(0);
    // The length is explicit because the text contains a zero byte. The literal is split after FE
    // because the "a" would otherwise be read as another hex digit. The last byte, "b", is half a
    // unit and gives one replacement.
    QTest::newRow("utf-16 odd byte at the end") << QByteArray("\xFF\xFE" "a\0b", 5) << Encoding::Utf16
                                                << QString::fromUtf8("a\xEF\xBF\xBD") << qint64(1);

    QTest::newRow("windows-1250") << QByteArray("P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2") << Encoding::Windows1250
                                  << QString::fromUtf8("Příliš žluťoučký kůň") << qint64(0);
    QTest::newRow("windows-1250 undefined byte") << QByteArray("a\x98z") << Encoding::Windows1250
                                                 << QString::fromUtf8("a\xEF\xBF\xBDz") << qint64(1);
    // Same text as the windows-1250 row, but š, ž and ť are B9, BE and BB here instead of 9A, 9E
    // and 9D. The other accented letters have the same bytes in both encodings.
    QTest::newRow("iso-8859-2") << QByteArray("P\xF8\xEDli\xB9 \xBElu\xBBou\xE8k\xFD k\xF9\xF2") << Encoding::Iso8859_2
                                << QString::fromUtf8("Příliš žluťoučký kůň") << qint64(0);
    // The "e" after E9 is written as \x65 since a plain e would extend the hex escape. Byte 80 is
    // the euro sign in this encoding.
    QTest::newRow("windows-1252") << QByteArray("Cr\xE8me br\xFBl\xE9\x65 \x80") << Encoding::Windows1252
                                  << QString::fromUtf8("Crème brûlée €") << qint64(0);
}

// Whole, and fed one byte at a time: characters split between pieces come out the same.
void TestExportText::decodes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Encoding, encoding);
    QFETCH(QString, text);
    QFETCH(qint64, invalid);

    TextDecoder whole(encoding);
    QString wholeText;
    // The last argument marks the end of the input, so an unfinished character is settled within
    // this call.
    whole.decode(bytes.constData(), bytes.size(), &wholeText, true);
    QCOMPARE(wholeText, text);
    QCOMPARE(whole.invalidBytes(), invalid);

    TextDecoder pieces(encoding);
    QString piecesText;
    for (int i = 0; i < bytes.size(); ++i)
        pieces.decode(bytes.constData() + i, 1, &piecesText, false);
    // An empty final call flushes what the single-byte calls held back. For "ab" followed by C5,
    // the replacement character and the count of 1 can only come from here.
    pieces.decode(nullptr, 0, &piecesText, true);
    QCOMPARE(piecesText, text);
    QCOMPARE(pieces.invalidBytes(), invalid);
}

void TestExportText::detectsEncoding_data()
{
    QTest::addColumn<QByteArray>("head");
    // Tells the detector whether the head is the entire input or was cut off somewhere, possibly
    // inside a character.
    QTest::addColumn<bool>("complete");
    QTest::addColumn<Encoding>("expected");

    QTest::newRow("ascii") << QByteArray("id;date;value\nP1;1.2.2026;53\n") << true << Encoding::Utf8;
    QTest::newRow("utf-8 czech") << QString::fromUtf8("Pacient;Datum odběru\nŘehoř;1.2.2026\n").toUtf8() << true
                                 << Encoding::Utf8;
    // C4 is the first byte of a two-byte letter. As the head is marked incomplete, the missing
    // second byte must not count against UTF-8.
    QTest::newRow("utf-8 cut inside a letter") << QByteArray("Pacient;Datum odb\xC4") << false << Encoding::Utf8;
    QTest::newRow("utf-8 mark") << QByteArray("\xEF\xBB\xBFid;value\n") << true << Encoding::Utf8;
    QTest::newRow("utf-16 mark") << QByteArray("\xFF\xFEi\0d\0", 6) << true << Encoding::Utf16;
    // Eleven characters, 22 bytes, recognisable only by the zero high bytes. \0001 is a zero byte
    // followed by the digit 1, because an octal escape takes at most three digits.
    QTest::newRow("utf-16 without a mark") << QByteArray("i\0d\0;\0v\0a\0l\0u\0e\0\n\0P\0001\0", 22) << true
                                           << Encoding::Utf16;
    // 8A and 8E are Š and Ž in Windows-1250 but control codes in ISO 8859-2, which separates the
    // two.
    QTest::newRow("windows-1250 czech")
        << QByteArray("Pacient;Datum odb\xECru;V\xFDsledek\n\x8Atefan \xC8\x65rn\xFD;1.2.2026;53\n\x8Eofie \xD8\xEDha;2.2.2026;48\n")
        << true << Encoding::Windows1250;
    // A9, AE, B9, BB and BE are Š, Ž, š, ť and ž here; in Windows-1250 they would be ©, ®, ą, »
    // and ľ.
    QTest::newRow("iso-8859-2 czech") << QByteArray("Pacient;Datum\n\xA9tefan \xB9\xBB\xBE;1.2.2026\n\xAEofie;2.2.2026\n")
                                      << true << Encoding::Iso8859_2;
    // E9, E7 and F4 are the same letters in Windows-1250, so only E8 (è or č) and C0 (À or Ŕ) tell
    // the two apart.
    QTest::newRow("windows-1252 french") << QByteArray("Patient;R\xE9sultat\nFran\xE7ois Cr\xE8me;53\nJ\xE9r\xF4me \xC0 la;48\n")
                                         << true << Encoding::Windows1252;
}

void TestExportText::detectsEncoding()
{
    QFETCH(QByteArray, head);
    QFETCH(bool, complete);
    QFETCH(Encoding, expected);
    QCOMPARE(detectEncoding(head, complete), expected);
}

void TestExportText::splitsLines_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("records");

    QTest::newRow("semicolons, LF") << QByteArray("a;b;c\n1;2;3\n") << ";" << QStringList{"1|a|b|c", "2|1|2|3"};
    QTest::newRow("CR LF and no final line end") << QByteArray("a;b\r\n1;2") << ";" << QStringList{"1|a|b", "2|1|2"};
    QTest::newRow("old Mac CR") << QByteArray("a;b\r1;2\r") << ";" << QStringList{"1|a|b", "2|1|2"};
    QTest::newRow("tabs") << QByteArray("a\tb c\t\n") << "\t" << QStringList{"1|a|b c|"};
    // Two separators make three fields, all empty, hence three bars after the line number.
    QTest::newRow("empty fields") << QByteArray(";;\n") << ";" << QStringList{"1|||"};
    QTest::newRow("blank line is one empty field") << QByteArray("a\n\nb\n") << ";" << QStringList{"1|a", "2|", "3|b"};
    QTest::newRow("quoted separator") << QByteArray("\"P;1\";53\n") << ";" << QStringList{"1|P;1|53"};
    QTest::newRow("doubled quotes") << QByteArray("\"say \"\"hi\"\"\";x\n") << ";" << QStringList{"1|say \"hi\"|x"};
    QTest::newRow("empty quoted field") << QByteArray("\"\";x\n") << ";" << QStringList{"1||x"};
    QTest::newRow("line break in a quoted field keeps the line count")
        << QByteArray("\"two\nlines\";1\nnext;2\n") << ";" << QStringList{"1|two\nlines|1", "3|next|2"};
    QTest::newRow("text after the closing quote is kept") << QByteArray("\"ab\"c;d\n") << ";" << QStringList{"1|abc|d"};
    // A quote opens a quoted field only at the field's start; later in the field it is an ordinary
    // character.
    QTest::newRow("quote inside a field is text") << QByteArray("ab\"c;d\n") << ";" << QStringList{"1|ab\"c|d"};
    QTest::newRow("comma separator with decimal points") << QByteArray("P1,2026-01-02,53.5\n") << ","
                                                         << QStringList{"1|P1|2026-01-02|53.5"};
    QTest::newRow("unclosed quote skips one line")
        << QByteArray("a;1\n\"b;2\nc;3\n") << ";" << QStringList{"1|a|1", "2!unclosed:\"b;2", "3|c|3"};
    QTest::newRow("unclosed quote on the last line") << QByteArray("a;1\n\"b;2") << ";"
                                                     << QStringList{"1|a|1", "2!unclosed:\"b;2"};
}

// Read in pieces of 1, 3 and 4096 bytes: the records do not depend on where a piece ends.
void TestExportText::splitsLines()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, separator);
    QFETCH(QStringList, records);
    for (qint64 chunk : {qint64(1), qint64(3), qint64(4096)})
        QCOMPARE(readAll(input, Encoding::Utf8, separator.at(0), kMaxLineLength, chunk), records);
}

void TestExportText::boundsLongLines_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("records");

    // The limit is 32 characters in these rows. The 100 x's are reported once, without their text,
    // and reading resumes after their line end.
    QTest::newRow("long line skipped to its end")
        << QByteArray("a;1\n") + QByteArray(100, 'x') + QByteArray("\nb;2\n") << QStringList{"1|a|1", "2!too long", "3|b|2"};
    QTest::newRow("long last line") << QByteArray("a;1\n") + QByteArray(100, 'x') << QStringList{"1|a|1", "2!too long"};
    QTest::newRow("quote open past the limit")
        << QByteArray("\"") + QByteArray(20, 'x') + QByteArray("\n") + QByteArray(40, 'y') + QByteArray("\nc;3\n")
        << QStringList{QStringLiteral("1!unclosed:\"") + QString(20, QLatin1Char('x')), "2!too long", "3|c|3"};
    // Exactly 32 characters are accepted, so the limit is inclusive and the line end does not
    // count towards it.
    QTest::newRow("line at the limit is read") << QByteArray(32, 'z') + QByteArray("\n") << QStringList{"1|" + QString(32, 'z')};
}

void TestExportText::boundsLongLines()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, records);
    // Pieces of 7 bytes do not divide 32 evenly, so the limit is passed in the middle of a piece.
    for (qint64 chunk : {qint64(1), qint64(7), qint64(4096)})
        QCOMPARE(readAll(input, Encoding::Utf8, QLatin1Char(';'), 32, chunk), records);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestExportText)
#include "tst_exporttext.moc"
