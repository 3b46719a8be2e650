/*
 * Runs table-driven Qt Test checks on parsing, applying and exporting quadrant marks, and on
 * number formatting, verdict letters and the scores CSV. Qt Test pairs a slot with its "_data"
 * slot by name: the data slot fills a table, then the test slot runs once per row and reads its
 * columns by name. Parsed marks flow from text through parseIdealMarks to applyIdealMarks, and
 * exported text goes back through both. No state is kept between slots, so each test builds its
 * own records, marks and sinks.
 */
#include "marksfile.h"
#include "scorescsv.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

QString describe(const QVector<IdealMark> &marks)
{
    QStringList parts;
    for (const IdealMark &mark : marks)
        parts << (mark.row == 0 ? QStringLiteral("[%1]").arg(mark.id) : QString::number(mark.row))
                + QStringLiteral(":%1@%2").arg(mark.quadrant).arg(mark.line);
    return parts.join(QLatin1Char(' '));
}

// Collects the writer's output in memory through a sink that accepts whatever it is given. Both
// method indices are 0, so the verdict is judged on the first convergence and the first
// variability value.
QByteArray csvOf(const QVector<PatientScores> &scores, const PatientScores &centre)
{
    QByteArray out;
    const bool ok = writeScoresCsv(scores, centre, 0, 0, [&out](const char *data, std::size_t size) {
        out.append(data, static_cast<int>(size));
        return true;
    });
    // The sink cannot fail, so a false result comes from the writer itself; this text then makes
    // the caller's comparison fail.
    if (!ok)
        return "sink failed";
    return out;
}

// The six scores are all different, so swapped or missing columns show in the CSV. A patient built
// here and a centre built here have equal scores, and since a tie counts as worse, their verdict
// is W/W.
PatientScores patientWithId(const QString &id)
{
    PatientScores patient;
    patient.id = id;
    patient.convergence = {{1, 2, 3}};
    patient.variability = {{4, 5, 6}};
    return patient;
}

} // namespace

// The ideal quadrant file, the verdict and the CSV formatting of the batch command, without the
// executable around them.
class TestBatchParsers : public QObject
{
    Q_OBJECT
private slots:
    void idealMarks_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("marks");      // row:quadrant@line, when the file is accepted
        QTest::addColumn<qint64>("errorLine");   // 0 when the file is accepted
        QTest::addColumn<QString>("reasonPart"); // a piece of the reason that the user must see

        QTest::newRow("plain lines") << QByteArray("2,1\n3,-1\n4,4\n") << "2:1@1 3:-1@2 4:4@3" << 0ll << "";
        // The last line has no line feed and must still be read.
        QTest::newRow("every quadrant") << QByteArray("2,1\n3,2\n4,3\n5,4\n6,-1")
                                        << "2:1@1 3:2@2 4:3@3 5:4@4 6:-1@5" << 0ll << "";
        QTest::newRow("crlf, blank lines and blanks around fields")
            << QByteArray(" 2 ,\t3\r\n\r\n \t\r\n3, 2 \r\n") << "2:3@1 3:2@4" << 0ll << "";
        QTest::newRow("header line") << QByteArray("row,quadrant\n2,1\n") << "2:1@2" << 0ll << "";
        QTest::newRow("header in capitals after blank lines")
            << QByteArray("\n\n Row , QUADRANT \n2,1") << "2:1@4" << 0ll << "";
        QTest::newRow("byte order mark and header")
            << QByteArray("\xEF\xBB\xBFrow,quadrant\r\n5,2\r\n") << "5:2@2" << 0ll << "";
        // The literal is split because a hex escape takes in all hex digits that follow: unsplit,
        // the 7 would become part of the last escape.
        QTest::newRow("byte order mark before data") << QByteArray("\xEF\xBB\xBF" "7,3") << "7:3@1" << 0ll << "";
        QTest::newRow("leading zeros") << QByteArray("002,03\n") << "2:3@1" << 0ll << "";
        // This is the largest 32-bit signed value; one more is rejected further down. The parser
        // has no patient list, so a row far beyond the data is turned down only when the marks are
        // applied.
        QTest::newRow("largest row") << QByteArray("2147483647,1") << "2147483647:1@1" << 0ll << "";
        // A file without data is accepted and gives no marks; it is not an error.
        QTest::newRow("empty file") << QByteArray() << "" << 0ll << "";
        QTest::newRow("only blank lines") << QByteArray("\n \n\t\r\n") << "" << 0ll << "";
        QTest::newRow("only a header") << QByteArray("row,quadrant\n") << "" << 0ll << "";

