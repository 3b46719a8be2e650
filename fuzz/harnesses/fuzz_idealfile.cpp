// The file of ideal quadrant marks that the program imports and exports and the batch command reads:
// parsing, applying the marks to a cohort, and writing a cohort's marks so that they read back.

#include "fuzzsupport.h"

#include "marksfile.h"

#include <QSet>

#include <cstddef>
#include <cstdint>

namespace {

bool isMarked(const PatientRecord &record)
{
    return record.idealKvadrant >= 1 && record.idealKvadrant <= 4;
}

// Writes the marks of records, reads them back into the same cohort without marks and checks that
// every patient has its mark again.
void checkWrittenMarksReadBack(const QVector<PatientRecord> &records)
{
    QVector<PatientRecord> fresh = records;
    for (PatientRecord &record : fresh)
        record.idealKvadrant = -1;
    QVector<IdealMark> marks;
    IdealFileError error;
    fuzz::check(parseIdealMarks(marksFileText(records), &marks, &error), "a written file does not parse");
    fuzz::check(applyIdealMarks(marks, &fresh, &error), "a written file names a patient it cannot find");
    for (int i = 0; i < records.size(); ++i) {
        const qint32 expected = isMarked(records[i]) ? records[i].idealKvadrant : -1;
        fuzz::check(fresh[i].idealKvadrant == expected, "a written mark came back to another patient");
    }
}

void checkParsing(const QByteArray &text)
{
    QVector<IdealMark> marks{{7, 2, 1, QString()}};
    IdealFileError error;
    if (!parseIdealMarks(text, &marks, &error)) {
        fuzz::check(error.line >= 1 && !error.reason.isEmpty(), "a refused file names no line or reason");
        fuzz::check(marks.size() == 1 && marks[0].row == 7, "a refused file changed the marks");
        return;
    }
    const bool byId = !marks.isEmpty() && marks[0].row == 0;
    QSet<qint32> rows;
    QSet<QString> ids;
    for (const IdealMark &mark : marks) {
        fuzz::check(mark.quadrant == -1 || (mark.quadrant >= 1 && mark.quadrant <= 4), "a mark has no quadrant");
        fuzz::check((mark.row == 0) == byId, "a file mixes rows and IDs");
        if (byId) {
            fuzz::check(!mark.id.isEmpty(), "a mark names an empty ID");
            fuzz::check(!ids.contains(mark.id), "an ID is marked twice");
            ids.insert(mark.id);
        } else {
            fuzz::check(mark.row >= 2, "a mark names the header or a row before it");
            fuzz::check(!rows.contains(mark.row), "a row is marked twice");
            rows.insert(mark.row);
        }
    }

    // A cohort as long as the input is, or one that holds the IDs that the file names, some
    // twice and some not at all, so that every outcome of applying occurs.
    QVector<PatientRecord> records(byId ? 0 : int(text.size() % 64));
    for (int i = 0; byId && i < marks.size(); ++i) {
        if ((i + text.size()) % 7 == 3)
            continue;
        records.append(PatientRecord{marks[i].id, {}, -1});
        if ((i + text.size()) % 11 == 5)
            records.append(PatientRecord{marks[i].id, {}, -1});
    }
    IdealFileError applyError;
    if (!applyIdealMarks(marks, &records, &applyError)) {
        fuzz::check(applyError.line >= 1 && !applyError.reason.isEmpty(), "a refused mark names no line or reason");
        for (const PatientRecord &record : records)
            fuzz::check(record.idealKvadrant == -1, "a refused set of marks changed a record");
        return;
    }
    for (const IdealMark &mark : marks) {
        if (!byId) {
            fuzz::check(records[mark.row - 2].idealKvadrant == mark.quadrant, "a mark did not reach its patient");
            continue;
        }
        int holders = 0;
        for (const PatientRecord &record : records) {
            if (record.id == mark.id) {
                ++holders;
                fuzz::check(record.idealKvadrant == mark.quadrant, "a mark did not reach its patient");
            }
        }
        fuzz::check(holders == 1, "a mark applied to an ID that is missing or held twice");
    }
    checkWrittenMarksReadBack(records);
}

// IDs of any characters, pieces of the input cut at the byte 0xFF; a piece that starts with 0xFE
// gets a lone surrogate in front, which UTF-8 cannot carry.
void checkWriting(const QByteArray &text)
{
    QVector<PatientRecord> records;
    const QList<QByteArray> pieces = text.split('\xff');
    for (int i = 0; i < pieces.size() && i < 200; ++i) {
        const QByteArray &piece = pieces[i];
        QString id = QString::fromUtf8(piece);
        if (piece.startsWith('\xfe'))
            id = QChar(0xD800) + id.mid(1);
        const int pick = piece.isEmpty() ? 0 : static_cast<unsigned char>(piece.back()) % 6;
        records.append(PatientRecord{id, {}, pick >= 1 && pick <= 4 ? pick : -1});
    }
    checkWrittenMarksReadBack(records);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), int(size));
    checkParsing(text);
    checkWriting(text);
    return 0;
}
