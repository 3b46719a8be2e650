/*
 * Recognises dates in five written forms, spreadsheet day numbers among them, and converts them to
 * QDate. parseDate reads trimmed text in the expected form, falls back to ISO, then checks the
 * calendar and the earliest date allowed; fitsDateForm tests one form without a fallback. Under
 * both, readParts and readTime move a position through the text with readNumber, skip and
 * skipSpaces, and tell a wrong shape from an impossible value. The remaining functions list the
 * forms and translate between them and their names.
 */
#include "dates.h"

#include <cmath>

namespace labexport {

namespace {

// Reads 1 to maxDigits digits at text[*pos].
bool readNumber(QStringView text, qsizetype *pos, int minDigits, int maxDigits, int *value)
{
    // On failure *pos may already have moved, so a caller has to give up on the text rather than
    // try something else from there.
    int digits = 0;
    int result = 0;
    while (*pos < text.size() && digits < maxDigits) {
        const char16_t c = text[*pos].unicode();
        if (c < '0' || c > '9')
            break;
        result = result * 10 + (c - '0');
        ++digits;
        ++*pos;
    }
    if (digits < minDigits)
        return false;
    // A number longer than the field allows is not this form (123.4.2026).
    if (*pos < text.size() && text[*pos].isDigit())
        return false;
    *value = result;
    return true;
}

// Leaves *pos alone when c is not there, so that optional separators can be tried one after
// another.
bool skip(QStringView text, qsizetype *pos, char16_t c)
{
    if (*pos < text.size() && text[*pos].unicode() == c) {
        ++*pos;
        return true;
    }
    return false;
}

void skipSpaces(QStringView text, qsizetype *pos)
{
    // 0xA0 is the no-break space, which often stands between the parts of a typeset date.
    while (*pos < text.size() && (text[*pos].unicode() == ' ' || text[*pos].unicode() == 0xA0))
        ++*pos;
}

// NoFit means that the text has another shape, so another form may be tried; BadValue means that
// the shape is right but the time of day cannot exist.
enum class Part { Fits, NoFit, BadValue };

// What may follow a date: nothing, or a time of day, hh:mm[:ss[.fff]], after a blank (or a T in
// ISO 8601), then an optional AM/PM or time zone.
Part readTime(QStringView text, qsizetype pos, bool iso)
{
    if (pos == text.size())
        return Part::Fits;
    if (iso && (text[pos].unicode() == 'T' || text[pos].unicode() == 't')) {
        ++pos;
    } else {
        // Without a T at least one blank must separate date and time, so 18.12.2026x is no date.
        const qsizetype before = pos;
        skipSpaces(text, &pos);
        if (pos == before)
            return Part::NoFit;
        if (pos == text.size())
            return Part::Fits;
    }
    int hour = 0;
    int minute = 0;
    int second = 0;
    // The hour may have one digit but the minute needs two: 8:05 fits, 8:5 does not.
    if (!readNumber(text, &pos, 1, 2, &hour) || !skip(text, &pos, ':') || !readNumber(text, &pos, 2, 2, &minute))
        return Part::NoFit;
    if (skip(text, &pos, ':')) {
        if (!readNumber(text, &pos, 2, 2, &second))
            return Part::NoFit;
        // The fraction is read only to get past it. Nine digits at most keep it within an int.
        if (skip(text, &pos, '.') || skip(text, &pos, ',')) {
            int fraction = 0;
            if (!readNumber(text, &pos, 1, 9, &fraction))
                return Part::NoFit;
        }
    }
    skipSpaces(text, &pos);
    bool twelveHour = false;
    if (pos + 1 < text.size()) {
        const QStringView marker = text.mid(pos, 2);
        if (marker.compare(QLatin1String("AM"), Qt::CaseInsensitive) == 0
            || marker.compare(QLatin1String("PM"), Qt::CaseInsensitive) == 0) {
            twelveHour = true;
            // 2 PM becomes 14, 12 PM stays 12 and 12 AM becomes 0. The hour serves only the range
            // check below, as just the date is kept.
            if (marker.at(0).toLower().unicode() == 'p' && hour < 12)
                hour += 12;
            else if (marker.at(0).toLower().unicode() == 'a' && hour == 12)
                hour = 0;
            pos += 2;
        }
    }
    // The offset is checked for shape and then dropped, so the date stays the one written and is
    // not moved to another time zone.
    if (iso && !twelveHour && pos < text.size()) {
        if (text[pos].unicode() == 'Z' || text[pos].unicode() == 'z') {
            ++pos;
        } else if (text[pos].unicode() == '+' || text[pos].unicode() == '-') {
            ++pos;
            // +01, +0100 or +01:00
            int zone = 0;
            if (!readNumber(text, &pos, 2, 4, &zone))
                return Part::NoFit;
            if (skip(text, &pos, ':') && !readNumber(text, &pos, 2, 2, &zone))
                return Part::NoFit;
        }
    }
    skipSpaces(text, &pos);
    // Tested before the ranges, so that text with something left over counts as another shape and
    // not as an impossible time.
    if (pos != text.size())
        return Part::NoFit;
    // 60 is allowed for a leap second.
    if (hour > 23 || minute > 59 || second > 60)
        return Part::BadValue;
    return Part::Fits;
}

// The three numbers of a date in the form, and whether what follows is a time.
Part readParts(QStringView text, DateForm form, int *year, int *month, int *day)
{
    qsizetype pos = 0;
    switch (form) {
    case DateForm::Iso:
        // The year takes exactly four digits, month and day one or two, so 2026-1-5 fits as well
        // as 2026-01-05.
        if (!readNumber(text, &pos, 4, 4, year) || !skip(text, &pos, '-') || !readNumber(text, &pos, 1, 2, month)
            || !skip(text, &pos, '-') || !readNumber(text, &pos, 1, 2, day))
            return Part::NoFit;
        return readTime(text, pos, true);
    case DateForm::DayMonthYear:
        // Czech typography writes a blank after each full stop: 18. 12. 2026.
        if (!readNumber(text, &pos, 1, 2, day) || !skip(text, &pos, '.'))
            return Part::NoFit;
        skipSpaces(text, &pos);
        if (!readNumber(text, &pos, 1, 2, month) || !skip(text, &pos, '.'))
            return Part::NoFit;
        skipSpaces(text, &pos);
        // A two-digit year does not fit, so no century has to be guessed.
        if (!readNumber(text, &pos, 4, 4, year))
            return Part::NoFit;
        return readTime(text, pos, false);
    case DateForm::MonthDayYear:
    case DateForm::DayMonthSlash: {
        // Both slash forms have the same shape, and only form decides the order: 4/5/2026 is 5
        // April as month first and 4 May as day first.
        int first = 0;
        int second = 0;
        if (!readNumber(text, &pos, 1, 2, &first) || !skip(text, &pos, '/') || !readNumber(text, &pos, 1, 2, &second)
            || !skip(text, &pos, '/') || !readNumber(text, &pos, 4, 4, year))
            return Part::NoFit;
        *month = form == DateForm::MonthDayYear ? first : second;
        *day = form == DateForm::MonthDayYear ? second : first;
        return readTime(text, pos, false);
    }
    // A serial number has no three parts to read; parseDate and fitsDateForm handle it before
    // coming here.
    case DateForm::ExcelSerial:
        break;
    }
    return Part::NoFit;
}

// A plain decimal number, as a spreadsheet writes a serial day into a text file: 46374 or 46374.5.
bool readSerial(QStringView text, double *serial)
{
    if (text.isEmpty() || text.size() > 20)
        return false;
    double whole = 0;
    double scale = 0;
    double fraction = 0;
    bool digits = false;
    bool point = false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9') {
            digits = true;
            if (point) {
                // For 46374.5 whole reaches 46374, the separator sets scale to 1, and the 5 is
                // added as 5 times 0.1. A second separator or a sign makes the text no number.
                scale /= 10;
                fraction += (u - '0') * scale;
            } else {
                whole = whole * 10 + (u - '0');
            }
        } else if ((u == '.' || u == ',') && !point) {
            point = true;
            scale = 1;
        } else {
            return false;
        }
    }
    // Refuses a lone separator, which passes the loop without a digit.
    if (!digits)
        return false;
    *serial = whole + fraction;
    return true;
}