        // A header is recognised only before the first data line. Later, "row" is read as a row
        // number and fails as one.
        QTest::newRow("header after data") << QByteArray("2,1\nrow,quadrant\n") << "" << 2ll << "\"row\"";
        QTest::newRow("header twice") << QByteArray("row,quadrant\nrow,quadrant\n") << "" << 2ll << "row";
        QTest::newRow("semicolon separator") << QByteArray("2;1\n") << "" << 1ll << "\"2;1\"";
        QTest::newRow("three fields") << QByteArray("2,1\n3,1,4\n") << "" << 2ll << "row,quadrant";
        // The message quotes the field even when it is empty, so the user sees which of the two is
        // missing.
        QTest::newRow("missing quadrant") << QByteArray("2,\n") << "" << 1ll << "quadrant \"\"";
        QTest::newRow("missing row") << QByteArray(",1\n") << "" << 1ll << "row \"\"";
        QTest::newRow("quadrant zero") << QByteArray("2,0") << "" << 1ll << "quadrant \"0\"";
        QTest::newRow("quadrant five") << QByteArray("2,5") << "" << 1ll << "quadrant \"5\"";
        QTest::newRow("quadrant minus two") << QByteArray("2,-2") << "" << 1ll << "\"-2\"";
        // Numbers must be plain digits, with -1 as the one signed value allowed. Signs, fractions
        // and exponents that a general number parser would take are refused here and in the row
        // field below.
        QTest::newRow("quadrant with a plus sign") << QByteArray("2,+1") << "" << 1ll << "\"+1\"";
        QTest::newRow("quadrant fraction") << QByteArray("2,1.0") << "" << 1ll << "\"1.0\"";
        QTest::newRow("quadrant as letters") << QByteArray("2,W/W") << "" << 1ll << "\"W/W\"";
        // Rows are counted as in the workbook, where row 1 holds the headers, so the first patient
        // is row 2.
        QTest::newRow("row one is the header row") << QByteArray("1,2") << "" << 1ll << "row 2";
        QTest::newRow("row zero") << QByteArray("0,2") << "" << 1ll << "row 2";
        QTest::newRow("negative row") << QByteArray("-3,2") << "" << 1ll << "\"-3\"";
        QTest::newRow("row with a plus sign") << QByteArray("+3,2") << "" << 1ll << "\"+3\"";
        QTest::newRow("row fraction") << QByteArray("2.0,1") << "" << 1ll << "\"2.0\"";
        QTest::newRow("row in exponent form") << QByteArray("2e0,1") << "" << 1ll << "\"2e0\"";
        QTest::newRow("row past the largest int") << QByteArray("2147483648,1") << "" << 1ll << "2147483648";
        QTest::newRow("row of many digits") << QByteArray("99999999999999999999999999,1") << "" << 1ll << "row";
        // Quoting belongs to the id form only. In the row form the quotes are ordinary characters
        // of the field, so the message shows them inside its own pair.
        QTest::newRow("quoted fields") << QByteArray("\"2\",\"1\"") << "" << 1ll << "\"\"2\"\"";
        QTest::newRow("same row twice") << QByteArray("2,1\n3,1\n2,1\n") << "" << 3ll << "line 1";
        QTest::newRow("line numbers count blank lines") << QByteArray("\n\r\n2,x\n") << "" << 3ll << "\"x\"";
        QTest::newRow("old mac line ends") << QByteArray("2,1\r3,2\r") << "" << 1ll << "";
        // The size is explicit because building from a plain C string would stop at the NUL. The
        // literal is split so that the 1 is not taken into the octal escape; the four bytes are 2,
        // comma, NUL and 1.
        QTest::newRow("nul byte") << QByteArray("2,\0" "1", 4) << "" << 1ll << "?";
        // The escape byte appears in the message as a question mark, so file content cannot drive
        // the user's terminal.
        QTest::newRow("control bytes are not echoed") << QByteArray("2,\x1b[2J") << "" << 1ll << "?[2J";
        // The message may quote only the start of a field, followed by dots; the test slot also
        // holds the whole reason under 200 characters.
        QTest::newRow("a long field is cut short")
            << (QByteArray("2,") + QByteArray(5000, 'z')) << "" << 1ll << "zzz...\"";
        // Without an id header the file is read in the row form, so P1 fails as a row number and
        // the message names the header that would make it an ID.
        QTest::newRow("row form, the first line hints at the id form")
            << QByteArray("P1,2\n") << "" << 1ll << "\"id,quadrant\"";

