#include "idealfile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <limits>

namespace {

QString quoted(const QString &text) { return QLatin1Char('\'') + text + QLatin1Char('\''); }

bool isBlank(char c) { return c == ' ' || c == '\t'; }

QByteArray trimmed(const char *begin, const char *end)
{
    while (begin < end && isBlank(*begin))
        ++begin;
    while (end > begin && isBlank(end[-1]))
        --end;
    return QByteArray(begin, static_cast<int>(end - begin));
}

// A field as the user can recognise it in a message: quoted, control bytes shown as '?', and cut
// short so that a line of garbage does not flood the terminal.
QString shown(const QByteArray &field)
{
    constexpr int kMaxShown = 40;
    QByteArray text = field.left(kMaxShown);
    for (char &c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f)
            c = '?';
    }
    QString result = QLatin1Char('"') + QString::fromUtf8(text);
    if (field.size() > kMaxShown)
        result += QStringLiteral("...");
    return result + QLatin1Char('"');
}

// Digits only: a sign, a decimal point or an exponent in a row number is a mistake worth reporting,
// not something to guess around.
bool parseDigits(const QByteArray &field, qint64 *value)
{
    if (field.isEmpty() || field.size() > 18)
        return false;
    qint64 result = 0;
    for (char c : field) {
        if (c < '0' || c > '9')
            return false;
        result = result * 10 + (c - '0');
    }
    *value = result;
    return true;
}

bool parseQuadrant(const QByteArray &field, qint32 *quadrant)
{
    if (field == "-1") {
        *quadrant = -1;
        return true;
    }
    qint64 value = 0;
    if (!parseDigits(field, &value) || value < 1 || value > 4)
        return false;
    *quadrant = static_cast<qint32>(value);
    return true;
}

bool isHeader(const QByteArray &row, const QByteArray &quadrant)
{
    return row.toLower() == "row" && quadrant.toLower() == "quadrant";
}

} // namespace

bool parseIdealMarks(const QByteArray &text, QVector<IdealMark> *marks, IdealFileError *error)
{
    QVector<IdealMark> result;
    QHash<qint32, qint64> lineOfRow;
    const char *cursor = text.constData();
    const char *const end = cursor + text.size();
    if (text.startsWith("\xEF\xBB\xBF"))
        cursor += 3;

    auto fail = [error](qint64 line, const QString &reason) {
        if (error) {
            error->line = line;
            error->reason = reason;
        }
        return false;
    };

    bool headerAllowed = true;
    for (qint64 line = 1; cursor < end; ++line) {
        const char *lineEnd = cursor;
        while (lineEnd < end && *lineEnd != '\n')
            ++lineEnd;
        const char *next = lineEnd < end ? lineEnd + 1 : lineEnd;
        if (lineEnd > cursor && lineEnd[-1] == '\r')
            --lineEnd;

        const QByteArray whole = trimmed(cursor, lineEnd);
        if (whole.isEmpty()) {
            cursor = next;
            continue;
        }
        if (whole.count(',') != 1) {
            return fail(line,
                        QStringLiteral("expected \"row,quadrant\" (two fields separated by one comma), "
                                       "found %1")
                            .arg(shown(whole)));
        }
        const int comma = whole.indexOf(',');
        const QByteArray rowField = trimmed(whole.constData(), whole.constData() + comma);
        const QByteArray quadrantField =
            trimmed(whole.constData() + comma + 1, whole.constData() + whole.size());

        if (headerAllowed && isHeader(rowField, quadrantField)) {
            headerAllowed = false;
            cursor = next;
            continue;
        }
        headerAllowed = false;

        qint64 row = 0;
        if (!parseDigits(rowField, &row)) {
            return fail(line, QStringLiteral("the row %1 is not a row number (a whole number "
                                             "from 2)")
                                  .arg(shown(rowField)));
        }
        if (row < 2) {
            return fail(line, QStringLiteral("row %1 holds no patient: row 1 is the header and "
                                             "patients start at row 2")
                                  .arg(row));
        }
        if (row > std::numeric_limits<qint32>::max())
            return fail(line, QStringLiteral("row %1 is past the last row a workbook can have").arg(row));
        qint32 quadrant = -1;
        if (!parseQuadrant(quadrantField, &quadrant)) {
            return fail(line, QStringLiteral("the quadrant %1 is not 1, 2, 3, 4, or -1 for none")
                                  .arg(shown(quadrantField)));
        }
        const auto key = static_cast<qint32>(row);
        const auto seen = lineOfRow.constFind(key);
        if (seen != lineOfRow.constEnd()) {
            return fail(line, QStringLiteral("row %1 is already given on line %2; give each row once")
                                  .arg(row)
                                  .arg(seen.value()));
        }
        lineOfRow.insert(key, line);
        result.append(IdealMark{key, quadrant, line});
        cursor = next;
    }
    if (marks)
        *marks = std::move(result);
    return true;
}

bool applyIdealMarks(const QVector<IdealMark> &marks, QVector<PatientRecord> *records,
                     IdealFileError *error)
{
    const qint64 lastRow = static_cast<qint64>(records->size()) + 1;
    for (const IdealMark &mark : marks) {
        if (mark.row < 2 || mark.row > lastRow) {
            if (error) {
                error->line = mark.line;
                error->reason =
                    lastRow == 2
                        ? QStringLiteral("row %1 holds no patient: the workbook has its only "
                                         "patient in row 2")
                              .arg(mark.row)
                        : QStringLiteral("row %1 holds no patient: the workbook has patients in "
                                         "rows 2 to %2")
                              .arg(mark.row)
                              .arg(lastRow);
            }
            return false;
        }
    }
    for (const IdealMark &mark : marks)
        (*records)[mark.row - 2].idealKvadrant = mark.quadrant;
    return true;
}

bool readIdealFile(const QString &path, QVector<IdealMark> *marks, QString *error)
{
    // No hand-made file of marks for even the largest registry comes near this; anything bigger is
    // the wrong file, and reading it whole would only exhaust memory.
    constexpr qint64 kMaxIdealFileSize = 256 * 1024 * 1024;
    QFile file(path);
    const QFileInfo info(path);
    if (info.exists() && info.isDir()) {
        *error = QStringLiteral("the ideal quadrant file %1 is a folder").arg(quoted(path));
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the ideal quadrant file %1: %2").arg(quoted(path), file.errorString());
        return false;
    }
    // Read in pieces rather than by the reported size: a pipe (--ideal <(...)) has none, and a
    // device such as /dev/zero never ends.
    QByteArray text;
    char chunk[64 * 1024];
    for (;;) {
        const qint64 got = file.read(chunk, sizeof chunk);
        if (got < 0) {
            *error = QStringLiteral("cannot read the ideal quadrant file %1: %2").arg(quoted(path), file.errorString());
            return false;
        }
        if (got == 0)
            break;
        if (text.size() + got > kMaxIdealFileSize) {
            *error = QStringLiteral("the ideal quadrant file %1 is too large for a list of \"row,quadrant\" lines")
                         .arg(quoted(path));
            return false;
        }
        text.append(chunk, static_cast<int>(got));
    }
    IdealFileError fault;
    if (!parseIdealMarks(text, marks, &fault)) {
        *error = QStringLiteral("%1:%2: %3").arg(path).arg(fault.line).arg(fault.reason);
        return false;
    }
    return true;
}
