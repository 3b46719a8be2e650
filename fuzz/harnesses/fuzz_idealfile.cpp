// The batch command's ideal quadrant file: parsing, then applying the marks to a cohort.

#include "fuzzsupport.h"

#include "idealfile.h"

#include <QSet>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), int(size));
    QVector<IdealMark> marks{{7, 2, 1}};
    IdealFileError error;
    if (!parseIdealMarks(text, &marks, &error)) {
        fuzz::check(error.line >= 1 && !error.reason.isEmpty(), "a refused file names no line or reason");
        fuzz::check(marks.size() == 1 && marks[0].row == 7, "a refused file changed the marks");
        return 0;
    }
    QSet<qint32> rows;
    for (const IdealMark &mark : marks) {
        fuzz::check(mark.row >= 2, "a mark names the header or a row before it");
        fuzz::check(mark.quadrant == -1 || (mark.quadrant >= 1 && mark.quadrant <= 4), "a mark has no quadrant");
        fuzz::check(!rows.contains(mark.row), "a row is marked twice");
        rows.insert(mark.row);
    }

    // A cohort as long as the input is, so that both outcomes of applying occur.
    QVector<PatientRecord> records(int(size % 64));
    IdealFileError applyError;
    if (!applyIdealMarks(marks, &records, &applyError)) {
        fuzz::check(applyError.line >= 1 && !applyError.reason.isEmpty(), "a refused mark names no line or reason");
        for (const PatientRecord &record : records)
            fuzz::check(record.idealKvadrant == -1, "a refused set of marks changed a record");
        return 0;
    }
    for (const IdealMark &mark : marks)
        fuzz::check(records[mark.row - 2].idealKvadrant == mark.quadrant, "a mark did not reach its patient");
    return 0;
}