        // The id form: the header names it, and the IDs stand exactly as written.
        QTest::newRow("id form") << QByteArray("id,quadrant\nP1,2\nP2,-1\n") << "[P1]:2@2 [P2]:-1@3" << 0ll << "";
        QTest::newRow("id header in capitals with blanks, crlf")
            << QByteArray(" ID , Quadrant \r\nP1,3\r\n") << "[P1]:3@2" << 0ll << "";
        QTest::newRow("id form after blank lines") << QByteArray("\n \nid,quadrant\nA,1") << "[A]:1@4" << 0ll << "";
        QTest::newRow("id form, byte order mark, crlf and blank lines")
            << QByteArray("\xEF\xBB\xBFid,quadrant\r\nP1,1\r\n\r\nP2,4\r\n") << "[P1]:1@2 [P2]:4@4" << 0ll << "";
        // Unquoted IDs are not trimmed, unlike the fields of the row form, because the blanks may
        // be part of the ID in the workbook.
        QTest::newRow("id form keeps blanks in IDs") << QByteArray("id,quadrant\n P1 ,1\n\tP2,2\n")
                                                     << "[ P1 ]:1@2 [\tP2]:2@3" << 0ll << "";
        QTest::newRow("IDs differing in blanks or case are different")
            << QByteArray("id,quadrant\nA,1\nA ,2\na,3\n") << "[A]:1@2 [A ]:2@3 [a]:3@4" << 0ll << "";
        QTest::newRow("quoted ID with comma, quotes and a line break")
            << QByteArray("id,quadrant\n\"a,b \"\"c\"\"\nd\",4\nx,1\n") << "[a,b \"c\"\nd]:4@2 [x]:1@4" << 0ll << "";
        QTest::newRow("quoted ID keeps a carriage return") << QByteArray("id,quadrant\r\n\"a\r\nb\",1\r\n")
                                                           << "[a\r\nb]:1@2" << 0ll << "";
        // Blanks outside the quotes are dropped, while those inside would belong to the ID.
        QTest::newRow("blanks around a quoted ID and the quadrant")
            << QByteArray("id,quadrant\n\"P1\" , 2 \n") << "[P1]:2@2" << 0ll << "";
        QTest::newRow("every field quoted, as spreadsheets may save")
            << QByteArray("\"id\",\"quadrant\"\n\"P1\",\"2\"\n") << "[P1]:2@2" << 0ll << "";
        // A quote opens a quoted field only at its start; elsewhere it is an ordinary character.
        QTest::newRow("unquoted ID with a quote inside") << QByteArray("id,quadrant\nO\"Brien,1")
                                                         << "[O\"Brien]:1@2" << 0ll << "";
        QTest::newRow("UTF-8 ID") << QByteArray("id,quadrant\nPacient \xC5\x98,2") << QString::fromUtf8("[Pacient \xC5\x98]:2@2")
                                  << 0ll << "";
        // After an id header nothing is read as a row number, so "2" here is the patient whose ID
        // is 2.
        QTest::newRow("ID that looks like a row") << QByteArray("id,quadrant\n2,1") << "[2]:1@2" << 0ll << "";
        // Only the first line that is not blank can be a header, so "id" below it is data.
        QTest::newRow("ID that reads like the header") << QByteArray("id,quadrant\nid,3") << "[id]:3@2" << 0ll << "";
        QTest::newRow("id form, only a header") << QByteArray("id,quadrant\n") << "" << 0ll << "";