QDate earliestDate() { return QDate(1900, 1, 1); }

} // namespace

QList<DateForm> allDateForms()
{
    return {DateForm::Iso, DateForm::DayMonthYear, DateForm::MonthDayYear, DateForm::DayMonthSlash,
            DateForm::ExcelSerial};
}

QString dateFormName(DateForm form)
{
    // dateFormFromName reads each of these names back to the same form, so a changed name needs a
    // matching change there.
    switch (form) {
    case DateForm::Iso:
        return QStringLiteral("ISO 8601");
    case DateForm::DayMonthYear:
        return QStringLiteral("d.M.yyyy");
    case DateForm::MonthDayYear:
        return QStringLiteral("M/d/yyyy");
    case DateForm::DayMonthSlash:
        return QStringLiteral("d/M/yyyy");
    case DateForm::ExcelSerial:
        return QStringLiteral("Excel serial number");
    }
    return QString();
}

QString dateFormPattern(DateForm form)
{
    return form == DateForm::Iso ? QStringLiteral("yyyy-MM-dd") : dateFormName(form);
}

bool dateFormFromName(const QString &name, DateForm *form)
{
    // dd.MM.yyyy and %d.%m.%Y name the same form as d.M.yyyy.
    QString key = name.trimmed();
    // Must come before toLower, which would turn %Y into %y. So %d.%m.%Y becomes d.m.yyyy, and
    // dd/MM/yyyy becomes d/m/yyyy through the steps below.
    key.replace(QLatin1String("%Y"), QLatin1String("yyyy"));
    key.replace(QLatin1String("%d"), QLatin1String("d"));
    key.replace(QLatin1String("%m"), QLatin1String("m"));
    key = key.toLower();
    key.replace(QLatin1String("dd"), QLatin1String("d"));
    key.replace(QLatin1String("mm"), QLatin1String("m"));
    // The shortening above has also cut yyyy-mm-dd down, so the full spelling is put back for the
    // comparison.
    if (key == QLatin1String("yyyy-m-d"))
        key = QStringLiteral("yyyy-mm-dd");
    if (key == QLatin1String("iso") || key == QLatin1String("iso 8601") || key == QLatin1String("iso8601")
        || key == QLatin1String("yyyy-mm-dd")) {
        *form = DateForm::Iso;
    } else if (key == QLatin1String("d.m.yyyy")) {
        *form = DateForm::DayMonthYear;
    } else if (key == QLatin1String("m/d/yyyy")) {
        *form = DateForm::MonthDayYear;
    } else if (key == QLatin1String("d/m/yyyy")) {
        *form = DateForm::DayMonthSlash;
    } else if (key == QLatin1String("excel") || key == QLatin1String("serial")
               || key == QLatin1String("excel serial number") || key == QLatin1String("excel-serial")) {
        *form = DateForm::ExcelSerial;
    } else {
        // *form keeps its old value when the name is unknown.
        return false;
    }
    return true;
}

