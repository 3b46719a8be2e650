/*
 * Reads, applies and writes the quadrants that a user assigns to patients by hand. A file passes
 * through three steps: readMarksFile fetches the bytes, parseIdealMarks checks the syntax and
 * lists the marks with their line numbers, and applyIdealMarks matches them to patients. Parsing
 * and applying finish their checks before they change what the caller passed, so a refused file
 * alters nothing. On the way out marksFileText picks a form that names each marked patient
 * unambiguously, and writeMarksFile saves it. Throughout, a patient's row is the index in the
 * records plus 2, because row 1 holds the header.
 */
#include "marksfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <limits>
#include <utility>

namespace {

// The context of the messages, which the program shows translated and the batch command prints
// as they stand.
class MarksFile
{
    Q_DECLARE_TR_FUNCTIONS(MarksFile)
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

QByteArray trimmed(const char *begin, const char *end)
{
    // The two ends close in and stop where they meet, so a field of blanks gives an empty array.
    // The result is a copy and does not depend on the buffer afterwards.
    while (begin < end && isBlank(*begin))
        ++begin;
    while (end > begin && isBlank(end[-1]))
        --end;
    return QByteArray(begin, static_cast<int>(end - begin));
}

// The ID that a field's bytes spell. QString::fromUtf8 drops a byte order mark at the start, so
// an ID that begins with U+FEFF would lose it and then name no patient; the marks are kept here.
QString idFromUtf8(const QByteArray &bytes)
{
    static const QByteArray kBom("\xEF\xBB\xBF");
    int marks = 0;
    // Each mark takes three bytes. For EF BB BF EF BB BF 41 the loop counts 2, the bytes from 6 on
    // decode as "A", and two U+FEFF are put back before it.
    while (bytes.mid(marks * 3, 3) == kBom)
        ++marks;
    return QString(marks, QChar(0xFEFF)) + QString::fromUtf8(bytes.mid(marks * 3));
}

constexpr int kMaxShown = 40;

// A field as the user can recognise it in a message: quoted, control bytes shown as '?', and cut
// short so that a line of garbage does not flood the terminal or the message box.
QString shown(const QByteArray &field)
{
    // The cut counts bytes, so it may split a character of several bytes, whose remains then show
    // as a replacement character.
    QByteArray text = field.left(kMaxShown);
    for (char &c : text) {
        // Where char is signed, the bytes of a non-ASCII letter are negative and would pass for
        // control bytes without this cast.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f)
            c = '?';
    }
    QString result = QLatin1Char('"') + QString::fromUtf8(text);
    if (field.size() > kMaxShown)
        result += QStringLiteral("...");
    return result + QLatin1Char('"');
}

QString shownId(const QString &id)
{
    QString text = id.left(kMaxShown);
    // The cut counts UTF-16 units and may fall inside a surrogate pair. The lone first half is
    // dropped, which leaves 39 units instead of 40.
    if (text.size() < id.size() && !text.isEmpty() && text.at(text.size() - 1).isHighSurrogate())
        text.chop(1);
    for (QChar &c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('?');
    }
    QString result = QLatin1Char('"') + text;
    if (text.size() < id.size())
        result += QStringLiteral("...");
    return result + QLatin1Char('"');
}

// Digits only: a sign, a decimal point or an exponent in a row number is a mistake worth reporting,
// not something to guess around.
bool parseDigits(const QByteArray &field, qint64 *value)
{
    // Eighteen digits stay below 10^18, which qint64 holds, so the sum below cannot overflow.
    // Leading zeros pass and count towards the length: "007" gives 7.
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
    // Compared as text because parseDigits takes no sign. "+1" and "2.0" are therefore refused,
    // while "02" reads as 2.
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

// A field of the id form as a spreadsheet may write it, in double quotes; anything else stands as
// it is.
QByteArray unquoted(const QByteArray &field)
{
    // The size test keeps a lone double quote from counting as both the opening and the closing
    // one.
    if (field.size() < 2 || !field.startsWith('"') || !field.endsWith('"'))
        return field;
    const QByteArray inner = field.mid(1, field.size() - 2);
    QByteArray result;
    for (int i = 0; i < inner.size(); ++i) {
        if (inner[i] == '"') {
            // Within the outer quotes a double quote must come in a pair: "a""b" gives a"b, but
            // "a"b" is no quoted field and is returned whole, quotes included.
            if (i + 1 >= inner.size() || inner[i + 1] != '"')
                return field;
            ++i;
        }
        result += inner[i];
    }
    return result;
}

bool isRowHeader(const QByteArray &row, const QByteArray &quadrant)
{
    return row.toLower() == "row" && quadrant.toLower() == "quadrant";
}

bool isIdHeader(const QByteArray &id, const QByteArray &quadrant)
{
    // A spreadsheet may quote the header as well, so "ID","Quadrant" is recognised too.
    return unquoted(id).toLower() == "id" && unquoted(quadrant).toLower() == "quadrant";
}

QString quadrantReason(const QByteArray &field)
{
    return MarksFile::tr("the quadrant %1 is not 1, 2, 3, 4, or -1 for none").arg(shown(field));
}

// One physical line: [begin, end) without its line end; next is where the following line starts.
struct Line
{
    const char *begin;
    const char *end;
    const char *next;
};

// A line feed ends the line, and a carriage return just before it is left out. The last line may
// lack a line feed; next then equals end, which is what stops the loops of the callers.
Line lineAt(const char *cursor, const char *end)
{
    const char *lineEnd = cursor;
    while (lineEnd < end && *lineEnd != '\n')
        ++lineEnd;
    const char *next = lineEnd < end ? lineEnd + 1 : lineEnd;
    if (lineEnd > cursor && lineEnd[-1] == '\r')
        --lineEnd;
    return {cursor, lineEnd, next};
}

// Walks the bytes once and stops at the first mistake. m_cursor and m_line move together, so
// m_line is the number of the line being read, and parse() hands both on to parseRows or parseIds.
// The class holds pointers into the text, not a copy, so the text must outlive it.
class Parser
{
public:
    Parser(const char *cursor, const char *end, IdealFileError *error)
        : m_cursor(cursor), m_end(end), m_error(error)
    {
    }

    bool parse(QVector<IdealMark> *marks)
    {
        // The first line that is not blank tells the form: the header "id,quadrant" chooses the
        // id form, anything else is the row form, with or without its header.
        while (m_cursor < m_end) {
            const Line line = lineAt(m_cursor, m_end);
            const QByteArray whole = trimmed(line.begin, line.end);
            if (!whole.isEmpty()) {
                const int comma = whole.indexOf(',');
                const char *const begin = whole.constData();
                // The count is tested first: it guarantees that comma is a valid index before the
                // pointers are built from it.
                if (whole.count(',') == 1
                    && isIdHeader(trimmed(begin, begin + comma),
                                  trimmed(begin + comma + 1, begin + whole.size()))) {
                    m_cursor = line.next;
                    ++m_line;
                    return parseIds(marks);
                }
                // The cursor stays on this line, so parseRows reads it again, either as its header
                // or as the first mark.
                break;
            }
            m_cursor = line.next;
            ++m_line;
        }
        // A text of blank lines also ends up here, with the cursor at the end; it yields an empty
        // list and counts as parsed.
        return parseRows(marks);
    }

private:
    // Returns false so that a caller can report and leave in one statement. The error pointer may
    // be null.
    bool fail(qint64 line, const QString &reason)
    {
        if (m_error) {
            m_error->line = line;
            m_error->reason = reason;
        }
        return false;
    }

    bool parseRows(QVector<IdealMark> *marks)
    {
        QVector<IdealMark> result;
        // The line on which each row was given, for the message about a repeat.
        QHash<qint32, qint64> lineOfRow;
        // True until a header or a row number has been read; blank lines leave it alone. It lets a
        // single header pass, and while it holds, messages carry the hint about the id form.
        bool headerAllowed = true;
        // A first line that is neither a header nor a mark may be meant as the id form's header.
        const auto withHint = [&headerAllowed](const QString &reason) {
            if (!headerAllowed)
                return reason;
            return MarksFile::tr("%1; a file that names the patients by ID starts with the line "
                                 "\"id,quadrant\"")
                .arg(reason);
        };
        // m_line is counted in the loop header so that the continue statements for blank lines and
        // for the header count their line too.
        for (; m_cursor < m_end; ++m_line) {
            const Line line = lineAt(m_cursor, m_end);
            m_cursor = line.next;
            const QByteArray whole = trimmed(line.begin, line.end);
            if (whole.isEmpty())
                continue;
            if (whole.count(',') != 1) {
                return fail(m_line, withHint(MarksFile::tr("expected \"row,quadrant\" (two fields "
                                                           "separated by one comma), found %1")
                                                 .arg(shown(whole))));
            }
            const int comma = whole.indexOf(',');
            const QByteArray rowField = trimmed(whole.constData(), whole.constData() + comma);
            const QByteArray quadrantField =
                trimmed(whole.constData() + comma + 1, whole.constData() + whole.size());

            if (headerAllowed && isRowHeader(rowField, quadrantField)) {
                headerAllowed = false;
                continue;
            }

            qint64 row = 0;
            if (!parseDigits(rowField, &row)) {
                return fail(m_line, withHint(MarksFile::tr("the row %1 is not a row number (a whole "
                                                           "number from 2)")
                                                 .arg(shown(rowField))));
            }
            headerAllowed = false;
            if (row < 2) {
                return fail(m_line, MarksFile::tr("row %1 holds no patient: row 1 is the header and "
                                                  "patients start at row 2")
                                        .arg(row));
            }
            // parseDigits lets through up to 18 digits, so the range is checked in 64 bits before
            // the cast to qint32 below could change the number.
            if (row > std::numeric_limits<qint32>::max())
                return fail(m_line,
                            MarksFile::tr("row %1 is past the last row a workbook can have").arg(row));
            qint32 quadrant = -1;
            if (!parseQuadrant(quadrantField, &quadrant))
                return fail(m_line, quadrantReason(quadrantField));
            const auto key = static_cast<qint32>(row);
            const auto seen = lineOfRow.constFind(key);
            if (seen != lineOfRow.constEnd()) {
                return fail(m_line, MarksFile::tr("row %1 is already given on line %2; give each row "
                                                  "once")
                                        .arg(row)
                                        .arg(seen.value()));
            }
            lineOfRow.insert(key, m_line);
            result.append(IdealMark{key, quadrant, m_line, QString()});
        }
        // Reached only when every line has parsed, so a failure leaves the caller's list
        // untouched. With marks null the call just checks the text.
        if (marks)
            *marks = std::move(result);
        return true;
    }

    QString expectedIdLine(const char *begin, const char *end) const
    {
        return MarksFile::tr("expected \"id,quadrant\" (two fields separated by one comma), found "
                             "%1; an ID that holds a comma goes in double quotes")
            .arg(shown(trimmed(begin, end)));
    }

    // Reads the ID at the start of a mark, quoted or not, and moves past the comma after it.
    bool readId(qint64 start, const char **cursor, QByteArray *id)
    {
        const char *p = *cursor;
        // There must be a byte to look at: parseIds calls this only at the start of a line that is
        // not blank. Blanks in an unquoted ID belong to it, so the line "A1 ,3" names "A1 " with
        // its blank.
        if (*p != '"') {
            const char *q = p;
            // Stopping at the line feed keeps a line without a comma from taking the next line
            // into its ID.
            while (q < m_end && *q != ',' && *q != '\n')
                ++q;
            if (q >= m_end || *q != ',') {
                const Line line = lineAt(p, m_end);
                return fail(start, expectedIdLine(line.begin, line.end));
            }
            *id = QByteArray(p, static_cast<int>(q - p));
            *cursor = q + 1;
            return true;
        }
        ++p;
        // In quotes, commas and line breaks are part of the ID, two double quotes stand for one,
        // and a single one closes: "a""b",3 gives the ID a"b.
        for (;;) {
            if (p >= m_end) {
                return fail(start, MarksFile::tr("the ID that starts on this line has no closing "
                                                 "double quote"));
            }
            if (*p == '"') {
                if (p + 1 < m_end && p[1] == '"') {
                    id->append('"');
                    p += 2;
                    continue;
                }
                ++p;
                break;
            }
            // Keeps m_line right when the ID spans lines. The messages use start instead, the line
            // on which the mark begins.
            if (*p == '\n')
                ++m_line;
            id->append(*p);
            ++p;
        }
        while (p < m_end && isBlank(*p))
            ++p;
        if (p >= m_end || *p != ',') {
            const Line rest = lineAt(p, m_end);
            // Nothing after the closing quote means that the comma and quadrant are absent;
            // otherwise the message shows what stands in their place.
            if (rest.begin == rest.end) {
                return fail(start, MarksFile::tr("the quoted ID %1 is not followed by a comma and "
                                                 "a quadrant")
                                       .arg(shownId(idFromUtf8(*id))));
            }
            return fail(start, MarksFile::tr("the quoted ID %1 is followed by %2 where a comma "
                                             "should be")
                                   .arg(shownId(idFromUtf8(*id)),
                                        shown(QByteArray(rest.begin, int(rest.end - rest.begin)))));
        }
        *cursor = p + 1;
        return true;
    }

    bool parseIds(QVector<IdealMark> *marks)
    {
        QVector<IdealMark> result;
        QHash<QString, qint64> lineOfId;
        while (m_cursor < m_end) {
            const qint64 start = m_line;
            const Line first = lineAt(m_cursor, m_end);
            if (trimmed(first.begin, first.end).isEmpty()) {
                m_cursor = first.next;
                ++m_line;
                continue;
            }

            const char *p = m_cursor;
            QByteArray idBytes;
            if (!readId(start, &p, &idBytes))
                return false;
            const Line rest = lineAt(p, m_end);
            // Blanks around the field go first, then its quotes, so "3" in quotes reads as 3.
            // Blanks inside the quotes stay and make parseQuadrant refuse the field.
            const QByteArray quadrantField = unquoted(trimmed(rest.begin, rest.end));
            // readId stopped at the first comma, so another one means a third field: AB,12,3 gives
            // the ID AB and leaves 12,3 here.
            if (quadrantField.contains(',')) {
                // A mark on a single line is shown whole. When its ID spans several lines, only
                // the part after the ID's comma is shown.
                const char *from = start == m_line ? m_cursor : rest.begin;
                return fail(start, expectedIdLine(from, rest.end));
            }

            const QString id = idFromUtf8(idBytes);
            if (id.isEmpty())
                return fail(start, MarksFile::tr("the ID is empty, and an empty ID names no patient"));
            // Bytes that are not UTF-8 decode as the replacement character, which the file
            // may also hold as it is.
            if (id.contains(QChar::ReplacementCharacter) && id.toUtf8() != idBytes) {
                // Encoding the text again tells the two apart: a real U+FFFD gives back its own
                // bytes EF BF BD, while a stray byte FF decodes to the same character but comes
                // back as three bytes instead of one.
                return fail(start, MarksFile::tr("the ID %1 is not valid UTF-8: save the file as "
                                                 "UTF-8 text")
                                       .arg(shownId(id)));
            }
            qint32 quadrant = -1;
            if (!parseQuadrant(quadrantField, &quadrant))
                return fail(start, quadrantReason(quadrantField));
            const auto seen = lineOfId.constFind(id);
            if (seen != lineOfId.constEnd()) {
                return fail(start, MarksFile::tr("the ID %1 is already given on line %2; give each "
                                                 "ID once")
                                       .arg(shownId(id))
                                       .arg(seen.value()));
            }
            lineOfId.insert(id, start);
            // Row 0 tells applyIdealMarks that this mark goes by ID. The row form cannot produce
            // it, since it refuses rows below 2.
            result.append(IdealMark{0, quadrant, start, id});
            // Goes on from rest, not first, because a quoted ID may have carried the mark past its
            // first line. The breaks inside the ID are already in m_line, so one more step is
            // enough.
            m_cursor = rest.next;
            ++m_line;
        }
        if (marks)
            *marks = std::move(result);
        return true;
    }

    const char *m_cursor;
    const char *const m_end;
    IdealFileError *const m_error;
    qint64 m_line = 1;
};

// The rows that hold id, for a message: a few are enough to find them.
QString rowsHolding(const QVector<PatientRecord> &records, const QString &id, int *count)
{
    constexpr int kMaxListed = 5;
    QStringList rows;
    *count = 0;
    for (int i = 0; i < records.size(); ++i) {
        if (records[i].id != id)
            continue;
        // The count runs on past the listed rows because the message gives the total too: seven
        // holders yield five row numbers and "...", with a count of 7.
        if (++*count <= kMaxListed)
            rows.append(QString::number(qint64(i) + 2));
    }
    if (*count > kMaxListed)
        rows.append(QStringLiteral("..."));
    return rows.join(QStringLiteral(", "));
}

// UTF-8 carries every character of a text but half of a surrogate pair.
bool fitsUtf8(const QString &text)
{
    const QChar *p = text.constData();
    const QChar *const end = p + text.size();
    for (; p < end; ++p) {
        // A high half followed by a low half is stepped over as one character. A half that stands
        // alone, in either order, makes the text unfit.
        if (p->isHighSurrogate() && p + 1 < end && p[1].isLowSurrogate())
            ++p;
        else if (p->isSurrogate())
            return false;
    }
    return true;
}

bool isMarked(const PatientRecord &record)
{
    return record.idealKvadrant >= 1 && record.idealKvadrant <= 4;
}

// A field of the id form that reads back as the same ID.
QByteArray csvField(const QString &id)
{
    const QByteArray bytes = id.toUtf8();
    bool quote = bytes.startsWith(' ') || bytes.startsWith('\t') || bytes.endsWith(' ')
        || bytes.endsWith('\t');
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        // Unquoted, a comma would end the ID early, a double quote at the front would open a
        // quoted field, and a line feed would break the mark in two.
        if (c == ',' || c == '"' || u < 0x20 || u == 0x7f)
            quote = true;
    }
    if (!quote)
        return bytes;
    QByteArray field = bytes;
    // Doubling comes before the outer quotes are added, which must stay single: a"b becomes
    // "a""b", as readId expects.
    field.replace('"', "\"\"");
    return '"' + field + '"';
}

} // namespace

bool parseIdealMarks(const QByteArray &text, QVector<IdealMark> *marks, IdealFileError *error)
{
    const char *cursor = text.constData();
    const char *const end = cursor + text.size();
    // Skips just the one mark at the start of the file; a U+FEFF that belongs to an ID is kept by
    // idFromUtf8.
    if (text.startsWith("\xEF\xBB\xBF"))
        cursor += 3;
    return Parser(cursor, end, error).parse(marks);
}

QString noMarksReason(const QByteArray &text)
{
    const QByteArray rest = text.startsWith("\xEF\xBB\xBF") ? text.mid(3) : text;
    // A text that parsed without marks consists of blank lines and at most a header, so a single
    // byte of another kind proves the header.
    for (const char c : rest) {
        if (!isBlank(c) && c != '\n' && c != '\r')
            return MarksFile::tr("it holds only its header line");
    }
    return MarksFile::tr("it is empty");
}

bool applyIdealMarks(const QVector<IdealMark> &marks, QVector<PatientRecord> *records,
                     IdealFileError *error)
{
    const auto fail = [error](qint64 line, const QString &reason) {
        if (error) {
            error->line = line;
            error->reason = reason;
        }
        return false;
    };

    // The patient of every ID that a mark names; -1 for an ID that several patients hold.
    QHash<QString, int> patientOfId;
    // Only a hint for the size, taken from the first mark because the parser never mixes the two
    // forms. The loop below still looks at each mark.
    if (!marks.isEmpty() && marks.first().row == 0)
        patientOfId.reserve(int(marks.size()));
    for (const IdealMark &mark : marks) {
        // -2 means that no patient with this ID has been found yet.
        if (mark.row == 0)
            patientOfId.insert(mark.id, -2);
    }
    if (!patientOfId.isEmpty()) {
        for (int i = 0; i < records->size(); ++i) {
            const auto found = patientOfId.find(records->at(i).id);
            // The first holder replaces -2 with its index and the second turns that into -1. A
            // third finds -1 and leaves it so. One pass over the records thus serves all the
            // marks, instead of a search for each.
            if (found != patientOfId.end())
                *found = *found == -2 ? i : -1;
        }
    }

    // With 3 patients the last row is 4, and rows 2 to 4 are accepted.
    const qint64 lastRow = static_cast<qint64>(records->size()) + 1;
    QVector<int> patients;
    patients.reserve(marks.size());
    for (const IdealMark &mark : marks) {
        if (mark.row == 0) {
            // The first loop entered the ID of each such mark. One that was absent would read as 0
            // here, the index of the first patient.
            const int patient = patientOfId.value(mark.id);
            if (patient == -2) {
                return fail(mark.line, MarksFile::tr("no patient of the workbook has the ID %1 (IDs "
                                                     "are compared exactly: blanks and letter case "
                                                     "count)")
                                           .arg(shownId(mark.id)));
            }
            if (patient == -1) {
                int count = 0;
                const QString rows = rowsHolding(*records, mark.id, &count);
                return fail(mark.line, MarksFile::tr("the ID %1 is held by %2 patients of the "
                                                     "workbook (rows %3): mark them in a file of "
                                                     "\"row,quadrant\" lines")
                                           .arg(shownId(mark.id))
                                           .arg(count)
                                           .arg(rows));
            }
            patients.append(patient);
            continue;
        }
        if (mark.row < 2 || mark.row > lastRow) {
            return fail(mark.line,
                        lastRow == 2
                            ? MarksFile::tr("row %1 holds no patient: the workbook has its only "
                                            "patient in row 2")
                                  .arg(mark.row)
                            : MarksFile::tr("row %1 holds no patient: the workbook has patients in "
                                            "rows 2 to %2")
                                  .arg(mark.row)
                                  .arg(lastRow));
        }
        patients.append(mark.row - 2);
    }
    // patients holds one index per mark, in the same order, and nothing can be refused from here
    // on, so the marks take effect together or not at all. Repeated patients are not looked for:
    // the later mark would win, but the parser has already refused a row or ID given twice.
    for (int i = 0; i < marks.size(); ++i)
        (*records)[patients[i]].idealKvadrant = marks[i].quadrant;
    return true;
}

QByteArray marksFileText(const QVector<PatientRecord> &records)
{
    // How many patients hold the ID of each marked patient.
    QHash<QString, int> holders;
    bool byId = true;
    int marked = 0;
    // This pass only sizes the hash.
    for (const PatientRecord &record : records)
        marked += isMarked(record) ? 1 : 0;
    holders.reserve(marked);
    for (const PatientRecord &record : records) {
        if (!isMarked(record))
            continue;
        // parseIds refuses an empty ID, and half a surrogate pair would come back as another
        // character. One such patient puts the whole file in the row form, since a file has a
        // single form.
        if (record.id.isEmpty() || !fitsUtf8(record.id))
            byId = false;
        holders.insert(record.id, 0);
    }
    // Counts unmarked patients as well: if one shares the ID of a marked patient, applyIdealMarks
    // could not tell them apart. The loop ends at the first repeat, as the form is then settled.
    for (int i = 0; byId && i < records.size(); ++i) {
        const auto found = holders.find(records[i].id);
        if (found != holders.end() && ++*found > 1)
            byId = false;
    }

    // Without marked patients byId stays true and the text is the id header alone, which parses
    // back to an empty list.
    QByteArray text = byId ? "id,quadrant\n" : "row,quadrant\n";
    for (int i = 0; i < records.size(); ++i) {
        const PatientRecord &record = records[i];
        if (!isMarked(record))
            continue;
        text += byId ? csvField(record.id) : QByteArray::number(qint64(i) + 2);
        text += ',';
        text += QByteArray::number(record.idealKvadrant);
        text += '\n';
    }
    return text;
}

// Unlike the parsing functions, this one writes through error without a test, so neither pointer
// may be null. *text is set only on success.
bool readMarksFile(const QString &fileName, QByteArray *text, QString *error)
{
    // No file of marks for even the largest registry comes near this; anything bigger is the
    // wrong file, and reading it whole would only exhaust memory.
    constexpr qint64 kMaxMarksFileSize = 256 * 1024 * 1024;
    const QString shownName = QDir::toNativeSeparators(fileName);
    if (QFileInfo(fileName).isDir()) {
        *error = MarksFile::tr("%1 is a folder, not a file of marks").arg(shownName);
        return false;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = MarksFile::tr("%1 cannot be read: %2").arg(shownName, file.errorString());
        return false;
    }
    // Read in pieces rather than by the reported size: a pipe has none, and a device such as
    // /dev/zero never ends.
    QByteArray bytes;
    char chunk[64 * 1024];
    for (;;) {
        const qint64 got = file.read(chunk, sizeof chunk);
        // A negative count is a read error and 0 is the end of the file; the two must not be
        // confused, or a file read halfway would pass as complete.
        if (got < 0) {
            *error = MarksFile::tr("%1 cannot be read: %2").arg(shownName, file.errorString());
            return false;
        }
        if (got == 0)
            break;
        // Tested before the append, so the array never grows past 268435456 bytes, a size that
        // fits an int.
        if (bytes.size() + got > kMaxMarksFileSize) {
            *error = MarksFile::tr("%1 is too large for a file of marks").arg(shownName);
            return false;
        }
        bytes.append(chunk, static_cast<int>(got));
    }
    *text = std::move(bytes);
    return true;
}

bool writeMarksFile(const QString &fileName, const QVector<PatientRecord> &records, QString *error)
{
    const QByteArray text = marksFileText(records);
    QSaveFile file(fileName);
    // The steps run from left to right and the first failure skips the rest, so a short write is
    // never committed. The file is opened without text mode, so line feeds stay single bytes on
    // Windows too.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        *error = file.errorString();
        // Called after the message has been taken, so that the reason reported is that of the step
        // that failed.
        file.cancelWriting();
        return false;
    }
    return true;
}