        QTest::newRow("id header after data") << QByteArray("2,1\nid,quadrant\n") << "" << 2ll << "\"id\"";
        // The likely cause of a third field is an ID with a comma in it, so the message has to
        // mention double quotes.
        QTest::newRow("id form, three fields")
            << QByteArray("id,quadrant\nA,1,2\n") << "" << 2ll << "double quotes";
        QTest::newRow("id form, no comma") << QByteArray("id,quadrant\nA\n") << "" << 2ll << "\"A\"";
        QTest::newRow("empty ID") << QByteArray("id,quadrant\n,1") << "" << 2ll << "empty";
        QTest::newRow("quoted empty ID") << QByteArray("id,quadrant\n\"\",1") << "" << 2ll << "empty";
        QTest::newRow("quote not closed") << QByteArray("id,quadrant\n\"A,1\nB,2\n") << "" << 2ll << "closing double quote";
        QTest::newRow("text after the closing quote") << QByteArray("id,quadrant\n\"A\"x,1") << "" << 2ll << "\"x,1\"";
        QTest::newRow("quoted ID at the end of the line")
            << QByteArray("id,quadrant\n\"A\"\n") << "" << 2ll << "not followed by a comma";
        QTest::newRow("id form, quadrant five") << QByteArray("id,quadrant\nA,5") << "" << 2ll << "quadrant \"5\"";
        QTest::newRow("id form, quadrant missing") << QByteArray("id,quadrant\nA,") << "" << 2ll << "quadrant \"\"";
        QTest::newRow("id form, quadrant as letters") << QByteArray("id,quadrant\nA,B/B") << "" << 2ll << "\"B/B\"";
        QTest::newRow("same ID twice") << QByteArray("id,quadrant\nA,1\nB,2\nA,3") << "" << 4ll << "line 2";
        QTest::newRow("ID not in UTF-8") << QByteArray("id,quadrant\nA\xff,1") << "" << 2ll << "UTF-8";
        QTest::newRow("line numbers count the lines inside quotes")
            << QByteArray("id,quadrant\n\"a\nb\",1\nc,x") << "" << 4ll << "\"x\"";
        // The ID itself is accepted; using it twice forces an error whose message must quote it.
        // The long ID below is repeated for the same reason.
        QTest::newRow("control bytes of an ID are not echoed")
            << QByteArray("id,quadrant\n\x1b[2J,1\n\x1b[2J,2") << "" << 3ll << "?[2J";
        QTest::newRow("a long ID is cut short")
            << (QByteArray("id,quadrant\n") + QByteArray(5000, 'z') + ",1\n" + QByteArray(5000, 'z') + ",2")
            << "" << 3ll << "zzz...\"";
    }

    // Checks one parse for both outcomes: on success the marks replace what the vector held, on
    // failure the vector keeps its content and the error gives line and reason.
    void idealMarks()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, marks);
        QFETCH(qint64, errorLine);
        QFETCH(QString, reasonPart);

        // The vector starts with a mark that no table row produces. If it is still there after a
        // success, or gone after a failure, the comparison with describe() shows it.
        QVector<IdealMark> parsed{IdealMark{99, 4, 99, QString()}};
        IdealFileError error;
        const bool ok = parseIdealMarks(text, &parsed, &error);
        // Lines are counted from 1, so 0 is free to mean that the text is accepted.
        if (errorLine == 0) {
            QVERIFY2(ok, qPrintable(error.reason));
            QCOMPARE(describe(parsed), marks);
        } else {
            QVERIFY(!ok);
            QCOMPARE(error.line, errorLine);
            QVERIFY(!error.reason.isEmpty());
            QVERIFY2(error.reason.contains(reasonPart), qPrintable(error.reason));
            // The limit catches a message that echoes a 5000-byte field in full.
            QVERIFY2(error.reason.size() < 200, qPrintable(error.reason));
            QCOMPARE(describe(parsed), QStringLiteral("99:4@99"));
        }
    }

    // The test slot holds three patients, so valid rows are 2 to 4 and row r belongs to index r -
    // 2.
    void applyIdealMarks_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QVector<qint32>>("ideal"); // per patient, when accepted
        QTest::addColumn<qint64>("errorLine");

        // Row 2 sets index 0 and row 4 addresses index 2; the middle patient is not named and
        // stays at -1.
        QTest::newRow("first and last patient") << QByteArray("2,3\n4,-1\n") << QVector<qint32>{3, -1, -1} << 0ll;
        QTest::newRow("middle patient") << QByteArray("3,2") << QVector<qint32>{-1, 2, -1} << 0ll;
        // The first two lines are valid and only the third is out of range, so this row shows
        // whether earlier marks are held back when a later one fails.
        QTest::newRow("row after the last patient")
            << QByteArray("2,1\n3,2\n5,4\n") << QVector<qint32>{} << 3ll;
        QTest::newRow("far past the last patient") << QByteArray("2147483647,1") << QVector<qint32>{} << 1ll;
    }

    // Applying is all or nothing: either the marks all land on their patients, or the records stay
    // as they were and the error names the line.
    void applyIdealMarks()
    {
        QFETCH(QByteArray, text);
        QFETCH(QVector<qint32>, ideal);
        QFETCH(qint64, errorLine);

        QVector<IdealMark> marks;
        // The texts in this table all parse, so no error details are asked for.
        QVERIFY(parseIdealMarks(text, &marks, nullptr));
        QVector<PatientRecord> records(3);
        records[0].idealKvadrant = -1;
        records[1].idealKvadrant = -1;
        records[2].idealKvadrant = -1;
        IdealFileError error;
        // The leading colons are needed: inside the class the plain name finds this test slot and
        // hides the function under test.
        const bool ok = ::applyIdealMarks(marks, &records, &error);
        QVector<qint32> result;
        for (const PatientRecord &record : records)
            result << record.idealKvadrant;
        if (errorLine == 0) {
            QVERIFY(ok);
            QCOMPARE(result, ideal);
        } else {
            QVERIFY(!ok);
            QCOMPARE(error.line, errorLine);
            // The message must give the range of rows that exist: three patients under one header
            // row make 2 to 4.
            QVERIFY2(error.reason.contains(QLatin1String("rows 2 to 4")), qPrintable(error.reason));
            QCOMPARE(result, (QVector<qint32>{-1, -1, -1}));
        }
    }

    // IDs as a workbook holds them: twins, blanks kept, letter case.
    void applyIdMarks_data()
    {
        // The patients are A, B, B, " C" and "c", in rows 2 to 6; the expected vectors follow that
        // order.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QVector<qint32>>("ideal"); // per patient, when accepted
        QTest::addColumn<qint64>("errorLine");
        QTest::addColumn<QString>("reasonPart");

        // The blank before C is kept by the parser and matches the fourth patient, " C", not the
        // fifth, "c".
        QTest::newRow("by ID") << QByteArray("id,quadrant\nA,2\n C,4\n") << QVector<qint32>{2, -1, -1, 4, -1} << 0ll << "";
        QTest::newRow("letter case counts") << QByteArray("id,quadrant\nc,1") << QVector<qint32>{-1, -1, -1, -1, 1} << 0ll
                                            << "";
        QTest::newRow("-1 takes a mark away") << QByteArray("id,quadrant\nc,-1") << QVector<qint32>{-1, -1, -1, -1, -1}
                                              << 0ll << "";
        // An ID shared by two patients cannot tell them apart, but rows 3 and 4 can, so the row
        // form still reaches both.
        QTest::newRow("rows still name the twins") << QByteArray("row,quadrant\n3,1\n4,2\n")
                                                   << QVector<qint32>{-1, 1, 2, -1, -1} << 0ll << "";
        QTest::newRow("unknown ID") << QByteArray("id,quadrant\nA,1\nD,2") << QVector<qint32>{} << 3ll << "\"D\"";
        // Matching is exact: "C" equals neither " C" nor "c", so it names no patient.
        QTest::newRow("a trimmed ID is another ID") << QByteArray("id,quadrant\nC,1") << QVector<qint32>{} << 2ll << "\"C\"";
        // B is held by the patients in rows 3 and 4, so the mark is refused and the message lists
        // both rows. The valid mark for A on the line before must not be applied either.
        QTest::newRow("ID of two patients") << QByteArray("id,quadrant\nA,1\nB,3") << QVector<qint32>{} << 3ll
                                            << "rows 3, 4";
    }

    // The same all-or-nothing check as for rows, now with IDs that have to be looked up among the
    // patients.
    void applyIdMarks()
    {
        QFETCH(QByteArray, text);
        QFETCH(QVector<qint32>, ideal);
        QFETCH(qint64, errorLine);
        QFETCH(QString, reasonPart);

        QVector<IdealMark> marks;
        QVERIFY(parseIdealMarks(text, &marks, nullptr));
        QVector<PatientRecord> records;
        // The order matters: it fixes the workbook rows that the table and the expected messages
        // refer to.
        for (const char *id : {"A", "B", "B", " C", "c"})
            records.append(PatientRecord{QString::fromLatin1(id), {}, -1});
        IdealFileError error;
        const bool ok = ::applyIdealMarks(marks, &records, &error);
        QVector<qint32> result;
        for (const PatientRecord &record : records)
            result << record.idealKvadrant;
        if (errorLine == 0) {
            QVERIFY2(ok, qPrintable(error.reason));
            QCOMPARE(result, ideal);
        } else {
            QVERIFY(!ok);
            QCOMPARE(error.line, errorLine);
            QVERIFY2(error.reason.contains(reasonPart), qPrintable(error.reason));
            QCOMPARE(result, (QVector<qint32>{-1, -1, -1, -1, -1}));
        }
    }

    // What an export writes, and that it reads back onto the same patients.
    void marksFileText_data()
    {
        // Here -1 means that the patient has no mark. Such patients are left out of the text,
        // which is why reading it back must start from cleared records.
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QVector<qint32>>("marks");
        QTest::addColumn<QByteArray>("text");

        QTest::newRow("id form, marked patients only")
            << QStringList{"A", "B", "C"} << QVector<qint32>{2, -1, 4} << QByteArray("id,quadrant\nA,2\nC,4\n");
        // With nothing to write, the header still goes out, and the parser accepts a file that has
        // only a header.
        QTest::newRow("nothing marked") << QStringList{"A"} << QVector<qint32>{-1} << QByteArray("id,quadrant\n");
        QTest::newRow("no patients") << QStringList{} << QVector<qint32>{} << QByteArray("id,quadrant\n");
        // Commas, quotes, line breaks and blanks or tabs at the ends of an ID lead to quoting,
        // with inner quotes doubled. A leading quote needs it too, or the reader would take it as
        // an opening quote. The text =1+1 has none of these and stays bare.
        QTest::newRow("IDs that need quotes")
            << QStringList{"a,b", "say \"hi\"", "two\nlines", " P4 ", "tab\t", "cr\r", "=1+1", "\"lead"}
            << QVector<qint32>{1, 2, 3, 4, 1, 2, 3, 4}
            << QByteArray("id,quadrant\n\"a,b\",1\n\"say \"\"hi\"\"\",2\n\"two\nlines\",3\n\" P4 \",4\n\"tab\t\",1\n"
                          "\"cr\r\",2\n=1+1,3\n\"\"\"lead\",4\n");
        // The literal is split after the escape because the following "a" is a hex digit and would
        // be taken into it.
        QTest::newRow("UTF-8 IDs") << QStringList{QString::fromUtf8("\xC5\x98" "ada"), QString::fromUtf8("\xF0\x9F\x98\x80")}
                                   << QVector<qint32>{1, 2}
                                   << QByteArray("id,quadrant\n\xC5\x98" "ada,1\n\xF0\x9F\x98\x80,2\n");
        // Found by the fuzz target: a leading U+FEFF was lost in the reading, so the ID named no one.
        QTest::newRow("IDs that begin with byte order marks")
            << QStringList{QString(QChar(0xFEFF)) + "P1", QString(2, QChar(0xFEFF)) + "\"P2\"", "P3"}
            << QVector<qint32>{1, 2, 3}
            << QByteArray("id,quadrant\n\xEF\xBB\xBFP1,1\n\"\xEF\xBB\xBF\xEF\xBB\xBF\"\"P2\"\"\",2\nP3,3\n");
        // One marked ID held twice switches the whole file to the row form, since the id form
        // could not say which patient is meant. Indices 0 and 2 become rows 2 and 4.
        QTest::newRow("a marked patient's ID held twice gives rows")
            << QStringList{"A", "A", "B"} << QVector<qint32>{1, -1, 2} << QByteArray("row,quadrant\n2,1\n4,2\n");
        // B is held twice but carries no mark, so it is not written and causes no ambiguity.
        QTest::newRow("twins without marks keep the id form")
            << QStringList{"A", "B", "B"} << QVector<qint32>{1, -1, -1} << QByteArray("id,quadrant\nA,1\n");
        // A lone surrogate has no UTF-8 encoding; written as an ID it would come back as something
        // else and match no one.
        QTest::newRow("an ID that UTF-8 cannot carry gives rows")
            << QStringList{"A", QString(QChar(0xD800))} << QVector<qint32>{1, 2} << QByteArray("row,quadrant\n2,1\n3,2\n");
        // The parser refuses an empty ID, so a marked patient without one can be named only by
        // row.
        QTest::newRow("an empty ID gives rows") << QStringList{"A", ""} << QVector<qint32>{-1, 3}
                                                << QByteArray("row,quadrant\n3,3\n");
    }

    // First compares the exact bytes, then sends the same text through parsing and applying, and
    // expects the original marks again.
    void marksFileText()
    {
        QFETCH(QStringList, ids);
        QFETCH(QVector<qint32>, marks);
        QFETCH(QByteArray, text);

        QVector<PatientRecord> records;
        for (int i = 0; i < ids.size(); ++i)
            records.append(PatientRecord{ids[i], {}, marks[i]});
        QCOMPARE(::marksFileText(records), text);

        QVector<IdealMark> parsed;
        IdealFileError error;
        QVERIFY2(parseIdealMarks(text, &parsed, &error), qPrintable(error.reason));
        // The copy keeps the IDs and their order but loses its marks, so a mark found at the end
        // can only have come from the text.
        QVector<PatientRecord> fresh = records;
        for (PatientRecord &record : fresh)
            record.idealKvadrant = -1;
        QVERIFY2(::applyIdealMarks(parsed, &fresh, &error), qPrintable(error.reason));
        for (int i = 0; i < records.size(); ++i)
            QCOMPARE(fresh[i].idealKvadrant, records[i].idealKvadrant);
    }

    // Texts are stated only where the exact form matters; the other rows check that the value
    // survives, whatever digits are chosen.
    void formatDouble_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("text"); // empty: only the round trip is checked

        QTest::newRow("whole number") << 17.0 << QByteArray("17");
        QTest::newRow("one tenth") << 0.1 << QByteArray("0.1");
        QTest::newRow("negative half") << -0.5 << QByteArray("-0.5");
        QTest::newRow("zero") << 0.0 << QByteArray("0");
        // The sign of zero must be kept, or the round trip would change the bits.
        QTest::newRow("negative zero") << -0.0 << QByteArray("-0");
        QTest::newRow("one third") << 1.0 / 3.0 << QByteArray();
        // This is the double just above 0.3, which 16 digits cannot tell from its neighbour, so
        // all 17 must be written.
        QTest::newRow("needs 17 digits") << 0.30000000000000004 << QByteArray("0.30000000000000004");
        QTest::newRow("exponential fit result") << -0.03031507943280186 << QByteArray();
        QTest::newRow("largest double") << std::numeric_limits<double>::max() << QByteArray();
        QTest::newRow("smallest normal, negative") << -std::numeric_limits<double>::min() << QByteArray();
        QTest::newRow("subnormal") << std::numeric_limits<double>::denorm_min() << QByteArray();
        // NaN is always written as "nan"; the next row makes sure that its sign bit does not turn
        // into a minus.
        QTest::newRow("quiet nan") << std::numeric_limits<double>::quiet_NaN() << QByteArray("nan");
        QTest::newRow("nan with its sign bit set") << -std::numeric_limits<double>::quiet_NaN() << QByteArray("nan");
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << QByteArray("inf");
        QTest::newRow("negative infinity") << -std::numeric_limits<double>::infinity() << QByteArray("-inf");
    }

    // Checks the written length, the text where one is given, and that reading it back gives the
    // same bits.
    void formatDouble()
    {
        QFETCH(double, value);
        QFETCH(QByteArray, text);

        char buffer[40];
        // The filler makes bytes visible that the returned end counts but the function did not
        // write.
        std::memset(buffer, '#', sizeof buffer);
        char *end = formatCsvDouble(buffer, value);
        // At least one character and at most 32 may be written. The buffer is larger than that, so
        // a slight overrun is reported here before it reaches other memory.
        QVERIFY(end > buffer && end <= buffer + 32);
        const QByteArray written(buffer, static_cast<int>(end - buffer));
        if (!text.isEmpty())
            QCOMPARE(written, text);
        // The text "nan" carries neither sign nor payload, so a comparison of bits would mean
        // nothing.
        if (std::isnan(value))
            return;
        bool ok = false;
        const double back = QString::fromLatin1(written).toDouble(&ok);
        QVERIFY2(ok, written.constData());
        // Bytes are compared because == treats 0 and -0 as equal.
        QCOMPARE(std::memcmp(&back, &value, sizeof value), 0);
    }

    // Every bit pattern class (subnormals, huge exponents, long mantissas) must survive the text.
    void formatDoubleRoundTripsRandomBits()
    {
        // The seed is fixed, so a failing value turns up again on the next run.
        QRandomGenerator random(20261218);
        // Exactly the 32 bytes that the test above sets as the limit.
        char buffer[32];
        for (int i = 0; i < 200000; ++i) {
            const quint64 bits = random.generate64();
            double value;
            // Copying the bytes is the defined way to read an integer's bits as a double; a
            // pointer cast would break the aliasing rules.
            std::memcpy(&value, &bits, sizeof value);
            if (std::isnan(value))
                continue;
            char *end = formatCsvDouble(buffer, value);
            const QByteArray written(buffer, static_cast<int>(end - buffer));
            bool ok = false;
            const double back = written.toDouble(&ok);
            if (!ok || std::memcmp(&back, &value, sizeof value) != 0)
                QFAIL(qPrintable(QStringLiteral("%1 read back differently").arg(QString::fromLatin1(written))));
        }
    }

    // The first letter judges convergence and the second variability. B means that the patient
    // lies below the centre, W that it does not.
    void verdict_data()
    {
        QTest::addColumn<double>("convergence");
        QTest::addColumn<double>("convergenceCentre");
        QTest::addColumn<double>("variability");
        QTest::addColumn<double>("variabilityCentre");
        QTest::addColumn<QByteArray>("verdict");

        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("below on both") << -2.0 << -1.0 << 1.0 << 2.0 << QByteArray("B/B");
        QTest::newRow("above on both") << 0.0 << -1.0 << 3.0 << 2.0 << QByteArray("W/W");
        QTest::newRow("equal to the centre is worse") << -1.0 << -1.0 << 2.0 << 2.0 << QByteArray("W/W");
        // Both sides are 0.2 in size on paper but differ in their last bits: 29.9 - 30.1 gives
        // about -0.20000000000000284 and 32.1 - 32.3 about -0.19999999999999574. A bare less-than
        // would call the patient better, on variability too, so the verdict has to treat such tiny
        // gaps as a tie.
        QTest::newRow("equal to the centre on paper is worse")
            << (29.9 - 30.1) << (32.1 - 32.3) << (32.3 - 32.1) << (30.1 - 29.9) << QByteArray("W/W");
        QTest::newRow("better convergence, worse variability") << -3.0 << 0.0 << 5.0 << 1.0 << QByteArray("B/W");
        QTest::newRow("worse convergence, better variability") << 1.0 << 0.0 << 0.5 << 1.0 << QByteArray("W/B");
        // The two letters treat NaN differently: convergence falls to W and variability to B. The
        // next row expects the same when the centre is NaN, whatever the patient's values are.
        QTest::newRow("nan patient") << nan << 0.0 << nan << 1.0 << QByteArray("W/B");
        QTest::newRow("nan centre") << -5.0 << nan << 9.0 << nan << QByteArray("W/B");
    }

    void verdict()
    {
        QFETCH(double, convergence);
        QFETCH(double, convergenceCentre);
        QFETCH(double, variability);
        QFETCH(double, variabilityCentre);
        QFETCH(QByteArray, verdict);

        // The judged method sits among other methods whose values point the other way, so a
        // verdict taken from the wrong method shows.
        for (int method = 0; method < 3; ++method) {
            PatientScores patient;
            PatientScores centre;
            // Taken alone, these fillers give W/B: convergence 100 lies above -100 and variability
            // -100 below 100. The judged index is overwritten afterwards.
            for (int other = 0; other < 3; ++other) {
                patient.convergence[other] = 100;
                centre.convergence[other] = -100;
                patient.variability[other] = -100;
                centre.variability[other] = 100;
            }
            patient.convergence[method] = convergence;
            centre.convergence[method] = convergenceCentre;
            patient.variability[method] = variability;
            centre.variability[method] = variabilityCentre;
            const std::array<char, 3> letters = verdictOf(patient, centre, method, method);
            // The array holds three characters and no terminator, so the length must be given.
            QCOMPARE(QByteArray(letters.data(), 3), verdict);
        }
    }

    // Rows hold an ID and the exact bytes of its CSV field. A comma, a quote or a line break
    // causes quoting; other text passes through.
    void csvId_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("field");

        QTest::newRow("plain") << "P-001" << QByteArray("P-001");
        QTest::newRow("empty") << "" << QByteArray("");
        // Blanks at the ends do not cause quoting here, unlike in the marks file, where " P4 " is
        // quoted.
        QTest::newRow("blanks kept") << " 17 " << QByteArray(" 17 ");
        QTest::newRow("comma") << "Doe, Jane" << QByteArray("\"Doe, Jane\"");
        QTest::newRow("quote") << "say \"hi\"" << QByteArray("\"say \"\"hi\"\"\"");
        // One quote becomes four: the outer pair and the doubled inner one.
        QTest::newRow("only a quote") << "\"" << QByteArray("\"\"\"\"");
        QTest::newRow("line feed") << "two\nlines" << QByteArray("\"two\nlines\"");
        QTest::newRow("carriage return") << "cr\rhere" << QByteArray("\"cr\rhere\"");
        QTest::newRow("formula-like text stays as it is") << "=1+1" << QByteArray("=1+1");
        QTest::newRow("accented letters") << QString::fromUtf8("Žluťoučký kůň")
                                          << QByteArray("\xC5\xBD" "lu\xC5\xA5ou\xC4\x8Dk\xC3\xBD k\xC5\xAF\xC5\x88");
        QTest::newRow("outside the basic plane") << QString::fromUtf8("\xF0\x9F\x90\x8E")
                                                 << QByteArray("\xF0\x9F\x90\x8E");
        // A surrogate without its partner is written as the replacement character U+FFFD, bytes EF
        // BF BD. The scores file still gets a line for the patient, whereas the marks file
        // switches to rows.
        QTest::newRow("unpaired surrogate") << QString(QChar(0xD800)) + QLatin1Char('x')
                                            << QByteArray("\xEF\xBF\xBDx");
        // In this order the two do not form a pair, so each is replaced on its own.
        QTest::newRow("low surrogate first") << QString(QChar(0xDC00)) + QString(QChar(0xD800))
                                             << QByteArray("\xEF\xBF\xBD\xEF\xBF\xBD");
    }

    void csvId()
    {
        QFETCH(QString, id);
        QFETCH(QByteArray, field);

        const QByteArray csv = csvOf({patientWithId(id)}, patientWithId(QString()));
        QVERIFY(csv.startsWith(kScoresCsvHeader));
        // What follows the header must be this one line: the field, the W/W of a patient equal to
        // its centre, and the six scores in order.
        QCOMPARE(csv.mid(int(std::strlen(kScoresCsvHeader))), field + ",W/W,1,2,3,4,5,6\n");
    }

    // IDs larger than the writer's block, and many lines, must come out whole and in order.
    void csvLargeOutputInBlocks()
    {
        // The ID is all quotes, the worst case for escaping: 3,145,735 characters become 6,291,470
        // bytes plus the outer pair.
        const QString hugeId = QString(3 * 1024 * 1024 + 7, QLatin1Char('"'));
        QVector<PatientScores> scores;
        scores << patientWithId(QStringLiteral("first")) << patientWithId(hugeId);
        for (int i = 0; i < 50000; ++i)
            scores << patientWithId(QStringLiteral("P%1").arg(i));

        QByteArray out;
        int calls = 0;
        QVERIFY(writeScoresCsv(scores, patientWithId(QString()), 0, 0,
                               [&](const char *data, std::size_t size) {
                                   ++calls;
                                   out.append(data, static_cast<int>(size));
                                   return true;
                               }));
        // More than one call proves that the output came in pieces, so the comparison below also
        // covers the joins between them.
        QVERIFY(calls > 1);
        QByteArray expected = kScoresCsvHeader;
        expected += "first,W/W,1,2,3,4,5,6\n";
        expected += '"' + QByteArray(2 * hugeId.size(), '"') + "\",W/W,1,2,3,4,5,6\n";
        for (int i = 0; i < 50000; ++i)
            expected += "P" + QByteArray::number(i) + ",W/W,1,2,3,4,5,6\n";
        // The sizes come first, so a lost or repeated piece is reported as a byte count before the
        // content is compared.
        QCOMPARE(out.size(), expected.size());
        QVERIFY(out == expected);
    }

    // The columns of the visit dates come after all others, and only for an input that has dates.
    void csvDateColumns_data()
    {
        QTest::addColumn<bool>("dateColumns");
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("dated");
        QTest::addColumn<QByteArray>("undated");

        // The header constant ends in a line feed, which must go before more columns can be joined
        // to the same line.
        const QByteArray base = QByteArray(kScoresCsvHeader).chopped(1) + kScoresCsvExtendedColumns;
        // The seven fields after the scores start with count, mean and sample SD and end with the
        // ARV. The values left unset in the test slot, and those that one visit cannot give, read
        // "nan".
        QTest::newRow("input without dates") << false << base + "\n" << QByteArray("A,W/W,1,2,3,4,5,6,4,60,4,nan,nan,nan,2.5")
                                             << QByteArray("B,W/W,1,2,3,4,5,6,1,58,nan,nan,nan,nan,nan");
        // The year 987 is padded to four digits. Missing dates are empty fields, while missing
        // numbers stay "nan", so the undated patient has two empty fields followed by four "nan".
        QTest::newRow("input with dates")
            << true << base + ",first_visit,last_visit,tw_arv,mean_interval_days,sd_interval_days,visits_per_year\n"
            << QByteArray("A,W/W,1,2,3,4,5,6,4,60,4,nan,nan,nan,2.5,0987-01-05,2022-03-10,3.5,139.5,39,3.25")
            << QByteArray("B,W/W,1,2,3,4,5,6,1,58,nan,nan,nan,nan,nan,,,nan,nan,nan,nan");
    }

    // The first patient has dates in both runs, so the run without date columns shows that the
    // flag decides, not the data.
    void csvDateColumns()
    {
        QFETCH(bool, dateColumns);
        QFETCH(QByteArray, header);
        QFETCH(QByteArray, dated);
        QFETCH(QByteArray, undated);

        VisitMeasures a;
        a.count = 4;
        a.mean = 60;
        a.sampleSd = 4;
        a.arv = 2.5;
        a.firstVisit = QDate(987, 1, 5);
        a.lastVisit = QDate(2022, 3, 10);
        a.timeWeightedArv = 3.5;
        a.intervalMeanDays = 139.5;
        a.intervalSdDays = 39;
        a.visitsPerYear = 3.25;
        VisitMeasures b;
        b.count = 1;
        b.mean = 58;
        // Measures are matched to the scores by position: a belongs to patient A and b to patient
        // B.
        const QVector<VisitMeasures> visits{a, b};
        QByteArray out;
        QVERIFY(writeScoresCsv({patientWithId(QStringLiteral("A")), patientWithId(QStringLiteral("B"))},
                               patientWithId(QString()), 0, 0,
                               [&out](const char *data, std::size_t size) {
                                   out.append(data, static_cast<int>(size));
                                   return true;
                               },
                               &visits, dateColumns));
        QCOMPARE(out, header + dated + "\n" + undated + "\n");
    }

    // Once the sink refuses data, the writer has to give up and report failure instead of offering
    // more.
    void csvStopsAtFailingSink()
    {
        QVector<PatientScores> scores;
        // At about 30 bytes a line this makes roughly 3 MB of output, so there is plenty left to
        // write after the first refusal.
        for (int i = 0; i < 100000; ++i)
            scores << patientWithId(QStringLiteral("patient %1").arg(i));
        int calls = 0;
        const bool ok = writeScoresCsv(scores, patientWithId(QString()), 0, 0,
                                       [&calls](const char *, std::size_t) {
                                           ++calls;
                                           return false;
                                       });
        QVERIFY(!ok);
        QCOMPARE(calls, 1);
    }
};

// The guiless main starts a QCoreApplication only, so the tests need no display. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestBatchParsers)
#include "tst_batchparsers.moc"