QDate dateFromSerial(double serial, bool date1904)
{
    // The upper limit is 31 December 9999 in the count from 1900. NaN would pass both comparisons,
    // so isfinite has to catch it before the conversion to an integer.
    if (!std::isfinite(serial) || serial < 0 || serial > 2958465.0)
        return QDate();
    // The fraction is the time of day: 46374.5 is noon of day 46374.
    const qint64 day = qint64(std::floor(serial));
    QDate date;
    if (date1904) {
        // This count starts with day 0 on 1 January 1904, after the false leap day, and so needs
        // no correction.
        date = QDate(1904, 1, 1).addDays(day);
    } else {
        // Serial 60 is the 29 February 1900 that spreadsheets count for compatibility; the days
        // after it are one further from 31 December 1899 than the count says.
        if (day == 0 || day == 60)
            return QDate();
        // Serial 59 gives 28 February 1900; serial 61 is moved back by one and gives 1 March 1900.
        date = QDate(1899, 12, 31).addDays(day < 60 ? day : day - 1);
    }
    return date;
}

// Writes *date only together with Valid. For a serial, 46374 gives 18 December 2026, while text
// that is no plain number goes on to the ISO attempt.
DateStatus parseDate(QStringView text, DateForm form, QDate *date, bool date1904)
{
    text = text.trimmed();
    if (text.isEmpty())
        return DateStatus::Empty;
    if (form == DateForm::ExcelSerial) {
        double serial = 0;
        if (readSerial(text, &serial)) {
            const QDate read = dateFromSerial(serial, date1904);
            if (!read.isValid())
                return DateStatus::Impossible;
            *date = read;
            return DateStatus::Valid;
        }
    }
    int year = 0;
    int month = 0;
    int day = 0;
    Part part = form == DateForm::ExcelSerial ? Part::NoFit : readParts(text, form, &year, &month, &day);
    // ISO starts with a four-digit year and a hyphen, which no other form here does, so trying it
    // cannot misread a date. An impossible time of day is not retried.
    if (part == Part::NoFit && form != DateForm::Iso)
        part = readParts(text, DateForm::Iso, &year, &month, &day);
    if (part == Part::NoFit)
        return DateStatus::NotADate;
    // The parts were read by shape alone; here 31.2.2026, or a month of 13, is found not to exist.
    if (part == Part::BadValue || !QDate::isValid(year, month, day))
        return DateStatus::Impossible;
    const QDate read(year, month, day);
    if (read < earliestDate())
        return DateStatus::Impossible;
    *date = read;
    return DateStatus::Valid;
}

bool fitsDateForm(QStringView text, DateForm form)
{
    text = text.trimmed();
    if (form == DateForm::ExcelSerial) {
        double serial = 0;
        // Day numbers of the years 1950 to 2100: a column of smaller numbers holds something else.
        return readSerial(text, &serial) && serial >= 18264 && serial < 73051;
    }
    int year = 0;
    int month = 0;
    int day = 0;
    // Requires the form itself, with no ISO fallback, so that one text does not seem to fit every
    // form.
    return readParts(text, form, &year, &month, &day) == Part::Fits && QDate::isValid(year, month, day);
}

} // namespace labexport
