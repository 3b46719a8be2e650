// Visit dates as laboratory exports write them.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringView>

namespace labexport {

// The forms a date column may take; each may carry a time of day after the date (ignored).
enum class DateForm {
    Iso,            // 2026-12-18, 2026-12-18T08:30, 2026-12-18 08:30:00
    DayMonthYear,   // 18.12.2026, 18. 12. 2026, 18.12.2026 8:30
    MonthDayYear,   // 12/18/2026, 12/18/2026 8:30 AM
    DayMonthSlash,  // 18/12/2026
    ExcelSerial,    // a spreadsheet's day number: 46374 is 18 December 2026 (1900 date system)
};

QList<DateForm> allDateForms();
// "ISO 8601", "d.M.yyyy", "M/d/yyyy", "d/M/yyyy", "Excel serial number": also what the batch
// command's --date-format takes (with "iso" and "excel" for short, in any letter case).
QString dateFormName(DateForm form);
bool dateFormFromName(const QString &name, DateForm *form);
// The form written out, for messages: "yyyy-MM-dd", "d.M.yyyy", ...
QString dateFormPattern(DateForm form);

enum class DateStatus { Valid, Empty, NotADate, Impossible };

// Reads text in the form; a date in ISO 8601 is read whatever the form, since it cannot be taken
// for another. Impossible: the text has the form but names no day (31.4.2026, 29.2.2027) or one
// before 1900. A time after the date must itself be valid (hours 0 to 23, ...).
DateStatus parseDate(QStringView text, DateForm form, QDate *date, bool date1904 = false);

// A spreadsheet's serial day number (its fraction is the time of day). The 1900 date system counts
// 1 for 1 January 1900 and keeps the day 60 that never was (29 February 1900); the 1904 system
// counts 0 for 1 January 1904. Invalid for numbers that name no day after 1899.
QDate dateFromSerial(double serial, bool date1904);

// The form of a date as much as the text itself tells: day and month in 18/12/2026 are told apart
// by the 18; 3/4/2026 fits both slash forms.
bool fitsDateForm(QStringView text, DateForm form);

} // namespace labexport
